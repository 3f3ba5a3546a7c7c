/// Project part files and the other files of the binary format: the 256-byte
/// text header that names the format version, the reader that checks it, the
/// writer that writes it, and the helpers that name a project's part files.
#ifndef CORE_PART_FILE_H
#define CORE_PART_FILE_H

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/file_state.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace lirvo {

class TAtomicFile;

/// Size of the text header at the start of every file of the binary format.
inline constexpr std::size_t kQ6FileHeaderSize = 256;

/// The maker's creator line when the setting "system"/"makercreator" is unset
/// (27 characters, as header readers of old have seen it).
inline constexpr const char* kDefaultMakerCreator = "Sarnwerk Lirvo Data Edition";

/// The 256-byte header block: "Lirvo File: Generic", "Version: " with the version
/// as d.dd, the creator (UTF-8 in, Windows-1252 out), each line ended by CR LF,
/// then ^Z; the text is cut at 255 bytes and the block filled with zeros.
std::string MakeFileHeader(int version, const std::string& creator);

/// The creator line files are written with: the settings' user name, or in
/// maker mode the setting "system"/"makercreator" (default kDefaultMakerCreator).
std::string HeaderCreator();

/// Reader of a file of the binary format. The whole file is read into memory;
/// the header is checked and reading starts right after it.
class TQ6BinaryFileReader : public TQ6BinaryReader {
 public:
  /// Opens and checks the file. Raises EQ6Error naming the file when it cannot
  /// be read, its header is shorter than 256 bytes or its version is no number;
  /// EAbort "Kann Datei nicht öffnen" (translated) for a version below 130 or no
  /// version at all; EAbort "Error: File is from newer Lirvo Version" above 243.
  /// With `record`, it receives what was read (see ReadRegularFile).
  explicit TQ6BinaryFileReader(const std::filesystem::path& file, TFileRecord* record = nullptr);
  /// The same, owned by the caller.
  [[nodiscard]] static std::unique_ptr<TQ6BinaryFileReader> Open(const std::filesystem::path& file,
                                                                 TFileRecord* record = nullptr);

  /// The header's version (130..243).
  std::int16_t Version() const override { return FVersion; }
  /// The header's creator line (UTF-8) without trailing control characters, but
  /// never shorter than one character: an empty creator line reads as "\r".
  const std::string& Creator() const { return FCreator; }

 private:
  std::string FCreator;
  std::int16_t FVersion = 0;
};

/// Writer of a file of the binary format; the header is written on construction.
/// The bytes go to a temporary file beside the target: the target is replaced
/// only by Commit, and a writer destroyed uncommitted leaves it as it was.
class TQ6FileWriter : public TQ6BinaryWriter {
 public:
  /// With `askOverwrite` and an existing file, asks "Datei '%s' vorhanden, soll
  /// sie überschrieben werden ?" (OK/Cancel); Cancel raises EAbort and nothing is
  /// written. A file that cannot be created raises EQ6Error naming it.
  TQ6FileWriter(const std::filesystem::path& file, bool askOverwrite);
  ~TQ6FileWriter() override;

  /// Flushes everything to disk without touching the target (a project save
  /// flushes all its parts before it renames any).
  void Flush();
  /// Flushes and puts the file in place of the target. Writing after it is an
  /// internal error.
  void Commit();
  /// Flushes and closes the temporary file without renaming it (a save of
  /// several files renames them through its journal, see TSaveJournal).
  void Close();
  /// The temporary file the bytes went to.
  const std::filesystem::path& TempPath() const;
  /// The temporary file was renamed or is left to the journal: the writer
  /// does not remove it when it goes.
  void Adopted();
  /// The bytes in the temporary file.
  std::size_t Size() const;

 protected:
  void WriteBytes(const void* data, std::size_t count) override;

 private:
  std::unique_ptr<TAtomicFile> FFile;
};

/// The folder and base file name (no extension) of the current project, which
/// only the project layer knows; it installs its answer here when it
/// registers its classes.
class IProjectBaseName {
 public:
  virtual ~IProjectBaseName() = default;
  /// Empty while no project is loaded.
  virtual std::string ProjectBaseName() const = 0;
};
/// Installs the base-name answer of the current context (nullptr removes it).
void InstallProjectBaseName(std::unique_ptr<IProjectBaseName> answer);
/// Folder and base file name (no extension) of the loaded project, from which
/// every part file is named; empty when no project is loaded or no answer is
/// installed.
std::string GetProjectBaseName();

/// The part file's name: base + extension, or with `backup` base + ".~" + the
/// extension without its point, at most three characters (".q6s" -> ".~q6s").
std::string ProjectPartFileName(const std::string& baseName, const std::string& extension, bool backup);

/// While one lives, every part file opened through OpenProjectPartFile is
/// recorded from the bytes read and the file they were read from (see
/// RecordReadFile): a project load keeps what each part it read held,
/// without reading any a second time. One made while another lives takes
/// its place until it goes.
class TPartReadRecords {
 public:
  TPartReadRecords();
  ~TPartReadRecords();
  TPartReadRecords(const TPartReadRecords&) = delete;
  TPartReadRecords& operator=(const TPartReadRecords&) = delete;

  /// `file` was read as `record` says (a later read of it replaces it).
  void Add(const std::filesystem::path& file, const TFileRecord& record);
  /// What the read of `file` found; nullptr when it was not read.
  const TFileRecord* Find(const std::filesystem::path& file) const;

 private:
  TPartReadRecords* FPrevious;
  std::map<std::filesystem::path, TFileRecord> FRecords;
};

/// Opens a part file of the project. An empty `baseName` means the project base
/// name; when that is empty too, answers nullptr without a message. A missing
/// file answers nullptr after the error message "Datei '%s' nicht vorhanden "
/// (translated, %s the part's display name), unless `quiet`. Header and read
/// errors of an existing file pass to the caller (see TQ6BinaryFileReader); the
/// part read is added to the TPartReadRecords that lives, if any; a
/// part that is a symbolic link leading out of the project's folder raises
/// EFileAccessError naming it.
[[nodiscard]] std::unique_ptr<TQ6BinaryFileReader> OpenProjectPartFile(const std::string& extension,
                                                                       const std::string& displayName, bool quiet,
                                                                       const std::string& baseName = {},
                                                                       bool backup = false);

/// A new unique empty file "q6….htm" in the user's temporary folder, for HTML
/// reports without a file name; the caller owns (and eventually removes) it.
std::string GetTempHtmlFileName();

}  // namespace lirvo

#endif
