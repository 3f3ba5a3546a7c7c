// The process's metadata rows and its result report of one standard demand.
#include "processes/process.h"

#include "core/check_flags.h"
#include "core/context.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/number_format.h"
#include "core/reference_years.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/energy_conversion.h"
#include "processes/process_collection.h"
#include "processes/process_collection_commands.h"
#include "processes/real_process.h"
#include "refdata/categories.h"
#include "refdata/factor_sets.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {

namespace {

/// The picture of a category on an exported object page (a folder below the
/// site's), followed by a blank; empty when the category has none.
std::string CategorySiteImage(const TLirvoObject& category) {
  const auto* withPicture = dynamic_cast<const TCategory*>(&category);
  const std::string file = withPicture ? withPicture->SiteBitmapFile() : std::string();
  if (file.empty()) return {};
  return "<img border=\"0\"" + HtmlAttributes({{"src", "../" + file}}) + " width=\"24\" height=\"24\"> ";
}

/// Below this a product's result counts as none.
constexpr double kNegligibleResult = 1e-30;

/// The emission indexes of the report blocks, in the order of their rows.
std::vector<int> IndexRange(std::initializer_list<int> firsts, int from, int to) {
  std::vector<int> indexes(firsts);
  for (int i = from; i <= to; ++i) indexes.push_back(i);
  return indexes;
}

/// The table of one block: headline, the header row and the column layout
/// name | direkt | Vorkette | Summe | unit.
class TResultBlock {
 public:
  TResultBlock(TQ6CustomHtmlWriter& writer, THtmlStyle style, bool useExpHtml, const char* title)
      : FWriter(writer) {
    writer.Headline(style, Tr(title));
    FTable.emplace(writer, useExpHtml, false);
    FTable->NewLine();
    FTable->Field("");
    for (const char* column : {N_("direkt"), N_("Vorkette"), N_("Summe")})
      FTable->Field(Tr(column), TQ6Align::xalRight, true);
  }
  ~TResultBlock() = default;
  TResultBlock(const TResultBlock&) = delete;
  TResultBlock& operator=(const TResultBlock&) = delete;

  /// A row: direct value d (an empty cell for 0), chain T - d, total T, all
  /// in the mass family's display unit.
  void Row(const std::string& name, double direct, double total) {
    const TPhysEinheit& unit = UnitMass();
    FTable->NewLine();
    FTable->Field(name, TQ6Align::xalLeft);
    if (direct == 0)
      FTable->Field("");
    else
      FTable->Field(direct * unit.w(), TQ6Align::xalRight);
    FTable->Field((total - direct) * unit.w(), TQ6Align::xalRight);
    FTable->Field(total * unit.w(), TQ6Align::xalRight);
    FTable->Field(unit.Name(), TQ6Align::xalLeft);
  }
  /// A row of an index whose own factor is undefined.
  void UnknownRow(const std::string& name) {
    FTable->NewLine();
    FTable->Field(name, TQ6Align::xalLeft);
    FTable->FieldUnknown();
  }
  TQ6HtmlTable& Table() { return *FTable; }
  /// Closes the table and writes the empty line after it.
  void Close() {
    FTable->Close();
    FWriter.WriteHtmlCr();
  }

 private:
  TQ6CustomHtmlWriter& FWriter;
  std::optional<TQ6HtmlTable> FTable;
};

/// Sum over the network of throughput × factor; processes with an undefined
/// factor are left out and the last of them named in `unknown`.
double NetworkTotal(int index, std::string& unknown) {
  double total = 0;
  const TProcessCollection* processes = ProjectProcesses();
  if (!processes) return total;
  processes->ForEachProcess([&](TProzess& p) {
    if (p.UmgesMenge() == 0) return;
    const double factor = p.GetEF(static_cast<TEI_All>(index));
    if (std::isnan(factor)) {
      unknown = p.GetName();
      return;
    }
    total += p.UmgesMenge() * factor;
  });
  return total;
}

/// The index rows of a block.
void IndexRows(TResultBlock& block, TProzess& process, const std::vector<int>& indexes, double D, bool residue) {
  for (int i : indexes) {
    const auto ei = static_cast<TEI_All>(i);
    const double direct = process.GetEF(ei) * D;
    std::string unknown;
    double total = 0;
    try {
      total = NetworkTotal(i, unknown);
    } catch (const std::exception& e) {
      // The row says what went wrong; the report goes on.
      block.Table().NewLine();
      block.Table().Field("Error calculating", TQ6Align::xalLeft);
      block.Table().Field(GetEmissionName(i), TQ6Align::xalLeft);
      block.Table().Field(e.what(), TQ6Align::xalLeft);
      continue;
    }
    if (residue && std::isnan(direct)) {
      block.UnknownRow(GetEmissionName(i));
      continue;
    }
    if (total == 0 && direct == 0 && unknown.empty()) continue;
    block.Row(GetEmissionName(i), direct, total);
    if (!unknown.empty()) block.Table().Field(TrFormat("plus unbekannte Anteile in Prozess '%s'", unknown));
  }
}

/// The product rows of a block: the user-defined balance products of one
/// filtered list with their option-0 results.
void ProductRows(TResultBlock& block, int count, const std::function<TLirvoObject*(int)>& product,
                 const std::function<double(const TLirvoObject*)>& factor, double D, bool skipByDirectToo) {
  for (int n = 0; n < count; ++n) {
    const auto* balance = dynamic_cast<const TBilanzProdukt*>(product(n));
    if (!balance) continue;
    const double result = balance->GetErg(0, TScope::sc_Total, 1);
    double f = factor(balance);
    if (std::isnan(f)) f = 0;
    const double direct = f * D;
    const bool negligible = std::fabs(result) <= kNegligibleResult;
    if (negligible && (!skipByDirectToo || std::fabs(direct) <= kNegligibleResult)) continue;
    block.Row(balance->GetName(), direct, result);
  }
}

/// The standard demand in output units as the process books it on itself,
/// turned from input into output when the page is asked on the input (as
/// the standard demand was run): a process that splits its burdens with
/// co-products keeps only its main output's share, and the network's totals
/// count no more of its own emissions than that. Every "direkt" row shows
/// the own factors times this, so that direct and chain add up to the total.
double OwnStandardDemand(const TProzess& process, bool useEnergyInput) {
  return process.DemandToOutputUnits(useEnergyInput, GetInitFile().StandardDemand()) * process.OwnBurdenShare();
}

/// Whether a demand on the process's input is turned into output: only an
/// energy conversion converts it by its net efficiency. Every other process
/// counts the demand as output, so its page asked for the input is its page
/// for the output, sentence and figures alike.
bool CalculatesOnInput(const TProzess& process) { return dynamic_cast<const TEUmwandlung*>(&process) != nullptr; }

/// Calls `visit` for every real process of the network with a throughput.
template <typename TVisit>
void ForEachRunningRealProcess(TVisit&& visit) {
  const TProcessCollection* processes = ProjectProcesses();
  if (!processes) return;
  processes->ForEachProcess([&](TProzess& p) {
    if (p.UmgesMenge() == 0) return;
    if (auto* real = AsRealProzess(&p)) visit(*real);
  });
}

/// Persons per million money units of a sector in the selected economic factor set.
double SectorEmploymentFactor(const TNaceCode& sector) {
  return ProjectActEmploymentFactor(sector.IsInvalid() ? 0 : sector.Division);
}

/// The employment of one process's throughput, by kind.
struct TEmploymentShares {
  double Direct = 0;
  double Investive = 0;
  double Fixed = 0;
  double Variable = 0;
  double Sum() const { return Direct + Investive + Fixed + Variable; }
};

/// numerator / denominator(), the denominator asked only when there is
/// something to divide: a plant without yearly output is reported by the
/// process, and that only matters where it would carry a share.
template <typename TDenominator>
double Share(double numerator, TDenominator&& denominator) {
  return numerator == 0 ? 0 : numerator / denominator();
}

TEmploymentShares EmploymentOf(const TRealProzess& p) {
  const double U = p.UmgesMenge();
  auto yearly = [&p] { return p.MengeProJahr(); };
  TEmploymentShares shares;
  shares.Direct = Share(U * p.GetEmployees(1), yearly);
  double invested = 0;
  for (int n = 0; n < nInvest; ++n)
    invested += p.GetInvest(n) * SectorEmploymentFactor(p.GetNaceInvest(n)) * 1e-6 * p.ScalingValue();
  shares.Investive = Share(U * invested, [&p] { return p.MengeLebensdauer(); });
  shares.Fixed = Share(U * p.ScalingValue() * p.FixKosten() * SectorEmploymentFactor(p.NaceFix()) * 1e-6, yearly);
  shares.Variable = U * p.VarKosten() * SectorEmploymentFactor(p.NaceVar()) * 1e-6;
  return shares;
}

}  // namespace

TProcessBadge ProcessBadge(const TProzess& process) {
  TProcessBadge badge;
  switch (process.ReviewStatus()) {
    case TReviewStatus::rsInProgress: badge.Colour = 0x00FFFF; break;
    case TReviewStatus::rsFinished: badge.Colour = 0x00FF00; break;
    case TReviewStatus::rsRevoked: badge.Colour = 0x0000FF; break;
    case TReviewStatus::rsNotReviewed: break;
  }
  if (process.GetTimeRef() >= 1900) badge.Year = std::to_string(process.GetTimeRef());
  badge.HasLocation = process.LocationLink() != nullptr;
  return badge;
}

void TProzess::EnumMeta(TQ6HtmlTable& table) const {
  TLirvoObject::EnumMeta(table);
  table.NewLine();
  table.Field(Tr("Ortsbezug"), TQ6Align::xalLeft);
  const TQ6Location& location = GetLocation();
  // The exported pages link only to files of the site: the location's page
  // (its flag is drawn by the program and has no file) and the category's
  // picture, which the export writes beside the pages.
  if (table.UseExpHtml())
    table.FieldMarkup(location.GetHtmlLink(), TQ6Align::xalLeft);
  else
    table.Field(location.GetName(), TQ6Align::xalLeft);
  if (const TLirvoObject* category = GetCategory()) {
    table.NewLine();
    table.Field(Tr("Technologie"), TQ6Align::xalLeft);
    if (table.UseExpHtml())
      table.FieldMarkup(CategorySiteImage(*category) + EncodeHtmlChars(category->GetName()), TQ6Align::xalLeft);
    else
      table.Field(category->GetName(), TQ6Align::xalLeft);
  }
  table.NewLine();
  table.Field(Tr("Technik-Status"), TQ6Align::xalLeft);
  table.Field(TecStatusToString(FTecStatus), TQ6Align::xalLeft);
  table.NewLine();
  table.Field(Tr("Zeitbezug"), TQ6Align::xalLeft);
  table.Field(TimeRefToStr(FTimeRef), TQ6Align::xalLeft);
  const TNaceCode sector = GetNaceCode();
  if (!sector.IsValid()) return;
  table.NewLine();
  table.Field(Tr("Produktionsbereich"), TQ6Align::xalLeft);
  // A code the tree does not know (from an older classification) shows
  // only itself.
  const TQ6Nace* node = FindNaceNode(sector);
  table.Field(NaceCodeToText(sector) + (node ? " " + node->GetName() : std::string()), TQ6Align::xalLeft);
}

void TProzess::EnumResult(TQ6CustomHtmlWriter& writer, THtmlStyle style, bool useExpHtml, bool askedOnInput) {
  TQ6Context& q6 = Q6();
  const bool useEnergyInput = askedOnInput && CalculatesOnInput(*this);
  const double demandFactor = GetInitFile().StandardDemand();
  if (const TStandardDemandOutcome run = RunStandardDemand(*this, demandFactor, useEnergyInput); !run.Computed) {
    writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Fehler in Prozess:") + " " + run.Fault.Process->GetName());
    WriteCheckErrorsHtml(run.Fault.Flags, writer, false);
    return;
  }

  std::string demand = FloatToEng(8, useExpHtml ? TEngStyle::Html : TEngStyle::Plain, demandFactor);
  const auto first = demand.find_first_not_of(' ');
  demand = first == std::string::npos ? std::string() : demand.substr(first, demand.find_last_not_of(' ') - first + 1);
  // The demand is the program's own number text (HTML exponents in the
  // exported form); the names around it are data and get escaped. Its place
  // keeps the placeholder through the escaping (which drops control
  // characters): the demand is the first argument, and nothing but the
  // pattern's own text comes before it.
  const std::string place = "%s";
  std::string line;
  if (useEnergyInput) {
    const TLirvoObject* input = GetInputProduct();
    const std::string undefined = Tr("nicht definiert");
    line = TrFormatArgs("Die globalen Ergebnisse durch den Einsatz von '%s %s %s' in '%s' sind:",
                        {place, input ? UnitEnergy().Name() : undefined, input ? input->GetName() : undefined,
                         GetName()});
  } else {
    line = TrFormatArgs("Die globalen Ergebnisse für '%s %s %s' geliefert von '%s' sind:",
                        {place, ErzeugnisEinheitName(), ErzeugnisNameHV(), GetName()});
  }
  std::string html = EncodeHtmlChars(line);
  if (const auto at = html.find(place); at != std::string::npos)
    html.replace(at, place.size(), useExpHtml ? demand : EncodeHtmlChars(demand));
  writer.WriteMarkupHtmlCr(THtmlStyle::hstNone, html);

  EnumUnUsedByProduct(writer, useEnergyInput);
  EnumResultEmission(writer, style, useExpHtml, useEnergyInput);
  EnumResultResidual(writer, style, useExpHtml, useEnergyInput);
  EnumResultKEA(writer, style, useExpHtml, true, TScope::sc_Total, true);
  EnumResultArea(writer, style, useExpHtml);
  EnumResultEmployment(writer, style, useExpHtml);
  EnumCalculationParameters(writer, useExpHtml, false, style);
  writer.WriteTextHtmlCr(THtmlStyle::hstNone,
                         Tr("Anzahl der durchgeführten Iterationen:") + " " + std::to_string(q6.IterCount));
}

void TProzess::EnumUnUsedByProduct(TQ6CustomHtmlWriter& /*writer*/, bool /*useEnergyInput*/) const {}

void TProzess::EnumResultEmission(TQ6CustomHtmlWriter& writer, THtmlStyle style, bool useExpHtml,
                                  bool useEnergyInput) {
  const double D = OwnStandardDemand(*this, useEnergyInput) / GetBeladung();
  const TProductCollection* products = ProjectProducts();
  auto airFactor = [this](const TLirvoObject* p) { return GetEFAir(p); };
  {
    TResultBlock block(writer, style, useExpHtml, N_("Emissionen in die Luft"));
    IndexRows(block, *this, IndexRange({-2, -3}, 1, 9), D, false);
    if (products)
      ProductRows(block, products->CountAir(), [products](int n) { return products->GetFilteredAir(n); }, airFactor,
                  D, true);
    block.Close();
  }
  TResultBlock block(writer, style, useExpHtml, N_("Treibhausrelevante Emissionen in die Luft"));
  IndexRows(block, *this, IndexRange({-1}, 12, 34), D, false);
  if (products)
    ProductRows(block, products->CountGHG(), [products](int n) { return products->GetFilteredGHG(n); }, airFactor, D,
                true);
  block.Close();
}

void TProzess::EnumResultResidual(TQ6CustomHtmlWriter& writer, THtmlStyle style, bool useExpHtml,
                                  bool useEnergyInput) {
  // Factors are per unit of turnover, as in the emission blocks: a vehicle
  // turns the person or tonne km asked into vehicle km by its load.
  const double D = OwnStandardDemand(*this, useEnergyInput) / GetBeladung();
  const TProductCollection* products = ProjectProducts();
  {
    TResultBlock block(writer, style, useExpHtml, N_("Reststoffe"));
    IndexRows(block, *this, IndexRange({}, 35, 39), D, true);
    if (products)
      ProductRows(
          block, products->CountRes(), [products](int n) { return products->GetFilteredRes(n); },
          [this](const TLirvoObject* p) { return GetEFRes(p); }, D, false);
    block.Close();
  }
  TResultBlock block(writer, style, useExpHtml, N_("Abwassereinleitungen"));
  IndexRows(block, *this, IndexRange({}, 40, 45), D, true);
  if (products)
    ProductRows(
        block, products->CountSew(), [products](int n) { return products->GetFilteredSew(n); },
        [this](const TLirvoObject* p) { return GetEFSew(p); }, D, true);
  block.Close();
}

void TProzess::EnumResultArea(TQ6CustomHtmlWriter& writer, THtmlStyle style, bool useExpHtml) {
  double area = 0;
  ForEachRunningRealProcess([&area](const TRealProzess& p) {
    area += Share(p.ScalingValue() * p.Flaeche() * p.UmgesMenge(), [&p] { return p.MengeProJahr(); });
  });
  if (area == 0) return;
  writer.Headline(style, Tr("Flächeninanspruchnahme"));
  const TPhysEinheit& unit = UnitArea();
  const std::string value = FloatToEng(9, useExpHtml ? TEngStyle::Html : TEngStyle::Plain, area * unit.w());
  // The number is the program's own text (HTML exponents in the exported
  // form); the label and the unit's name are escaped.
  writer.WriteMarkupHtmlCr(THtmlStyle::hstNone, EncodeHtmlChars(Tr("Die Flächeninanspuchnahme beträgt ")) +
                                                    (useExpHtml ? value : EncodeHtmlChars(value)) + " " +
                                                    EncodeHtmlChars(unit.Name()));
  writer.WriteHtmlCr();
}

void TProzess::EnumResultEmployment(TQ6CustomHtmlWriter& writer, THtmlStyle style, bool useExpHtml) {
  TEmploymentShares total;
  ForEachRunningRealProcess([&total](const TRealProzess& p) {
    if (p.ClassName() == "TFilter") return;
    const TEmploymentShares shares = EmploymentOf(p);
    total.Direct += shares.Direct;
    total.Investive += shares.Investive;
    total.Fixed += shares.Fixed;
    total.Variable += shares.Variable;
  });
  writer.Headline(style, Tr("Beschäftigungseffekte"));
  const TPhysEinheit& persons = UnitOccupancy();
  TQ6HtmlTable table(writer, useExpHtml, false);
  const std::string operational = Tr("betriebliche Beschäftigungseffekte") + " ";
  const std::pair<std::string, double> rows[] = {
      {Tr("direkte Beschäftigungseffekte"), total.Direct},
      {Tr("investive Beschäftigungseffekte"), total.Investive},
      {operational + Tr("Fixe Kosten"), total.Fixed},
      {operational + Tr("Variable Kosten"), total.Variable},
      {Tr("Summe Beschäftigungseffekte"), total.Sum()},
  };
  for (const auto& [label, value] : rows) {
    table.NewLine();
    table.Field(label, TQ6Align::xalLeft);
    table.Fields(value, persons);
  }
  table.Close();
  writer.WriteHtmlCr();
}

void TProzess::EnumResultKEA(TQ6CustomHtmlWriter& writer, THtmlStyle style, bool useExpHtml, bool dumpDetails,
                             TScope sc, bool showHeader) {
  writer.Headline(style, Tr("Ressourceninanspruchnahme"));
  struct TGroup {
    const char* title;
    const char* prefix;
    TRessourceUmsatz kind;
    const char* detail;
    bool mass;
  };
  static constexpr TGroup kGroups[] = {
      {N_("Kumulierter Energieaufwand"), N_("KEA"), TRessourceUmsatz::tru_KEA, N_("Energieaufwand"), false},
      {N_("Kumulierter Energieverbrauch"), N_("KEV"), TRessourceUmsatz::tru_KEV, N_("Energieverbrauch"), false},
      {N_("Kumulierter Stoff-Aufwand"), N_("KSA"), TRessourceUmsatz::tru_Material, N_("Stoffaufwand"), true},
  };
  std::vector<const TRessource*> resources;
  if (const TProductCollection* products = ProjectProducts())
    for (int i = 0; i < products->Count(); ++i)
      if (const auto* resource = dynamic_cast<const TRessource*>(products->Object(i))) resources.push_back(resource);

  const TPhysEinheit& energy = UnitEnergy();
  const TPhysEinheit& mass = UnitMass();
  {
    TQ6HtmlTable table(writer, useExpHtml, false);
    bool first = true;
    for (const TGroup& group : kGroups) {
      double sums[kRessourceKindCount] = {};
      for (const TRessource* resource : resources)
        sums[static_cast<int>(resource->Kind())] += resource->GetUmsatz(sc, group.kind, 0, 1);
      if (showHeader) {
        if (!first) {
          table.NewLine();
          table.Field("", TQ6Align::xalLeft, true);
        }
        table.NewLine();
        table.Field(Tr(group.title), TQ6Align::xalLeft, true);
      }
      first = false;
      const TPhysEinheit& unit = group.mass ? mass : energy;
      double total = 0;
      for (int k = 0; k < kRessourceKindCount; ++k) {
        table.NewLine();
        table.Field(Tr(group.prefix) + "-" + RenewableKindName(static_cast<TRessourceKind>(k)),
                    TQ6Align::xalLeft);
        table.Fields(sums[k], unit);
        total += sums[k];
      }
      table.NewLine();
      table.Field(Tr(group.prefix) + "-" + Tr("Summe"), TQ6Align::xalLeft);
      table.Fields(total, unit);
    }
    table.Close();
  }
  if (dumpDetails) {
    writer.WriteHtmlCr();
    writer.Headline(style, Tr("Detaillierte Ressourceninanspruchnahme"));
    TQ6HtmlTable table(writer, useExpHtml, false);
    for (const TRessource* resource : resources) {
      for (const TGroup& group : kGroups) {
        const double value = resource->GetUmsatz(sc, group.kind, 0, 1);
        if (value == 0) continue;
        table.NewLine();
        table.Field(resource->GetName(), TQ6Align::xalLeft);
        table.Fields(value, group.mass ? mass : energy);
        table.Field(Tr(group.detail), TQ6Align::xalLeft);
        table.Field("(" + RenewableKindName(resource->Kind()) + ")", TQ6Align::xalLeft);
      }
    }
    table.Close();
  }
  writer.WriteHtmlCr();
}

namespace {

/// The first line of the contribution report, also the caption of its window.
std::string ContributionTitle(const TProzess& whole, const TProzess& part) {
  std::string demand = FloatToEng(8, TEngStyle::Plain, GetInitFile().StandardDemand());
  demand.erase(0, demand.find_first_not_of(' '));
  return TrFormatArgs("Die Ergebnisse und Anteile des Prozesses '%s' am Ergebnis von '%s' bei einer "
                      "Nachfrage von '%s %s %s'",
                      {part.GetName(), whole.GetName(), demand, whole.ErzeugnisEinheitName(), whole.ErzeugnisNameHV()});
}

/// What `process` delivers, in its output's display unit and heating value,
/// when it books `throughput` on itself: a demand is booked as the main
/// output's share only, and a vehicle books it as trips at its load factor.
/// It is also the standard demand (as CalcStandardDemand takes it) under
/// which the process books `throughput`; handing the throughput itself on
/// as the demand would apply these a second time.
double AmountDelivered(const TProzess& process, double throughput) {
  // A process that books no share of a demand booked nothing to hand on.
  if (throughput == 0 || process.OwnBurdenShare() == 0) return 0;
  // Each step divides by exactly 1 where it does not apply: the amount of
  // any other process is its throughput in the display unit.
  double amount = throughput * process.ErzeugnisEinheit().w() / HeatingValueShowFactor(process.GetErzeugnis());
  amount /= process.OwnBurdenShare();
  if (const auto* real = dynamic_cast<const TRealProzess*>(&process); real && real->IsVehicle())
    amount *= process.GetBeladung();
  return amount;
}

/// The line of "Anteiliger Umsatz": what `process` delivers with its
/// throughput, in its output unit, and beside it the share of it the
/// process counts where it books only a share of what it delivers.
std::vector<TDumpValue> DeliveredLine(const TProzess& process) {
  const double throughput = process.GetUmsatz(0);
  std::vector<TDumpValue> line{process.GetName(),
                               FloatToEng(9, TEngStyle::Plain, AmountDelivered(process, throughput)),
                               process.ErzeugnisEinheitName(), process.ErzeugnisNameHV()};
  const double share = process.OwnBurdenShare();
  // A share computed as 1 may miss it in the last bits; that is no share to state.
  if (throughput != 0 && std::fabs(share - 1) > 1e-12) {
    const TEinheit& percent = UnitPercent();
    std::string shown = FloatToEng(6, TEngStyle::Plain, share * percent.w());
    shown.erase(0, shown.find_first_not_of(' '));
    line.emplace_back(TrFormat("(davon %s angerechnet)", shown + " " + percent.Name()));
  }
  return line;
}

/// Calculates `process` for the standard demand that books `throughput` on
/// it. A process that draws on itself through its chain books more than its
/// demand; the calculation is linear, so a second run scaled by what the
/// first booked books the throughput asked for.
void RunBooking(TProzess& process, double throughput) {
  const double demand = AmountDelivered(process, throughput);
  process.CalcStandardDemand(demand, false);
  const double booked = process.GetUmsatz(0);
  if (booked == 0 || !std::isfinite(booked)) return;
  // Below this the difference is the calculation's own precision.
  const double tolerance = GetInitFile().FullEps() * std::fabs(throughput);
  if (std::fabs(booked - throughput) > tolerance) process.CalcStandardDemand(demand * throughput / booked, false);
}

}  // namespace

bool TProzess::EnumContribution(TQ6CustomHtmlWriter& writer, TProzess* aProc, bool useExpHtml) {
  if (!aProc) return true;
  struct TBalanceResultsGone {
    ~TBalanceResultsGone() { Q6().LowerCalcState(TCalcState::ProductListsFiltered); }
  } gone;
  TProductCollection* products = ProjectProducts();
  TProcessCollection* processes = ProjectProcesses();
  if ((products && !products->ClearCollection()) || (processes && !processes->ClearCollection())) return false;
  const double demandFactor = GetInitFile().StandardDemand();
  writer.WriteTextHtmlCr(THtmlStyle::hstHeader3, ContributionTitle(*this, *aProc));
  // Each run's throughputs are kept as an option, and the user-defined
  // emissions booked into it, so both runs can be read side by side.
  auto storeAs = [processes](int option) {
    if (!processes) return;
    processes->ForEachProcess([option](TProzess& p) {
      p.SetUmsatz(option);
      p.AddOutputBalances(option, 1);
    });
  };
  CalcStandardDemand(demandFactor, false);
  storeAs(1);
  RunBooking(*aProc, aProc->GetUmsatz(1));
  storeAs(2);

  writer.Headline(THtmlStyle::hstHeader3, Tr("Anteiliger Umsatz"));
  writer.WriteHtmlCr(THtmlStyle::hstNone, DeliveredLine(*aProc));

  const TPhysEinheit& mass = UnitMass();
  auto networkSum = [processes](int option, TEI_All ei) {
    double sum = 0;
    if (processes)
      processes->ForEachProcess([&](TProzess& p) {
        const double factor = p.GetEF(ei);
        if (!std::isnan(factor)) sum += p.GetUmsatz(option) * factor;
      });
    return sum;
  };
  auto percent = [](double part, double whole) { return whole == 0 ? 0.0 : part / whole * 100; };
  using TFiltered = std::function<TLirvoObject*(int)>;
  auto table = [&](const char* title, const std::vector<int>& indexes, int productCount, const TFiltered& product) {
    writer.Headline(THtmlStyle::hstHeader3, Tr(title));
    TQ6HtmlTable t(writer, useExpHtml, false);
    t.NewLine();
    t.Field("");
    t.Field(aProc->GetName(), TQ6Align::xalRight, true);
    t.Field(aProc->GetName(), TQ6Align::xalRight, true);
    t.Field(Tr("Summe"), TQ6Align::xalRight, true);
    t.Field("");
    t.Field(Tr("Anteil"), TQ6Align::xalRight, true);
    t.Field(Tr("Anteil"), TQ6Align::xalRight, true);
    t.NewLine();
    t.Field("");
    t.Field(Tr("exkl. Vorkette"), TQ6Align::xalRight, true);
    t.Field(Tr("inkl. Vorkette"), TQ6Align::xalRight, true);
    t.Field("");
    t.Field("");
    t.Field(Tr("exkl. Vorkette"), TQ6Align::xalRight, true);
    t.Field(Tr("inkl. Vorkette"), TQ6Align::xalRight, true);
    auto row = [&](const std::string& name, double own, double withChain, double total) {
      t.NewLine();
      t.Field(name, TQ6Align::xalLeft);
      t.Field(own * mass.w(), TQ6Align::xalRight);
      t.Field(withChain * mass.w(), TQ6Align::xalRight);
      t.Field(total * mass.w(), TQ6Align::xalRight);
      t.Field(mass.Name(), TQ6Align::xalLeft);
      t.Field(percent(own, total), TQ6Align::xalRight);
      t.Field(percent(withChain, total), TQ6Align::xalRight);
    };
    for (int i : indexes) {
      const auto ei = static_cast<TEI_All>(i);
      const double E = networkSum(1, ei);
      const double A = networkSum(2, ei);
      if (E == 0 && A == 0) continue;
      double g = aProc->GetEF(ei) * aProc->GetUmsatz(0);
      if (std::isnan(g)) g = 0;
      row(GetEmissionName(i), g, A, E);
    }
    for (int n = 0; n < productCount; ++n) {
      const auto* balance = dynamic_cast<const TBilanzProdukt*>(product(n));
      if (!balance) continue;
      const double B = balance->GetErg(1, TScope::sc_Total, 1);
      const double C = balance->GetErg(2, TScope::sc_Total, 1);
      if (std::fabs(B) <= 1e-30 && std::fabs(C) <= 1e-30) continue;
      const double factor = aProc->GetEFAir(balance);
      if (std::isnan(factor)) {
        // aProc's own amount is unknown; only the total can be shown.
        t.NewLine();
        t.Field(balance->GetName(), TQ6Align::xalLeft);
        t.Field("");
        t.Field("");
        t.Field(B * mass.w(), TQ6Align::xalRight);
        t.Field(mass.Name(), TQ6Align::xalLeft);
        continue;
      }
      row(balance->GetName(), aProc->GetUmsatz(1) * factor, C, B);
    }
    t.Close();
  };
  table(N_("Emissionen in die Luft"), IndexRange({-2, -3}, 1, 9), products ? products->CountAir() : 0,
        [products](int n) { return products->GetFilteredAir(n); });
  table(N_("Treibhausrelevante Emissionen in die Luft"), IndexRange({-1}, 12, 34), products ? products->CountGHG() : 0,
        [products](int n) { return products->GetFilteredGHG(n); });
  return true;
}

void TProzess::ShowContribution(TProzess* aProc) {
  if (!aProc) return;
  TQ6HtmlMemoryWriter writer;
  if (!EnumContribution(writer, aProc, false)) {
    Q6().UI().ShowMessage(Tr("Not enough memory available for this operation"), TMsgKind::Error);
    return;
  }
  Q6().UI().ShowHtmlReport(ContributionTitle(*this, *aProc), writer.GetText());
}

}  // namespace lirvo
