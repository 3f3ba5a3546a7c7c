/// The emission standards test of combustion plants.
#include "processes/combustion_standards.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "processes/combustion.h"
#include "refdata/categories.h"
#include "refdata/emission_catalogue.h"
#include "refdata/factor_sets.h"

#include <cmath>
#include <functional>
#include <string>

namespace lirvo {

namespace {

/// A reader of the plant by emission index; the CO2 equivalent weights the
/// same emissions as a process's own (the air pollutants and the greenhouse
/// gases, CO2 among them) by the active greenhouse factors, 0 is no emission,
/// `dust` the index read as fly ash plus other dust.
double Read(int what, int dust, const char* name, const std::function<double(int)>& value) {
  if (what == eiCO2Equ) {
    double sum = 0;
    for (int i = kEIFixFirst; i <= kEIFixLast; ++i) sum += value(i) * ProjectActGHP(i);
    for (int i = kEIGhgFirst; i <= kEIGhgLast; ++i) sum += value(i) * ProjectActGHP(i);
    return sum;
  }
  if (what == 0) throw EAbort(name);
  if (what == dust) return value(11) + value(10);
  return value(what);
}

/// The verdict line "<subject> '<name>' is (not) kept." as a pattern.
const char* VerdictPattern(bool kept) {
  return kept ? N_("%s '%s' wird eingehalten.<BR>") : N_("%s '%s' wird nicht eingehalten.<BR>");
}

void Verdict(TQ6CustomHtmlWriter& writer, const char* subject, const std::string& name, bool kept) {
  writer.WriteMarkup(TrFormatArgs(VerdictPattern(kept), {Tr(subject), EncodeHtmlChars(name)}));
}

/// A concentration in dry flue gas at `fromO2` vol-% O2 as the same flue gas
/// shows it at `toO2`. Excess air dilutes the pollutant and raises the O2
/// content alike: the concentration goes with 21 − O2, and a verdict does
/// not depend on the O2 content the plant's figures are shown at.
double AtOxygen(double concentration, double fromO2, double toO2) {
  return concentration * (21 - toO2) / (21 - fromO2);
}

int CheckedFuelCount(TVerbrennung& plant) {
  const int n = plant.GetCountFuels();
  if (n < 1 || n > nFuel) throw ERangeError("TRule.Test: " + plant.GetName() + " burns " + std::to_string(n) + " fuels");
  return n;
}

}  // namespace

bool TestRule(const TRule& rule, TVerbrennung& plant, TQ6CustomHtmlWriter* writer, TTestStandard mode) {
  const int what = rule.What();
  const double limit = rule.Value();
  const auto ak = [&](int nf) {
    return Read(what, eiStaub, "Rule get AK", [&](int i) { return plant.GetAKFuel(i, nf); });
  };
  const auto ef = [&] { return Read(what, eiStaub, "Rule get EF", [&](int i) { return plant.GetEF(i); }); };
  const auto er = [&](int nf) {
    return Read(what, 11, "Rule get ER", [&](int i) { return plant.GetER(i, nf); });
  };
  const auto rg = [&](int nf) {
    if (what == eiSO2Equ) throw EAbort("Rule get RG");
    return Read(what, 11, "Rule get RG", [&](int i) { return plant.GetRGFuel(i, nf); });
  };
  // A concentration limit at a reference O2 content no flue gas can be shown
  // at (a stored rule may hold one) cannot be judged: it is never said kept.
  if (rule.Kind() == TKindOfStandard::kos_EConc && !rule.HoldsUsableO2()) {
    if (writer && mode != TTestStandard::ts_None) writer->WriteMarkup(EncodeHtmlChars(rule.UnusableO2Text()) + "<BR>");
    return false;
  }
  bool kept = true;
  switch (rule.Kind()) {
    case TKindOfStandard::kos_EConc: {
      const int n = CheckedFuelCount(plant);
      for (int nf = 1; nf <= n; ++nf)
        kept = kept && limit >= AtOxygen(ak(nf), plant.BezO2(), rule.VolO2());
      break;
    }
    case TKindOfStandard::kos_IConc: {
      const int n = CheckedFuelCount(plant);
      const TDilution dil = rule.Peak() ? TDilution::Dil_ShortRange : TDilution::Dil_LongRange;
      for (int nf = 1; nf <= n; ++nf) kept = kept && limit >= er(nf) * plant.Dilution(dil, nf);
      break;
    }
    case TKindOfStandard::kos_ERate:
      kept = limit >= plant.OutputPower() * ef() * 0.0036;
      break;
    case TKindOfStandard::kos_EFactor:
      // A unit of fuel gives the net efficiency's share of a unit of output.
      kept = rule.OutputBased() ? ef() <= limit : limit >= ef() * plant.GetNetEta();
      break;
    case TKindOfStandard::kos_ScrubRate: {
      const int n = CheckedFuelCount(plant);
      for (int nf = 1; nf <= n; ++nf) {
        const double raw = rg(nf);
        if (raw == 0) continue;  // nothing to remove
        if (limit > (1 - ak(nf) / raw) * 100) kept = false;
      }
      break;
    }
  }
  if (writer && mode != TTestStandard::ts_None && (!kept || mode == TTestStandard::ts_Full))
    Verdict(*writer, "Regel", rule.ShortDescription(), kept);
  return kept;
}

bool TestRegulation(const TRegulation& regulation, TVerbrennung& plant, TQ6CustomHtmlWriter* writer,
                    TTestStandard mode) {
  // The thermal input (the fuel burnt at capacity) decides, and an upper end
  // that is no number sets no bound.
  (void)plant.GetNetEta();  // brings the net efficiency up to date first
  const double input = plant.ThermalInput();
  bool applies = regulation.PowerFrom() <= input && (std::isnan(regulation.PowerTo()) || input <= regulation.PowerTo());
  const auto fits = [](const TLirvoObject* object, const TCategory* required) {
    const auto* category = object ? dynamic_cast<const TCategory*>(object->GetCategory()) : nullptr;
    return !category || !required || category->IsA(required);
  };
  applies = applies && fits(&plant, regulation.ValidTec()) && fits(plant.GetInputProduct(), regulation.ValidFuel());
  const bool report = writer && mode != TTestStandard::ts_None;
  if (!applies) {
    if (writer && mode == TTestStandard::ts_Full)
      writer->WriteMarkup(TrFormatArgs("Regelung '%s' ist nicht anwendbar auf '%s'.<BR>",
                                       {EncodeHtmlChars(regulation.GetName()), EncodeHtmlChars(plant.GetName())}));
    return true;
  }
  if (report)
    writer->WriteMarkup(TrFormatArgs("Regelung '%s' ist anwendbar auf '%s'.<BR>",
                                     {EncodeHtmlChars(regulation.GetName()), EncodeHtmlChars(plant.GetName())}));
  if (report && mode == TTestStandard::ts_Full) writer->WriteTextHtmlCr(THtmlStyle::hstBold, Tr("Prüfe alle Regeln"));
  bool kept = true;
  for (int i = 0; i < regulation.CountRules(); ++i)
    if (const TRule* rule = regulation.GetRule(i)) kept = TestRule(*rule, plant, writer, mode) && kept;
  if (report && mode == TTestStandard::ts_Full) Verdict(*writer, "Regulierung", regulation.GetName(), kept);
  return kept;
}

bool TestStandard(const TStandard& standard, TVerbrennung& plant, TQ6CustomHtmlWriter* writer, TTestStandard mode) {
  const bool full = mode == TTestStandard::ts_Full;
  if (full && writer) writer->Headline(THtmlStyle::hstHeader3, Tr("Prüfe alle Regelungen"));
  bool kept = true;
  for (int i = 0; i < standard.CountRegulations(); ++i) {
    if (const TRegulation* regulation = standard.GetRegulation(i))
      kept = TestRegulation(*regulation, plant, writer, mode) && kept;
    if (!full && !kept) return false;
  }
  if (!full || !writer) return kept;
  writer->HeadlineMarkup(THtmlStyle::hstHeader3,
                         TrFormatArgs(VerdictPattern(kept), {Tr("Standard"), EncodeHtmlChars(standard.GetName())}));
  return kept;
}

std::string StandardsCheckReport(TVerbrennung& plant) {
  const std::string title = Tr("Überprüfung Umweltstandards: ") + plant.GetName();
  const TTestStandard mode = GetInitFile().FullStandardTest() ? TTestStandard::ts_Full : TTestStandard::ts_Partial;
  TQ6HtmlMemoryWriter writer;
  writer.WriteHTMLHeader(title);
  if (const TStandardCollection* standards = ProjectStandards()) {
    try {
      for (int i = 0; i < standards->Count(); ++i) {
        const TStandard* standard = standards->Standard(i);
        if (!standard) continue;
        writer.Headline(THtmlStyle::hstHeader3, Tr("Standard") + " " + standard->GetName());
        TestStandard(*standard, plant, &writer, mode);
      }
    } catch (const std::exception& e) {
      // The report shows how far the test came and why it stopped.
      writer.WriteText(std::string("Exception ") + e.what());
    }
  }
  writer.WriteHTMLFooter();
  return writer.GetText();
}

void ShowStandardsCheck(TVerbrennung& plant) {
  Q6().UI().ShowHtmlReport(Tr("Überprüfung Umweltstandards: ") + plant.GetName(), StandardsCheckReport(plant));
}

}  // namespace lirvo
