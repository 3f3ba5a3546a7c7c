/// The commands and usage queries of the process collection.
#include "processes/process_collection_commands.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "processes/conversion.h"
#include "processes/extraction.h"
#include "processes/process_collection.h"
#include "processes/process.h"
#include "processes/transport.h"

#include <cstdint>
#include <string>

namespace lirvo {

namespace {

TLirvoCollection* Scenarios() { return ProjectCollection(TCollectionSlot::Scenarios); }

// ---- Rewriting links to material transports ---------------------------------------------

/// The input lines of a conversion the command looks at.
enum class TLineKind : std::uint8_t { MainInput, AuxProduct, AuxEnergy };

struct TInputLine {
  TLineKind Kind;
  int Index;  ///< slot 1..50 of the auxiliary lines; unused for the main input
};

TProzess* LineSupplier(const TUmwandlung& process, const TInputLine& line) {
  switch (line.Kind) {
    case TLineKind::MainInput: return process.GetInputProcess();
    case TLineKind::AuxProduct: return process.GetAPSource(line.Index);
    case TLineKind::AuxEnergy: return process.GetAESource(line.Index);
  }
  return nullptr;
}

TProzess* LineTransport(const TUmwandlung& process, const TInputLine& line) {
  switch (line.Kind) {
    case TLineKind::MainInput: return process.GetInputTransportSystem();
    case TLineKind::AuxProduct: return process.GetAPTransportSystem(line.Index);
    case TLineKind::AuxEnergy: return process.GetAETransportSystem(line.Index);
  }
  return nullptr;
}

/// The line is carried by `vehicle` over `length` km from `supplier`.
void RewriteLine(TUmwandlung& process, const TInputLine& line, TProzess* vehicle, double length,
                 TProzess* supplier) {
  switch (line.Kind) {
    case TLineKind::MainInput:
      process.SetInputTransportSystem(vehicle);
      process.SetInputTransportLength(length);
      process.SetInputProcess(supplier);
      return;
    case TLineKind::AuxProduct:
      process.SetAPTransportSystem(line.Index, vehicle);
      process.SetAPLength(line.Index, length);
      process.SetAPSource(line.Index, supplier);
      return;
    case TLineKind::AuxEnergy:
      process.SetAETransportSystem(line.Index, vehicle);
      process.SetAELength(line.Index, length);
      process.SetAESource(line.Index, supplier);
      return;
  }
}

/// The material transport a line may be rewritten from; nullptr when the line
/// does not qualify. A transport without supplier or vehicle is left alone:
/// the rewritten line would lose its supplier or the transport's burdens.
TMatTransport* RewritableTransport(const TUmwandlung& process, const TInputLine& line) {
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
  bool Line(TUmwandlung& process, const TInputLine& line) {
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
    Q6().UI().ShowMessage("No Credit Links changed");
    return changed;
  }
  Q6().UI().ShowMessage(std::to_string(changed) + " Credit Links changed");
  processes.SetModified(true);
  return changed;
}

int ReplaceTransportInputLinks(TProcessCollection& processes) {
  if (processes.Count() == 0) return 0;
  TTransportLinkRewrite rewrite;
  for (int i = 0; i < processes.Count(); ++i) {
    auto* conversion = dynamic_cast<TUmwandlung*>(processes.Process(i));
    if (conversion && !rewrite.Process(*conversion)) break;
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

}  // namespace lirvo
