/// The commands and usage queries of the process collection.
#include "processes/process_collection_commands.h"

#include "core/context.h"
#include "core/guid.h"
#include "core/lirvo_collection.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "processes/conversion.h"
#include "processes/extraction.h"
#include "processes/mixer.h"
#include "processes/process_collection.h"
#include "processes/process.h"
#include "processes/transport.h"
#include "refdata/balance_products.h"
#include "refdata/product_collection.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo {

namespace {

TLirvoCollection* Scenarios() { return ProjectCollection(TCollectionSlot::Scenarios); }

// ---- Rewriting links to material transports ---------------------------------------------

/// The input lines the command looks at: those of a conversion, and the
/// inputs of a mixer.
enum class TLineKind : std::uint8_t { MainInput, AuxProduct, AuxEnergy, MixerInput };

struct TInputLine {
  TLineKind Kind;
  int Index;  ///< slot 1..50 of the auxiliary lines, input 0.. of a mixer; unused for the main input
};

TProzess* LineSupplier(const TProzess& process, const TInputLine& line) {
  if (line.Kind == TLineKind::MixerInput)
    return static_cast<const TDispatcher&>(process).GetNthInputProcess(line.Index);
  const auto& conversion = static_cast<const TUmwandlung&>(process);
  switch (line.Kind) {
    case TLineKind::MainInput: return conversion.GetInputProcess();
    case TLineKind::AuxProduct: return conversion.GetAPSource(line.Index);
    case TLineKind::AuxEnergy: return conversion.GetAESource(line.Index);
    case TLineKind::MixerInput: break;
  }
  return nullptr;
}

TProzess* LineTransport(const TProzess& process, const TInputLine& line) {
  if (line.Kind == TLineKind::MixerInput)
    return static_cast<const TDispatcher&>(process).GetTransportSystem(line.Index);
  const auto& conversion = static_cast<const TUmwandlung&>(process);
  switch (line.Kind) {
    case TLineKind::MainInput: return conversion.GetInputTransportSystem();
    case TLineKind::AuxProduct: return conversion.GetAPTransportSystem(line.Index);
    case TLineKind::AuxEnergy: return conversion.GetAETransportSystem(line.Index);
    case TLineKind::MixerInput: break;
  }
  return nullptr;
}

/// The line is carried by `vehicle` over `length` km from `supplier`.
void RewriteLine(TProzess& process, const TInputLine& line, TProzess* vehicle, double length, TProzess* supplier) {
  if (line.Kind == TLineKind::MixerInput) {
    auto& mixer = static_cast<TDispatcher&>(process);
    mixer.SetTransportSystem(line.Index, vehicle);
    mixer.SetTransportLength(line.Index, length);
    mixer.SetNthInputProcess(line.Index, supplier);
    return;
  }
  auto& conversion = static_cast<TUmwandlung&>(process);
  switch (line.Kind) {
    case TLineKind::MainInput:
      conversion.SetInputTransportSystem(vehicle);
      conversion.SetInputTransportLength(length);
      conversion.SetInputProcess(supplier);
      return;
    case TLineKind::AuxProduct:
      conversion.SetAPTransportSystem(line.Index, vehicle);
      conversion.SetAPLength(line.Index, length);
      conversion.SetAPSource(line.Index, supplier);
      return;
    case TLineKind::AuxEnergy:
      conversion.SetAETransportSystem(line.Index, vehicle);
      conversion.SetAELength(line.Index, length);
      conversion.SetAESource(line.Index, supplier);
      return;
    case TLineKind::MixerInput: return;
  }
}

/// The material transport a line may be rewritten from; nullptr when the line
/// does not qualify. A transport without supplier or vehicle is left alone:
/// the rewritten line would lose its supplier or the transport's burdens.
TMatTransport* RewritableTransport(const TProzess& process, const TInputLine& line) {
  auto* transport = dynamic_cast<TMatTransport*>(LineSupplier(process, line));
  if (!transport || LineTransport(process, line)) return nullptr;
  if (transport->GetInputTransportSystem()) return nullptr;
  if (!transport->GetInputProcess() || !transport->GetMotor()) return nullptr;
  return transport;
}

/// One run of the command: the questions, the count and the protocol.
class TTransportLinkRewrite {
 public:
  /// Rewrites the qualifying lines of `process`; false once the user aborted.
  bool Process(TUmwandlung& process) {
    // An extraction's main input is its resource, which nobody transports.
    if (!dynamic_cast<const TGewinnung*>(&process) && !Line(process, {TLineKind::MainInput, 0})) return false;
    for (int i = 1; i <= nAux; ++i)
      if (!Line(process, {TLineKind::AuxProduct, i})) return false;
    for (int i = 1; i <= nAuxEnergy; ++i)
      if (!Line(process, {TLineKind::AuxEnergy, i})) return false;
    return true;
  }

  /// Rewrites the qualifying inputs of an energy or material mixer; false
  /// once the user aborted.
  bool Process(TDispatcher& mixer) {
    for (int i = 0; i < mixer.AnzahlEingaenge(); ++i)
      if (!Line(mixer, {TLineKind::MixerInput, i})) return false;
    return true;
  }

  /// The closing messages; the protocol goes to the clipboard.
  void Report() const {
    IUserInterface& ui = Q6().UI();
    if (FCount == 0) {
      ui.ShowMessage(Tr("Es wurden keine Inputlinks geändert."));
      return;
    }
    std::string counted = Tr("Es wurden %d Inputlinks automatisch geändert.");
    if (const auto at = counted.find("%d"); at != std::string::npos)
      counted.replace(at, 2, std::to_string(FCount));
    ui.ShowMessage(counted + "\r" + Tr("Bitte prüfen sie die Änderungen"));
    ui.SetClipboardHtml({}, FProtocol);
    ui.ShowMessage(Tr("Alle Änderung wurden in der Zwischenablage protokolliert"));
  }

  int Count() const { return FCount; }

 private:
  /// Rewrites one line when it qualifies; false once the user aborted.
  bool Line(TProzess& process, const TInputLine& line) {
    TMatTransport* transport = RewritableTransport(process, line);
    if (!transport) return true;
    TProzess* supplier = transport->GetInputProcess();
    RewriteLine(process, line, transport->GetMotor(), transport->Entfernung(), supplier);
    ++FCount;
    const std::string text = TrFormatArgs("Bei Prozess '%s' wurde der Inputlink '%s' durch '%s' ersetzt",
                                          {process.GetName(), transport->GetName(), supplier->GetName()});
    FProtocol += text + "\n";
    if (!FAsking) return true;
    switch (Q6().UI().Ask(text, TMsgButtons::OKAbortAll)) {
      case TMsgResult::All: FAsking = false; return true;
      case TMsgResult::Abort: return false;
      default: return true;
    }
  }

  bool FAsking = true;
  int FCount = 0;
  std::string FProtocol;
};

}  // namespace

int UpdateCreditLinks(TProcessCollection& processes) {
  int changed = 0;
  for (int i = 0; i < processes.Count(); ++i)
    if (TProzess* process = processes.Process(i)) changed += process->UpdateCreditLinks();
  if (changed <= 0) {
    Q6().UI().ShowMessage(Tr("No Credit Links changed"));
    return changed;
  }
  Q6().UI().ShowMessage(std::to_string(changed) + " Credit Links changed");
  processes.SetModified(true);
  return changed;
}

void UpdateMixer(TProcessCollection& processes) {
  for (int i = 0; i < processes.Count(); ++i) {
    auto* mixer = dynamic_cast<TEDispatcher*>(processes.Process(i));
    if (!mixer) continue;
    mixer->Update();
    mixer->UpdateFuelMix();
  }
}

void PrepareMixersForCheck(TProcessCollection& processes) {
  for (int i = 0; i < processes.Count(); ++i)
    if (auto* mixer = dynamic_cast<TDispatcher*>(processes.Process(i))) mixer->PrepareCheck();
}

TStandardDemandOutcome RunStandardDemand(TProzess& process, double demand, bool useEnergyInput) {
  // The run overwrites every process's and product's results: whatever the
  // balance computed is gone, whichever way this ends.
  struct TBalanceResultsGone {
    ~TBalanceResultsGone() { Q6().LowerCalcState(TCalcState::ProductListsFiltered); }
  } gone;
  TStandardDemandOutcome run;
  if (TProductCollection* products = ProjectProducts()) products->ClearCollection();
  if (TProcessCollection* processes = ProjectProcesses()) {
    processes->ClearCollection();
    PrepareMixersForCheck(*processes);
    run.Fault = processes->Check(false);
    if (run.Fault.Process) return run;
  }
  process.CalcStandardDemand(demand, useEnergyInput);
  run.Computed = true;
  return run;
}

int ReplaceTransportInputLinks(TProcessCollection& processes) {
  if (processes.Count() == 0) return 0;
  TTransportLinkRewrite rewrite;
  for (int i = 0; i < processes.Count(); ++i) {
    TProzess* process = processes.Process(i);
    if (auto* conversion = dynamic_cast<TUmwandlung*>(process); conversion && !rewrite.Process(*conversion)) break;
    // Vehicle mixers draw on vehicles, which no material transport delivers.
    auto* mixer = dynamic_cast<TDispatcher*>(process);
    const bool carried = dynamic_cast<TEDispatcher*>(process) || dynamic_cast<TPDispatcher*>(process);
    if (mixer && carried && !rewrite.Process(*mixer)) break;
  }
  rewrite.Report();
  return rewrite.Count();
}

// The inherited answers are called by their qualified names: the collection's
// own overrides forward here, and a virtual call would come straight back.

TLirvoObject* ProcessesWirdGebraucht(const TProcessCollection& processes, const TLirvoRootObject* object) {
  if (TLirvoObject* user = processes.TLirvoCollection::WirdGebraucht(object)) return user;
  const TLirvoCollection* scenarios = Scenarios();
  return scenarios ? scenarios->WirdGebraucht(object) : nullptr;
}

int ProcessesChangeAllObjects(TProcessCollection& processes, TLirvoRootObject* oldObject,
                              TLirvoRootObject* newObject) {
  int count = processes.ChangeObjects(oldObject, newObject);
  if (TLirvoCollection* scenarios = Scenarios()) count += scenarios->ChangeAllObjects(oldObject, newObject);
  return count;
}

void ProcessesListInUse(const TProcessCollection& processes, const TLirvoRootObject* object, bool directOnly,
                        TQ6CustomHtmlWriter& writer) {
  processes.TLirvoCollection::ListInUse(object, directOnly, writer);
  if (directOnly) return;
  if (const TLirvoCollection* scenarios = Scenarios()) scenarios->ListInUse(object, true, writer);
}

// ---- Placeholders of foreign datasets -------------------------------------------------

namespace {

/// A fixed item with `guid` and both names, its comments empty, announced.
template <typename T>
T& AddPlaceholder(TLirvoCollection& collection, const char* guid, const std::string& engName,
                  const std::string& domName) {
  auto object = std::make_unique<T>();
  object->MakeFixedItem(StringToGUID(guid), engName, domName);
  object->SetCommentDom("");
  object->SetCommentEng("");
  T& added = static_cast<T&>(collection.AddObject(std::move(object)));
  Q6().UI().ShowMessage(added.GetName() + Tr(" erzeugt"));
  return added;
}

}  // namespace

bool EnsureUnknownSources(TProductCollection& products, TProcessCollection& processes) {
  static constexpr const char* kResource = "{00000000-0000-0000-0000-000000000010}";
  auto* resource = dynamic_cast<TLirvoObject*>(products.GetLirvoObjectByGUID(StringToGUID(kResource)));
  if (products.GetLirvoObjectByGUID(StringToGUID(kResource)) == nullptr)
    resource = &AddPlaceholder<TRessource>(products, kResource, "Unknown Resource", "Unbekannte Resource");
  // A GUID that some other object holds already is never given twice.
  const struct {
    const char* Guid;
    const char* EngName;
    const char* DomName;
  } kSuppliers[] = {
      {"{00000000-0000-0000-0000-000000000001}", "Unkwon Energy Source", "Unbekannter Energieleferant"},
      {"{00000000-0000-0000-0000-000000000002}", "Unkwon Material Source", "Unbekannter Stofflieferant"},
  };
  for (const auto& supplier : kSuppliers) {
    if (processes.GetLirvoObjectByGUID(StringToGUID(supplier.Guid)) != nullptr) continue;
    AddPlaceholder<TPEGewinnung>(processes, supplier.Guid, supplier.EngName, supplier.DomName)
        .SetInputProduct(resource);
  }
  return true;
}

}  // namespace lirvo
