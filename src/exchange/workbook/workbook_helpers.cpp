// The helpers every exchange with workbooks shares: sheet names, the sheet
// password, protecting sheets, and the workbooks a piece of work holds open.
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/settings.h"
#include "core/text_encoding.h"
#include "exchange/workbook/workbook.h"

#include <algorithm>

namespace lirvo {

namespace {

// Counted in UTF-16 units, not bytes, so a character beyond U+FFFF takes two of the 31.
constexpr std::size_t kMaxSheetNameUnits = 31;

/// The program's own sheet password before its characters are shifted back.
constexpr const char* kStoredSheetPassword = "Kp5Rmv";
constexpr std::int8_t kSheetPasswordShift = 1;

/// The first `units` UTF-16 units of `text`, never splitting a surrogate pair.
std::string FirstUnits(const std::string& text, std::size_t units) {
  std::u16string wide = Utf8ToUtf16(text);
  if (wide.size() <= units) return text;
  wide.resize(units);
  // A high surrogate left at the end has lost its partner to the cut, so it goes too: an emoji at
  // units 31 and 32 leaves a name of 30 units.
  if (!wide.empty() && wide.back() >= 0xD800 && wide.back() < 0xDC00) wide.pop_back();
  return Utf16ToUtf8(wide);
}

// Gives the key open workbooks are compared by: links and dots are resolved for the part of the
// path that exists, so different spellings of one file meet. If that fails, the path is only
// normalised as text.
std::filesystem::path AbsoluteFile(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(file, error), error);
  return error ? std::filesystem::absolute(file).lexically_normal() : absolute;
}

}  // namespace

std::string SanitizeSheetName(std::string name) {
  for (char& c : name)
    if (std::string_view(":\\/?*><[]").find(c) != std::string_view::npos) c = '_';
  return name;
}

TWorksheet& AddNamedWorksheet(TWorkbook& book, const std::string& name) {
  // The cut comes last, so the limit holds for the name handed to AddSheet. Long names that agree
  // in their first 31 units end up the same, and the second is refused.
  return book.AddSheet(FirstUnits(XmlSafeText(SanitizeSheetName(name)), kMaxSheetNameUnits));
}

std::string ShiftCharacters(const std::string& text, std::int8_t offset) {
  std::string shifted;
  // Going through unsigned char makes the code wrap modulo 256 (0xFF moved by 1 gives 0x00), so
  // moving back by the same amount restores the text.
  for (const char c : text) shifted += static_cast<char>(static_cast<unsigned char>(c) + offset);
  return shifted;
}

std::string SheetPassword() {
  return GetInitFile().ReadString("Excel", "SheetPassword", ShiftCharacters(kStoredSheetPassword, kSheetPasswordShift));
}

void ProtectWorksheet(TWorksheet& sheet) { sheet.Protect(SheetPassword()); }

void UnprotectWorksheet(TWorksheet& sheet) {
  if (!sheet.PasswordMatches(SheetPassword()))
    throw EQ6Error("worksheet \"" + sheet.Name() + "\" is protected with another password");
  sheet.Unprotect();
}

void ProtectAllWorksheets(TWorkbook& book) {
  const std::string password = SheetPassword();
  for (std::size_t i = 0; i < book.SheetCount(); ++i) book.Sheet(i).Protect(password);
}

void UnprotectAllWorksheets(TWorkbook& book) {
  // A sheet with another password ends the loop with an exception; the sheets before it have lost
  // their protection by then.
  for (std::size_t i = 0; i < book.SheetCount(); ++i) UnprotectWorksheet(book.Sheet(i));
}

// --- TOpenWorkbooks ------------------------------------------------------

const TOpenWorkbooks::TEntry* TOpenWorkbooks::Find(const std::filesystem::path& file) const {
  // Paths compare exactly: on this system two names differing in case are two files.
  const std::filesystem::path absolute = AbsoluteFile(file);
  const auto it = std::find_if(FBooks.begin(), FBooks.end(), [&](const TEntry& entry) { return entry.File == absolute; });
  return it == FBooks.end() ? nullptr : &*it;
}

TOpenWorkbooks::TOpened TOpenWorkbooks::Open(const std::filesystem::path& file, bool readOnly) {
  // A file already open keeps the mode of its first opening; readOnly counts only when the file is
  // read here.
  if (const TEntry* entry = Find(file)) return {*entry->Book, true};
  auto book = std::make_unique<TWorkbook>(TWorkbook::Open(file));
  // The book lives behind a pointer, so the reference handed out stays good while FBooks grows;
  // Close ends its life.
  FBooks.push_back({AbsoluteFile(file), readOnly, std::move(book)});
  return {*FBooks.back().Book, false};
}

bool TOpenWorkbooks::IsOpen(const std::filesystem::path& file) const { return Find(file) != nullptr; }

void TOpenWorkbooks::Save(const std::filesystem::path& file) const {
  const TEntry* entry = Find(file);
  if (!entry) throw EQ6Error(file.string() + ": the workbook is not open");
  if (entry->ReadOnly) throw EQ6Error(file.string() + ": the workbook was opened read-only");
  entry->Book->Save(entry->File);
}

void TOpenWorkbooks::Close(const std::filesystem::path& file) {
  const std::filesystem::path absolute = AbsoluteFile(file);
  std::erase_if(FBooks, [&](const TEntry& entry) { return entry.File == absolute; });
}

}  // namespace lirvo
