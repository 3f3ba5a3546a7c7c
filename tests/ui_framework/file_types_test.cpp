/*
 * Checks file type registration on a temporary home folder, and the MIME package and desktop entry
 * as plain strings. The first test compares snapshots of the folder, relative path to contents,
 * after registering, registering again and removing. The second passes one type list to both text
 * builders and searches the results.
 */
#include "ui/framework/base/file_types.h"

#include "core/context.h"
#include "core/safe_file.h"

#include "../temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace lirvo {
namespace {

/// Every file below `root` with its contents.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  // Relative keys keep the snapshot independent of the temporary folder's location. Folders are
  // skipped, so empty ones left after removal do not count.
  for (const auto& item : std::filesystem::recursive_directory_iterator(root))
    if (item.is_regular_file()) files[item.path().lexically_relative(root).string()] = ReadWholeFile(item.path());
  return files;
}

TEST(FileTypes, RegisteringTwiceGivesTheSameFilesAndRemovalLeavesNone) {
  TScopedContext context;
  test::TTempFolder home;
  // The space and the quotation marks make the registration cope with a path that needs quoting.
  const std::filesystem::path program = "/opt/my \"lirvo\"/bin/lirvo";
  EXPECT_FALSE(FileTypesRegistered(home.Path()));

  RegisterFileTypes(home.Path(), program);
  EXPECT_TRUE(FileTypesRegistered(home.Path()));
  const auto first = FilesBelow(home.Path());
  ASSERT_EQ(first.size(), 2u);
  RegisterFileTypes(home.Path(), program);
  EXPECT_EQ(FilesBelow(home.Path()), first);

  UnregisterFileTypes(home.Path());
  EXPECT_FALSE(FileTypesRegistered(home.Path()));
  EXPECT_TRUE(FilesBelow(home.Path()).empty());
  UnregisterFileTypes(home.Path());  // nothing left to remove: no error
}

TEST(FileTypes, PackageNamesEveryExtensionAndTheEntryOpensTheProjectTypes) {
  TScopedContext context;
  const auto types = LirvoFileTypes();
  ASSERT_EQ(types.size(), 13u);
  EXPECT_EQ(types[0].Extension, ".prd");
  EXPECT_EQ(types[1].Extension, ".prz");
  EXPECT_EQ(types[2].Extension, ".szn");
  EXPECT_EQ(types[0].Comment, "LIRVO Projekt (Produkte)");
  const std::string package = MimePackageText(types);
  for (const auto& type : types) EXPECT_NE(package.find("<glob pattern=\"*" + type.Extension + "\"/>"), std::string::npos);
  // Non-ASCII descriptions become character references.
  EXPECT_NE(package.find("&#214;konomische Kennwerte"), std::string::npos);

  const std::string entry = DesktopEntryText(types, "/opt/a b/lir$vo");
  // Unescaped from C++, the text holds two backslashes before the dollar sign: the entry's string
  // rules reduce them to one, which then escapes the dollar inside the quoted argument.
  EXPECT_NE(entry.find("Exec=\"/opt/a b/lir\\\\$vo\" %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("application/x-lirvo-products;"), std::string::npos);
  // The owner file is a type of its own, but the program does not open it.
  EXPECT_EQ(entry.find("application/x-lirvo-owners"), std::string::npos);
}

}  // namespace
}  // namespace lirvo
