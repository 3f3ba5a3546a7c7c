// The raster rewritten from the project: its object sheets take the project's
// processes, products, references, locations and owners.
#include "exchange/workbook/data_raster.h"

#include "core/context.h"
#include "core/enum_texts.h"
#include "core/enums.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/rich_text.h"
#include "core/sources.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "exchange/workbook/raster_cells.h"
#include "exchange/workbook/workbook.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/process.h"
#include "processes/residual_handler.h"
#include "processes/vehicle.h"
#include "project/project.h"
#include "refdata/balance_products.h"
#include "refdata/categories.h"
#include "refdata/energy_carriers.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/references.h"
#include "refdata/snap.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace lirvo {
namespace {

// Clearing runs from a sheet's first data row down to this row, so rows left over from an earlier,
// longer list go too.
constexpr int kLastClearedRow = 65536;

/// Writes one sheet: walks its objects and writes a row for each that belongs there.
class TSheetWriter {
 public:
  // The sheet and the progress window are held by reference and must outlive the writer.
  // UpdateDataRaster makes a new writer for each sheet, so both the row and the item count start
  // afresh there.
  TSheetWriter(TWorksheet& sheet, int firstRow, IProgress& progress)
      : FSheet(sheet), FRow(firstRow), FProgress(progress) {}
  /// Writes `texts` (empty ones skipped) from column `firstColumn` into the next row.
  void Row(std::initializer_list<std::string> texts, int firstColumn = 1) {
    int column = firstColumn;
    for (const std::string& text : texts) {
      // An empty text still uses up its column: {"", "Name", "GUID"} leaves column 1 blank and
      // puts the name in column 2.
      if (!text.empty()) FSheet.SetText(FRow, column, text);
      ++column;
    }
    // Moves on once per call, whatever was written, so a caller that wants to format the row must
    // take NextRow() before calling Row().
    ++FRow;
    Q6().UI().ProcessMessages();
  }
  // Counts objects looked at, not rows written, because the progress maximum comes from the size
  // of the collection and not from the number of matches.
  void Looked() { FProgress.SetItem(++FItem); }
  int NextRow() const { return FRow; }
  /// Goes on writing from `row` (a second block of columns beside the first).
  void RestartAt(int row) { FRow = row; }
  TWorksheet& Sheet() { return FSheet; }

 private:
  TWorksheet& FSheet;
  int FRow;
  IProgress& FProgress;
  int FItem = 0;
};

std::string GuidText(const TLirvoRootObject& object) { return GUIDToString(object.GetGUID()); }

// A process without a product gives false, since dynamic_cast of a null pointer is null. A true
// result therefore also tells the caller that GetErzeugnis() is not null.
template <typename T>
bool OutputIs(const TProzess& process) {
  return dynamic_cast<const T*>(process.GetErzeugnis()) != nullptr;
}

// Null without a current project. Callers treat that like an empty collection, so the sheet is
// cleared and stays empty.
const TLirvoCollection* CollectionOfSlot(TCollectionSlot slot) {
  const TProject* project = FindCurrentProject();
  return project ? project->Collection(slot) : nullptr;
}

// Calls `visit` for the objects of type T in collection order. Each entry is counted before the
// type test, so the counter reaches Count() even when few or no objects match.
template <typename T, typename Visit>
void ForEachIn(TCollectionSlot slot, TSheetWriter& writer, Visit&& visit) {
  const TLirvoCollection* collection = CollectionOfSlot(slot);
  if (!collection) return;
  for (int i = 0; i < collection->Count(); ++i) {
    writer.Looked();
    if (const auto* object = dynamic_cast<const T*>(collection->Object(i))) visit(*object);
  }
}

int CollectionSize(TCollectionSlot slot) {
  const TLirvoCollection* collection = CollectionOfSlot(slot);
  return collection ? collection->Count() : 0;
}

void EnergySuppliers(TSheetWriter& w) {
  ForEachIn<TProzess>(TCollectionSlot::Processes, w, [&](const TProzess& p) {
    if (OutputIs<TEnergietraeger>(p)) w.Row({p.GetName(), p.ErzeugnisName(), GuidText(p)});
  });
}

void MaterialSuppliers(TSheetWriter& w) {
  ForEachIn<TProzess>(TCollectionSlot::Processes, w, [&](const TProzess& p) {
    // The product's GUID goes in column 4. Dereferencing the product relies on OutputIs having
    // been true.
    if (OutputIs<TMaterial>(p)) w.Row({p.GetName(), p.ErzeugnisName(), GuidText(p), GuidText(*p.GetErzeugnis())});
  });
}

void Transports(TSheetWriter& w) {
  ForEachIn<TProzess>(TCollectionSlot::Processes, w, [&](const TProzess& p) {
    // Goods transports and dispatchers share no tested base here, so the sheet takes a process
    // that is either of the two.
    if (dynamic_cast<const TGueterVerkehr*>(&p) || dynamic_cast<const TVDispatcher*>(&p))
      w.Row({p.GetName(), GuidText(p)});
  });
}

void Residues(TSheetWriter& w) {
  ForEachIn<TResidualHandler>(TCollectionSlot::Processes, w, [&](const TResidualHandler& p) {
    w.Row({p.GetName(), GuidText(p)});
  });
}

void FlueGasTreatments(TSheetWriter& w) {
  ForEachIn<TFilter>(TCollectionSlot::Processes, w, [&](const TFilter& p) { w.Row({p.GetName(), GuidText(p)}); });
}

// Two lists stand side by side: energy carriers in columns 1 and 2, materials in 4 and 5. Both
// start at the same row, so with three carriers written to rows 6 to 8 the materials begin again
// at row 6. The collection is walked twice, which is why the table gives twice its size as the
// item count.
void Products(TSheetWriter& w) {
  const int first = w.NextRow();
  ForEachIn<TEnergietraeger>(TCollectionSlot::Products, w,
                             [&](const TEnergietraeger& p) { w.Row({p.GetName(), GuidText(p)}); });
  w.RestartAt(first);
  ForEachIn<TMaterial>(TCollectionSlot::Products, w, [&](const TMaterial& p) { w.Row({p.GetName(), GuidText(p)}, 4); });
}

void References(TSheetWriter& w) {
  ForEachIn<TReference>(TCollectionSlot::References, w, [&](const TReference& r) {
    // References of other kinds are counted for the progress but get no row.
    if (r.RefType() != TRefType::rtText) return;
    const std::string& comment = r.Comment();
    // A rich text comment is reduced to plain text, so that no markup lands in the cell; other
    // comments go in unchanged.
    w.Row({r.GetName(), IsRichText(comment) ? RichTextToPlain(comment) : comment, GuidText(r)});
  });
}

/// Every location below the root, parents before their children, each
/// subtree before the following siblings; the names of world regions in red.
void Locations(TSheetWriter& w) {
  if (!HasLocationTree()) return;
  std::vector<const TQ6HierachicObject*> pending;
  // The walk starts at the root's first child, so the root itself gets no row.
  if (const TQ6HierachicObject* first = LocationTree().Child()) pending.push_back(first);
  while (!pending.empty()) {
    const TQ6HierachicObject* node = pending.back();
    pending.pop_back();
    // The stack gives back the last entry first, so the sibling is pushed before the child. With
    // A, its child A1 and its sibling B, the rows come out as A, A1, B; swapping the two pushes
    // would put B before A1.
    if (node->RightSib()) pending.push_back(node->RightSib());
    if (node->Child()) pending.push_back(node->Child());
    w.Looked();
    const auto* location = dynamic_cast<const TQ6Location*>(node);
    if (!location) continue;
    // Taken before Row() moves on, because the red font below needs the row just written.
    const int row = w.NextRow();
    const bool country = location->KindLocation() == TKindLocation::lCountry;
    // Column 1 holds the country letters for countries only; for other locations the empty text
    // leaves it blank.
    w.Row({country ? CountryCodeToLetters(location->CountryCode()) : std::string(), location->GetName(),
           GuidText(*location)});
    if (location->KindLocation() == TKindLocation::lRegion) RasterCellHooks().SetRedFont(w.Sheet(), row, 2);
  }
}

// An organisation is an owner directly below the root. Without a root no owner counts as one, so
// owners with a parent then all go to the sheet "nam".
bool IsOrganisation(const TQ6Owner& owner, const TQ6Owner* root) {
  return root && owner.ParentGUID() == root->GetGUID();
}

// The flag picks the sheet: true for "org", false for "nam". An owner directly below the root goes
// to "org", one further down to "nam". As a template parameter it leaves a plain function that
// fits the Write pointer of the table.
template <bool Organisations>
void Owners(TSheetWriter& w) {
  const TQ6Ownerlist* owners = OwnerList();
  if (!owners) return;
  const TQ6Owner* root = owners->RootOwner();
  for (int i = 0; i < owners->Count(); ++i) {
    w.Looked();
    const TQ6Owner& owner = owners->Owner(i);
    // An owner without a parent belongs on both sheets.
    if (owner.ParentGUID().IsNull() || IsOrganisation(owner, root) == Organisations)
      w.Row({owner.GetName(), GuidText(owner)});
  }
}

// Counts the nodes below the root, as Locations() does with Looked(), so that the progress maximum
// fits the walk.
int LocationCount() {
  int count = 0;
  if (HasLocationTree()) LocationTree().ForEachBelow([&](const TQ6HierachicObject&) { ++count; });
  return count;
}

int OwnerCount() { return OwnerList() ? OwnerList()->Count() : 0; }

/// A sheet the update rewrites: the columns cleared from its first row down,
/// the step message and what it is written from.
struct TUpdatedSheet {
  const char* Sheet;
  // One below the HeadRow that kNewSheets gives the same sheet, for example 6 under 5 for "en".
  // The two tables must be changed together, or the update clears the heads or leaves a gap.
  int FirstRow;
  // Clearing stops at this column, so it must cover the columns the Write function fills: 5 for
  // "prod", whose materials end in column 5.
  int LastColumn;
  const char* Step;
  // The number of Looked() calls to expect, not the number of rows.
  int (*Items)();
  void (*Write)(TSheetWriter& writer);
  // When false, the sheet stays unprotected after the update.
  bool ProtectAgain;
};

// Sheets are rewritten in this order. The counts are functions, so they are taken when a sheet's
// turn comes and reflect the project at that moment.
const TUpdatedSheet kUpdatedSheets[] = {
    {"en", 6, 3, "Energy sources", [] { return CollectionSize(TCollectionSlot::Processes); }, &EnergySuppliers, false},
    {"mat", 7, 4, "Material sources", [] { return CollectionSize(TCollectionSlot::Processes); }, &MaterialSuppliers,
     true},
    {"trans", 6, 3, "Goods Transport", [] { return CollectionSize(TCollectionSlot::Processes); }, &Transports, true},
    {"ent", 6, 3, "Residual Handler", [] { return CollectionSize(TCollectionSlot::Processes); }, &Residues, true},
    {"em", 6, 3, "Flue Gas Treatment", [] { return CollectionSize(TCollectionSlot::Processes); }, &FlueGasTreatments,
     true},
    {"prod", 6, 5, "Products", [] { return 2 * CollectionSize(TCollectionSlot::Products); }, &Products, true},
    {"lit0", 6, 3, "References", [] { return CollectionSize(TCollectionSlot::References); }, &References, true},
    {"loc", 4, 3, "Locations", &LocationCount, &Locations, true},
    {"nam", 4, 2, "Names", &OwnerCount, &Owners<false>, true},
    {"org", 4, 2, "Orgnisations", &OwnerCount, &Owners<true>, true},
};

// ---- A new raster --------------------------------------------------------------------------

/// The title row and the column heads of each sheet of a new raster.
struct TNewSheet {
  const char* Sheet;
  const char* Title;
  int HeadRow;
  // An empty head leaves its cell blank but keeps its column, as between the two lists of "prod".
  std::initializer_list<const char*> Heads;
};

// Every sheet named in kUpdatedSheets must also be here, or updating a new raster throws.
// "source", "tech", "nace", "snap" and "meta0" are filled only when the raster is made; an update
// does not touch them.
const TNewSheet kNewSheets[] = {
    {"en", "Energielieferanten", 5, {"Prozess", "Produkt", "GUID", "GUID 2010", "GUID 2020", "GUID 2030"}},
    {"mat", "Materiallieferanten", 6,
     {"Prozess", "Produkt", "GUID", "Produkt-GUID", "GUID 2010", "GUID 2020", "GUID 2030"}},
    {"trans", "Transportsysteme", 5, {"Name", "GUID", "GUID 2010", "GUID 2020", "GUID 2030"}},
    {"ent", "Reststoffbehandlung", 5, {"Name", "GUID"}},
    {"org", "Organisationen", 3, {"Name", "GUID"}},
    {"nam", "Bearbeiter", 3, {"Name", "GUID"}},
    {"source", "Quellen", 3, {"Name", "GUID"}},
    {"prod", "Produkte", 5, {"Energieträger", "GUID", "", "Material", "GUID"}},
    {"lit0", "Referenzen", 5, {"Name", "Kommentar", "GUID"}},
    {"loc", "Orte", 3, {"Land", "Name", "GUID"}},
    {"tech", "Kategorien", 3, {"Name", "GUID"}},
    {"nace", "NACE", 3, {"Code", "Name"}},
    {"snap", "SNAP", 3, {"Code", "Name"}},
    {"em", "Emissionsminderung", 5, {"Name", "GUID"}},
    {"meta0", "Prüfstatus", 27, {"Status"}},
};

// The text is as long as the code is deep: division 1 alone gives "01", 35 with group 1 gives
// "35.1", and with class 1 as well "35.11". A class with group 0 keeps the zero, as in "35.01".
std::string NaceCodeText(const TNaceCode& code) {
  char text[16];
  if (code.Group == 0 && code.Class == 0)
    std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(code.Division));
  else if (code.Class == 0)
    std::snprintf(text, sizeof text, "%02u.%u", static_cast<unsigned>(code.Division), static_cast<unsigned>(code.Group));
  else
    std::snprintf(text, sizeof text, "%02u.%u%u", static_cast<unsigned>(code.Division),
                  static_cast<unsigned>(code.Group), static_cast<unsigned>(code.Class));
  return text;
}

// The id holds three levels, one per byte, each printed as two decimal digits: 0x0A0102 becomes
// "100102". Bits above the lowest 24 are ignored.
std::string SnapCodeText(std::int32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", (id >> 16) & 0xFF, (id >> 8) & 0xFF, id & 0xFF);
  return text;
}

void FillNamedSheet(TWorksheet& sheet, TCollectionSlot slot) {
  const TLirvoCollection* collection = CollectionOfSlot(slot);
  if (!collection) return;
  // First row below the heads in row 3; this suits only sheets with that layout. Null entries are
  // passed over without leaving an empty row.
  int row = 4;
  for (int i = 0; i < collection->Count(); ++i) {
    const TLirvoRootObject* object = collection->Object(i);
    if (!object) continue;
    sheet.SetText(row, 1, object->GetName());
    sheet.SetText(row++, 2, GuidText(*object));
  }
}

// Needs both sheets in the book already, because the results of FindSheet are dereferenced without
// a test.
void FillCodeSheets(TWorkbook& book) {
  {
    TWorksheet& nace = *book.FindSheet("nace");
    int row = 4;
    NaceTree().ForEachBelow([&](const TQ6HierachicObject& node) {
      const auto* code = dynamic_cast<const TQ6Nace*>(&node);
      // Nodes of another type or without a valid code get no row, and the row number does not
      // advance for them.
      if (!code || !code->Code().IsValid()) return;
      nace.SetText(row, 1, NaceCodeText(code->Code()));
      nace.SetText(row++, 2, code->GetName());
    });
  }
  {
    TWorksheet& snap = *book.FindSheet("snap");
    int row = 4;
    SnapTree().ForEachBelow([&](const TQ6HierachicObject& node) {
      const auto* code = dynamic_cast<const TQ6Snap*>(&node);
      if (!code) return;
      snap.SetText(row, 1, SnapCodeText(code->FullId()));
      snap.SetText(row++, 2, code->GetName());
    });
  }
}

}  // namespace

TWorkbook NewDataRasterWorkbook() {
  TWorkbook book;
  for (const TNewSheet& layout : kNewSheets) {
    TWorksheet& sheet = book.AddSheet(layout.Sheet);
    sheet.SetText(1, 1, layout.Title);
    int column = 1;
    for (const char* head : layout.Heads) {
      if (*head) sheet.SetText(layout.HeadRow, column, head);
      ++column;
    }
  }
  // Filling comes after the loop because it finds the sheets by name.
  FillNamedSheet(*book.FindSheet("source"), TCollectionSlot::Sources);
  FillNamedSheet(*book.FindSheet("tech"), TCollectionSlot::Categories);
  FillCodeSheets(book);
  TWorksheet& meta = *book.FindSheet("meta0");
  // The four states 0 to 3 go to rows 28 to 31, directly below the head in row 27.
  for (int state = 0; state < 4; ++state)
    meta.SetText(28 + state, 1, ReviewStatusText(static_cast<TReviewStatus>(state)));
  return book;
}

void UpdateDataRaster(TWorkbook& book, const std::string& label) {
  // Every sheet must be there before anything is rewritten.
  for (const TUpdatedSheet& layout : kUpdatedSheets)
    if (!book.FindSheet(layout.Sheet))
      throw EQ6Error(label + ": " + TrFormat("Das Datenraster hat kein Blatt \"%s\".", layout.Sheet));
  std::unique_ptr<IProgress> progress = Q6().UI().CreateProgressWindow("Update Data Raster", 8, false);
  for (const TUpdatedSheet& layout : kUpdatedSheets) {
    TWorksheet& sheet = *book.FindSheet(layout.Sheet);
    // The sheet keeps the protection it had, whatever its password.
    const std::optional<std::uint16_t> protection = sheet.ProtectionHash();
    // Comes after the hash is read and before the sheet is cleared and written.
    sheet.Unprotect();
    sheet.ClearRange(layout.FirstRow, 1, kLastClearedRow, layout.LastColumn);
    progress->SetMessage(layout.Step, true);
    progress->SetMaxCounter(layout.Items());
    TSheetWriter writer(sheet, layout.FirstRow, *progress);
    layout.Write(writer);
    // Puts back what was read before, including no protection when the sheet had none.
    if (layout.ProtectAgain) sheet.SetProtectionHash(protection);
  }
}

void UpdateDataRaster(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be queried counts as absent. A new
  // raster has only heads on its object sheets, which the update below then fills.
  TWorkbook book = std::filesystem::exists(path, error) ? TWorkbook::Open(path) : NewDataRasterWorkbook();
  UpdateDataRaster(book, path.string());
  // An exception during the update leaves before this line, so the file on disk stays as it was
  // and the raster path is not set.
  book.Save(path);
  SetDataRasterPath(path);
}

}  // namespace lirvo
