// The lines of a real process in its compiled push: residues, materials and
// transports. A program books what the process's own push books, to the bit,
// keeps only the checks no booking makes, passes idle lines over, and
// refuses to run where the process's own push would report an amount that
// is not a finite number.
#include "core/links.h"
#include "core/push_program.h"
#include "processes/conversion_test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using conversiontest::TConvEnv;
using realtest::TTestRealProcess;

/// A power plant on a coal mine, and the processes its other lines may reach.
struct TPlantNet {
  explicit TPlantNet(TConvEnv& env)
      : Mine(env.Add("Mine", &env.Carrier("Kohle", 3000))),
        Landfill(env.Add("Deponie")),
        Truck(env.Add("Lkw")),
        Mill(env.Add("Stahlwerk", &env.Material("Stahl"))),
        Plant(env.AddKind<TEUmwandlung>("Kraftwerk", &env.Electricity())) {
    Plant.SetInputProcess(&Mine);
    Plant.SetEta(0.5);
  }
  std::vector<TProzess*> Suppliers() { return {&Mine, &Landfill, &Truck, &Mill}; }

  TTestRealProcess& Mine;
  TTestRealProcess& Landfill;
  TTestRealProcess& Truck;
  TTestRealProcess& Mill;
  TEUmwandlung& Plant;
};

/// A residue line of kind 36 to the landfill, 0.2 kg per unit.
void ResidueToLandfill(TPlantNet& net) {
  TResidualLink& line = net.Plant.GetResidualLink(36);
  line.SetLinkObject(&net.Landfill);
  line.SetValue(0.2);
}

/// A residue line of kind 36 that goes to no treatment but is carried 100 km.
void ResidueOnlyCarried(TPlantNet& net) {
  TResidualLink& line = net.Plant.GetResidualLink(36);
  line.SetValue(0.2);
  line.SetTransportSystem(&net.Truck);
  line.SetTransLength(100);
}

/// A material line of 50 units over the plant's lifetime from the mill.
void MaterialFromMill(TPlantNet& net) {
  net.Plant.Material().Add(std::make_unique<TTransportLink>());
  net.Plant.SetBMSource(0, &net.Mill);
  net.Plant.SetBMBedarf(0, 50);
}

/// A material demand whose line reaches no process.
void MaterialFromNowhere(TPlantNet& net) {
  net.Plant.Material().Add(std::make_unique<TTransportLink>());
  net.Plant.SetBMBedarf(0, 50);
}

/// The remainders the suppliers hold, as bits.
std::vector<std::uint64_t> Held(TPlantNet& net) {
  std::vector<std::uint64_t> bits;
  for (TProzess* supplier : net.Suppliers()) bits.push_back(std::bit_cast<std::uint64_t>(supplier->RestMenge()));
  return bits;
}

std::size_t Checks(const TPushProgram& program) {
  std::size_t checks = 0;
  for (std::size_t i = 0; i < program.Size(); ++i)
    if (!program.Target(i)) ++checks;
  return checks;
}

/// A plant with `lines` set, updated, in an environment of its own.
struct TLinedPlant {
  explicit TLinedPlant(const std::function<void(TPlantNet&)>& lines) {
    lines(Net);
    Net.Plant.Update();
  }
  TConvEnv Env;
  TPlantNet Net{Env};
};

TEST(CompiledLines, ProgramsBookWhatThePushBooksWithOnlyTheChecksNoBookingMakes) {
  struct TCase {
    const char* Name;
    std::function<void(TPlantNet&)> Lines;
    std::size_t Bookings;  ///< the input's included
    std::size_t Checks;
  };
  const TCase cases[] = {
      {"idle lines only", [](TPlantNet&) {}, 1, 0},
      // The residue's amount is the treatment's booking: no check of its own.
      {"residue to a treatment", ResidueToLandfill, 2, 0},
      // Nothing books the residue's amount, nor the amount carried per unit.
      {"residue only carried", ResidueOnlyCarried, 2, 2},
      // The mill's booking goes through the demand per unit of output.
      {"material from a supplier", MaterialFromMill, 2, 0},
      {"material from nowhere", MaterialFromNowhere, 1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLinedPlant lined(c.Lines);
    TPlantNet& net = lined.Net;

    TPushProgram program;
    ASSERT_TRUE(net.Plant.CompilePush(program));
    ASSERT_TRUE(program.Usable());
    EXPECT_EQ(Checks(program), c.Checks);
    EXPECT_EQ(program.Size() - Checks(program), c.Bookings);

    net.Plant.AddNachfrage(2);
    const double rest = net.Plant.RestMenge();
    net.Plant.AddVorleistung();
    const std::vector<std::uint64_t> own = Held(net);
    for (TProzess* supplier : net.Suppliers()) supplier->ClearMenge();
    ASSERT_TRUE(program.Run(rest));
    EXPECT_EQ(Held(net), own);
    EXPECT_NE(net.Mine.RestMenge(), 0);
  }
}

TEST(CompiledLines, AnAmountBeyondTheNumbersStopsTheProgramAsThePushReportsIt) {
  struct TCase {
    const char* Name;
    std::function<void(TPlantNet&)> Lines;
    double Demand = 1e10;
  };
  const TCase cases[] = {
      // Checked by the treatment's booking alone.
      {"residue to a treatment", [](TPlantNet& net) {
         ResidueToLandfill(net);
         net.Plant.GetResidualLink(36).SetValue(1e300);
       }},
      {"residue only carried", [](TPlantNet& net) {
         ResidueOnlyCarried(net);
         net.Plant.GetResidualLink(36).SetValue(1e300);
       }},
      // 0.001 × 1e12 × 1e300 per unit overflows; booked for 1e-10 units
      // the truck would get 1e299, the residue is 100.
      {"carried per unit beyond the numbers, its booking not", [](TPlantNet& net) {
         ResidueOnlyCarried(net);
         net.Plant.GetResidualLink(36).SetValue(1e12);
         net.Plant.GetResidualLink(36).SetTransLength(1e300);
       }, 1e-10},
      // Without a lifetime the demand per unit of output has no value;
      // checked by the mill's booking alone.
      {"material from a supplier", [](TPlantNet& net) {
         MaterialFromMill(net);
         net.Plant.SetLebensdauer(0);
       }},
      {"material from nowhere", [](TPlantNet& net) {
         MaterialFromNowhere(net);
         net.Plant.SetLebensdauer(0);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLinedPlant lined(c.Lines);
    TPlantNet& net = lined.Net;

    TPushProgram program;
    ASSERT_TRUE(net.Plant.CompilePush(program));
    EXPECT_FALSE(program.Run(c.Demand));
    for (TProzess* supplier : net.Suppliers()) EXPECT_EQ(supplier->RestMenge(), 0) << supplier->GetName();
    // The process's own push names it.
    net.Plant.AddNachfrage(c.Demand);
    try {
      net.Plant.AddVorleistung();
      ADD_FAILURE() << "no error";
    } catch (const EQ6Error& e) {
      EXPECT_NE(std::string(e.what()).find("'Kraftwerk'"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace lirvo
