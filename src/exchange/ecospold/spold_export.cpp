#include "exchange/ecospold/spold_export.h"

#include "core/binary_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "core/rich_text.h"
#include "core/safe_file.h"
#include "core/text_encoding.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/utilities.h"
#include "exchange/ecospold/spold_codes.h"
#include "processes/process.h"
#include "core/folders.h"
#include "project/project.h"
#include "refdata/categories.h"
#include "refdata/locations.h"
#include "refdata/references.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>

#ifndef LIRVO_VERSION
#define LIRVO_VERSION "0.0"
#endif

namespace lirvo {

namespace fs = std::filesystem;

namespace {

using pugi::xml_document;
using pugi::xml_node;

// Lengths of the format's text fields, in characters.
constexpr std::size_t kNameLength = 80;
constexpr std::size_t kCategoryLength = 40;
constexpr std::size_t kUnitLength = 20;
constexpr std::size_t kShortTextLength = 40;  // authors, places, person names, phone numbers
constexpr std::size_t kAddressLength = 255;
constexpr std::size_t kCompanyCodeLength = 7;
constexpr std::size_t kLongTextLength = 32000;

/// The owners' country when neither the owner nor an entry above it names
/// one the format knows: the country of the maker's institute.
constexpr const char* kDefaultCountryCode = "DE";
/// The company code when the owner's names hold no letter or digit.
constexpr const char* kDefaultCompanyCode = "LIRVO";

/// The running file version as the format's "internalVersion" (243 -> "2.43").
std::string InternalVersionText() {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%02d", kQ6FileVersion / 100, kQ6FileVersion % 100);
  return text;
}

std::string YearText(int year) {
  char text[8];
  std::snprintf(text, sizeof text, "%04d", year);
  return text;
}

/// The host of a web address ("www.example.org" of "https://www.example.org/a/b"); the
/// text itself when it names no scheme.
std::string UrlHost(std::string_view address) {
  address = TrimText(address);
  const std::size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return std::string(address);
  const std::string_view rest = address.substr(scheme + 3);
  return std::string(rest.substr(0, rest.find_first_of("/?#")));
}

/// A new document with the XML declaration (UTF-8).
void AddDeclaration(xml_document& doc) {
  xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
}

std::string DocumentText(const xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return std::move(out).str();
}

void SaveDocument(const xml_document& doc, const fs::path& file) { WriteFileAtomically(file, DocumentText(doc)); }

// ---- Units ---------------------------------------------------------------------------

/// A unit's own element: "unit" with its name as "localUnit" and as text.
void AppendUnitElement(xml_node units, const std::string& name) {
  const std::string text = XmlSafeText(name);
  xml_node unit = units.append_child("unit");
  unit.append_attribute("localUnit") = text.c_str();
  unit.text() = text.c_str();
}

/// A plain unit's element.
void ExportToSpold(const TEinheit& unit, xml_node units) { AppendUnitElement(units, unit.Name()); }

/// One element per entry of a unit family (the entries' own names, whatever
/// the display choice).
void ExportToSpold(const TPhysEinheit& family, xml_node units) {
  for (int n = 1; n <= family.Count(); ++n) AppendUnitElement(units, family.NthEntry(n).Entry);
}

/// The plain units written to the units file: those created before the
/// families (the table adds "°C" after them).
constexpr std::size_t kSpoldPlainUnits = static_cast<std::size_t>(TPlainUnit::MioEuro) + 1;

// ---- Owners -------------------------------------------------------------------------

/// The parent entry of `owner`; nullptr for none and for the root entry (its own parent).
const TQ6Owner* ParentOf(const TQ6Owner& owner) {
  const TQ6Owner* parent = owner.Parent();
  return parent == &owner || (parent && parent->Parent() == parent) ? nullptr : parent;
}

/// The entry a company code is made from: the owner's institute (the entry
/// above it, unless that is the root), else the owner itself.
const TQ6Owner& CompanyOf(const TQ6Owner& owner) {
  const TQ6Owner* institute = ParentOf(owner);
  return institute ? *institute : owner;
}

/// Up to 7 capital letters and digits of the owner's institute, else of the
/// owner's own name.
std::string CompanyCode(const TQ6Owner* owner) {
  std::string code;
  if (owner) {
    for (char c : CompanyOf(*owner).Name()) {
      if (code.size() == kCompanyCodeLength) break;
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) code.push_back(c);
    }
  }
  return code.empty() ? kDefaultCompanyCode : code;
}

/// The country of the owner or of an entry above it, as a code of the
/// format's list; the maker's country when none names one.
std::string OwnerCountryCode(const TQ6Owner* owner) {
  for (int depth = 0; owner && depth < 32; ++depth) {
    const std::string code = SpoldCountryCodeOf(owner->Country());
    if (!code.empty()) return code;
    owner = ParentOf(*owner);
  }
  return kDefaultCountryCode;
}

// ---- The dataset -------------------------------------------------------------------

/// Builds the dataset of one process.
class TDatasetWriter {
 public:
  TDatasetWriter(const TProzess& process, TSpoldNotes& notes) : FProcess(process), FNotes(notes) {}

  void Write(xml_document& doc) {
    AddDeclaration(doc);
    xml_node root = doc.append_child("ecoSpold");
    // Forward slashes: the location is a URI reference, which knows no backslash.
    Attr(root, "xsi:schemaLocation", std::string(kSpoldNamespace) + " ../../EcoSpold01Dataset.xsd");
    Attr(root, "xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    Attr(root, "xmlns", kSpoldNamespace);
    xml_node dataset = root.append_child("dataset");
    Attr(dataset, "validCompanyCodes", kSpoldCompanyCodesFile);
    Attr(dataset, "validRegionalCodes", kSpoldRegionalCodesFile);
    Attr(dataset, "validCategories", kSpoldCategoriesFile);
    Attr(dataset, "validUnits", kSpoldUnitsFile);
    Attr(dataset, "number", "1");
    Attr(dataset, "generator", std::string("LIRVO ") + LIRVO_VERSION);
    // xs:dateTime: always ":" between the parts of the time, whatever the locale says.
    Attr(dataset, "timestamp", SpoldDateTime(Q6().Clock().Now()));
    Attr(dataset, "internalSchemaVersion", "1.0");
    xml_node meta = dataset.append_child("metaInformation");
    WriteProcessInformation(meta.append_child("processInformation"));
    WriteModellingAndValidation(meta.append_child("modellingAndValidation"));
    WriteAdministrativeInformation(meta.append_child("administrativeInformation"));
    xml_node flow = dataset.append_child("flowData");
    int counter = 0;
    WriteInputExchange(flow, counter);
    WriteOutputExchange(flow, counter);
  }

 private:
  static void Attr(xml_node node, const char* name, const std::string& value) {
    node.append_attribute(name) = value.c_str();
  }
  /// Written as "true" or "false".
  static void Flag(xml_node node, const char* name, bool value) { node.append_attribute(name) = value; }

  /// `text` made fit for the field: characters XML cannot carry dropped, cut
  /// to `maxChars` characters with a note naming the process and the field.
  std::string Fit(std::string_view text, std::size_t maxChars, const char* field) {
    std::string safe = XmlSafeText(text);
    if (CharacterCount(safe) <= maxChars) return safe;
    std::string cut = CutToCharacters(safe, maxChars);
    FNotes.push_back(FProcess.GUIDString() + " '" + FProcess.GetName() + "': " + field + " cut to " +
                     std::to_string(maxChars) + " characters: '" + safe + "' -> '" + cut + "'");
    return cut;
  }

  void WriteProcessInformation(xml_node info) {
    WriteReferenceFunction(info.append_child("referenceFunction"));
    xml_node geography = info.append_child("geography");
    const TQ6Location& location = FProcess.GetLocation();
    // The format wants a regional code here, not the location's name.
    Attr(geography, "location", SpoldRegionalCode(location));
    Attr(geography, "text", Fit(location.Description(), kLongTextLength, "geography/text"));
    Attr(info.append_child("technology"), "text", Fit(TecStatusToString(FProcess.GetTecStatus()), kLongTextLength,
                                                       "technology/text"));
    xml_node period = info.append_child("timePeriod");
    Flag(period, "dataValidForEntirePeriod", true);
    Attr(period, "text", "Time of publications");
    period.append_child("startYear").text() = YearText(FProcess.GetTimeRef()).c_str();
    period.append_child("endYear").text() = YearText(FProcess.GetTimeRef()).c_str();
    xml_node data = info.append_child("dataSetInformation");
    Attr(data, "timestamp", SpoldDateTime(FProcess.GetLastModified()));
    Attr(data, "type", "1");
    Flag(data, "impactAssessmentResult", false);
    Attr(data, "version", "1");
    // The format's pattern for the internal version is "d.dd", not a plain integer.
    Attr(data, "internalVersion", InternalVersionText());
    Attr(data, "energyValues", "0");
    Attr(data, "languageCode", "en");
    // A code of the format's language list (the locale's ISO 639 code).
    Attr(data, "localLanguageCode", SpoldLanguageCode(FProcess.Locale()));
  }

  void WriteReferenceFunction(xml_node function) {
    const auto* category = dynamic_cast<const TCategory*>(FProcess.GetCategory());
    const TCategory* parent = category ? category->ParentCategory() : nullptr;
    Flag(function, "datasetRelatesToProduct", true);
    Attr(function, "name", Fit(FProcess.EngName(), kNameLength, "referenceFunction/name"));
    Attr(function, "localName", Fit(FProcess.DomName(), kNameLength, "referenceFunction/localName"));
    Flag(function, "infrastructureProcess", false);
    Attr(function, "amount", "1");
    Attr(function, "unit", Fit(FProcess.ErzeugnisEinheitName(), kUnitLength, "referenceFunction/unit"));
    Attr(function, "category",
         Fit(parent ? parent->EngName() : std::string(), kCategoryLength, "referenceFunction/category"));
    Attr(function, "subCategory",
         Fit(category ? category->EngName() : std::string(), kCategoryLength, "referenceFunction/subCategory"));
    Attr(function, "localCategory",
         Fit(parent ? parent->DomName() : std::string(), kCategoryLength, "referenceFunction/localCategory"));
    Attr(function, "localSubCategory", Fit(category ? category->DomName() : std::string(), kCategoryLength,
                                           "referenceFunction/localSubCategory"));
    const TLirvoObject* product = FProcess.GetErzeugnis();
    const std::string productName = product ? product->DomName() : FProcess.ErzeugnisName();
    Attr(function, "includedProcesses",
         Fit("Production of " + productName + " by " + FProcess.DomName(), kLongTextLength,
             "referenceFunction/includedProcesses"));
    // The format spells it "infrastructureIncluded"; a reader that checks the
    // schema refuses any other spelling.
    Flag(function, "infrastructureIncluded", true);
  }

  void WriteModellingAndValidation(xml_node modelling) {
    modelling.append_child("representativeness");
    // The format needs at least one source: one per reference, and one
    // naming the project when the process has none.
    int number = 0;
    for (int i = 0; i < FProcess.CountReference(); ++i) {
      const auto* reference = dynamic_cast<const TReference*>(FProcess.GetReference(i));
      if (!reference) continue;
      xml_node source = modelling.append_child("source");
      Attr(source, "number", std::to_string(++number));
      Attr(source, "firstAuthor", Fit(reference->GetName(), kShortTextLength, "source/firstAuthor"));
      Attr(source, "year", YearText(SpoldYear(reference->GetLastModified())));
      Attr(source, "title", Fit(reference->GetName(), kLongTextLength, "source/title"));
      // A web reference was published at its host; the full address goes into the text.
      const std::string place = reference->RefType() == TRefType::rtUrl ? UrlHost(reference->Comment()) : std::string();
      Attr(source, "placeOfPublications", Fit(place, kShortTextLength, "source/placeOfPublications"));
      const std::string comment = reference->Comment();
      Attr(source, "text", Fit(IsRichText(comment) ? RichTextToPlain(comment) : comment, kLongTextLength,
                               "source/text"));
    }
    if (number > 0) return;
    xml_node source = modelling.append_child("source");
    Attr(source, "number", "1");
    Attr(source, "firstAuthor", Fit(OwnerName(), kShortTextLength, "source/firstAuthor"));
    Attr(source, "year", YearText(SpoldYear(FProcess.GetLastModified())));
    Attr(source, "title", Fit("LIRVO project " + ProjectName(), kLongTextLength, "source/title"));
    Attr(source, "placeOfPublications", Fit(ProjectName(), kShortTextLength, "source/placeOfPublications"));
  }

  void WriteAdministrativeInformation(xml_node admin) {
    // The format needs the persons who entered and generated the data and a
    // list of persons they refer to: the process's owner is both.
    Attr(admin.append_child("dataEntryBy"), "person", "1");
    xml_node generator = admin.append_child("dataGeneratorAndPublication");
    Attr(generator, "person", "1");
    // The maker's generic data are protected; the users' own data are not.
    Flag(generator, "copyright", FProcess.SystemDaten());
    const TQ6Owner* owner = FProcess.GetOwner();
    xml_node person = admin.append_child("person");
    Attr(person, "number", "1");
    Attr(person, "name", Fit(OwnerName(), kShortTextLength, "person/name"));
    Attr(person, "address", Fit(owner ? OwnerAddress(*owner) : std::string(), kAddressLength, "person/address"));
    Attr(person, "telephone", Fit(owner ? owner->Phone() : std::string(), kShortTextLength, "person/telephone"));
    if (owner && !owner->Fax().empty()) Attr(person, "telefax", Fit(owner->Fax(), kShortTextLength, "person/telefax"));
    if (owner && !owner->EMail().empty())
      Attr(person, "email", Fit(owner->EMail(), kNameLength, "person/email"));
    Attr(person, "companyCode", CompanyCode(owner));
    Attr(person, "countryCode", OwnerCountryCode(owner));
  }

  void WriteInputExchange(xml_node flow, int& counter) {
    xml_node exchange = flow.append_child("exchange");
    Attr(exchange, "number", std::to_string(++counter));
    Flag(exchange, "infrastructureProcess", false);
    // The format requires a name: without an input product the program's
    // text for a missing object stands in.
    Attr(exchange, "name", Fit(ObjectNameOrEmpty(FProcess.GetInputProduct()), kNameLength, "exchange/name"));
    if (const TProzess* supplier = FProcess.GetInputProcess())
      Attr(exchange, "location", SpoldRegionalCode(supplier->GetLocation()));
    Attr(exchange, "unit", Fit(FProcess.ErzeugnisEinheitName(), kUnitLength, "exchange/unit"));
    Attr(exchange, "meanValue", "1");
    // Classified, so that readers can tell it from the outputs: an input from
    // the technosphere (another process supplies it).
    exchange.append_child("inputGroup").text() = "5";
  }

  void WriteOutputExchange(xml_node flow, int& counter) {
    xml_node exchange = flow.append_child("exchange");
    Attr(exchange, "number", std::to_string(++counter));
    Flag(exchange, "infrastructureProcess", false);
    Attr(exchange, "name", Fit(FProcess.ErzeugnisName(), kNameLength, "exchange/name"));
    Attr(exchange, "location", SpoldRegionalCode(FProcess.GetLocation()));
    Attr(exchange, "unit", Fit(FProcess.ErzeugnisEinheitName(), kUnitLength, "exchange/unit"));
    Attr(exchange, "meanValue", "1");
    exchange.append_child("outputGroup").text() = "0";  // the reference product
  }

  // ---- Owner and project -----------------------------------------------------------

  std::string OwnerName() const {
    const TQ6Owner* owner = FProcess.GetOwner();
    return owner ? owner->Name() : GUIDToString(FProcess.OwnerGUID());
  }

  static std::string OwnerAddress(const TQ6Owner& owner) {
    std::string address;
    for (const std::string* part : {&owner.Address(), &owner.Town(), &owner.Country()}) {
      if (part->empty()) continue;
      if (!address.empty()) address += ", ";
      address += *part;
    }
    return address;
  }

  static std::string ProjectName() {
    const TProject* project = FindCurrentProject();
    const std::string base = project ? fs::path(project->BaseName()).filename().string() : std::string();
    return base.empty() ? std::string("LIRVO") : base;
  }

  const TProzess& FProcess;
  TSpoldNotes& FNotes;
};

/// Writes the notes of an export beside its files (nothing when there are none).
void WriteNotes(const fs::path& folder, const TSpoldNotes& notes) {
  if (notes.empty()) return;
  std::string text;
  for (const std::string& note : notes) text += note + "\n";
  WriteFileAtomically(folder / kSpoldLogFile, text);
}

// ---- Master data ---------------------------------------------------------------------
//
// Each file is the root element of its public schema, in that schema's own
// namespace, and lists what the datasets name: a list the schema requires
// to hold at least one entry gets the entry the datasets write when the
// project has nothing of its own for it.

/// A master-data document: the declaration and the root in `ns`.
xml_node MasterRoot(xml_document& doc, const char* root, const char* ns) {
  AddDeclaration(doc);
  xml_node node = doc.append_child(root);
  node.append_attribute("xmlns") = ns;
  return node;
}

std::vector<const TProzess*> ProjectProcesses() {
  std::vector<const TProzess*> processes;
  const TProject* project = FindCurrentProject();
  const TLirvoCollection* collection = project ? project->Collection(TCollectionSlot::Processes) : nullptr;
  if (collection)
    for (int i = 0; i < collection->Count(); ++i)
      if (const TProzess* process = AsProzess(collection->Object(i))) processes.push_back(process);
  return processes;
}

/// A category or sub-category name as the datasets write it.
std::string CategoryText(const std::string& name) { return CutToCharacters(XmlSafeText(name), kCategoryLength); }

void FillUnitsDocument(xml_document& doc) {
  // The root is "units" in the units namespace, as the format's schema names
  // it: readers that check the schema refuse "Units" or a root without namespace.
  xml_node units = MasterRoot(doc, "units", kSpoldUnitsNamespace);
  for (std::size_t u = 0; u < kSpoldPlainUnits; ++u) ExportToSpold(UnitTable().Plain(static_cast<TPlainUnit>(u)), units);
  for (std::size_t f = 0; f < kUnitFamilyCount; ++f) ExportToSpold(UnitTable().Family(static_cast<TUnitFamily>(f)), units);
}

void FillCategoriesDocument(xml_document& doc) {
  // A dataset names its category's parent as "category" and the category as
  // "subCategory" (an empty parent for a category at the top), so the list
  // groups every category of the project under its parent. The schema wants
  // at least one category with one sub-category: a project without any gets
  // the empty pair a dataset without category writes, as does a project
  // with a process that has none.
  std::vector<std::pair<std::pair<std::string, std::string>, std::vector<std::pair<std::string, std::string>>>> groups;
  const auto add = [&groups](const TCategory* parent, const std::string& eng, const std::string& dom) {
    const std::pair<std::string, std::string> key{CategoryText(parent ? parent->EngName() : std::string()),
                                                  CategoryText(parent ? parent->DomName() : std::string())};
    auto group = std::find_if(groups.begin(), groups.end(), [&key](const auto& g) { return g.first == key; });
    if (group == groups.end()) group = groups.insert(groups.end(), {key, {}});
    const std::pair<std::string, std::string> sub{CategoryText(eng), CategoryText(dom)};
    if (std::find(group->second.begin(), group->second.end(), sub) == group->second.end()) group->second.push_back(sub);
  };
  const TProject* project = FindCurrentProject();
  if (const TLirvoCollection* categories = project ? project->Collection(TCollectionSlot::Categories) : nullptr)
    for (int i = 0; i < categories->Count(); ++i)
      if (const auto* category = dynamic_cast<const TCategory*>(categories->Object(i)))
        add(category->ParentCategory(), category->EngName(), category->DomName());
  const std::vector<const TProzess*> processes = ProjectProcesses();
  const bool uncategorised = std::any_of(processes.begin(), processes.end(), [](const TProzess* process) {
    return dynamic_cast<const TCategory*>(process->GetCategory()) == nullptr;
  });
  if (groups.empty() || uncategorised) add(nullptr, std::string(), std::string());

  xml_node root = MasterRoot(doc, "categories", kSpoldCategoriesNamespace);
  for (const auto& [names, subs] : groups) {
    xml_node category = root.append_child("category");
    category.append_attribute("name") = names.first.c_str();
    category.append_attribute("localName") = names.second.c_str();
    category.append_attribute("type") = "0";  // technosphere: processes and their products
    for (const auto& [eng, dom] : subs) {
      xml_node sub = category.append_child("subCategory");
      sub.append_attribute("name") = eng.c_str();
      sub.append_attribute("localName") = dom.c_str();
    }
  }
}

void FillRegionalCodesDocument(xml_document& doc) {
  // Every location of the tree, by the code the datasets write for it; the
  // first location of a code describes it. The world ("GLO") is always there.
  std::vector<std::pair<std::string, std::string>> codes;
  const auto add = [&codes](const std::string& code, const std::string& description) {
    if (std::none_of(codes.begin(), codes.end(), [&code](const auto& entry) { return entry.first == code; }))
      codes.emplace_back(code, XmlSafeText(description));
  };
  if (HasLocationTree())
    LocationTree().ForEach([&add](const TQ6HierachicObject& node) {
      if (const auto* location = dynamic_cast<const TQ6Location*>(&node))
        add(SpoldRegionalCode(*location), location->GetName());
    });
  add("GLO", "World");

  xml_node root = MasterRoot(doc, "regionalCodes", kSpoldRegionalCodesNamespace);
  for (const auto& [code, description] : codes) {
    xml_node entry = root.append_child("regionalCode");
    entry.append_attribute("description") = description.c_str();
    entry.text() = code.c_str();
  }
}

void FillCompanyCodesDocument(xml_document& doc) {
  // The codes the datasets write for the owners of the processes, grouped
  // by country; the default code stands in when no process has an owner.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> countries;
  const auto add = [&countries](const std::string& country, const std::string& code, const std::string& description) {
    auto group = std::find_if(countries.begin(), countries.end(), [&country](const auto& g) { return g.first == country; });
    if (group == countries.end()) group = countries.insert(countries.end(), {country, {}});
    if (std::none_of(group->second.begin(), group->second.end(), [&code](const auto& entry) { return entry.first == code; }))
      group->second.emplace_back(code, XmlSafeText(description));
  };
  for (const TProzess* process : ProjectProcesses()) {
    const TQ6Owner* owner = process->GetOwner();
    add(OwnerCountryCode(owner), CompanyCode(owner), owner ? CompanyOf(*owner).Name() : std::string("LIRVO"));
  }
  if (countries.empty()) add(kDefaultCountryCode, kDefaultCompanyCode, "LIRVO");

  xml_node root = MasterRoot(doc, "companyCodes", kSpoldCompanyCodesNamespace);
  for (const auto& [country, codes] : countries) {
    xml_node group = root.append_child("countryCode");
    group.append_attribute("code") = country.c_str();
    for (const auto& [code, description] : codes) {
      xml_node entry = group.append_child("companyCode");
      entry.append_attribute("description") = description.c_str();
      entry.text() = code.c_str();
    }
  }
}

}  // namespace

void ExportSpoldMasterData(const fs::path& folder) {
  for (const auto& [file, fill] : {std::pair{kSpoldUnitsFile, &FillUnitsDocument},
                                   std::pair{kSpoldCategoriesFile, &FillCategoriesDocument},
                                   std::pair{kSpoldRegionalCodesFile, &FillRegionalCodesDocument},
                                   std::pair{kSpoldCompanyCodesFile, &FillCompanyCodesDocument}}) {
    xml_document doc;
    fill(doc);
    SaveDocument(doc, folder / file);
  }
}

std::string SpoldDataset(const TProzess& process, TSpoldNotes& notes) {
  xml_document doc;
  TDatasetWriter(process, notes).Write(doc);
  return DocumentText(doc);
}

namespace {

/// The longest file name of a dataset (bytes): the file systems take 255,
/// and the temporary file written first is named ".<name>.XXXXXX".
constexpr std::size_t kMaxFileNameBytes = 255 - 8;

/// True for a character a dataset's file name keeps out: every control
/// character (C0 with tab, line feed and carriage return, DEL, C1), what
/// markup cannot carry, and the bidirectional embeddings, overrides and
/// isolates, which make a name show in a file list other than it is.
bool KeptOutOfFileName(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || IsUnwritableInMarkup(cp) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

/// The process's name as its dataset's file name shows it: : \ / ? * > < [ ]
/// replaced by "_", the characters KeptOutOfFileName names dropped, and no
/// leading dot (that would hide the file).
std::string FileNameOfName(const std::string& name) {
  const std::string sanitised = SanitizeSheetName(name);
  std::string kept;
  kept.reserve(sanitised.size());
  for (std::size_t pos = 0; pos < sanitised.size();) {
    const char32_t cp = NextCodePoint(sanitised, pos);
    if (!KeptOutOfFileName(cp)) AppendUtf8(kept, cp);
  }
  const std::size_t firstShown = kept.find_first_not_of('.');
  kept.erase(0, firstShown == std::string::npos ? kept.size() : firstShown);
  return kept;
}

/// The name part of a dataset's file name: FileNameOfName, cut (at a
/// character's start) so that the whole name fits kMaxFileNameBytes.
std::string DatasetFileStem(const TProzess& process) {
  std::string stem = FileNameOfName(process.GetName());
  const std::size_t room = kMaxFileNameBytes - process.GUIDString().size() - std::string_view(".xml").size();
  if (stem.size() <= room) return stem;
  std::size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
  stem.resize(cut);
  return stem;
}

}  // namespace

std::string SpoldDatasetFileName(const TProzess& process) {
  return DatasetFileStem(process) + process.GUIDString() + ".xml";
}

void ExportProcessToSpold(const TProzess& process, const fs::path& folder, TSpoldNotes& notes) {
  const std::string file = SpoldDatasetFileName(process);
  if (DatasetFileStem(process) != FileNameOfName(process.GetName()))
    notes.push_back(process.GUIDString() + " '" + process.GetName() + "': file name cut to " +
                    std::to_string(kMaxFileNameBytes) + " bytes: '" + file + "'");
  WriteFileAtomically(folder / file, SpoldDataset(process, notes));
}

bool ExportAllProcessesToSpold(const fs::path& folder) {
  IUserInterface& ui = Q6().UI();
  const TProject* project = FindCurrentProject();
  const TLirvoCollection* processes = project ? project->Collection(TCollectionSlot::Processes) : nullptr;
  if (!processes) return true;
  const std::string title = fs::path(project->BaseName()).filename().string();
  std::unique_ptr<IProgress> progress = ui.CreateProgressWindow(TrFormat("Exportiere %s", title), processes->Count(), true);
  TSpoldNotes notes;
  bool cancelled = false;
  for (int i = 0; i < processes->Count(); ++i) {
    const TProzess* process = AsProzess(processes->Object(i));
    if (!process) continue;
    progress->SetMessage(process->GetName(), true);
    cancelled = cancelled || progress->Cancelled();
    if (!cancelled) {
      try {
        ExportProcessToSpold(*process, folder, notes);
      } catch (const std::exception& e) {
        ui.ShowMessage(std::string("Error: ") + e.what(), TMsgKind::Error);
      }
    }
    ui.ProcessMessages();
  }
  try {
    WriteNotes(folder, notes);
  } catch (const std::exception& e) {
    ui.ShowMessage(std::string("Error: ") + e.what(), TMsgKind::Error);
  }
  return !cancelled;
}

void ExportEcoSpold() {
  if (!CheckProjectLoaded()) return;
  IUserInterface& ui = Q6().UI();
  const std::string caption = TrFormat("Export aller Daten im %s Format", "SPOLD");
  const fs::path start = fs::path(CurrentProject().BaseName()).parent_path();
  std::optional<fs::path> folder;
  do {
    folder = ui.AskFolder(caption, start);
    if (!folder) return;
  } while (!ChooseExportDirectory(*folder, "SPOLD"));
  try {
    ExportSpoldMasterData(*folder);
  } catch (const std::exception& e) {
    ui.ShowMessage(std::string("Error: ") + e.what(), TMsgKind::Error);
    return;
  }
  ExportAllProcessesToSpold(*folder);
}

}  // namespace lirvo
