// What the shell keeps for a session (the last workbook folder, the windows
// that exist once, what the libraries above the framework registered) lives
// in the session's context: a new session starts from nothing, and the one
// before keeps its own.
#include "ui/framework/base/shell_services.h"
#include "ui/framework/base/workbook_folder.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/windows/object_info.h"
#include "ui/framework/windows/object_window.h"
#include "ui/framework/windows/units_window.h"
#include "ui/framework/windows/window_manager.h"
#include "shell_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace lirvo {
namespace {

/// How often the start-up step of the first session ran (a step is a plain function).
int gProbeStepRuns = 0;

TEST(ShellState, ANewSessionStartsFromNothingAndTheOneBeforeKeepsItsOwn) {
  shelltest::TStartedShell first("de_DE.UTF-8", {});
  ASSERT_TRUE(first.Form);
  // The first session: registered as the program's main does, then used.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lirvo-books";
  SetLastWorkbookFolder(folder);
  int commandInstalls = 0;
  InstallMainFormCommands("probe", [&commandInstalls](TLirvoMainForm&) { ++commandInstalls; });
  AddStartupStep("probe", [] { ++gProbeStepRuns; });
  SetDataRasterLoadedQuery([] { return true; });
  InstallTableWorkbookExport({[](const std::filesystem::path&) { return std::vector<std::string>{}; },
                              [](const TQ6BasicTable&, const std::filesystem::path&, const std::string&) {}});
  SetEditorWindowFactory("TProbe", [](TLirvoObject&) { return std::unique_ptr<TQ6RootObjectWindow>(); });
  SetCommentWindowOpener([](TLirvoObject&) {});
  WindowManager().SetFactory(TWindowKind::Products, [] { return std::make_unique<TQ6Window>(); });
  TQ6Window* products = WindowManager().Show(TWindowKind::Products);
  ASSERT_NE(products, nullptr);
  TFormUnits* units = ShowUnits();
  ASSERT_NE(units, nullptr);
  const int installsBefore = commandInstalls;

  {
    // A second session: its own context, start-up and main window.
    gProbeStepRuns = 0;
    shelltest::TStartedShell second("de_DE.UTF-8", {});
    ASSERT_TRUE(second.Form);
    EXPECT_TRUE(LastWorkbookFolder().empty());
    EXPECT_EQ(commandInstalls, installsBefore) << "the first session's commands reached the second's window";
    EXPECT_EQ(gProbeStepRuns, 0) << "the first session's start-up step ran in the second";
    EXPECT_FALSE(DataRasterLoadedNow());
    EXPECT_FALSE(TableWorkbookExport().Write);
    EXPECT_EQ(FindEditorWindowFactory("TProbe"), nullptr);
    EXPECT_FALSE(CommentWindowOpener());
    EXPECT_FALSE(WindowManager().HasFactory(TWindowKind::Products));
    EXPECT_EQ(WindowManager().Window(TWindowKind::Products), nullptr);
    TFormUnits* ownUnits = ShowUnits();
    EXPECT_NE(ownUnits, units);
  }

  EXPECT_EQ(LastWorkbookFolder(), folder);
  EXPECT_TRUE(DataRasterLoadedNow());
  EXPECT_TRUE(TableWorkbookExport().Write);
  EXPECT_NE(FindEditorWindowFactory("TProbe"), nullptr);
  EXPECT_TRUE(CommentWindowOpener());
  EXPECT_EQ(WindowManager().Window(TWindowKind::Products), products);
  EXPECT_EQ(ShowUnits(), units);
}

}  // namespace
}  // namespace lirvo
