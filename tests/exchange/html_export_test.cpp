// The HTML export of the bundled project: the site's files, the frameset and
// index pages, every page parsed by an HTML parser, every relative link
// resolving to an exported file, escaped names; the empty-folder check, a
// failed export that leaves nothing behind; the allocation explanations of
// the refinery and the steel works, and a balance after a process report.
#include "exchange/html/html_export.h"

#include "core/bitmap.h"
#include "core/enum_texts.h"
#include "core/folders.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/owners.h"
#include "core/unit_table.h"
#include "processes/conversion.h"
#include "refdata/categories.h"
#include "refdata/locations.h"
#include "processes/pipeline.h"
#include "project/balance.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/project_test_support.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using projtest::DefaultProjectFile;
using projtest::TProjectEnv;
using modeltest::Headless;
namespace fs = std::filesystem;

TLirvoCollection& Collection(TCollectionSlot slot) { return *CurrentProject().Collection(slot); }

TProzess& Process(const std::string& engName) {
  auto* process = dynamic_cast<TProzess*>(Collection(TCollectionSlot::Processes).GetLirvoObjectByName(engName));
  if (!process) throw EQ6InternalError("no process " + engName);
  return *process;
}

/// Collects the parser's complaints about a page.
struct TParseErrors {
  std::vector<std::string> Messages;
  static void Handler(void* self, xmlErrorPtr error) {
    // Warnings (unknown tags of old HTML such as frameset) are no faults.
    if (error->level < XML_ERR_ERROR) return;
    static_cast<TParseErrors*>(self)->Messages.emplace_back(error->message ? error->message : "?");
  }
};

/// Parses `file` as HTML; the parser's errors in `errors`, the link targets
/// (href and src) in `links`.
void ParsePage(const fs::path& file, std::vector<std::string>& errors, std::vector<std::string>& links) {
  const std::string text = ReadWholeFile(file);
  TParseErrors collected;
  htmlParserCtxtPtr context = htmlNewParserCtxt();
  xmlSetStructuredErrorFunc(&collected, &TParseErrors::Handler);
  htmlDocPtr doc = htmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), file.string().c_str(),
                                      "iso-8859-1", HTML_PARSE_NONET);
  errors = collected.Messages;
  links.clear();
  if (doc) {
    xmlXPathContextPtr xpath = xmlXPathNewContext(doc);
    xmlXPathObjectPtr found = xmlXPathEvalExpression(BAD_CAST "//@href | //@src", xpath);
    if (found && found->nodesetval)
      for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
        xmlChar* value = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
        links.emplace_back(reinterpret_cast<const char*>(value));
        xmlFree(value);
      }
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(xpath);
    xmlFreeDoc(doc);
  } else {
    errors.push_back("no document");
  }
  htmlFreeParserCtxt(context);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
}

bool HasScheme(const std::string& link) { return std::regex_search(link, std::regex("^[a-zA-Z][a-zA-Z0-9+.-]*:")); }

class HtmlExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
    Site = FEnv.Dir / "site";
    fs::create_directories(Site);
  }

  /// Every file of the site, relative, with forward slashes.
  std::set<std::string> Files() const {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Site))
      if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), Site).generic_string());
    return files;
  }

  TProjectEnv FEnv;
  fs::path Site;
};

TEST_F(HtmlExport, TheSiteOfTheBundledProjectIsCompleteWellFormedAndLinkedWithin) {
  // A name with the characters HTML must escape, on a product every process page may show.
  TLirvoObject& product = *Collection(TCollectionSlot::Products).Object(0);
  const std::string nasty = "Strom <50 Hz> & \"Netz\"";
  product.SetDomName(nasty);
  product.SetEngName(nasty);
  // The bundled categories come without pictures: the refinery's gets one.
  auto* category = dynamic_cast<TCategory*>(Process("Refinery").GetCategory());
  ASSERT_NE(category, nullptr);
  category->SetBitmap(TBitmap::MakeBlank(24, 24));
  const fs::path before = fs::current_path();
  ASSERT_TRUE(ExportProjectHtmlTo(Site, false, nullptr));
  EXPECT_EQ(fs::current_path(), before);  // full paths, the working folder stays

  const std::set<std::string> files = Files();
  for (const char* page : {"index.htm", "head.htm", "locations.htm", "externalities.htm", "costs.htm", "ghg.htm",
                           "products.htm", "references.htm", "standards.htm", "processes.htm", "scenarios.htm",
                           "common/products.bmp", "common/processes.bmp", "common/scenarios.bmp",
                           "common/references.bmp"})
    EXPECT_TRUE(files.count(page)) << page;
  // One page per object of each collection, in the collection's folder.
  for (TCollectionSlot slot : {TCollectionSlot::Products, TCollectionSlot::Processes, TCollectionSlot::Scenarios,
                               TCollectionSlot::References, TCollectionSlot::Standards,
                               TCollectionSlot::Externalities, TCollectionSlot::GHGFactors,
                               TCollectionSlot::CostFactors}) {
    const TLirvoCollection& collection = Collection(slot);
    for (int i = 0; i < collection.Count(); ++i) {
      const std::string page = collection.HtmlDirName() + "/" + collection.Object(i)->GUIDString() + ".htm";
      EXPECT_TRUE(files.count(page)) << page;
    }
  }
  // Nothing of the staging folder is left.
  for (const std::string& file : files) EXPECT_EQ(file.find(".lirvo-export"), std::string::npos) << file;

  const std::string index = ReadWholeFile(Site / "index.htm");
  EXPECT_NE(index.find("rows=\"60,*\""), std::string::npos);
  EXPECT_NE(index.find("<frame src=\"head.htm\" name=\"_he\">"), std::string::npos);
  EXPECT_NE(index.find("name=\"_li\""), std::string::npos);
  EXPECT_NE(index.find("Frame Alert"), std::string::npos);
  const std::string head = ReadWholeFile(Site / "head.htm");
  EXPECT_NE(head.find("#C0C0C0"), std::string::npos);
  for (const char* page : {"products.htm", "processes.htm", "scenarios.htm", "references.htm"})
    EXPECT_NE(head.find(std::string("href=\"") + page + "\" target=\"_li\""), std::string::npos) << page;
  const std::string processes = ReadWholeFile(Site / "processes.htm");
  EXPECT_NE(processes.find(EncodeHtmlChars(Process("Refinery").GetName())), std::string::npos);

  int pages = 0;
  int nastyPages = 0;
  for (const std::string& file : files) {
    if (fs::path(file).extension() != ".htm") continue;
    ++pages;
    SCOPED_TRACE(file);
    std::vector<std::string> errors, links;
    ParsePage(Site / file, errors, links);
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::string text = ReadWholeFile(Site / file);
    if (text.find("Strom &lt;50 Hz&gt; &amp; &quot;Netz&quot;") != std::string::npos) ++nastyPages;
    EXPECT_EQ(text.find("<50 Hz>"), std::string::npos);
    EXPECT_EQ(text.find("\"Netz\""), std::string::npos);
    for (const std::string& link : links) {
      if (link.empty() || link[0] == '#') continue;
      // Outside the site a browser can follow the web and mail only: the
      // program's own object addresses mean nothing there.
      if (HasScheme(link)) {
        EXPECT_TRUE(std::regex_search(link, std::regex("^(https?|mailto):", std::regex::icase))) << link;
        continue;
      }
      const fs::path target = (Site / file).parent_path() / link;
      EXPECT_TRUE(fs::is_regular_file(target)) << link;
    }
  }
  EXPECT_GT(pages, 20);
  EXPECT_GE(nastyPages, 2);  // its own page and the products' index at least

  // A process page shows its category's picture from the site and links its
  // location's page, which names the location.
  const TProzess* pictured = &Process("Refinery");
  const std::string page = ReadWholeFile(Site / Collection(TCollectionSlot::Processes).HtmlDirName() /
                                         (pictured->GUIDString() + ".htm"));
  const std::string picture = "src=\"../bmp/" + pictured->GetCategory()->GUIDString() + ".bmp\"";
  EXPECT_NE(page.find(picture), std::string::npos) << page;
  const TQ6Location& location = pictured->GetLocation();
  const std::string link = "<a href=\"../loc/" + GUIDToString(location.GetGUID()) + ".htm\">";
  EXPECT_NE(page.find(link + EncodeHtmlChars(location.ShortName()) + "</a>"), std::string::npos) << page;
}

TEST_F(HtmlExport, TheMenuCommandNamesTheSiteWhenDone) {
  Headless().ScriptFolders({Site});
  Headless().ScriptAnswers({TMsgResult::No});
  ExportProjectHtml();
  ASSERT_TRUE(fs::is_regular_file(Site / "index.htm"));
  const std::vector<std::string> texts = Headless().Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find((fs::absolute(Site) / "index.htm").string()), std::string::npos) << texts.back();
  // Cancel at the question about results exports nothing and names no site.
  fs::remove_all(Site);
  fs::create_directories(Site);
  Headless().ScriptFolders({Site});
  Headless().ScriptAnswers({TMsgResult::Cancel});
  ExportProjectHtml();
  EXPECT_TRUE(fs::is_empty(Site));
  int named = 0;
  for (const std::string& text : Headless().Texts()) named += text.find("index.htm") != std::string::npos;
  EXPECT_EQ(named, 1);
}

TEST_F(HtmlExport, ControlCharactersFromDataLeaveNoPageInvalid) {
  // Names and comments pasted from elsewhere may carry characters no HTML page can hold.
  TProzess& refinery = Process("Refinery");
  const std::string name = "Raffinerie\x01\x08 \x1b[1mNord\x1f\xEF\xBF\xBE\xEF\xBF\xBF";
  refinery.SetDomName(name);
  refinery.SetEngName(name);
  refinery.SetCommentDom("Zeile\x0b eins\x0c\tzwei");
  refinery.SetCommentEng("line\x0b one\x0c\ttwo");
  TLirvoObject& product = *Collection(TCollectionSlot::Products).Object(0);
  product.SetDomName(std::string("Strom\x02") + "\x7f");
  product.SetEngName(std::string("Strom\x02") + "\x7f");
  ASSERT_TRUE(ExportProjectHtmlTo(Site, false, nullptr));
  int named = 0;
  for (const std::string& file : Files()) {
    if (fs::path(file).extension() != ".htm") continue;
    SCOPED_TRACE(file);
    std::vector<std::string> errors, links;
    ParsePage(Site / file, errors, links);
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::string text = ReadWholeFile(Site / file);
    for (const char c : text)
      EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f)
          << "character " << int(c);
    EXPECT_EQ(text.find("&#65534;"), std::string::npos);
    EXPECT_EQ(text.find("&#65535;"), std::string::npos);
    if (text.find("Raffinerie [1mNord") != std::string::npos) ++named;
  }
  EXPECT_GE(named, 2);  // its own page and the processes' index at least
}

TEST_F(HtmlExport, OnlyAFolderWithoutFilesIsAccepted) {
  EXPECT_TRUE(ChooseExportDirectory(Site, "HTML"));
  fs::create_directories(Site / "sub");
  EXPECT_TRUE(ChooseExportDirectory(Site, "HTML"));  // subfolders do not count
  std::ofstream(Site / ".hidden") << "x";
  EXPECT_FALSE(ChooseExportDirectory(Site, "HTML"));
  EXPECT_FALSE(ChooseExportDirectory(Site / "missing", "SPOLD"));
  const std::vector<std::string> texts = Headless().Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts.back().find("SPOLD"), std::string::npos);
}

TEST_F(HtmlExport, AFailedExportLeavesTheFolderAsItWas) {
  // A folder of the site's name that holds a file: the object pages cannot go there.
  const std::string dir = Collection(TCollectionSlot::Processes).HtmlDirName();
  fs::create_directories(Site / dir);
  const std::string guid = Process("Refinery").GUIDString();
  fs::create_directories(Site / dir / (guid + ".htm"));  // a folder where a page belongs
  EXPECT_THROW(ExportProjectHtmlTo(Site, false, nullptr), EQ6Error);
  std::set<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(Site)) left.insert(fs::relative(entry.path(), Site).generic_string());
  EXPECT_EQ(left, (std::set<std::string>{dir, dir + "/" + guid + ".htm"}));
  // The pictures' folders may not be there already.
  fs::remove_all(Site);
  fs::create_directories(Site / "bmp");
  EXPECT_THROW(ExportProjectHtmlTo(Site, false, nullptr), EQ6Error);
  EXPECT_EQ(std::distance(fs::directory_iterator(Site), fs::directory_iterator()), 1);
}

TEST_F(HtmlExport, AllocationExplanationsOfTheRefineryAndTheSteelWorks) {
  struct TCase {
    const char* process;
    TAllocation rule;
    const char* coProduct;
    double mainShare;  // per cent
  };
  // Energy: 1 TJ of diesel beside 0.25 TJ of heavy fuel oil; mass: 1 kg of steel beside 0.28 kg of slag.
  const TCase cases[] = {
      {"Refinery", TAllocation::allocEnergy, "Heavy fuel oil", 100 / 1.25},
      {"Integrated steel works", TAllocation::allocMass, "Blast-furnace slag", 100 / 1.28},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.process);
    auto& conversion = dynamic_cast<TUmwandlung&>(Process(c.process));
    TQ6HtmlMemoryWriter writer;
    conversion.ExplainAllocation(writer);
    const std::string html = writer.GetText();
    std::vector<std::vector<std::string>> rows;
    static const std::regex row("<tr[^>]*>([\\s\\S]*?)</tr>"), cell("<td[^>]*>([\\s\\S]*?)</td>"), tag("<[^>]*>");
    for (std::sregex_iterator r(html.begin(), html.end(), row), end; r != end; ++r) {
      const std::string inner = (*r)[1];
      rows.emplace_back();
      for (std::sregex_iterator k(inner.begin(), inner.end(), cell); k != end; ++k)
        rows.back().push_back(std::regex_replace(std::string((*k)[1]), tag, ""));
    }
    ASSERT_EQ(rows.size(), 3u) << html;
    EXPECT_EQ(rows[0][0], "Verwendete Allokation");
    EXPECT_EQ(rows[0][1], EncodeHtmlChars(AllocationDescription(c.rule)));
    EXPECT_EQ(rows[1][0], "Hauptoutput");
    EXPECT_NEAR(std::strtod(rows[1][1].c_str(), nullptr), c.mainShare, 1e-6);
    EXPECT_EQ(rows[1][2], "%");
    EXPECT_NE(rows[2][0].find(c.coProduct), std::string::npos) << rows[2][0];
    EXPECT_NEAR(std::strtod(rows[2][1].c_str(), nullptr), 100 - c.mainShare, 1e-6);
  }
  // Nothing of the bundled project was entered by hand: the report has its header only.
  TQ6HtmlMemoryWriter writer;
  WriteChangedAllocations(writer);
  EXPECT_EQ(std::regex_search(writer.GetText(), std::regex("<tr[\\s\\S]*<tr")), false) << writer.GetText();
}

// The crude oil pipeline driven by the electricity mix, renamed with the
// characters HTML must escape: its exported page names the compressor in the
// "Verdichter" line and under "Transportaufwand", beside its length and loss,
// parses, and its links resolve.
TEST_F(HtmlExport, ThePipelinePageNamesItsCompressorEscaped) {
  TProzess& mix = Process("Electricity mix");
  const std::string nasty = "Strommix <DE> & Öko";
  mix.SetDomName(nasty);
  mix.SetEngName(nasty);
  auto& pipeline = dynamic_cast<TPipeline&>(Process("Crude oil pipeline"));
  pipeline.SetMotor(&mix);
  ASSERT_TRUE(ExportProjectHtmlTo(Site, false, nullptr));
  const fs::path page =
      Site / Collection(TCollectionSlot::Processes).HtmlDirName() / (pipeline.GUIDString() + ".htm");
  ASSERT_TRUE(fs::exists(page));
  std::vector<std::string> errors, links;
  ParsePage(page, errors, links);
  EXPECT_TRUE(errors.empty()) << errors.front();
  for (const std::string& link : links) {
    if (link.empty() || link[0] == '#' || HasScheme(link)) continue;
    EXPECT_TRUE(fs::exists(page.parent_path() / link)) << link;
  }
  const std::string text = ReadWholeFile(page);
  const std::string escaped = EncodeHtmlChars(nasty);
  EXPECT_NE(text.find("Verdichter: " + escaped), std::string::npos);
  EXPECT_NE(text.find("Transportaufwand"), std::string::npos);
  EXPECT_NE(text.find(">" + EncodeHtmlChars("Länge") + "<"), std::string::npos);
  EXPECT_NE(text.find(">Verlust<"), std::string::npos);
  EXPECT_EQ(text.find("<DE>"), std::string::npos);
  // The compressor's name is a link to its own page there.
  EXPECT_NE(text.find(mix.GUIDString() + ".htm\">" + escaped), std::string::npos) << text;
}

TEST_F(HtmlExport, ABalanceAfterAProcessReportShowsTheBalanceAgain) {
  TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
  scenarios.SetActObject(scenarios.Object(0));
  Q6().LowerCalcState(TCalcState::OutOfDate);
  ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
  std::map<std::string, double> before;
  ProjectProcesses()->ForEachProcess([&](TProzess& p) { before[p.GetName()] = p.GetUmsatz(1); });

  TQ6HtmlMemoryWriter writer;
  Process("Refinery").EnumResult(writer, THtmlStyle::hstNone, false, false);
  EXPECT_NE(writer.GetText().find("Vorkette"), std::string::npos);
  EXPECT_LT(Q6().CalcState(), TCalcState::ResultsComputed);

  ASSERT_TRUE(CalcBalance());
  ProjectProcesses()->ForEachProcess([&](TProzess& p) {
    EXPECT_DOUBLE_EQ(p.GetUmsatz(1), before[p.GetName()]) << p.GetName();
  });
}

}  // namespace
}  // namespace lirvo
