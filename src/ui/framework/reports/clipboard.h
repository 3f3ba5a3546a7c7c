/// The clipboard of reports: the HTML text, its plain text beside it, and the
/// "HTML Format" block that word processors and spreadsheets read.
#ifndef UI_FRAMEWORK_REPORTS_CLIPBOARD_H
#define UI_FRAMEWORK_REPORTS_CLIPBOARD_H

#include <QString>

#include "core/ui_services.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

/// The MIME type of the "HTML Format" block. Qt on Windows maps this name to
/// the system's own HTML clipboard format; elsewhere other Qt programs find
/// the block under the same name.
inline const QString kHtmlFormatMimeType = QStringLiteral("application/x-qt-windows-mime;value=\"HTML Format\"");

/// The header of an "HTML Format" block for an HTML text of `htmlBytes`
/// bytes: "Version:0.9", StartHTML (the header's own length) and EndHTML
/// (StartHTML plus the text's length), each number right-aligned in at least
/// five digits, every line ending in CR LF. The header is 45 bytes long while
/// both numbers have five digits, one more for each digit beyond.
std::string HtmlFormatHeader(std::size_t htmlBytes);

/// The whole block: the header followed by the HTML text (8-bit, as the
/// report writers produce it).
std::string HtmlFormatBlock(const std::string& html);

/// Empties the clipboard and puts `plain` on it as text; when `html` is not
/// empty also as text/html and as the "HTML Format" block.
void PutHtmlOnClipboard(const std::string& html, const std::string& plain);

/// Empties the clipboard and puts a stored comment on it: a rich text (one
/// holding "\\rtf") as text/rtf with `plain` beside it for programs that
/// take only text; any other comment as text alone.
void PutCommentOnClipboard(const std::string& stored, const QString& plain);

/// The MIME type of the program's own clipboard format `name`
/// ("application/x-lirvo-" and the name in lower case): other programs
/// leave it alone, running instances of this one find it.
QString OwnClipboardMimeType(const std::string& name);
/// Puts `blocks` on the clipboard: the HTML as with PutHtmlOnClipboard, the
/// text, and each own format under its MIME type. Without `clearFirst` the
/// formats the clipboard holds stay beside them. False when there is no
/// clipboard to fill.
bool PutBlocksOnClipboard(const TClipboardBlocks& blocks, bool clearFirst);
/// The bytes of the own format `name` on the clipboard; nothing when absent.
std::optional<std::string> OwnClipboardBlock(const std::string& name);
/// Empties the clipboard when it holds one of the own formats `names`.
void ClearClipboardHolding(const std::vector<std::string>& names);

}  // namespace lirvo

#endif
