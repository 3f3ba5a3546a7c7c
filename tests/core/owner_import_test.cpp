/*
 * Checks how an owner record gets from the text of a registry export into the owner list. Export
 * and Line build the text, ParseRegistryOwner turns it into an optional record, and
 * ImportRegistryOwner and ImportRegistryFolder add or update the matching list entry. The parser
 * tests work on plain strings and need no program context. The import tests use the fixture, which
 * puts a fresh list with the default entries into the context before each test, so entry counts
 * are taken relative to that start.
 */
#include "core/owner_import.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/guid.h"
#include "core/owners.h"
#include "core/safe_file.h"
#include "core/ui_services.h"

#include "../temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo {
namespace {

constexpr const char* kUserId = "{0A0B0C0D-1111-2222-0102-030405060708}";
constexpr const char* kParentId = "{28269F20-E933-11D3-B41C-0080C88D3B6A}";  // the maker's institution

std::string Export(const std::vector<std::string>& valueLines, const std::string& before = "") {
  std::string text = "REGEDIT4\r\n\r\n" + before + "[HKEY_CURRENT_USER\\Software\\Sarnwerk\\lirvo\\system]\r\n";
  for (const std::string& line : valueLines) text += line + "\r\n";
  return text;
}

// Inserts the value as it stands, without escaping, so a caller who wants a quote or backslash in
// it has to pass the escaped form.
std::string Line(const std::string& key, const std::string& value) { return '"' + key + "\"=\"" + value + '"'; }

class OwnerImportTest : public ::testing::Test {
 protected:
  // ctx_ is a member and so exists before SetUp runs, which lets the list be placed in its context
  // here.
  void SetUp() override {
    (void)SetOwnerList(std::make_unique<TQ6Ownerlist>());
    OwnerList()->AddDefaultEntries();
  }
  THeadlessUI& UI() { return static_cast<THeadlessUI&>(Q6().UI()); }
  TScopedContext ctx_;
};

// The rows fix the order of the values: user has to come first, useracc has to be there, and email
// is looked for directly after it. With parent in the place of email the owner is still imported,
// but both fields stay empty. In the row without a header, substr(10) cuts off REGEDIT4 and its
// line end, 8 + 2 characters.
TEST(RegistryOwnerParse, TableOfFiles) {
  const struct {
    const char* Case;
    std::string Text;
    bool Imports;
    std::string EMail;
    std::string Parent;
  } kCases[] = {
      {"complete",
       Export({Line("user", "Eva Muster"), Line("userid", kUserId), Line("useracc", "1"), Line("email", "eva@x.de"),
               Line("parent", kParentId)}),
       true, "eva@x.de", kParentId},
      {"email line missing, parent in its place",
       Export({Line("user", "Eva Muster"), Line("userid", kUserId), Line("useracc", "1"), Line("parent", kParentId)}),
       true, "", ""},
      {"other values precede user",
       Export({Line("lastproject", "a.prd"), Line("user", "Eva Muster"), Line("userid", kUserId),
               Line("useracc", "1"), Line("email", "e"), Line("parent", "")}),
       false, "", ""},
      {"useracc missing", Export({Line("user", "Eva Muster"), Line("userid", kUserId)}), false, "", ""},
      {"no header", "REGEDIT5\r\n" + Export({}).substr(10), false, "", ""},
      {"no section", "REGEDIT4\r\n" + Line("user", "x") + "\r\n", false, "", ""},
      {"key in other case", Export({Line("User", "Eva"), Line("userid", kUserId), Line("useracc", "1")}), false, "",
       ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Case);
    const auto owner = ParseRegistryOwner(c.Text);
    // A wrong row ends the whole test here. The check below then skips rows that were rightly
    // refused, whose optional is empty and must not be dereferenced.
    ASSERT_EQ(owner.has_value(), c.Imports);
    if (!owner) continue;
    EXPECT_EQ(owner->User, "Eva Muster");
    EXPECT_EQ(owner->UserId, kUserId);
    EXPECT_EQ(owner->EMail, c.EMail);
    EXPECT_EQ(owner->Parent, c.Parent);
  }
}

TEST(RegistryOwnerParse, ResolvesBackslashAndQuoteEscapes) {
  // The raw strings hold the escapes as they stand in a file: an escaped quote must not end the
  // value, and a doubled backslash becomes a single one.
  const auto owner = ParseRegistryOwner(Export({Line("user", R"(Institut \"Nord\" \\ Abt. 2)"), Line("userid", kUserId),
                                                Line("useracc", "1"), Line("email", R"(a\\b@x.de)")}));
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->User, R"(Institut "Nord" \ Abt. 2)");
  EXPECT_EQ(owner->EMail, R"(a\b@x.de)");
}

TEST(RegistryOwnerParse, ReadsWindows1252AndLoneLineFeeds) {
  // The byte FC is ü in Windows-1252 and has to come out as the UTF-8 pair C3 BC.
  const auto owner = ParseRegistryOwner("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Sarnwerk\\lirvo\\system]\n"
                                        "\"user\"=\"J\xFCrgen\"\n\"userid\"=\"" +
                                        std::string(kUserId) + "\"\n\"useracc\"=\"\"\n");
  // An empty value in quotes still has its two quotes: present, not missing.
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->User, "J\xC3\xBCrgen");
}

TEST_F(OwnerImportTest, SameFileTwiceAddsThenUpdates) {
  test::TTempFolder folder;
  WriteFileAtomically(folder.Path() / "eva.reg",
                      Export({Line("user", "Eva Muster"), Line("userid", kUserId), Line("useracc", "1"),
                              Line("email", "eva@x.de"), Line("parent", kParentId)}));
  WriteFileAtomically(folder.Path() / "notes.txt", "REGEDIT4\r\n");
  ASSERT_TRUE(FolderHasRegistryFiles(folder.Path()));
  const int before = OwnerList()->Count();

  // The folder holds two files but the result is 1: notes.txt has the header, yet not the .reg
  // extension.
  EXPECT_EQ(ImportRegistryFolder(*OwnerList(), folder.Path()), 1);
  ASSERT_EQ(OwnerList()->Count(), before + 1);
  const TQ6Owner* eva = OwnerList()->FindOwner(StringToGUID(kUserId));
  ASSERT_NE(eva, nullptr);
  EXPECT_EQ(eva->EMail(), "eva@x.de");
  EXPECT_TRUE(SameOwnerGUID(eva->ParentGUID(), MakerOwnerGUID));
  EXPECT_EQ(UI().Texts().back(), "Importing Eva Muster");

  // The second time the entry is updated, e-mail included (an empty one too).
  WriteFileAtomically(folder.Path() / "eva.reg", Export({Line("user", "Eva Neu"), Line("userid", kUserId),
                                                         Line("useracc", "1"), Line("email", "")}));
  // An update counts as an import too, so the result is 1 again while the list does not grow. The
  // pointer eva is used again below, so updating and sorting must keep the entry object alive at
  // its address.
  EXPECT_EQ(ImportRegistryFolder(*OwnerList(), folder.Path()), 1);
  EXPECT_EQ(OwnerList()->Count(), before + 1);
  EXPECT_EQ(eva->Name(), "Eva Neu");
  EXPECT_EQ(eva->EMail(), "");
  EXPECT_EQ(UI().Texts().back(), "Updating user Eva Neu");
  // Sorted by name afterwards.
  for (int i = 1; i < OwnerList()->Count(); ++i)
    EXPECT_LE(OwnerList()->Owner(i - 1).Name(), OwnerList()->Owner(i).Name());
}

TEST_F(OwnerImportTest, WithoutParentTheEntryGoesBelowSystem) {
  ImportRegistryOwner(*OwnerList(), {"Ole", kUserId, "", ""});
  EXPECT_TRUE(SameOwnerGUID(OwnerList()->FindOwner(StringToGUID(kUserId))->ParentGUID(), SystemOwnerGUID));
}

TEST_F(OwnerImportTest, TheRootEntryIsNeverReplaced) {
  ImportRegistryOwner(*OwnerList(), {"Evil", GUIDToString(SystemOwnerGUID), "", ""});
  EXPECT_EQ(OwnerList()->RootOwner()->Name(), "System");
}

TEST_F(OwnerImportTest, AMalformedUserIdEndsTheImport) {
  // The text cannot be converted to a GUID, and the error reaches the caller instead of the record
  // being skipped.
  EXPECT_THROW(ImportRegistryOwner(*OwnerList(), {"Ole", "{nonsense}", "", ""}), EConvertError);
}

TEST(RegistryFolder, AFolderWithoutRegFilesHasNone) {
  test::TTempFolder folder;
  EXPECT_FALSE(FolderHasRegistryFiles(folder.Path()));
  // A folder that does not exist gives false as well, not an exception.
  EXPECT_FALSE(FolderHasRegistryFiles(folder.Path() / "missing"));
}

}  // namespace
}  // namespace lirvo
