/*
 * Gathers the formats of a report or comment in one QMimeData object and hands it to the clipboard
 * in a single call, which replaces the former content. HTML goes out twice, as text/html and as a
 * block whose header holds byte offsets. The program's own formats are raw bytes; writing, reading
 * and clearing them all take the type from OwnClipboardMimeType and so agree on it.
 */
#include "ui/framework/reports/clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>
#include <memory>

namespace lirvo {

namespace {

// Numbers are padded with blanks to five places, so the length grows only from the sixth digit on;
// even two numbers of 20 digits fit the buffer.
std::string HeaderWith(std::size_t start, std::size_t end) {
  char header[96];
  const int length = std::snprintf(header, sizeof header, "Version:0.9\r\nStartHTML:%5zu\r\nEndHTML:%5zu\r\n",
                                   start, end);
  return {header, static_cast<std::size_t>(length)};
}

}  // namespace

std::string HtmlFormatHeader(std::size_t htmlBytes) {
  // The header names its own length, so a number that gains a digit makes
  // the header longer and moves both numbers on; a few passes settle it.
  std::size_t start = HeaderWith(0, htmlBytes).size();
  // For 99960 bytes the first guess is 45, but the end 100005 has six digits and makes the header
  // 46 long; the next pass writes 46 and 100006, is 46 long again and returns.
  for (;;) {
    std::string header = HeaderWith(start, start + htmlBytes);
    if (header.size() == start) return header;
    start = header.size();
  }
}

std::string HtmlFormatBlock(const std::string& html) { return HtmlFormatHeader(html.size()) + html; }

void PutHtmlOnClipboard(const std::string& html, const std::string& plain) {
  auto data = std::make_unique<QMimeData>();
  if (!html.empty()) {
    data->setHtml(QString::fromStdString(html));
    const std::string block = HtmlFormatBlock(html);
    data->setData(kHtmlFormatMimeType, QByteArray(block.data(), static_cast<qsizetype>(block.size())));
  }
  data->setText(QString::fromStdString(plain));
  QGuiApplication::clipboard()->setMimeData(data.release());  // the clipboard takes it
}

void PutCommentOnClipboard(const std::string& stored, const QString& plain) {
  auto data = std::make_unique<QMimeData>();
  // The backslash is required here, unlike in ConvertRichText: a comment that merely mentions rtf
  // goes out as text alone.
  if (stored.find("\\rtf") != std::string::npos)
    data->setData(QStringLiteral("text/rtf"), QByteArray(stored.data(), static_cast<qsizetype>(stored.size())));
  data->setText(plain);
  QGuiApplication::clipboard()->setMimeData(data.release());  // the clipboard takes it
}

// Names that differ only in case share one type.
QString OwnClipboardMimeType(const std::string& name) {
  return QStringLiteral("application/x-lirvo-") + QString::fromStdString(name).toLower();
}

bool PutBlocksOnClipboard(const TClipboardBlocks& blocks, bool clearFirst) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  auto data = std::make_unique<QMimeData>();
  // Setting new data drops the old, so the formats held are copied over first; a block of the same
  // type added below then overwrites its copy.
  if (!clearFirst)
    if (const QMimeData* held = clipboard->mimeData())
      for (const QString& format : held->formats()) data->setData(format, held->data(format));
  if (!blocks.Html.empty()) {
    data->setHtml(QString::fromStdString(blocks.Html));
    const std::string block = HtmlFormatBlock(blocks.Html);
    data->setData(kHtmlFormatMimeType, QByteArray(block.data(), static_cast<qsizetype>(block.size())));
  }
  if (!blocks.Text.empty()) data->setText(QString::fromStdString(blocks.Text));
  for (const auto& [name, bytes] : blocks.Own)
    data->setData(OwnClipboardMimeType(name), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  clipboard->setMimeData(data.release());  // the clipboard takes it
  return true;
}

std::optional<std::string> OwnClipboardBlock(const std::string& name) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* held = clipboard ? clipboard->mimeData() : nullptr;
  const QString type = OwnClipboardMimeType(name);
  // An absent format gives nullopt, while one present without bytes gives an empty string.
  if (held == nullptr || !held->hasFormat(type)) return std::nullopt;
  const QByteArray bytes = held->data(type);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void ClearClipboardHolding(const std::vector<std::string>& names) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* held = clipboard ? clipboard->mimeData() : nullptr;
  if (held == nullptr) return;
  // One match empties the whole clipboard, formats of other kinds included.
  for (const std::string& name : names)
    if (held->hasFormat(OwnClipboardMimeType(name))) return clipboard->clear();
}

}  // namespace lirvo
