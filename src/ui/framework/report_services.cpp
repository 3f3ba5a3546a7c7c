/*
 * Reduces stored rich text to plain text and supplies the starting values of the Excel save
 * dialog.
 */
#include "ui/framework/report_services.h"

#include "core/rich_text.h"
#include "ui/framework/ui_text.h"

#include <QStandardPaths>

namespace lirvo {

std::string ConvertRichText(const std::string& text) {
  if (text.find("rtf") == std::string::npos) return text;
  return RichTextToPlain(text);
}

TSaveDialogSettings ExcelSaveDialogSettings() {
  TSaveDialogSettings settings;
  settings.Title = _("Export in Excel Datei");
  // The pattern stays outside the text given to _(), so a translation cannot alter it.
  settings.Filter = _("Excel-Datei") + QStringLiteral(" (*.xlsx)");
  settings.DefaultSuffix = QStringLiteral("xlsx");
  settings.Folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return settings;
}

}  // namespace lirvo
