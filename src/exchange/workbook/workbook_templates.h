/// The templates of the object workbooks: one table per kind of object (its
/// sheets and the labelled cells the export writes and the import reads),
/// the file names per data language, and where the program finds them.
#ifndef EXCHANGE_WORKBOOK_WORKBOOK_TEMPLATES_H
#define EXCHANGE_WORKBOOK_WORKBOOK_TEMPLATES_H

#include "exchange/workbook/workbook.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace lirvo {

/// A labelled cell of a template: the label stands left of the cell (or above
/// it for a column head), the unit right of it.
struct TTemplateCell {
  std::string_view Sheet;
  int Row;
  int Column;
  std::string_view LabelDe;
  std::string_view LabelEn;
};

/// A kind of object workbook: the file-name pattern (one "%s" for the
/// language code), whether the code is written in upper case, the sheets in
/// order and the labelled cells.
struct TTemplateKind {
  std::string_view Pattern;
  bool UpperCaseCode;
  std::span<const std::string_view> Sheets;
  std::span<const TTemplateCell> Cells;
};

/// Every kind of object workbook.
std::span<const TTemplateKind> TemplateKinds();
/// The kind of a pattern ("process_%s"); nullptr for an unknown one.
const TTemplateKind* FindTemplateKind(std::string_view pattern);
/// The language codes templates are made for ("DE", "EN", "FR", "ES", "CS").
std::span<const std::string_view> TemplateLanguageCodes();
/// The file name of a kind's template in a language ("process_de.xlsx").
std::string TemplateFileName(const TTemplateKind& kind, std::string_view languageCode);
/// A fresh template of `kind` in a language: labelled, every sheet protected
/// with `password`.
TWorkbook BuildTemplate(const TTemplateKind& kind, std::string_view languageCode, const std::string& password);
/// The template of `pattern` in the data language: the user's templates folder
/// first, then the installation's; the English template when the language has
/// none. Raises EQ6Error naming the file when none exists.
std::filesystem::path FindTemplateFile(std::string_view pattern, std::string_view languageCode);

}  // namespace lirvo

#endif
