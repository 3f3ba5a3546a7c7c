#include "exchange/html/html_export.h"

#include "core/context.h"
#include "core/enum_texts.h"
#include "core/errors.h"
#include "core/folders.h"
#include "core/guid.h"
#include "core/hierarchic_object.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/conversion.h"
#include "processes/process_collection.h"
#include "project/project.h"
#include "refdata/categories.h"
#include "refdata/locations.h"
#include "refdata/references.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace lirvo {

namespace fs = std::filesystem;

namespace {

/// The collections of the site in the order they are written, with their index page.
struct TSiteCollection {
  TCollectionSlot Slot;
  const char* IndexPage;
  bool Results;  ///< whose pages carry results when asked for
};
constexpr std::array<TSiteCollection, 8> kSiteCollections{{
    {TCollectionSlot::Externalities, "externalities.htm", false},
    {TCollectionSlot::CostFactors, "costs.htm", false},
    {TCollectionSlot::GHGFactors, "ghg.htm", false},
    {TCollectionSlot::Products, "products.htm", false},
    {TCollectionSlot::References, "references.htm", false},
    {TCollectionSlot::Standards, "standards.htm", false},
    {TCollectionSlot::Processes, "processes.htm", true},
    {TCollectionSlot::Scenarios, "scenarios.htm", true},
}};

/// The shared list pictures of the head page and their colours ($BBGGRR).
constexpr std::array<std::pair<const char*, std::uint32_t>, 5> kCommonBitmaps{{
    {"products.bmp", 0x2080C0},
    {"processes.bmp", 0xC08020},
    {"scenarios.bmp", 0x20A020},
    {"references.bmp", 0x808080},
    {"groups.bmp", 0x20C0C0},
}};

/// The folder of the location pages that the locations' links address.
constexpr const char* kLocationDir = "loc";

void PutLE(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

/// A 24 x 24 picture with a frame in `colour`, as the bytes of a BMP file.
std::string ListBitmap(std::uint32_t colour) {
  constexpr int kSize = 24;
  constexpr std::uint32_t kRow = kSize * 3;  // a multiple of 4: no padding
  std::string bytes = "BM";
  PutLE(bytes, 54 + kRow * kSize, 4);
  PutLE(bytes, 0, 4);
  PutLE(bytes, 54, 4);
  PutLE(bytes, 40, 4);
  PutLE(bytes, kSize, 4);
  PutLE(bytes, kSize, 4);
  PutLE(bytes, 1, 2);
  PutLE(bytes, 24, 2);
  for (int i = 0; i < 6; ++i) PutLE(bytes, 0, 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const bool frame = x < 3 || y < 3 || x >= kSize - 3 || y >= kSize - 3;
      const std::uint32_t c = frame ? colour : 0xFFFFFF;
      // BMP pixels are blue, green, red, as $BBGGRR reads from the top byte.
      bytes.push_back(static_cast<char>((c >> 16) & 0xFF));
      bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
      bytes.push_back(static_cast<char>(c & 0xFF));
    }
  return bytes;
}

void WriteFileBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw EQ6Error(file.string() + ": cannot be written");
}

void CreateFolder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::create_directory(folder, ec) || ec)
    throw EQ6Error(folder.string() + ": " + (ec ? ec.message() : std::string("exists already")));
}

void SaveCommonBitmaps(const fs::path& site) {
  for (const auto& [name, colour] : kCommonBitmaps) WriteFileBytes(site / "common" / name, ListBitmap(colour));
}

/// The pictures of the reference types, which a reference's link names
/// relative to the page showing it: one set in every folder of object pages.
void SaveReferenceTypeBitmaps(const fs::path& folder) {
  for (int t = static_cast<int>(TRefType::rtText); t <= static_cast<int>(kLastRefType); ++t) {
    const std::string name = RefTypeDescription(static_cast<TRefType>(t));
    if (name.find('/') != std::string::npos) continue;
    WriteFileBytes(folder / (name + ".bmp"), ListBitmap(0x808080));
  }
}

/// A page per location, which the locations' links in the process pages address.
void WriteLocationPages(const TQ6HierachicObject& node, const fs::path& folder) {
  for (const TQ6HierachicObject* child = node.Child(); child; child = child->RightSib()) {
    TQ6Html html(folder / (GUIDToString(child->GetGUID()) + ".htm"));
    html.Head(child->GetName());
    html.Body();
    html.Header(1, child->GetName());
    html.Writer().WriteMarkup(HtmlOwnLink(Tr("Ortsbezüge"), "../locations.htm"));
    html.Close();
    WriteLocationPages(*child, folder);
  }
}

/// The category picture of an object, when the site holds one.
const TCategory* PictureCategory(const TLirvoObject& object) {
  const auto* category = dynamic_cast<const TCategory*>(object.GetCategory());
  return category && category->Bitmap() ? category : nullptr;
}

/// The collection's index page and the page of each object. False on Cancel.
bool WriteCollectionHtml(const TLirvoCollection& collection, const fs::path& site, const std::string& indexPage,
                         bool withResults, IProgress* progress) {
  if (progress) {
    progress->SetMessage(collection.Bezeichnung(), true);
    progress->SetMaxCounter(collection.Count());
  }
  const std::string dir = collection.HtmlDirName();
  TQ6Html index(site / indexPage);
  index.Head(collection.Bezeichnung());
  index.Body();
  index.Header(2, collection.Bezeichnung());
  for (int i = 0; i < collection.Count(); ++i) {
    TLirvoObject* object = collection.Object(i);
    if (!object) continue;
    if (const TCategory* category = PictureCategory(*object))
      index.InlineImage(category->SiteBitmapFile(), 24, 24);
    index.WriteOwnLink(object->GetName(), dir + "/" + object->GUIDString() + ".htm", "_re");
    index.WriteMarkup("<BR>");
    if (progress && progress->Cancelled()) return false;
    object->WriteToHtml(site / dir / object->GUIDString(), withResults, true, true);
    if (progress) progress->IncCounter();
    Q6().UI().ProcessMessages();
  }
  index.Close();
  return true;
}

/// Writes the whole site into `site` (an empty folder). False on Cancel.
bool WriteSite(const fs::path& site, bool withResults, IProgress* progress) {
  TProject& project = CurrentProject();
  const std::string title = fs::path(project.BaseName()).filename().string();
  WriteHtmlHeadPage(site / "head.htm", title);
  WriteHtmlIndexPage(site / "index.htm", title);
  for (const TSiteCollection& entry : kSiteCollections)
    if (const TLirvoCollection* collection = project.Collection(entry.Slot)) {
      std::error_code ec;
      fs::create_directory(site / collection->HtmlDirName(), ec);
      SaveReferenceTypeBitmaps(site / collection->HtmlDirName());
    }
  CreateFolder(site / "bmp");
  CreateFolder(site / "common");
  SaveCommonBitmaps(site);
  if (const auto* categories = dynamic_cast<const TCategoryCollection*>(project.Collection(TCollectionSlot::Categories)))
    SaveCategoryBitmaps(*categories, site);
  if (progress) progress->SetMessage(Tr("Ortsbezüge"), true);
  if (HasLocationTree()) {
    LocationTree().WriteToHtml(site / "locations.htm");
    CreateFolder(site / kLocationDir);
    WriteLocationPages(LocationTree(), site / kLocationDir);
  }
  for (const TSiteCollection& entry : kSiteCollections) {
    const TLirvoCollection* collection = project.Collection(entry.Slot);
    if (!collection) continue;
    if (!WriteCollectionHtml(*collection, site, entry.IndexPage, withResults && entry.Results, progress)) return false;
  }
  return true;
}

/// Moves what `from` holds into `to`, merging into folders that exist there
/// empty-handed; every move is noted in `moved` so that it can be undone.
void MoveInto(const fs::path& from, const fs::path& to, std::vector<std::pair<fs::path, fs::path>>& moved) {
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    if (fs::is_directory(target) && entry.is_directory()) {
      MoveInto(entry.path(), target, moved);
      continue;
    }
    if (fs::exists(target)) throw EQ6Error(target.string() + ": exists already");
    fs::rename(entry.path(), target);
    moved.emplace_back(entry.path(), target);
  }
}

/// Removes the staging folder whatever happens to the export.
struct TStaging {
  fs::path Folder;
  ~TStaging() {
    std::error_code ec;
    fs::remove_all(Folder, ec);
  }
};

}  // namespace

bool ExportProjectHtmlTo(const fs::path& folder, bool withResults, IProgress* progress) {
  const fs::path target = fs::absolute(folder);
  // The pictures' folders of the site may not be there already: they would
  // mix pictures of another export with this one's.
  for (const char* taken : {"bmp", "common", kLocationDir})
    if (fs::exists(target / taken)) throw EQ6Error((target / taken).string() + ": exists already");
  TStaging staging{target / (".lirvo-export-" + GUIDToString(Q6().NewGUID()))};
  CreateFolder(staging.Folder);
  if (!WriteSite(staging.Folder, withResults, progress)) return false;
  std::vector<std::pair<fs::path, fs::path>> moved;
  try {
    MoveInto(staging.Folder, target, moved);
  } catch (const std::exception&) {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      std::error_code ec;
      fs::rename(it->second, it->first, ec);
    }
    throw;
  }
  return true;
}

void ExportProjectHtml() {
  IUserInterface& ui = Q6().UI();
  const std::string caption = TrFormat("Export aller Daten im %s Format", "HTML");
  const fs::path start = fs::path(CurrentProject().BaseName()).parent_path();
  std::optional<fs::path> folder;
  do {
    folder = ui.AskFolder(caption, start);
    if (!folder) return;
  } while (!ChooseExportDirectory(*folder, "HTML"));
  const TMsgResult answer =
      ui.Ask(Tr("Sollen auch alle Ergebnisse exportiert werden ?") + "\n" + Tr("Dauert sehr lange !"),
             TMsgButtons::YesNoCancel);
  if (answer == TMsgResult::Cancel) return;
  std::unique_ptr<IProgress> progress = ui.CreateProgressWindow(caption, 9, true);
  bool done = false;
  try {
    done = ExportProjectHtmlTo(*folder, answer == TMsgResult::Yes, progress.get());
  } catch (const std::exception& e) {
    ui.ShowMessage(caption + ": " + e.what(), TMsgKind::Error);
    return;
  }
  progress.reset();
  // The site opens from its index page in any browser.
  if (done)
    ui.ShowMessage(TrFormat("HTML-Export abgeschlossen: %s", (fs::absolute(*folder) / "index.htm").string()));
}

void WriteHtmlIndexPage(const fs::path& file, const std::string& title) {
  TQ6Html html(file);
  html.Head(title);
  html.TagMarkup("frameset BORDER=\"0\" FRAMEBORDER=\"0\" FRAMESPACING=\"0\" rows=\"60,*\"");
  html.WriteMarkup("<frame src=\"head.htm\" name=\"_he\">");
  html.TagMarkup("frameset cols=\"35%,*\" border=0");
  html.WriteMarkup("<frame src=\"\" name=\"_li\" Scrolling=\"YES\">");
  html.WriteMarkup("<frame src=\"\" name=\"_re\">");
  html.UnTag();
  html.UnTag();
  html.Tag("noframes");
  // Inside a frameset document the alternative content is a body of its own.
  html.Tag("body");
  html.Tag("center");
  html.Header(1, "Frame Alert");
  html.UnTag();
  html.WriteText("This document is designed to be viewed with a Frame viewer.");
  html.Close();
}

void WriteHtmlHeadPage(const fs::path& file, const std::string& title) {
  TQ6Html html(file);
  html.Head(title);
  html.Body(0xC0C0C0);
  const std::array<std::array<const char*, 3>, 4> entries{{
      {"common/products.bmp", N_("Produkte"), "products.htm"},
      {"common/processes.bmp", N_("Prozesse"), "processes.htm"},
      {"common/scenarios.bmp", N_("Szenarien"), "scenarios.htm"},
      {"common/references.bmp", N_("Referenzen"), "references.htm"},
  }};
  for (const auto& [image, text, page] : entries) {
    html.InlineImage(image, 24, 24);
    html.WriteOwnLink(Tr(text), page, "_li");
  }
  html.Close();
}

void WriteChangedAllocations(TQ6CustomHtmlWriter& writer) {
  TQ6HtmlTable table(writer);
  table.NewLine();
  table.Field("", TQ6Align::xalLeft);
  table.Field(Tr("Anteil, der auf den Hauptoutput gebucht wird"), TQ6Align::xalLeft);
  table.Field("", TQ6Align::xalLeft);
  table.Field(Tr("Direkt eingetragenes Allokationsverfahren"), TQ6Align::xalLeft);
  if (const TProcessCollection* processes = ProjectProcesses()) {
    processes->ForEachProcess([&table](TProzess& process) {
      const auto* conversion = dynamic_cast<const TUmwandlung*>(&process);
      if (!conversion || !conversion->AllocationIsOverridden()) return;
      table.NewLine();
      table.Field(conversion->GetName(), TQ6Align::xalLeft);
      table.Fields(conversion->AllocationFactor(), UnitPercent());
      table.Field(AllocationDescription(conversion->GetAllocation()), TQ6Align::xalLeft);
    });
  }
  table.Close();
}

void ReportChangedAllocations() {
  TQ6HtmlMemoryWriter writer;
  const std::string title = Tr("Liste der Prozesse mit geänderter Allokationsvorschrift");
  try {
    WriteChangedAllocations(writer);
  } catch (const std::exception& e) {
    ShowIgnoredException(title, e);  // what was written so far is still shown
  }
  Q6().UI().ShowHtmlReport(title, writer.GetText());
}

}  // namespace lirvo
