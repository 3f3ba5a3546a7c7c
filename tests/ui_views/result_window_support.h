/// What the tests of the result, turnover and chart windows share: the
/// bundled project in a started program, a scenario computed by name, and a
/// result view whose location splits the local from the global results.
#ifndef TESTS_UI_VIEWS_RESULT_WINDOW_SUPPORT_H
#define TESTS_UI_VIEWS_RESULT_WINDOW_SUPPORT_H

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/ui_services.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/balance.h"
#include "project/result_evaluator.h"
#include "project/scenario.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/windows/child_window.h"
#include "ui/views/view_windows.h"
#include "ui_framework/shell_test_support.h"

#include <QDir>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace lirvo::resulttest {

/// Sets result view 1 to the location of the first process with a turnover
/// in option 1 that leaves another such process outside, without computing;
/// false when the project has no such pair of processes.
inline bool ChooseSplittingLocation() {
  const TQ6Location* chosen = nullptr;
  ProjectProcesses()->ForEachProcess([&](TProzess& process) {
    if (chosen || process.GetUmsatz(1) == 0) return;
    const TQ6Location* location = &process.GetLocation();
    bool outside = false;
    ProjectProcesses()->ForEachProcess([&](TProzess& other) {
      if (other.GetUmsatz(1) != 0 && !other.MatchesLocation(location)) outside = true;
    });
    if (outside) chosen = location;
  });
  if (!chosen) return false;
  ResultEvaluator(1).SetLocation(chosen);
  return true;
}

/// The headless answers, with the calculation state and a display unit's
/// change told to the child windows as the program's own interface tells them.
class TWindowTellingUI : public THeadlessUI {
 public:
  void CalcStateChanged(TCalcState state) override {
    for (TQ6Window* window : ChildWindows()) window->CalcStateChanged(state);
  }
  void UnitChanged(const TEinheit& unit) override {
    THeadlessUI::UnitChanged(unit);
    for (TQ6Window* window : ChildWindows()) window->UpDateUnit(unit);
  }
};

/// The program started on the bundled project with the view windows known;
/// every child window is closed at the end.
class BundledProjectWindows : public ::testing::Test {
 protected:
  BundledProjectWindows() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
  }
  ~BundledProjectWindows() override { Shell.Form->CloseAllChildWindows(); }

  static TLirvoCollection& Scenarios() { return *ProjectCollection(TCollectionSlot::Scenarios); }

  /// Makes the scenario named `name` current and computes it.
  static TScenario* Compute(const std::string& name) {
    auto* scenario = dynamic_cast<TScenario*>(Scenarios().GetLirvoObjectByName(name));
    if (!scenario) return nullptr;
    Scenarios().SetActObject(scenario);
    Q6().LowerCalcState(TCalcState::OutOfDate);
    if (!CalcBalance()) return nullptr;
    return scenario;
  }

  /// Result view 1 at a location that splits the scopes, computed again.
  static bool SplitScopes() { return ChooseSplittingLocation() && CalcBalance(); }

  static void Shoot(QWidget& window, const char* file) {
    QDir().mkpath(LIRVO_SCREENSHOT_DIR);
    window.grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/" + file);
  }

  shelltest::TStartedShell Shell;
};

}  // namespace lirvo::resulttest

#endif
