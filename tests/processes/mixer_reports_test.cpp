// What a mixer shows: the rows of its property page (suppliers with shares
// and transports, the sum, the costs, the mixed fuel) and its branch of the
// process-chain drawing, with positions and line widths worked out by hand.
#include "processes/mixer.h"

#include "core/html_writer.h"
#include "core/unit_table.h"
#include "html_table_rows.h"
#include "mixer_test_support.h"
#include "processes/chain_drawing.h"
#include "processes/cost_record.h"
#include "refdata/balance_products.h"
#include "refdata/gas_fuels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using mixertest::TAnsweringProcess;
using mixertest::TMixerEnv;
using test::Rows;

// strtod reads the leading number and gives 0 for a cell that starts with no number, so a
// misplaced text cell shows up as a wrong value and not as a parse error.
double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Renders the property page into memory and hands back its HTML. The flags fold sections away; the
// default 0 folds neither the links nor the costs.
std::string Page(TDispatcher& mixer, int flags = 0) {
  TQ6HtmlMemoryWriter writer;
  mixer.EnumProperties(true, writer, false, false, false, flags);
  return writer.GetText();
}

// Suppliers have a row under the same name in both the links and the costs, and Rows is looked up
// by that name. The page is therefore rendered once with the costs folded and once with the links
// folded, so that it is clear which table a row like Kraftwerk A came from.
TEST(MixerPage, ListsSuppliersWithSharesTransportsAndTheSum) {
  TMixerEnv env;
  auto& mixer = env.Make<TEDispatcher>("Mix");
  TAnsweringProcess& a = env.Supplier("Kraftwerk A");
  TAnsweringProcess& b = env.Supplier("Kraftwerk B");
  TAnsweringProcess& truck = env.Supplier("Lkw");
  a.Cost = 10;
  b.Cost = 30;
  mixer.AddEingang(&a, &truck, 0.75);
  mixer.SetTransportLength(0, 40);
  mixer.AddEingang(&b, nullptr, 0.25);
  mixer.AddEingang(nullptr, nullptr, 0);  // no supplier: no row
  const std::string page = Page(mixer, property_flags::kCostsCollapsed);
  EXPECT_NE(page.find("Lieferanten"), std::string::npos);
  const auto rows = Rows(page);
  // The lookups below use at(), which throws on a missing key. Asserting the row first ends the
  // test with the page text as the message instead.
  ASSERT_TRUE(rows.count("Kraftwerk A")) << page;
  const std::vector<std::string>& first = rows.at("Kraftwerk A");
  EXPECT_NEAR(Number(first[1]), 75, 1e-9);  // per cent
  ASSERT_GE(first.size(), 6u);
  EXPECT_EQ(first[3], "Lkw");
  EXPECT_NEAR(Number(first[4]), 40 * UnitLength().w(), 1e-9);
  ASSERT_TRUE(rows.count("Kraftwerk B"));
  EXPECT_NEAR(Number(rows.at("Kraftwerk B")[1]), 25, 1e-9);
  EXPECT_LE(rows.at("Kraftwerk B").size(), 3u);  // not carried: no transport cells
  ASSERT_TRUE(rows.count("Summe"));
  EXPECT_NEAR(Number(rows.at("Summe")[1]), 100, 1e-9);

  // The costs: each supplier's product cost, and the mixer's as their weighted mean.
  const auto costs = Rows(Page(mixer, property_flags::kLinksCollapsed));
  ASSERT_TRUE(costs.count("Kraftwerk A"));
  ASSERT_TRUE(costs.count("Summe"));
  const double costA = Number(costs.at("Kraftwerk A")[3]);
  const double costB = Number(costs.at("Kraftwerk B")[3]);
  // Comparing the two cells with each other keeps the test independent of the unit the page shows
  // costs in: 30 against 10 is a factor of 3 in any unit. The tolerance is scaled by the cost for
  // the same reason.
  EXPECT_NEAR(costB, 3 * costA, 1e-9 * costB);
  // In the suppliers' own figures this is 0.75 × 10 + 0.25 × 30 = 15.
  EXPECT_NEAR(Number(costs.at("Summe")[3]), 0.75 * costA + 0.25 * costB, 1e-9 * costB);
  EXPECT_EQ(costs.count("Lkw"), 0u);

  // With both sections folded the supplier's name must no longer head a row, which shows that the
  // rows found above came from these sections.
  const std::string folded = Page(mixer, property_flags::kLinksCollapsed | property_flags::kCostsCollapsed);
  EXPECT_EQ(Rows(folded).count("Kraftwerk B"), 0u);
}

TEST(MixerPage, TheCostsShowEachSuppliersWeightOnEitherBasis) {
  struct TCase {
    const char* Name;
    bool Shares;
    double A, B;
  };
  // Both cases describe the same mix, once with a basis of 1 and once with a basis of 100, so the
  // page has to show the same percentages for them.
  const TCase cases[] = {
      {"shares 0.3 + 0.7", true, 0.3, 0.7},
      {"30 + 70 TJ", false, 30, 70},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMixerEnv env;
    auto& mixer = env.Make<TEDispatcher>("Mix");
    mixer.SetProzentBezug(c.Shares);
    mixer.AddEingang(&env.Supplier("Kraftwerk A"), nullptr, c.A);
    mixer.AddEingang(&env.Supplier("Kraftwerk B"), nullptr, c.B);
    // 30 of 100 TJ is 30 %, as the share 0.3 is.
    const auto costs = Rows(Page(mixer, property_flags::kLinksCollapsed));
    ASSERT_TRUE(costs.count("Kraftwerk A"));
    ASSERT_TRUE(costs.count("Kraftwerk B"));
    // Cell 1 is the weight in per cent, value over basis: 0.3 / 1 and 30 / 100 both give 30.
    // Printing the raw value times 100 would pass the first case and show 3000 in the second.
    EXPECT_NEAR(Number(costs.at("Kraftwerk A")[1]), 30, 1e-9);
    EXPECT_NEAR(Number(costs.at("Kraftwerk B")[1]), 70, 1e-9);
  }
}

TEST(MixerPage, TheCostRowsCarryTheFreightAndAddUpToTheSumByTheirWeights) {
  TMixerEnv env;
  auto& gravel = env.Make<TMaterial>("Kies");  // 1 t per t
  auto& mixer = env.Make<TPDispatcher>("Mix");
  TAnsweringProcess& pit = env.Supplier("Grube", &gravel);
  TAnsweringProcess& quarry = env.Supplier("Steinbruch", &gravel);
  TAnsweringProcess& truck = env.Supplier("Lkw");
  pit.Cost = 10;
  quarry.Cost = 40;
  truck.Cost = 50;
  mixer.SetProzentBezug(false);
  // Transport lengths are set by input index, so the pit has to be in the list before index 0 gets
  // its 100 km.
  mixer.AddEingang(&pit, &truck, 3);
  mixer.SetTransportLength(0, 100);
  mixer.AddEingang(&quarry, nullptr, 1);
  mixer.AddEingang(nullptr, nullptr, 4);  // no supplier: draws nothing
  // By hand, basis 3 + 1 + 4 = 8. A t from the pit is carried 1 × 100 / 1000
  // = 0.1 t·km at 50: 5 of freight, 15 delivered. The push draws 3/8 t from
  // the pit, 1/8 t from the quarry and nothing for the input without
  // supplier: 0.375 × 15 + 0.125 × 40 + 0.5 × 0 = 10.625 per t of the mix.
  const auto costs = Rows(Page(mixer, property_flags::kLinksCollapsed));
  ASSERT_TRUE(costs.count("Grube"));
  ASSERT_TRUE(costs.count("Steinbruch"));
  ASSERT_TRUE(costs.count("Summe"));
  const std::vector<std::string>& carried = costs.at("Grube");
  // 3 of the basis 8 is 37.5 %. The input without supplier still counts in the basis; without its
  // 4 the pit would stand at 75 %.
  EXPECT_NEAR(Number(carried[1]), 37.5, 1e-9);
  // Cell 3 is the delivered cost, 10 from the pit plus 5 of freight, while cell 6 further on
  // repeats the freight alone.
  EXPECT_NEAR(Number(carried[3]), 15, 1e-9);
  ASSERT_GE(carried.size(), 7u);
  EXPECT_EQ(carried[5], "Lkw");
  EXPECT_NEAR(Number(carried[6]), 5, 1e-9);
  EXPECT_NEAR(Number(costs.at("Steinbruch")[3]), 40, 1e-9);
  EXPECT_LE(costs.at("Steinbruch").size(), 5u);  // not carried: no freight cells
  EXPECT_NEAR(Number(costs.at("Summe")[3]), 10.625, 1e-9);
  // Adds up the printed cells again, 5.625 + 5 = 10.625, so a reader of the page can reach the sum
  // from its rows. The two weights make 0.5; the other half belongs to the input without supplier
  // and contributes 0.
  EXPECT_NEAR(0.375 * Number(carried[3]) + 0.125 * Number(costs.at("Steinbruch")[3]),
              Number(costs.at("Summe")[3]), 1e-9);
  // The cost record answers the same per t of the mix.
  EXPECT_NEAR(mixer.GetCostData(1, 1)->ProcessVar, 10.625, 1e-9);
}

// The input does get a transport and a length. A row of three cells therefore shows that this kind
// of mixer leaves the transport out, not that there was none to show.
TEST(MixerPage, AVehicleMixerShowsNoTransportCells) {
  TMixerEnv env;
  auto& fleet = env.Make<TVDispatcher>("Flotte");
  TAnsweringProcess& car = env.Supplier("Pkw");
  TAnsweringProcess& truck = env.Supplier("Lkw");
  fleet.AddEingang(&car, &truck, 1);
  fleet.SetTransportLength(0, 40);
  const auto rows = Rows(Page(fleet, property_flags::kCostsCollapsed));
  ASSERT_TRUE(rows.count("Pkw"));
  EXPECT_EQ(rows.at("Pkw").size(), 3u);  // supplier, share, unit
}

TEST(MixerPage, AMixerWithADerivedFuelShowsItsComposition) {
  TMixerEnv env;
  auto& coal = env.Make<TFBrennstoff>("Kohle");
  auto& wood = env.Make<TFBrennstoff>("Holz");
  auto& mixer = env.Make<TEDispatcher>("Mix");
  mixer.AddEingang(&env.Supplier("Grube", &coal), nullptr, 0.5);
  mixer.AddEingang(&env.Supplier("Wald", &wood), nullptr, 0.5);
  EXPECT_EQ(Page(mixer).find("Gemischter Brennstoff"), std::string::npos);  // the output is chosen
  mixer.SetIsOutputSelectable(false);
  const std::string page = Page(mixer);
  EXPECT_NE(page.find("Gemischter Brennstoff"), std::string::npos);
  const auto rows = Rows(page);
  // Lieferung heads the title row of the composition table, so the column titles are looked for
  // among the cells of that row.
  ASSERT_TRUE(rows.count("Lieferung")) << page;
  EXPECT_NE(std::find(rows.at("Lieferung").begin(), rows.at("Lieferung").end(), "Volumenanteil"),
            rows.at("Lieferung").end());
  ASSERT_TRUE(rows.count("Holz"));
  EXPECT_NEAR(Number(rows.at("Holz")[1]), 50, 1e-9);  // energy share

  // A fuel without density leaves the volume column out.
  wood.SetDensity(0);
  // One fuel without density is enough to drop the volume column for the whole table, although the
  // coal's density is untouched. The page has to be rendered again to show the change.
  const auto without = Rows(Page(mixer));
  ASSERT_TRUE(without.count("Lieferung"));
  EXPECT_EQ(std::find(without.at("Lieferung").begin(), without.at("Lieferung").end(), "Volumenanteil"),
            without.at("Lieferung").end());
}

TEST(MixerPage, AMixerWithADerivedGasShowsItsComponents) {
  TMixerEnv env;
  auto& methane = env.Make<TGas>("Methan");
  auto& hydrogen = env.Make<TGas>("Wasserstoff");
  hydrogen.SetGasContent(TContentGas::gcH2, 100);
  // The methane above is used as created, and the mix is expected to hold nothing but H2 and CH4,
  // so the test relies on a new TGas being methane. That content has to be taken out to leave pure
  // hydrogen.
  hydrogen.SetGasContent(TContentGas::gcCH4, 0);
  auto& mixer = env.Make<TEDispatcher>("Gasmix");
  mixer.AddEingang(&env.Supplier("Gasfeld", &methane), nullptr, 0.5);
  mixer.AddEingang(&env.Supplier("Elektrolyse", &hydrogen), nullptr, 0.5);
  mixer.SetIsOutputSelectable(false);
  const auto* gas = dynamic_cast<const TGas*>(mixer.GetErzeugnis());
  ASSERT_NE(gas, nullptr);
  // Folding the links and the costs leaves the derived gas as the source of the component rows.
  const auto rows = Rows(Page(mixer, property_flags::kLinksCollapsed | property_flags::kCostsCollapsed));
  ASSERT_TRUE(rows.count("H2"));
  ASSERT_TRUE(rows.count("CH4"));
  EXPECT_NEAR(Number(rows.at("H2")[1]) + Number(rows.at("CH4")[1]), 100, 1e-6);
  EXPECT_NEAR(Number(rows.at("H2")[1]), gas->GetGasContent(TContentGas::gcH2), 1e-6);
  // Hydrogen holds roughly 11 MJ per cubic metre and methane roughly 36, so half the energy each
  // takes about three quarters of the volume as hydrogen.
  EXPECT_GT(Number(rows.at("H2")[1]), 50);  // equal energy: more hydrogen by volume
}

// ---- The chain drawing ---------------------------------------------------------------------

TEST(MixerDrawing, LineWidthsFollowTheSharesRoundedHalfToEven) {
  struct TCase {
    double Share;
    int Width;
  };
  // The width is ten times the share, rounded half to even and at least 1. 0.25 gives 2.5 and goes
  // down to 2, 0.35 gives 3.5 and goes up to 4, 0.05 gives 0.5, which rounds to 0 and is raised to
  // 1. Zero and negative shares end at 1 as well.
  const TCase cases[] = {{0.05, 1}, {0.25, 2}, {0.35, 4}, {0.15, 2}, {0.5, 5}, {1, 10}, {0, 1}, {-0.5, 1}};
  TMixerEnv env;
  TAnsweringProcess& a = env.Supplier("A");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Share);
    auto& mixer = env.Make<TEDispatcher>("Mix");
    mixer.SetProzentBezug(false);
    mixer.AddEingang(&a, nullptr, c.Share);
    // The second input fills the sum up to exactly 1, for instance -0.5 + 1.5. Dividing by the
    // basis then leaves the share unchanged, so a tie such as 0.25 is not shifted off the half.
    mixer.AddEingang(&a, nullptr, 1 - c.Share);
    ASSERT_EQ(mixer.Sum(), 1);  // the share is the weight
    EXPECT_EQ(mixer.ShareLineWidth(0), c.Width);
  }
}

// A comparable copy of one hot spot of the drawing. In the expected list below, process boxes and
// transports leave the second point and the width at 0; product lines fill them.
struct TSpot {
  TChainSpotKind Kind;
  int X, Y, X2, Y2;
  std::string Text;
  int Width;
  bool operator==(const TSpot&) const = default;
};

// GoogleTest prints mismatching spots with this operator. It has to stay in the namespace of TSpot
// to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const TSpot& s) {
  return out << static_cast<int>(s.Kind) << " " << s.Text << " (" << s.X << "," << s.Y << ")<-(" << s.X2 << ","
             << s.Y2 << ") w" << s.Width;
}

// Keeps the order in which the drawing recorded its spots, so comparing the result with a list
// checks the drawing order too.
std::vector<TSpot> Spots(const TChainDrawing& drawing) {
  std::vector<TSpot> spots;
  for (const TChainHotSpot& s : drawing.HotSpots()) spots.push_back({s.Kind, s.X, s.Y, s.X2, s.Y2, s.Text, s.Width});
  return spots;
}

// The enumerator serves as the bit position in the set; with this single bit the walk is asked for
// the inputs.
TSetTreeIterate Inputs() {
  TSetTreeIterate set;
  set.set(static_cast<std::size_t>(TTreeIterate::tiInputs));
  return set;
}

TEST(MixerDrawing, SevenInputsMakeAMainBranchAndThreePairs) {
  TMixerEnv env;
  auto& coal = env.Make<TFBrennstoff>("Kohle");
  auto& mixer = env.Make<TEDispatcher>("Mix");
  TAnsweringProcess& truck = env.Supplier("Lkw");
  for (int i = 0; i < 7; ++i) {
    // The share 1/7 gives 1.43 and so a line width of 1. Input 2 alone is carried, which puts one
    // transport spot into the list, directly after its product line and at the same point.
    mixer.AddEingang(&env.Supplier("S" + std::to_string(i), &coal), i == 2 ? &truck : nullptr, 1.0 / 7);
    if (i == 2) mixer.SetTransportLength(i, 30);
  }
  TChainDrawing drawing;
  mixer.FillTree(drawing, 300, 200, TQ6Align::xalNone, Inputs());
  // How the coordinates below arise: the mixer at y 200 has its box at 202, and S0 sits straight
  // above at 200 - 72 + 2 = 130 with its line starting 18 lower. The other six go left and right
  // in turn at x 300 ∓ 100. The first pair has its boxes at 200 - 16 + 2 = 186, and its lines
  // start 6 lower and 5 towards the middle. The product lines all end at the mixer's point 300,
  // 200.
  constexpr auto P = TChainSpotKind::Process;
  constexpr auto A = TChainSpotKind::Product;
  constexpr auto T = TChainSpotKind::Transport;
  // Offset 16 × 3 + 24 = 72 for the main branch; pairs at y − 16, y − 32, y − 48.
  const std::vector<TSpot> expected = {
      {P, 300, 202, 0, 0, "Mix", 0},
      {P, 300, 130, 0, 0, "S0", 0},      {A, 300, 148, 300, 200, "Kohle", 1},
      {P, 200, 186, 0, 0, "S1", 0},      {A, 205, 192, 300, 200, "Kohle", 1},
      {P, 400, 186, 0, 0, "S2", 0},      {A, 395, 192, 300, 200, "Kohle", 1},
      {T, 395, 192, 0, 0, "Lkw", 0},
      {P, 200, 170, 0, 0, "S3", 0},      {A, 205, 176, 300, 200, "Kohle", 1},
      {P, 400, 170, 0, 0, "S4", 0},      {A, 395, 176, 300, 200, "Kohle", 1},
      {P, 200, 154, 0, 0, "S5", 0},      {A, 205, 160, 300, 200, "Kohle", 1},
      {P, 400, 154, 0, 0, "S6", 0},      {A, 395, 160, 300, 200, "Kohle", 1},
  };
  EXPECT_EQ(Spots(drawing), expected);

  // No room above: the mixer alone.
  TChainDrawing low;
  // 39 is just below the height of 40 that a mixer needs to draw its inputs, so the one spot left
  // is its own box.
  mixer.FillTree(low, 300, 39, TQ6Align::xalNone, Inputs());
  EXPECT_EQ(low.HotSpots().size(), 1u);
}

TEST(MixerDrawing, MixersSupplyingEachOtherDrawAFiniteChain) {
  TMixerEnv env;
  auto& a = env.Make<TEDispatcher>("A");
  auto& b = env.Make<TEDispatcher>("B");
  a.AddEingang(&b, nullptr, 1);
  b.AddEingang(&a, nullptr, 1);
  TChainDrawing drawing;
  // What ends this walk is the height, not a memory of mixers already drawn: A and B alternate
  // upwards until y 32 is too low to go on. With a single input there are no pairs, so the climb
  // is 16 × 0 + 24. That makes eight boxes and seven links between them.
  a.FillTree(drawing, 300, 200, TQ6Align::xalNone, Inputs());
  // Each level climbs 24: boxes at 200, 176, ..., 32 (below 40 nobody draws on).
  EXPECT_EQ(drawing.HotSpots().size(), 8u + 7u);
}

}  // namespace
}  // namespace lirvo
