// Workbooks made as libzip packs them: each part is produced piece by piece
// while it is deflated, so that a test makes a workbook whose parts unpack to
// hundreds of megabytes without ever holding them whole.
#ifndef TESTS_EXCHANGE_GENERATED_WORKBOOK_H
#define TESTS_EXCHANGE_GENERATED_WORKBOOK_H

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace lirvo::test {

inline const char* const kSheetNamespaces =
    R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

/// A part of `Head`, `Count` times `Unit` (the placeholder "#" in it replaced
/// by the running number from 1) and `Tail`, produced as it is read.
struct TGeneratedPart {
  TGeneratedPart(std::string head, std::string unit, std::string tail, std::uint64_t count)
      : Head(std::move(head)), Unit(std::move(unit)), Tail(std::move(tail)), Count(count) {}

  std::string Head, Unit, Tail;
  std::uint64_t Count = 0;
  // Reading state.
  std::uint64_t Next = 0;  ///< the next unit to make
  std::string Pending;     ///< made, not all handed out yet
  std::size_t Given = 0;   ///< of Pending
  std::string Block;       ///< a batch of units without numbers, made once
  bool TailDone = false;

  /// The next units, many at once: libzip asks for a few kilobytes at a time.
  void MakeUnits() {
    const std::uint64_t perBatch = std::max<std::uint64_t>(1, (64u << 10) / std::max<std::size_t>(Unit.size(), 1));
    const std::uint64_t batch = std::min(perBatch, Count - Next);
    Pending.clear();
    Given = 0;
    if (Unit.find('#') == std::string::npos) {
      if (Block.empty())
        for (std::uint64_t i = 0; i < perBatch; ++i) Block += Unit;
      Pending.assign(Block, 0, batch * Unit.size());
      Next += batch;
      return;
    }
    for (std::uint64_t i = 0; i < batch; ++i) {
      const std::string number = std::to_string(++Next);
      for (const char c : Unit) c == '#' ? Pending += number : Pending += c;
    }
  }

  zip_int64_t Read(char* out, zip_uint64_t length) {
    zip_uint64_t given = 0;
    while (given < length) {
      if (Given == Pending.size()) {
        if (Next < Count) {
          MakeUnits();
        } else if (!TailDone) {
          Pending = Tail;
          Given = 0;
          TailDone = true;
        } else {
          break;
        }
      }
      const std::size_t take = static_cast<std::size_t>(std::min<zip_uint64_t>(Pending.size() - Given, length - given));
      std::memcpy(out + given, Pending.data() + Given, take);
      Given += take;
      given += take;
    }
    return static_cast<zip_int64_t>(given);
  }

  static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& part = *static_cast<TGeneratedPart*>(state);
    switch (command) {
      case ZIP_SOURCE_OPEN:
        part.Next = 0;
        part.Pending = part.Head;
        part.Given = 0;
        part.TailDone = false;
        return 0;
      case ZIP_SOURCE_READ: return part.Read(static_cast<char*>(data), length);
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR: return 2 * sizeof(int);
      case ZIP_SOURCE_FREE: return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default: return -1;
    }
  }
};

/// The bytes of a zip file of the parts `parts` (name, part), deflated at the
/// strongest level as a packer bent on size would.
inline std::string ZipOf(std::vector<std::pair<std::string, TGeneratedPart>>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error(zip_error_strerror(&error));
  for (auto& [name, part] : parts) {
    zip_source_t* source = zip_source_function(archive, &TGeneratedPart::Callback, &part);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error(zip_strerror(archive));
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  if (zip_close(archive) < 0) throw std::runtime_error(zip_strerror(archive));
  zip_stat_t stat;
  zip_source_stat(buffer, &stat);
  zip_source_open(buffer);
  std::string bytes(static_cast<std::size_t>(stat.size), '\0');
  zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

/// A part of the text `text` as it is.
inline TGeneratedPart Fixed(const std::string& text) { return TGeneratedPart(text, "", "", 0); }

/// A part of `head`, `bytes` times the character `fill`, and `tail`.
inline TGeneratedPart Padded(const std::string& head, char fill, std::uint64_t bytes, const std::string& tail) {
  return TGeneratedPart(head, std::string(1, fill), tail, bytes);
}

/// The parts of a workbook of the sheets S1 .. S`sheets`, each its own part,
/// with `padding` bytes of blanks in the list of sheets and in its
/// relationships.
inline std::vector<std::pair<std::string, TGeneratedPart>> ListedParts(int sheets, std::uint64_t padding) {
  std::string list, rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (int i = 1; i <= sheets; ++i) {
    const std::string n = std::to_string(i);
    list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"x/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
  }
  std::vector<std::pair<std::string, TGeneratedPart>> parts;
  parts.emplace_back("xl/workbook.xml",
                     Padded(std::string("<workbook ") + kSheetNamespaces + "><sheets>" + list + "</sheets>", ' ', padding, "</workbook>"));
  parts.emplace_back("xl/_rels/workbook.xml.rels", Padded(rels, ' ', padding, "</Relationships>"));
  return parts;
}

}  // namespace lirvo::test

#endif
