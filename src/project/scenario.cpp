/*
 * Keeps a scenario's options in numbered slots, filled without gaps from slot 1, and keeps each
 * option's owner pointer and number in step with its slot. Inserting, deleting and swapping first
 * rearrange the slots, then renumber, then call SlotsChanged to report the change; loading fills
 * the slots without that report. A change inside an option travels up through its owner pointer,
 * whereas repair, replacement, link queries and locale changes go from the scenario down to its
 * options.
 */
#include "project/scenario.h"

#include "core/binary_reader.h"
#include "core/check_flags.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_link.h"
#include "core/links.h"
#include "core/owning_cast.h"
#include "core/sources.h"
#include "core/text_encoding.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "processes/process_collection.h"
#include "processes/process.h"

#include <string>
#include <utility>

namespace lirvo {

namespace {

/// The findings that do not make an option unusable for the balance.
constexpr TCheckFlags kOptionWarningFlags =
    TCheckFlag::MissingEnglishComment | TCheckFlag::MissingEnglishName | TCheckFlag::UnknownNaceCode;

/// The collection `object` lives in, when it is in its own collection; nullptr otherwise.
TLirvoCollection* CollectionHolding(const TLirvoObject& object) {
  auto* collection = dynamic_cast<TLirvoCollection*>(object.OwnCollection());
  // For a scenario, OwnCollection answers the project's collection whether or not the scenario has
  // been put into it. Membership is therefore checked separately, so that a scenario outside the
  // list doesn't mark it modified.
  return collection && collection->IndexOf(&object) >= 0 ? collection : nullptr;
}

}  // namespace

std::string PadToWidth(const std::string& text, std::size_t width) {
  // Counted in characters: a cut through the bytes of an umlaut would leave
  // text that is no longer UTF-8.
  std::size_t pos = 0;
  std::size_t characters = 0;
  // NextCodePoint moves pos past one whole character, so pos is a valid place to cut after each
  // pass. For "Öl" and width 1 it stops behind both bytes of "Ö".
  while (pos < text.size() && characters < width) {
    NextCodePoint(text, pos);
    ++characters;
  }
  if (pos < text.size()) return text.substr(0, pos);
  // Reached only when the text ran out, so characters is at most width and the unsigned
  // subtraction can't wrap.
  return text + std::string(width - characters, ' ');
}

// ---- TScenarioOption ------------------------------------------------------------------

TScenarioOption::~TScenarioOption() = default;

double TScenarioOption::SpecificCostShare(const TProzess& /*process*/, double internalCost) const {
  const std::optional<double> demand = EnergyDemandTJ();
  if (!demand || internalCost == 0) return 0;
  // A demand of 4 and a cost of 100 give 25; a demand of 0 is handled apart to avoid dividing by
  // it.
  return *demand == 0 ? internalCost : internalCost / *demand;
}

TLirvoObject* TScenarioOption::GetSource() { return FOptionOwner ? FOptionOwner->GetSource() : nullptr; }

void TScenarioOption::InitValues() {
  TLirvoObject::InitValues();
  FOptionOwner = nullptr;
  FOwnerIndex = 1;
}

void TScenarioOption::Load(TQ6BinaryReader& reader) {
  TLirvoObject::Load(reader);
  // The option's source is its scenario's; whatever an old file names is dropped.
  if (TSourceLink* source = SourceLink()) source->Clear();
}

void TScenarioOption::ObjectChanged() {
  // Values set while a record is read must not alter the scenario's time stamp or modified mark.
  // The owner is asked too, because LoadOptions finishes each option on its own, before the
  // scenario's record is done.
  if (Loading() || (FOptionOwner && FOptionOwner->Loading())) return;
  TLirvoObject::ObjectChanged();
  if (!FOptionOwner) return;
  // The scenario holds its options: their change is its change.
  FOptionOwner->SetLastModified(Q6().Clock().Now());
  if (TLirvoCollection* collection = CollectionHolding(*FOptionOwner)) collection->SetModified(true);
}

// ---- TScenario: option slots ------------------------------------------------------------

TScenario::TScenario() = default;

TScenario::~TScenario() = default;

void TScenario::CheckSlot(int i, const char* routine) {
  if (i < 1 || i > kMaxOptions) throw ERangeError(std::string(routine) + ": option " + std::to_string(i));
}

TScenarioOption* TScenario::GetOption(int i) const {
  CheckSlot(i, "TScenario.GetOption");
  return Slot(i).get();
}

int TScenario::IndexOf(const TScenarioOption* option) const {
  if (!option) return -1;
  for (int i = FCountOptions; i >= 1; --i)
    if (Slot(i).get() == option) return i;
  return -1;
}

std::string TScenario::GetOptionName(int optNo) const {
  CheckSlot(optNo, "TScenario.GetOptionName");
  const TScenarioOption* option = Slot(optNo).get();
  return option ? option->GetName() : std::string();
}

std::string TScenario::GetNumberedOptionName(int opt) const {
  return PadToWidth(std::to_string(opt), 2) + " " + GetOptionName(opt);
}

int TScenario::GetVisOptionNo(int i) {
  if (i < 1 || i > 2) throw ERangeError("TScenario.GetVisOptionNo: " + std::to_string(i));
  int& number = FVisOption[static_cast<std::size_t>(i - 1)];
  // The lowering is written back through the reference: with one option left, a stored 2 becomes 1
  // and stays 1 after later insertions. Without options it becomes 0.
  if (number > FCountOptions) number = FCountOptions;
  return number;
}

void TScenario::SetVisOptionNo(int i, int opt) {
  if (i < 1 || i > 2) throw ERangeError("TScenario.SetVisOptionNo: " + std::to_string(i));
  if (opt < 0 || opt > kMaxOptions) throw ERangeError("TScenario.SetVisOptionNo: option " + std::to_string(opt));
  FVisOption[static_cast<std::size_t>(i - 1)] = opt;
}

std::string TScenario::GetVisOptionName(int i) const {
  if (i < 1 || i > 2) throw ERangeError("TScenario.GetVisOptionName: " + std::to_string(i));
  const int number = FVisOption[static_cast<std::size_t>(i - 1)];
  return number == 0 ? std::string() : GetOptionName(number);
}

TScenarioOption* TScenario::InsertOption(int opt, std::unique_ptr<TScenarioOption> newOpt) {
  if (newOpt && !OptionFits(*newOpt))
    throw EQ6InternalError("TScenario.InsertOption: " + std::string(newOpt->ClassName()) + " in " +
                           std::string(ClassName()));
  // A full scenario keeps its options: dropping the last one silently would lose data.
  if (FCountOptions >= kMaxOptions) {
    Q6().UI().ShowMessage(
        TrFormat("Das Szenario '%s' hat bereits 20 Optionen; es kann keine weitere Option aufnehmen.", GetName()),
        TMsgKind::Warning);
    return nullptr;
  }
  if (!newOpt) {
    newOpt = CreateOption();
    newOpt->FinishCreation();
  }
  newOpt->FOptionOwner = this;
  // The default names carry the number as the caller gave it.
  if (newOpt->DomName().empty()) newOpt->SetDomName(Tr("Option") + " " + std::to_string(opt));
  if (newOpt->EngName().empty()) newOpt->SetEngName("Option " + std::to_string(opt));
  // Slots 1..count stay filled: a number past the end appends.
  if (opt < 1) opt = 1;
  // The default names are already set here, so asking for number 9 with 3 options gives "Option 9"
  // in slot 4.
  if (opt > FCountOptions + 1) opt = FCountOptions + 1;
  // Runs from the top so that each move goes into an empty slot; running upward would overwrite
  // and free options not yet moved. With 3 options and opt 2, slot 3 moves to 4, then slot 2 to 3.
  // The check for a full scenario keeps i + 1 within the array.
  for (int i = FCountOptions; i >= opt; --i) Slot(i + 1) = std::move(Slot(i));
  TScenarioOption& inserted = *newOpt;
  Slot(opt) = std::move(newOpt);
  ++FCountOptions;
  Adopt(inserted, opt);
  // The shifted options still carry their old numbers, which must be corrected before SlotsChanged
  // reports the change.
  RenumberOptions();
  SlotsChanged();
  return &inserted;
}

void TScenario::DeleteOption(int opt) {
  if (FCountOptions <= 1 || opt < 1 || opt > FCountOptions) return;
  Slot(opt).reset();
  --FCountOptions;
  // Runs upward, so each target is already empty, and a slot that was moved from is left null.
  // Deleting 2 of 4 moves 3 to 2 and 4 to 3 and leaves slot 4 empty, as InsertOption and IndexOf
  // expect of slots above the count.
  for (int i = opt; i < kMaxOptions; ++i) Slot(i) = std::move(Slot(i + 1));
  RenumberOptions();
  SlotsChanged();
}

void TScenario::ChangeOptions(int opt1, int opt2) {
  // Both numbers are checked before the swap, so a refused call changes nothing. Equal numbers
  // pass and keep the order, but the change is still reported.
  for (int opt : {opt1, opt2})
    if (opt < 1 || opt > FCountOptions) throw ERangeError("TScenario.ChangeOptions: option " + std::to_string(opt));
  std::swap(Slot(opt1), Slot(opt2));
  RenumberOptions();
  SlotsChanged();
}

TScenarioOption* TScenario::FirstWrongOption() const {
  for (int i = 1; i <= FCountOptions; ++i) {
    TScenarioOption* option = Slot(i).get();
    // The complement masks out the warning bits, so an option with nothing but warnings passes,
    // while one further finding makes it wrong.
    if (option && (option->Check() & ~kOptionWarningFlags) != 0) return option;
  }
  return nullptr;
}

void TScenario::RenumberOptions() {
  for (int i = 1; i <= kMaxOptions; ++i)
    if (Slot(i)) Slot(i)->FOwnerIndex = i;
}

void TScenario::Adopt(TScenarioOption& option, int index) {
  option.FOptionOwner = this;
  option.FOwnerIndex = index;
  option.SetLocaleDirect(Locale());
}

void TScenario::SlotsChanged() {
  if (TLirvoCollection* collection = CollectionHolding(*this)) collection->SetModified(true);
  ObjectChanged();
}

// ---- TScenario: records --------------------------------------------------------------------

void TScenario::StoreOptions(TQ6BinaryWriter& writer) const {
  // Writes the empty slots too, because LoadOptions reads a fixed number of tags and finds no
  // count in front of them.
  for (int i = 1; i <= kMaxOptions; ++i) WriteObject(Slot(i).get(), writer);
}

void TScenario::LoadOptions(TQ6BinaryReader& reader) {
  for (auto& slot : FOption) slot.reset();
  FCountOptions = 0;
  // Here record counts positions in the data, while FCountOptions counts the options kept. Tags of
  // none, A, none, B put A into slot 1 and B into slot 2, so the slots have no gaps.
  for (int record = 1; record <= kMaxOptions; ++record) {
    const std::int16_t tag = reader.ReadInt16();
    // Checked before the tag is used, so that a value read past the end isn't taken for an empty
    // slot or a class.
    CheckNotPastEnd(reader);
    if (tag == kTagNone) continue;
    // The class is checked before its record is read: a scenario record in an
    // option slot would read options of its own, and a damaged file nesting
    // them thousands deep would overflow the stack.
    std::unique_ptr<TLirvoRootObject> object = ObjectClasses().Create(tag);
    if (!object) {
      if (reader.Remaining() == 0) RaiseUnexpectedEnd(reader);
      throw EQ6InternalError("Object-Class (" + std::to_string(tag - kTagBase) + ") not registered");
    }
    auto* option = dynamic_cast<TScenarioOption*>(object.get());
    if (!option || !OptionFits(*option))
      throw EQ6Error(ReaderSourceName(reader) + ", scenario '" + GetName() + "', option record " +
                     std::to_string(record) + ": " + std::string(object->ClassName()) +
                     " is no option of a " + std::string(ClassName()));
    option->Load(reader);
    CheckNotPastEnd(reader);
    option->FinishLoading();
    // Ownership moves into the slot, but option still points to the same object and can be adopted
    // next. An option whose record fails to load never reaches a slot.
    Slot(++FCountOptions) = OwningCast<TScenarioOption>(std::move(object), "TScenario.LoadOptions");
    Adopt(*option, FCountOptions);
  }
  if (FCountOptions > 0) return;
  // A scenario holds at least one option.
  std::unique_ptr<TScenarioOption> first = CreateOption();
  first->FinishCreation();
  Adopt(*first, 1);
  Slot(1) = std::move(first);
  FCountOptions = 1;
}

void TScenario::Load(TQ6BinaryReader& reader) {
  TLirvoObject::Load(reader);
  const int version = reader.Version();
  // The string must be consumed although its text is dropped; otherwise the fields read next would
  // start at the wrong byte.
  if (version >= 214 && version <= 225) reader.ReadShortString();
}

// ---- TScenario: model object -----------------------------------------------------------------

void TScenario::InitValues() {
  TLirvoObject::InitValues();
  for (auto& slot : FOption) slot.reset();
  FCountOptions = 0;
  FVisOption = {1, 2};
  if (Loading()) return;
  if (auto* sources = dynamic_cast<TSourceCollection*>(ProjectCollection(TCollectionSlot::Sources)))
    StoreSource(sources->UnknownSource());
}

void TScenario::AddEmployees(int Opt) const {
  // Without a process collection this part is skipped, but the scenario's own employment is still
  // booked.
  if (const TProcessCollection* processes = ProjectProcesses())
    processes->ForEachProcess([Opt](TProzess& p) { AddProcessEmployment(p, Opt); });
  AddOwnEmployees(Opt);
}

void TScenario::AddProcessEmployment(TProzess& process, int Opt) { process.AddEmployment(Opt, process.GetUmsatz(Opt)); }

void TScenario::AddOwnEmployees(int /*Opt*/) const {}

void TScenario::AddOwnAreas(int /*Opt*/) const {}

TLirvoSimpleCollection* TScenario::OwnCollection() const { return ProjectCollection(TCollectionSlot::Scenarios); }

bool TScenario::FixUp() {
  bool result = TLirvoObject::FixUp();
  for (int i = 1; i <= kMaxOptions && result; ++i)
    if (Slot(i)) result = Slot(i)->FixUp();
  return result;
}

int TScenario::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int count = TLirvoObject::Change(oldObject, newObject);
  for (int i = 1; i <= FCountOptions; ++i)
    if (Slot(i)) count += Slot(i)->Change(oldObject, newObject);
  return count;
}

bool TScenario::HasLinkTo(const TLirvoRootObject* item) const {
  if (TLirvoObject::HasLinkTo(item)) return true;
  for (int i = 1; i <= FCountOptions; ++i)
    if (Slot(i) && Slot(i)->HasLinkTo(item)) return true;
  return false;
}

void TScenario::SetLocale(TLocaleId locale) {
  TLirvoObject::SetLocale(locale);
  // The options get Locale() as read after the inherited call, so they follow the value the
  // scenario holds and not the raw argument.
  for (auto& slot : FOption)
    if (slot) slot->SetLocale(Locale());
}

// ---- The current scenario -------------------------------------------------------------------

TScenario* GetActScenario() {
  TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  if (!scenarios) return nullptr;
  // Has to run before ActObject is read, because it may change which object is active.
  scenarios->CheckActObject(false);
  return dynamic_cast<TScenario*>(scenarios->ActObject());
}

}  // namespace lirvo
