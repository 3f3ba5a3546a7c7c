/*
 * Keeps emission limits in a three-level tree, where a standard owns regulations and a regulation
 * owns rules, and reads and writes that tree as part of a project. Children hold a plain pointer
 * to their owner, set only after the child is created or loaded, and a change travels along it
 * from rule to regulation to standard. Loading runs top down, each level reading its own fields
 * and then its tagged children, so each Store must write exactly the sequence its Load reads.
 * Links to categories are resolved on demand and may stay unresolved. The part file routines at
 * the end load and save the whole collection.
 */
#include "refdata/standards.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/owning_cast.h"
#include "core/part_file.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "core/value_checks.h"
#include "refdata/categories.h"

#include <algorithm>
#include <optional>

namespace lirvo {

namespace {

/// Files up to this version hold no regulations in a standard's record.
constexpr int kLastVersionWithoutRegulations = 206;
/// What those files hold in their place: eight Doubles and an Int16.
constexpr int kOldStandardDoubles = 8;

// A reader without a file name works on a memory buffer, so messages still get a source to name.
std::string SourceName(const TQ6BinaryReader& reader) {
  return reader.FileName().empty() ? std::string("data in memory") : reader.FileName();
}

// Builds the prefix of error messages. For a regulation A in x.std it gives: x.std, regulation
// 'A'.
std::string RecordSource(const TQ6BinaryReader& reader, const char* kind, const std::string& name) {
  return SourceName(reader) + ", " + kind + " '" + name + "'";
}

/// Reads one tagged object that must be a T. nullptr, with nothing but the
/// tag read, when the tag names no class or a class that is not a T: a record
/// of another class is never handed to a reader that does not know it.
template <typename T>
[[nodiscard]] std::unique_ptr<T> ReadTaggedObjectAs(TQ6BinaryReader& reader, std::int16_t& tag) {
  // The end check comes before the tag is used, so that a file cut off here is not reported as a
  // wrong class tag.
  tag = reader.ReadInt16();
  CheckNotPastEnd(reader);
  std::unique_ptr<T> result = OwningCastOrNull<T>(ObjectClasses().Create(tag));
  if (!result) return nullptr;
  result->Load(reader);
  CheckNotPastEnd(reader);
  result->FinishLoading();
  return result;
}

/// An Int16 count of a record; a negative one raises EQ6Error naming `source`.
int ReadRecordCount(TQ6BinaryReader& reader, const std::string& source, const char* what) {
  // The count is signed in the file, so valid values run from 0 to 32767, the same limit
  // CheckedCount sets when writing.
  const std::int16_t count = reader.ReadInt16();
  CheckNotPastEnd(reader);
  if (count < 0) throw EQ6Error(source + ": " + what + " " + std::to_string(count) + " out of range");
  return count;
}

// Refuses a count that does not fit an Int16. Without the test 32768 would be written as -32768,
// and ReadRecordCount would reject the file when it is loaded again.
std::int16_t CheckedCount(std::size_t count, const std::string& what) {
  if (count > 0x7FFF) throw ERangeError(what + ": " + std::to_string(count) + " objects");
  return static_cast<std::int16_t>(count);
}

/// The source of `from` for `to`, without asking anything: the resolved source,
/// else what the link stores. Nothing when `from` has no source link.
void CopySource(const TLirvoObject& from, TLirvoObject& to) {
  // When the giving object has no source link, the receiver is left untouched and keeps whatever
  // source it had.
  const TSourceLink* source = from.SourceLink();
  if (!source) return;
  TSourceLink& target = to.EnsureSourceLink();
  // The order goes from the strongest reference to the weakest: the object itself, then its GUID,
  // then its name. An unresolved source is thus still passed on and can be resolved later.
  if (TLirvoObject* resolved = source->ResolveQuietly()) {
    target.SetLinkObject(resolved);
  } else if (!source->StoredGUID().IsNull()) {
    target.SetGUID(source->StoredGUID());
  } else {
    target.SetName(source->StoredName());
  }
}

}  // namespace

// ---- TRule ------------------------------------------------------------------------

TRule::TRule() = default;
TRule::~TRule() = default;

// The index is tested before the assignment, so a refused one leaves the rule unchanged and sends
// no notification.
void TRule::SetWhat(TEI_All what) {
  if (!IsEmissionIndex(what)) throw ERangeError("TRule.SetWhat: emission index " + std::to_string(what));
  FWhat = what;
  ObjectChanged();
}

void TRule::SetValue(double value) {
  FValue = value;
  ObjectChanged();
}

void TRule::SetKind(TKindOfStandard kind) {
  // The enumeration is based on an unsigned byte, so there is no negative kind and testing the
  // upper end is enough.
  if (kind > kLastKindOfStandard)
    throw ERangeError("TRule.SetKind: kind " + std::to_string(static_cast<int>(kind)));
  FKind = kind;
  ObjectChanged();
}

namespace {

/// A reference O2 content a flue gas can be shown at: concentrations go with
/// 21 − O2, so at 21 the gas would be air alone and every concentration 0.
bool UsableO2(double volO2) { return volO2 >= 0 && volO2 < 21; }

}  // namespace

void TRule::SetVolO2(double volO2) {
  // NaN fails both comparisons in UsableO2, so the negated test refuses it together with -1 or 21,
  // while 0 and 20.9 pass.
  if (!UsableO2(volO2)) throw EInvalidValue(UnusableO2Text(volO2));
  FVolO2 = volO2;
  ObjectChanged();
}

bool TRule::HoldsUsableO2() const { return UsableO2(FVolO2); }

std::string TRule::UnusableO2Text(double volO2) const {
  return TrFormatArgs("Der Bezugs-O2-Gehalt der Regel '%s' kann nicht %s Volumenprozent betragen: er "
                      "muss mindestens 0 und kleiner als 21 sein, denn bei 21 wäre das Abgas reine Luft.",
                      {Caption(), NumberText(volO2)});
}

// Uses the short description with its tabs turned into blanks, so that it reads as running text in
// a message. A rule not yet held by a regulation is named by the description alone.
std::string TRule::Caption() const {
  std::string text = ShortDescription();
  std::replace(text.begin(), text.end(), '\t', ' ');
  return FRegulation ? FRegulation->GetName() + ": " + text : text;
}

void TRule::SetPeak(bool peak) {
  FPeak = peak;
  ObjectChanged();
}

void TRule::SetOutputBased(bool outputBased) {
  FOutputBased = outputBased;
  ObjectChanged();
}

void TRule::ObjectChanged() {
  // The rule keeps no changed state here but hands the news to its owner. Load assigns the fields
  // directly instead of using the setters, so reading a rule does not mark its regulation as
  // changed.
  if (!Loading() && FRegulation) FRegulation->ObjectChanged();
}

// SetKind and Load both keep FKind inside the enumeration, so the throw at the end is reached only
// if that rule is broken elsewhere.
TEinheit& TRule::GetUnit() const {
  switch (FKind) {
    case TKindOfStandard::kos_EConc: return UnitMgPerNm3();
    case TKindOfStandard::kos_IConc: return UnitAmbientConcentration();
    case TKindOfStandard::kos_ERate: return UnitEmissionRate();
    case TKindOfStandard::kos_EFactor: return UnitEmissionFactor();
    case TKindOfStandard::kos_ScrubRate: return UnitPercentValue();
  }
  throw EQ6InternalError("TRule.GetUnit");
}

std::string TRule::GetImageTag() const {
  const std::string key = "rul:" + GUIDToString(GetGUID());
  return "<a href=\"" + key + "\"><img border=\"0\" src=\"" + key + "\" width=\"24\" height=\"24\"></a>";
}

// The tabs separate three columns, and Caption relies on them being the only separators to
// replace. Keep the count and order of the parts when changing the text.
std::string TRule::ShortDescription() const {
  // The dust fractions are limited as dust.
  const int named = (FWhat == 10 || FWhat == 11) ? eiStaub : FWhat;
  std::string kind;
  switch (FKind) {
    case TKindOfStandard::kos_EConc: kind = Tr("Em. Konz."); break;
    case TKindOfStandard::kos_IConc: kind = Tr("Imm. Konz.") + Tr(FPeak ? N_("sp.") : N_("mittel")); break;
    case TKindOfStandard::kos_ERate: kind = Tr("Em. Rate"); break;
    // The trailing blank belongs to the text handed to Tr, so moving it out would change the text
    // that is looked up for translation.
    case TKindOfStandard::kos_EFactor: kind = Tr("Em. Faktor ") + Tr(FOutputBased ? N_("out") : N_("in")); break;
    case TKindOfStandard::kos_ScrubRate: kind = Tr("Abscheidegrad"); break;
  }
  const TEinheit& unit = GetUnit();
  return GetEmissionName(named) + "\t" + kind + "\t" + FloatToEng(12, TEngStyle::Plain, FValue * unit.w()) + " " +
         unit.Name();
}

// These values repeat the member initialisers in the class, so a changed default has to be changed
// in both places.
void TRule::InitValues() {
  TLirvoSimpleObject::InitValues();
  FWhat = eiSO2;
  FValue = 0;
  FKind = TKindOfStandard::kos_EConc;
  FVolO2 = 6;
  FPeak = true;
  FOutputBased = true;
}

void TRule::Store(TQ6BinaryWriter& writer) const {
  // The cast folds a negative index into the upper half of the byte: -1 is written as 255 and -3
  // as 253. Load turns it back through a signed byte, and the highest index, 45, is not affected.
  writer.WriteByte(static_cast<std::uint8_t>(FWhat));
  writer.WriteDouble(FValue);
  writer.WriteByte(static_cast<std::uint8_t>(FKind));
  writer.WriteDouble(FVolO2);
  writer.WriteBoolean(FPeak);
  writer.WriteBoolean(FOutputBased);
}

void TRule::Load(TQ6BinaryReader& reader) {
  // The record holds no identity: the rule keeps the GUID InitValues gives it.
  InitValues();
  const std::string source = SourceName(reader) + ", rule";
  // The index is stored as a byte of a signed index: 255 is -1, the CO2 equivalent.
  FWhat = CheckedEmissionIndex(static_cast<std::int8_t>(reader.ReadByte()), source);
  FValue = reader.ReadDouble();
  // The raw byte is tested before it becomes an enumeration value, because GetUnit and the label
  // switches know no other kinds.
  const std::uint8_t kind = reader.ReadByte();
  if (kind > static_cast<std::uint8_t>(kLastKindOfStandard))
    throw EQ6Error(source + ": kind of limit " + std::to_string(kind) + " out of range");
  FKind = static_cast<TKindOfStandard>(kind);
  // The content is taken without a test, unlike in SetVolO2. TRegulation::Load asks HoldsUsableO2
  // afterwards and warns, so a rule in memory may hold a content its setter would refuse.
  FVolO2 = reader.ReadDouble();
  FPeak = reader.ReadBoolean();
  FOutputBased = reader.ReadBoolean();
}

// ---- TRegulation ------------------------------------------------------------------

TRegulation::TRegulation() = default;
TRegulation::~TRegulation() = default;

void TRegulation::SetPowerFrom(double value) {
  FPowerFrom = value;
  ObjectChanged();
}

void TRegulation::SetPowerTo(double value) {
  FPowerTo = value;
  ObjectChanged();
}

namespace {

// No link, a link that does not resolve and a link to something other than a category all end in
// nullptr, so callers need only one test.
TCategory* ResolvedCategory(const TLirvoLink* link) {
  return link ? dynamic_cast<TCategory*>(link->ResolveQuietly()) : nullptr;
}

}  // namespace

TCategory* TRegulation::ValidTec() const { return ResolvedCategory(FValidTec.get()); }
TCategory* TRegulation::ValidFuel() const { return ResolvedCategory(FValidFuel.get()); }

// An existing link object is reused for a new category and removed for none. Nothing is notified
// here; the two setters do that after the call.
void TRegulation::SetCategoryLink(std::unique_ptr<TLirvoLink>& link, TCategory* category) {
  if (!category) {
    link.reset();
    return;
  }
  if (!link) link = std::make_unique<TLirvoLink>(TCollectionSlot::Categories);
  link->SetLinkObject(category);
}

void TRegulation::SetValidTec(TCategory* category) {
  SetCategoryLink(FValidTec, category);
  ObjectChanged();
}

void TRegulation::SetValidFuel(TCategory* category) {
  SetCategoryLink(FValidFuel, category);
  ObjectChanged();
}

TRule* TRegulation::GetRule(int index) const {
  if (index < 0 || index >= CountRules()) return nullptr;
  return FRules[static_cast<std::size_t>(index)].get();
}

// An index equal to the count is allowed and appends: with 3 rules, 0 to 3 are valid.
TRule& TRegulation::NewRule(int index) {
  if (index < 0 || index > CountRules())
    throw ERangeError("TRegulation.NewRule: index " + std::to_string(index) + " outside 0.." +
                      std::to_string(CountRules()));
  auto rule = std::make_unique<TRule>();
  rule->FinishCreation();
  // Until this line the rule has no owner, so changes made while it is being set up reach nobody.
  // The single ObjectChanged below reports the finished insertion.
  rule->FRegulation = this;
  // The reference is taken before the move, which leaves the local pointer empty. It stays valid
  // because the vector moves pointers, not the rules themselves, and for the same reason later
  // insertions do not invalidate it.
  TRule& made = *rule;
  FRules.insert(FRules.begin() + index, std::move(rule));
  ObjectChanged();
  return made;
}

void TRegulation::DeleteRule(int index) {
  if (index < 0 || index >= CountRules()) return;
  // Erasing the entry frees the rule, so a pointer or reference obtained from GetRule or NewRule
  // must not be used afterwards.
  FRules.erase(FRules.begin() + index);
  ObjectChanged();
}

bool TRegulation::HasLinkTo(const TLirvoRootObject* item) const {
  if (TLirvoObject::HasLinkTo(item)) return true;
  // Without this test an unresolved link, which gives nullptr, would count as a link to a null
  // item.
  if (!item) return false;
  for (const TLirvoLink* link : {FValidTec.get(), FValidFuel.get()})
    if (link && link->ResolveQuietly() == item) return true;
  return false;
}

int TRegulation::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int count = TLirvoObject::Change(oldObject, newObject);
  // As in HasLinkTo, a null object would match links that merely fail to resolve, and they would
  // be overwritten.
  if (!oldObject) return count;
  // If the new object is null or not a category, the replacement is nullptr and SetCategoryLink
  // removes the link. That still counts as a change.
  auto* replacement = dynamic_cast<TCategory*>(newObject);
  // The loop goes over the addresses of the owning pointers, since SetCategoryLink may have to
  // reset them. If technology and fuel both link the old category, the count grows by 2.
  for (std::unique_ptr<TLirvoLink>* link : {&FValidTec, &FValidFuel}) {
    if (!*link || (*link)->ResolveQuietly() != oldObject) continue;
    SetCategoryLink(*link, replacement);
    ++count;
  }
  return count;
}

void TRegulation::InitValues() {
  TLirvoObject::InitValues();
  FPowerFrom = 0;
  FPowerTo = 100;
  FValidTec.reset();
  FValidFuel.reset();
  FRules.clear();
}

// The field order is fixed by Load. The three zero Int16 values hold places in the record that
// Load reads and ignores, so they cannot be dropped without shifting what follows.
void TRegulation::Store(TQ6BinaryWriter& writer) const {
  TLirvoObject::Store(writer);
  writer.WriteDouble(FPowerFrom);
  writer.WriteDouble(FPowerTo);
  WriteLinkRef(FValidTec.get(), writer);
  WriteLinkRef(FValidFuel.get(), writer);
  writer.WriteInt16(0);
  writer.WriteInt16(CheckedCount(FRules.size(), "TRegulation.Store '" + DomName() + "'"));
  writer.WriteInt16(0);
  writer.WriteInt16(0);
  for (const auto& rule : FRules) WriteObject(rule.get(), writer);
}

void TRegulation::Load(TQ6BinaryReader& reader) {
  TLirvoObject::Load(reader);
  // The source text is built after the inherited part is read, because only then does DomName hold
  // the name that the messages should show.
  const std::string source = RecordSource(reader, "regulation", DomName());
  FPowerFrom = reader.ReadDouble();
  FPowerTo = reader.ReadDouble();
  // Either category may be missing from the project: the regulation then just
  // does not narrow the plants by it.
  ReadLinkRef(FValidTec, reader, true);
  ReadLinkRef(FValidFuel, reader, true);
  // This value and the two after the count are read only to move past them.
  reader.ReadInt16();
  const int count = ReadRecordCount(reader, source, "rule count");
  reader.ReadInt16();
  reader.ReadInt16();
  CheckNotPastEnd(reader);
  for (int i = 0; i < count; ++i) {
    std::int16_t tag = 0;
    std::unique_ptr<TRule> rule = ReadTaggedObjectAs<TRule>(reader, tag);
    if (!rule)
      throw EQ6Error(source + ": Error loading rule " + std::to_string(i + 1) + " (class tag " +
                     std::to_string(tag) + ")");
    // The owner is set before the content test, so that Caption in the warning can name the
    // regulation as well. A stored 21, for example, brings the warning, and the rule is still
    // added with 21.
    rule->FRegulation = this;
    // A file may hold a content the rule's setter refuses: the rule keeps it
    // as stored (the file is not changed behind the user's back), and the
    // user learns which rule to mend.
    if (!rule->HoldsUsableO2())
      Q6().UI().ShowMessage(TrFormatArgs("Die Regel '%s' hat einen Bezugs-O2-Gehalt von %s Volumenprozent: er muss "
                                         "mindestens 0 und kleiner als 21 sein, denn bei 21 wäre das Abgas reine Luft. "
                                         "Die Regel bleibt, wie sie gespeichert ist; bitte korrigieren Sie sie.",
                                         {rule->Caption(), NumberText(rule->VolO2())}),
                            TMsgKind::Warning);
    FRules.push_back(std::move(rule));
  }
}

void TRegulation::ObjectChanged() {
  if (Loading()) return;
  TLirvoObject::ObjectChanged();
  // A standard that is itself loading is not told, because reading its record is no change by the
  // user.
  if (FStandard && !FStandard->Loading()) FStandard->ObjectChanged();
}

// ---- TRegulationCollection --------------------------------------------------------

namespace {
// Only the display name and the object tag are set. Regulations are stored inside their standard's
// record, so the collection needs no file extension or HTML folder of its own.
constexpr TCollectionInfo kRegulationsInfo{.Bezeichnung = N_("Regeln"), .ObjectTag = kTagTRegulation};
constexpr TCollectionInfo kStandardsInfo{
    .Bezeichnung = N_("Standards"),
    .TableName = "standards",
    .Ext = ".std",
    .HtmlDir = "std",
    .ObjectTag = kTagTStandard};
}  // namespace

TRegulationCollection::TRegulationCollection() : TLirvoCollection(kRegulationsInfo) {}
TRegulation* TRegulationCollection::Regulation(int index) const { return ObjectAs<TRegulation>(index); }

// ---- TStandard --------------------------------------------------------------------

TStandard::TStandard() : FRegulationCollection(std::make_unique<TRegulationCollection>()) {}
TStandard::~TStandard() = default;

TRegulation* TStandard::GetRegulation(int index) const {
  // Regulation raises an error for an index out of range, so the test here is what turns such an
  // index into nullptr for callers.
  if (index < 0 || index >= CountRegulations()) return nullptr;
  return FRegulationCollection->Regulation(index);
}

int TStandard::NewRegulation() {
  const std::optional<TNewNameAnswer> answer = Q6().UI().AskNewName(Tr("Name für neue Regelung"), false, Locale());
  // On Cancel nothing has been created yet, so the standard stays as it was and is not marked
  // changed.
  if (!answer) return -1;
  auto regulation = std::make_unique<TRegulation>();
  regulation->FinishCreation();
  regulation->SetNames(answer->DomName, answer->EngName, Locale());
  CopySource(*this, *regulation);
  // Names and source are set before the owner, so those steps do not notify the standard one by
  // one. ObjectChanged is called once, after the regulation is in the collection.
  regulation->FStandard = this;
  FRegulationCollection->AddObject(std::move(regulation));
  ObjectChanged();
  // The new regulation is the last one: with 2 before, the count is now 3 and the answer is 2.
  return CountRegulations() - 1;
}

void TStandard::DeleteRegulation(int index) {
  if (index < 0 || index >= CountRegulations()) return;
  // The active object is cleared before the deletion, while the pointer is still valid, so that
  // the collection does not keep pointing to a freed regulation.
  if (FRegulationCollection->ActObject() == FRegulationCollection->Object(index))
    FRegulationCollection->SetActObject(nullptr);
  FRegulationCollection->Delete(index);
  ObjectChanged();
}

// Runs over the regulations for both SetLocale and FixUp. The source is copied only on request,
// since a change of locale does not touch it.
void TStandard::PassOnToRegulations(bool source) {
  for (int i = 0; i < CountRegulations(); ++i) {
    TRegulation* regulation = GetRegulation(i);
    if (!regulation) continue;
    // What the standard passes on is no change of the regulation's own.
    regulation->SetLocaleDirect(Locale());
    if (source) CopySource(*this, *regulation);
  }
}

void TStandard::SetLocale(TLocaleId locale) {
  TLirvoObject::SetLocale(locale);
  PassOnToRegulations(false);
}

bool TStandard::FixUp() {
  // The answer is that of the inherited step alone; what is passed on to the regulations does not
  // alter it.
  const bool result = TLirvoObject::FixUp();
  PassOnToRegulations(true);
  return result;
}

bool TStandard::HasLinkTo(const TLirvoRootObject* item) const {
  if (TLirvoObject::HasLinkTo(item)) return true;
  for (int i = 0; i < CountRegulations(); ++i)
    if (const TRegulation* regulation = GetRegulation(i); regulation && regulation->HasLinkTo(item)) return true;
  return false;
}

// Adds up the replacements of the standard and of its regulations. Each regulation deals with a
// null old object itself.
int TStandard::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int count = TLirvoObject::Change(oldObject, newObject);
  for (int i = 0; i < CountRegulations(); ++i)
    if (TRegulation* regulation = GetRegulation(i)) count += regulation->Change(oldObject, newObject);
  return count;
}

TLirvoSimpleCollection* TStandard::OwnCollection() const { return ProjectCollection(TCollectionSlot::Standards); }

void TStandard::InitValues() {
  TLirvoObject::InitValues();
  // The collection is replaced, not emptied, so a reference taken earlier from
  // RegulationCollection is no longer valid. It must not become null, because CountRegulations
  // uses it without a test.
  FRegulationCollection = std::make_unique<TRegulationCollection>();
}

void TStandard::Store(TQ6BinaryWriter& writer) const {
  TLirvoObject::Store(writer);
  WriteCollection(FRegulationCollection.get(), writer);
  // The closing byte follows the regulations in the record, and Load reads it for old and new
  // files alike.
  writer.WriteInt8(0);
}

void TStandard::Load(TQ6BinaryReader& reader) {
  TLirvoObject::Load(reader);
  // Version 206 still takes the other branch and 207 is the first to read regulations. The old
  // block of eight Doubles and an Int16 is 66 bytes, which must be skipped exactly for the closing
  // byte to be read from the right place.
  if (reader.Version() > kLastVersionWithoutRegulations) {
    LoadRegulations(reader);
  } else {
    for (int i = 0; i < kOldStandardDoubles; ++i) reader.ReadDouble();
    reader.ReadInt16();
  }
  reader.ReadInt8();
}

void TStandard::LoadRegulations(TQ6BinaryReader& reader) {
  const std::string source = RecordSource(reader, "standard", DomName());
  // If the tag stands for no collection, the function returns before replacing anything, and the
  // standard keeps the collection object it already has.
  const std::int16_t tag = reader.ReadInt16();
  CheckNotPastEnd(reader);
  // Int16 0 is how an absent collection is written; it stands for none.
  if (tag == kTagNone) return;
  std::unique_ptr<TRegulationCollection> read =
      OwningCastOrNull<TRegulationCollection>(CollectionClasses().Create(tag));
  // The cast gives nothing both for an unknown tag and for a collection of another class, so one
  // test covers both.
  if (!read) throw EQ6Error(source + ": no regulation collection (class tag " + std::to_string(tag) + ")");
  // The new collection is taken over before its objects are read. If a later regulation raises an
  // error, the standard holds those read up to then, so a caller should discard it.
  FRegulationCollection = std::move(read);
  TRegulationCollection* regulations = FRegulationCollection.get();
  regulations->SetFileName(reader.FileName());

  const int count = ReadRecordCount(reader, source, "regulation count");
  // Two more Int16 values stand between the count and the objects; they are read past and not
  // used.
  reader.ReadInt16();
  reader.ReadInt16();
  CheckNotPastEnd(reader);
  for (int i = 0; i < count; ++i) {
    std::int16_t objectTag = 0;
    std::unique_ptr<TRegulation> regulation = ReadTaggedObjectAs<TRegulation>(reader, objectTag);
    if (!regulation)
      throw EQ6Error(source + ": regulation " + std::to_string(i + 1) + " is no regulation (class tag " +
                     std::to_string(objectTag) + ")");
    // The owner is set only once the regulation is fully read, so nothing that happens during its
    // loading is reported to the standard.
    regulation->FStandard = this;
    regulations->AddObject(std::move(regulation));
  }
}

// ---- TStandardCollection ----------------------------------------------------------

TStandardCollection::TStandardCollection() : TLirvoCollection(kStandardsInfo) {}
TStandard* TStandardCollection::Standard(int index) const { return ObjectAs<TStandard>(index); }

TStandardCollection* ProjectStandards() {
  // The cast accepts a null slot, so an empty slot and a collection of another class both give
  // nullptr.
  return dynamic_cast<TStandardCollection*>(ProjectCollection(TCollectionSlot::Standards));
}

// ---- Part file --------------------------------------------------------------------

std::unique_ptr<TStandardCollection> LoadStandardsPart(IProgress* progress, const std::string& baseName, bool backup) {
  // This empty collection has two uses: it supplies the extension and display name for opening the
  // file, and it is the result when there is no file to read.
  auto result = std::make_unique<TStandardCollection>();
  std::unique_ptr<TQ6BinaryFileReader> reader =
      OpenProjectPartFile(result->DefaultExt(), result->Bezeichnung(), true, baseName, backup);
  if (!reader) return result;
  result = ReadCollectionOf<TStandardCollection, TStandard>(*reader, progress, "standards collection", "standard");
  // An empty list of standards is a normal project: nobody is asked for a first one.
  if (!result->IsEmpty()) result->CheckActObject(true);
  return result;
}

void StoreStandardsPart(const TStandardCollection* standards, TQ6BinaryWriter& writer, IProgress* progress) {
  if (standards) {
    standards->StoreBody(writer, progress);
    return;
  }
  // Without standards, the body of a temporary empty collection is written, so that the part file
  // remains readable.
  TStandardCollection().StoreBody(writer, progress);
}

bool SaveStandardsPart(TStandardCollection* standards, IProgress* progress, const std::string& baseName) {
  const std::string base = baseName.empty() ? GetProjectBaseName() : baseName;
  // The test comes before the writer is created, so without a base name no file is touched.
  if (base.empty()) return false;
  TQ6FileWriter writer(ProjectPartFileName(base, ".std", false), false);
  StoreStandardsPart(standards, writer, progress);
  // The order matters: the body is written, then committed, and only then is the collection marked
  // as saved. If writing or committing raises an error, the collection still counts as modified
  // and can be saved again.
  writer.Commit();
  if (standards) standards->SetModified(false);
  return true;
}

// Has to run before any standards are loaded, because the loaders create objects and collections
// from the class tags in the file. An unregistered class would make them reject the record.
void RegisterStandardClasses() {
  RegisterObjectClass<TRule>();
  RegisterObjectClass<TRegulation>();
  RegisterObjectClass<TStandard>();
  RegisterCollectionClass<TRegulationCollection>();
  RegisterCollectionClass<TStandardCollection>();
}

}  // namespace lirvo
