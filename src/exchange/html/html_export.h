/// The HTML export of a project: a static site of a frameset, a navigation
/// head, an index page per collection, one page per object and the pictures
/// the pages use; the check that an export folder is empty; the report of
/// the conversions whose allocation rule was entered by hand.
#ifndef EXCHANGE_HTML_HTML_EXPORT_H
#define EXCHANGE_HTML_HTML_EXPORT_H

#include <filesystem>
#include <string>

namespace lirvo {

class IProgress;
class TQ6CustomHtmlWriter;

/// Writes the site of the current project into `folder` (which must pass
/// ChooseExportDirectory of core/folders.h). Everything is first written into a hidden folder
/// inside it and moved into place at the end, so a failure or Cancel leaves
/// the folder as it was. The process's working folder is never changed.
/// Answers false on Cancel; raises EQ6Error when a file cannot be written or
/// a name of the site ("bmp", "common", ...) is taken in the folder.
bool ExportProjectHtmlTo(const std::filesystem::path& folder, bool withResults, IProgress* progress);

/// The menu command: asks for the folder (again until it is empty) and
/// whether results are wanted, then exports with a progress window; a
/// failure is shown and leaves nothing behind.
void ExportProjectHtml();

/// Writes the frameset page into `file`; `title` is the project's base name.
void WriteHtmlIndexPage(const std::filesystem::path& file, const std::string& title);
/// Writes the navigation head into `file`.
void WriteHtmlHeadPage(const std::filesystem::path& file, const std::string& title);

/// Writes the table of the conversions whose allocation rule was entered
/// by hand (the header row only when there is none).
void WriteChangedAllocations(TQ6CustomHtmlWriter& writer);
/// Opens a report window with that table ("Liste der Prozesse mit
/// geänderter Allokationsvorschrift").
void ReportChangedAllocations();

}  // namespace lirvo

#endif
