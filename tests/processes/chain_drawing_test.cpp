// The process-chain diagram as hot spots: positions worked out by hand for
// a plant with its input chain, an auxiliary product, a credited material
// and a co-product nobody takes.
#include "processes/chain_drawing.h"

#include "processes/conversion_test_support.h"
#include "processes/energy_conversion.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using conversiontest::TConvEnv;

/// A hot spot reduced to what the test compares.
struct TSpot {
  TChainSpotKind kind;
  int x, y, x2, y2;
  std::string text;
  bool credit;
  bool operator==(const TSpot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TSpot& s) {
  return out << static_cast<int>(s.kind) << " " << s.text << " (" << s.x << "," << s.y << ")<-(" << s.x2 << ","
             << s.y2 << ")" << (s.credit ? " credit" : "");
}

std::vector<TSpot> Spots(const TChainDrawing& drawing) {
  std::vector<TSpot> spots;
  for (const TChainHotSpot& s : drawing.HotSpots()) spots.push_back({s.Kind, s.X, s.Y, s.X2, s.Y2, s.Text, s.Credit});
  return spots;
}

struct TPlant {
  TConvEnv env;
  realtest::TTestRealProcess& mine;
  TEUmwandlung& plant;
  TPlant()
      : mine(env.Add("Mine", &env.Carrier("Kohle", 3000))),
        plant(env.AddKind<TEUmwandlung>("Kraftwerk", &env.Electricity())) {
    plant.SetInputProcess(&mine);
  }
};

constexpr auto P = TChainSpotKind::Process;
constexpr auto A = TChainSpotKind::Product;

TEST(ChainDrawing, PlantWithChainAuxiliaryAndCredits) {
  TPlant t;
  auto& helper = t.env.Add("Kalkwerk", &t.env.Material("Kalk"));
  auto& builder = t.env.Add("Bau");
  t.plant.SetAPSource(2, &helper);
  t.plant.SetAPVerbrauch(2, 0.1);
  t.plant.SetCreditProduct(0, &t.env.Material("Schlacke"));
  t.plant.SetCreditValue(0, 0.2);
  t.plant.SetCreditProcess(0, &builder);
  t.plant.SetCreditProduct(1, &t.env.Carrier("Wärme", 0));
  t.plant.SetCreditValue(1, 0.3);
  TChainDrawing drawing;
  TSetTreeIterate all;
  all.set();
  t.plant.FillTree(drawing, 200, 300, TQ6Align::xalNone, all);
  const std::vector<TSpot> expected = {
      {P, 200, 302, 0, 0, "Kraftwerk", false},
      {A, 200, 316, 200, 332, "Strom", false},  // the output below the box
      // auxiliary slot 2: two row steps up on the left
      {P, 100, 272, 0, 0, "Kalkwerk", false},
      {A, 105, 277, 200, 300, "Kalk", false},
      // the credited material in the next row on the left
      {P, 100, 257, 0, 0, "Bau", false},
      {A, 105, 262, 200, 300, "Schlacke", true},
      // the main input above three rows and the gap: 300 - 45 - 20
      {P, 200, 237, 0, 0, "Mine", false},
      {A, 200, 251, 200, 267, "Kohle", false},
      {A, 200, 255, 200, 300, "Kohle", false},
      // the co-product nobody takes leaves to the right below the box
      {A, 215, 326, 215, 316, "Wärme", false},
  };
  EXPECT_EQ(Spots(drawing), expected);
  // Boxes of processes carry their badge, arrows none.
  for (const TChainHotSpot& s : drawing.HotSpots()) EXPECT_EQ(s.Badge.has_value(), s.Kind == P) << s.Text;
  EXPECT_EQ(drawing.HotSpots()[2].Align, TQ6Align::xalRight);
}

TEST(ChainDrawing, TheChainStopsWhereThereIsNoRoomAbove) {
  struct TCase {
    int y;
    bool inputDrawn;
  };
  // One row step and the gap need 35 points above the box.
  for (const TCase c : {TCase{36, true}, TCase{35, false}, TCase{10, false}}) {
    SCOPED_TRACE(c.y);
    TPlant t;
    TChainDrawing drawing;
    TSetTreeIterate inputs;
    inputs.set(static_cast<std::size_t>(TTreeIterate::tiInputs));
    t.plant.FillTree(drawing, 0, c.y, TQ6Align::xalLeft, inputs);
    std::vector<TSpot> expected = {{P, 0, c.y + 2, 0, 0, "Kraftwerk", false}};
    if (c.inputDrawn) {
      expected.push_back({P, 0, c.y - 35 + 2, 0, 0, "Mine", false});
      expected.push_back({A, 0, c.y - 15, 0, c.y, "Kohle", false});
    }
    EXPECT_EQ(Spots(drawing), expected);
  }
}

}  // namespace
}  // namespace lirvo
