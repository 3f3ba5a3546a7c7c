#include "exchange/ecospold/spold_preview.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/utilities.h"
#include "processes/process_collection_commands.h"
#include "project/project.h"

#include <pugixml.hpp>

#include <charconv>
#include <fstream>
#include <string_view>
#include <system_error>

namespace lirvo {

namespace fs = std::filesystem;

namespace {

using pugi::xml_node;

/// The element's name without a namespace prefix.
std::string_view LocalName(xml_node node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Only elements count as children: white space and comments between them never do.
xml_node FirstElement(xml_node node) {
  xml_node child = node.first_child();
  while (child && child.type() != pugi::node_element) child = child.next_sibling();
  return child;
}
xml_node NextElement(xml_node node) {
  xml_node next = node.next_sibling();
  while (next && next.type() != pugi::node_element) next = next.next_sibling();
  return next;
}

/// The bytes of `file`, refused when it is no regular file or larger than the cap.
std::string ReadLimited(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw EQ6Error(file.string() + ": not a readable file");
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) throw EQ6Error(file.string() + ": " + ec.message());
  const std::string tooLarge = file.string() + ": more than " + std::to_string(kMaxSpoldFileSize) +
                               " bytes, too large for an EcoSpold file";
  if (size > kMaxSpoldFileSize) throw EQ6Error(tooLarge);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EQ6Error(file.string() + ": cannot be opened");
  // Read at most one byte beyond the cap: a file that grew meanwhile is refused all the same.
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw EQ6Error(file.string() + ": cannot be read");
  if (bytes.size() > kMaxSpoldFileSize) throw EQ6Error(tooLarge);
  return bytes;
}

/// Refuses documents nested deeper than kMaxSpoldDepth (walked without recursion).
void CheckDepth(const pugi::xml_document& doc, const fs::path& file) {
  int depth = 0;
  xml_node node = doc.first_child();
  while (node) {
    if (node.type() == pugi::node_element && depth + 1 > kMaxSpoldDepth)
      throw EQ6Error(file.string() + ": elements nested deeper than " + std::to_string(kMaxSpoldDepth) + " levels");
    if (node.first_child()) {
      node = node.first_child();
      ++depth;
      continue;
    }
    while (node && !node.next_sibling()) {
      node = node.parent();
      --depth;
      if (node == doc) return;
    }
    if (node) node = node.next_sibling();
  }
}

/// One line of a group: "meanValue unit name" and a line break.
std::string ExchangeLine(xml_node exchange) {
  return std::string(exchange.attribute("meanValue").value()) + " " + exchange.attribute("unit").value() + " " +
         exchange.attribute("name").value() + "\r\n";
}

/// The lists of one dataset's flow data.
struct TGroups {
  std::string LastName, Inputs, Air, Outputs, CoProducts;
};

/// Sorts the exchanges of `flow` into their groups; an output of a group the
/// preview does not list is shown at once.
TGroups ReadGroups(xml_node flow, TSpoldPreview& preview) {
  TGroups groups;
  for (xml_node exchange = FirstElement(flow); exchange; exchange = NextElement(exchange)) {
    if (LocalName(exchange) != "exchange") continue;
    groups.LastName = exchange.attribute("name").value();
    const xml_node group = FirstElement(exchange);
    if (!group) continue;
    const std::string line = ExchangeLine(exchange);
    if (LocalName(group) == "inputGroup") {
      groups.Inputs += line;
      continue;
    }
    if (LocalName(group) != "outputGroup") continue;
    const std::string_view text = TrimText(group.text().get());
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool number = error == std::errc() && end == text.data() + text.size();
    if (number && value == 0)
      groups.Outputs += line;
    else if (number && value == 2)
      groups.CoProducts += line;
    else if (number && value == 4)
      groups.Air += line;
    else
      preview.Messages.push_back("Unknown Output\r\nType = " + std::string(text) + "\r\n" + line);
  }
  return groups;
}

}  // namespace

TSpoldPreview ReadSpoldPreview(const fs::path& file) {
  const std::string bytes = ReadLimited(file);
  pugi::xml_document doc;
  // parse_doctype only keeps the declaration's text, so that it can be
  // refused below: nothing of it is read, no entity of it ever expanded.
  const pugi::xml_parse_result parsed =
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype);
  if (!parsed)
    throw EQ6Error(file.string() + ": " + parsed.description() + " at byte " + std::to_string(parsed.offset));
  for (xml_node node = doc.first_child(); node; node = node.next_sibling())
    if (node.type() == pugi::node_doctype)
      throw EQ6Error(file.string() + ": a document type declaration is not accepted in an EcoSpold file");
  CheckDepth(doc, file);

  TSpoldPreview preview;
  for (xml_node root = FirstElement(doc); root; root = NextElement(root)) {
    if (LocalName(root) != "ecoSpold") continue;
    for (xml_node dataset = FirstElement(root); dataset; dataset = NextElement(dataset)) {
      preview.Valid = true;
      // The flow data follow the meta information.
      const xml_node first = FirstElement(dataset);
      const xml_node flow = first ? NextElement(first) : xml_node();
      const TGroups groups = ReadGroups(flow, preview);
      preview.Messages.push_back("Importing: " + groups.LastName + "\r\nInputs:\r\n" + groups.Inputs + "Air:\r\n" +
                                 groups.Air + "Outputs:\r\n" + groups.Outputs + "Koppelprodukte:\r\n" +
                                 groups.CoProducts);
    }
  }
  return preview;
}

void PreviewEcoSpoldFile(const fs::path& file) {
  const TSpoldPreview preview = ReadSpoldPreview(file);
  IUserInterface& ui = Q6().UI();
  for (const std::string& message : preview.Messages) ui.ShowMessage(message);
  if (!preview.Valid) ui.ShowMessage(file.string() + "\r\nis not a valid EcoSpold file", TMsgKind::Warning);
}

void PreviewEcoSpoldFiles() {
  IUserInterface& ui = Q6().UI();
  const TProject* project = FindCurrentProject();
  const fs::path start = project ? fs::path(project->BaseName()).parent_path() : fs::path();
  const std::vector<fs::path> files = ui.AskOpenFiles(Tr("Importieren aus EcoSpold Datei..."), start,
                                                      "EcoSpold (*.xml);;* (*)");
  // The placeholders that foreign datasets' unknown suppliers stand for.
  if (!files.empty() && project && project->Products() && project->Processes())
    EnsureUnknownSources(*project->Products(), *project->Processes());
  for (const fs::path& file : files) {
    try {
      PreviewEcoSpoldFile(file);
    } catch (const std::exception& e) {
      ui.ShowMessage(e.what(), TMsgKind::Error);
      return;
    }
  }
}

}  // namespace lirvo
