/// Importing owner entries from registry export files ("REGEDIT4" text files
/// holding the settings section of one user of the old Windows program).
#ifndef CORE_OWNER_IMPORT_H
#define CORE_OWNER_IMPORT_H

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

class TQ6Ownerlist;

/// The values of one registry export file that the import uses.
struct TRegistryOwner {
  std::string User;
  std::string UserId;
  std::string EMail;   ///< empty when the line is missing
  std::string Parent;  ///< empty when the line is missing
};

/// Reads the owner of the registry export `text` (Windows-1252, any line
/// ends): the first line must be "REGEDIT4"; the five lines after the
/// section "[HKEY_CURRENT_USER\Software\Sarnwerk\lirvo\system]" must be
/// "user", "userid", "useracc", "email" and "parent" in this order, each
/// `"key"="value"`, with the escapes `\\` and `\"` of the value resolved.
/// nullopt when the header, the section, or one of "user", "userid" and
/// "useracc" is missing; a missing "email" or "parent" gives an empty value.
std::optional<TRegistryOwner> ParseRegistryOwner(std::string_view text);

/// Takes `owner` into `list`: an entry with its GUID takes the name and the
/// e-mail address ("Updating user " + name), otherwise a new entry is added
/// below the named parent, or below "System" without one ("Importing " +
/// name). The root entry "System" is never changed. Raises EConvertError for
/// a user id or parent that is no GUID.
void ImportRegistryOwner(TQ6Ownerlist& list, const TRegistryOwner& owner);

/// Imports every "*.reg" file of `folder` (in the order of the file system),
/// then sorts the list by name. Answers the number of files that held an
/// owner. Raises the first error (a file that cannot be read, a bad GUID),
/// which ends the import.
int ImportRegistryFolder(TQ6Ownerlist& list, const std::filesystem::path& folder);

/// True when `folder` holds at least one "*.reg" file.
bool FolderHasRegistryFiles(const std::filesystem::path& folder);

}  // namespace lirvo

#endif
