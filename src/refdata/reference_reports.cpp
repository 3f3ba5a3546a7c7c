// The property page of a reference: a file reference offers to open or
// attach its file instead of describing itself.
#include "refdata/references.h"

#include "core/html_writer.h"
#include "core/translate.h"

#include <string_view>

namespace lirvo {

namespace {

/// The link target that opens the file of a reference type; empty for types
/// that are no file.
std::string_view FileTarget(TRefType type) {
  switch (type) {
    case TRefType::rtRtf: return "rich.rtf";
    case TRefType::rtPdfFile: return "adobe.pdf";
    case TRefType::rtExcel: return "excel.xls";
    case TRefType::rtWord: return "word.doc";
    case TRefType::rtGenericFile: return "generic.xxx";
    default: return {};
  }
}

}  // namespace

void TReference::EnumProperties(bool styled, TQ6CustomHtmlWriter& writer, bool withToggles, bool showLinks,
                                bool useExpHtml, int flags) {
  const std::string_view target = FileTarget(FRefType);
  if (target.empty()) {
    TLirvoObject::EnumProperties(styled, writer, withToggles, showLinks, useExpHtml, flags);
    return;
  }
  writer.WritelnMarkup("<img" +
                       HtmlAttributes({{"src", RefTypeDescription(FRefType) + ".bmp"}, {"width", "24"}, {"height", "24"}}) +
                       ">");
  writer.WritelnMarkup(HtmlOwnLink(Tr("Klicke hier um die Datei anzusehen"), target));
  writer.WritelnMarkup("<p>");
  writer.WritelnMarkup(HtmlOwnLink(Tr("Klicke hier um eine (neue) Datei einzubinden"), "add_file"));
}

}  // namespace lirvo
