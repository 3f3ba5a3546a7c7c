// The cumulative energy and material demand of the default project: the
// resources behind a kind add up to the kind, the kinds to the sum, the
// extractions behind a resource to its energy demand, and the numbers of
// single chains agree with what was worked out by hand.
#include "project/cumulative_demand.h"

#include "core/owners.h"
#include "processes/conversion.h"
#include "processes/emission_results.h"
#include "processes/extraction.h"
#include "processes/real_process.h"
#include "project/balance.h"
#include "project/project_io.h"
#include "project/result_evaluator.h"
#include "project_test_support.h"
#include "refdata/product_collection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using projtest::DefaultProjectFile;
using projtest::TProjectEnv;

constexpr TRessourceType kTypes[] = {TRessourceType::rtKEA, TRessourceType::rtKEV, TRessourceType::rtMaterial};
constexpr TRessourceKind kKinds[] = {TRessourceKind::trk_fos, TRessourceKind::trk_ren, TRessourceKind::trk_sec};
constexpr TScope kScopes[] = {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total};

double Sum(const std::vector<TDemandLine>& lines) {
  double sum = 0;
  for (const TDemandLine& line : lines) sum += line.Amount;
  return sum;
}

class CumulativeDemand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
  }

  static TLirvoCollection& Collection(TCollectionSlot slot) { return *CurrentProject().Collection(slot); }

  template <typename T = TRealProzess>
  static T& Object(TCollectionSlot slot, const std::string& engName) {
    auto* object = dynamic_cast<T*>(Collection(slot).GetLirvoObjectByName(engName));
    if (!object) throw EQ6InternalError("no object " + engName);
    return *object;
  }
  static TRessource& Resource(const std::string& engName) {
    return Object<TRessource>(TCollectionSlot::Products, engName);
  }

  static void Balance(int s) {
    TLirvoCollection& scenarios = Collection(TCollectionSlot::Scenarios);
    scenarios.SetActObject(scenarios.Object(s));
    Q6().LowerCalcState(TCalcState::OutOfDate);
    ASSERT_TRUE(CalcBalance()) << LastBalanceReport();
  }

  TProjectEnv FEnv;
};

TEST_F(CumulativeDemand, ResourcesAddUpToTheirKindsAndKindsToTheSumInEveryScope) {
  // The result view splits the scopes: the power plants are German, the gas
  // and the oil come from Norway.
  ResultEvaluator(kCumulativeView).SetLocation(&Object(TCollectionSlot::Processes, "Hard coal power plant").GetLocation());
  int nonZero = 0;
  for (int s = 0; s < 2; ++s) {
    Balance(s);
    for (TRessourceType type : kTypes)
      for (TScope scope : kScopes)
        for (int opt = 1; opt <= 3; ++opt) {
          const std::string where = "scenario " + std::to_string(s) + " type " +
                                    std::to_string(static_cast<int>(type)) + " scope " +
                                    std::to_string(static_cast<int>(scope)) + " option " + std::to_string(opt);
          double kinds = 0;
          for (TRessourceKind kind : kKinds) {
            const double value = CumulativeKindValue(type, kind, scope, opt);
            EXPECT_NEAR(Sum(ResourceLines(type, kind, scope, opt)), value, 1e-9 * std::fabs(value)) << where;
            kinds += value;
          }
          const double sum = CumulativeSum(type, scope, opt);
          EXPECT_NEAR(sum, kinds, 1e-12 * std::fabs(sum)) << where;
          EXPECT_NEAR(Sum(ResourceLines(type, std::nullopt, scope, opt)), sum, 1e-9 * std::fabs(sum)) << where;
          // Local and global make the total.
          if (scope == TScope::sc_Total) {
            EXPECT_NEAR(CumulativeSum(type, TScope::sc_Local, opt) + CumulativeSum(type, TScope::sc_Global, opt), sum,
                        1e-9 * std::fabs(sum))
                << where;
          }
          for (const TDemandLine& line : ResourceLines(type, std::nullopt, scope, opt)) {
            EXPECT_NE(line.Amount, 0) << where << " " << line.Name;
            ++nonZero;
          }
        }
  }
  EXPECT_GT(nonZero, 20);
}

TEST_F(CumulativeDemand, SingleChainsAgreeWithNumbersWorkedOutByHand) {
  Balance(0);  // electricity supply
  // Option 1: the hard coal plant burns 1 / η TJ of coal per TJ (η net of
  // what its flue-gas treatment uses); the mine extracts it without losses
  // (resources count 100 %). The loop of the mine's grid power raises the
  // plant a little above 1 TJ.
  auto& coalPlant = dynamic_cast<TUmwandlung&>(Object(TCollectionSlot::Processes, "Hard coal power plant"));
  const double plant = coalPlant.GetUmsatz(1);
  const double eta = coalPlant.GetNetEta();
  ASSERT_GT(eta, 0.3);
  ASSERT_LE(eta, 0.38);
  ASSERT_GT(plant, 1);
  ASSERT_LT(plant, 1.05);
  const TRessource& seam = Resource("Hard coal deposit");
  EXPECT_NEAR(ResourceValue(seam, TRessourceType::rtKEA, TScope::sc_Total, 1), plant / eta, 1e-9);
  EXPECT_NEAR(ResourceValue(seam, TRessourceType::rtKEV, TScope::sc_Total, 1), plant / eta, 1e-9);
  // Only the Ruhr mine works for it; the Colombian one stands still.
  const std::vector<TExtractionLine> mines = ExtractionLines(seam, 1);
  ASSERT_EQ(mines.size(), 1u);
  EXPECT_EQ(mines[0].Name, Object(TCollectionSlot::Processes, "Hard coal mining").GetName());
  EXPECT_NEAR(mines[0].Turnover, plant / eta, 1e-9);
  EXPECT_EQ(mines[0].Unit, &CumulativeUnit(TRessourceType::rtKEA));
  // Coal is no material here: nothing in mass.
  EXPECT_EQ(ResourceValue(seam, TRessourceType::rtMaterial, TScope::sc_Total, 1), 0);
  // The fossil kind holds at least the coal.
  EXPECT_GE(CumulativeKindValue(TRessourceType::rtKEA, TRessourceKind::trk_fos, TScope::sc_Total, 1), plant / eta);

  Balance(1);  // basic materials and final energy
  // Option 2: 1 t of cement from 1000 / 0.86 kg of limestone, and the
  // scrubbers of the power plants behind the works' grid power take theirs.
  const TRessource& limestone = Resource("Limestone deposit");
  auto& quarry = dynamic_cast<TProzess&>(Object(TCollectionSlot::Processes, "Limestone quarry"));
  auto& cementWorks = dynamic_cast<TProzess&>(Object(TCollectionSlot::Processes, "Cement works"));
  EXPECT_NEAR(cementWorks.NachfrageBei(&quarry, 2), 1000 / 0.86, 1e-9);
  double asked = 0;
  ProjectProcesses()->ForEachProcess([&](TProzess& p) { asked += p.NachfrageBei(&quarry, 2); });
  EXPECT_GT(asked, 1000 / 0.86);
  EXPECT_NEAR(ResourceValue(limestone, TRessourceType::rtMaterial, TScope::sc_Total, 2), asked, 1e-9 * asked);
  EXPECT_EQ(ResourceValue(limestone, TRessourceType::rtKEA, TScope::sc_Total, 2), 0);
  const std::vector<TExtractionLine> quarries = ExtractionLines(limestone, 2);
  ASSERT_EQ(quarries.size(), 1u);
  EXPECT_NEAR(quarries[0].Turnover, asked, 1e-9 * asked);
  EXPECT_EQ(quarries[0].Unit, &CumulativeUnit(TRessourceType::rtMaterial));
}

TEST_F(CumulativeDemand, TheExtractionsOfAResourceMakeItsEnergyDemand) {
  Balance(2);  // the hard coal blend: coal of two mines
  const TRessource& seam = Resource("Hard coal deposit");
  const std::vector<TExtractionLine> mines = ExtractionLines(seam, 1);
  ASSERT_EQ(mines.size(), 2u);
  double turnover = 0;
  for (const TExtractionLine& mine : mines) turnover += mine.Turnover;
  EXPECT_NEAR(ResourceValue(seam, TRessourceType::rtKEA, TScope::sc_Total, 1), turnover, 1e-9 * turnover);
  // The yard blends 60 % Ruhr and 40 % Colombian coal; the Ruhr mine also
  // feeds the coal plant of the grid its power comes from.
  EXPECT_GT(mines[0].Turnover / mines[1].Turnover, 1.5);
  // A resource no extraction of the option uses has no line.
  EXPECT_TRUE(ExtractionLines(Resource("Iron ore deposit"), 1).empty());
}

TEST_F(CumulativeDemand, TheSumIsAsCompleteAsItsKinds) {
  Balance(0);
  // The coal of option 1 was booked as energy; options the scenario does not
  // have were booked nothing.
  EXPECT_EQ(CumulativeKindCompleteness(TRessourceType::rtKEA, TRessourceKind::trk_fos, 1), TCompleteness::cpFull);
  EXPECT_EQ(CumulativeSumCompleteness(TRessourceType::rtKEA, 1), TCompleteness::cpFull);
  EXPECT_EQ(CumulativeSumCompleteness(TRessourceType::rtKEA, 7), TCompleteness::cpNone);

  // Bookings of the three kinds in an option of their own: nothing (none),
  // a booked 0, a value, an undefined contribution.
  enum TBooking { None, Zero, Value, Undefined };
  struct TCase {
    TBooking Fos, Ren, Sec;
    TCompleteness Sum;
  };
  const TCase cases[] = {
      {None, None, None, TCompleteness::cpNone},      {Zero, None, None, TCompleteness::cpZero},
      {None, Zero, Value, TCompleteness::cpFull},     {Value, Value, Value, TCompleteness::cpFull},
      {Value, None, Undefined, TCompleteness::cpPart}, {Zero, Undefined, Zero, TCompleteness::cpPart},
  };
  TCumulativeResults& store = ResourceResults("CumulativeDemand").KEV;
  int opt = 10;
  for (const TCase& c : cases) {
    const TBooking bookings[] = {c.Fos, c.Ren, c.Sec};
    for (int k = 0; k < 3; ++k) {
      TSchadArray& array = store.At(kKinds[k], kCumulativeView);
      switch (bookings[k]) {
        case None: break;
        case Zero: array.AddValue(TScope::sc_Local, opt, 0); break;
        case Value: array.AddValue(TScope::sc_Global, opt, 2.5); break;
        case Undefined: array.AddValue(TScope::sc_Local, opt, std::nan("")); break;
      }
    }
    EXPECT_EQ(CumulativeSumCompleteness(TRessourceType::rtKEV, opt), c.Sum) << opt;
    ++opt;
  }
}

}  // namespace
}  // namespace lirvo
