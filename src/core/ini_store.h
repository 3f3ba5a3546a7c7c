/// A per-user key/value store in an INI file: sections of case-sensitive keys
/// whose values are all strings (the registry's REG_SZ). Keys and values may
/// hold any character, '=' and line breaks included.
#ifndef CORE_INI_STORE_H
#define CORE_INI_STORE_H

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace lirvo {

class TIniStore {
 public:
  /// Reads the file when it exists; a missing file is an empty store.
  explicit TIniStore(std::filesystem::path file);

  /// The stored value, re-read from disk when another program changed the file.
  std::optional<std::string> Read(const std::string& section, const std::string& key);
  /// Writes one value at once: re-reads the file, sets the value, saves atomically,
  /// so that values other programs wrote meanwhile survive. A value that is
  /// stored already leaves the file as it is.
  void Write(const std::string& section, const std::string& key, const std::string& value);
  /// Writes several values in one save, with the same merge.
  void WriteAll(const std::map<std::pair<std::string, std::string>, std::string>& values);
  bool SectionExists(const std::string& section);
  void EraseSection(const std::string& section);
  /// The keys of a section in file order.
  std::map<std::string, std::string> ReadSection(const std::string& section);

  const std::filesystem::path& File() const { return FFile; }

  /// A number that changes whenever a value may have changed (the file was
  /// read again, a value written or erased): what is worked out of the
  /// values stays good while it stays the same. Looks at the file as Read does.
  unsigned long long Generation() {
    Reload(false);
    return FGeneration;
  }

  /// While one lives, every store looks at its file on disk only once (at
  /// its first read) instead of at every read: a long operation that reads
  /// the same values for thousands of objects (a project load) sees the
  /// settings as they were when it began. Writes still merge with the file.
  /// Holds nest; the model's thread only.
  class [[nodiscard]] THold {
   public:
    THold();
    ~THold();
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;
  };

 private:
  using TSection = std::map<std::string, std::string>;
  /// What tells that another program rewrote the file.
  struct TFileStamp {
    long long Seconds = 0, Nanoseconds = 0, Size = 0;
    unsigned long long Inode = 0;
    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
  };
  std::optional<TFileStamp> Stamp() const;
  void Reload(bool force);
  void Save();

  std::filesystem::path FFile;
  std::map<std::string, TSection> FData;
  TFileStamp FStamp;
  bool FLoaded = false;
  unsigned long long FGeneration = 0;
  /// The hold in which the file was last looked at (0: none).
  unsigned long long FCheckedInHold = 0;
};

}  // namespace lirvo

#endif
