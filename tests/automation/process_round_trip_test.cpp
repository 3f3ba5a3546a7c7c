// A process built from nothing by a client that is not ours: a shell script of
// one-shot gdbus calls drives the built program on a copy of the bundled
// project (create, name, link, set data, demand, compute, save, load again).
// Its results must equal what the model computes for the same process built
// here through the model's own operations.
#include "automation/lirvo_automation.h"
#include "core/class_registry.h"
#include "core/class_tags.h"
#include "core/context.h"
#include "core/guid.h"
#include "core/owners.h"
#include "core/owning_cast.h"
#include "processes/conversion.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/process_collection_commands.h"
#include "project/balance.h"
#include "project/generic_scenario.h"
#include "project/project_io.h"
#include "project/result_figures.h"
#include "project/scenario_collection.h"
#include "refdata/product_collection.h"
#include "temp_folder.h"
#include "ui_framework/shell_test_support.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace lirvo::automation {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;

/// What the script sets, the same on both sides.
constexpr double kCapacity = 250.0;
constexpr double kHours = 6000.0;
constexpr double kEta = 0.4;
constexpr double kFixCost = 12.5;
constexpr double kCO2Factor = 0.02;
constexpr double kDemand = 0.25;
const std::string kName = "Umwandlung-aus-Automation";

TScenarioCollection& Scenarios() {
  return *dynamic_cast<TScenarioCollection*>(Q6().ProjectCollections.Get(TCollectionSlot::Scenarios));
}
TLirvoScenarioOption& FirstOption() {
  return *dynamic_cast<TLirvoScenario&>(*Scenarios().Scenario(0)).GenericOption(1);
}

/// The supplier the new conversion takes its input from: the process of the
/// first energy demand of scenario 0's option 1, which computes.
TProzess& Supplier() {
  auto* process = AsProzess(
      ProjectProcesses()->GetLirvoObjectByName(FirstOption().GetDemandName(TLirvoDemand::gdEnergy, 0)));
  if (!process) throw std::runtime_error("no supplier in the bundled project");
  return *process;
}

/// The results the model computes for the same conversion built through its
/// own operations, keyed as the script prints them.
std::map<std::string, double> ModelResults(std::string& supplierGUID) {
  TStartedShell shell("de_DE.UTF-8", {"--noreg"});
  EXPECT_TRUE(LoadProject(BundledProject().string(), true));
  TProzess& supplier = Supplier();
  supplierGUID = GUIDToString(supplier.GetGUID());
  auto created = OwningCast<TUmwandlung>(ObjectClasses().Create(kTagTEUmwandlung), "test");
  created->FinishCreation();
  created->SetDomName(kName);
  created->SetInputProcess(&supplier);
  created->SetLeistung(kCapacity);
  created->SetBenutzung(kHours);
  created->SetEta(kEta);
  created->SetFixKosten(kFixCost);
  created->SetEF(ei_CO2, kCO2Factor);
  TUmwandlung& conversion = *created;
  ProjectProcesses()->AddObject(std::move(created));
  Scenarios().SetActObject(Scenarios().Scenario(0));
  FirstOption().AddDemand(&conversion, kDemand);
  EXPECT_TRUE(CalcBalance());
  std::map<std::string, double> results{
      {"co2", EmissionResults("test").At(ei_CO2, 1).GetValue(TScope::sc_Total, 1)},
      {"equivalent", EmissionResults("test").At(ei_Equ, 1).GetValue(TScope::sc_Total, 1)},
      {"cost", conversion.GetErzeugnisKosten()},
      {"eta", conversion.GetNetEta()}};
  // The chain of one unit of its output, as the single-process calculation
  // runs it: from cleared collections, the mixers prepared and checked.
  ProjectProducts()->ClearCollection();
  ProjectProcesses()->ClearCollection();
  PrepareMixersForCheck(*ProjectProcesses());
  EXPECT_EQ(ProjectProcesses()->Check(false).Process, nullptr);
  conversion.CalcStandardDemand(1.0, false);
  results["chain_co2"] = StandardDemandEmission(ei_CO2, nullptr);
  results["turnover"] = conversion.GetUmsatz(0);
  return results;
}

/// A copy of the bundled project that the script may save over.
std::filesystem::path CopyOfBundledProject(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(BundledProject().parent_path()))
    if (entry.path().stem() == BundledProject().stem())
      std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
  return folder / BundledProject().filename();
}

TEST(AutomationRoundTrip, AShellClientBuildsAProcessAsTheModelDoes) {
  std::string supplierGUID;
  const std::map<std::string, double> expected = ModelResults(supplierGUID);
  ASSERT_GT(expected.at("co2"), 0);
  ASSERT_GT(expected.at("turnover"), 0);
  ASSERT_GT(expected.at("chain_co2"), kCO2Factor);

  test::TTempFolder folder;
  const std::filesystem::path project = CopyOfBundledProject(folder.Path() / "project");
  QProcess script;
  script.setProcessChannelMode(QProcess::SeparateChannels);
  script.start(QStringLiteral("sh"), {QStringLiteral(LIRVO_ROUND_TRIP_SCRIPT), QStringLiteral(LIRVO_PROGRAM),
                                      QString::fromStdString(project.string()), QString::fromStdString(supplierGUID),
                                      QString::fromStdString(GUIDToString(SystemOwnerGUID))});
  ASSERT_TRUE(script.waitForFinished(300000)) << "the script still runs";
  const std::string errors = script.readAllStandardError().toStdString();
  ASSERT_EQ(script.exitCode(), 0) << errors;

  std::map<std::string, double> read;
  std::istringstream lines(script.readAllStandardOutput().toStdString());
  std::string key;
  double value = 0;
  while (lines >> key >> value) read[key] = value;
  for (const auto& [name, wanted] : expected) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(read.contains(name)) << errors;
    // gdbus prints every digit a double needs to read back exactly.
    EXPECT_NEAR(read[name], wanted, 1e-12 * std::max(1.0, std::abs(wanted)));
  }
  EXPECT_DOUBLE_EQ(read["eta"], kEta);
}

}  // namespace
}  // namespace lirvo::automation
