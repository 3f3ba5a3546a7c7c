// The grid models of the scenario windows without their windows: each over
// the bundled project's scenarios under QAbstractItemModelTester, and each
// following the model's change notices instead of a window's repaint.
#include "ui/editors/models/em_grid_models.h"
#include "ui/editors/models/scenario_grid_models.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/ui_services.h"
#include "project/scenario.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/windows/object_window.h"
#include "ui_framework/shell_test_support.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

TLirvoCollection& Scenarios() { return *ProjectCollection(TCollectionSlot::Scenarios); }

template <typename T>
T* FirstScenario() {
  for (int i = 0; i < Scenarios().Count(); ++i)
    if (auto* scenario = dynamic_cast<T*>(Scenarios().Object(i))) return scenario;
  return nullptr;
}

class ScenarioGridModels : public ::testing::Test {
 protected:
  ScenarioGridModels() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) { Shell.Tick(); }

  /// Every grid model of both scenario windows over the first generic and
  /// the first energy-management scenario.
  std::vector<std::unique_ptr<TGridModel>> AllModels(TLirvoScenario& generic, TEMScenario& em) {
    std::vector<std::unique_ptr<TGridModel>> models;
    models.push_back(std::make_unique<TScenarioOptionsModel>(generic));
    models.push_back(std::make_unique<TLirvoOptionsModel>(generic));
    for (const TLirvoDemand group : kAllDemandGroups) models.push_back(std::make_unique<TDemandGridModel>(generic, group));
    models.push_back(std::make_unique<TEMOptionsModel>(em));
    models.push_back(std::make_unique<TEMTransportModel>(em));
    models.push_back(std::make_unique<TEMSupplyModel>(em));
    auto balance = std::make_unique<TEMBalanceModel>(em);
    balance->BuildChoices();
    models.push_back(std::move(balance));
    return models;
  }

  TStartedShell Shell;
};

TEST_F(ScenarioGridModels, EveryModelPassesTheTesterAndReadsItsScenario) {
  auto* generic = FirstScenario<TLirvoScenario>();
  auto* em = FirstScenario<TEMScenario>();
  ASSERT_NE(generic, nullptr);
  ASSERT_NE(em, nullptr);
  std::vector<std::unique_ptr<TGridModel>> models = AllModels(*generic, *em);
  for (const auto& model : models) {
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_GT(model->columnCount(), 1);
    // Every cell answers every role without asking anything.
    for (int row = 0; row < model->rowCount(); ++row)
      for (int col = 0; col < model->columnCount(); ++col)
        for (const int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(TGridModel::RawValueRole),
                               int(TGridModel::CellTypeRole), int(TGridModel::ComboItemsRole)})
          (void)model->index(row, col).data(role);
    // A project load resets every model; the tester checks the reset.
    emit ModelNotices().ProjectReplaced();
  }
  EXPECT_EQ(models[0]->rowCount(), generic->CountOptions());
  EXPECT_EQ(models[0]->index(0, 1).data().toString().toStdString(), generic->GetOptionName(1));
  auto& energy = static_cast<TDemandGridModel&>(*models[2]);
  const TLirvoScenarioOption& first = *generic->GenericOption(1);
  EXPECT_EQ(energy.ActiveLines(), first.GetCountDemands(TLirvoDemand::gdEnergy));
  EXPECT_EQ(static_cast<TGridModel&>(energy).rowCount(), energy.ActiveLines() + 1);  // and the sum row
}

TEST_F(ScenarioGridModels, AnOptionAddedAndRemovedShowsThroughTheNotices) {
  auto* generic = FirstScenario<TLirvoScenario>();
  ASSERT_NE(generic, nullptr);
  TLirvoOptionsModel options(*generic);
  QAbstractItemModelTester tester(&options, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const int before = options.rowCount();
  ASSERT_LT(before, kMaxOptions);
  QSignalSpy resets(&options, &QAbstractItemModel::modelReset);
  QSignalSpy repaints(&options, &QAbstractItemModel::dataChanged);
  generic->InsertOption(1);
  // Nothing shows before the notice: the model reports the rows it reported.
  EXPECT_EQ(options.rowCount(), before);
  emit ModelNotices().ObjectChanged(generic);
  EXPECT_EQ(options.rowCount(), before + 1);
  EXPECT_EQ(resets.count(), 1);
  // A change of the same shape repaints without a reset.
  emit ModelNotices().ObjectChanged(generic->GetOption(1));
  EXPECT_EQ(resets.count(), 1);
  EXPECT_GE(repaints.count(), 1);
  // A notice about another object leaves the grid alone.
  const int repainted = static_cast<int>(repaints.count());
  for (int i = 0; i < Scenarios().Count(); ++i)
    if (Scenarios().Object(i) != generic) emit ModelNotices().ObjectChanged(Scenarios().Object(i));
  EXPECT_EQ(repaints.count(), repainted);
  generic->DeleteOption(1);
  emit ModelNotices().ObjectChanged(generic);
  EXPECT_EQ(options.rowCount(), before);
}

TEST_F(ScenarioGridModels, AGridWhoseScenarioIsGoneIsEmpty) {
  auto* generic = FirstScenario<TLirvoScenario>();
  ASSERT_NE(generic, nullptr);
  TLirvoOptionsModel options(*generic);
  TDemandGridModel demands(*generic, TLirvoDemand::gdEnergy);
  QAbstractItemModelTester check1(&options, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester check2(&demands, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_GT(options.rowCount(), 0);
  // The scenario leaves its collection: the models follow once it is gone.
  Scenarios().Delete(Scenarios().IndexOf(generic));
  emit ModelNotices().ProjectReplaced();
  EXPECT_EQ(options.rowCount(), 0);
  EXPECT_EQ(demands.rowCount(), 1);  // the sum row alone
  EXPECT_EQ(demands.index(0, 1).data(TGridModel::RawValueRole).toDouble(), 0.0);
}

}  // namespace
}  // namespace lirvo
