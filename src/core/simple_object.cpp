/*
 * Implements the base behaviour of named, persistent items and of the collections that hold them.
 * FinishCreation and Load both pass through InitValues, so names and locale have defined values
 * before anything is set or read. The name setters and SetLocale report changes through the
 * virtual ObjectChanged, while InitValues and Load write the fields directly and bypass it. A
 * collection finds or replaces references by asking its items through HasLinkTo and Change, and
 * both of these compare pointers with the virtual GetOwner.
 */
#include "core/simple_object.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/owners.h"
#include "core/translate.h"
#include "core/utilities.h"
#include "core/value_checks.h"

#include <typeinfo>

namespace lirvo {

namespace {

constexpr int kEnglish = 9;

void WriteDifference(TQ6CustomHtmlWriter* writer, const char* what, const std::string& a, const std::string& b) {
  // `what` is looked up in the catalogue on its own, while the two values go in untranslated.
  if (writer) writer->WritelnText(TrFormatArgs("Unterschiedliche %s '%s' und '%s'", {Tr(what), a, b}));
}

}  // namespace

// ---- TLirvoSimpleObject -------------------------------------------------------

TLirvoSimpleObject::~TLirvoSimpleObject() = default;

void TLirvoSimpleObject::FinishCreation() { InitValues(); }

void TLirvoSimpleObject::SetEngName(const std::string& name) {
  // The check comes first, so a name that it rejects by raising leaves the old one in place and
  // sends no notification.
  CheckNameLength(name, "English name");
  FEngName = name;
  ObjectChanged();
}

void TLirvoSimpleObject::SetDomName(const std::string& name) {
  CheckNameLength(name, "Name");
  FDomName = name;
  ObjectChanged();
}

// Goes through the setters, so ObjectChanged runs once for each name and a third time only if the
// locale differs.
void TLirvoSimpleObject::SetNames(const std::string& domName, const std::string& engName, TLocaleId locale) {
  SetDomName(domName);
  SetEngName(engName);
  SetLocale(locale);
}

std::string TLirvoSimpleObject::GetName() const { return ShowEnglish() ? FEngName : FDomName; }

// Only primary languages count, not regions. With the setting 1031 (0x407, primary language 7), an
// object of locale 1031 shows its domestic name; one of locale 1036 (0x40C, primary language 12)
// shows the English name, because 12 differs from 7.
bool TLirvoSimpleObject::ShowEnglish() const {
  const int setting = Q6().NameLanguage;
  const int own = PrimaryLangId(FLocale);
  if (setting == -1) return true;
  if (setting == 0) return PrimaryLangId(GetUserDefaultLCID()) != own;
  const int chosen = PrimaryLangId(static_cast<TLocaleId>(setting));
  const bool domestic = own != kEnglish && own == chosen && chosen != kEnglish;
  return !domestic;
}

std::string TLirvoSimpleObject::GetHtmlLink() const {
  const TLirvoSimpleCollection* collection = OwnCollection();
  if (!collection) return TLirvoRootObject::GetHtmlLink();
  // The "../" leaves the folder of the page that holds the link, since each collection has its own
  // folder beside the others.
  return HtmlOwnLink(GetName(), "../" + collection->HtmlDirName() + "/" + GUIDToString(GetGUID()) + ".htm");
}

// The order GUID, English, domestic is the one Load expects and must change in both together. The
// locale is not part of this record, so after the base Load it is the user's default.
void TLirvoSimpleObject::Store(TQ6BinaryWriter& writer) const {
  writer.WriteGUID(GetGUID());
  writer.WriteWideString(FEngName);
  writer.WriteWideString(FDomName);
}

int TLirvoSimpleObject::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  // Without the null test, a null `oldObject` would match an object whose owner entry is missing.
  // Returning here also keeps unrelated objects away from SetOwner, which raises in the base.
  if (!oldObject || oldObject != GetOwner()) return 0;
  // A `newObject` that is not a TQ6Owner reaches SetOwner as nullptr and still counts as one
  // replacement.
  SetOwner(dynamic_cast<TQ6Owner*>(newObject));
  return 1;
}

TDateTime TLirvoSimpleObject::GetLastModified() const { return Q6().Clock().Now(); }

TQ6Owner* TLirvoSimpleObject::GetOwner() const { return GetOwnerByGUID(SystemOwnerGUID); }

void TLirvoSimpleObject::InitValues() {
  FEngName.clear();
  FDomName.clear();
  // During loading the GUID comes from the record, and Load creates one itself where the record
  // has none.
  if (!FLoading) CreateGUID();
  FLocale = GetUserDefaultLCID();
}

void TLirvoSimpleObject::SetLastModified(TDateTime /*date*/) {}

void TLirvoSimpleObject::SetLocale(TLocaleId locale) {
  // Zero is resolved before the comparison, so passing 0 to an object already at the user's
  // default sends no notification.
  if (locale == 0) locale = GetUserDefaultLCID();
  if (locale == FLocale) return;
  FLocale = locale;
  ObjectChanged();
}

void TLirvoSimpleObject::SetOwner(TQ6Owner* /*owner*/) { throw EQ6InternalError("TLirvoSimpleObject.SetOwner"); }

TLirvoSimpleCollection* TLirvoSimpleObject::OwnCollection() const { return nullptr; }

bool TLirvoSimpleObject::CanEdit() const { return true; }

bool TLirvoSimpleObject::CompareWith(const TLirvoSimpleObject* other, TQ6CustomHtmlWriter* writer) const {
  if (!other) {
    if (writer) writer->WritelnText(Tr("Vergleichsobjekt ist nicht definiert"));
    return false;
  }
  if (FDomName != other->FDomName) {
    WriteDifference(writer, "Namen", FDomName, other->FDomName);
    return false;
  }
  if (FEngName != other->FEngName) {
    WriteDifference(writer, "Englische Namen", FEngName, other->FEngName);
    return false;
  }
  if (FLocale != other->FLocale) {
    WriteDifference(writer, "Sprachen", GetLocaleString(FLocale, LOCALE_SLANGUAGE),
                  GetLocaleString(other->FLocale, LOCALE_SLANGUAGE));
    return false;
  }
  // This demands exactly the same class, which is stricter than IsReplaceableWith. After a true
  // answer a subclass may therefore take `other` to be of its own class.
  if (typeid(*this) != typeid(*other)) {
    WriteDifference(writer, "Objekttypen", std::string(ClassName()), std::string(other->ClassName()));
    return false;
  }
  // Two objects with different identities are different objects, however alike.
  if (GetGUID() != other->GetGUID()) {
    WriteDifference(writer, "Globale Identifizierer", GUIDToString(GetGUID()), GUIDToString(other->GetGUID()));
    return false;
  }
  return true;
}

// The answer depends on direction: with registered classes A and B, B derived from A, an A is
// replaceable with a B, but a B is not replaceable with an A.
bool TLirvoSimpleObject::IsReplaceableWith(const TLirvoSimpleObject* other) const {
  if (!other) return false;
  if (typeid(*other) == typeid(*this)) return true;
  // Only the registry knows this object's class as a type to test against.
  for (const TObjectClass& entry : ObjectClasses().Entries())
    if (entry.ClassName == ClassName() && entry.IsInstance && entry.IsInstance(*this))
      return entry.IsInstance(*other);
  return false;
}

// GetOwner may answer nullptr, so a null `item` has to be excluded or it would count as a link.
bool TLirvoSimpleObject::HasLinkTo(const TLirvoRootObject* item) const { return item && item == GetOwner(); }

void TLirvoSimpleObject::Load(TQ6BinaryReader& reader) {
  // Must precede InitValues, which would otherwise create a GUID. The flag stays set until
  // FinishLoading.
  FLoading = true;
  InitValues();
  const int version = reader.Version();
  // The layouts differ in string format and content: version 230 uses ReadString, version 225
  // reads the same fields with ReadShortString, and version 222 holds a single name.
  if (version >= 230) {
    FGUID = reader.ReadGUID();
    FEngName = reader.ReadString();
    FDomName = reader.ReadString();
  } else if (version >= 223) {
    FGUID = reader.ReadGUID();
    FEngName = reader.ReadShortString();
    FDomName = reader.ReadShortString();
  } else {
    FDomName = reader.ReadShortString();
    // With both names equal, GetName gives the same text whichever way ShowEnglish decides.
    FEngName = FDomName;
    CreateGUID();  // records this old carry no identity
  }
}

void TLirvoSimpleObject::ObjectChanged() {}

// ---- TLirvoSimpleCollection ---------------------------------------------------

TLirvoSimpleCollection::~TLirvoSimpleCollection() = default;

std::string TLirvoSimpleCollection::DefaultExt() const { return {}; }

std::string TLirvoSimpleCollection::HtmlDirName() const { return "defaultdir"; }

int TLirvoSimpleCollection::ChangeAllObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  return ChangeObjects(oldObject, newObject);
}

int TLirvoSimpleCollection::ChangeObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int count = 0;
  // Items that are not simple objects are passed over, and the loop goes on after a hit because
  // several objects may share one reference.
  for (const auto& item : Items())
    if (auto* object = dynamic_cast<TLirvoSimpleObject*>(item.get())) count += object->Change(oldObject, newObject);
  return count;
}

void TLirvoSimpleCollection::ListInUse(const TLirvoRootObject* object, bool /*directOnly*/,
                                       TQ6CustomHtmlWriter& writer) const {
  if (!object) return;
  writer.WritelnText(Bezeichnung());
  {
    TQ6HtmlTable table(writer);
    int number = 0;
    for (const auto& item : Items()) {
      const auto* user = dynamic_cast<const TLirvoSimpleObject*>(item.get());
      if (!user || !user->HasLinkTo(object)) continue;
      table.NewLine();
      // The number grows only for rows written: if the first and third of three items link to
      // `object`, they get 1 and 2.
      table.Field(++number, TQ6Align::xalLeft);
      table.Field(user->GetName());
    }
    table.Close();
  }
  writer.Writeln();
}

}  // namespace lirvo
