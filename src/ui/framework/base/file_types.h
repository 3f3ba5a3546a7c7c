/// The registration of the project file types with the desktop: a shared
/// MIME package and a .desktop entry in the user's data folder
/// ($XDG_DATA_HOME/mime/packages, $XDG_DATA_HOME/applications).
#ifndef UI_FRAMEWORK_BASE_FILE_TYPES_H
#define UI_FRAMEWORK_BASE_FILE_TYPES_H

#include <filesystem>
#include <string>
#include <vector>

namespace lirvo {

/// One registered file type.
struct TFileType {
  std::string Extension;  ///< with the dot: ".prd"
  std::string MimeType;   ///< "application/x-lirvo-products"
  std::string Comment;    ///< the description the desktop shows (translated)
  bool Opens;             ///< the program opens it (the owner file it does not)
};

/// The program's file types, the extensions of processes and scenarios in
/// their current form.
std::vector<TFileType> LirvoFileTypes();

/// The files a registration writes below `dataHome`.
std::filesystem::path MimePackageFile(const std::filesystem::path& dataHome);
std::filesystem::path DesktopEntryFile(const std::filesystem::path& dataHome);

/// The MIME package text for `types` (a shared-mime-info XML document).
std::string MimePackageText(const std::vector<TFileType>& types);
/// The desktop entry that opens the types that `Opens` with `program`.
std::string DesktopEntryText(const std::vector<TFileType>& types, const std::filesystem::path& program);

/// True when the MIME package exists below `dataHome`.
bool FileTypesRegistered(const std::filesystem::path& dataHome);
/// Writes both files (each replaced atomically; the same text again when
/// registered already). Raises EQ6Error naming the file that cannot be written.
void RegisterFileTypes(const std::filesystem::path& dataHome, const std::filesystem::path& program);
/// Removes both files; nothing when they are missing.
void UnregisterFileTypes(const std::filesystem::path& dataHome);

/// $XDG_DATA_HOME (default ~/.local/share).
std::filesystem::path DesktopDataHome();

}  // namespace lirvo

#endif
