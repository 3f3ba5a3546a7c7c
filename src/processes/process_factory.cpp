/// The new-process kinds and the factory that creates them through the class
/// registry, so that each process kind joins as soon as its classes are
/// registered.
#include "processes/process_factory.h"

#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/owning_cast.h"
#include "core/ui_services.h"
#include "processes/process.h"

#include <array>
#include <optional>

namespace lirvo {

namespace {

// One row of the kind table: the dialog text, the tag the class registry is asked for, and the
// class name the registry's answer must match. Both texts view string literals, so views handed
// out from a row stay valid for the whole run.
struct TNewProcessEntry {
  std::string_view Text;
  std::int16_t Tag;
  std::string_view ClassName;
};

// By dialog number - 1.
constexpr std::array<TNewProcessEntry, kLastNewProcessKind> kNewProcessKinds{{
    {"Verbrennung", kTagTVerbrennung, "TVerbrennung"},
    {"Energieumwandlung", kTagTEUmwandlung, "TEUmwandlung"},
    {"Materialumwandlung", kTagTPUmwandlung, "TPUmwandlung"},
    {"Energiegewinnung", kTagTPEGewinnung, "TPEGewinnung"},
    {"Materialgewinnung", kTagTPPGewinnung, "TPPGewinnung"},
    {"Güterverkehrsdienstleistung", kTagTGueterVerkehr, "TGueterVerkehr"},
    {"Personenverkehrsdienstleistung", kTagTPersonenVerkehr, "TPersonenVerkehr"},
    {"Energiemixer", kTagTEDispatcher, "TEDispatcher"},
    {"Materialmixer", kTagTPDispatcher, "TPDispatcher"},
    {"Transportdienstleistungsmixer", kTagTVDispatcher, "TVDispatcher"},
    {"Brennstoffmixer", kTagTFuelMixer, "TFuelMixer"},
    {"Immaterieller Transport", kTagTImmatTransport, "TImmatTransport"},
    {"Materialtransport", kTagTMatTransport, "TMatTransport"},
    {"Pipeline", kTagTPipeline, "TPipeline"},
    {"Rauchgasbehandlung", kTagTFilter, "TFilter"},
    {"Reststoffbehandlungsanlage", kTagTResidualHandler, "TResidualHandler"},
    {"Monetäre Dienstleistung", kTagTMoneyService, "TMoneyService"},
    {"sonstige Dienstleistung", kTagTQ6Service, "TQ6Service"},
    {"Kraft-Wärme-Kopplung", kTagTQ6CHPProcess, "TQ6CHPProcess"},
}};

// Guards every use of Entry in this file, which does no range check itself.
bool KindInRange(int kind) { return kind >= kFirstNewProcessKind && kind <= kLastNewProcessKind; }

// Needs a kind in 1..19: kind 1 reads index 0 and kind 19 index 18, while 0 would wrap to a huge
// unsigned index.
const TNewProcessEntry& Entry(int kind) { return kNewProcessKinds[static_cast<std::size_t>(kind - 1)]; }

// The new-process choice shows the other service kind without offering it.
bool HasOwnTag(int kind) { return kind != static_cast<int>(TNewProcessKind::Service); }

std::string RefusalText(const TNewProcessEntry& entry) {
  return "Processes of the kind '" + std::string(entry.Text) +
         "' cannot be created: the new-process choice shows the kind but does not offer it";
}

// The registered class of a kind when it is the kind's own class; nullptr otherwise.
const TObjectClass* RegisteredClass(const TNewProcessEntry& entry) {
  // Looking up by tag alone is not enough, because two kinds can share a tag; the name comparison
  // keeps a kind from being served by the other's class.
  const TObjectClass* found = FindObjectClass(entry.Tag);
  return found && found->ClassName == entry.ClassName ? found : nullptr;
}

}  // namespace

std::string_view NewProcessKindText(int kind) { return KindInRange(kind) ? Entry(kind).Text : std::string_view(); }

std::string_view NewProcessKindClassName(int kind) {
  return KindInRange(kind) ? Entry(kind).ClassName : std::string_view();
}

// Applies the same three conditions as CreateNewProcess, in the same order, so a change to one
// must be made in the other. The range test comes first because Entry relies on it.
bool NewProcessKindAvailable(int kind) {
  return KindInRange(kind) && HasOwnTag(kind) && RegisteredClass(Entry(kind)) != nullptr;
}

std::unique_ptr<TProzess> CreateNewProcess(int kind, const std::string& domName, const std::string& engName,
                                           TLocaleId language) {
  // Must precede Entry, which would otherwise index outside the table.
  if (!KindInRange(kind)) throw EQ6InternalError("TProcessCollection.MakeNewLirvoObject");
  const TNewProcessEntry& entry = Entry(kind);
  // Tested before the registry is asked, so kind 18 gives EQ6Error whether or not its class is
  // registered.
  if (!HasOwnTag(kind)) throw EQ6Error(RefusalText(entry));
  const TObjectClass* registered = RegisteredClass(entry);
  std::unique_ptr<TLirvoRootObject> object = registered ? registered->Create() : nullptr;
  // Also catches a registered class whose object is no TProzess; the message is the same for both
  // cases. The object is still owned here, so the throw frees it.
  if (!AsProzess(object.get()))
    throw EQ6InternalError("TProcessCollection.MakeNewLirvoObject: class " + std::string(entry.ClassName) +
                           " not registered");
  std::unique_ptr<TProzess> process = OwningCast<TProzess>(std::move(object), "TProcessCollection.MakeNewLirvoObject");
  process->FinishCreation();
  process->SetNames(domName, engName, language);
  return process;
}

std::unique_ptr<TProzess> MakeNewProcess(int filter) {
  const std::optional<TNewProcessAnswer> answer = Q6().UI().AskNewProcess(filter);
  if (!answer) return nullptr;
  // Catches kind 18 before CreateNewProcess would throw for it. Other unusable answers, such as 0
  // or an unregistered kind, pass through and raise EQ6InternalError there.
  if (KindInRange(answer->Kind) && !HasOwnTag(answer->Kind)) {
    Q6().UI().ShowMessage(RefusalText(Entry(answer->Kind)), TMsgKind::Error);
    return nullptr;
  }
  return CreateNewProcess(answer->Kind, answer->DomName, answer->EngName, answer->Language);
}

}  // namespace lirvo
