#include "core/ini_store.h"

#include "core/safe_file.h"

#include <sstream>
#include <sys/stat.h>

namespace lirvo {

namespace {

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

// Keys may hold any character but '=' and line breaks; sections any but ']'.
std::string EscapeKey(const std::string& k) {
  std::string out;
  for (char c : k) out += (c == '=' || c == '\n' || c == '\r') ? '_' : c;
  return out;
}

}  // namespace

TIniStore::TIniStore(std::filesystem::path file) : FFile(std::move(file)) { Reload(true); }

std::optional<TIniStore::TFileStamp> TIniStore::Stamp() const {
  // One stat per access: values are read at every access, so this is hot.
  struct stat st {};
  if (::stat(FFile.c_str(), &st) != 0) return std::nullopt;
  return TFileStamp{st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size, st.st_ino};
}

void TIniStore::Reload(bool force) {
  auto stamp = Stamp();
  if (!stamp) {
    if (force || FLoaded) FData.clear();
    FLoaded = false;
    return;
  }
  if (!force && FLoaded && *stamp == FStamp) return;
  FData.clear();
  std::istringstream in(ReadWholeFile(FFile));
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      FData[section];
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    FData[section][line.substr(0, eq)] = Unescape(line.substr(eq + 1));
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
  for (const auto& [sk, v] : values) FData[sk.first][sk.second] = v;
  Save();
}

bool TIniStore::SectionExists(const std::string& section) {
  Reload(false);
  return FData.count(section) > 0;
}

void TIniStore::EraseSection(const std::string& section) {
  Reload(true);
  if (FData.erase(section)) Save();
}

std::map<std::string, std::string> TIniStore::ReadSection(const std::string& section) {
  Reload(false);
  auto s = FData.find(section);
  return s == FData.end() ? std::map<std::string, std::string>{} : s->second;
}

}  // namespace lirvo
