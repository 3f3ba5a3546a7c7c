#include "core/owner_import.h"

#include "core/context.h"
#include "core/guid.h"
#include "core/owners.h"
#include "core/safe_file.h"
#include "core/text_encoding.h"
#include "core/ui_services.h"
#include "core/utilities.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <vector>

namespace lirvo {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kSection = "[HKEY_CURRENT_USER\\Software\\Sarnwerk\\lirvo\\system]";

/// The lines of `text`, split at CR LF, LF or CR.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

/// A registry string value without its quotes: `\\` stands for a backslash,
/// `\"` for a quote; any other backslash stays as it is.
std::string Unescape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == '\\' || value[i + 1] == '"')) ++i;
    out += value[i];
  }
  return out;
}

/// The value of the line `"key"="value"`; nullopt for another key, a line
/// without "=", or a value without its two quotes.
std::optional<std::string> ValueOf(std::string_view line, std::string_view key) {
  line = TrimText(line);
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string quotedKey = '"' + std::string(key) + '"';
  if (line.substr(0, equals) != quotedKey) return std::nullopt;
  const std::string_view quoted = line.substr(equals + 1);
  if (quoted.size() < 2) return std::nullopt;
  return Unescape(quoted.substr(1, quoted.size() - 2));
}

bool HasRegExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".reg";
}

}  // namespace

std::optional<TRegistryOwner> ParseRegistryOwner(std::string_view text) {
  const std::string utf8 = Cp1252ToUtf8(text);
  const std::vector<std::string_view> lines = LinesOf(utf8);
  if (lines.empty() || TrimText(lines[0]) != kHeader) return std::nullopt;
  std::size_t at = 1;
  while (at < lines.size() && TrimText(lines[at]) != kSection) ++at;
  if (at >= lines.size()) return std::nullopt;
  ++at;

  constexpr std::array<std::string_view, 5> kKeys{"user", "userid", "useracc", "email", "parent"};
  std::array<std::optional<std::string>, 5> values;
  for (std::size_t k = 0; k < kKeys.size(); ++k) {
    // Once a required value is missing the file is dropped; no more lines are read.
    if (k > 0 && k <= 3 && !values[k - 1]) break;
    if (at < lines.size()) values[k] = ValueOf(lines[at++], kKeys[k]);
  }
  if (!values[0] || !values[1] || !values[2]) return std::nullopt;
  return TRegistryOwner{*values[0], *values[1], values[3].value_or(std::string()), values[4].value_or(std::string())};
}

void ImportRegistryOwner(TQ6Ownerlist& list, const TRegistryOwner& owner) {
  const TGUID guid = StringToGUID(owner.UserId);
  // "System" is the root of the tree; an export of a user cannot replace it.
  if (SameOwnerGUID(guid, SystemOwnerGUID)) return;
  if (TQ6Owner* entry = list.FindOwner(guid)) {
    entry->SetName(owner.User);
    entry->SetEMail(owner.EMail);
    Q6().UI().ShowMessage("Updating user " + owner.User);
    return;
  }
  const TGUID parent = owner.Parent.empty() ? SystemOwnerGUID : StringToGUID(owner.Parent);
  list.AddOwner(guid, parent, owner.User, owner.EMail);
  Q6().UI().ShowMessage("Importing " + owner.User);
}

int ImportRegistryFolder(TQ6Ownerlist& list, const std::filesystem::path& folder) {
  int imported = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    if (!item.is_regular_file() || !HasRegExtension(item.path())) continue;
    const auto owner = ParseRegistryOwner(ReadWholeFile(item.path()));
    if (!owner) continue;
    ImportRegistryOwner(list, *owner);
    ++imported;
  }
  list.ReSort();
  return imported;
}

bool FolderHasRegistryFiles(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(folder, error))
    if (item.is_regular_file() && HasRegExtension(item.path())) return true;
  return false;
}

}  // namespace lirvo
