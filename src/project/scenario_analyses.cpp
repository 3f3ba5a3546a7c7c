/*
 * Turns the stored results of a scenario into HTML reports and shows them in a window. A
 * contribution or comparison report runs in two steps: a fill function asks an evaluator for each
 * process's contribution and inserts it into a list, then the list's DokIt sorts the rows and
 * writes the table, scaling to display units only at output. The trade-off report takes its rows
 * from a vector of option results instead. Filling happens before the write guard, so evaluator
 * errors there leave the analysis, while an input/output error inside a table is reported and ends
 * that table early.
 */
#include "project/scenario_analyses.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/lirvo_object.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "project/result_charts.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "refdata/balance_products.h"
#include "refdata/locations.h"
#include "refdata/product_collection.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

namespace lirvo {

namespace {

/// Runs `write`; an input/output error on the way is reported with `context`
/// and the caller goes on with what was written. Other errors pass on.
template <typename F>
void GoOnPastWriteErrors(const std::string& context, F&& write) {
  // Only std::system_error and its descendants are caught, so an evaluator or internal error
  // thrown inside `write` still unwinds to the caller. Output made before the error stays in the
  // writer.
  try {
    write();
  } catch (const std::system_error& e) {  // std::ios_base::failure, std::filesystem::filesystem_error
    ShowIgnoredException(context, e);
  }
}

/// -1, 0, 1 for the order of two values: NaN first, then largest first.
int CompareValues(double a, double b) {
  // NaN is tested first because every ordering comparison with it is false. Without this step NaN
  // would tie with all numbers while those numbers differ among themselves, which breaks the
  // strict weak ordering std::stable_sort requires.
  const bool nanA = std::isnan(a);
  const bool nanB = std::isnan(b);
  if (nanA || nanB) return nanA == nanB ? 0 : (nanA ? -1 : 1);
  if (a > b) return -1;
  if (a < b) return 1;
  return 0;
}

void ValueCell(TQ6HtmlTable& t, double value) { t.Field(value, TQ6Align::xalLeft, false, 9); }

/// A value cell, or "nicht verfügbar" for a value that is not a number.
void ValueOrUnavailable(TQ6HtmlTable& t, double value, double w) {
  // `value` comes in unscaled; `w` converts it to the display unit only when there is a number to
  // show.
  if (std::isnan(value))
    t.Field(Tr("nicht verfügbar"), TQ6Align::xalLeft);
  else
    ValueCell(t, value * w);
}

/// The process's location and data-quality cells.
void ProcessTail(TQ6HtmlTable& t, const TProzess& process) {
  t.Field(process.GetLocation().GetName(), TQ6Align::xalLeft);
  t.Field(DataQualityIndicator(process.DataQuality()), TQ6Align::xalLeft);
}

/// Writes the report of `write` into memory under `title` (a second-level
/// headline) and shows it in a report window; nothing is shown when writing
/// fails.
template <typename F>
void ShowAnalysisReport(const std::string& title, F&& write) {
  // The text is collected in a local writer, so an exception that leaves `write` skips the window
  // altogether. A report body that handles its own write errors returns normally, and what it
  // managed to write is then shown.
  TQ6HtmlMemoryWriter wr;
  wr.WriteTextHtmlCr(THtmlStyle::hstHeader2, title);
  write(wr);
  Q6().UI().ShowHtmlReport(title, wr.GetText());
}

/// Analysis `kind` of `scenario` as a report of its own.
void ShowAnalysis(TScenarioAnalysis kind, TScenario& scenario) {
  ShowAnalysisReport(AnalysisTitle(kind), [&](TQ6CustomHtmlWriter& wr) { WriteAnalysis(kind, wr, scenario); });
}

/// Calls `visit` on every process of the project, in collection order.
template <typename F>
void ForEachProjectProcess(F&& visit) {
  // Without a process collection `visit` is never called; the lists stay empty and their reports
  // show only headers and zero sums.
  if (TProcessCollection* processes = ProjectProcesses()) processes->ForEachProcess(visit);
}

}  // namespace

// ---- Result lists ---------------------------------------------------------------------------

int CompareResultItems(const TResultItem& a, const TResultItem& b) {
  // The second value matters only on a tie of the first, two NaN included. The rows (5, 1), (NaN,
  // 0), (5, 3) come out as (NaN, 0), (5, 3), (5, 1).
  if (const int first = CompareValues(a.Faktor1, b.Faktor1); first != 0) return first;
  return CompareValues(a.Faktor2, b.Faktor2);
}

void TResultList::InsertResult(const TProzess* NeuVon, double NeuFaktor1, double NeuFaktor2) {
  if (!NeuVon) return;
  // A row is dropped only when both values are 0, so (0, 4) stays and so does (0, NaN).
  if (NeuFaktor1 == 0 && NeuFaktor2 == 0) return;  // NaN compares unequal to 0
  FItems.push_back({NeuFaktor1, NeuFaktor2, NeuVon});
  // A single NaN would turn the whole sum into NaN, so it is kept in the row but left out of the
  // total: inserting (2, NaN) and then (3, 1) gives the sums 5 and 1.
  if (!std::isnan(NeuFaktor1)) FSum1 += NeuFaktor1;
  if (!std::isnan(NeuFaktor2)) FSum2 += NeuFaktor2;
}

void TResultList::Sort() {
  // Rows that tie on both values keep their insertion order, which for the fill functions is the
  // order of the project's processes.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const TResultItem& a, const TResultItem& b) { return CompareResultItems(a, b) < 0; });
}

void TResultList::DokIt(TQ6CustomHtmlWriter& wr, TScenario& scenario, TGrafikErgebnis& x, TGrafikErgebnis& y) {
  Sort();
  GoOnPastWriteErrors(Tr("Ergebnis der Szenarienoptionen"), [&] {
    // This is the same test FillContributionList uses to decide whether to ask `y` for values. The
    // two must agree, otherwise the report would show a column of placeholder zeros or hide real
    // values.
    const bool second = y.Art() != TVisArt::geKeine;
    const double w1 = x.GetEinheit().w();
    // The unit of `y` is queried only when its column is shown; the 1 is never used in a cell.
    const double w2 = second ? y.GetEinheit().w() : 1;
    TQ6HtmlTable t(wr, true, false);
    t.NewLine();
    t.Field(scenario.GetVisOptionName(1), TQ6Align::xalLeft);
    t.Field(x.GetErgebnisName(), TQ6Align::xalLeft);
    if (second) t.Field(y.GetErgebnisName(), TQ6Align::xalLeft);
    t.Field(Tr("Ortsbezug"), TQ6Align::xalLeft);
    t.Field(Tr("Indikator Datenqualität"), TQ6Align::xalLeft);
    t.NewLine();
    // The empty cell keeps the scope names under their result names, since the first column holds
    // the process names.
    t.Field("");
    t.Field(x.GetScopeName(), TQ6Align::xalLeft);
    if (second) t.Field(y.GetScopeName(), TQ6Align::xalLeft);
    t.NewLine();
    t.Field(Tr("Prozesse"), TQ6Align::xalLeft);
    t.Field(x.GetEinheit().BracketName(), TQ6Align::xalLeft);
    if (second) t.Field(y.GetEinheit().BracketName(), TQ6Align::xalLeft);
    t.NewLine();
    t.Field(Tr("Summe"), TQ6Align::xalLeft);
    // The sums are kept in unscaled units like the items, so one factor converts both. With a
    // factor of 0.001, items of 1500 and 500 show as 1.5 and 0.5 under a sum of 2.
    ValueCell(t, Sum1() * w1);
    if (second) ValueCell(t, Sum2() * w2);
    // The list is in report order already: NaN first, then largest first.
    for (const TResultItem& item : Items()) {
      t.NewLine();
      t.Field(item.Von->GetName(), TQ6Align::xalLeft);
      ValueOrUnavailable(t, item.Faktor1, w1);
      if (second) ValueOrUnavailable(t, item.Faktor2, w2);
      ProcessTail(t, *item.Von);
    }
    t.Close();
  });
}

void TVergleichList::DokIt(TQ6CustomHtmlWriter& wr, TScenario& scenario, TGrafikErgebnis& x,
                           TGrafikErgebnis& /*y*/) {
  Sort();
  GoOnPastWriteErrors(Tr("Optionenvergleich"), [&] {
    // One factor serves both columns because both values come from `x`, only in different options.
    const double w = x.GetEinheit().w();
    wr.Headline(THtmlStyle::hstHeader3, Tr("Optionenvergleich"));
    wr.WriteTextHtmlCr(THtmlStyle::hstNone,
                       x.GetErgebnisName() + " " + x.GetScopeName() + " " + x.GetEinheit().BracketName());
    TQ6HtmlTable t(wr, true, false);
    t.NewLine();
    t.Field(Tr("Prozess"), TQ6Align::xalLeft);
    t.Field(scenario.GetVisOptionName(1), TQ6Align::xalLeft);
    t.Field(scenario.GetVisOptionName(2), TQ6Align::xalLeft);
    t.Field(Tr("Ortsbezug"), TQ6Align::xalLeft);
    t.Field(Tr("Indikator Datenqualität"), TQ6Align::xalLeft);
    t.NewLine();
    t.Field(Tr("Summe"), TQ6Align::xalLeft);
    ValueCell(t, Sum1() * w);
    ValueCell(t, Sum2() * w);
    for (const TResultItem& item : Items()) {
      t.NewLine();
      t.Field(item.Von->GetName(), TQ6Align::xalLeft);
      ValueCell(t, item.Faktor1 * w);
      ValueCell(t, item.Faktor2 * w);
      ProcessTail(t, *item.Von);
    }
    t.Close();
  });
}

// ---- Filling the lists ------------------------------------------------------------------

void FillContributionList(TResultList& list, int Opt, TGrafikErgebnis& x, TGrafikErgebnis& y) {
  // Without a category the second result has no factors; its column is left out.
  const bool second = y.Art() != TVisArt::geKeine;
  ForEachProjectProcess([&](TProzess& process) {
    // The 0 for an absent second result makes the first value alone decide whether the process
    // gets a row. The list keeps the address of `process`, so the project's processes must outlive
    // it.
    list.InsertResult(&process, x.GetContribution(process, Opt, true),
                      second ? y.GetContribution(process, Opt, true) : 0);
  });
}

void FillComparisonList(TResultList& list, int o1, int o2, TGrafikErgebnis& x) {
  ForEachProjectProcess([&](TProzess& process) {
    // A process active in just one of the two options still gets a row, with 0 on the other side.
    list.InsertResult(&process, x.GetContribution(process, o1, true), x.GetContribution(process, o2, true));
  });
}

// ---- Trade-off -----------------------------------------------------------------------------

void WriteTradeOffReport(TQ6CustomHtmlWriter& wr, TTradeOffVector& m, TScenario& scenario, TGrafikErgebnis& x,
                         TGrafikErgebnis& y) {
  GoOnPastWriteErrors(Tr("Trade-Off Analyse"), [&] {
    const int reference = scenario.GetVisOptionNo(1);
    const TSimpleUnit& ux = x.GetEinheit();
    const TSimpleUnit& uy = y.GetEinheit();
    wr.WriteTextHtmlCr(THtmlStyle::hstSimple, Tr("Referenz Option = ") + scenario.GetVisOptionName(1));
    wr.WriteTextHtmlCr(THtmlStyle::hstSimple, x.GetErgebnisName() + " " + x.GetScopeName() + " vs. " +
                                                  y.GetErgebnisName() + " " + y.GetScopeName());
    TQ6HtmlTable t(wr, true, false);
    t.NewLine();
    t.Field(Tr("Optionen"), TQ6Align::xalLeft, true);
    t.Field(Tr("Verhältnis"), TQ6Align::xalLeft);
    t.Field(x.GetErgebnisName(), TQ6Align::xalLeft);
    t.Field(y.GetErgebnisName(), TQ6Align::xalLeft);
    t.NewLine();
    t.Field("");
    t.Field("[" + ux.Name() + "/" + uy.Name() + "]", TQ6Align::xalLeft);
    t.Field(ux.BracketName(), TQ6Align::xalLeft);
    t.Field(uy.BracketName(), TQ6Align::xalLeft);
    // The deltas must be computed before the loop reads them, and against the same option that the
    // heading names and the loop skips.
    m.CalcDeltas(reference);
    // Option numbers start at 1, so the count itself is the last valid number.
    for (int i = 1; i <= scenario.CountOptions(); ++i) {
      if (i == reference) continue;
      const double dx = m.GetDeltaX(i);
      const double dy = m.GetDeltaY(i);
      t.NewLine();
      t.Field(scenario.GetOptionName(i), TQ6Align::xalLeft, true);
      // The ratio is undefined when the second result does not change. Deltas of 6 and -3 give -2,
      // while 6 and 0 give the dashes.
      if (dy != 0)
        ValueCell(t, dx / dy);
      else
        t.Field("--------", TQ6Align::xalLeft);
      ValueCell(t, dx);
      ValueCell(t, dy);
    }
    t.Close();
  });
}

// ---- The analyses ---------------------------------------------------------------------

std::string AnalysisTitle(TScenarioAnalysis kind) {
  switch (kind) {
    case TScenarioAnalysis::Contribution:
      return Tr("Analyse der Beiträge");
    case TScenarioAnalysis::Comparison:
      return Tr("Vergleichsanalyse");
    // The default covers TradeOff and guarantees a return value. A newly added kind would take
    // this title until it gets its own case, and WriteAnalysis would write nothing for it.
    default:
      return Tr("Trade-Off-Analyse");
  }
}

void WriteAnalysis(TScenarioAnalysis kind, TQ6CustomHtmlWriter& wr, TScenario& scenario) {
  TGrafikErgebnis& x = ResultEvaluator(1);
  TGrafikErgebnis& y = ResultEvaluator(2);
  switch (kind) {
    case TScenarioAnalysis::Contribution: {
      TResultList list;
      // The list is filled completely before DokIt writes its first cell, so an error from an
      // evaluator leaves `wr` untouched by this analysis.
      FillContributionList(list, scenario.GetVisOptionNo(1), x, y);
      list.DokIt(wr, scenario, x, y);
      return;
    }
    case TScenarioAnalysis::Comparison: {
      TVergleichList list;
      FillComparisonList(list, scenario.GetVisOptionNo(1), scenario.GetVisOptionNo(2), x);
      list.DokIt(wr, scenario, x, y);
      return;
    }
    case TScenarioAnalysis::TradeOff: {
      TTradeOffVector m = GetTradeOffVector(scenario, x, y);
      WriteTradeOffReport(wr, m, scenario, x, y);
      return;
    }
  }
}

void DoContributionAnalysis(TScenario& scenario) { ShowAnalysis(TScenarioAnalysis::Contribution, scenario); }

void DoComparisonAnalysis(TScenario& scenario) { ShowAnalysis(TScenarioAnalysis::Comparison, scenario); }

void DoTradeOffAnalysis(TScenario& scenario) { ShowAnalysis(TScenarioAnalysis::TradeOff, scenario); }

// ---- Detailed resources -----------------------------------------------------------------

void WriteDetailedResources(TQ6CustomHtmlWriter& wr, TScope sc, int OptNo, int Asp) {
  // The columns are padded and tab-separated: they line up only as preformatted text.
  wr.WritelnMarkup("<pre>");
  wr.Writeln({PadToWidth(Tr("Ressource"), 26), Tr("Umsatz\t\tAnteil\tEffekt\tgewichtet")});
  // The limit applies to the size of the share: with a CalcEps of 1e-6 it is 1e-4, so a share of
  // 0.0002 or -0.0002 is listed and 0.00005 is not.
  const double threshold = 100 * Q6().CalcEps;
  const TProductCollection* products = ProjectProducts();
  for (int i = 0; products && i < products->Count(); ++i) {
    const auto* resource = products->ObjectAs<TRessource>(i);
    if (!resource) continue;
    const double s = resource->GetErgAnteil(sc, OptNo, 1);
    // The negated comparison also skips a NaN share, which `<=` would let through.
    if (!(std::fabs(s) > threshold)) continue;
    const std::int8_t grade = resource->Effekt(Asp);
    // Grade and weighted grade are both printed with their sign reversed, so a stored grade of -2
    // appears as 2. The minus also promotes the 8-bit grade to int.
    wr.Writeln({PadToWidth(resource->GetName(), 26),
                resource->GetUmsatz(sc, TRessourceUmsatz::tru_Ressource, OptNo, 1), UnitMass(), s, -grade,
                -ScaleQualitativeEffect(grade, s)});
  }
  wr.WritelnMarkup("</pre>");
}

void ShowDetailedResources(TScope sc, int OptNo, int Asp) {
  // WriteDetailedResources has no write guard of its own, so an error in it reaches the caller and
  // no partial list is shown.
  ShowAnalysisReport(Tr("Detaillierte Ressourcen"),
                     [&](TQ6CustomHtmlWriter& wr) { WriteDetailedResources(wr, sc, OptNo, Asp); });
}

}  // namespace lirvo
