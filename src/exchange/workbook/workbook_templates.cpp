/*
 * Lays out the labelled template workbooks and finds template files on disk. Small constant tables
 * of cells are joined at compile time into one list per kind of object, and kKinds ties such a
 * list to a file-name pattern and a set of sheets. BuildTemplate writes one kind into a new
 * workbook; FindTemplateFile goes from a pattern through FindTemplateKind and TemplateFileName to
 * an existing file. Order within a joined list matters, because a later label for the same cell
 * replaces an earlier one.
 */
#include "exchange/workbook/workbook_templates.h"

#include "core/context.h"
#include "core/errors.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace lirvo {

namespace {

using C = TTemplateCell;

// Cells every object workbook has: who made it, what it is, its comments.
constexpr std::array kIdCells{
    C{"ID", 1, 1, "Identifikation", "Identification"},
    C{"ID", 3, 1, "Besitzer", "Owner"},
    C{"ID", 4, 1, "Organisation", "Organisation"},
    C{"ID", 6, 1, "Gutachter", "Reviewer"},
    C{"ID", 7, 1, "Organisation", "Organisation"},
    C{"ID", 9, 1, "Letzte Änderung", "Last change"},
    C{"ID", 10, 1, "Begutachtung", "Review status"},
    C{"ID", 12, 1, "Herkunft", "Origin"},
    C{"comment", 3, 1, "Sprache", "Language"},
    C{"comment", 6, 1, "Kommentar (Landessprache)", "Comment (domestic)"},
    C{"comment", 9, 1, "Kommentar (Englisch)", "Comment (English)"},
};

// Joined into the list of every kind. Rows from 13 on stay free here, because products and
// processes label them differently: row 13 is the product class in one and the location in the
// other.
constexpr std::array kMetaCells{
    C{"meta", 1, 1, "Name", "Name"},
    C{"meta", 2, 1, "Englischer Name", "English name"},
    C{"meta", 5, 1, "Referenz 1", "Reference 1"},
    C{"meta", 6, 1, "Referenz 2", "Reference 2"},
    C{"meta", 7, 1, "Referenz 3", "Reference 3"},
    C{"meta", 8, 1, "Referenz 4", "Reference 4"},
    C{"meta", 9, 1, "Referenz 5", "Reference 5"},
    C{"meta", 11, 1, "Quelle", "Source"},
    C{"meta", 12, 1, "Datenqualität", "Data quality"},
};

constexpr std::array kProcessMetaCells{
    C{"meta", 13, 1, "Standort", "Location"},
    C{"meta", 14, 1, "Bezugsjahr", "Reference year"},
    C{"meta", 15, 1, "Technischer Status", "Technical status"},
    C{"meta", 16, 1, "Prozessart", "Process kind"},
    C{"meta", 17, 1, "Kategorie", "Category"},
    C{"meta", 18, 1, "NACE", "NACE"},
    C{"meta", 19, 1, "SNAP", "SNAP"},
    C{"lit", 3, 1, "Name", "Name"},
    C{"lit", 3, 2, "Kommentar", "Comment"},
    C{"lit", 3, 3, "GUID", "GUID"},
};

// Reuses rows 13 and 14 of "meta" and row 4 of "cost", which the process tables label otherwise,
// so this table must not be joined with those.
constexpr std::array kProductMetaCells{
    C{"meta", 13, 1, "Produktklasse", "Product class"},
    C{"meta", 14, 1, "Kategorie", "Category"},
    C{"cost", 4, 1, "Preis", "Price"},
};

// Column 1 of "in- out" heads the blocks of rows and row 3 heads the columns. The gaps are
// deliberate room for other tables: vehicles label row 40 and conversions row 41 of "in- out", and
// conversions fill free rows of "data".
constexpr std::array kInOutCells{
    C{"in- out", 3, 2, "Prozess", "Process"},
    C{"in- out", 3, 3, "Produkt", "Product"},
    C{"in- out", 3, 4, "Wert", "Value"},
    C{"in- out", 3, 5, "Einheit", "Unit"},
    C{"in- out", 3, 6, "Transport", "Transport"},
    C{"in- out", 3, 7, "Entfernung", "Distance"},
    C{"in- out", 4, 1, "Haupteingang", "Main input"},
    C{"in- out", 6, 1, "Hilfsenergien und -produkte", "Auxiliary inputs"},
    C{"in- out", 108, 1, "Baumaterialien", "Construction materials"},
    C{"in- out", 130, 1, "Output", "Output"},
    C{"in- out", 131, 1, "Weitere Outputs", "Further outputs"},
    C{"cost", 4, 1, "Investition", "Investment"},
    C{"cost", 5, 1, "Fixkosten", "Fixed costs"},
    C{"cost", 6, 1, "Inputkosten", "Input cost"},
    C{"cost", 7, 1, "Variable Kosten", "Variable costs"},
    C{"cost", 9, 1, "Beschäftigte", "Employees"},
    C{"data", 4, 1, "Leistung", "Capacity"},
    C{"data", 7, 1, "Vollaststunden", "Full-load hours"},
    C{"data", 10, 1, "Lebensdauer (a)", "Lifetime (a)"},
    C{"data", 15, 1, "Flächenbedarf", "Area"},
};

// A mixer's "in- out": one row per input from row 4, its output in row 56.
constexpr std::array kMixerInOutCells{
    C{"in- out", 3, 1, "Lieferant", "Supplier"},
    C{"in- out", 3, 2, "Produkt", "Product"},
    C{"in- out", 3, 3, "Wert", "Value"},
    C{"in- out", 3, 4, "Einheit", "Unit"},
    C{"in- out", 3, 5, "Transport", "Transport"},
    C{"in- out", 3, 6, "Entfernung", "Distance"},
    C{"in- out", 55, 2, "Output", "Output"},
};

// Fits between the "data" rows of kInOutCells without touching them: the capacity range in rows 5
// and 6 follows the capacity in row 4, and the full-load range in rows 8 and 9 follows row 7.
constexpr std::array kConversionCells{
    C{"in- out", 41, 1, "Kuppelprodukte", "Co-products"},
    C{"data", 5, 1, "Leistung von", "Capacity from"},
    C{"data", 6, 1, "Leistung bis", "Capacity to"},
    C{"data", 8, 1, "Vollaststunden von", "Full-load hours from"},
    C{"data", 9, 1, "Vollaststunden bis", "Full-load hours to"},
    C{"data", 11, 1, "Nutzungsgrad", "Efficiency"},
    C{"data", 12, 1, "Gesicherte Leistung", "Firm share"},
};

// "emi1" is one list with its heads in row 3, while "emi2" stacks three blocks starting at rows 3,
// 12 and 19. Only the last block uses columns 4 to 6.
constexpr std::array kEmissionCells{
    C{"emi1", 3, 2, "Emissionsfaktor", "Emission factor"},
    C{"emi1", 4, 1, "SO2", "SO2"},
    C{"emi1", 5, 1, "NOx", "NOx"},
    C{"emi1", 6, 1, "Staub", "Dust"},
    C{"emi1", 7, 1, "CO", "CO"},
    C{"emi1", 8, 1, "HCl", "HCl"},
    C{"emi1", 9, 1, "HF", "HF"},
    C{"emi1", 10, 1, "H2S", "H2S"},
    C{"emi1", 11, 1, "NH3", "NH3"},
    C{"emi1", 12, 1, "NMVOC", "NMVOC"},
    C{"emi1", 13, 1, "CO2", "CO2"},
    C{"emi1", 14, 1, "CH4", "CH4"},
    C{"emi1", 15, 1, "N2O", "N2O"},
    C{"emi1", 16, 1, "SF6", "SF6"},
    C{"emi1", 3, 3, "Einheit", "Unit"},
    // The groups of "emi2" head their rows; the export names each row's pollutant.
    C{"emi2", 3, 1, "Luft", "Air"},
    C{"emi2", 3, 2, "Emissionsfaktor", "Emission factor"},
    C{"emi2", 3, 3, "Einheit", "Unit"},
    C{"emi2", 12, 1, "Wasser", "Water"},
    C{"emi2", 19, 1, "Reststoffe", "Residues"},
    C{"emi2", 19, 4, "Entsorgung", "Destination"},
    C{"emi2", 19, 5, "Transport", "Transport"},
    C{"emi2", 19, 6, "Entfernung", "Distance"},
};

// A vehicle's "data" sheet: labels written after the real process's, which
// they replace; the area row of the real process is left empty. Its service
// stands on row 40 of "in- out".
constexpr std::array kVehicleCells{
    C{"data", 4, 1, "Fahrleistung", "Mileage"},
    C{"data", 5, 1, "Beladung", "Load"},
    C{"data", 6, 1, "Lebensdauer (a)", "Lifetime (a)"},
    C{"data", 7, 1, "Mittlerer Verbrauch", "Mean consumption"},
    C{"data", 10, 1, "Flächeninanspruchnahme", "Land use"},
    C{"data", 15, 1, "", ""},
    C{"in- out", 40, 1, "Dienstleistung", "Service"},
};

constexpr std::array kExtractionCells{
    C{"data2", 4, 1, "Fläche", "Area"},
    C{"data2", 5, 1, "Jahresmenge", "Yearly amount"},
    C{"data2", 6, 1, "Lebensdauer (a)", "Lifetime (a)"},
    C{"data2", 3, 2, "Wert", "Value"},
    C{"data2", 3, 3, "Einheit", "Unit"},
};

// Labels the "data" sheet that a plain product has but leaves without labels. The biogenic share
// stands in row 20 here and in row 15 for solid fuels, so the two layouts cannot share addresses.
constexpr std::array kGasCells{
    C{"data", 4, 1, "Zusammensetzung (Anteile)", "Composition (fractions)"},
    C{"data", 5, 1, "C2H6", "C2H6"},   C{"data", 6, 1, "C2H4", "C2H4"}, C{"data", 7, 1, "C2H2", "C2H2"},
    C{"data", 8, 1, "C3H8", "C3H8"},   C{"data", 9, 1, "C3H6", "C3H6"}, C{"data", 10, 1, "C4Hn", "C4Hn"},
    C{"data", 11, 1, "C4Hi", "C4Hi"},  C{"data", 12, 1, "C4H8", "C4H8"}, C{"data", 13, 1, "CO", "CO"},
    C{"data", 14, 1, "CO2", "CO2"},    C{"data", 15, 1, "N2", "N2"},     C{"data", 16, 1, "H2S", "H2S"},
    C{"data", 17, 1, "H2", "H2"},      C{"data", 20, 1, "Biogener Anteil", "Biogenic share"},
};

constexpr std::array kSolidFuelCells{
    C{"data", 4, 1, "Zusammensetzung (Anteile, roh)", "Composition (fractions, as received)"},
    C{"data", 5, 1, "Wasserstoff", "Hydrogen"}, C{"data", 6, 1, "Schwefel", "Sulphur"},
    C{"data", 7, 1, "Sauerstoff", "Oxygen"},    C{"data", 8, 1, "Stickstoff", "Nitrogen"},
    C{"data", 9, 1, "Chlor", "Chlorine"},       C{"data", 10, 1, "Fluor", "Fluorine"},
    C{"data", 11, 1, "Asche", "Ash"},           C{"data", 12, 1, "Wasser", "Water"},
    C{"data", 15, 1, "Biogener Anteil", "Biogenic share"},
    C{"data", 16, 1, "Heizwert (Hu)", "Lower heating value"},
};

constexpr std::array kCombustionCells{
    C{"emi0", 3, 2, "Emissionsfaktor", "Emission factor"},
};

// The order of the names is the order in which the sheets are added. The array size is written
// out, so it has to change with the list: a size too large would leave an empty sheet name at the
// end.
constexpr std::array<std::string_view, 5> kProductSheets{"ID", "meta", "comment", "cost", "data"};
constexpr std::array<std::string_view, 9> kProcessSheets{"ID",   "meta", "comment", "lit", "in- out",
                                                         "cost", "data", "emi1",    "emi2"};
constexpr std::array<std::string_view, 10> kExtractionSheets{"ID",   "meta", "comment", "lit",  "in- out",
                                                             "cost", "data", "emi1",    "emi2", "data2"};
// "emi0" goes before "emi1", whereas the extra sheet of kExtractionSheets is appended at the end.
constexpr std::array<std::string_view, 10> kCombustionSheets{"ID",   "meta", "comment", "lit",  "in- out",
                                                             "cost", "data", "emi0",    "emi1", "emi2"};

// Concatenates the tables in argument order. The result has exactly the summed size, so a row
// added to a part needs no count changed here.
template <std::size_t... N>
constexpr auto Join(const std::array<C, N>&... parts) {
  std::array<C, (N + ...)> all{};
  // Start of the next part in the result, advanced after each copy. For kProductCells the parts
  // have 11, 9 and 3 cells, so they start at 0, 11 and 20 and fill all 23.
  std::size_t i = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + static_cast<std::ptrdiff_t>(i)), i += N), ...);
  return all;
}

constexpr auto kProductCells = Join(kIdCells, kMetaCells, kProductMetaCells);
constexpr auto kGasProductCells = Join(kIdCells, kMetaCells, kProductMetaCells, kGasCells);
constexpr auto kSolidProductCells = Join(kIdCells, kMetaCells, kProductMetaCells, kSolidFuelCells);
constexpr auto kProcessCells = Join(kIdCells, kMetaCells, kProcessMetaCells, kInOutCells, kEmissionCells);
// kVehicleCells must come after kInOutCells: both label rows 4, 7, 10 and 15 of "data", and the
// last one written stays. The other way round, row 4 would read "Capacity" instead of "Mileage".
constexpr auto kVehicleProcessCells =
    Join(kIdCells, kMetaCells, kProcessMetaCells, kInOutCells, kEmissionCells, kVehicleCells);
// Leaves out kInOutCells, whose column heads would collide with the mixer's own in row 3. As a
// result the "cost", "data", "emi1" and "emi2" sheets of a mixer exist but carry no labels.
constexpr auto kMixerCells = Join(kIdCells, kMetaCells, kProcessMetaCells, kMixerInOutCells);
constexpr auto kConversionProcessCells =
    Join(kIdCells, kMetaCells, kProcessMetaCells, kInOutCells, kConversionCells, kEmissionCells);
constexpr auto kExtractionProcessCells =
    Join(kIdCells, kMetaCells, kProcessMetaCells, kInOutCells, kConversionCells, kEmissionCells, kExtractionCells);
constexpr auto kCombustionProcessCells =
    Join(kIdCells, kMetaCells, kProcessMetaCells, kInOutCells, kConversionCells, kEmissionCells, kCombustionCells);

// One row per kind of object workbook; the pattern is what the object
// classes answer for their template.
const std::array kKinds{
    TTemplateKind{"product_%s", true, kProductSheets, kProductCells},
    TTemplateKind{"fuel_gas_%s", true, kProductSheets, kGasProductCells},
    TTemplateKind{"fuel_solid_%s", true, kProductSheets, kSolidProductCells},
    TTemplateKind{"process_%s", false, kProcessSheets, kConversionProcessCells},
    TTemplateKind{"process_material_transport_%s", false, kProcessSheets, kProcessCells},
    TTemplateKind{"process_extra_%s", false, kExtractionSheets, kExtractionProcessCells},
    TTemplateKind{"process_combustion_%s", true, kCombustionSheets, kCombustionProcessCells},
    TTemplateKind{"process_fluegastreatment_%s", false, kProcessSheets, kConversionProcessCells},
    TTemplateKind{"process_trans_%s", true, kProcessSheets, kVehicleProcessCells},
    TTemplateKind{"process_mix_%s", false, kProcessSheets, kMixerCells},
    TTemplateKind{"process_service_%s", false, kProcessSheets, kProcessCells},
    TTemplateKind{"process_moneyservice_%s", false, kProcessSheets, kProcessCells},
    TTemplateKind{"process_residualhandler_%s", false, kProcessSheets, kProcessCells},
};

constexpr std::array<std::string_view, 5> kLanguageCodes{"DE", "EN", "FR", "ES", "CS"};

std::string CaseOf(std::string_view code, bool upper) {
  std::string out(code);
  for (char& c : out) {
    // The cast to unsigned char is needed because the C functions are undefined for negative
    // values, which a plain char may hold.
    c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace

std::span<const TTemplateKind> TemplateKinds() { return kKinds; }

// Compares the whole pattern including its "%s", so a finished name such as "process_de" is not
// found. The pointer leads into the static table and the caller must not free it.
const TTemplateKind* FindTemplateKind(std::string_view pattern) {
  const auto it = std::ranges::find(kKinds, pattern, &TTemplateKind::Pattern);
  return it == kKinds.end() ? nullptr : &*it;
}

std::span<const std::string_view> TemplateLanguageCodes() { return kLanguageCodes; }

// The case of the code comes from the kind, not from the caller: "de" gives "process_de.xlsx" for
// "process_%s" but "process_combustion_DE.xlsx" for "process_combustion_%s".
std::string TemplateFileName(const TTemplateKind& kind, std::string_view languageCode) {
  std::string name(kind.Pattern);
  const auto at = name.find("%s");
  if (at != std::string::npos) name.replace(at, 2, CaseOf(languageCode, kind.UpperCaseCode));
  return name + ".xlsx";
}

TWorkbook BuildTemplate(const TTemplateKind& kind, std::string_view languageCode, const std::string& password) {
  // Normalised first, so "de" and "DE" both count as German. Any other code, "FR" for instance,
  // gets the English labels.
  const bool german = CaseOf(languageCode, true) == "DE";
  TWorkbook book;
  // All sheets must exist before the labels are written, since the next loop looks them up by name
  // and uses the result directly. Each sheet named in a kind's cells therefore has to be in its
  // sheet list.
  for (std::string_view sheet : kind.Sheets) book.AddSheet(std::string(sheet));
  for (const TTemplateCell& cell : kind.Cells) {
    book.FindSheet(std::string(cell.Sheet))
        ->SetText(cell.Row, cell.Column, std::string(german ? cell.LabelDe : cell.LabelEn));
  }
  for (const std::string& name : book.SheetNames()) {
    TWorksheet& sheet = *book.FindSheet(name);
    // Labels, values (names of objects among them), units; the rows of
    // inputs and outputs carry process, product, value, unit, transport, distance.
    const bool rows = name == "in- out";
    sheet.SetColumnWidth(1, 20);
    sheet.SetColumnWidth(2, rows ? 24 : 28);
    sheet.SetColumnWidth(3, rows ? 20 : 14);
    for (int column = 4; column <= 7; ++column) sheet.SetColumnWidth(column, column == 6 ? 20 : 10);
    // The residues of "emi2" name where they go and how they get there.
    if (name == "emi2") {
      // Has to follow the loop above, which gives columns 4 and 5 a width of 10 on every sheet.
      sheet.SetColumnWidth(4, 24);
      sheet.SetColumnWidth(5, 20);
    }
    sheet.Protect(password);
  }
  return book;
}

// Language is the outer loop and folder the inner one, so an installed template in the wanted
// language wins over the user's English one. For "DE" the order is user DE, installed DE, user EN,
// installed EN.
std::filesystem::path FindTemplateFile(std::string_view pattern, std::string_view languageCode) {
  const TTemplateKind* kind = FindTemplateKind(pattern);
  if (kind == nullptr) throw EQ6Error("no workbook template for '" + std::string(pattern) + "'");
  std::vector<std::filesystem::path> tried;
  for (std::string_view code : {languageCode, std::string_view("EN")}) {
    const std::string name = TemplateFileName(*kind, code);
    for (const auto& folder : {Q6().UserDataDir(), Q6().InstallDataDir()}) {
      const auto file = folder / "templates" / name;
      // A missing file or a directory of that name is passed over, and the search goes on.
      if (std::filesystem::is_regular_file(file)) return file;
      tried.push_back(file);
    }
  }
  // Names the first path tried, the one in the user's folder for the requested language. The list
  // cannot be empty here, as every pass without a hit adds to it.
  throw EQ6Error("Excel template not found: " + tried.front().string());
}

}  // namespace lirvo
