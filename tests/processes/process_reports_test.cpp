// The result report of a process: the columns "direkt", "Vorkette" and
// "Summe" on a chain of two processes worked out by hand, also with the
// plant sharing its burdens with a co-product, the metadata rows
// and the calculation state the report leaves; the allocation rows of a
// conversion.
#include "processes/energy_conversion.h"

#include "core/context.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "processes/conversion_test_support.h"
#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"
#include "refdata/nace.h"
#include "refdata/name_library.h"
#include "html_table_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using conversiontest::TConvEnv;
using realtest::TTestRealProcess;

using test::Rows;

double Number(const std::string& text) {
  if (text.empty() || text == "&nbsp;") return 0;
  return std::strtod(text.c_str(), nullptr);
}

/// Mine (SO2 3 kg, CO2 10 kg per TJ of coal) supplies a plant of efficiency
/// 0.5 (SO2 2 kg, no CO2 per TJ of power).
/// Both pass the network's check: a category and a known owner.
struct TChain {
  TConvEnv env;
  TLirvoCollection categories;
  TScopedProjectCollection categorySlot{TCollectionSlot::Categories, &categories};
  TTestRealProcess& mine;
  TEUmwandlung& plant;
  TChain()
      : mine(env.Add("Mine", &env.Carrier("Kohle", 3000))),
        plant(env.AddKind<TEUmwandlung>("Kraftwerk", &env.Electricity())) {
    auto owners = std::make_unique<TQ6Ownerlist>();
    owners->AddDefaultEntries();
    (void)SetOwnerList(std::move(owners));
    auto category = std::make_unique<TLirvoObject>();
    category->FinishCreation();
    category->SetDomName("Anlage");
    TLirvoObject& plantCategory = categories.AddObject(std::move(category));
    for (TProzess* p : {static_cast<TProzess*>(&mine), static_cast<TProzess*>(&plant)}) {
      p->SetCategory(&plantCategory);
      p->SetOwnerGUID(SystemOwnerGUID);
    }
    plant.SetInputProcess(&mine);
    plant.SetEta(0.5);
    mine.SetEF(1, 3);    // SO2
    mine.SetEF(12, 10);  // CO2
    plant.SetEF(1, 2);
  }
};

TEST(ProcessReport, SumIsDirectPlusChainForEveryEmission) {
  TChain chain;
  TQ6HtmlMemoryWriter writer;
  chain.plant.EnumResult(writer, THtmlStyle::hstHeader3, false, false);
  const auto rows = Rows(writer.GetText());
  // Per unit of demand (in output units) times the mass display factor.
  const double D = chain.plant.DemandToOutputUnits(false, 1) * UnitMass().w();
  struct TExpected {
    int index;
    double direct, upstream;
  };
  // SO2: 2 at the plant, 2 TJ of coal × 3 upstream; CO2: none at the plant, 2 × 10 upstream.
  for (const TExpected& e : {TExpected{1, 2, 6}, TExpected{12, 0, 20}}) {
    SCOPED_TRACE(e.index);
    const auto row = rows.find(EncodeHtmlChars(GetEmissionName(e.index)));
    ASSERT_NE(row, rows.end()) << writer.GetText();
    ASSERT_GE(row->second.size(), 5u);
    if (e.direct == 0) {
      EXPECT_EQ(row->second[1], "&nbsp;");  // an empty cell, not a zero
    }
    EXPECT_NEAR(Number(row->second[1]), e.direct * D, 1e-6 * D);
    EXPECT_NEAR(Number(row->second[2]), e.upstream * D, 1e-6 * D);
    EXPECT_NEAR(Number(row->second[3]), (e.direct + e.upstream) * D, 1e-6 * D);
    EXPECT_EQ(row->second[4], UnitMass().Name());
  }
  // Every numeric row of the report adds up.
  int checked = 0;
  for (const auto& [name, cells] : rows) {
    if (cells.size() < 5 || name == "&nbsp;" || cells[3].empty() || cells[3] == "Summe") continue;
    if (std::isnan(Number(cells[3])) || cells[4] != UnitMass().Name()) continue;
    EXPECT_NEAR(Number(cells[1]) + Number(cells[2]), Number(cells[3]), 1e-6 * std::fabs(Number(cells[3])) + 1e-12)
        << name;
    ++checked;
  }
  EXPECT_GE(checked, 2);
  EXPECT_EQ(rows.count(EncodeHtmlChars(GetEmissionName(34))), 0u);  // nothing emitted, no row
}

// A plant that shares its burdens with a co-product books only its main
// output's share of a demand, and the totals count only that share of its
// own emissions: "direkt" is that share, and the chain is what the
// suppliers add. A co-product of 0.25 units of heating oil per unit of power
// under energy allocation leaves the power 1 / 1.25 = 0.8 of the burdens.
// Per unit of power the plant books 0.8 and burns 1.6 TJ of coal; on a unit
// of its input it makes 0.5 units of power and books 0.4.
TEST(ProcessReport, DirectIsTheShareOfTheOwnEmissionsTheTotalCounts) {
  struct TCase {
    TAllocation rule;
    bool onTheInput;
    double booked;  // the plant's own throughput per unit of demand
  };
  const TCase cases[] = {
      {TAllocation::allocNone, false, 1},
      {TAllocation::allocEnergy, false, 0.8},
      {TAllocation::allocNone, true, 0.5},
      {TAllocation::allocEnergy, true, 0.4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << static_cast<int>(c.rule)
                                    << (c.onTheInput ? " on the input" : " on the output"));
    TChain chain;
    chain.plant.SetCreditProduct(0, &chain.env.Carrier("Heizöl", 3000));
    chain.plant.SetCreditValue(0, 0.25);
    chain.plant.SetAllocation(c.rule);
    chain.plant.SetEF(36, 4);    // a residue of the plant alone
    chain.plant.SetEF(40, 0.5);  // waste water of both
    chain.mine.SetEF(40, 1);
    auto& dust = chain.env.AddProduct(realtest::MakeProduct<TAirEmission>("Feinstaub", 221));
    auto& slag = chain.env.AddProduct(realtest::MakeProduct<TReststoff>("Schlacke", 222));
    auto& oil = chain.env.AddProduct(realtest::MakeProduct<TSewage>("Öl im Abwasser", 223));
    chain.plant.SetEFAir(&dust, 1);
    chain.mine.SetEFAir(&dust, 4);
    chain.plant.SetEFRes(&slag, 2);
    chain.mine.SetEFSew(&oil, 0.25);
    TQ6HtmlMemoryWriter writer;
    chain.plant.EnumResult(writer, THtmlStyle::hstNone, false, c.onTheInput);
    ASSERT_NEAR(chain.plant.AllocationFactor(), c.rule == TAllocation::allocNone ? 1 : 0.8, 1e-12);
    const auto rows = Rows(writer.GetText());
    const double w = UnitMass().w();
    // Per unit of the demand in output units; the mine delivers twice what the plant books.
    const double D = chain.plant.DemandToOutputUnits(false, 1) * w;
    const double p = c.booked;
    struct TExpected {
      std::string name;
      double direct, upstream;
    };
    std::vector<TExpected> expected = {
        {GetEmissionName(1), 2 * p, 3 * 2 * p},     // SO2
        {GetEmissionName(12), 0, 10 * 2 * p},       // CO2 of the mine only
        {GetEmissionName(36), 4 * p, 0},            // the plant's residue
        {GetEmissionName(40), 0.5 * p, 1 * 2 * p},  // waste water of both
    };
    // The user-defined emissions on the same basis: dust 1 at the plant and
    // 4 per TJ of coal at the mine, the plant's slag 2, oil only at the mine.
    expected.push_back({"Feinstaub", 1 * p, 4 * 2 * p});
    expected.push_back({"Schlacke", 2 * p, 0});
    expected.push_back({"Öl im Abwasser", 0, 0.25 * 2 * p});
    for (const TExpected& e : expected) {
      SCOPED_TRACE(e.name);
      const auto row = rows.find(EncodeHtmlChars(e.name));
      ASSERT_NE(row, rows.end()) << writer.GetText();
      ASSERT_GE(row->second.size(), 5u);
      if (e.direct == 0) {
        EXPECT_EQ(row->second[1], "&nbsp;");
      }
      EXPECT_NEAR(Number(row->second[1]), e.direct * D, 1e-6 * D);
      EXPECT_NEAR(Number(row->second[2]), e.upstream * D, 1e-6 * D);
      EXPECT_NEAR(Number(row->second[3]), (e.direct + e.upstream) * D, 1e-6 * D);
    }
  }
}

// The opening sentence names the demand the figures below are for, in the
// number form asked for: 2500 with 8 characters is 2.5000 thousand.
TEST(ProcessReport, TheOpeningSentenceNamesTheDemand) {
  struct TCase {
    bool exponentsInHtml;
    bool onTheInput;
    const char* demand;
  };
  const TCase cases[] = {
      {false, false, "'2.5000E3 "},
      {true, false, "'2.5000*10<sup>3</sup> "},
      {false, true, "'2.5000E3 "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.demand);
    TChain chain;
    GetInitFile().SetStandardDemand(2500);
    TQ6HtmlMemoryWriter writer;
    chain.plant.EnumResult(writer, THtmlStyle::hstNone, c.exponentsInHtml, c.onTheInput);
    const std::string text = writer.GetText();
    const std::string opening = text.substr(0, text.find("<BR>"));
    EXPECT_NE(opening.find(c.onTheInput ? "Die globalen Ergebnisse durch den Einsatz von "
                                        : "Die globalen Ergebnisse f&#252;r "),
              std::string::npos)
        << opening;
    EXPECT_NE(opening.find(c.demand), std::string::npos) << opening;
  }
}

TEST(ProcessReport, TheReportLeavesTheBalanceOutOfDate) {
  TChain chain;
  chain.env.Calculate(1, chain.plant, 5);
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  TQ6HtmlMemoryWriter writer;
  chain.plant.EnumResult(writer, THtmlStyle::hstNone, false, false);
  // The option's throughputs are gone: the balance must push its demand again.
  EXPECT_EQ(chain.mine.GetUmsatz(1), 0);
  EXPECT_LT(Q6().CalcState(), TCalcState::TurnoversComputed);
}

TEST(ProcessReport, AFaultyProcessReplacesTheReport) {
  TChain chain;
  chain.env.Add("Ohne Produkt");  // no output product: a fault of the network
  TQ6HtmlMemoryWriter writer;
  chain.plant.EnumResult(writer, THtmlStyle::hstNone, false, false);
  EXPECT_NE(writer.GetText().find("Ohne Produkt"), std::string::npos);
  EXPECT_EQ(writer.GetText().find("Vorkette"), std::string::npos);
}

TEST(ProcessReport, UndefinedResidueFactorsAreNamedNotSummed) {
  TChain chain;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  chain.plant.SetEF(35, nan);  // the plant's own factor unknown
  chain.plant.SetEF(36, 4);    // known at the plant, unknown at the mine
  chain.mine.SetEF(36, nan);
  TQ6HtmlMemoryWriter writer;
  chain.plant.EnumResult(writer, THtmlStyle::hstNone, false, false);
  const auto rows = Rows(writer.GetText());
  const double D = chain.plant.DemandToOutputUnits(false, 1) * UnitMass().w();

  const auto own = rows.find(EncodeHtmlChars(GetEmissionName(35)));
  ASSERT_NE(own, rows.end()) << writer.GetText();
  // "Unbekannt" instead of the numbers and the unit.
  EXPECT_EQ(own->second, (std::vector<std::string>{EncodeHtmlChars(GetEmissionName(35)), "Unbekannt"}));

  const auto partly = rows.find(EncodeHtmlChars(GetEmissionName(36)));
  ASSERT_NE(partly, rows.end()) << writer.GetText();
  ASSERT_EQ(partly->second.size(), 6u);
  // The mine's unknown share is left out of the total, not turned into NaN.
  EXPECT_NEAR(Number(partly->second[1]), 4 * D, 1e-6 * D);
  EXPECT_NEAR(Number(partly->second[2]), 0, 1e-9);
  EXPECT_NEAR(Number(partly->second[3]), 4 * D, 1e-6 * D);
  EXPECT_EQ(partly->second[5], "plus unbekannte Anteile in Prozess 'Mine'");
}

/// The number after `label` in the report's text, the display factor taken out.
double NumberAfter(const std::string& html, const std::string& label, double displayFactor) {
  const auto at = html.find(EncodeHtmlChars(label));
  if (at == std::string::npos) return std::nan("");
  return std::strtod(html.c_str() + at + EncodeHtmlChars(label).size(), nullptr) / displayFactor;
}

TEST(ProcessReport, LandUseAndEmploymentOfTheChain) {
  TChain chain;
  // Mine: 100 size units at 5000 h give 100 × 5000 × 0.0036 = 1800 output units a year.
  chain.mine.SetLeistung(100);
  chain.mine.SetBenutzung(5000);
  chain.mine.SetFlaeche(9);               // 900 m² for 1800 a year: 0.5 m² per unit
  chain.mine.SetEmployees(1, 18);         // 0.01 persons per unit
  // Plant: 50 × 4000 × 0.0036 = 720 output units a year.
  chain.plant.SetLeistung(50);
  chain.plant.SetBenutzung(4000);
  chain.plant.SetFlaeche(72);             // 3600 m² for 720: 5 m² per unit
  chain.plant.SetEmployees(1, 36);        // 0.05 persons per unit
  TQ6HtmlMemoryWriter writer;
  chain.plant.EnumResult(writer, THtmlStyle::hstNone, false, false);
  const std::string html = writer.GetText();
  const double U = chain.plant.UmgesMenge();
  ASSERT_GT(U, 0);
  // Efficiency 0.5: the mine delivers twice the plant's output.
  ASSERT_NEAR(chain.mine.UmgesMenge(), 2 * U, 1e-9 * U);

  const double area = NumberAfter(html, "Die Flächeninanspuchnahme beträgt ", UnitArea().w());
  EXPECT_NEAR(area, 5 * U + 0.5 * 2 * U, 1e-6 * U) << html;  // 6 m² per unit of power

  const auto rows = Rows(html);
  const double persons = UnitOccupancy().w();
  auto value = [&](const std::string& label) {
    const auto row = rows.find(EncodeHtmlChars(label));
    if (row == rows.end() || row->second.size() < 3) return std::nan("");
    EXPECT_EQ(row->second[2], UnitOccupancy().Name()) << label;
    return Number(row->second[1]) / persons;
  };
  EXPECT_NEAR(value("direkte Beschäftigungseffekte"), 0.05 * U + 0.01 * 2 * U, 1e-6 * U) << html;
  EXPECT_NEAR(value("investive Beschäftigungseffekte"), 0, 1e-12);
  EXPECT_NEAR(value("betriebliche Beschäftigungseffekte Fixe Kosten"), 0, 1e-12);
  EXPECT_NEAR(value("betriebliche Beschäftigungseffekte Variable Kosten"), 0, 1e-12);
  EXPECT_NEAR(value("Summe Beschäftigungseffekte"), 0.07 * U, 1e-6 * U);
}

TEST(ProcessReport, NoLandUseBlockWithoutAreaData) {
  TChain chain;
  for (TRealProzess* p : {static_cast<TRealProzess*>(&chain.mine), static_cast<TRealProzess*>(&chain.plant)}) {
    p->SetLeistung(10);
    p->SetBenutzung(1000);
  }
  TQ6HtmlMemoryWriter writer;
  chain.plant.EnumResult(writer, THtmlStyle::hstHeader3, false, false);
  EXPECT_EQ(writer.GetText().find(EncodeHtmlChars("Flächeninanspruchnahme")), std::string::npos);
  // The employment block is always there, with zeros.
  EXPECT_NE(writer.GetText().find(EncodeHtmlChars("Summe Beschäftigungseffekte")), std::string::npos);
}

TEST(ProcessReport, ResourceBlockSumsPerKindAndListsDetails) {
  TChain chain;
  auto& gas = chain.env.AddProduct(realtest::MakeProduct<TRessource>("Erdgas <&>", 201));
  auto& wood = chain.env.AddProduct(realtest::MakeProduct<TRessource>("Holz", 202));
  auto& sand = chain.env.AddProduct(realtest::MakeProduct<TRessource>("Sand", 203));
  gas.SetKind(TRessourceKind::trk_fos);
  wood.SetKind(TRessourceKind::trk_ren);
  sand.SetKind(TRessourceKind::trk_sec);
  // Local and global bookings add up in the total scope.
  gas.AddUmsatz(TRessourceUmsatz::tru_KEA, TScope::sc_Local, 0, 1, 5);
  gas.AddUmsatz(TRessourceUmsatz::tru_KEA, TScope::sc_Global, 0, 1, 3);
  gas.AddUmsatz(TRessourceUmsatz::tru_KEV, TScope::sc_Local, 0, 1, 4);
  wood.AddUmsatz(TRessourceUmsatz::tru_KEA, TScope::sc_Local, 0, 1, 2);
  sand.AddUmsatz(TRessourceUmsatz::tru_Material, TScope::sc_Global, 0, 1, 7);
  TQ6HtmlMemoryWriter writer;
  chain.plant.EnumResultKEA(writer, THtmlStyle::hstHeader3, false, true, TScope::sc_Total, true);
  const std::string html = writer.GetText();
  const auto rows = Rows(html);
  const double e = UnitEnergy().w();
  const double m = UnitMass().w();
  struct TExpected {
    const char* label;
    double value;
    double w;
  };
  for (const TExpected& x : {TExpected{"KEA-nichterneuerbar", 8, e}, TExpected{"KEA-erneuerbar", 2, e},
                             TExpected{"KEA-andere", 0, e}, TExpected{"KEA-Summe", 10, e},
                             TExpected{"KEV-nichterneuerbar", 4, e}, TExpected{"KEV-Summe", 4, e},
                             TExpected{"KSA-andere", 7, m}, TExpected{"KSA-Summe", 7, m}}) {
    SCOPED_TRACE(x.label);
    ASSERT_TRUE(rows.count(x.label)) << html;
    EXPECT_NEAR(Number(rows.at(x.label)[1]), x.value * x.w, 1e-9 * x.w);
  }
  for (const char* title : {"Kumulierter Energieaufwand", "Kumulierter Energieverbrauch", "Kumulierter Stoff-Aufwand"})
    EXPECT_NE(html.find("<B>" + std::string(title) + "</B>"), std::string::npos) << title;
  // Details: one row per non-zero total; the name is data and escaped.
  EXPECT_EQ(html.find("Erdgas <&>"), std::string::npos);
  const std::regex detail("<td[^>]*>([^<]*)</td>\\s*<td[^>]*>[^<]*</td>\\s*<td[^>]*>[^<]*</td>\\s*"
                          "<td[^>]*>(Energieaufwand|Energieverbrauch|Stoffaufwand)</td>");
  std::vector<std::string> details;
  for (std::sregex_iterator r(html.begin(), html.end(), detail), end; r != end; ++r)
    details.push_back(std::string((*r)[1]) + ":" + std::string((*r)[2]));
  EXPECT_EQ(details, (std::vector<std::string>{"Erdgas &lt;&amp;&gt;:Energieaufwand", "Erdgas &lt;&amp;&gt;:Energieverbrauch",
                                               "Holz:Energieaufwand", "Sand:Stoffaufwand"}));
}

TEST(ProcessReport, ContributionOfASupplierAndOfAProcessOutsideTheChain) {
  struct TCase {
    bool mineInPlant;  // the mine's share in the plant, else the plant's in the mine
    int index;
    double own, withChain, total;  // per unit of the demand's output
    double shareOwn, shareWithChain;  // per cent
  };
  // Per unit of power: the plant emits SO2 2 itself, the mine 2 TJ × 3 = 6
  // (8 in all); CO2 only at the mine, 2 × 10. The plant does not supply the
  // mine: nothing of the mine's result is its share.
  const TCase cases[] = {
      {true, 1, 6, 6, 8, 75, 75},
      {true, 12, 20, 20, 20, 100, 100},
      {false, 1, 0, 0, 3, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.index);
    TChain chain;
    TProzess& whole = c.mineInPlant ? static_cast<TProzess&>(chain.plant) : chain.mine;
    TProzess& part = c.mineInPlant ? static_cast<TProzess&>(chain.mine) : chain.plant;
    TQ6HtmlMemoryWriter writer;
    whole.EnumContribution(writer, &part, false);
    const auto rows = Rows(writer.GetText());
    const auto row = rows.find(EncodeHtmlChars(GetEmissionName(c.index)));
    ASSERT_NE(row, rows.end()) << writer.GetText();
    ASSERT_EQ(row->second.size(), 7u);
    const double D = whole.DemandToOutputUnits(false, 1) * UnitMass().w();
    EXPECT_NEAR(Number(row->second[1]), c.own * D, 1e-6 * D);
    EXPECT_NEAR(Number(row->second[2]), c.withChain * D, 1e-6 * D);
    EXPECT_NEAR(Number(row->second[3]), c.total * D, 1e-6 * D);
    EXPECT_NEAR(Number(row->second[5]), c.shareOwn, 1e-6);
    EXPECT_NEAR(Number(row->second[6]), c.shareWithChain, 1e-6);
  }
}

TEST(ProcessReport, ContributionOfUserDefinedEmissions) {
  struct TCase {
    bool mineInPlant;
    const char* product;
    double own, withChain, total;     // per unit of the demand's output
    double shareOwn, shareWithChain;  // per cent
  };
  // Dust: the mine emits 4 per TJ of coal, the plant 1 per TJ of power; per
  // unit of power the plant burns 2 TJ of coal: 8 at the mine, 9 in all.
  // Laughing gas only at the mine, 1 per TJ of coal. The plant does not
  // supply the mine: nothing of the mine's dust is its share.
  const TCase cases[] = {
      {true, "Staub &lt;fein&gt; &amp; &quot;grob&quot;", 8, 8, 9, 800.0 / 9, 800.0 / 9},
      {true, "Lachgas", 2, 2, 2, 100, 100},
      {false, "Staub &lt;fein&gt; &amp; &quot;grob&quot;", 0, 0, 4, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.product << (c.mineInPlant ? " of the mine" : " of the plant"));
    TChain chain;
    auto& dust = chain.env.AddProduct(realtest::MakeProduct<TAirEmission>("Staub <fein> & \"grob\"", 211));
    auto& gas = chain.env.AddProduct(realtest::MakeProduct<TAirEmission>("Lachgas", 212));
    gas.SetEqu(298);  // a greenhouse gas
    chain.env.Products().FilterUD();
    chain.mine.SetEFAir(&dust, 4);
    chain.mine.SetEFAir(&gas, 1);
    chain.plant.SetEFAir(&dust, 1);
    TProzess& whole = c.mineInPlant ? static_cast<TProzess&>(chain.plant) : chain.mine;
    TProzess& part = c.mineInPlant ? static_cast<TProzess&>(chain.mine) : chain.plant;
    TQ6HtmlMemoryWriter writer;
    ASSERT_TRUE(whole.EnumContribution(writer, &part, false));
    const std::string html = writer.GetText();
    // Dust is listed with the air pollutants, the gas with the greenhouse gases.
    const auto greenhouse = html.find("Treibhausrelevante");
    ASSERT_NE(greenhouse, std::string::npos);
    EXPECT_EQ(html.find(c.product) > greenhouse, std::string(c.product) == "Lachgas") << html;
    const auto rows = Rows(html);
    const auto row = rows.find(c.product);
    ASSERT_NE(row, rows.end()) << html;
    ASSERT_EQ(row->second.size(), 7u);
    const double D = whole.DemandToOutputUnits(false, 1) * UnitMass().w();
    EXPECT_NEAR(Number(row->second[1]), c.own * D, 1e-6 * D);
    EXPECT_NEAR(Number(row->second[2]), c.withChain * D, 1e-6 * D);
    EXPECT_NEAR(Number(row->second[3]), c.total * D, 1e-6 * D);
    EXPECT_EQ(row->second[4], EncodeHtmlChars(UnitMass().Name()));
    EXPECT_NEAR(Number(row->second[5]), c.shareOwn, 1e-5);
    EXPECT_NEAR(Number(row->second[6]), c.shareWithChain, 1e-5);
  }
}

TEST(ProcessReport, AContributionWithoutTheSuppliersFactorShowsOnlyTheTotal) {
  TChain chain;
  auto& soot = chain.env.AddProduct(realtest::MakeProduct<TAirEmission>("Ruß", 213));
  chain.env.Products().FilterUD();
  chain.plant.SetEFAir(&soot, 1.5);  // the mine has no line for soot: its factor is not known
  TQ6HtmlMemoryWriter writer;
  ASSERT_TRUE(chain.plant.EnumContribution(writer, &chain.mine, false));
  const auto rows = Rows(writer.GetText());
  const auto row = rows.find("Ru&#223;");
  ASSERT_NE(row, rows.end()) << writer.GetText();
  ASSERT_EQ(row->second.size(), 5u);
  EXPECT_EQ(row->second[1], "&nbsp;");
  EXPECT_EQ(row->second[2], "&nbsp;");
  const double D = chain.plant.DemandToOutputUnits(false, 1) * UnitMass().w();
  EXPECT_NEAR(Number(row->second[3]), 1.5 * D, 1e-6 * D);
}

TEST(ProcessReport, TheContributionOpensAReportCaptionedWithItsFirstLine) {
  TChain chain;
  auto& ui = modeltest::Headless();
  const std::size_t before = ui.Reports().size();
  chain.plant.ShowContribution(nullptr);
  EXPECT_EQ(ui.Reports().size(), before);
  chain.mine.SetDomName("Mine <Nord> & \"Süd\"");
  chain.plant.ShowContribution(&chain.mine);
  ASSERT_EQ(ui.Reports().size(), before + 1);
  const auto& report = ui.Reports().back();
  EXPECT_EQ(report.Title.rfind("Die Ergebnisse und Anteile des Prozesses 'Mine <Nord> & \"Süd\"' am Ergebnis "
                               "von 'Kraftwerk' bei einer Nachfrage von '",
                               0),
            0u)
      << report.Title;
  EXPECT_NE(report.Html.find("<H3>" + EncodeHtmlChars(report.Title) + "</H3>"), std::string::npos) << report.Html;
  EXPECT_NE(report.Html.find("Mine &lt;Nord&gt; &amp; &quot;S&#252;d&quot;"), std::string::npos);
  EXPECT_EQ(report.Html.find("Mine <Nord>"), std::string::npos);
}

TEST(ProcessReport, MetadataRowsOfAProcess) {
  TChain chain;
  chain.plant.SetTimeRef(1984);
  TQ6HtmlMemoryWriter writer;
  {
    TQ6HtmlTable table(writer);
    chain.plant.EnumMeta(table);
  }
  const auto rows = Rows(writer.GetText());
  ASSERT_TRUE(rows.count("Zeitbezug"));
  EXPECT_EQ(rows.at("Zeitbezug")[1], "vor 1985");
  EXPECT_TRUE(rows.count("Ortsbezug"));
  EXPECT_TRUE(rows.count("Technik-Status"));
}

TEST(ProcessReport, TheSectorRowNamesAValidCode) {
  struct TCase {
    TNaceCode code;
    const char* shown;  // nullptr: no row
  };
  TNaceCode none;
  none.SetInvalid();
  const TCase cases[] = {
      {TextToNaceCode("15.11"), "15.11 Production and preserving of meat"},
      {TextToNaceCode("2.01"), "2.01 Forestry and logging"},
      {TNaceCode{}, "0 No economic activity assigned"},
      {TextToNaceCode("15.19"), "15.19"},  // not in the classification: the code alone
      {none, nullptr},
      {TNaceCode{0, 0, 3, 0}, nullptr},  // the old form, not repaired
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(NaceCodeToText(c.code));
    TChain chain;
    DataLanguage().Load("EN");
    chain.plant.SetNaceCode(c.code);
    TQ6HtmlMemoryWriter writer;
    {
      TQ6HtmlTable table(writer);
      chain.plant.EnumMeta(table);
    }
    const auto rows = Rows(writer.GetText());
    ASSERT_EQ(rows.count("Produktionsbereich"), c.shown ? 1u : 0u) << writer.GetText();
    if (c.shown) {
      EXPECT_EQ(rows.at("Produktionsbereich")[1], c.shown);
    }
  }
}

TEST(ProcessReport, TheBadgeShowsReviewYearAndLocation) {
  struct TCase {
    TReviewStatus status;
    TTimeRef year;
    TColor colour;
    const char* yearText;
  };
  const TCase cases[] = {
      {TReviewStatus::rsNotReviewed, 1899, 0xFFFFFF, ""},
      {TReviewStatus::rsInProgress, 1900, 0x00FFFF, "1900"},
      {TReviewStatus::rsFinished, 2010, 0x00FF00, "2010"},
      {TReviewStatus::rsRevoked, 1984, 0x0000FF, "1984"},
  };
  for (const TCase& c : cases) {
    TChain chain;
    chain.plant.SetReviewStatus(c.status);
    chain.plant.SetTimeRef(c.year);
    const TProcessBadge badge = ProcessBadge(chain.plant);
    EXPECT_EQ(badge.Colour, c.colour);
    EXPECT_EQ(badge.Year, c.yearText);
  }
}

TEST(ConversionReport, AllocationRows) {
  struct TCase {
    TAllocation rule;
    bool credit;
    bool overridable;
    std::vector<std::string> labels;  // first cells, in order
  };
  const TCase cases[] = {
      {TAllocation::allocNone, false, false, {}},
      {TAllocation::allocCredit, true, false, {"Verwendete Allokation"}},
      {TAllocation::allocEnergy, true, false, {"Verwendete Allokation", "Hauptoutput", "Heizöl"}},
      {TAllocation::allocEnergy, true, true,
       {"Eingestellte Allokation", "Verwendete Allokation", "Hauptoutput", "Heizöl"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rule));
    TChain chain;
    if (c.credit) {
      chain.plant.SetCreditProduct(0, &chain.env.Carrier("Heizöl", 3000));
      chain.plant.SetCreditValue(0, 0.25);
    }
    if (c.overridable) chain.plant.SetAllowAllocationOverride(true);
    chain.plant.SetAllocation(c.rule);
    TQ6HtmlMemoryWriter writer;
    chain.plant.ExplainAllocation(writer);
    std::vector<std::string> labels;
    static const std::regex first("<tr[^>]*>\\s*<td[^>]*>(?:<[bB]>)?([^<]*)");
    const std::string html = writer.GetText();
    for (std::sregex_iterator r(html.begin(), html.end(), first), end; r != end; ++r) labels.push_back((*r)[1]);
    std::vector<std::string> expected;
    for (const std::string& label : c.labels) expected.push_back(EncodeHtmlChars(label));
    EXPECT_EQ(labels, expected) << html;
  }
}

}  // namespace
}  // namespace lirvo
