#include "ui/framework/clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>
#include <memory>

namespace lirvo {

namespace {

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

}  // namespace lirvo
