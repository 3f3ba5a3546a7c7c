// The EcoSpold 01 export of the bundled project: a dataset per process, read
// back with the XML parser, each checked against the rules of the format's
// schema (required elements and attributes, lengths, patterns, code lists)
// and against the model's names, units and amounts; xmllint on every file,
// against the tests' rules and against the format's public schemas; the
// master-data files and what the datasets name of them; names with XML's special characters and umlauts;
// cut names with their notes; the folder rule, a failing dataset and Cancel.
#include "exchange/ecospold/spold_codes.h"
#include "exchange/ecospold/spold_export.h"

#include "command_output.h"

#include "core/safe_file.h"
#include "core/text_encoding.h"
#include "core/unit_table.h"
#include "core/utilities.h"
#include "processes/conversion.h"
#include "refdata/categories.h"
#include "refdata/locations.h"
#include "project/project_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using modeltest::Headless;
using projtest::TProjectEnv;

/// Code points of a UTF-8 text, counted independently of the exporter.
std::size_t Chars(const std::string& text) {
  std::size_t n = 0;
  // A continuation byte has the bits 10xxxxxx, so the mask leaves 0x80 and the byte is not
  // counted. "Wärme" has six bytes, one of them a continuation byte, and gives 5.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// These patterns go to std::regex_match, which must consume the whole text, so they need no
// anchors: "2026" fits kYear, "2026a" does not.
const std::regex kDateTime(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})");
const std::regex kYear(R"(\d{4})");
const std::regex kBoolean("true|false");
const std::regex kInternalVersion(R"(\d{1,2}\.\d{1,2})");
// Looser than kInternalVersion: the blank, the dot and the digits after it may be missing, so "2",
// "2.43" and "2 .4" fit here, while kInternalVersion insists on digits on both sides of a dot.
const std::regex kVersion(R"(\d{1,2} ?\.?\d{0,2})");
const std::regex kRegionalCode(R"([A-Z0-9-]{1,7})");
const std::regex kLanguageCode("[a-z]{2}");

// An absent attribute is a null handle that converts to false, so it fails before the pattern is
// tried. That makes each use of this function a check of presence as well as of form.
bool Matches(const pugi::xml_attribute& a, const std::regex& pattern) {
  return a && std::regex_match(std::string(a.value()), pattern);
}

/// The element children's names of `node`, in order.
std::vector<std::string> ChildNames(const pugi::xml_node& node) {
  std::vector<std::string> names;
  // Nodes that are not elements, such as text, are passed over. Callers compare the result with a
  // complete list, which checks the order of the elements and also that no other element is there.
  for (const pugi::xml_node& child : node.children())
    if (child.type() == pugi::node_element) names.emplace_back(child.name());
  return names;
}

/// Checks that every attribute of `names` is present on `node`.
void ExpectAttributes(const pugi::xml_node& node, std::initializer_list<const char*> names) {
  // Presence is the whole test here; an attribute with an empty value passes. The expectations are
  // not fatal, so one run names all the attributes a node lacks.
  for (const char* name : names) EXPECT_TRUE(node.attribute(name)) << node.name() << "/@" << name;
}

/// Checks that the attribute is at most `max` characters long.
void ExpectAtMost(const pugi::xml_node& node, const char* name, std::size_t max) {
  // The limit is in characters, not bytes. An absent attribute reads as "" and passes with length
  // 0, so a required one must also go through ExpectAttributes or Matches.
  EXPECT_LE(Chars(node.attribute(name).value()), max) << node.name() << "/@" << name;
}

/// The folder of the format's public schemas: LIRVO_ECOSPOLD01_SCHEMAS, else
/// "shared/ecospold01" in the source folder or in a folder above it.
std::optional<fs::path> PublicSchemaFolder() {
  // A variable that is set and not empty is taken as it stands, without a look for the schema
  // files, so the tests that need them run and do not skip.
  if (const char* dir = std::getenv("LIRVO_ECOSPOLD01_SCHEMAS"); dir && *dir) return fs::path(dir);
  // The walk ends at the root folder, which has no relative part. Without that condition it would
  // never end, because the parent of "/" is "/" again. From /a/b it looks in /a/b and /a.
  for (fs::path dir = fs::path(LIRVO_TEST_DATA_DIR); dir.has_relative_path(); dir = dir.parent_path())
    if (fs::exists(dir / "shared" / "ecospold01" / "EcoSpold01Dataset.xsd")) return dir / "shared" / "ecospold01";
  return std::nullopt;
}

/// What xmllint says against `schema` about `file`: empty when it validates,
/// else its messages.
std::string XmllintAnswer(const fs::path& schema, const fs::path& file) {
  // The quotes keep a path with blanks in one piece, --nonet keeps xmllint off the network, and
  // 2>&1 brings its error messages into the captured text. The shell reaches the echo only when
  // xmllint exits with 0.
  const std::string command = "xmllint --noout --nonet --schema '" + schema.string() + "' '" + file.string() +
                              "' 2>&1 && echo VALID";
  const std::string answer = test::CommandOutput(command);
  // Only the end of the answer is tested, since xmllint also prints a line of its own for a file
  // that validates.
  return answer.ends_with("VALID\n") ? std::string() : answer;
}

// GoogleTest builds a new fixture object for each test, so each has its own FEnv and Out, and
// SetUp loads the bundled project again before the body runs. That is why tests may rename
// processes or replace their references without putting them back.
class EcoSpoldExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper returns from that helper only. The wrapper makes SetUp stop
    // too, and GoogleTest then leaves out the test body.
    ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
    // Dates are counted in days, so the added 0.5 is noon. CheckDataset relies on this fixed time
    // when it expects the timestamp 2026-12-15T12:00:00.
    Q6().SetClock(std::make_unique<TFixedClock>(EncodeDate(2026, 12, 15) + 0.5));
    Out = FEnv.Dir / "spold";
    fs::create_directories(Out);
    // Done last, so that anything recorded while the project was loading does not count among the
    // texts and progress steps the tests compare.
    Headless().Clear();
  }

  TLirvoCollection& Processes() { return *CurrentProject().Collection(TCollectionSlot::Processes); }
  // The list keeps the collection's order, which the progress and Cancel tests count on, and
  // leaves out entries that AsProzess does not accept. The pointers are borrowed from the project
  // and must not be deleted.
  std::vector<TProzess*> AllProcesses() {
    std::vector<TProzess*> all;
    for (int i = 0; i < Processes().Count(); ++i)
      if (TProzess* p = AsProzess(Processes().Object(i))) all.push_back(p);
    return all;
  }
  /// The dataset files in the output folder.
  std::set<std::string> DatasetFiles() const {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(Out)) {
      const std::string name = entry.path().filename().string();
      // Searching backwards from position 0 can match only at the start, so this is a prefix test:
      // master-data files begin with "Lirvo" and are left out. Folders are not filtered out, and
      // the test with the blocked dataset counts on that.
      if (name.rfind("Lirvo", 0) != 0) files.insert(name);
    }
    return files;
  }

  /// Checks the format's rules on one dataset and that it describes `process`.
  void CheckDataset(const pugi::xml_document& doc, const TProzess& process);

  TProjectEnv FEnv;
  fs::path Out;
};

// Goes from the root downwards and compares the child names of a level before it reads the values
// there. Lengths and patterns are checked for any process; names and other texts are compared with
// the model only where they fit the format's length, because longer ones are written cut.
void EcoSpoldExport::CheckDataset(const pugi::xml_document& doc, const TProzess& process) {
  const pugi::xml_node root = doc.child("ecoSpold");
  // Fatal, because everything below is read from this node. The calling test wraps the call in
  // ASSERT_NO_FATAL_FAILURE so that it stops as well.
  ASSERT_TRUE(root);
  EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.EcoInvent.org/EcoSpold01");
  EXPECT_STREQ(root.attribute("xmlns:xsi").value(), "http://www.w3.org/2001/XMLSchema-instance");
  // The value is a pair of namespace and schema file, separated by a blank. The tests that
  // validate give xmllint its schema on the command line, so this relative path need not lead
  // anywhere in the test folder.
  EXPECT_STREQ(root.attribute("xsi:schemaLocation").value(),
               "http://www.EcoInvent.org/EcoSpold01 ../../EcoSpold01Dataset.xsd");
  // Each process has a file of its own, so a file holds exactly one dataset, and the number of
  // that dataset is 1 in all of them.
  EXPECT_EQ(ChildNames(root), std::vector<std::string>{"dataset"});
  const pugi::xml_node dataset = root.child("dataset");
  ExpectAttributes(dataset, {"number", "generator", "timestamp"});
  EXPECT_STREQ(dataset.attribute("number").value(), "1");
  EXPECT_STREQ(dataset.attribute("generator").value(), "LIRVO 2.43");
  ExpectAtMost(dataset, "generator", 255);
  EXPECT_STREQ(dataset.attribute("timestamp").value(), "2026-12-15T12:00:00");
  // This must be the name under which ExportSpoldMasterData writes the unit list, or the dataset
  // would point to a file that is not beside it.
  EXPECT_STREQ(dataset.attribute("validUnits").value(), "LirvoUnits.xml");
  EXPECT_EQ(ChildNames(dataset), (std::vector<std::string>{"metaInformation", "flowData"}));
  const pugi::xml_node meta = dataset.child("metaInformation");
  EXPECT_EQ(ChildNames(meta),
            (std::vector<std::string>{"processInformation", "modellingAndValidation", "administrativeInformation"}));

  // Process information, in the schema's order.
  const pugi::xml_node info = meta.child("processInformation");
  EXPECT_EQ(ChildNames(info), (std::vector<std::string>{"referenceFunction", "geography", "technology", "timePeriod",
                                                        "dataSetInformation"}));
  const pugi::xml_node function = info.child("referenceFunction");
  ExpectAttributes(function, {"datasetRelatesToProduct", "name", "localName", "infrastructureProcess", "amount",
                              "unit", "category", "subCategory", "localCategory", "localSubCategory"});
  for (const char* flag : {"datasetRelatesToProduct", "infrastructureProcess", "infrastructureIncluded"})
    EXPECT_TRUE(Matches(function.attribute(flag), kBoolean)) << flag;
  // XML names are case-sensitive, so the spelling with a capital S would be a different attribute
  // from the one checked just above.
  EXPECT_FALSE(function.attribute("infraStructureIncluded"));
  for (const char* name : {"name", "localName"}) ExpectAtMost(function, name, 80);
  ExpectAtMost(function, "unit", 20);
  for (const char* name : {"category", "subCategory", "localCategory", "localSubCategory"})
    ExpectAtMost(function, name, 40);
  // A longer name is written cut to 80 characters and could not equal the model's. The test of
  // overlong texts covers that case.
  if (Chars(process.EngName()) <= 80) {
    // One side is a std::string, so this compares the characters. With a plain char pointer on
    // both sides it would compare addresses, which is why the literals above use EXPECT_STREQ.
    EXPECT_EQ(function.attribute("name").value(), process.EngName());
  }
  if (Chars(process.DomName()) <= 80) {
    EXPECT_EQ(function.attribute("localName").value(), process.DomName());
  }
  EXPECT_EQ(function.attribute("unit").value(), process.ErzeugnisEinheitName());
  // A dataset describes one unit of the product. The value 1 has an exact binary form, so the
  // doubles can be compared without a tolerance.
  EXPECT_EQ(function.attribute("amount").as_double(), 1.0);

  const pugi::xml_node geography = info.child("geography");
  EXPECT_TRUE(Matches(geography.attribute("location"), kRegionalCode)) << geography.attribute("location").value();
  const TQ6Location& location = process.GetLocation();
  // Regions and the world have codes of their own, such as RER and GLO, and not the two letters of
  // a country. They are left to the pattern above and to the test of the regional codes.
  if (location.KindLocation() != TKindLocation::lRegion && location.CountryCode() != kWorldCountryCode) {
    EXPECT_EQ(geography.attribute("location").value(), CountryCodeToLetters(location.CountryCode()));
  }

  const pugi::xml_node period = info.child("timePeriod");
  EXPECT_TRUE(Matches(period.attribute("dataValidForEntirePeriod"), kBoolean));
  EXPECT_EQ(ChildNames(period), (std::vector<std::string>{"startYear", "endYear"}));
  // A process has a single reference year, so the period starts and ends with the same one.
  for (const char* year : {"startYear", "endYear"}) {
    EXPECT_TRUE(std::regex_match(std::string(period.child(year).text().get()), kYear));
    EXPECT_EQ(period.child(year).text().as_int(), process.GetTimeRef());
  }

  const pugi::xml_node data = info.child("dataSetInformation");
  ExpectAttributes(data, {"type", "impactAssessmentResult", "timestamp", "version", "internalVersion", "energyValues"});
  // With -1 as the default, a missing attribute fails the lower bound. A plain as_int() would give
  // 0 for it, which lies within the allowed range.
  EXPECT_GE(data.attribute("type").as_int(-1), 0);
  EXPECT_LE(data.attribute("type").as_int(-1), 5);
  EXPECT_TRUE(Matches(data.attribute("impactAssessmentResult"), kBoolean));
  EXPECT_TRUE(Matches(data.attribute("timestamp"), kDateTime)) << data.attribute("timestamp").value();
  EXPECT_TRUE(Matches(data.attribute("version"), kVersion));
  EXPECT_TRUE(Matches(data.attribute("internalVersion"), kInternalVersion)) << data.attribute("internalVersion").value();
  // The same version that follows the program name in the generator attribute, so the two
  // expectations have to be changed together.
  EXPECT_STREQ(data.attribute("internalVersion").value(), "2.43");
  EXPECT_GE(data.attribute("energyValues").as_int(-1), 0);
  EXPECT_LE(data.attribute("energyValues").as_int(-1), 2);
  for (const char* code : {"languageCode", "localLanguageCode"}) {
    // Form and membership are separate checks: "nb" has the form of a language code but is not in
    // the format's list.
    EXPECT_TRUE(Matches(data.attribute(code), kLanguageCode)) << code;
    EXPECT_TRUE(IsSpoldLanguageCode(data.attribute(code).value())) << data.attribute(code).value();
  }

  // Modelling: at least one source, each complete, numbers unique.
  const pugi::xml_node modelling = meta.child("modellingAndValidation");
  // Only the first name is compared, because the number of source elements after it differs from
  // process to process.
  EXPECT_EQ(ChildNames(modelling).front(), "representativeness");
  std::set<int> sources;
  for (const pugi::xml_node& source : modelling.children("source")) {
    ExpectAttributes(source, {"number", "firstAuthor", "year", "title", "placeOfPublications"});
    EXPECT_GE(source.attribute("number").as_int(), 1);
    // insert reports false in its second member when the number is already in the set, so a
    // repeated source number fails here.
    EXPECT_TRUE(sources.insert(source.attribute("number").as_int()).second);
    ExpectAtMost(source, "firstAuthor", 40);
    ExpectAtMost(source, "placeOfPublications", 40);
    EXPECT_TRUE(Matches(source.attribute("year"), kYear));
  }
  EXPECT_GE(sources.size(), 1u);
  // The expected count takes in the references that resolve to an object and skips null ones: with
  // three slots and one of them null it is 2. With none it is still 1, because such a process gets
  // one source that names the project. The explicit template argument is needed since the literal
  // 1 is an int and the lambda returns std::size_t.
  EXPECT_EQ(sources.size(), std::max<std::size_t>(1, [&] {
              std::size_t n = 0;
              for (int i = 0; i < process.CountReference(); ++i) n += process.GetReference(i) != nullptr;
              return n;
            }()));

  // Administration: who entered and generated the data, and that person.
  const pugi::xml_node admin = meta.child("administrativeInformation");
  EXPECT_EQ(ChildNames(admin),
            (std::vector<std::string>{"dataEntryBy", "dataGeneratorAndPublication", "person"}));
  // The list of children above admits just one person, so both person references further down must
  // carry this element's number.
  const pugi::xml_node person = admin.child("person");
  ExpectAttributes(person, {"number", "name", "address", "telephone", "companyCode", "countryCode"});
  ExpectAtMost(person, "name", 40);
  ExpectAtMost(person, "address", 255);
  ExpectAtMost(person, "telephone", 40);
  ExpectAtMost(person, "companyCode", 7);
  EXPECT_TRUE(IsSpoldCountryCode(person.attribute("countryCode").value())) << person.attribute("countryCode").value();
  EXPECT_STREQ(admin.child("dataEntryBy").attribute("person").value(), person.attribute("number").value());
  const pugi::xml_node generator = admin.child("dataGeneratorAndPublication");
  EXPECT_STREQ(generator.attribute("person").value(), person.attribute("number").value());
  EXPECT_TRUE(Matches(generator.attribute("copyright"), kBoolean));
  // A process may have no owner, and an owner's name beyond 40 characters is written cut; in both
  // cases there is nothing to compare.
  if (const TQ6Owner* owner = process.GetOwner(); owner && Chars(owner->Name()) <= 40) {
    EXPECT_EQ(person.attribute("name").value(), owner->Name());
  }

  // Flow data: the input, then the output, each named and grouped.
  const pugi::xml_node flow = dataset.child("flowData");
  EXPECT_EQ(ChildNames(flow), (std::vector<std::string>{"exchange", "exchange"}));
  // Position decides which exchange is which: the input is written first and the output second.
  // The numbers 1 and 2 and the group elements checked below confirm it.
  const pugi::xml_node input = flow.first_child();
  const pugi::xml_node output = input.next_sibling();
  for (const pugi::xml_node& exchange : {input, output}) {
    ExpectAttributes(exchange, {"number", "name", "unit", "meanValue"});
    ExpectAtMost(exchange, "name", 80);
    ExpectAtMost(exchange, "unit", 20);
    if (exchange.attribute("location")) {
      EXPECT_TRUE(Matches(exchange.attribute("location"), kRegionalCode));
    }
    EXPECT_TRUE(Matches(exchange.attribute("infrastructureProcess"), kBoolean));
    EXPECT_EQ(exchange.attribute("meanValue").as_double(), 1.0);
    EXPECT_EQ(exchange.attribute("unit").value(), process.ErzeugnisEinheitName());
    // The single child is the group element, inputGroup for the one and outputGroup for the other,
    // so an exchange never belongs to two groups.
    EXPECT_EQ(ChildNames(exchange).size(), 1u);
  }
  EXPECT_STREQ(input.attribute("number").value(), "1");
  EXPECT_STREQ(output.attribute("number").value(), "2");
  EXPECT_EQ(input.child("inputGroup").text().as_int(), 5);
  // The default of -1 matters here, because a missing outputGroup would otherwise read as the
  // expected 0.
  EXPECT_EQ(output.child("outputGroup").text().as_int(-1), 0);
  EXPECT_EQ(input.attribute("name").value(), ObjectNameOrEmpty(process.GetInputProduct()));
  // Both sides are truth values: the attribute must be absent exactly when no process supplies the
  // input. For pugixml, empty() means that there is no attribute, not that its value is "".
  EXPECT_EQ(input.attribute("location").empty(), process.GetInputProcess() == nullptr);
  if (Chars(process.ErzeugnisName()) <= 80) {
    EXPECT_EQ(output.attribute("name").value(), process.ErzeugnisName());
  }
  // The product comes out where the process stands, so the output repeats the code from the
  // geography element.
  EXPECT_STREQ(output.attribute("location").value(), geography.attribute("location").value());
}

TEST_F(EcoSpoldExport, EveryProcessOfTheBundledProjectIsADatasetThatKeepsTheFormatsRules) {
  ExportSpoldMasterData(Out);
  ASSERT_TRUE(ExportAllProcessesToSpold(Out));
  // The streamed part is evaluated only when the expectation fails, that is when there is a text,
  // so front() is not called on an empty list.
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
  const std::vector<TProzess*> processes = AllProcesses();
  // Guards the loop below, which would pass without checking anything if the project had no
  // processes.
  ASSERT_GT(processes.size(), 20u);
  // Equal counts also show that no two processes share a file name, since the second would have
  // replaced the first.
  EXPECT_EQ(DatasetFiles().size(), processes.size());
  // The progress window: its caption, then one step per process, named after it.
  ASSERT_EQ(Headless().ProgressMessages().size(), processes.size() + 1);
  // "standard" is the name of the bundled project. The caption takes index 0, so process k is
  // found at index k + 1.
  EXPECT_EQ(Headless().ProgressMessages()[0], "Exportiere standard");
  EXPECT_EQ(Headless().ProgressMessages()[1], processes.front()->GetName());

  int withInput = 0, withoutInput = 0;
  for (const TProzess* process : processes) {
    // Adds the process name to each failure in this round of the loop, also to those raised inside
    // CheckDataset, which do not say which dataset they concern.
    SCOPED_TRACE(process->GetName());
    const fs::path file = Out / SpoldDatasetFileName(*process);
    ASSERT_TRUE(fs::exists(file));
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(file.c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    ASSERT_NO_FATAL_FAILURE(CheckDataset(doc, *process));
    (process->GetInputProduct() ? withInput : withoutInput)++;
  }
  // Both kinds of input exchange were seen.
  EXPECT_GT(withInput, 0);
  EXPECT_GT(withoutInput, 0);
}

// xmllint: every file well-formed, every dataset valid against the rules of
// the format written down as a schema of the tests (data/ecospold01_rules.xsd).
TEST_F(EcoSpoldExport, XmllintFindsEveryFileWellFormedAndEveryDatasetKeepingTheRules) {
  // The shell returns a status other than 0 when it cannot find the program, so a machine without
  // xmllint skips the test and does not fail it.
  if (std::system("xmllint --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  ExportSpoldMasterData(Out);
  ASSERT_TRUE(ExportAllProcessesToSpold(Out));
  const std::string rules = std::string(LIRVO_TEST_DATA_DIR) + "/ecospold01_rules.xsd";
  int files = 0, datasets = 0;
  for (const auto& entry : fs::directory_iterator(Out)) {
    if (entry.path().extension() != ".xml") continue;  // the notes are plain text
    ++files;
    const std::string name = entry.path().filename().string();
    // The same prefix rule as in DatasetFiles. The rules schema describes datasets, so a
    // master-data file is checked here for being well-formed and no more.
    const bool dataset = name.rfind("Lirvo", 0) != 0;
    datasets += dataset;
    const std::string command = "xmllint --noout --nonet " + (dataset ? "--schema '" + rules + "' " : std::string()) +
                                "'" + entry.path().string() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  // The 4 stands for the master-data files: units, categories, regional codes and company codes.
  EXPECT_EQ(files, static_cast<int>(AllProcesses().size()) + 4);
  EXPECT_EQ(datasets, static_cast<int>(AllProcesses().size()));
}

// The public schemas of the format, validating with xmllint: every dataset
// against the dataset schema, each master-data file against its own.
TEST_F(EcoSpoldExport, EveryFileValidatesAgainstThePublicSchemas) {
  const std::optional<fs::path> schemas = PublicSchemaFolder();
  // GTEST_SKIP returns from the test, so the optional holds a folder wherever it is dereferenced
  // below.
  if (!schemas) GTEST_SKIP() << "the public EcoSpold 01 schemas are not there (shared/ecospold01 above the sources)";
  if (std::system("xmllint --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  ExportSpoldMasterData(Out);
  ASSERT_TRUE(ExportAllProcessesToSpold(Out));
  // A file whose name is not a key here is taken for a dataset. If a master-data file were
  // renamed, it would be held against the dataset schema and the count of 4 below would fall
  // short.
  const std::map<std::string, std::string> masterSchemas{{"LirvoUnits.xml", "EcoInventUnits.xsd"},
                                                         {"LirvoCategories.xml", "EcoInventCategories.xsd"},
                                                         {"LirvoRegionalCodes.xml", "EcoInventRegionalCodes.xsd"},
                                                         {"LirvoCompanyCodes.xml", "EcoInventCompanyCodes.xsd"}};
  int files = 0, masters = 0;
  for (const auto& entry : fs::directory_iterator(Out)) {
    if (entry.path().extension() != ".xml") continue;
    ++files;
    const auto master = masterSchemas.find(entry.path().filename().string());
    masters += master != masterSchemas.end();
    const std::string schema = master != masterSchemas.end() ? master->second : "EcoSpold01Dataset.xsd";
    // Comparing with an empty text, and not testing a flag, puts xmllint's own messages into the
    // failure output.
    EXPECT_EQ(XmllintAnswer(*schemas / schema, entry.path()), "") << entry.path().filename();
  }
  EXPECT_EQ(masters, 4);
  EXPECT_EQ(files, static_cast<int>(AllProcesses().size()) + 4);
}

// A project without categories, processes or owners still writes code lists
// the schemas accept: each holds the entry the datasets write for "none".
TEST(EcoSpoldMasterData, AnEmptyProjectWritesOneEntryPerList) {
  // This is a plain TEST without the fixture, so the bundled project is not loaded and the export
  // sees only what a new TProjectEnv provides.
  TProjectEnv env;
  ExportSpoldMasterData(env.Dir);
  pugi::xml_document categories, regions, companies;
  ASSERT_TRUE(categories.load_file((env.Dir / "LirvoCategories.xml").c_str()));
  ASSERT_TRUE(regions.load_file((env.Dir / "LirvoRegionalCodes.xml").c_str()));
  ASSERT_TRUE(companies.load_file((env.Dir / "LirvoCompanyCodes.xml").c_str()));
  const pugi::xml_node category = categories.child("categories").child("category");
  EXPECT_STREQ(category.attribute("name").value(), "");
  EXPECT_STREQ(category.child("subCategory").attribute("name").value(), "");
  // The XPath query looks for the code by its text, so the position of GLO in the list does not
  // matter. No match gives a null result, which counts as false.
  EXPECT_TRUE(regions.select_node("/regionalCodes/regionalCode[text()='GLO']"));
  const pugi::xml_node country = companies.child("companyCodes").child("countryCode");
  EXPECT_STREQ(country.attribute("code").value(), "DE");
  EXPECT_STREQ(country.child("companyCode").text().get(), "LIRVO");
  // The schemas are looked for only now, so the checks of the contents above have run even where
  // the rest is skipped.
  const std::optional<fs::path> schemas = PublicSchemaFolder();
  if (!schemas) GTEST_SKIP() << "the public EcoSpold 01 schemas are not there (shared/ecospold01 above the sources)";
  if (std::system("xmllint --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  // Each element spells out std::pair because nested braces alone would give the compiler no
  // common type to deduce for the list.
  for (const auto& [file, schema] : {std::pair{"LirvoUnits.xml", "EcoInventUnits.xsd"},
                                     std::pair{"LirvoCategories.xml", "EcoInventCategories.xsd"},
                                     std::pair{"LirvoRegionalCodes.xml", "EcoInventRegionalCodes.xsd"},
                                     std::pair{"LirvoCompanyCodes.xml", "EcoInventCompanyCodes.xsd"}})
    EXPECT_EQ(XmllintAnswer(*schemas / schema, env.Dir / file), "") << file;
}

TEST_F(EcoSpoldExport, TheMasterDataListEveryUnitAndWhatTheDatasetsName) {
  ExportSpoldMasterData(Out);
  ASSERT_TRUE(ExportAllProcessesToSpold(Out));
  pugi::xml_document units;
  ASSERT_TRUE(units.load_file((Out / "LirvoUnits.xml").c_str()));
  EXPECT_FALSE(units.child("Units"));
  EXPECT_STREQ(units.child("units").attribute("xmlns").value(), "http://www.EcoInvent.org/Units");
  // The expected list follows the unit table: first the plain units up to and including MioEuro,
  // then the entries of one family after another. The comparison further down is ordered, so a
  // unit written in another place fails as well as a missing one.
  std::vector<std::string> expected;
  for (int u = 0; u <= static_cast<int>(TPlainUnit::MioEuro); ++u)
    expected.push_back(UnitTable().Plain(static_cast<TPlainUnit>(u)).Name());
  for (std::size_t f = 0; f < kUnitFamilyCount; ++f) {
    const TPhysEinheit& family = UnitTable().Family(static_cast<TUnitFamily>(f));
    // NthEntry counts from 1, so the loop runs up to and including Count().
    for (int n = 1; n <= family.Count(); ++n) expected.push_back(family.NthEntry(n).Entry);
  }
  std::vector<std::string> written;
  for (const pugi::xml_node& unit : units.child("units").children("unit")) {
    EXPECT_STREQ(unit.attribute("localUnit").value(), unit.text().get());
    written.emplace_back(unit.text().get());
  }
  EXPECT_EQ(written, expected);
  // A fixed value, independent of the table read above. Its superscript three lies outside ASCII,
  // so it also shows that the encoding survives writing and parsing.
  EXPECT_EQ(written.front(), "mg/Nm³");
  // The 13 plain units are counted by hand and do not come from the enum. A new plain unit
  // therefore needs a change here, even though the list built above would follow by itself.
  EXPECT_EQ(written.size(), 13u + [] {
    std::size_t n = 0;
    for (std::size_t f = 0; f < kUnitFamilyCount; ++f) n += UnitTable().Family(static_cast<TUnitFamily>(f)).Count();
    return n;
  }());

  // What the three code lists hold, read back by the XML parser.
  pugi::xml_document categories, regions, companies;
  ASSERT_TRUE(categories.load_file((Out / "LirvoCategories.xml").c_str()));
  ASSERT_TRUE(regions.load_file((Out / "LirvoRegionalCodes.xml").c_str()));
  ASSERT_TRUE(companies.load_file((Out / "LirvoCompanyCodes.xml").c_str()));
  const pugi::xml_node categoryRoot = categories.child("categories");
  const pugi::xml_node regionRoot = regions.child("regionalCodes");
  const pugi::xml_node companyRoot = companies.child("companyCodes");
  EXPECT_STREQ(categoryRoot.attribute("xmlns").value(), "http://www.EcoInvent.org/Categories");
  EXPECT_STREQ(regionRoot.attribute("xmlns").value(), "http://www.EcoInvent.org/RegionalCodes");
  EXPECT_STREQ(companyRoot.attribute("xmlns").value(), "http://www.EcoInvent.org/CompanyCodes");
  // Pairs are kept, not single names, because the same subcategory name may stand under different
  // categories; only the combination has to be unique.
  std::set<std::pair<std::string, std::string>> categoryPairs;
  for (const pugi::xml_node& category : categoryRoot.children("category")) {
    EXPECT_STREQ(category.attribute("type").value(), "0");
    EXPECT_TRUE(category.attribute("localName"));
    EXPECT_TRUE(category.child("subCategory")) << category.attribute("name").value();
    for (const pugi::xml_node& sub : category.children("subCategory"))
      EXPECT_TRUE(categoryPairs.emplace(category.attribute("name").value(), sub.attribute("name").value()).second)
          << "twice: " << category.attribute("name").value() << " / " << sub.attribute("name").value();
  }
  std::map<std::string, std::string> regionCodes;
  for (const pugi::xml_node& code : regionRoot.children("regionalCode"))
    EXPECT_TRUE(regionCodes.emplace(code.text().get(), code.attribute("description").value()).second)
        << "twice: " << code.text().get();
  // Kept together with the country, so that the lookup below accepts a company code only under the
  // country it is listed for.
  std::set<std::pair<std::string, std::string>> companyCodes;
  for (const pugi::xml_node& country : companyRoot.children("countryCode"))
    for (const pugi::xml_node& code : country.children("companyCode"))
      companyCodes.emplace(country.attribute("code").value(), code.text().get());
  // Hand-checked entries: the world, Germany and Europe of the location tree,
  // and a category of the project under its parent.
  ASSERT_TRUE(regionCodes.count("GLO"));
  // operator[] would add a missing key with an empty description. The fatal check on the line
  // before rules that out, and the lookups after it use count.
  EXPECT_EQ(regionCodes["GLO"], LocationTree().GetName());
  EXPECT_EQ(regionCodes.count("DE"), 1u);
  EXPECT_EQ(regionCodes.count("RER"), 1u);
  const TLirvoCollection& projectCategories = *CurrentProject().Collection(TCollectionSlot::Categories);
  int children = 0;
  // Categories without a parent have no pair to look up, and names beyond 40 characters are
  // written cut, so both are passed over.
  for (int i = 0; i < projectCategories.Count(); ++i) {
    const auto* category = dynamic_cast<const TCategory*>(projectCategories.Object(i));
    if (!category || !category->ParentCategory() || Chars(category->EngName()) > 40 ||
        Chars(category->ParentCategory()->EngName()) > 40)
      continue;
    ++children;
    EXPECT_TRUE(categoryPairs.count({category->ParentCategory()->EngName(), category->EngName()}))
        << category->ParentCategory()->EngName() << " / " << category->EngName();
  }
  // Shows that the filter let at least one category through; otherwise the loop would have proved
  // nothing.
  EXPECT_GT(children, 0);

  // Each dataset names only what the master files list.
  int datasets = 0;
  for (const std::string& name : DatasetFiles()) {
    if (fs::path(name).extension() != ".xml") continue;
    SCOPED_TRACE(name);
    ++datasets;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((Out / name).c_str()));
    const pugi::xml_node meta = doc.child("ecoSpold").child("dataset").child("metaInformation");
    const pugi::xml_node function = meta.child("processInformation").child("referenceFunction");
    // Category and subcategory are looked up together: two names that are both listed, but not
    // under each other, do not pass.
    EXPECT_TRUE(categoryPairs.count({function.attribute("category").value(), function.attribute("subCategory").value()}))
        << function.attribute("category").value() << " / " << function.attribute("subCategory").value();
    EXPECT_TRUE(regionCodes.count(meta.child("processInformation").child("geography").attribute("location").value()));
    // An input that no process supplies carries no location, so only the exchanges that have one
    // are looked up.
    for (const pugi::xml_node& exchange : doc.child("ecoSpold").child("dataset").child("flowData").children("exchange"))
      if (exchange.attribute("location")) {
        EXPECT_TRUE(regionCodes.count(exchange.attribute("location").value())) << exchange.attribute("location").value();
      }
    const pugi::xml_node person = meta.child("administrativeInformation").child("person");
    EXPECT_TRUE(companyCodes.count({person.attribute("countryCode").value(), person.attribute("companyCode").value()}))
        << person.attribute("countryCode").value() << " " << person.attribute("companyCode").value();
  }
  EXPECT_EQ(datasets, static_cast<int>(AllProcesses().size()));
}

TEST_F(EcoSpoldExport, NamesWithXmlCharactersAndUmlautsComeBackAsTheyWere) {
  TProzess& process = *AllProcesses().front();
  // The names hold the five characters XML has predefined entities for, along with "/" and ":",
  // which must not reach a file name. The second name adds umlauts and an ß.
  const std::string eng = "Oil <heat> & \"steam\" / cooling: 'x'";
  const std::string dom = "Öl <Wärme> & \"Dampf\" / Kühlung: ß";
  process.SetEngName(eng);
  process.SetDomName(dom);
  process.SetTimeRef(kTimeRefMissing);  // an unknown year is written as it is stored
  TSpoldNotes notes;
  ExportProcessToSpold(process, Out, notes);
  // Both names are shorter than 80 characters and can be written as they are, so no note may
  // mention them. Notes about other elements are allowed.
  for (const std::string& note : notes) EXPECT_EQ(note.find("referenceFunction/"), std::string::npos) << note;
  const std::string fileName = SpoldDatasetFileName(process);
  EXPECT_EQ(fileName.find('/'), std::string::npos);
  EXPECT_EQ(fileName.find(':'), std::string::npos);
  // The last 42 characters are the 38 of the GUID text and the 4 of ".xml". They follow the
  // readable part, so replacing characters there leaves them whole.
  EXPECT_EQ(fileName.substr(fileName.size() - 42), process.GUIDString() + ".xml");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((Out / fileName).c_str()));
  const pugi::xml_node function = doc.select_node("/ecoSpold/dataset/metaInformation/processInformation/"
                                                  "referenceFunction")
                                      .node();
  EXPECT_EQ(function.attribute("name").value(), eng);
  EXPECT_EQ(function.attribute("localName").value(), dom);
  // The attribute holds more text than the name, hence a search and not a comparison.
  EXPECT_NE(std::string(function.attribute("includedProcesses").value()).find(dom), std::string::npos);
  EXPECT_STREQ(doc.select_node("//timePeriod/startYear").node().text().get(), "1899");
  EXPECT_STREQ(doc.select_node("//timePeriod/endYear").node().text().get(), "1899");
  // The raw file carries the escaped forms ("&lt;", "&amp;", "&quot;"; ">" needs none).
  const std::string text = ReadWholeFile(Out / fileName);
  EXPECT_NE(text.find("Öl &lt;Wärme> &amp; &quot;Dampf&quot;"), std::string::npos);
}

TEST_F(EcoSpoldExport, AFileNameTooLongForTheFileSystemIsCutWithANote) {
  TProzess& process = *AllProcesses().front();
  // 300 characters, up to 599 bytes with the umlauts, far beyond the 255
  // bytes of a file name, which must leave room for the temporary file's
  // ".<name>.XXXXXX" too: 255 - 8 = 247 bytes.
  const struct {
    std::string name;
    std::size_t stemBytes;  ///< worked out: 247 - 38 (GUID) - 4 (".xml") = 205, cut before a split character
  } cases[] = {
      {std::string(300, 'x'), 205},
      {"a" + [] { std::string t; for (int i = 0; i < 299; ++i) t += "ä"; return t; }(), 205},
      {"ab" + [] { std::string t; for (int i = 0; i < 298; ++i) t += "ä"; return t; }(), 204},
      {std::string(205, 'x'), 205},
  };
  // An ä takes two bytes. After "a", 102 of them fill the stem exactly: 1 + 2 * 102 = 205. After
  // "ab", 101 make 2 + 2 * 101 = 204, and one more would need 206, so the stem stays a byte short.
  // The last name has exactly 205 bytes and is neither cut nor noted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    // Both names get the same text, so the case does not depend on which of them the file name is
    // built from.
    process.SetDomName(c.name);
    process.SetEngName(c.name);
    TSpoldNotes notes;
    ExportProcessToSpold(process, Out, notes);
    const std::string fileName = SpoldDatasetFileName(process);
    EXPECT_LE(fileName.size(), 247u);
    // The 42 bytes of the GUID and ".xml" are never shortened; the whole cut falls on the stem.
    // With a stem of 205 this gives the full 247.
    EXPECT_EQ(fileName.size(), c.stemBytes + 42);
    EXPECT_EQ(fileName.substr(0, c.stemBytes), c.name.substr(0, c.stemBytes));
    EXPECT_TRUE(fs::exists(Out / fileName));
    const bool cut = c.stemBytes < c.name.size();
    // Counted, not just searched for, so that one cut leads to exactly one note; other notes may
    // stand beside it.
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const std::string& note) { return note.find("file name cut to 247 bytes") != std::string::npos; }),
              cut ? 1 : 0);
    // Needed between cases: 300 times "x" cut to 205 and the name of 205 "x" give the same file
    // name. A file left behind would make the existence check of the last case pass even if
    // nothing had been written.
    fs::remove(Out / fileName);
  }
}

TEST_F(EcoSpoldExport, FileNamesKeepNoControlCharactersBidiControlsOrLeadingDots) {
  TProzess& process = *AllProcesses().front();
  // Some literals are split because a hex escape takes in all hex digits that follow: "\x7F"
  // joined to "ete" would swallow the first "e". In "...\x01.a.b." the dot behind the control
  // character goes as well, so the leading dots are those left once the control characters are
  // out; inner and final dots stay.
  const std::pair<std::string, std::string> cases[] = {
      {"Kraft\x01werk\tNord\nSüd\r\x1f", "KraftwerkNordSüd"},       // C0 controls, tab, LF and CR too
      {"Del\x7F" "ete\xC2\x85" "x\xC2\x9F", "Deletex"},              // DEL and the C1 range
      {"\xE2\x80\xAE" "fdp.exe", "fdp.exe"},                          // U+202E shows "exe.pdf"
      {"a\xE2\x80\xAA" "b\xE2\x80\xAD" "c\xE2\x81\xA6" "d\xE2\x81\xA9" "e", "abcde"},  // U+202A, U+202D, U+2066, U+2069
      {"x\xEF\xBF\xBEy\xEF\xBF\xBF", "xy"},                         // U+FFFE, U+FFFF
      {".versteckt", "versteckt"},
      {"...\x01.a.b.", "a.b."},
      {".", ""},
      {"a/b:c [d]", "a_b_c _d_"},
      {"Öl \"Dampf\" \xE2\x80\x8F|", "Öl \"Dampf\" \xE2\x80\x8F|"},  // a right-to-left mark is no override
  };
  for (const auto& [name, stem] : cases) {
    SCOPED_TRACE(name);
    process.SetDomName(name);
    process.SetEngName(name);
    // The stem may be empty, as for the name ".". The GUID still gives a usable file name that
    // belongs to this process.
    const std::string expected = stem + process.GUIDString() + ".xml";
    EXPECT_EQ(SpoldDatasetFileName(process), expected);
    TSpoldNotes notes;
    ExportProcessToSpold(process, Out, notes);
    EXPECT_TRUE(fs::exists(Out / expected));
    // Dropping or replacing characters is not a cut for length, so it must not raise that note.
    for (const std::string& note : notes) EXPECT_EQ(note.find("file name cut"), std::string::npos) << note;
    fs::remove(Out / expected);
  }
}

TEST_F(EcoSpoldExport, OverlongTextsAreCutToTheFormatsLengthsWithANote) {
  TProzess& process = *AllProcesses().front();
  std::string longName;
  for (int i = 0; i < 30; ++i) longName += "Wärme";  // 150 characters, 180 bytes
  process.SetEngName(longName);
  process.SetDomName(longName + "\x01\x02");  // control characters XML cannot carry are dropped
  ExportSpoldMasterData(Out);
  // The full export is used because the notes are read from the log file in the folder further
  // down; ExportProcessToSpold hands them back through its argument.
  ASSERT_TRUE(ExportAllProcessesToSpold(Out));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((Out / SpoldDatasetFileName(process)).c_str()));
  const pugi::xml_node function = doc.select_node("//referenceFunction").node();
  EXPECT_EQ(function.attribute("name").value(), CutToCharacters(longName, 80));
  // Eighty characters are 16 times "Wärme", which is 96 bytes. A limit counted in bytes would have
  // stopped earlier, and could have split an ä.
  EXPECT_EQ(Chars(function.attribute("name").value()), 80u);
  EXPECT_EQ(function.attribute("localName").value(), CutToCharacters(longName, 80));
  // The notes name the process and the field.
  const std::string log = ReadWholeFile(Out / kSpoldLogFile);
  EXPECT_NE(log.find(process.GUIDString()), std::string::npos);
  EXPECT_NE(log.find("referenceFunction/name cut to 80 characters"), std::string::npos);
  EXPECT_NE(log.find("referenceFunction/localName cut to 80 characters"), std::string::npos);
}

TEST_F(EcoSpoldExport, ReferencesBecomeSourcesAndAProcessWithoutOneNamesTheProject) {
  TProzess& process = *AllProcesses().front();
  process.ClearReferences();
  TSpoldNotes notes;
  pugi::xml_document doc;
  // SpoldDataset returns the text of the dataset, so nothing has to be written to the folder for
  // this test.
  ASSERT_TRUE(doc.load_string(SpoldDataset(process, notes).c_str()));
  std::vector<pugi::xml_node> sources;
  for (const pugi::xml_node& s : doc.select_node("//modellingAndValidation").node().children("source"))
    sources.push_back(s);
  ASSERT_EQ(sources.size(), 1u);
  // With no reference left, the single source takes its title from the project, whose name is
  // "standard".
  EXPECT_NE(std::string(sources[0].attribute("title").value()).find("standard"), std::string::npos);

  TLirvoCollection& references = *CurrentProject().Collection(TCollectionSlot::References);
  // Fatal, since the loop below takes the first two objects of the collection without a further
  // check.
  ASSERT_GE(references.Count(), 2);
  for (int i = 0; i < 2; ++i) process.AddRef(references.Object(i));
  ASSERT_TRUE(doc.load_string(SpoldDataset(process, notes).c_str()));
  // The nodes are plain handles into the document, and loading the second text has discarded what
  // they pointed to, so the old ones must go before anything is read.
  sources.clear();
  for (const pugi::xml_node& s : doc.select_node("//modellingAndValidation").node().children("source"))
    sources.push_back(s);
  ASSERT_EQ(sources.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    // Source numbers start at 1 and follow the order in which the references were added.
    EXPECT_EQ(sources[i].attribute("number").as_int(), i + 1);
    EXPECT_EQ(sources[i].attribute("title").value(), references.Object(i)->GetName());
  }
}

TEST_F(EcoSpoldExport, ADatasetThatCannotBeWrittenIsReportedAndTheOthersAreWritten) {
  // A folder (not empty) where the dataset's file would go: no file can replace it.
  const TProzess& process = *AllProcesses()[1];
  // The second process is taken so that one dataset comes before the failure and others after it;
  // the run has to get past the error to write the rest.
  const fs::path blocked = Out / SpoldDatasetFileName(process);
  fs::create_directories(blocked / "inside");
  // A dataset that fails does not make the whole export return false. The caller learns of it from
  // the one error text checked next.
  ASSERT_TRUE(ExportAllProcessesToSpold(Out));
  const std::vector<std::string> texts = Headless().Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("Error: ", 0), 0u) << texts[0];
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  EXPECT_EQ(DatasetFiles().size(), AllProcesses().size());  // the others, and the folder
  for (const auto& entry : fs::directory_iterator(Out))  // and no temporary file is left
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(EcoSpoldExport, CancelStopsWritingWhileTheStepsRunOn) {
  Headless().CancelProgressAfter(3);
  EXPECT_FALSE(ExportAllProcessesToSpold(Out));
  // Two datasets were written before the third step saw Cancel.
  const std::vector<TProzess*> processes = AllProcesses();
  EXPECT_EQ(DatasetFiles(), (std::set<std::string>{SpoldDatasetFileName(*processes[0]),
                                                   SpoldDatasetFileName(*processes[1])}));
  // The caption and one step per process are all recorded, although only two files were written:
  // after Cancel the loop still runs through the steps and just leaves out the writing.
  EXPECT_EQ(Headless().ProgressMessages().size(), processes.size() + 1);
}

TEST_F(EcoSpoldExport, TheCommandAsksAgainUntilTheFolderExistsAndHoldsNoFile) {
  const fs::path withFile = FEnv.Dir / "busy";
  fs::create_directories(withFile);
  // The stream is a temporary that ends with this statement, so the file is written and closed
  // before the export looks into the folder.
  std::ofstream(withFile / "note.txt") << "x";
  const fs::path onlySubfolder = FEnv.Dir / "tree";
  fs::create_directories(onlySubfolder / "sub");
  // The folder browser gives these three answers in turn. The missing folder and the one with a
  // file are refused, each with a text; the third holds a subfolder but no file and is accepted.
  // That makes two texts and three dialogs.
  Headless().ScriptFolders({FEnv.Dir / "missing", withFile, onlySubfolder});
  ExportEcoSpold();
  const std::vector<std::string> texts = Headless().Texts();
  ASSERT_EQ(texts.size(), 2u);
  for (const std::string& text : texts) EXPECT_EQ(text, "Bitte wählen sie ein leeres Verzeichnis für den SPOLD Export.");
  EXPECT_EQ(Headless().DialogTitles(),
            std::vector<std::string>(3, "Export aller Daten im SPOLD Format"));
  EXPECT_TRUE(fs::exists(onlySubfolder / "LirvoUnits.xml"));
  // The last process stands for the whole run: its file shows that the export went through to the
  // end of the collection.
  EXPECT_TRUE(fs::exists(onlySubfolder / SpoldDatasetFileName(*AllProcesses().back())));
  EXPECT_FALSE(fs::exists(withFile / "LirvoUnits.xml"));
  // Cancel in the folder browser ends the command.
  Headless().Clear();
  // No scripted folder is left after Clear, so the browser answers as if it had been cancelled:
  // one dialog, no complaint and no second question.
  ExportEcoSpold();
  EXPECT_EQ(Headless().DialogTitles().size(), 1u);
  EXPECT_TRUE(Headless().Texts().empty());
}

TEST(EcoSpoldCodes, TheListsAndTheRegionalCodes) {
  // The format's list is not the present ISO 3166 one: the withdrawn codes TP and CS belong to it,
  // while RS does not. Bringing the list up to date would break these expectations.
  for (const char* code : {"DE", "CH", "US", "TP", "CS", "ZW"}) EXPECT_TRUE(IsSpoldCountryCode(code)) << code;
  for (const char* code : {"de", "AA", "ZZ", "RS", "##", "D", "DEU"}) EXPECT_FALSE(IsSpoldCountryCode(code)) << code;
  // Both codes for Hebrew, the older "iw" and the present "he", are accepted. The comparison is
  // case-sensitive, so "DE" is refused as a language just as "de" is as a country.
  for (const char* code : {"de", "en", "fr", "cs", "pt", "iw", "he", "zu"}) EXPECT_TRUE(IsSpoldLanguageCode(code));
  for (const char* code : {"DE", "nb", "xx", "deu", ""}) EXPECT_FALSE(IsSpoldLanguageCode(code)) << code;
  EXPECT_EQ(SpoldLanguageCode(1031), "de");
  EXPECT_EQ(SpoldLanguageCode(1033), "en");
  EXPECT_EQ(SpoldLanguageCode(1029), "cs");
  // Blanks around the code are removed and small letters raised before the lookup; a text that is
  // no listed code gives an empty result.
  EXPECT_EQ(SpoldCountryCodeOf(" ch "), "CH");
  EXPECT_EQ(SpoldCountryCodeOf("Atlantis"), "");
  // The fraction is the time of day, so 0.75 is 18:00. Day 0 is 30 December 1899, and a value far
  // below the calendar's range is held at the first day of year 1, which keeps the year at four
  // digits.
  EXPECT_EQ(SpoldDateTime(EncodeDate(2026, 1, 2) + 0.75), "2026-01-02T18:00:00");
  EXPECT_EQ(SpoldDateTime(0), "1899-12-30T00:00:00");
  EXPECT_EQ(SpoldDateTime(-1e9), "0001-01-01T00:00:00");
  // Three treatments in one text: the control character is dropped, the tab is kept because XML
  // allows it, and the byte FF, which is not valid UTF-8, becomes the replacement character
  // U+FFFD.
  EXPECT_EQ(XmlSafeText("a\x01" "b\tc\xff" "d"), "ab\tc\xEF\xBF\xBD" "d");
  EXPECT_EQ(CutToCharacters("Wärme", 2), "Wä");
  EXPECT_EQ(CharacterCount("Wärme"), 5u);
  // Each of the eight characters from the colon to the closing bracket becomes one underscore, so
  // the length stays the same. The quotation mark and the bar are left as they are.
  EXPECT_EQ(SanitizeSheetName("a:b\\c/d?e*f>g<h[i]j\"k|l"), "a_b_c_d_e_f_g_h_i_j\"k|l");
}

TEST_F(EcoSpoldExport, LocationsBecomeRegionalCodes) {
  TQ6Location& tree = LocationTree();
  EXPECT_EQ(SpoldRegionalCode(tree), "GLO");
  EXPECT_EQ(SpoldRegionalCode(*tree.GetRegion(40)), "RER");
  EXPECT_EQ(SpoldRegionalCode(*tree.FindOrCreateCountry(LettersToCountryCode("DE"))), "DE");
  // The world can be reached as the root of the tree and as a country with its own code; both must
  // give GLO.
  EXPECT_EQ(SpoldRegionalCode(*tree.FindOrCreateCountry(kWorldCountryCode)), "GLO");
  // A named place below a country has no code of its own and takes the country's, here AT.
  TQ6Location* plant = tree.CreateChildLocation(LettersToCountryCode("AT"), "Werk Linz");
  ASSERT_NE(plant, nullptr);
  EXPECT_EQ(SpoldRegionalCode(*plant), "AT");
  for (std::uint8_t region : kWorldRegions) {
    const TQ6Location* node = tree.GetRegion(region);
    ASSERT_NE(node, nullptr);
    // The region is converted for the message because a std::uint8_t would be printed as a
    // character and not as a number.
    EXPECT_TRUE(std::regex_match(SpoldRegionalCode(*node), kRegionalCode)) << int(region);
  }
}

}  // namespace
}  // namespace lirvo
