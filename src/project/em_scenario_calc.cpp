// What an energy-system scenario adds to the balance: the bookings and pushes
// of an option's turnover step, its demand on a process, its investment and
// specific cost, and the cost and employment bookings of the results step.
#include "project/em_scenario.h"

#include "core/context.h"
#include "core/settings.h"
#include "processes/conversion.h"
#include "processes/cost_record.h"
#include "processes/pipeline.h"
#include "processes/process.h"
#include "processes/transport.h"
#include "project/result_arrays.h"
#include "refdata/energy_carriers.h"

#include <optional>

namespace lirvo {

namespace {

/// Pushes `amount` into `process` in the two passes of every demand: 95 %
/// with the coarse cut-off, then 5 % with the fine one; `book` (amount)
/// books each part on the process.
template <typename TBook>
void PushTwoPasses(TProzess& process, double amount, TBook book) {
  const TQ6InitFile& settings = GetInitFile();
  book(TQ6InitFile::ShareIteration1 * amount);
  process.PushWithPrecision(settings.HalfEps());
  book(TQ6InitFile::ShareIteration2 * amount);
  process.PushWithPrecision(settings.FullEps());
}

void PushTwoPasses(TProzess& process, double amount) {
  PushTwoPasses(process, amount, [&process](double part) { process.AddNachfrage(part); });
}

/// Calls `visit` (source, amount) with `factor` × the demand of every
/// construction material of `process` that has a source, when the balance
/// books materials at all.
template <typename TVisit>
void ForEachMaterialDemand(const TRealProzess& process, double factor, TVisit visit) {
  if (!process.BooksMaterials()) return;
  for (int i = 0; i < process.CountMaterial(); ++i)
    if (TProzess* source = process.GetBMSource(i)) visit(*source, process.GetBMBedarf(i) * factor);
}

/// The annual energy a line carries: the full electric demand for an
/// electric line, the full thermal demand for any other transport.
double CarriedEnergy(const TEMScenarioOption& option, const TTransport& line) {
  return dynamic_cast<const TImmatTransport*>(&line) ? option.GetFullDemand(TDemandTyp::dtTJEl)
                                                     : option.GetFullDemand(TDemandTyp::dtTJTh);
}

/// What the line link books as the line's throughput without pushing it:
/// its share of the energy the option's lines carry; 0 without a line.
double LineThroughput(const TEMScenarioOption& option, const TTDDefinition& link) {
  const TTransport* line = link.Transport();
  return line ? link.Share() * CarriedEnergy(option, *line) : 0;
}

/// Calls `visit` (process, amount, pushed) with each demand the line link
/// asks of a process besides the line's throughput: the construction
/// materials of the whole lines over their lifetime, and the pumping energy
/// of a pipeline's compressor (`pushed`: pushed upstream at once, in the two
/// passes of every demand).
template <typename TVisit>
void ForEachLineDemand(const TEMScenarioOption& option, const TTDDefinition& link, TVisit visit) {
  const TTransport* line = link.Transport();
  if (!line) return;
  // The lines are built over their lifetime.
  if (line->Lebensdauer() != 0)
    ForEachMaterialDemand(*line, link.No() * link.Length() / line->Lebensdauer(),
                          [&visit](TProzess& source, double amount) { visit(source, amount, false); });
  const auto* pipeline = dynamic_cast<const TPipeline*>(line);
  if (!pipeline) return;
  const auto* product = dynamic_cast<const TEnergietraeger*>(pipeline->GetErzeugnis());
  if (!product) return;
  TProzess* motor = pipeline->GetMotor();
  if (!motor) return;
  const double pumping = pipeline->TransportAufwand() * link.Length() * link.Share() *
                         (product->GetSpecWeight() * option.GetDemand(TDemandTyp::dtTJTh) * 0.001) * 1e-6;
  visit(*motor, pumping, true);
}

/// Calls `visit` (process, amount) with the demand the plant link asks of a
/// process to take back what the plant's own push gives it for an output the
/// option counts as its supply: the source of each negative auxiliary energy
/// and, when the plant allocates by credit, the credited process of each
/// co-product the option counts. Both are worked on the throughput the
/// option books on the plant.
template <typename TVisit>
void ForEachOffsetDemand(const TPPDefinition& link, TVisit visit) {
  TUmwandlung* plant = link.Conversion();
  if (!plant) return;
  const double e = link.BookedOutput();
  for (int k = 1; k <= nAuxEnergy; ++k) {
    TProzess* source = plant->GetAESource(k);
    const double v = plant->GetAEVerbrauch(k);
    if (source && v < 0) visit(*source, -v * e);
  }
  if (!plant->BooksCredits()) return;
  for (int i = 0; i < plant->CountCredit(); ++i) {
    TProzess* credited = plant->GetCreditProcess(i);
    if (credited && link.CountsCoProduct(i)) visit(*credited, plant->GetCreditValue(i) * e);
  }
}

bool InScope(const TProzess& process, TScope sc) { return sc == TScope::sc_Total || process.GetScope(1) == sc; }

/// The part of `process`'s size (its scaling unit: MW, km) that a throughput
/// of `booked` a year uses: what the throughput books area and construction
/// materials for, the area in the results step (booked × scaling value ×
/// area per unit / yearly output) and the materials in its push (booked ×
/// scaling value × material per unit / output over the lifetime).
double SizeOfThroughput(const TRealProzess& process, double booked) {
  return booked * process.ScalingValue() / process.MengeProJahr();
}

/// The size of the whole lines or plants the link stands for, beyond what
/// the option's throughput on them uses; 0 without a target.
double SizeBeyondThroughput(const TEMScenarioOption& option, const TTDDefinition& link) {
  const TTransport* line = link.Transport();
  if (!line) return 0;
  return link.No() * link.Length() - SizeOfThroughput(*line, link.Share() * CarriedEnergy(option, *line));
}

double SizeBeyondThroughput(const TPPDefinition& link) {
  const TUmwandlung* plant = link.Conversion();
  if (!plant) return 0;
  return link.No() * plant->ScalingValue() - SizeOfThroughput(*plant, link.BookedOutput());
}

/// One group of lines or plants the option builds, as its cost is booked.
struct TBuilt {
  TRealProzess& Process;
  int No;
  double Size;   ///< a line's length; 0 for a plant: its own size
  double Hours;  ///< a plant's hours in the option; 0 for a line
  /// What the lines carry a year in the option (LineThroughput); none for
  /// plants, whose output follows their hours.
  std::optional<double> Carried;

  /// Books the group's yearly cost into option `Opt`: a plant's with what it
  /// makes and burns; a line's without the energy it carries, which the
  /// option's plants and exchange make and book.
  void BookCost(int Opt) const {
    if (Carried)
      Process.AddLineKosten(Opt, No, Size, *Carried);
    else
      Process.AddKosten(Opt, No, Size, Hours);
  }
};

/// Calls `visit` (TBuilt) for every line and plant group the option builds:
/// the lines' number over their length, the plants' units at their own size
/// run the option's hours.
template <typename TVisit>
void ForEachBuilt(const TEMScenarioOption& option, TVisit visit) {
  const int plants = option.AnzahlPP();
  for (int i = 1; i <= plants; ++i) {
    const TPPDefinition& link = *option.GetPPDefinition(i);
    if (TUmwandlung* plant = link.Conversion()) visit(TBuilt{*plant, link.No(), 0.0, link.h(), std::nullopt});
  }
  const int lines = option.AnzahlTD();
  for (int i = 1; i <= lines; ++i) {
    const TTDDefinition& link = *option.GetTDDefinition(i);
    if (TTransport* line = link.Transport())
      visit(TBuilt{*line, link.No(), link.Length(), 0.0, LineThroughput(option, link)});
  }
}

/// Calls `visit` (source, amount) with the construction materials the
/// option asks for the whole plants of the link: their throughput's push
/// asks the materials of the part it uses, the option those of the rest.
template <typename TVisit>
void ForEachPlantDemand(const TPPDefinition& link, TVisit visit) {
  const TUmwandlung* plant = link.Conversion();
  if (plant && plant->CountMaterial() > 0 && plant->Lebensdauer() != 0 && plant->Benutzung() != 0)
    ForEachMaterialDemand(*plant, SizeBeyondThroughput(link) / plant->Lebensdauer(), visit);
}

}  // namespace

void TEMScenarioOption::BookTDLink(const TTDDefinition& link) {
  TTransport* line = link.Transport();
  if (!line) return;
  line->AddTurnover(LineThroughput(*this, link));
  ForEachLineDemand(*this, link, [](TProzess& process, double amount, bool pushed) {
    if (pushed)
      PushTwoPasses(process, amount);
    else
      process.AddNachfrage(amount);
  });
}

void TEMScenarioOption::BookPlantLink(const TPPDefinition& link) {
  ForEachPlantDemand(link, [](TProzess& source, double amount) { source.AddNachfrage(amount); });
}

void TEMScenarioOption::AddOwnAreas(int Opt) const {
  // The throughput books the area it uses in the results step, which starts
  // from no area: the rest of the whole lines and plants is booked there too.
  const int lines = AnzahlTD();
  for (int i = 1; i <= lines; ++i) {
    const TTDDefinition& link = *GetTDDefinition(i);
    if (TTransport* line = link.Transport()) line->AddArea(Opt, SizeBeyondThroughput(*this, link) * line->Flaeche());
  }
  const int plants = AnzahlPP();
  for (int i = 1; i <= plants; ++i) {
    const TPPDefinition& link = *GetPPDefinition(i);
    if (TUmwandlung* plant = link.Conversion()) plant->AddArea(Opt, SizeBeyondThroughput(link) * plant->Flaeche());
  }
}

void TEMScenarioOption::CalcOption() {
  const int lines = AnzahlTD();
  for (int i = 1; i <= lines; ++i) BookTDLink(*GetTDDefinition(i));
  const int plants = AnzahlPP();
  for (int i = 1; i <= plants; ++i) BookPlantLink(*GetPPDefinition(i));
  for (int i = 1; i <= plants; ++i) {
    const TPPDefinition& link = *GetPPDefinition(i);
    TUmwandlung* plant = link.Conversion();
    if (!plant) continue;
    ForEachOffsetDemand(link, [](TProzess& process, double amount) { process.AddNachfrage(amount); });
    // The option counts the plant's co-products as its supply: the plant
    // carries them, not its main output's allocated share alone.
    PushTwoPasses(*plant, link.BookedOutput(), [plant](double part) { plant->AddWholeNachfrage(part); });
  }
  if (TProzess* grid = GridEl()) PushTwoPasses(*grid, GetGridEx(TDemandTyp::dtTJEl));
  if (TProzess* grid = GridTh()) PushTwoPasses(*grid, GetGridEx(TDemandTyp::dtTJTh));
}

double TEMScenarioOption::NachfrageBei(const TLirvoObject* process) const {
  if (!process) return 0;
  double sum = 0;
  const auto add = [&](const TProzess& other, double amount, bool = false) {
    if (&other == process) sum += amount;
  };
  if (process == GridEl()) sum += GetGridEx(TDemandTyp::dtTJEl);
  if (process == GridTh()) sum += GetGridEx(TDemandTyp::dtTJTh);
  const int lines = AnzahlTD();
  for (int i = 1; i <= lines; ++i) {
    const TTDDefinition& link = *GetTDDefinition(i);
    if (link.Transport() == process) sum += LineThroughput(*this, link);
    ForEachLineDemand(*this, link, add);
  }
  const int plants = AnzahlPP();
  for (int i = 1; i <= plants; ++i) {
    const TPPDefinition& link = *GetPPDefinition(i);
    if (link.Conversion() == process) sum += link.AnnualOutput();
    ForEachPlantDemand(link, add);
    ForEachOffsetDemand(link, add);
  }
  return sum;
}

double TEMScenarioOption::UnpushedTurnover(const TProzess& process) const {
  double sum = 0;
  const int lines = AnzahlTD();
  for (int i = 1; i <= lines; ++i) {
    const TTDDefinition& link = *GetTDDefinition(i);
    if (link.Transport() == &process) sum += LineThroughput(*this, link);
  }
  return sum;
}

double TEMScenarioOption::UnallocatedTurnover(const TProzess& process) const {
  double sum = 0;
  const int plants = AnzahlPP();
  for (int i = 1; i <= plants; ++i) {
    const TPPDefinition& link = *GetPPDefinition(i);
    const TUmwandlung* plant = link.Conversion();
    if (plant == &process) sum += link.BookedOutput() - plant->AllocationFactor() * link.AnnualOutput();
  }
  return sum;
}

void TEMScenarioOption::ForEachInvestment(TScope sc,
                                          const std::function<void(const TRealProzess&, double)>& visit) const {
  // The investment the results step books on each line and plant (its
  // c_Invest), so that the column and the annuity beside it agree.
  ForEachBuilt(*this, [&](const TBuilt& built) {
    if (built.No != 0 && InScope(built.Process, sc))
      visit(built.Process, built.No * built.Process.PlantInvest(built.Size));
  });
}

double TEMScenarioOption::InvestCost(TScope sc) const {
  double sum = 0;
  ForEachInvestment(sc, [&sum](const TRealProzess&, double invest) { sum += invest; });
  return sum;
}

std::optional<double> TEMScenarioOption::EnergyDemandTJ() const {
  return GetDemand(TDemandTyp::dtTJEl) + GetDemand(TDemandTyp::dtTJTh);
}

double TEMScenarioOption::GetSpecificCost(TScope sc, int ge) const {
  if (!OptionOwner()) return 0;
  const double demand = *EnergyDemandTJ();
  if (demand == 0) return 0;
  return SumInternalCosts(OwnerIndex(), sc, ge) / demand;
}

// ---- TEMScenario: results step ------------------------------------------------------------

void TEMScenario::AddCosts(int Opt) const {
  const TEMScenarioOption* option = EMOption(Opt);
  if (!option) return;
  ForEachBuilt(*option, [Opt](const TBuilt& built) { built.BookCost(Opt); });
  auto gridCost = [Opt](TProzess* grid, double exchange) {
    if (grid && exchange != 0) grid->AddCost(Opt, TKindOfCost::c_Fuel, exchange * grid->GetErzeugnisKosten());
  };
  gridCost(option->GridEl(), option->GetGridEx(TDemandTyp::dtTJEl));
  gridCost(option->GridTh(), option->GetGridEx(TDemandTyp::dtTJTh));
}

void TEMScenario::AddOwnAreas(int Opt) const {
  if (const TEMScenarioOption* option = EMOption(Opt)) option->AddOwnAreas(Opt);
}

void TEMScenario::AddOwnEmployees(int Opt) const {
  const TEMScenarioOption* option = EMOption(Opt);
  if (!option) return;
  const int plants = option->AnzahlPP();
  for (int i = 1; i <= plants; ++i) {
    const TPPDefinition& link = *option->GetPPDefinition(i);
    TUmwandlung* plant = link.Conversion();
    if (!plant) continue;
    // The plants' employment is counted per unit below, not per turnover:
    // what the option's throughput booked comes off again.
    plant->AddEmployment(Opt, -link.BookedOutput());
    plant->AddDirectEmployment(Opt, link.No());
  }
}

}  // namespace lirvo
