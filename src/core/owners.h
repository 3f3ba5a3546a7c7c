/// Owners: the persons and institutions that enter and review data, the
/// program-wide owner list they form, its file "lirvo.q6o", and the start-up
/// routine that loads it and makes sure the current user is part of it.
#ifndef CORE_OWNERS_H
#define CORE_OWNERS_H

#include "core/class_tags.h"
#include "core/guid.h"
#include "core/lirvo_list.h"
#include "core/root_object.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace lirvo {

class TQ6CustomHtmlWriter;

class TQ6BinaryReader;
class TQ6BinaryWriter;
class TOwnerFindScope;

/// The root entry "System"; its parent is itself.
inline constexpr TGUID SystemOwnerGUID{0x28269F2B, 0xE933, 0x11D3, {0xB4, 0x1C, 0x00, 0x80, 0xC8, 0x8D, 0x3B, 0x6A}};
/// The maker's institution, below the root entry.
inline constexpr TGUID MakerOwnerGUID{0x28269F20, 0xE933, 0x11D3, {0xB4, 0x1C, 0x00, 0x80, 0xC8, 0x8D, 0x3B, 0x6A}};
/// The guest entry "Gast": the null GUID.
inline constexpr TGUID GuestOwnerGUID = NullGUID;
/// The entry "Gast-alt", the guest of older data.
inline constexpr TGUID OldGuestOwnerGUID{0x28269F28, 0xE933, 0x11D3, {0xB4, 0x1C, 0x00, 0x80, 0xC8, 0x8D, 0x3B, 0x6A}};
/// The entry GetOwnerByGUID answers for a GUID it does not know, when a list
/// holds one (the shipped list does not: every unknown owner would resolve).
inline constexpr TGUID FallbackOwnerGUID{0xFA9A7D71, 0x17EE, 0x40BF, {0xA8, 0x19, 0x05, 0xA2, 0xDD, 0x2E, 0x8E, 0x82}};

/// The owner file's name, in the user and in the install data folder.
inline constexpr const char* kOwnerFileName = "lirvo.q6o";

/// True when `a` and `b` are the same GUID and not the null GUID: the match of
/// the edit-rights checks, which never grants anything to an unset owner or
/// reviewer.
bool SameOwnerGUID(const TGUID& a, const TGUID& b);

/// One person or institution of the owner list. Entries form a hierarchy
/// through their parent GUID (a person below an institution, institutions
/// below the root entry "System").
class TQ6Owner : public TLirvoRootObject {
  LIRVO_CLASS_NAME(TQ6Owner)
  LIRVO_CLASS_TAG(kTagTQ6Owner)

 public:
  /// Empty texts, null GUID and null parent, neither owner nor reviewer.
  TQ6Owner();
  ~TQ6Owner() override;

  /// The name as shown: the built-in guest entry keeps its German name in the
  /// owner file and shows it in the language of the interface.
  std::string GetName() const override;

  // Texts; each setter also marks the program-wide owner list modified.
  const std::string& Name() const { return FName; }
  void SetName(const std::string& value);
  const std::string& Address() const { return FAddress; }
  void SetAddress(const std::string& value);
  const std::string& Town() const { return FTown; }
  void SetTown(const std::string& value);
  const std::string& Country() const { return FCountry; }
  void SetCountry(const std::string& value);
  const std::string& Phone() const { return FPhone; }
  void SetPhone(const std::string& value);
  const std::string& Fax() const { return FFax; }
  void SetFax(const std::string& value);
  const std::string& EMail() const { return FEMail; }
  void SetEMail(const std::string& value);
  const std::string& Url() const { return FUrl; }
  void SetUrl(const std::string& value);

  // Flags and parent, written directly (no modified mark).
  bool IsOwner() const { return FIsOwner; }
  void SetIsOwner(bool value) { FIsOwner = value; }
  bool IsReviewer() const { return FIsReviewer; }
  void SetIsReviewer(bool value) { FIsReviewer = value; }
  const TGUID& ParentGUID() const { return FParentGUID; }
  void SetParentGUID(const TGUID& value) { FParentGUID = value; }

  /// The parent entry, looked up in the program-wide owner list (with its
  /// fallback entry); nullptr for the null parent GUID, without a list, or when
  /// the list has neither the parent nor a fallback entry. Borrowed.
  TQ6Owner* Parent() const;
  /// Sets the parent GUID to `parent`'s (null for nullptr) and marks the
  /// program-wide owner list modified.
  void SetParent(const TQ6Owner* parent);
  /// The parent's name; empty for the null parent GUID or a parent not found.
  std::string ParentName() const;

  /// True when this entry is `other` or lies below it: the walk goes up through
  /// the parents and stops at the root entry "System" (whose parent is itself).
  /// False for nullptr. A parent cycle in damaged data ends the walk (false).
  bool BelongsTo(const TQ6Owner* other) const;

  /// The entry's page: the name as a level-2 heading; a line each for the
  /// address, town, country, phone and fax that are not empty; the e-mail as
  /// a "mailto:" link and the URL as a link (as plain text when it is no
  /// address a page may link to), each when not empty; then a row
  /// "Organisation" with the parent's name unless the parent is none or the
  /// root entry. Every data text is escaped.
  void EnumProperties(TQ6CustomHtmlWriter& writer) const;

  /// The record in its newest form: GUID, parent GUID, then name, address,
  /// town, country, phone, fax, e-mail and URL as wide texts.
  void Store(TQ6BinaryWriter& writer) const override;
  /// Reads the record in the form of the reader's version: from 234 on as
  /// Store writes it; up to 233 GUID, name (short string), e-mail (wide text)
  /// and parent GUID. A read past the end leaves the reader's flag set for the
  /// caller to check. Marks nothing modified.
  void ReadRecord(TQ6BinaryReader& reader);

 private:
  friend class TQ6Ownerlist;  // renames an entry without marking the list modified

  void SetText(std::string& field, const std::string& value);

  std::string FName;
  std::string FAddress;
  std::string FTown;
  std::string FCountry;
  std::string FPhone;
  std::string FFax;
  std::string FEMail;
  std::string FUrl;
  bool FIsOwner = false;
  bool FIsReviewer = false;
  TGUID FParentGUID;
};

/// The owning list of owner entries with GUID lookup and the owner file.
class TQ6Ownerlist : public TLirvoList {
  LIRVO_CLASS_NAME(TQ6Ownerlist)
  LIRVO_CLASS_TAG(kTagTQ6Ownerlist)

 public:
  TQ6Ownerlist();
  ~TQ6Ownerlist() override;

  /// "Nutzer".
  std::string BezeichnungSource() const override;
  /// "users".
  std::string DefTableName() const override;
  /// 1.
  int NumberBitmaps() const override;

  /// Takes ownership of `owner` (not null), appends it and returns it.
  TQ6Owner& Add(std::unique_ptr<TQ6Owner> owner);
  /// The entry at `index`; ERangeError when out of range, EQ6InternalError when
  /// another kind of object was put there through the base class. Borrowed.
  TQ6Owner& Owner(int index) const;

  /// The entry with `guid`; otherwise the entry with FallbackOwnerGUID;
  /// otherwise nullptr. Borrowed.
  TQ6Owner* GetOwnerByGUID(const TGUID& guid) const;
  /// The entry with exactly `guid`, without fallback; nullptr when absent. Borrowed.
  TQ6Owner* FindOwner(const TGUID& guid) const;
  /// The name of the entry with `guid`; for the null GUID without an entry the
  /// translated "Gast"; else the fallback entry's name; else the GUID's text
  /// in braces.
  std::string GetOwnerName(const TGUID& guid) const;

  /// The root entry "System"; nullptr when the list lacks it. Borrowed.
  TQ6Owner* RootOwner() const;
  /// The entry of the current user (the settings' user id, through
  /// GetOwnerByGUID); nullptr when there is none. Looked up at every call, so
  /// it follows changes of the list and of the settings. EConvertError for a
  /// stored user id that is no GUID. Borrowed.
  TQ6Owner* ActUser() const;

  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }

  /// Replaces the contents by the entries of the owner file `file`, then clears
  /// Modified. Raises (and leaves the list as it was) on a file that cannot be
  /// read or has a bad header (the file reader's errors), on a wrong list tag
  /// (EQ6Error "Corrupted owner file " + file), on a count out of range, a wrong
  /// entry tag or a file cut short (EQ6Error naming the file and the value).
  void LoadFromFile(const std::filesystem::path& file);
  /// Writes the list to `file` (replacing it atomically, without asking) and
  /// clears Modified. Raises the writer's errors, or ERangeError for more
  /// entries than the file's Int16 count holds; the file stays as it was then.
  void StoreToFile(const std::filesystem::path& file);
  /// StoreToFile that reports a failure as "Schreibfehler" (translated), CR LF
  /// and the cause, and answers false; Modified then stays set.
  bool WriteToFile(const std::filesystem::path& file);

  /// When an entry with `guid` exists, replaces only its name (the list is not
  /// marked modified) and returns it; otherwise appends a new entry with these
  /// values, marks the list modified and returns it.
  TQ6Owner& AddOwner(const TGUID& guid, const TGUID& parent, const std::string& name, const std::string& email);
  /// A user's removal of the entry at `index`: freed and the list marked
  /// modified. The objects that named the entry keep its GUID.
  void RemoveOwner(int index);
  /// Adds, in this order: "System" (its own parent), the maker's institution
  /// below it, "Gast" (the null GUID) and "Gast-alt" below the root.
  void AddDefaultEntries();
  /// Adds or renames the current user (the settings' user id and name, below
  /// "System", no e-mail) and makes it owner and reviewer. Returns the entry.
  /// EConvertError for a stored user id that is no GUID.
  TQ6Owner& AddCurrentUser();

 private:
  friend class TOwnerFindScope;

  void WriteBody(TQ6BinaryWriter& writer) const;
  /// FindOwner without a scope's memory.
  TQ6Owner* LookUpOwner(const TGUID& guid) const;

  bool FModified = false;
  mutable TOwnerFindScope* FFindScope = nullptr;  ///< the innermost live scope over this list
};

/// While one lives, FindOwner of its list answers a GUID it was asked before
/// from memory: for a pass over every object of a collection (the check and
/// the update before a balance), whose objects name the same few owners
/// again and again. Nothing may add, remove or re-key an entry of the list
/// while the scope lives, and the scope must not outlive the list. Scopes
/// over one list nest: the innermost one serves.
class TOwnerFindScope {
 public:
  /// A scope over `list`; over none (nothing remembered) for nullptr.
  explicit TOwnerFindScope(const TQ6Ownerlist* list);
  ~TOwnerFindScope();
  TOwnerFindScope(const TOwnerFindScope&) = delete;
  TOwnerFindScope& operator=(const TOwnerFindScope&) = delete;

 private:
  friend class TQ6Ownerlist;
  static constexpr std::size_t kRemembered = 8;

  TQ6Owner* FindOwner(const TGUID& guid);

  const TQ6Ownerlist* FList;
  TOwnerFindScope* FOuter = nullptr;
  /// The GUIDs asked for, each as its two halves: compared as two words
  /// (TGUID's own comparison goes field by field).
  std::array<std::array<std::uint64_t, 2>, kRemembered> FGUIDs{};
  std::array<TQ6Owner*, kRemembered> FOwners{};  ///< the answer for each GUID (nullptr: none)
  std::size_t FCount = 0;  ///< entries in use
  std::size_t FNext = 0;   ///< the entry the next new GUID replaces once all are in use
};

/// The program-wide owner list (the current context's); nullptr before
/// LoadOwnerList (or an installation), after FreeOwnerList and in a fresh
/// context. Borrowed.
TQ6Ownerlist* OwnerList();
/// Installs `list` (may be nullptr) as the program-wide owner list of the
/// current context and hands the previous one to the caller.
[[nodiscard]] std::unique_ptr<TQ6Ownerlist> SetOwnerList(std::unique_ptr<TQ6Ownerlist> list);
/// Frees the program-wide owner list without writing it.
void FreeOwnerList();
/// The entry with `guid` in the program-wide owner list (with its fallback);
/// nullptr without a list or entry. Borrowed.
TQ6Owner* GetOwnerByGUID(const TGUID& guid);

/// Where LoadOwnerList looks for the owner file: the user's own first, then
/// the one installed with the program. Saving goes to UserFile.
struct TOwnerFileLocations {
  std::filesystem::path UserFile;
  std::filesystem::path InstallFile;
};
/// UserDataDir()/lirvo.q6o and InstallDataDir()/lirvo.q6o of the current context.
TOwnerFileLocations DefaultOwnerFileLocations();

/// Creates the program-wide owner list (replacing any) from the first owner
/// file of `where` that loads. A file that exists but does not load is
/// reported and the next is tried. Without any file: the message "Missing
/// owner list\r\nCreating default entries", the default entries, and the
/// question "Save newly created owner list ?" (Yes writes UserFile, creating
/// its folder); a damaged file gives the default entries without the
/// question. Then the current user is added or renamed (a stored user id that
/// is no GUID is reported and skipped) and the list is sorted by name.
void LoadOwnerList(const TOwnerFileLocations& where);
/// LoadOwnerList at DefaultOwnerFileLocations().
void LoadOwnerList();

}  // namespace lirvo

#endif
