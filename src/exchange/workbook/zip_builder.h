/// The zip container of a workbook, built in memory, and the XML parts it
/// holds (internal to the workbook library).
#ifndef EXCHANGE_WORKBOOK_ZIP_BUILDER_H
#define EXCHANGE_WORKBOOK_ZIP_BUILDER_H

#include "core/errors.h"
#include "core/html_escape.h"
#include "core/text_encoding.h"

#include <pugixml.hpp>
#include <zip.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo {

/// Makes every text and attribute value of `doc` one XML may carry
/// (XmlSafeText): a name with a control character would otherwise be written
/// as a reference XML forbids, and readers refuse the whole part.
inline void MakeXmlSafe(pugi::xml_node root) {
  for (pugi::xml_node node = root; node;) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
      if (NeedsXmlSafeText(node.value())) node.set_value(XmlSafeText(node.value()).c_str());
    for (pugi::xml_attribute attribute : node.attributes())
      if (NeedsXmlSafeText(attribute.value())) attribute.set_value(XmlSafeText(attribute.value()).c_str());
    // Depth first without recursion: down, else along, else up and along.
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != root && !node.next_sibling()) node = node.parent();
    node = node && node != root ? node.next_sibling() : pugi::xml_node();
  }
}

/// The text of an XML part as a workbook stores it: UTF-8, no indentation,
/// only characters XML may carry.
inline std::string XmlText(pugi::xml_document& doc) {
  MakeXmlSafe(doc);
  struct TStringWriter : pugi::xml_writer {
    std::string Text;
    void write(const void* data, std::size_t size) override { Text.append(static_cast<const char*>(data), size); }
  } writer;
  doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return std::move(writer.Text);
}

/// An XML part written straight as text, for the parts that grow with the
/// data (a sheet of many thousand cells): no element tree in between. The
/// caller opens and closes elements in order; texts and attribute values are
/// escaped the way the element tree writes them, so both read back alike.
class TXmlTextWriter {
 public:
  explicit TXmlTextWriter(std::size_t reserve = 0) {
    FText.reserve(reserve);
    FText += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  }

  /// "<name": attributes follow, then EndStart, Empty or Text.
  TXmlTextWriter& Open(std::string_view name) {
    FText += '<';
    FText += name;
    return *this;
  }
  TXmlTextWriter& Attribute(std::string_view name, std::string_view value) {
    FText += ' ';
    FText += name;
    FText += "=\"";
    Escape(value, true);
    FText += '"';
    return *this;
  }
  TXmlTextWriter& Attribute(std::string_view name, long long value) { return Attribute(name, std::to_string(value)); }
  /// ">" after the attributes of an element that has content.
  TXmlTextWriter& EndStart() {
    FText += '>';
    return *this;
  }
  /// "/>" after the attributes of an element without content.
  TXmlTextWriter& Empty() {
    FText += "/>";
    return *this;
  }
  TXmlTextWriter& Text(std::string_view text) {
    Escape(text, false);
    return *this;
  }
  TXmlTextWriter& Close(std::string_view name) {
    FText += "</";
    FText += name;
    FText += '>';
    return *this;
  }
  /// A whole element holding only text: <name>text</name>.
  TXmlTextWriter& Element(std::string_view name, std::string_view text) {
    return Open(name).EndStart().Text(text).Close(name);
  }

  std::string Finish() { return std::move(FText); }

 private:
  /// Escapes `text`; what XML cannot carry (XmlSafeText) is dropped.
  void Escape(std::string_view text, bool attribute) {
    for (std::size_t pos = 0; pos < text.size();) {
      const char c = text[pos];
      if (static_cast<unsigned char>(c) >= 0x80) {
        const char32_t cp = NextCodePoint(text, pos);
        if (!IsUnwritableInMarkup(cp)) AppendUtf8(FText, cp);
        continue;
      }
      ++pos;
      if (IsUnwritableInMarkup(static_cast<unsigned char>(c))) continue;
      switch (c) {
        case '&': FText += "&amp;"; break;
        case '<': FText += "&lt;"; break;
        case '>': FText += "&gt;"; break;
        case '"':
          if (attribute) FText += "&quot;";
          else FText += c;
          break;
        case '\t':
        case '\n':
        case '\r':
          // Kept as they are in texts; in attribute values only a reference survives reading.
          if (attribute) FText += "&#" + std::to_string(static_cast<int>(c)) + ';';
          else FText += c;
          break;
        default: FText += c;
      }
    }
  }

  std::string FText;
};

/// A new XML part with the declaration every workbook part starts with.
inline pugi::xml_document NewDocument() {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  return doc;
}

/// The name of sheet `index` (from 0) inside the folder "xl/".
inline std::string SheetPartName(std::size_t index) { return "worksheets/sheet" + std::to_string(index + 1) + ".xml"; }

/// The content types of a workbook of `sheets` sheets.
inline std::string ContentTypesXml(std::size_t sheets) {
  auto doc = NewDocument();
  auto types = doc.append_child("Types");
  types.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/content-types";
  auto def = types.append_child("Default");
  def.append_attribute("Extension") = "rels";
  def.append_attribute("ContentType") = "application/vnd.openxmlformats-package.relationships+xml";
  def = types.append_child("Default");
  def.append_attribute("Extension") = "xml";
  def.append_attribute("ContentType") = "application/xml";
  auto part = types.append_child("Override");
  part.append_attribute("PartName") = "/xl/workbook.xml";
  part.append_attribute("ContentType") = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
  for (std::size_t i = 0; i < sheets; ++i) {
    part = types.append_child("Override");
    part.append_attribute("PartName") = ("/xl/" + SheetPartName(i)).c_str();
    part.append_attribute("ContentType") = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
  }
  return XmlText(doc);
}

/// Collects the parts of the zip file in memory and hands out its bytes.
class TZipBuilder {
 public:
  TZipBuilder() {
    zip_error_t error;
    zip_error_init(&error);
    FSource = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!FSource) Fail(zip_error_strerror(&error));
    zip_source_keep(FSource);  // the archive releases its reference on close; the bytes are read afterwards
    FArchive = zip_open_from_source(FSource, ZIP_TRUNCATE, &error);
    if (!FArchive) {
      const std::string why = zip_error_strerror(&error);
      zip_error_fini(&error);
      zip_source_free(FSource);
      Fail(why);
    }
    zip_error_fini(&error);
  }
  ~TZipBuilder() {
    if (FArchive) zip_discard(FArchive);
    if (FSource) zip_source_free(FSource);
  }
  TZipBuilder(const TZipBuilder&) = delete;
  TZipBuilder& operator=(const TZipBuilder&) = delete;

  void Add(const char* name, std::string content) {
    FParts.push_back(std::make_unique<std::string>(std::move(content)));  // libzip reads it on close
    const std::string& data = *FParts.back();
    zip_source_t* part = zip_source_buffer(FArchive, data.data(), data.size(), 0);
    if (!part) Fail(zip_strerror(FArchive));
    if (zip_file_add(FArchive, name, part, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(part);
      Fail(zip_strerror(FArchive));
    }
  }

  std::string Finish() {
    if (zip_close(FArchive) < 0) Fail(zip_strerror(FArchive));
    FArchive = nullptr;
    zip_stat_t stat;
    if (zip_source_stat(FSource, &stat) < 0 || zip_source_open(FSource) < 0) Fail(zip_error_strerror(zip_source_error(FSource)));
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = zip_source_read(FSource, bytes.data(), bytes.size());
    zip_source_close(FSource);
    if (read != static_cast<zip_int64_t>(bytes.size())) Fail("short read of the archive");
    return bytes;
  }

 private:
  [[noreturn]] static void Fail(const std::string& why) { throw EQ6Error("workbook archive: " + why); }

  zip_source_t* FSource = nullptr;
  zip_t* FArchive = nullptr;
  std::vector<std::unique_ptr<std::string>> FParts;
};

}  // namespace lirvo

#endif
