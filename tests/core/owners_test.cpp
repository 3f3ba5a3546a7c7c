/*
 * Pins down the owner list: its file format, how it is loaded at start-up, and how entries are
 * found and related to each other. Body and WriteFile assemble owner files by hand, so the tests
 * can use old record forms and damaged data that StoreToFile would not write. The fixture gives
 * its tests a context with an empty list and a folder of their own; messages and answers pass
 * through the headless UI, where tests read or script them. LoadOwnerList and the free
 * GetOwnerByGUID work on the context's list, while local TQ6Ownerlist objects read files back
 * independently.
 */
#include "core/owners.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/part_file.h"
#include "core/safe_file.h"
#include "core/settings.h"
#include "core/ui_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

constexpr TGUID kUserGUID{0x0A0B0C0D, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr TGUID kPersonGUID{0x50000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr TGUID kOtherInstGUID{0x50000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
constexpr TGUID kCycleA{0x50000003, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};
constexpr TGUID kCycleB{0x50000004, 0, 0, {0, 0, 0, 0, 0, 0, 0, 4}};
// Must stay out of every list until a test adds it, since the lookups rely on it being unknown.
constexpr TGUID kUnknownGUID{0x7777AAAA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 9}};

/// One entry as a test writes it into a hand-made file.
struct TEntry {
  TGUID guid;
  TGUID parent;
  std::string name;
  std::string email;
};

/// A file body in the newest record form, or in the old one (up to version 233).
/// `declared` replaces the true count in the file's counts.
std::string Body(const std::vector<TEntry>& entries, bool oldForm, std::optional<std::int16_t> declared = {}) {
  // A declared count changes just the three numbers at the front; the entries written below stay
  // the same, so count and data can be made to disagree.
  const std::int16_t count = declared.value_or(static_cast<std::int16_t>(entries.size()));
  TQ6MemoryBinaryWriter w;
  w.WriteInt16(kTagTQ6Ownerlist);
  w.WriteInt16(count);
  w.WriteInt16(count);
  w.WriteInt16(static_cast<std::int16_t>(count / 2));
  for (const auto& e : entries) {
    w.WriteInt16(kTagTQ6Owner);
    w.WriteGUID(e.guid);
    // The old form has the name as a short string, then the e-mail, and the parent last. The new
    // form puts the parent directly after the entry's GUID.
    if (oldForm) {
      w.WriteShortString(e.name);
      w.WriteWideString(e.email);
      w.WriteGUID(e.parent);
    } else {
      // Eight wide strings follow the parent, with the name first and the e-mail seventh. The
      // other six stay empty but have to be written, because the reader expects all of them.
      w.WriteGUID(e.parent);
      for (const std::string& text : {e.name, std::string(), std::string(), std::string(), std::string(),
                                      std::string(), e.email, std::string()})
        w.WriteWideString(text);
    }
  }
  return w.Data();
}

class OwnersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)SetOwnerList(std::make_unique<TQ6Ownerlist>());
    // MakeTempFile supplies an unused name. A file of that name has to go first, or no folder
    // could be created in its place.
    dir_ = MakeTempFile("owners");
    std::filesystem::remove(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  THeadlessUI& UI() { return static_cast<THeadlessUI&>(Q6().UI()); }
  /// The context's owner list, empty at the start of each test.
  TQ6Ownerlist& Owners() { return *OwnerList(); }
  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
  // The version goes into the header alone. The caller has to pass a body in the record form that
  // belongs to it, unless a mismatch is what the test wants.
  std::filesystem::path WriteFile(const std::string& name, int version, const std::string& body) {
    auto file = Path(name);
    WriteFileAtomically(file, MakeFileHeader(version, "test") + body);
    return file;
  }
  bool AnyMessageContains(const std::string& part) {
    // Taking one copy makes sure that begin and end below belong to the same vector.
    auto texts = UI().Texts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != t.npos; });
  }

  TScopedContext ctx_;
  std::filesystem::path dir_;
};

// --- Owner file --------------------------------------------------------------

TEST_F(OwnersTest, NewestFormRoundTripKeepsEveryFieldAndEveryByte) {
  // Every text field gets its own value, so two fields swapped in the writer or reader would show
  // up after loading.
  auto& person = Owners().AddOwner(kPersonGUID, MakerOwnerGUID, "Zoë Ørsted", "zoe@example.org");
  person.SetAddress("Hauptstraße 1");
  person.SetTown("Köln");
  person.SetCountry("DE");
  person.SetPhone("+49 221 0");
  person.SetFax("+49 221 1");
  person.SetUrl("https://example.org/\xF0\x9D\x84\x9E");  // a character outside the BMP (surrogate pair)
  Owners().AddDefaultEntries();
  ASSERT_EQ(Owners().Count(), 5);

  const auto first = Path("a.q6o");
  Owners().StoreToFile(first);
  // A successful store clears the modified flag that adding the entries had set.
  EXPECT_FALSE(Owners().Modified());

  // The counts after the header: n, n again and n div 2.
  TQ6BinaryFileReader raw(first);
  EXPECT_EQ(raw.ReadInt16(), kTagTQ6Ownerlist);
  EXPECT_EQ(raw.ReadInt16(), 5);
  EXPECT_EQ(raw.ReadInt16(), 5);
  EXPECT_EQ(raw.ReadInt16(), 2);

  TQ6Ownerlist back;
  back.LoadFromFile(first);
  ASSERT_EQ(back.Count(), 5);
  const TQ6Owner* read = back.FindOwner(kPersonGUID);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Name(), "Zoë Ørsted");
  EXPECT_EQ(read->Address(), "Hauptstraße 1");
  EXPECT_EQ(read->Town(), "Köln");
  EXPECT_EQ(read->Country(), "DE");
  EXPECT_EQ(read->Phone(), "+49 221 0");
  EXPECT_EQ(read->Fax(), "+49 221 1");
  EXPECT_EQ(read->EMail(), "zoe@example.org");
  EXPECT_EQ(read->Url(), "https://example.org/\xF0\x9D\x84\x9E");
  EXPECT_EQ(read->ParentGUID(), MakerOwnerGUID);
  // Storing and loading keep the order of the entries; neither of them sorts.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(back.Owner(i).GetGUID(), Owners().Owner(i).GetGUID()) << i;

  const auto second = Path("b.q6o");
  back.StoreToFile(second);
  // The comparison covers the header as well, so nothing that differs from one store to the next
  // may be written into it.
  EXPECT_EQ(ReadWholeFile(second), ReadWholeFile(first));
}

TEST_F(OwnersTest, RecordFormFollowsTheFileVersion) {
  const std::vector<TEntry> entries{
      {SystemOwnerGUID, SystemOwnerGUID, "System", ""},
      {kPersonGUID, MakerOwnerGUID, "Jürgen Weiß", "jw@example.org"},
  };
  struct TCase {
    int version;
    bool oldForm;
  };
  // 233 is the last version with the old form and 234 the first with the new one; 130 and 243 lie
  // further away on either side.
  for (const TCase c : {TCase{130, true}, TCase{233, true}, TCase{234, false}, TCase{243, false}}) {
    SCOPED_TRACE(c.version);
    const auto file = WriteFile("v.q6o", c.version, Body(entries, c.oldForm));
    TQ6Ownerlist list;
    // Set beforehand so that the check after loading proves that LoadFromFile resets the flag.
    list.SetModified(true);
    list.LoadFromFile(file);
    EXPECT_FALSE(list.Modified());
    ASSERT_EQ(list.Count(), 2);
    const TQ6Owner& person = list.Owner(1);
    EXPECT_EQ(person.GetGUID(), kPersonGUID);
    EXPECT_EQ(person.Name(), "Jürgen Weiß");
    EXPECT_EQ(person.EMail(), "jw@example.org");
    EXPECT_EQ(person.ParentGUID(), MakerOwnerGUID);
    EXPECT_EQ(list.RootOwner(), &list.Owner(0));

    // Whatever was read, the newest form is written, and it reads back the same.
    const auto rewritten = Path("new.q6o");
    list.StoreToFile(rewritten);
    TQ6Ownerlist again;
    again.LoadFromFile(rewritten);
    EXPECT_EQ(TQ6BinaryFileReader(rewritten).Version(), kQ6FileVersion);
    EXPECT_EQ(again.Owner(1).Name(), "Jürgen Weiß");
    EXPECT_EQ(again.Owner(1).EMail(), "jw@example.org");
    EXPECT_EQ(again.Owner(1).ParentGUID(), MakerOwnerGUID);
  }
}

// Compares byte for byte, so a change to the default entries or to the written format also needs a
// new shipped file. LIRVO_DATA_DIR_BUILD has to be defined by the build.
TEST_F(OwnersTest, ShippedOwnerFileIsWhatTheProgramWritesForTheDefaults) {
  const std::filesystem::path shipped = std::filesystem::path(LIRVO_DATA_DIR_BUILD) / kOwnerFileName;
  ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;

  ctx_->MakerMode = true;
  TQ6Ownerlist defaults;
  defaults.AddDefaultEntries();
  const auto written = Path("defaults.q6o");
  defaults.StoreToFile(written);
  EXPECT_EQ(ReadWholeFile(written), ReadWholeFile(shipped));

  TQ6Ownerlist read;
  read.LoadFromFile(shipped);
  // The defaults stand in the order in which they were added, not sorted by name. All four have
  // System as their parent, System itself included.
  ASSERT_EQ(read.Count(), 4);
  const std::vector<std::pair<TGUID, std::string>> expected{{SystemOwnerGUID, "System"},
                                                            {MakerOwnerGUID, "Sarnwerk Institut"},
                                                            {GuestOwnerGUID, "Gast"},
                                                            {OldGuestOwnerGUID, "Gast-alt"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(read.Owner(i).GetGUID(), expected[static_cast<std::size_t>(i)].first) << i;
    EXPECT_EQ(read.Owner(i).Name(), expected[static_cast<std::size_t>(i)].second) << i;
    EXPECT_EQ(read.Owner(i).ParentGUID(), SystemOwnerGUID) << i;
  }
  // The fallback is the code's answer, never an entry of the shipped list.
  EXPECT_EQ(read.FindOwner(FallbackOwnerGUID), nullptr);
}

TEST_F(OwnersTest, DamagedFilesAreRefusedNamingFileAndValueAndLeaveTheListAsItWas) {
  const std::vector<TEntry> two{{SystemOwnerGUID, SystemOwnerGUID, "System", ""},
                                {kPersonGUID, SystemOwnerGUID, "P", "p@x"}};
  const std::string good = Body(two, false);
  std::string wrongListTag = good;
  wrongListTag[0] = 0x01;
  std::string wrongEntryTag = good;
  wrongEntryTag[8] = 0x05;  // the first entry's tag follows the four Int16
  struct TCase {
    const char* what;
    std::string body;
    std::string expected;
  };
  // The wrong entry tag shows which bytes were read: 20997 is 0x5205, where 05 is the low byte
  // changed above, stored first, and 52 is the untouched high byte of kTagTQ6Owner. In the file
  // cut short the last three bytes belong to the second record, and the message counts entries
  // from 1.
  const std::vector<TCase> cases{
      {"wrong list tag", wrongListTag, "Corrupted owner file "},
      {"negative count", Body(two, false, -3), "owner count -3"},
      {"count beyond the data", Body(two, false, 30000), "owner count 30000"},
      {"wrong entry tag", wrongEntryTag, "class tag 20997"},
      {"cut short", good.substr(0, good.size() - 3), "entry 2: unexpected end of file"},
      {"no body at all", std::string(), "Corrupted owner file "},
  };
  // This entry must survive every failed load below. If loading emptied the list before the file
  // had been read completely, the count would drop to 0.
  Owners().AddOwner(kUserGUID, SystemOwnerGUID, "kept", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = WriteFile("bad.q6o", kQ6FileVersion, c.body);
    try {
      Owners().LoadFromFile(file);
      // Records the failure without throwing, so the remaining cases still run. An exception of a
      // type other than EQ6Error would leave the test.
      ADD_FAILURE() << "no error";
    } catch (const EQ6Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    ASSERT_EQ(Owners().Count(), 1);
    EXPECT_EQ(Owners().Owner(0).Name(), "kept");
  }
}

TEST_F(OwnersTest, WriteErrorIsReportedAndTheListStaysModified) {
  Owners().AddDefaultEntries();
  ASSERT_TRUE(Owners().Modified());
  // WriteToFile reports the failure through the UI and returns false instead of throwing, and it
  // does not create the missing folder. The flag has to stay set, because the changes have not
  // reached a file.
  EXPECT_FALSE(Owners().WriteToFile(Path("missing-folder") / kOwnerFileName));
  EXPECT_TRUE(Owners().Modified());
  ASSERT_EQ(UI().Records().size(), 1u);
  // rfind with position 0 can match only at the start of the text, so this checks the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(UI().Records()[0].text.rfind("Schreibfehler\r\n", 0), 0u) << UI().Records()[0].text;
}

// --- Start-up ----------------------------------------------------------------

TEST_F(OwnersTest, WithoutAnOwnerFileTheDefaultsAndTheUserAreSortedByName) {
  Q6().Settings().SetUserId(kUserGUID);
  Q6().Settings().SetUserName("Anna");
  // Neither of the two files exists, so loading goes past both places and creates the defaults.
  const TOwnerFileLocations where{Path("user/lirvo.q6o"), Path("install/lirvo.q6o")};

  LoadOwnerList(where);  // the headless answer to "save?" is No
  TQ6Ownerlist& list = *OwnerList();
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.Owner(i).Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Gast", "Gast-alt", "Sarnwerk Institut", "System"}));

  // The user comes from the settings, not from a file: LoadOwnerList adds an entry below System,
  // makes it the active user and sets both rights flags.
  const TQ6Owner* user = list.ActUser();
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->GetGUID(), kUserGUID);
  EXPECT_EQ(user->ParentGUID(), SystemOwnerGUID);
  EXPECT_TRUE(user->IsOwner());
  EXPECT_TRUE(user->IsReviewer());
  EXPECT_TRUE(user->BelongsTo(list.RootOwner()));
  EXPECT_EQ(UI().Texts(), (std::vector<std::string>{"Missing owner list\r\nCreating default entries",
                                                    "Save newly created owner list ?"}));
  EXPECT_FALSE(std::filesystem::exists(where.UserFile));

  // Saving on Yes writes the user's file (its folder created), without the user.
  UI().Clear();
  UI().ScriptAnswers({TMsgResult::Yes});
  LoadOwnerList(where);
  ASSERT_TRUE(std::filesystem::exists(where.UserFile));
  TQ6Ownerlist saved;
  saved.LoadFromFile(where.UserFile);
  // Five entries were in memory after the first load, but the file gets just the four defaults.
  // The user is added again from the settings at the next load.
  EXPECT_EQ(saved.Count(), 4);
  EXPECT_EQ(saved.FindOwner(kUserGUID), nullptr);
}

TEST_F(OwnersTest, CurrentUserWithAKnownIdRenamesThatEntry) {
  TQ6Ownerlist file;
  file.AddDefaultEntries();
  file.AddOwner(kUserGUID, MakerOwnerGUID, "Old name", "old@example.org");
  // The second place is an empty path; the user's file can be read, so nothing else is needed.
  const TOwnerFileLocations where{Path("lirvo.q6o"), {}};
  file.StoreToFile(where.UserFile);
  Q6().Settings().SetUserId(kUserGUID);
  Q6().Settings().SetUserName("New name");

  LoadOwnerList(where);
  TQ6Ownerlist& list = *OwnerList();
  // Still five, the four defaults and the user: the known id leads to the existing entry, and no
  // second one is added.
  EXPECT_EQ(list.Count(), 5);
  TQ6Owner* user = list.FindOwner(kUserGUID);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(list.ActUser(), user);
  EXPECT_EQ(user->Name(), "New name");  // the settings win
  EXPECT_EQ(user->EMail(), "old@example.org");
  EXPECT_EQ(user->ParentGUID(), MakerOwnerGUID);  // only the name changes
  EXPECT_TRUE(user->IsOwner());
  EXPECT_TRUE(user->IsReviewer());
  EXPECT_FALSE(list.Modified());  // renaming the user is no edit of the list
  EXPECT_TRUE(UI().Texts().empty());
}

TEST_F(OwnersTest, DamagedOwnerFilesFallBackToTheNextFileAndThenToTheDefaults) {
  const std::string installBody = Body({{SystemOwnerGUID, SystemOwnerGUID, "System", ""},
                                        {kPersonGUID, SystemOwnerGUID, "Installed", ""}},
                                       false);
  const auto installed = WriteFile("install.q6o", kQ6FileVersion, installBody);
  // The body is the same as in the installed file, so the version number alone is the reason for
  // refusing it.
  const auto tooNew = WriteFile("user.q6o", 250, installBody);

  LoadOwnerList({tooNew, installed});
  EXPECT_NE(OwnerList()->FindOwner(kPersonGUID), nullptr);
  ASSERT_EQ(UI().Texts().size(), 1u);
  EXPECT_TRUE(AnyMessageContains(tooNew.string())) << UI().Texts()[0];
  EXPECT_TRUE(AnyMessageContains("newer Lirvo Version")) << UI().Texts()[0];

  // Both damaged: the defaults, no question about saving over the user's file.
  UI().Clear();
  const auto corrupt = WriteFile("corrupt.q6o", kQ6FileVersion, "xx");
  // Two refused files give two messages and no question, unlike the case where no file exists at
  // all.
  LoadOwnerList({tooNew, corrupt});
  EXPECT_EQ(OwnerList()->Count(), 4);  // the defaults; the unset user id renames the guest
  EXPECT_NE(OwnerList()->RootOwner(), nullptr);
  EXPECT_EQ(UI().Records().size(), 2u);
  for (const auto& r : UI().Records()) EXPECT_FALSE(r.question) << r.text;
  EXPECT_TRUE(AnyMessageContains("Corrupted owner file " + corrupt.string()));
}

// --- Lookups and hierarchy ---------------------------------------------------

TEST_F(OwnersTest, GetOwnerByGUIDFallsBackOnlyWhenTheListHasAFallbackEntry) {
  Owners().AddDefaultEntries();
  EXPECT_EQ(GetOwnerByGUID(MakerOwnerGUID), Owners().FindOwner(MakerOwnerGUID));
  // Without a fallback entry an unknown GUID gives no owner, and GetOwnerName shows the GUID's
  // text in place of a name.
  EXPECT_EQ(GetOwnerByGUID(kUnknownGUID), nullptr);
  EXPECT_EQ(Owners().GetOwnerName(kUnknownGUID), GUIDToString(kUnknownGUID));
  EXPECT_EQ(Owners().GetOwnerName(GuestOwnerGUID), "Gast");

  // From here on GetOwnerByGUID answers unknown GUIDs with this entry, while FindOwner keeps
  // returning null for them. The reference is used after another AddOwner below, so adding entries
  // must not move existing ones.
  TQ6Owner& fallback = Owners().AddOwner(FallbackOwnerGUID, SystemOwnerGUID, "Unbekannt", "");
  EXPECT_EQ(GetOwnerByGUID(kUnknownGUID), &fallback);
  EXPECT_EQ(Owners().GetOwnerName(kUnknownGUID), "Unbekannt");
  EXPECT_EQ(GetOwnerByGUID(MakerOwnerGUID), Owners().FindOwner(MakerOwnerGUID));
  EXPECT_EQ(Owners().FindOwner(kUnknownGUID), nullptr);

  // A new id is added as its own entry, never by renaming the fallback entry.
  TQ6Owner& added = Owners().AddOwner(kUnknownGUID, SystemOwnerGUID, "New", "");
  EXPECT_NE(&added, &fallback);
  EXPECT_EQ(fallback.Name(), "Unbekannt");
  EXPECT_EQ(GetOwnerByGUID(kUnknownGUID), &added);

  // Without a program-wide list nothing is found.
  auto previous = SetOwnerList(nullptr);
  EXPECT_EQ(GetOwnerByGUID(MakerOwnerGUID), nullptr);
  (void)SetOwnerList(std::move(previous));
}

TEST_F(OwnersTest, AFindScopeAnswersWhatTheListWouldFromMemoryUntilItEnds) {
  // More GUIDs than a scope remembers, asked in turns, present and absent:
  // every answer inside the scope is the list's own.
  Owners().AddDefaultEntries();
  // Five GUIDs here and twelve from the loop make 17. The loop adds an entry for even k alone, so
  // index 5 (k = 0) is present and index 6 (k = 1) is absent.
  std::vector<TGUID> guids{SystemOwnerGUID, MakerOwnerGUID, GuestOwnerGUID, OldGuestOwnerGUID, kUnknownGUID};
  for (std::uint32_t k = 0; k < 12; ++k) {
    const TGUID guid{0x60000000 + k, 0, 0, {0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(k)}};
    guids.push_back(guid);
    if (k % 2 == 0) Owners().AddOwner(guid, SystemOwnerGUID, "Person " + std::to_string(k), "");
  }
  // The expected answers are collected before a scope exists, so they come from the list itself.
  std::vector<TQ6Owner*> expected;
  for (const TGUID& guid : guids) expected.push_back(Owners().FindOwner(guid));
  EXPECT_EQ(expected[4], nullptr);
  EXPECT_NE(expected[5], nullptr);
  EXPECT_EQ(expected[6], nullptr);
  {
    const TOwnerFindScope scope(&Owners());
    // The third pass steps by 3 modulo 17, giving 0, 3, 6, 9, 12, 15, 1 and so on. It reaches each
    // index once because 17 is not divisible by 3; keep that in mind when adding GUIDs.
    for (int pass = 0; pass < 3; ++pass)
      for (std::size_t i = 0; i < guids.size(); ++i) {
        // Forwards, backwards and every third: the remembered ones change.
        const std::size_t at = pass == 1 ? guids.size() - 1 - i : pass == 2 ? (3 * i) % guids.size() : i;
        SCOPED_TRACE(GUIDToString(guids[at]));
        EXPECT_EQ(Owners().FindOwner(guids[at]), expected[at]);
      }
    // The fallback is looked for after the GUID itself, through the scope.
    EXPECT_EQ(Owners().GetOwnerByGUID(kUnknownGUID), nullptr);
    {
      // Scopes may be nested over the same list, and the outer one has to go on answering
      // correctly after the inner one has ended.
      const TOwnerFindScope inner(&Owners());
      EXPECT_EQ(Owners().FindOwner(MakerOwnerGUID), expected[1]);
    }
    EXPECT_EQ(Owners().FindOwner(MakerOwnerGUID), expected[1]);
  }
  // Once the scope ends, the list answers for itself: an entry added now
  // is found although the scope had remembered its GUID as absent.
  TQ6Owner& added = Owners().AddOwner(kUnknownGUID, SystemOwnerGUID, "Neu", "");
  EXPECT_EQ(Owners().FindOwner(kUnknownGUID), &added);
  // A scope over no list remembers nothing and hinders nothing.
  const TOwnerFindScope none(nullptr);
  EXPECT_EQ(Owners().FindOwner(kUnknownGUID), &added);
}

TEST_F(OwnersTest, GuestNameWithoutAGuestEntry) {
  Owners().AddOwner(SystemOwnerGUID, SystemOwnerGUID, "System", "");
  // The null GUID stands for the guest, so its name is Gast even without an entry, where another
  // unknown GUID would give its own text.
  EXPECT_EQ(Owners().GetOwnerName(NullGUID), "Gast");
  EXPECT_EQ(Owners().GetOwnerName(SystemOwnerGUID), "System");
}

TEST_F(OwnersTest, BelongsToWalksUpToTheRootAndNoFurther) {
  Owners().AddDefaultEntries();
  TQ6Owner& person = Owners().AddOwner(kPersonGUID, MakerOwnerGUID, "Person", "p@x");
  TQ6Owner& other = Owners().AddOwner(kOtherInstGUID, SystemOwnerGUID, "Other institution", "");
  TQ6Owner& maker = *Owners().FindOwner(MakerOwnerGUID);
  TQ6Owner& root = *Owners().RootOwner();

  // The walk starts at the entry itself, so an entry belongs to itself, and then goes from the
  // person to the maker to the root. The root is its own parent, which is where the walk has to
  // stop.
  EXPECT_TRUE(person.BelongsTo(&person));
  EXPECT_TRUE(person.BelongsTo(&maker));
  EXPECT_TRUE(person.BelongsTo(&root));
  EXPECT_FALSE(person.BelongsTo(&other));
  EXPECT_FALSE(person.BelongsTo(nullptr));
  EXPECT_TRUE(root.BelongsTo(&root));
  EXPECT_FALSE(root.BelongsTo(&maker));
  EXPECT_EQ(person.ParentName(), "Sarnwerk Institut");
  EXPECT_EQ(root.ParentName(), "System");

  // The guest has the null GUID but a real parent.
  TQ6Owner& guest = *Owners().FindOwner(GuestOwnerGUID);
  EXPECT_TRUE(guest.BelongsTo(&root));
  EXPECT_FALSE(guest.BelongsTo(&maker));
}

TEST_F(OwnersTest, ParentCycleInADamagedFileEndsTheWalk) {
  const auto file = WriteFile("cycle.q6o", kQ6FileVersion,
                              Body({{SystemOwnerGUID, SystemOwnerGUID, "System", ""},
                                    {kCycleA, kCycleB, "A", ""},
                                    {kCycleB, kCycleA, "B", ""},
                                    {kPersonGUID, kPersonGUID, "Own parent", ""},
                                    {kOtherInstGUID, kCycleA, "Below the cycle", ""}},
                                   false));
  // Loading accepts parents that form a cycle, so it is the walk in BelongsTo that has to end by
  // itself.
  Owners().LoadFromFile(file);
  const TQ6Owner& a = *Owners().FindOwner(kCycleA);
  const TQ6Owner& b = *Owners().FindOwner(kCycleB);
  const TQ6Owner& self = *Owners().FindOwner(kPersonGUID);
  const TQ6Owner& below = *Owners().FindOwner(kOtherInstGUID);
  const TQ6Owner* root = Owners().RootOwner();

  EXPECT_TRUE(a.BelongsTo(&b));
  EXPECT_TRUE(b.BelongsTo(&a));
  // The walk goes from this entry to A and then to B, so B is found before anything repeats. The
  // root is not on that path, and the answer for it below is false, not an endless loop.
  EXPECT_TRUE(below.BelongsTo(&b));
  EXPECT_FALSE(a.BelongsTo(root));
  EXPECT_FALSE(below.BelongsTo(root));
  EXPECT_FALSE(self.BelongsTo(root));
  EXPECT_TRUE(self.BelongsTo(&self));

  // With a fallback entry an unknown parent leads there, and still ends.
  Owners().AddOwner(FallbackOwnerGUID, kUnknownGUID, "Unbekannt", "");
  // The unknown parent resolves to the fallback entry again, which makes it its own parent without
  // being the root.
  EXPECT_FALSE(Owners().FindOwner(FallbackOwnerGUID)->BelongsTo(root));
}

TEST_F(OwnersTest, TextSettersMarkTheListModifiedFlagsDoNot) {
  TQ6Owner& entry = Owners().AddOwner(kPersonGUID, SystemOwnerGUID, "P", "");
  // Starts from a cleared flag, so that a later true can come only from the calls that follow.
  Owners().SetModified(false);
  entry.SetIsOwner(true);
  entry.SetIsReviewer(true);
  // Setting the parent by GUID leaves the flag alone, while SetParent further down sets it, even
  // when it is given null.
  entry.SetParentGUID(MakerOwnerGUID);
  EXPECT_FALSE(Owners().Modified());
  entry.SetTown("Bonn");
  EXPECT_TRUE(Owners().Modified());
  Owners().SetModified(false);
  entry.SetParent(nullptr);
  EXPECT_TRUE(Owners().Modified());
  EXPECT_TRUE(entry.ParentGUID().IsNull());
  EXPECT_EQ(entry.Parent(), nullptr);
}

// The guest entry carries the null GUID, so a guest does not count as the same owner even when
// compared with itself.
TEST(OwnerRights, SameOwnerGUIDNeverMatchesTheNullGUID) {
  EXPECT_TRUE(SameOwnerGUID(MakerOwnerGUID, MakerOwnerGUID));
  EXPECT_FALSE(SameOwnerGUID(MakerOwnerGUID, SystemOwnerGUID));
  EXPECT_FALSE(SameOwnerGUID(NullGUID, NullGUID));
  EXPECT_FALSE(SameOwnerGUID(NullGUID, MakerOwnerGUID));
}

}  // namespace
}  // namespace lirvo
