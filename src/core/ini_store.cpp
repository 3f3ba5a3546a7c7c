#include "core/ini_store.h"

#include "core/safe_file.h"

#include <cstdint>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <sys/stat.h>

namespace lirvo {

namespace {

/// Settings files hold a few hundred lines; a larger one is no settings file.
constexpr std::uint64_t kMaxIniFileSize = std::uint64_t{64} << 20;

std::string Escape(const std::string& v) {
  std::string out;
  for (char c : v) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    char n = v[++i];
    out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
  }
  return out;
}

// A line is key '=' value, and the first '=' ends the key; a line that starts
// with ';' is a comment, one in brackets a section. The characters a key
// cannot hold as they are (every '=', a ';' or '[' at its start, line breaks)
// are written as '=', a backslash and a marker: the character itself, 'N' for
// a line feed, 'R' for a carriage return (key "a=b" gives the line "a=\=b=...").
// Escape starts a value's backslash only as "\\", "\n" or "\r", so no line of
// a file written before keys were escaped goes on with its key this way: such
// files read as they always did.
std::string EscapeKey(const std::string& k) {
  std::string out;
  for (std::size_t i = 0; i < k.size(); ++i) {
    const char c = k[i];
    if (c == '=' || (i == 0 && (c == ';' || c == '['))) {
      out += "=\\";
      out += c;
    } else if (c == '\n') {
      out += "=\\N";
    } else if (c == '\r') {
      out += "=\\R";
    } else {
      out += c;
    }
  }
  return out;
}

/// True when `rest` (what follows an '=' of a line) goes on with the key: a
/// backslash and a marker, which no escaped value starts with.
bool ContinuesKey(std::string_view rest) {
  return rest.size() >= 2 && rest[0] == '\\' && rest[1] != '\\' && rest[1] != 'n' && rest[1] != 'r';
}

/// Splits a line into its key, unescaped, and the escaped value that follows
/// the '=' after it; nullopt for a line without '='. A line whose key escapes
/// break off without a closing '=' is split at its first '=' as before.
std::optional<std::pair<std::string, std::string_view>> SplitLine(std::string_view line) {
  auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string key(line.substr(0, eq));
  std::string_view rest = line.substr(eq + 1);
  while (ContinuesKey(rest)) {
    const char marker = rest[1];
    key += marker == 'N' ? '\n' : marker == 'R' ? '\r' : marker;
    rest.remove_prefix(2);
    eq = rest.find('=');
    if (eq == std::string_view::npos) {
      const auto first = line.find('=');
      return std::pair{std::string(line.substr(0, first)), line.substr(first + 1)};
    }
    key += rest.substr(0, eq);
    rest.remove_prefix(eq + 1);
  }
  return std::pair{std::move(key), rest};
}

/// The holds alive and the number of the outermost one.
int gHolds = 0;
unsigned long long gHoldNumber = 0;

}  // namespace

TIniStore::THold::THold() {
  if (gHolds++ == 0) ++gHoldNumber;
}

TIniStore::THold::~THold() { --gHolds; }

TIniStore::TIniStore(std::filesystem::path file) : FFile(std::move(file)) { Reload(true); }

std::optional<TIniStore::TFileStamp> TIniStore::Stamp() const {
  // One stat per access: values are read at every access, so this is hot.
  struct stat st {};
  if (::stat(FFile.c_str(), &st) != 0) return std::nullopt;
  return TFileStamp{st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size, st.st_ino};
}

void TIniStore::Reload(bool force) {
  if (!force && FLoaded && gHolds > 0 && FCheckedInHold == gHoldNumber) return;
  if (gHolds > 0) FCheckedInHold = gHoldNumber;
  auto stamp = Stamp();
  if (!stamp) {
    if (force || FLoaded) {
      FData.clear();
      ++FGeneration;
    }
    FLoaded = false;
    return;
  }
  if (!force && FLoaded && *stamp == FStamp) return;
  FData.clear();
  ++FGeneration;
  // A fixed limit: the largest-file setting lives in a file of this kind.
  std::istringstream in(ReadWholeFile(FFile, kMaxIniFileSize));
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      FData[section];
      continue;
    }
    auto entry = SplitLine(line);
    if (!entry) continue;
    FData[section][std::move(entry->first)] = Unescape(std::string(entry->second));
  }
  FStamp = *stamp;
  FLoaded = true;
}

void TIniStore::Save() {
  std::ostringstream out;
  for (const auto& [section, keys] : FData) {
    out << '[' << section << "]\n";
    for (const auto& [k, v] : keys) out << EscapeKey(k) << '=' << Escape(v) << '\n';
    out << '\n';
  }
  std::filesystem::create_directories(FFile.parent_path());
  WriteFileAtomically(FFile, out.str());
  FStamp = Stamp().value_or(TFileStamp{});
  FLoaded = true;
}

std::optional<std::string> TIniStore::Read(const std::string& section, const std::string& key) {
  Reload(false);
  auto s = FData.find(section);
  if (s == FData.end()) return std::nullopt;
  auto k = s->second.find(key);
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

void TIniStore::Write(const std::string& section, const std::string& key, const std::string& value) {
  WriteAll({{{section, key}, value}});
}

void TIniStore::WriteAll(const std::map<std::pair<std::string, std::string>, std::string>& values) {
  Reload(true);
  bool changed = false;
  for (const auto& [sk, v] : values) {
    const auto [slot, added] = FData[sk.first].try_emplace(sk.second, v);
    if (!added && slot->second == v) continue;
    slot->second = v;
    changed = true;
  }
  // Settings written at every load (the last project's name) mostly stay the same.
  if (!changed) return;
  ++FGeneration;
  Save();
}

bool TIniStore::SectionExists(const std::string& section) {
  Reload(false);
  return FData.count(section) > 0;
}

void TIniStore::EraseSection(const std::string& section) {
  Reload(true);
  if (FData.erase(section)) {
    ++FGeneration;
    Save();
  }
}

std::map<std::string, std::string> TIniStore::ReadSection(const std::string& section) {
  Reload(false);
  auto s = FData.find(section);
  return s == FData.end() ? std::map<std::string, std::string>{} : s->second;
}

}  // namespace lirvo
