// Start-up to the visible main window on the bundled project, as the program
// does it after `lirvo standard.prd`: the program-wide initialisations, the
// main window, the start-up tick that opens the project with its progress
// window, and the first paint; then everything is taken down again. The
// parts are measured on their own too.
#include "core/context.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/framework/shell/command_line.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/shell/qt_user_interface.h"
#include "ui/framework/base/shell_services.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace lirvo {
namespace {

std::string BundledProject() { return (Q6().InstallDataDir() / "data" / "standard.prd").string(); }

/// The program's context and user interface for one start.
class TProgramRun {
 public:
  TProgramRun() {
    // The outside formats join start-up and main window as in the program.
    RegisterExchangeCommands();
    Q6().SetUI(&FUI);
    SetUiLanguage("de");
  }
  ~TProgramRun() {
    RunShutdown();
    Q6().SetUI(nullptr);
  }
  TProgramRun(const TProgramRun&) = delete;
  TProgramRun& operator=(const TProgramRun&) = delete;

  void Start() {
    if (RunStartup({})) throw std::runtime_error("start-up failed");
  }

 private:
  TScopedContext FContext;
  TQtUserInterface FUI;
};

void BM_StartupToVisibleMainWindow(benchmark::State& state) {
  const TStartPlan plan = PlanStartup(ParseCommandLine({BundledProject()}), 7);
  for (auto _ : state) {
    TProgramRun run;
    run.Start();
    TLirvoMainForm form(plan);
    form.ShowAsStarted();
    form.StartupTick();
    QCoreApplication::processEvents();
    if (!CurrentProjectFacts().Loaded) state.SkipWithError("the bundled project did not open");
  }
}
BENCHMARK(BM_StartupToVisibleMainWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StartupRoutine(benchmark::State& state) {
  for (auto _ : state) {
    TProgramRun run;
    run.Start();
  }
}
BENCHMARK(BM_StartupRoutine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenBundledProject(benchmark::State& state) {
  TProgramRun run;
  run.Start();
  TLirvoMainForm form(PlanStartup(ParseCommandLine({}), 7));
  form.ShowAsStarted();
  for (auto _ : state) {
    if (!form.OpenProject(BundledProject())) state.SkipWithError("the bundled project did not open");
  }
}
BENCHMARK(BM_OpenBundledProject)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace lirvo

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
