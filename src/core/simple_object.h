/// The simple object (a named, persistent item with a domestic and an English
/// name and the locale of its data, and the simple record that starts every
/// object record) and the simple collection that every collection derives from.
#ifndef CORE_SIMPLE_OBJECT_H
#define CORE_SIMPLE_OBJECT_H

#include "core/clock.h"
#include "core/lirvo_list.h"
#include "core/root_object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lirvo {

class TLirvoSimpleCollection;
class TQ6BinaryReader;
class TQ6CustomHtmlWriter;
class TQ6Owner;

/// A locale id (Windows LCID: primary language in the low 10 bits).
using TLocaleId = std::uint32_t;

/// A named, persistent item of the model.
///
/// Life cycle: a new object is constructed plainly (through the class
/// registry) and then FinishCreation (which runs InitValues); a loaded object
/// is constructed plainly, then Load (which sets Loading and runs InitValues
/// itself), then FinishLoading.
///
/// Derived classes extend Load and Store by calling the parent's first and
/// then reading or writing their own fields; Load branches on reader.Version().
class TLirvoSimpleObject : public TLirvoRootObject {
 public:
  ~TLirvoSimpleObject() override;

  /// Runs InitValues for a new object.
  void FinishCreation();
  /// Ends loading (Loading becomes false).
  void FinishLoading() { FLoading = false; }
  /// True while the object is being loaded.
  bool Loading() const { return FLoading; }

  const std::string& EngName() const { return FEngName; }
  const std::string& DomName() const { return FDomName; }
  /// A name longer than a file holds (kMaxNameUnits) raises EInvalidValue.
  void SetEngName(const std::string& name);
  void SetDomName(const std::string& name);
  /// The domestic and English names and the locale, as a new object gets
  /// them from a new-name dialog.
  void SetNames(const std::string& domName, const std::string& engName, TLocaleId locale);
  /// The locale of the data.
  TLocaleId Locale() const { return FLocale; }

  /// EngName when ShowEnglish, else DomName.
  std::string GetName() const override;
  /// Whether the English name is shown, by the context's NameLanguage: -1
  /// always; 0 when the user's default language differs from the object's; a
  /// locale id L: unless the object's language is not English, equals L's and L's
  /// is not English.
  bool ShowEnglish() const;
  /// An anchor to the object's page in the HTML export: "../" + HtmlDirName of
  /// the own collection + "/" + GUID text + ".htm" around the escaped name; the
  /// root object's link when the object has no own collection.
  std::string GetHtmlLink() const override;
  /// Writes the simple record: GUID, English and domestic name as wide strings.
  void Store(TQ6BinaryWriter& writer) const override;

  // Virtual operations of simple objects, in their original order.

  /// Replaces `oldObject` by `newObject` where the object refers to it; the
  /// number of replacements. The base replaces its owner (an owner entry).
  virtual int Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject);
  /// The object's picture as an HTML fragment.
  virtual std::string GetImageTag() const = 0;
  /// Date of the last change; the base keeps none and answers now.
  virtual TDateTime GetLastModified() const;
  /// The owner-list entry of the object's owner; the base answers the root
  /// entry "System" (nullptr when the owner list lacks it). Borrowed.
  virtual TQ6Owner* GetOwner() const;
  /// Empties both names, gives the object a new GUID unless it is loading, and
  /// sets the locale to the user's default.
  virtual void InitValues();
  /// Sets the date of the last change; no effect in the base.
  virtual void SetLastModified(TDateTime date);
  /// Sets the locale (0 = the user's default) and notifies when it changed.
  virtual void SetLocale(TLocaleId locale);
  /// Sets the owner; the base has none and raises EQ6InternalError
  /// "TLirvoSimpleObject.SetOwner".
  virtual void SetOwner(TQ6Owner* owner);
  /// The collection objects of this class live in; nullptr in the base and
  /// while that collection is not loaded. Borrowed.
  virtual TLirvoSimpleCollection* OwnCollection() const;
  /// Whether the current user may edit the object; true in the base.
  virtual bool CanEdit() const;
  /// Compares with `other`; true when equal. The difference found is written
  /// as one line to `writer` (when given) with the translated "Unterschiedliche
  /// %s '%s' und '%s'"; the first difference ends the comparison. Objects with
  /// different GUIDs never compare equal. Subclasses compare their own fields
  /// after a true inherited answer.
  virtual bool CompareWith(const TLirvoSimpleObject* other, TQ6CustomHtmlWriter* writer) const;
  /// True when `other` is an instance of this object's class or of a class
  /// derived from it (unregistered classes: of exactly this class); false for none.
  virtual bool IsReplaceableWith(const TLirvoSimpleObject* other) const;
  /// True when the object refers to `item`; the base: when it is the owner entry.
  virtual bool HasLinkTo(const TLirvoRootObject* item) const;
  /// Reads the object's record by reader.Version(): sets Loading, runs
  /// InitValues, then the simple record (up to version 222 only the domestic
  /// name: the object keeps a new GUID and the English name equals it).
  virtual void Load(TQ6BinaryReader& reader);
  /// Called at the end of every setter; nothing in the base.
  virtual void ObjectChanged();

 protected:
  TLirvoSimpleObject() = default;

  /// Stores the locale without notification.
  void SetLocaleDirect(TLocaleId locale) { FLocale = locale; }

 private:
  bool FLoading = false;
  std::string FEngName;
  std::string FDomName;
  TLocaleId FLocale = 0;
};

/// Base of every collection of simple objects: class-level answers (file
/// extension, HTML folder) and the replacement of references in all objects.
class TLirvoSimpleCollection : public TLirvoList {
 public:
  ~TLirvoSimpleCollection() override;

  /// The part file's extension with its point; empty in the base.
  virtual std::string DefaultExt() const;
  /// The folder of the objects' pages in the HTML export; "defaultdir" in the base.
  virtual std::string HtmlDirName() const;
  /// Replaces references everywhere this collection is responsible for; the
  /// base: ChangeObjects. Answers the number of replacements.
  virtual int ChangeAllObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject);
  /// Change on every simple object of the collection; the sum of their counts.
  virtual int ChangeObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject);
  /// A new object for this collection, not yet added; nullptr when the user
  /// cancelled or the collection makes none. `filter` is for derived classes.
  [[nodiscard]] virtual std::unique_ptr<TLirvoSimpleObject> MakeNewLirvoObject(int filter) = 0;
  /// Writes where `object` is used: the display name as a line, a table with a
  /// running number and the name of every object of this collection that links
  /// to it, then an empty line; nothing for none. `directOnly` is for
  /// collections that also ask others.
  virtual void ListInUse(const TLirvoRootObject* object, bool directOnly, TQ6CustomHtmlWriter& writer) const;

 protected:
  TLirvoSimpleCollection() = default;
};

}  // namespace lirvo

#endif
