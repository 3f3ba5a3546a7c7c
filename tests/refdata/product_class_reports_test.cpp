// The rows each product class adds to the characteristics of its property
// page, checked cell by cell against hand-computed values, and the two
// identities of a resource that only the data maker sees.
#include "core/context.h"
#include "core/guid.h"
#include "core/html_writer.h"
#include "fuel_test_support.h"
#include "product_test_support.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/gas_fuels.h"
#include "refdata/products.h"
#include "refdata/solid_liquid_fuels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using fueltest::TFuelEnv;
using producttest::MakeProduct;
using TRows = std::vector<std::vector<std::string>>;
namespace pf = property_flags;

/// The rows of a table in order, each as its cells (an empty row stays empty).
TRows TableRows(const std::string& table) {
  TRows rows;
  // The lazy "*?" ends each match at the nearest closing tag; a greedy one would merge every row
  // into one. "[\s\S]" also takes line breaks, which "." leaves out in this regex grammar. Only a
  // bare "<tr>" counts as a row, while a cell may carry attributes.
  static const std::regex row("<tr>([\\s\\S]*?)</tr>");
  static const std::regex cell("<td[^>]*>([\\s\\S]*?)</td>");
  for (std::sregex_iterator r(table.begin(), table.end(), row), end; r != end; ++r) {
    // The row text needs a named string: the cell iterator below keeps pointing into it, so a
    // temporary would be gone while the loop still reads it.
    const std::string inner = (*r)[1];
    std::vector<std::string> cells;
    for (std::sregex_iterator c(inner.begin(), inner.end(), cell); c != end; ++c) cells.push_back((*c)[1]);
    // Pushed even when no cell matched, so a spacer row shows up as {} and the expected tables can
    // ask for it.
    rows.push_back(cells);
  }
  return rows;
}

/// The rows of the characteristics that follow the price rows.
TRows ClassRows(TProdukt& product, bool useExpHtml) {
  TQ6HtmlMemoryWriter writer;
  product.EnumProperties(true, writer, false, false, useExpHtml, 0);
  const std::string page = writer.GetText();
  // The search starts at the heading, so tables further up the page are skipped. If the heading or
  // the table is missing, npos passes through each find, and the one check on "to" reports it
  // together with the page.
  const auto from = page.find("<table", page.find("Kenndaten"));
  const auto to = page.find("</table>", from);
  EXPECT_NE(to, std::string::npos) << page;
  TRows rows = TableRows(page.substr(from, to - from));
  std::size_t first = 0;
  // The last price row wins, so either of the two may be absent and their order does not matter.
  // Without a price row "first" stays 0 and every row is kept. The empty test must come first, as
  // a spacer row has no cell 0.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].empty() && (rows[i][0] == "variable Kosten:" || rows[i][0] == "externe Kosten:")) first = i + 1;
  // When a price row is the last row, "first" equals the row count and the result is empty, which
  // is what the material without molarity expects.
  return TRows(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end());
}

// A case holds a factory instead of a product, so that the product is built inside the loop, under
// the trace that names the case.
struct TClassCase {
  const char* what;
  std::function<std::unique_ptr<TProdukt>()> make;
  bool useExpHtml;
  TRows expected;
};

// Returns a factory that makes a T and then applies setUp to it. T has to be named by the caller,
// since it cannot be deduced from a lambda. setUp is captured by value because the factory runs
// long after the argument is gone.
template <typename T>
std::function<std::unique_ptr<TProdukt>()> Make(std::function<void(T&)> setUp = {}) {
  return [setUp] {
    auto product = MakeProduct<T>("Produkt");
    // Calling an empty std::function throws, so the default argument has to be skipped here.
    if (setUp) setUp(*product);
    return std::unique_ptr<TProdukt>(std::move(product));
  };
}

TEST(ProductClassRows, EachClassWritesItsOwnCharacteristics) {
  TFuelEnv env;
  // The expected cells are compared as text, so the separator must be fixed before a page is
  // written.
  Q6().NumberLocale.DecimalSeparator = '.';
  // The fuel rows depend on this choice: methane's specific weight is 0.72 / 35.885 x 1000000 =
  // 20064.1 kg/TJ, printed as 20.0641E3. With the upper value 39.819 it would be about 18081.8.
  fueltest::UseLowerHeatingValue(true);
  const TClassCase cases[] = {
      {"electricity: reference-system efficiency 1 / 2.5", Make<TImmateriellerET>(), false,
       {{"energetische Wertigkeit", "2.5000000"}, {"Wirkungsgrad des Referenzsystems", "40.000000", "%"}}},
      {"non-fuel carrier: 50000 kg/TJ is 20 MJ/kg",
       Make<TNichtBrennstoff>([](TNichtBrennstoff& p) {
         // The efficiency row is the reciprocal in percent: 1 / 0.8 = 125 %.
         p.SetEnergeticValue(0.8);
         // 1 TJ is 1000000 MJ, so 1000000 / 50000 gives the 20 MJ/kg of the last row.
         p.SetSpecWeight(50000);
       }),
       false,
       {{"energetische Wertigkeit", "800.00E-3"},
        {"Wirkungsgrad des Referenzsystems", "125.00000", "%"},
        {"spezifisches Gewicht", "50.0000E3", "kg/TJ"},
        {"Energiegehalt", "20.000000", "MJ/kg"}}},
      {"carrier of energetic value 0: no efficiency row",
       Make<TImmateriellerET>([](TImmateriellerET& p) { p.SetEnergeticValue(0); }), false,
       {{"energetische Wertigkeit", "0.0000000"}}},
      // Methane: 0.72 kg/Nm3 over 35.885 MJ/Nm3; CO2 100 % x 1.97709 kg/Nm3 x 10000 / 35.885.
      {"partly biogenic methane",
       Make<TGas>([](TGas& p) { p.SetBiogenShare(0.25); }), false,
       {{"energetische Wertigkeit", "1.0000000"},
        {"Wirkungsgrad des Referenzsystems", "100.00000", "%"},
        {"spezifisches Gewicht", "20.0641E3", "kg/TJ"},
        {},
        {"biogener CO2-Anteil", "25.000000", "%"},
        {"Emissionsfaktor CO2", "55.0951E3", "kg/TJ"},
        {"Heizwert:", "35.885000", "MJ/Nm&#179;"},
        {"Brennwert:", "39.819000", "MJ/Nm&#179;"},
        {"CH4-Gehalt", "100.00000", "%"}}},
      {"fully biogenic methane, exponents as HTML",
       Make<TGas>([](TGas& p) { p.SetBiogenShare(1); }), true,
       {{"energetische Wertigkeit", "1.0000000"},
        {"Wirkungsgrad des Referenzsystems", "100.00000", "%"},
        {"spezifisches Gewicht", "20.0641*10<sup>3</sup>", "kg/TJ"},
        {"biogener Energietr&#228;ger"},
        {"Emissionsfaktor CO<sub>2</sub>", "55.0951*10<sup>3</sup>", "kg/TJ"},
        {"Heizwert:", "35.885000", "MJ/Nm&#179;"},
        {"Brennwert:", "39.819000", "MJ/Nm&#179;"},
        {"CH<sub>4</sub>-Gehalt", "100.00000", "%"}}},
      // 98.5 % carbon, 1 % sulphur, 0.5 % lead; the heating value 33.756 MJ/kg
      // lies within 3 % of the composition's and stays. CO2: 98.5 x 10000 x
      // 44.00995 / 12.01115 / 33.756; SO2: 1 x 10000 x 64.0628 / 32.064 / 33.756.
      {"fossil liquid fuel",
       Make<TFBrennstoff>([](TFBrennstoff& p) {
         p.SetIsLiquid(true);
         p.SetDensity(0.85);
         p.SetHmContent(TContentHeavyMetal::hmPb, 0.5);  // carbon follows with the next content
         // Keep this call after the lead content: it brings carbon to the remainder, 100 - 1 - 0.5
         // = 98.5 %.
         p.SetSfContent(TContentSolidFuel::sCS, 1);
       }),
       false,
       {{"energetische Wertigkeit", "1.0000000"},
        {"Wirkungsgrad des Referenzsystems", "100.00000", "%"},
        {"spezifisches Gewicht", "29.6244E3", "kg/TJ"},
        {"fossiler Energietr&#228;ger"},
        {"Emissionsfaktor CO2", "106.918E3", "kg/TJ"},
        {"Emissionsfaktor SO2", "591.88487", "kg/TJ"},
        {"Fl&#252;ssiger Brennstoff"},
        {"Dichte", "850.00E-3", "kg/l"},
        {"Heizwert:", "33.756000", "MJ/kg"},
        {"Brennwert:", "33.756000", "MJ/kg"},
        {"Kohlenstoff-Gehalt:", "98.500000", "%"},
        {"Schwefel-Gehalt:", "1.0000000", "%"},
        {"Blei-Gehalt", "500.00E-3", "%"}}},
      {"air emission: every equivalent, also 0",
       Make<TAirEmission>([](TAirEmission& p) {
         p.SetEqu(25);
         // The acidification value is left unset on purpose: its row must still appear, with 0.
         p.SetOPP(0.5);
       }),
       false,
       {{"&#196;quivalente"},
        {"CO2-&#196;quivalent", "25.000000"},
        {"SO2-&#196;quivalent", "0.0000000"},
        {"Ozon-Vorl&#228;ufer-&#196;quivalent", "500.00E-3"}}},
      {"air emission, exponents as HTML", Make<TAirEmission>([](TAirEmission& p) { p.SetAcd(2); }), true,
       {{"&#196;quivalente"},
        {"CO<sub>2</sub>-&#196;quivalent", "0.0000000"},
        {"SO<sub>2</sub>-&#196;quivalent", "2.0000000"},
        {"Ozon-Vorl&#228;ufer-&#196;quivalent", "0.0000000"}}},
      {"resource with a special aspect",
       Make<TRessource>([](TRessource& p) {
         p.SetResidual(1);
         p.SetAccident(-2);
         p.SetMicro(3);
         p.SetArea(4);
         // The escapes are the UTF-8 bytes of one letter, expected back as a numeric entity. A hex
         // escape runs on over following hex digits; it ends here only because "r" is none.
         p.SetJoker("L\xC3\xA4rm <laut> & \"stark\"");
       }),
       false,
       {{"Reststoffe", "1"},
        {"Unfall", "-2"},
        {"Mikro&#246;kologie", "3"},
        {"Fl&#228;chenaspekt", "4"},
        {"Sonderaspekt", "L&#228;rm &lt;laut&gt; &amp; &quot;stark&quot;"}}},
      {"resource without special aspect", Make<TRessource>(), false,
       {{"Reststoffe", "0"}, {"Unfall", "0"}, {"Mikro&#246;kologie", "0"}, {"Fl&#228;chenaspekt", "0"}}},
      {"material with molarity", Make<TMaterial>([](TMaterial& p) { p.SetMol(2); }), false,
       {{"Molarit&#228;t", "2.0000000", "Val/kg"}}},
      {"material without molarity", Make<TMaterial>(), false, {}},
  };
  for (const TClassCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto product = c.make();
    // Whole tables are compared, so a missing, extra or reordered row fails, as does a wrong unit.
    EXPECT_EQ(ClassRows(*product, c.useExpHtml), c.expected);
  }
}

TEST(ProductClassRows, SolidFuelSaysSolidAndLeavesOutZeroContents) {
  TFuelEnv env;
  Q6().NumberLocale.DecimalSeparator = '.';
  fueltest::UseLowerHeatingValue(true);
  auto coal = MakeProduct<TFBrennstoff>("Kohle");
  const TRows rows = ClassRows(*coal, false);
  const std::vector<std::string> solid{"Festbrennstoff"};
  const std::vector<std::string> carbon{"Kohlenstoff-Gehalt:", "100.00000", "%"};
  // Must stop the test, because back() on an empty list is undefined.
  ASSERT_GE(rows.size(), 2u);
  EXPECT_NE(std::find(rows.begin(), rows.end(), solid), rows.end());
  EXPECT_EQ(rows.back(), carbon);  // every other content and metal is 0
  for (const auto& row : rows)
    if (!row.empty()) {
      EXPECT_NE(row[0], "Dichte");
    }
}

TEST(ResourcePage, MakerSeesBothIdentitiesUnlessGuidsAreLeftOut) {
  producttest::TProductEnv env;
  auto resource = MakeProduct<TRessource>("Erz <roh> & \"fein\"");
  const std::string energy = "Energy-GUID :\t" + GUIDToString(resource->EnergyGUID()) + "<BR>";
  const std::string material = "Material-GUID :\t" + GUIDToString(resource->MaterialGUID()) + "<BR>";
  // With equal GUIDs, a page printing one of them under both labels would go unnoticed.
  ASSERT_NE(resource->EnergyGUID(), resource->MaterialGUID());
  struct TCase {
    bool maker;
    int flags;
    bool shown;
  };
  // kNoGuidRow overrides maker mode, whereas kCapacityCollapsed shows that another flag leaves the
  // identities in place.
  const TCase cases[] = {
      {false, 0, false}, {true, 0, true}, {true, pf::kNoGuidRow, false}, {true, pf::kCapacityCollapsed, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "maker " << c.maker << " flags " << c.flags);
    Q6().MakerMode = c.maker;
    TQ6HtmlMemoryWriter writer;
    resource->EnumProperties(true, writer, false, false, false, c.flags);
    const std::string page = writer.GetText();
    EXPECT_EQ(page.find(energy) != std::string::npos, c.shown) << page;
    EXPECT_EQ(page.find(material) != std::string::npos, c.shown);
    // The identities come after the characteristics, the name stays escaped.
    if (c.shown) {
      // Checked only when shown: a failed find gives npos, which is greater than any position and
      // would pass without meaning.
      EXPECT_GT(page.find(energy), page.find("Kenndaten"));
    }
    EXPECT_NE(page.find("Erz &lt;roh&gt; &amp; &quot;fein&quot;"), std::string::npos);
  }
  // Maker mode is shared state and the last case leaves it on, so it is switched off for whatever
  // runs next.
  Q6().MakerMode = false;
}

}  // namespace
}  // namespace lirvo
