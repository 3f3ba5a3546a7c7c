#include "project/balance.h"

#include "core/check_flags.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/number_format.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "processes/booking_scope.h"
#include "processes/demand_push.h"
#include "processes/emission_results.h"
#include "processes/post_iteration.h"
#include "processes/process_collection.h"
#include "processes/process_collection_commands.h"
#include "processes/process.h"
#include "project/em_scenario.h"
#include "project/project.h"
#include "project/scenario.h"
#include "refdata/factor_sets.h"
#include "refdata/location_links.h"
#include "refdata/product_collection.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

namespace lirvo {

namespace {

/// The context's report of faulty processes from the last check.
struct TBalanceReport final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Project;
  std::string Text;
  /// The scenario of the last turnover step; null while one runs.
  TGUID TurnoversOf;
  /// The model changes (TurnoversComputed) when that step ended.
  std::uint64_t TurnoversChanges = 0;
  /// The scenario of the last results step; null while a step runs.
  TGUID ResultsOf;
  /// The model changes (ResultsComputed) when that step ended.
  std::uint64_t ResultsChanges = 0;
};

TBalanceReport& Record() { return Q6().Part<TBalanceReport>(); }

/// The stores are about to be filled anew: the results they held are gone.
void ForgetResults() { Record().ResultsOf = NullGUID; }

/// The scenario of `guid` in the project's scenario collection; nullptr when none.
TScenario* ScenarioOf(const TGUID& guid) {
  const TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  if (!scenarios || guid.IsNull()) return nullptr;
  return dynamic_cast<TScenario*>(scenarios->GetLirvoObjectByGUID(guid));
}

/// The current scenario while the state is at least `level`; nullptr otherwise.
TScenario* CurrentWhileAtLeast(TCalcState level) {
  if (static_cast<int>(Q6().CalcState()) < static_cast<int>(level)) return nullptr;
  const TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  return scenarios ? dynamic_cast<TScenario*>(scenarios->ActObject()) : nullptr;
}

/// The scenario recorded by a step while the model is as the step left it;
/// without such a record CurrentWhileAtLeast(level); nullptr otherwise.
TScenario* HeldFor(const TGUID& recorded, std::uint64_t changes, TCalcState level) {
  if (!recorded.IsNull() && changes == Q6().ModelChanges(level)) return ScenarioOf(recorded);
  return CurrentWhileAtLeast(level);
}

/// Makes the scenario that was current when it was made current again when
/// it goes, out of date: the stores hold another scenario's results.
class TCurrentScenarioRestore {
 public:
  explicit TCurrentScenarioRestore(TLirvoCollection& scenarios)
      : FScenarios(scenarios), FCurrent(scenarios.ActObject()) {}
  ~TCurrentScenarioRestore() {
    FScenarios.SetActObject(FCurrent);
    Q6().CurrentScenarioChanged();
  }
  TCurrentScenarioRestore(const TCurrentScenarioRestore&) = delete;
  TCurrentScenarioRestore& operator=(const TCurrentScenarioRestore&) = delete;

 private:
  TLirvoCollection& FScenarios;
  TLirvoObject* FCurrent;
};

std::string& ReportText() { return Record().Text; }

/// Products and processes are what every step works on.
bool ProjectLoaded() { return ListCount(ProjectProducts()) > 0 && ProjectProcesses() != nullptr; }

/// The project holder's check, which names the missing project to the user;
/// a project without a process collection is as good as none.
bool CheckBalanceProject() { return CheckProjectLoaded() && ProjectProcesses() != nullptr; }

void RaiseState(TCalcState level) { Q6().ReachCalcState(level); }
bool Below(TCalcState level) { return Q6().CalcState() < level; }

/// Lists every faulty process (findings beside the warning bits) with its
/// findings, and shows the report in a report window.
void ReportFaultyProcesses(TProcessCollection& processes, const std::string& title) {
  TQ6HtmlMemoryWriter writer;
  try {
    writer.Headline(THtmlStyle::hstHeader2, title);
    for (int i = 0; i < processes.Count(); ++i) {
      TProzess* process = processes.Process(i);
      if (!process) continue;
      const TCheckFlags flags = process->Check() & ~TProcessCollection::kWarningFlags;
      if (flags == 0) continue;
      writer.Headline(THtmlStyle::hstHeader3, Tr("Fehler in Prozess:") + " " + process->GetName());
      WriteCheckErrorsHtml(flags, writer, false);
    }
  } catch (const std::exception& e) {
    ShowIgnoredException("Fehler in Prozess:", e);  // the part written so far is still shown
  }
  ReportText() = writer.GetText();
  Q6().UI().ShowHtmlReport(title, ReportText());
}

/// The check of every process before a balance, after the mixers are
/// brought up to date with their inputs. Every process's check looks for its
/// place; nothing changes the location tree meanwhile, so a place found once
/// stays the answer.
TProcessCheck CheckProcesses(TProcessCollection& processes) {
  const TLocationFindScope places;
  PrepareMixersForCheck(processes);
  return processes.Check(false);
}

/// Option `o` of `scenario`; an empty slot inside the option count is a
/// damaged scenario, not something to skip silently.
TScenarioOption& OptionAt(const TScenario& scenario, int o) {
  TScenarioOption* option = scenario.GetOption(o);
  if (!option)
    throw EQ6Error(TrFormatArgs("Das Szenario '%s' hat keine Option %d", {scenario.GetName(), std::to_string(o)}));
  return *option;
}

/// The processes of `processes`, in collection order.
std::vector<TProzess*> ListProcesses(const TProcessCollection& processes) {
  std::vector<TProzess*> list;
  list.reserve(static_cast<std::size_t>(processes.Count()));
  processes.ForEachProcess([&list](TProzess& p) { list.push_back(&p); });
  return list;
}

/// ListProcesses, clearing what the results step books on each process on
/// the way (one visit of each instead of two).
std::vector<TProzess*> ListClearedProcesses(const TProcessCollection& processes) {
  std::vector<TProzess*> list;
  list.reserve(static_cast<std::size_t>(processes.Count()));
  processes.ForEachProcess([&list](TProzess& p) {
    p.ClearResults();
    list.push_back(&p);
  });
  return list;
}

/// The filtered resources of `products`, in filter order.
std::vector<TRessource*> ListResources(const TProductCollection& products) {
  std::vector<TRessource*> resources;
  for (int i = 0; i < products.CountRessources(); ++i)
    if (auto* resource = dynamic_cast<TRessource*>(products.GetFilteredRessource(i))) resources.push_back(resource);
  return resources;
}

/// CalcResourceShares over `resources`.
void ShareResources(const std::vector<TRessource*>& resources, TScope sc, int Opt, int ge) {
  double largest = 0;
  for (const TRessource* resource : resources) {
    const double use = std::abs(resource->GetUmsatz(sc, TRessourceUmsatz::tru_Ressource, Opt, ge));
    if (use < 1e99 && use > largest) largest = use;
  }
  if (largest <= 0) return;
  for (TRessource* resource : resources)
    resource->SetErgAnteil(sc, Opt, ge, resource->GetUmsatz(sc, TRessourceUmsatz::tru_Ressource, Opt, ge) * 100 / largest);
}

/// What CalcOptionResults works through besides the processes, listed once
/// for all options and views of a results step.
struct TOptionLists {
  std::vector<TRessource*> Resources;  ///< the filtered resources, in filter order
  std::vector<std::size_t> Rebooking;  ///< the processes that re-book energy, by position
};

TOptionLists ListForOptions(const TBookingScope& bookings, const TProductCollection* products) {
  TOptionLists lists;
  if (products) lists.Resources = ListResources(*products);
  // Whether a process re-books is a setting of its data: asked once, the
  // other processes are not visited again in every option and view.
  const std::vector<TProzess*>& processes = bookings.Processes();
  for (std::size_t i = 0; i < processes.size(); ++i)
    if (processes[i]->RebooksKea()) lists.Rebooking.push_back(i);
  return lists;
}

/// CalcOptionResults over the processes of `bookings` and `lists`.
void BookOptionResults(TBookingScope& bookings, const TOptionLists& lists, int Opt, int ge) {
  Q6().UI().ProcessMessages();
  const std::size_t count = bookings.Processes().size();
  for (std::size_t i = 0; i < count; ++i) bookings.Book(i, [Opt, ge](TProzess& p) { p.AddSchadstoffe(Opt, ge); });
  for (std::size_t i : lists.Rebooking)
    bookings.Book(i, [Opt, ge](TProzess& p) { p.KeaUmbuchung(p.GetUmsatz(Opt), Opt, ge); });
  for (TScope sc : {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total})
    ShareResources(lists.Resources, sc, Opt, ge);
}

/// The results of options 1..`count` in both views and the employment of
/// `scenario`: each process books all its options and views and its
/// employment while its data are at hand; then, option by option, the
/// re-bookings, the resources' shares and what the scenario books on
/// employment itself. Every entry of a store and every figure of a process
/// still receives its contributions in the order it does when the options
/// are booked one after the other (CalcOptionResults, then
/// TScenario::AddEmployees): those of one option and view process after
/// process, then the re-bookings; no booking reads an entry of another
/// option or view.
void BookResults(const TScenario& scenario, TBookingScope& bookings, const std::vector<TRessource*>& resources,
                 int count, IProgress* progress) {
  Q6().UI().ProcessMessages();
  std::vector<std::size_t> rebooking;
  const std::vector<TProzess*>& list = bookings.Processes();
  const std::size_t processes = list.size();
  for (std::size_t i = 0; i < processes; ++i) {
    // The objects are far from the cache: the one after next is asked
    // for, and the parts of the next one that its bookings read, while
    // this one books.
    if (i + 2 < processes) __builtin_prefetch(list[i + 2]);
    if (i + 1 < processes) list[i + 1]->PrefetchResultData();
    bookings.Book(i, [count, i, &rebooking](TProzess& p) {
      for (int Opt = 1; Opt <= count; ++Opt)
        for (int ge = kFirstResultView; ge <= kLastResultView; ++ge) p.AddSchadstoffe(Opt, ge);
      for (int Opt = 1; Opt <= count; ++Opt) TScenario::AddProcessEmployment(p, Opt);
      // Whether a process re-books is a setting of its data: asked once.
      if (p.RebooksKea()) rebooking.push_back(i);
    });
  }
  for (int Opt = 1; Opt <= count; ++Opt) {
    for (int ge = kFirstResultView; ge <= kLastResultView; ++ge) {
      Q6().UI().ProcessMessages();
      for (std::size_t i : rebooking)
        bookings.Book(i, [Opt, ge](TProzess& p) { p.KeaUmbuchung(p.GetUmsatz(Opt), Opt, ge); });
      for (TScope sc : {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total}) ShareResources(resources, sc, Opt, ge);
    }
    scenario.AddOwnEmployees(Opt);
    if (progress) progress->IncCounter();
  }
}

/// The line of the balance report on an option whose post-iteration ran out
/// of rounds before its remainders were negligible.
std::string UnfinishedPostIterationLine(const TScenarioOption& option, const TPostIterationResult& post) {
  const auto number = [](double x) {
    std::string text = FloatToEng(7, TEngStyle::Plain, x);
    text.erase(0, text.find_first_not_of(' '));
    return text;
  };
  return TrFormatArgs("Option '%s': Nach %s Nachiterationen betragen die gewichteten Reste noch das %s-fache der "
                      "gewichteten Summe (vernachlässigbar unter %s); die Umsätze sind ungenauer als die eingestellte "
                      "Genauigkeit.",
                      {option.GetName(), std::to_string(post.Rounds), number(post.RestShare), number(post.Threshold)});
}

/// Shows the balance report on the options whose remainders were left
/// larger than negligible: their turnovers are less precise than the
/// precision digits promise, which nothing else in the results shows.
void ReportUnfinishedPostIterations(const std::vector<std::string>& lines) {
  const std::string title = Tr("Nachiteration nicht abgeschlossen");
  TQ6HtmlMemoryWriter writer;
  writer.Headline(THtmlStyle::hstHeader2, title);
  for (const std::string& line : lines) writer.WriteTextHtmlCr(THtmlStyle::hstNone, line);
  ReportText() = writer.GetText();
  Q6().UI().ShowHtmlReport(title, ReportText());
}

/// `text` with each "%s" replaced by the next of `args`, in order.
std::string FillIn(std::string text, std::initializer_list<std::string> args) {
  std::size_t from = 0;
  for (const std::string& arg : args) {
    const std::size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, arg);
    from = at + arg.size();
  }
  return text;
}

}  // namespace

const std::string& LastBalanceReport() { return ReportText(); }

bool CalcBalance() {
  if (!GetActScenario()) {
    Q6().UI().ShowMessage(Tr("Es wurde kein Szenario definiert oder selektiert"));
    Q6().LowerCalcState(TCalcState::OutOfDate);
    return false;
  }
  if (Q6().CalcState() != TCalcState::ResultsComputed) DoBalance();
  return Q6().CalcState() == TCalcState::ResultsComputed;
}

void DoBalance() {
  TBusyScope busy;
  std::unique_ptr<IProgress> progress = Q6().UI().CreateProgressWindow(Tr("Bilanz"), 5, false);
  progress->SetMessage(Tr("Check der Szenarien"), true);
  if (!CheckScenarios()) return;
  try {
    progress->SetMessage(Tr("Filtere Produktliste"), true);
    if (Below(TCalcState::ProductListsFiltered)) {
      ForgetResults();
      ProjectProducts()->FilterUD();
      ProjectProcesses()->Update();
      RaiseState(TCalcState::ProductListsFiltered);
    }
    progress->SetMessage(Tr("Berechnung Umsatz"), true);
    if (Below(TCalcState::TurnoversComputed)) CalcTurnover(progress.get());
    if (Below(TCalcState::TurnoversComputed)) return;
    CalcResults(progress.get());
  } catch (const std::exception& e) {
    ShowIgnoredException(Tr("Bilanzierungsfehler "), e);
  }
}

bool CheckScenarios() {
  ReportText().clear();
  if (!CheckBalanceProject()) return false;
  TProcessCollection& processes = *ProjectProcesses();
  const TProcessCheck check = CheckProcesses(processes);
  if (check.Process) {
    const std::string title = Tr("Fehler in Prozess:") + "\r\n" + check.Process->GetName();
    Q6().UI().ShowMessage(title, TMsgKind::Error);
    ReportFaultyProcesses(processes, title);
    return false;
  }
  const TScenario* scenario = GetActScenario();
  if (!scenario) return false;
  if (TScenarioOption* wrong = scenario->FirstWrongOption()) {
    std::string text =
        FillIn(Tr("Option '%s' in Szenario '%s' nicht richtig definiert"), {wrong->GetName(), scenario->GetName()});
    // Which demand the plants miss, and by how much: the user knows what to change.
    if (auto* energy = dynamic_cast<TEMScenarioOption*>(wrong))
      if (const std::string why = energy->WhyNotMet(); !why.empty()) text += ": " + why;
    Q6().UI().ShowMessage(text, TMsgKind::Error);
    return false;
  }
  return true;
}

void CalcTurnover(IProgress* progress) {
  if (!CheckBalanceProject()) return;
  const TScenario* scenario = GetActScenario();
  if (!scenario) return;
  Record().TurnoversOf = NullGUID;
  ForgetResults();
  ReportText().clear();
  TProcessCollection& processes = *ProjectProcesses();
  if (!ProjectProducts()->ClearCollection() || !processes.ClearCollection()) {
    Q6().UI().ShowMessage(Tr("Not enough memory available for this operation"), TMsgKind::Error);
    return;
  }
  const int count = scenario->CountOptions();
  if (progress) progress->SetMaxCounter(count);
  ResourceResults("CalcTurnover").Clear();
  // Nothing changes the processes' data while the options are pushed (an
  // option books demands and turnovers, nothing else): the suppliers a
  // process names and the program it compiles on its first step serve every
  // later step, in every option.
  TSupplierListScope supplierLists;
  // The weight factors follow from the processes' data too: read once for
  // the post-iterations of every option.
  const TPostIterationScope postIterations(processes);
  if (count > 0)
    processes.ForEachProcess([count](TProzess& p) {
      p.ClearMenge();
      p.ReserveOptionFigures(count);
    });
  std::vector<std::string> unfinished;
  for (int o = 1; o <= count; ++o) {
    // Each option counts its own steps.
    Q6().IterDepth = 0;
    Q6().IterCount = 0;
    TScenarioOption& option = OptionAt(*scenario, o);
    if (progress) progress->IncCounter();
    try {
      {
        // Nothing reads the quantities while the option's demands are
        // pushed, unless the option watches its push; the post-iteration does.
        std::optional<TSupplierListScope::TBatch> batch;
        if (!option.WatchesItsPush()) batch.emplace(supplierLists);
        option.CalcOption();
      }
      const TPostIterationResult post = PostIterate(processes);
      if (!post.Negligible) unfinished.push_back(UnfinishedPostIterationLine(option, post));
      option.SettleCancellations();
    } catch (const std::exception& e) {
      // Name the option: the process named by the push alone does not say
      // which part of the scenario failed.
      std::string reason = e.what();
      if (reason.rfind("Q6: ", 0) == 0) reason.erase(0, 4);
      throw EQ6Error(TrFormatArgs("Option %d '%s': %s", {std::to_string(o), option.GetName(), reason}));
    }
    // The option's turnovers are kept and the next option starts from
    // nothing in one pass over the processes.
    processes.ForEachProcess([o, count](TProzess& p) {
      p.SetUmsatz(o);
      if (o < count) p.ClearMenge();
    });
  }
  Record().TurnoversOf = scenario->GetGUID();
  Record().TurnoversChanges = Q6().ModelChanges(TCalcState::TurnoversComputed);
  RaiseState(TCalcState::TurnoversComputed);
  if (!unfinished.empty()) ReportUnfinishedPostIterations(unfinished);
}

TScenario* HeldTurnoverScenario() {
  const TBalanceReport& record = Record();
  return HeldFor(record.TurnoversOf, record.TurnoversChanges, TCalcState::TurnoversComputed);
}

TScenario* ResultsScenario() {
  const TBalanceReport& record = Record();
  return HeldFor(record.ResultsOf, record.ResultsChanges, TCalcState::ResultsComputed);
}

bool CalcBalanceOf(TScenario& scenario) {
  TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  if (!scenarios || scenarios->IndexOf(&scenario) < 0) return false;
  if (scenarios->ActObject() == &scenario) return CalcBalance();
  if (ResultsScenario() == &scenario) return true;
  // The balance computes the current scenario: `scenario` is current while
  // it runs, and the one current before is current again afterwards.
  const TCurrentScenarioRestore restore(*scenarios);
  MakeScenarioCurrent(*scenarios, scenario);
  return CalcBalance();
}

void MakeScenarioCurrent(TLirvoCollection& scenarios, TScenario& scenario) {
  if (scenarios.ActObject() == &scenario) return;
  scenarios.SetActObject(&scenario);
  Q6().CurrentScenarioChanged();
}

TScenario* TurnoverScenario() {
  if (TScenario* recorded = ScenarioOf(Record().TurnoversOf)) return recorded;
  return CurrentWhileAtLeast(TCalcState::TurnoversComputed);
}

void CalcResults(IProgress* progress) {
  const TScenario* scenario = GetActScenario();
  if (!scenario || !ProjectLoaded()) throw EQ6Error(Tr("Die Ergebnisrechnung braucht ein Projekt und ein aktuelles Szenario"));
  TProcessCollection& processes = *ProjectProcesses();
  const int count = scenario->CountOptions();
  if (progress) {
    progress->SetMessage(Tr("Berechnung Ergebnisse"), true);
    progress->SetMaxCounter(count);
  }
  // Everything the step books into starts from zero, also when the step runs
  // on its own after a factor set or the result scope changed.
  ForgetResults();
  ProjectProducts()->ClearCollection();
  EmissionResults("CalcResults").Clear();
  ResourceResults("CalcResults").Clear();
  // Nothing edits the project while the step books: factors, places, the
  // processes and resources and what each process answers are looked up
  // once, not for every process, option and view.
  TBookingScope bookings(ListClearedProcesses(processes));
  const TActGhpScope potentials;
  const TActCostScope economics;
  const TLocationFindScope places;
  for (int o = 1; o <= count; ++o) {
    scenario->AddCosts(o);
    scenario->AddOwnAreas(o);
    if (progress) progress->IncCounter();
  }
  if (progress) progress->ResetPosition();
  BookResults(*scenario, bookings, ListResources(*ProjectProducts()), count, progress);
  Record().ResultsOf = scenario->GetGUID();
  Record().ResultsChanges = Q6().ModelChanges(TCalcState::ResultsComputed);
  RaiseState(TCalcState::ResultsComputed);
}

void CalcOptionResults(int Opt, int ge) {
  TProcessCollection* processes = ProjectProcesses();
  if (!processes) {
    Q6().UI().ProcessMessages();
    return;
  }
  TProductCollection* products = ProjectProducts();
  TBookingScope bookings(ListProcesses(*processes));
  BookOptionResults(bookings, ListForOptions(bookings, products), Opt, ge);
}

void CalcResourceShares(TScope sc, int Opt, int ge) {
  if (TProductCollection* products = ProjectProducts()) ShareResources(ListResources(*products), sc, Opt, ge);
}

}  // namespace lirvo
