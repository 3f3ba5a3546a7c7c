// The property pages of the factor sets: only the factors that are set, in
// their order, per the unit they are shown in, and data texts escaped.
#include "refdata/factor_sets.h"

#include "core/class_registry.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/model_test_support.h"
#include "core/sources.h"
#include "core/unit_table.h"
#include "refdata/emission_catalogue.h"
#include "refdata/locations.h"
#include "refdata/name_library.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using modeltest::TestGUID;

/// The cells of each table row, in order, with blanks around them removed.
std::vector<std::vector<std::string>> Rows(const std::string& html) {
  std::vector<std::vector<std::string>> rows;
  static const std::regex row("<tr[^>]*>([\\s\\S]*?)</tr>");
  static const std::regex cell("<td[^>]*>\\s*([\\s\\S]*?)\\s*</td>");
  for (std::sregex_iterator r(html.begin(), html.end(), row), end; r != end; ++r) {
    const std::string inner = (*r)[1];
    std::vector<std::string> cells;
    for (std::sregex_iterator c(inner.begin(), inner.end(), cell); c != end; ++c) cells.push_back((*c)[1]);
    rows.push_back(cells);
  }
  return rows;
}

/// The rows after the metadata table (those of the set's own block).
std::vector<std::vector<std::string>> OwnRows(const std::string& html, const std::string& marker) {
  const auto at = html.find(marker);
  return at == std::string::npos ? std::vector<std::vector<std::string>>{} : Rows(html.substr(at));
}

class FactorSetPageTest : public ::testing::Test {
 protected:
  FactorSetPageTest() {
    RegisterLocationClasses();
    LocationTree();
    RegisterObjectModelClasses();
    RegisterSourceClasses();
    RegisterFactorSetClasses();
    DataLanguage().Load("EN");
    BuildUnitTable();
  }

  static std::string Page(TLirvoObject& set) {
    TQ6HtmlMemoryWriter writer;
    set.EnumProperties(true, writer, false, false, false, property_flags::kNoGuidRow);
    return writer.GetText();
  }
};

TEST_F(FactorSetPageTest, CostSetShowsLocationEmploymentOfSetDivisionsAndInterest) {
  auto set = modeltest::MakeObject<TCostFactor>("Kosten <a & \"b\">", TestGUID(0xFAC, 1));
  set->SetInterestRate(0.05);
  set->SetEmploymentFactor(74, 0);  // a division without a factor has no row
  set->SetEmploymentFactor(1, 12.5);
  const std::string html = Page(*set);
  SCOPED_TRACE(html);
  EXPECT_NE(html.find("Kosten &lt;a &amp; &quot;b&quot;&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<a &"), std::string::npos);
  EXPECT_NE(html.find("<h3>Daten</h3>"), std::string::npos);
  EXPECT_NE(html.find("Ortsbezug :\tWorld<BR>"), std::string::npos);  // a new set stands for the world
  EXPECT_NE(html.find(EncodeHtmlChars("Beschäftigungfaktor [Personen/1000000 " + UnitCurrency().Name() + "]")),
            std::string::npos);
  const auto rows = OwnRows(html, "Personen/1000000");
  ASSERT_EQ(rows.size(), 2u);  // divisions 1 and 29 (8.4 initially), in order
  EXPECT_EQ(rows[0][0], "1");
  EXPECT_EQ(rows[0][2], "12.50");
  EXPECT_EQ(rows[1][0], "29");
  EXPECT_EQ(rows[1][1], NaceName(NaceRecordBits(0, 29, 0, 0)));
  EXPECT_EQ(rows[1][2], "8.40");
  // 0.05 per year shown in per cent per year.
  EXPECT_NE(html.find("Zinssatz :\t5.00\t%/a<BR>"), std::string::npos);

  set->SetInterestRate(0);
  EXPECT_EQ(Page(*set).find("Zinssatz"), std::string::npos);
}

TEST_F(FactorSetPageTest, GhgAndExternalitySetsListOnlyTheirSetFactorsInOrder) {
  auto ghg = modeltest::MakeObject<TGHGFactor>("G<&\"", TestGUID(0xFAC, 2));
  ghg->SetFactor(13, 21);
  ghg->SetFactor(3, 0.5);
  auto ext = modeltest::MakeObject<TExternalities>("E<&\"", TestGUID(0xFAC, 3));  // CO2, SO2, NOx, dust set
  ext->SetSewFactor(40, 4);
  struct TCase {
    TLirvoObject* set;
    const char* line;
    std::vector<int> indexes;
  };
  for (const TCase& c : {TCase{ghg.get(), "Treibhausgasfaktoren", {3, 13}},
                         TCase{ext.get(), "Vermiedene Kosten/Schadenskosten", {12, 1, 2, 5, 40}}}) {
    const std::string html = Page(*c.set);
    SCOPED_TRACE(html);
    EXPECT_NE(html.find("&lt;&amp;&quot;"), std::string::npos);
    EXPECT_EQ(html.find("<&\""), std::string::npos);
    const auto rows = OwnRows(html, c.line);
    ASSERT_EQ(rows.size(), c.indexes.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i][0], GetEmissionName(c.indexes[i]));
  }
  const auto extRows = OwnRows(Page(*ext), "Schadenskosten");
  ASSERT_EQ(extRows[1].size(), 3u);  // name, value, currency per mass
  EXPECT_EQ(extRows[1][2], EncodeHtmlChars(UnitCurrency().Name() + "/" + UnitMass().Name()));
}

}  // namespace
}  // namespace lirvo
