// The property page of a product: prices per the unit they are quoted in,
// external cost only for balance products, the Prodcom line and the
// characteristics section that the flags collapse.
#include "refdata/products.h"

#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/unit_table.h"
#include "product_test_support.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using producttest::MakeProduct;
using producttest::TProductEnv;
namespace pf = property_flags;

/// The cells of each table row, by the row's first cell.
std::map<std::string, std::vector<std::string>> Rows(const std::string& html) {
  std::map<std::string, std::vector<std::string>> rows;
  static const std::regex row("<tr[^>]*>([\\s\\S]*?)</tr>");
  static const std::regex cell("<td[^>]*>([\\s\\S]*?)</td>");
  for (std::sregex_iterator r(html.begin(), html.end(), row), end; r != end; ++r) {
    const std::string inner = (*r)[1];
    std::vector<std::string> cells;
    for (std::sregex_iterator c(inner.begin(), inner.end(), cell); c != end; ++c) cells.push_back((*c)[1]);
    if (!cells.empty()) rows[cells[0]] = cells;
  }
  return rows;
}

std::string Page(TProdukt& product, int flags, bool toggles = false) {
  TQ6HtmlMemoryWriter writer;
  product.EnumProperties(true, writer, toggles, false, false, flags);
  return writer.GetText();
}

/// Shows energy prices per kWh.
void ChooseKWhForCosts() {
  TPhysEinheit& unit = UnitEnergyForCosts();
  for (int n = 0; n < unit.Count(); ++n)
    if (unit.GetNthName(n) == "kWh") unit.SetNo(n);
  ASSERT_EQ(unit.Name(), "kWh");
}

TEST(ProductPage, PricesArePerTheUnitTheyAreQuotedIn) {
  TProductEnv env;
  ChooseKWhForCosts();
  const std::string perKWh = EncodeHtmlChars(UnitCurrency().Name() + "/kWh");
  const std::string perKg = EncodeHtmlChars(UnitCurrency().Name() + "/" + UnitMass().Name());
  struct TCase {
    std::unique_ptr<TProdukt> product;
    double varCost, extCost;
    double shownVar;        // hand-converted
    std::string unit;
    bool externalRow;
  };
  std::vector<TCase> cases;
  // 7.2e6 per TJ over 277777.78 kWh per TJ: 25.92 per kWh.
  cases.push_back({MakeProduct<TNichtBrennstoff>("Koks"), 7.2e6, 5, 25.92, perKWh, false});
  // Mass is priced per kg, the base unit: no conversion; a balance product has external cost.
  cases.push_back({MakeProduct<TAirEmission>("Staub"), 2, 3, 2, perKg, true});
  for (TCase& c : cases) {
    SCOPED_TRACE(c.product->GetName());
    c.product->SetVarKosten(c.varCost);
    c.product->SetExtKosten(c.extCost);
    const auto rows = Rows(Page(*c.product, 0));
    ASSERT_TRUE(rows.count("variable Kosten:"));
    const auto& var = rows.at("variable Kosten:");
    ASSERT_EQ(var.size(), 3u);
    EXPECT_NEAR(std::strtod(var[1].c_str(), nullptr), c.shownVar, 1e-6 * c.shownVar);
    EXPECT_EQ(var[2], c.unit);
    EXPECT_EQ(rows.count("externe Kosten:"), c.externalRow ? 1u : 0u);
    if (c.externalRow) {
      EXPECT_NEAR(std::strtod(rows.at("externe Kosten:")[1].c_str(), nullptr), c.extCost, 1e-9);
    }
  }
}

TEST(ProductPage, ProdcomLineAndCollapsedCharacteristics) {
  TProductEnv env;
  auto product = MakeProduct<TNichtBrennstoff>("Koks <&>");
  std::string page = Page(*product, 0, true);
  EXPECT_EQ(page.find("Prodcom"), std::string::npos);  // none without a code
  EXPECT_NE(page.find("<a href=\"tpm\"><img src=\"minus.bmp\"></a> Kenndaten"), std::string::npos) << page;
  EXPECT_NE(page.find("Koks &lt;&amp;&gt;"), std::string::npos);
  EXPECT_EQ(page.find("Koks <&>"), std::string::npos);

  product->SetProdcom(0x1234ABCD);
  page = Page(*product, pf::kCapacityCollapsed, true);
  EXPECT_NE(page.find("000000001234ABCD"), std::string::npos) << page;
  EXPECT_NE(page.find("<a href=\"tpp\"><img src=\"plus.bmp\"></a> Kenndaten"), std::string::npos) << page;
  EXPECT_EQ(page.find("variable Kosten:"), std::string::npos);  // only the headline
}

}  // namespace
}  // namespace lirvo
