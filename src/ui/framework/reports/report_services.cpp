/*
 * Reduces stored comments to plain text and settles the folder and filters that workbook dialogs
 * start with. RememberWorkbookFolder stores the folder of a file, and WorkbookFolder, which also
 * feeds the save settings, tries that folder first the next time.
 */
#include "ui/framework/reports/report_services.h"

#include "core/errors.h"
#include "core/file_extensions.h"
#include "core/folders.h"
#include "core/rich_text.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/base/workbook_folder.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace lirvo {

std::string ConvertRichText(const std::string& text) {
  if (text.find("rtf") == std::string::npos) return text;
  return RichTextToPlain(text);
}

TSaveDialogSettings ExcelSaveDialogSettings() {
  TSaveDialogSettings settings;
  settings.Title = _("Export in Excel Datei");
  settings.Filter = _("Excel-Datei") + QStringLiteral(" (*.xlsx)");
  settings.DefaultSuffix = QStringLiteral("xlsx");
  settings.Folder = WorkbookFolder();
  return settings;
}

QString WorkbookFolder() {
  // An empty path or a folder that has since vanished is passed over; the home folder is the last
  // resort and is not checked.
  for (const std::filesystem::path& folder : {LastWorkbookFolder(), XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents")})
    if (!folder.empty() && QFileInfo(QString::fromStdString(folder.string())).isDir())
      return QString::fromStdString(folder.string());
  return QString::fromStdString(HomeFolder().string());
}

void RememberWorkbookFolder(const std::filesystem::path& file) { SetLastWorkbookFolder(file.parent_path()); }

void AddExcelFilter(QFileDialog& dialog) {
  // Checked before the dialog is touched, so a refused dialog keeps its filters.
  if (dialog.acceptMode() != QFileDialog::AcceptOpen)
    throw EQ6Error(std::string("Unregistered Object in AddExcelFilter: ") + dialog.metaObject()->className());
  // Description and pattern alternate: "Excel-Datei (*.xlsx)|*.xlsx|..."; the
  // descriptions already name their patterns in the form the dialog shows,
  // and their words are said in the interface's language.
  const QStringList parts = QString::fromUtf8(kExcelFileFilter).split(QLatin1Char('|'));
  QStringList filters;
  // Takes the descriptions at 0, 2, 4 and so on; a last piece without a pattern is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    filters << QString(parts[i]).replace(QStringLiteral("Excel-Datei"), _("Excel-Datei"));
  dialog.setNameFilters(filters);
  // The index counts from 1 and is capped: 5 with three filters selects the third, while 0 selects
  // none.
  const qsizetype choice = std::min<qsizetype>(ExcelFilterIndex(), filters.size());
  if (choice >= 1) dialog.selectNameFilter(filters[choice - 1]);
}

}  // namespace lirvo
