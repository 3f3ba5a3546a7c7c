/// The members that find, create, describe and relink the processes of the
/// project: identity and descriptive data, the output side, the input side,
/// auxiliary inputs and construction materials. Every member looks its
/// process up by position at the time of the call; a read of a process of
/// another class answers the row's preset, a write to one changes nothing.
#include "automation/lirvo_automation.h"
#include "automation/member_handlers.h"
#include "automation/member_support.h"
#include "automation/session_state.h"
#include "core/class_registry.h"
#include "core/class_tags.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/owners.h"
#include "core/owning_cast.h"
#include "core/reference_years.h"
#include "core/sources.h"
#include "core/units.h"
#include "core/value_checks.h"
#include "processes/conversion.h"
#include "processes/extraction.h"
#include "processes/mixer.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "processes/vehicle.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/name_library.h"
#include "refdata/product_collection.h"
#include "refdata/snap.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace lirvo::automation {

namespace {

/// The classes CreateProcess makes, by their class tags.
constexpr std::array<std::int16_t, 10> kCreatableTags = {
    kTagTEUmwandlung,  kTagTVerbrennung,    kTagTPUmwandlung, kTagTPEGewinnung,     kTagTPPGewinnung,
    kTagTImmatTransport, kTagTMatTransport, kTagTPipeline,    kTagTPersonenVerkehr, kTagTGueterVerkehr};

/// Auxiliary energies are numbered 1..50, auxiliary products 51..100 in the
/// members that read both.
constexpr std::int32_t kAuxSlots = 50;

constexpr std::int32_t kLastDataQuality = static_cast<std::int32_t>(TDataQuality::dqRoughEstimate);
constexpr std::int32_t kLastTecStatus = static_cast<std::int32_t>(TTecStatus::tsBat);

const TLirvoRootObject* CategoryOf(const TLirvoObject* object) { return object ? object->GetCategory() : nullptr; }

/// The number of co-products a process has (only real processes have any).
int CountCoProducts(const TProzess& process) {
  const auto* real = dynamic_cast<const TRealProzess*>(&process);
  return real ? real->CountCredit() : 0;
}

/// Whether output `o` exists: 0 the main output, 1.. the co-products; when
/// not, ge_IndexOutOfRange.
bool HasOutput(TSessionState& state, const TProzess& process, std::int32_t o) {
  return HasEntry(state, o, 0, CountCoProducts(process), "Output (0 main, 1.. co-products)", process.GetName());
}

/// Whether `a` is of the one range 1..100 of auxiliary energies and
/// products; when not, ge_IndexOutOfRange. Checked whatever the class.
bool IsAuxSlot(TSessionState& state, std::int32_t a) {
  return HasEntry(state, a, 1, 2 * kAuxSlots, "Auxiliary input (1..50 energies, 51..100 products)");
}

/// The supplier of auxiliary input `a` of the one range 1..100; nullptr
/// outside it or without supplier.
TProzess* AuxSupplier(const TRealProzess& process, std::int32_t a) {
  if (a >= 1 && a <= kAuxSlots) return process.GetAESource(a);
  if (a > kAuxSlots && a <= 2 * kAuxSlots) return process.GetAPSource(a - kAuxSlots);
  return nullptr;
}

/// The process a client names by GUID text for a link: nullptr for the null
/// GUID (no supplier); EInvalidValue for a GUID of no process, which is a
/// mistake and not a request for none.
TProzess* LinkedProcess(const std::string& text) {
  const std::string trimmed = Trim(text);
  if (StringToGUID(trimmed) == NullGUID) return nullptr;
  TProzess* process = ProcessByGUIDText(trimmed);
  if (!process) throw EInvalidValue("No process " + trimmed);
  return process;
}

/// `process` as a real process when construction material `id` is one of
/// its own (a process of another class has none); nullptr and
/// ge_IndexOutOfRange otherwise.
const TRealProzess* HasMaterial(TSessionState& state, const TProzess* process, std::int32_t id) {
  if (!process) return nullptr;
  const auto* real = dynamic_cast<const TRealProzess*>(process);
  const bool has = HasEntry(state, id, 0, real ? real->CountMaterial() - 1 : -1, "Construction material",
                            process->GetName());
  return has ? real : nullptr;
}

std::string NaceText(const TNaceCode& code) {
  std::string text = NaceCodeToText(code);
  const std::string name = NaceSectorName(code);
  if (!name.empty()) text += " " + name;
  return text;
}

}  // namespace

namespace process_members {

// ---- Finding, counting and creating -------------------------------------------------------------

void GetCountProcesses(TSessionState&, TCall& call) {
  const TProcessCollection* processes = ProjectProcesses();
  call.Result = processes ? processes->Count() : 0;
}

void GetProcessIndex(TSessionState& state, TCall& call) {
  call.Result = PositionOfText(state, ProjectProcesses(), call.Text(0), "ProcessIndex", "processes");
}

void CreateProcess(TSessionState& state, TCall& call) {
  const std::int32_t tag = call.Int(0);
  if (std::find(kCreatableTags.begin(), kCreatableTags.end(), tag) == kCreatableTags.end())
    return state.RefuseValue("No process class has the tag " + std::to_string(tag) +
                             " (21141-21145, 21148-21150, 21152, 21153)");
  TProcessCollection* processes = ProjectProcesses();
  if (!processes) throw EQ6Error("CreateProcess: no project loaded");
  processes->CheckRoomForAnother();
  std::unique_ptr<TProzess> process =
      OwningCastOrNull<TProzess>(ObjectClasses().Create(static_cast<std::int16_t>(tag)));
  if (!process) throw EQ6InternalError("CreateProcess: class " + std::to_string(tag) + " not registered");
  // A new object is the current user's, so that the client may complete its process.
  process->FinishCreation();
  process->SetReviewerGUID(GuestOwnerGUID);
  process->SetReviewStatus(TReviewStatus::rsNotReviewed);
  // A new process is a change of the collection, saved like one made in the windows.
  TLirvoObject& added = processes->AddAsChange(std::move(process));
  call.Result = processes->IndexOf(&added);
}

// ---- Identity and descriptive data --------------------------------------------------------------

void GetProcessGUID(TSessionState&, TCall& call) { call.Result = GUIDText(ProcessAt(call.Int(0))); }

void GetProcessName(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = process->DomName();
}

void SetProcessName(TSessionState& state, TCall& call) {
  if (TProzess* process = EditableProcess(state, call.Int(0))) process->SetDomName(call.Text(1));
}

void GetProcessEngName(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = process->EngName();
}

void SetProcessEngName(TSessionState& state, TCall& call) {
  if (TProzess* process = EditableProcess(state, call.Int(0))) process->SetEngName(call.Text(1));
}

void GetProcessRegId(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = static_cast<std::int32_t>(process->RegID());
}

void GetProcessCategoryGUID(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = GUIDText(process->GetCategory());
}

void GetProcessOwnerGUID(TSessionState&, TCall& call) {
  // The owner list's entry: an owner it does not know answers as its stand-in.
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = GUIDText(process->GetOwner());
}

void GetProcessSourceGUID(TSessionState&, TCall& call) {
  if (TProzess* process = ProcessAt(call.Int(0))) call.Result = GUIDText(process->GetSource());
}

void SetProcessSourceGUID(TSessionState& state, TCall& call) {
  TProzess* process = EditableProcess(state, call.Int(0));
  if (!process) return;
  const TLirvoCollection* sources = Q6().ProjectCollections.Get(TCollectionSlot::Sources);
  const TGUID guid = StringToGUID(Trim(call.Text(1)));
  auto* source = sources ? dynamic_cast<TLirvoObject*>(sources->GetLirvoObjectByGUID(guid)) : nullptr;
  // A GUID that names no source changes nothing; the client hears so.
  if (!source) return state.RefuseValue("No source " + GUIDToString(guid) + " at Set_ProcessSourceGUID");
  process->SetSource(source);
}

void GetProcessComment(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = process->Comment();
}

void GetProcessCommentDom(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = process->CommentDom();
}

void SetProcessCommentDom(TSessionState& state, TCall& call) {
  if (TProzess* process = EditableProcess(state, call.Int(0))) process->SetCommentDom(call.Text(1));
}

void GetProcessCommentEng(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = process->CommentEng();
}

void SetProcessCommentEng(TSessionState& state, TCall& call) {
  if (TProzess* process = EditableProcess(state, call.Int(0))) process->SetCommentEng(call.Text(1));
}

void GetProcessReference(TSessionState& state, TCall& call) {
  const TProzess* process = ProcessAt(call.Int(0));
  const std::int32_t j = call.Int(1);
  if (process && HasEntry(state, j, 0, process->CountReference() - 1, "Reference", process->GetName()))
    call.Result = GUIDText(process->GetReference(j));
}

void GetProcessLocationName(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = process->GetLocation().GetName();
}

void GetProcessLocationId(TSessionState&, TCall& call) {
  if (const auto* process = dynamic_cast<const TRealProzess*>(ProcessAt(call.Int(0))))
    call.Result = GUIDToString(process->GetLocation().GetGUID());
}

void SetProcessLocationId(TSessionState& state, TCall& call) {
  auto* process = EditableAs<TRealProzess>(state, call.Int(0), "plant with a location of its own");
  if (!process) return;
  const TGUID guid = StringToGUID(Trim(call.Text(1)));
  const TQ6Location* location = LocationTree().GetLocationByGUID(guid);
  if (!location) throw EInvalidValue("No location " + GUIDToString(guid));
  process->SetLocation(*location);
}

void GetProcessDataQuality(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0)))
    call.Result = static_cast<std::int32_t>(process->DataQuality());
}

void SetProcessDataQuality(TSessionState& state, TCall& call) {
  TProzess* process = EditableProcess(state, call.Int(0));
  if (!process) return;
  const std::int32_t value = call.Int(1);
  if (value < 0 || value > kLastDataQuality)
    return state.RefuseValue("Data quality " + std::to_string(value) + " outside 0..4 at ProcessDataQuality");
  process->SetDataQuality(static_cast<TDataQuality>(value));
}

void GetProcessTechnologyStatus(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0)))
    call.Result = static_cast<std::int32_t>(process->GetTecStatus());
}

void SetProcessTechnologyStatus(TSessionState& state, TCall& call) {
  TProzess* process = EditableProcess(state, call.Int(0));
  if (!process) return;
  const std::int32_t value = call.Int(1);
  if (value < 0 || value > kLastTecStatus)
    return state.RefuseValue("Technology status " + std::to_string(value) + " outside 0..3 at ProcessTechnologyStatus");
  process->SetTecStatus(static_cast<TTecStatus>(value));
}

void GetProcessTime(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = static_cast<std::int32_t>(process->GetTimeRef());
}

void SetProcessTime(TSessionState& state, TCall& call) {
  TProzess* process = EditableProcess(state, call.Int(0));
  if (!process) return;
  const std::int32_t year = call.Int(1);
  CheckCountIn(year, kTimeRefUnknown, kTimeRefLastYear, "Reference year", *process);
  process->SetTimeRef(static_cast<TTimeRef>(year));
}

void GetProcessSNAP(TSessionState&, TCall& call) {
  if (const auto* process = dynamic_cast<const TRealProzess*>(ProcessAt(call.Int(0))))
    if (const TQ6Snap* snap = process->GetSnap()) call.Result = snap->GetName();
}

void GetProcessNACE(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = NaceText(process->GetNaceCode());
}

void SetProcessNACE(TSessionState& state, TCall& call) {
  if (TProzess* process = EditableProcess(state, call.Int(0))) process->SetNaceCode(NaceOf(call.Text(1)));
}

// ---- Output side --------------------------------------------------------------------------------

void GetProcessOutput(TSessionState& state, TCall& call) {
  const TProzess* process = ProcessAt(call.Int(0));
  const std::int32_t o = call.Int(1);
  if (!process || !HasOutput(state, *process, o)) return;
  if (o == 0)
    call.Result = GUIDToString(process->GetErzeugnisGUID());
  else
    call.Result = GUIDText(dynamic_cast<const TRealProzess&>(*process).GetCreditProduct(o - 1));
}

void GetProcessUnitGUID(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = GUIDToString(process->ErzeugnisEinheit().GUID());
}

void GetProcessOutputUnit(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = process->ErzeugnisEinheitName();
}

void GetProcessProductName(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = process->ErzeugnisName();
}

void GetProcessProductId(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = GUIDToString(process->GetErzeugnisGUID());
}

void GetProcessOutputCategory(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0)))
    if (const TLirvoRootObject* category = CategoryOf(process->GetErzeugnis())) call.Result = GUIDText(category);
}

void GetProcessCoupleRatio(TSessionState& state, TCall& call) {
  const TProzess* process = ProcessAt(call.Int(0));
  const std::int32_t o = call.Int(1);
  if (!process || !HasOutput(state, *process, o)) return;
  // The amount the balance books per unit of output, as the process's page
  // shows it: a plant whose data decide it answers those, not the link's.
  call.Result = o == 0 ? 1.0 : dynamic_cast<const TRealProzess&>(*process).CoProductPerOutput(o - 1).value_or(0.0);
}

void GetCoupleFactor(TSessionState& state, TCall& call) {
  const TProzess* found = ProcessAt(call.Int(0));
  const auto* process = dynamic_cast<const TUmwandlung*>(found);
  const std::int32_t j = call.Int(1);
  // The co-products this member reads are a conversion's: another process has none of them.
  if (!found || !HasEntry(state, j, 0, process ? process->CountCredit() - 1 : -1, "Co-product of a conversion",
                          found->GetName()))
    return;
  // Without credits, a co-product that stands in for another process's output
  // carries no share of this one.
  if (call.Int(2) != 0 && process->GetCreditProcess(j)) return;
  call.Result = process->CoProductPerOutput(j).value_or(0.0);
}

// ---- Input side ---------------------------------------------------------------------------------

void GetProcessResourceId(TSessionState&, TCall& call) {
  if (const auto* process = dynamic_cast<const TGewinnung*>(ProcessAt(call.Int(0))))
    call.Result = GUIDText(process->GetInputProduct());
}

void GetProcessResourceName(TSessionState&, TCall& call) {
  if (const auto* process = dynamic_cast<const TGewinnung*>(ProcessAt(call.Int(0))))
    if (const TLirvoObject* resource = process->GetInputProduct()) call.Result = resource->GetName();
}

void GetProcessInputCategory(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0)))
    if (const TLirvoRootObject* category = CategoryOf(process->GetInputProduct())) call.Result = GUIDText(category);
}

void GetProcessInputProcess(TSessionState& state, TCall& call) {
  const TProzess* process = ProcessAt(call.Int(0));
  const std::int32_t i2 = call.Int(1);
  if (const auto* vehicle = dynamic_cast<const TVerkehrsmittel*>(process)) {
    CheckRange(i2, 1, 3, "fuel");
    call.Result = GUIDText(vehicle->GetFuelSource(i2));
  } else if (const auto* mixer = dynamic_cast<const TDispatcher*>(process)) {
    if (HasEntry(state, i2, 0, mixer->AnzahlEingaenge() - 1, "Mixer input", mixer->GetName()))
      call.Result = GUIDText(mixer->GetNthInputProcess(i2));
  } else if (process && HasEntry(state, i2, 0, 0, "Input (0, the main input)", process->GetName())) {
    call.Result = GUIDText(process->GetInputProcess());
  }
}

void GetProcessInputProcessGUID(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = GUIDText(process->GetInputProcess());
}

void SetProcessInputProcessGUID(TSessionState& state, TCall& call) {
  TProzess* process = EditableProcess(state, call.Int(0));
  if (!process) return;
  TProzess* input = LinkedProcess(call.Text(1));
  // The windows change a supplier, never take it away: none is refused
  // where there is one, which the process could not do without.
  if (!input && process->GetInputProcess())
    throw EInvalidValue("'" + process->GetName() + "' takes a supplier process; the null GUID names none");
  ChangeOrRefuse(*process, "main input process", [&] { process->SetInputProcess(input); });
}

void GetProcessInputProcessName(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0)))
    if (const TProzess* input = process->GetInputProcess()) call.Result = input->GetName();
}

void GetProcessInputProductGUID(TSessionState&, TCall& call) {
  if (const TProzess* process = ProcessAt(call.Int(0))) call.Result = GUIDText(process->GetInputProduct());
}

void SetProcessInputProductGUID(TSessionState& state, TCall& call) {
  TProzess* process = EditableProcess(state, call.Int(0));
  if (!process) return;
  const std::string text = Trim(call.Text(1));
  const bool none = StringToGUID(text) == NullGUID;
  TLirvoObject* product = none ? nullptr : ProductByGUIDText(text);
  if (!none && !product) throw EInvalidValue("No product " + text);
  // The windows offer no "none" for a main input product: it is refused
  // where there is one, as the process's setter refuses a product of a
  // class it does not work (an extraction takes a resource only).
  if (none && process->GetInputProduct())
    throw EInvalidValue("'" + process->GetName() + "' takes " + process->InputProductClass() +
                        "; the null GUID names none");
  ChangeOrRefuse(*process, "input product", [&] { process->SetInputProduct(product); });
}

void GetProcessInputProductName(TSessionState&, TCall& call) {
  if (const auto* process = dynamic_cast<const TRealProzess*>(ProcessAt(call.Int(0))))
    call.Result = process->InputProductName();
}

void GetProcessInputValue(TSessionState& state, TCall& call) {
  TProzess* process = ProcessAt(call.Int(0));
  const std::int32_t j = call.Int(1);
  if (const auto* vehicle = dynamic_cast<const TVerkehrsmittel*>(process)) {
    CheckRange(j, 1, 3, "fuel");
    call.Result = vehicle->GetFuelShare(j);
  } else if (const auto* mixer = dynamic_cast<const TDispatcher*>(process)) {
    CheckRange(j, 0, mixer->AnzahlEingaenge() - 1, "mixer input");
    call.Result = mixer->GetInputValue(j);
  } else if (process && HasEntry(state, j, 0, 0, "Input (0, the main input)", process->GetName())) {
    // Input per unit of output in the process's own input unit (kg of coal
    // per kg of steel), with the loss the push adds on the way.
    auto* real = dynamic_cast<TRealProzess*>(process);
    call.Result = real ? real->MainInputPerOutputInOwnUnit() : 1.0 / process->GetNetEta();
  }
}

void SetProcessInputValue(TSessionState& state, TCall& call) {
  auto* mixer = EditableAs<TDispatcher>(state, call.Int(0), "mixer (the inputs of others follow from them)");
  if (!mixer) return;
  // The mixer would change nothing for an input it does not have.
  CheckRange(call.Int(1), 0, mixer->AnzahlEingaenge() - 1, "mixer input");
  mixer->SetInputValue(call.Int(1), call.Double(2));
}

void GetProcessInputTransportLength(TSessionState&, TCall& call) {
  if (const auto* process = dynamic_cast<const TRealProzess*>(ProcessAt(call.Int(0))))
    call.Result = process->GetInputTransportLength();
}

void SetProcessInputTransportLength(TSessionState& state, TCall& call) {
  if (auto* process = EditableAs<TRealProzess>(state, call.Int(0), "plant with an input transport"))
    ChangeOrRefuse(*process, "input transport", [&] { process->SetInputTransportLength(call.Double(1)); },
                   "it has no main input link to carry one (its input process sets one)");
}

// ---- Auxiliary inputs and construction materials ------------------------------------------------

void GetProcessAuxProcess(TSessionState& state, TCall& call) {
  const auto* process = dynamic_cast<const TRealProzess*>(ProcessAt(call.Int(0)));
  if (IsAuxSlot(state, call.Int(1)) && process) call.Result = GUIDText(AuxSupplier(*process, call.Int(1)));
}

void GetProcessAuxProduct(TSessionState& state, TCall& call) {
  const auto* process = dynamic_cast<const TRealProzess*>(ProcessAt(call.Int(0)));
  if (IsAuxSlot(state, call.Int(1)) && process)
    if (const TProzess* supplier = AuxSupplier(*process, call.Int(1)))
      call.Result = GUIDToString(supplier->GetErzeugnisGUID());
}

void GetProcessAuxFactor(TSessionState& state, TCall& call) {
  const auto* process = dynamic_cast<const TRealProzess*>(ProcessAt(call.Int(0)));
  const std::int32_t a = call.Int(1);
  if (!IsAuxSlot(state, a) || !process) return;
  if (a >= 1 && a <= kAuxSlots)
    call.Result = process->GetAEVerbrauch(a);
  else if (a > kAuxSlots && a <= 2 * kAuxSlots)
    call.Result = process->GetAPVerbrauch(a - kAuxSlots);
}

void GetProcessAuxMaterial(TSessionState&, TCall& call) {
  const auto* process = dynamic_cast<const TRealProzess*>(ProcessAt(call.Int(0)));
  CheckRange(call.Int(1), 1, kAuxSlots, "auxiliary product");
  if (!process) return;
  call.Result = GUIDText(process->GetAPSource(call.Int(1)));
}

void SetProcessAuxMaterial(TSessionState& state, TCall& call) {
  auto* process = EditableAs<TRealProzess>(state, call.Int(0), "plant with auxiliary products");
  if (!process) return;
  const std::int32_t aux = call.Int(1);
  CheckRange(aux, 1, kAuxSlots, "auxiliary product");
  TProzess* supplier = LinkedProcess(call.Text(2));
  // The windows change the supplier of a line, never leave its consumption
  // without one: none is refused where there is a supplier.
  if (!supplier && process->GetAPSource(aux))
    throw EInvalidValue("Auxiliary product " + std::to_string(aux) + " of '" + process->GetName() +
                        "' takes a supplier process; the null GUID names none (a consumption of 0 "
                        "takes the product out)");
  process->SetAPSource(aux, supplier);
}

void GetProcessAuxMaterialDemand(TSessionState&, TCall& call) {
  const auto* process = dynamic_cast<const TRealProzess*>(ProcessAt(call.Int(0)));
  CheckRange(call.Int(1), 1, kAuxSlots, "auxiliary product");
  if (!process) return;
  call.Result = process->GetAPVerbrauch(call.Int(1));
}

void SetProcessAuxMaterialDemand(TSessionState& state, TCall& call) {
  auto* process = EditableAs<TRealProzess>(state, call.Int(0), "plant with auxiliary products");
  if (!process) return;
  CheckRange(call.Int(1), 1, kAuxSlots, "auxiliary product");
  process->SetAPVerbrauch(call.Int(1), call.Double(2));
}

void GetProcessMaterialId(TSessionState& state, TCall& call) {
  const auto* process = HasMaterial(state, ProcessAt(call.Int(0)), call.Int(1));
  if (!process) return;
  if (TTransportLink* link = process->GetMaterialLink(call.Int(1))) {
    const TLirvoObject* target = link->ResolveQuietly();
    call.Result = GUIDToString(target ? target->GetGUID() : link->GetGUID());
  }
}

void GetProcessMaterialUse(TSessionState& state, TCall& call) {
  if (const auto* process = HasMaterial(state, ProcessAt(call.Int(0)), call.Int(1)))
    call.Result = process->GetBMBedarf(call.Int(1));
}

void AddProcessMaterial(TSessionState& state, TCall& call) {
  auto* process = EditableAs<TRealProzess>(state, call.Int(0), "plant with construction materials");
  if (!process) return;
  TProzess* source = ProcessByGUIDText(call.Text(1));
  if (!source) throw EInvalidValue("No process " + Trim(call.Text(1)));
  process->AddMaterial(source, call.Double(2));
}

void DeleteProcessMaterials(TSessionState& state, TCall& call) {
  auto* process = EditableAs<TRealProzess>(state, call.Int(0), "plant with construction materials");
  if (!process) return;
  while (process->CountMaterial() > 0) process->DeleteMaterial(0);
}

}  // namespace process_members

}  // namespace lirvo::automation
