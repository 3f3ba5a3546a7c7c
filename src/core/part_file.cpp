#include "core/part_file.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/safe_file.h"
#include "core/settings.h"
#include "core/text_encoding.h"
#include "core/translate.h"
#include "core/ui_services.h"

#include <algorithm>
#include <charconv>
#include <memory>

namespace lirvo {

namespace {

struct THeaderFields {
  std::int16_t Version = 0;
  std::string Creator;  // Windows-1252, trailing control characters removed
};

/// Parses the header text (the bytes before the first zero byte). The version is
/// the three digits of "d.dd" behind the first blank after "Version"; a CR before
/// that blank, or no "Version" at all, leaves it 0.
THeaderFields ParseHeaderText(const std::string& text, const std::string& fileName) {
  THeaderFields fields;
  std::size_t v = text.find("Version");
  if (v == std::string::npos) return fields;
  std::size_t blank = std::string::npos;
  for (std::size_t i = v + 1; i < text.size(); ++i) {
    if (text[i] == '\r') break;
    if (text[i] == ' ') {
      blank = i;
      break;
    }
  }
  if (blank == std::string::npos) return fields;

  std::string shown = text.substr(blank + 1, 4);
  std::string digits = shown;
  if (digits.size() >= 2) digits.erase(1, 1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fields.Version);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    throw EDamagedFileError(fileName, "version '" + Cp1252ToUtf8(shown) + "' in the header is no number");

  // The creator line starts behind "d.dd" CR LF and runs to the end of the text.
  std::size_t start = blank + 1 + 6;
  if (start < text.size()) fields.Creator = text.substr(start);
  while (fields.Creator.size() > 1 && static_cast<unsigned char>(fields.Creator.back()) < 27)
    fields.Creator.pop_back();
  return fields;
}

/// The part-read records that take what the part files read now held.
struct TPartReadRecordsPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Core;
  TPartReadRecords* Current = nullptr;
};

/// The base-name answer the current context got from the project layer.
struct TBaseNamePart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Core;
  std::unique_ptr<IProjectBaseName> Answer;
};

}  // namespace

std::string MakeFileHeader(int version, const std::string& creator) {
  // "243" is shown as "2.43"; built by appending (GCC 12 warns falsely on insert).
  const std::string digits = std::to_string(version);
  std::string number(1, digits[0]);
  if (digits.size() > 1) {
    number += '.';
    number.append(digits, 1);
  }
  std::string text = "Lirvo File: Generic\r\nVersion: ";  // appended: see TAtomicFile on -Wrestrict
  text += number;
  text += "\r\n";
  text += Utf8ToCp1252(creator);
  text += "\r\n\x1A";
  // Byte 256 stays zero: a reader finds the end of the text there at the latest.
  text.resize(std::min(text.size(), kQ6FileHeaderSize - 1));
  text.resize(kQ6FileHeaderSize, '\0');
  return text;
}

std::string HeaderCreator() {
  auto& settings = Q6().Settings();
  if (Q6().MakerMode) return settings.ReadString("system", "makercreator", kDefaultMakerCreator);
  return settings.UserName();
}

TQ6BinaryFileReader::TQ6BinaryFileReader(const std::filesystem::path& file, TFileRecord* record)
    : TQ6BinaryReader({}, file.string()) {
  TFileBytes data = ReadRegularFile(file, MaxFileSize(), record);
  std::string_view head(data.Data.get(), std::min(data.Size, kQ6FileHeaderSize));
  THeaderFields fields = ParseHeaderText(std::string(head.substr(0, head.find('\0'))), FileName());
  if (fields.Version < kQ6MinFileVersion)
    throw EFileVersionError(Tr("Kann Datei nicht öffnen") + " '" + FileName() + "' (version " +
                            std::to_string(fields.Version) + ")");
  if (fields.Version > kQ6FileVersion)
    throw EFileVersionError("Error: File is from newer Lirvo Version: '" + FileName() + "' (version " +
                            std::to_string(fields.Version) + ")");
  if (data.Size < kQ6FileHeaderSize)
    throw EDamagedFileError(FileName(), "header cut short, " + std::to_string(data.Size) + " of " +
                                            std::to_string(kQ6FileHeaderSize) + " bytes");
  FVersion = fields.Version;
  FCreator = Cp1252ToUtf8(fields.Creator);
  SetData(std::move(data), kQ6FileHeaderSize);
}

std::unique_ptr<TQ6BinaryFileReader> TQ6BinaryFileReader::Open(const std::filesystem::path& file,
                                                               TFileRecord* record) {
  return std::make_unique<TQ6BinaryFileReader>(file, record);
}

TQ6FileWriter::TQ6FileWriter(const std::filesystem::path& file, bool askOverwrite)
    : TQ6BinaryWriter(file.string()) {
  std::error_code ec;
  if (askOverwrite && std::filesystem::exists(file, ec)) {
    auto answer = Q6().UI().Ask(TrFormat("Datei '%s' vorhanden, soll sie überschrieben werden ?", FileName()),
                                TMsgButtons::OKCancel);
    if (answer != TMsgResult::OK) throw EAbort();
  }
  FFile = std::make_unique<TAtomicFile>(file);
  Write(MakeFileHeader(kQ6FileVersion, HeaderCreator()));
}

TQ6FileWriter::~TQ6FileWriter() = default;

void TQ6FileWriter::Flush() { FFile->Flush(); }

void TQ6FileWriter::Commit() { FFile->Commit(); }

void TQ6FileWriter::Close() { FFile->Close(); }

const std::filesystem::path& TQ6FileWriter::TempPath() const { return FFile->TempPath(); }

void TQ6FileWriter::Adopted() { FFile->Adopted(); }

std::size_t TQ6FileWriter::Size() const { return FFile->Size(); }

void TQ6FileWriter::WriteBytes(const void* data, std::size_t count) { FFile->Write(data, count); }

void InstallProjectBaseName(std::unique_ptr<IProjectBaseName> answer) {
  Q6().Part<TBaseNamePart>().Answer = std::move(answer);
}

std::string GetProjectBaseName() {
  const TBaseNamePart* part = Q6().FindPart<TBaseNamePart>();
  return part && part->Answer ? part->Answer->ProjectBaseName() : std::string();
}

TPartReadRecords::TPartReadRecords() {
  TPartReadRecords*& current = Q6().Part<TPartReadRecordsPart>().Current;
  FPrevious = current;
  current = this;
}

TPartReadRecords::~TPartReadRecords() { Q6().Part<TPartReadRecordsPart>().Current = FPrevious; }

void TPartReadRecords::Add(const std::filesystem::path& file, const TFileRecord& record) { FRecords[file] = record; }

const TFileRecord* TPartReadRecords::Find(const std::filesystem::path& file) const {
  const auto found = FRecords.find(file);
  return found == FRecords.end() ? nullptr : &found->second;
}

std::string ProjectPartFileName(const std::string& baseName, const std::string& extension, bool backup) {
  if (!backup) return baseName + extension;
  return baseName + ".~" + (extension.size() > 1 ? extension.substr(1, 3) : std::string());
}

std::unique_ptr<TQ6BinaryFileReader> OpenProjectPartFile(const std::string& extension,
                                                         const std::string& displayName, bool quiet,
                                                         const std::string& baseName, bool backup) {
  std::string base = baseName.empty() ? GetProjectBaseName() : baseName;
  if (base.empty()) return nullptr;
  std::string file = ProjectPartFileName(base, extension, backup);
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    // The parts are the project's own files: a link of a part's name that
    // leads to a file elsewhere is no part of it (what is no file at all the
    // reader refuses naming what it is).
    if (std::filesystem::is_regular_file(file, ec)) RefuseLinkOutOfFolder(file);
    const TPartReadRecordsPart* records = Q6().FindPart<TPartReadRecordsPart>();
    if (!records || !records->Current) return TQ6BinaryFileReader::Open(file);
    TFileRecord record;
    std::unique_ptr<TQ6BinaryFileReader> reader = TQ6BinaryFileReader::Open(file, &record);
    records->Current->Add(file, record);
    return reader;
  }
  if (!quiet) Q6().UI().ShowMessage(TrFormat("Datei '%s' nicht vorhanden ", displayName), TMsgKind::Error);
  return nullptr;
}

std::string GetTempHtmlFileName() { return MakeTempFile("q6", ".htm").string(); }

}  // namespace lirvo
