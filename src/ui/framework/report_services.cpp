#include "ui/framework/report_services.h"

#include "core/rich_text.h"
#include "ui/framework/ui_text.h"

#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lirvo {

namespace {

int Sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }  // NaN: 0

}  // namespace

std::string ConvertRichText(const std::string& text) {
  if (text.find("rtf") == std::string::npos) return text;
  return RichTextToPlain(text);
}

TSaveDialogSettings ExcelSaveDialogSettings() {
  TSaveDialogSettings settings;
  settings.Title = _("Export in Excel Datei");
  settings.Filter = _("Excel-Datei") + QStringLiteral(" (*.xlsx)");
  settings.DefaultSuffix = QStringLiteral("xlsx");
  settings.Folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return settings;
}

std::int8_t ScaleQualitativeEffect(std::int8_t grade, double share) {
  const int sign = Sign(share) * Sign(grade);
  int size = std::min(std::abs(static_cast<int>(grade)), 4);
  // Comparisons with NaN are false, so a NaN share passes no threshold.
  const double magnitude = std::fabs(share);
  for (const double threshold : {64.0, 16.0, 4.0, 1.0})
    if (!(magnitude >= threshold)) --size;
  return static_cast<std::int8_t>(std::max(size, 0) * sign);
}

}  // namespace lirvo
