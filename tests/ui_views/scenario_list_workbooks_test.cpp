// The scenario list's workbook commands on the bundled project: both follow
// "HTML schreiben" in the popup; without a data raster they ask for one;
// with one the active scenario goes into a workbook (an existing file only
// after the question) and comes back as a new scenario of the list.
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/settings.h"
#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/workbook.h"
#include "project/scenario.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/scenario_list.h"
#include "ui_views/result_window_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

class ScenarioListWorkbooks : public resulttest::BundledProjectWindows {
 protected:
  ScenarioListWorkbooks() {
    Dir = fs::temp_directory_path() / ("lirvo-scenario-list-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    ClearDataRasterLinks();
  }
  ~ScenarioListWorkbooks() override {
    ClearDataRasterLinks();
    std::error_code error;
    fs::remove_all(Dir, error);
  }

  TFormScenarioList* OpenList() {
    auto* list = dynamic_cast<TFormScenarioList*>(WindowManager().ShowScenarios(0));
    return list;
  }

  bool Said(const std::string& text) {
    for (const std::string& message : Shell.UI().Texts())
      if (message.find(text) != std::string::npos) return true;
    return false;
  }

  fs::path Dir;
};

TEST_F(ScenarioListWorkbooks, TheWorkbookCommandsFollowHtmlAndNeedTheRaster) {
  TFormScenarioList* list = OpenList();
  ASSERT_NE(list, nullptr);
  const QList<QAction*> actions = list->PopupMenu()->actions();
  qsizetype html = -1;
  for (qsizetype i = 0; i < actions.size(); ++i)
    if (actions[i]->objectName() == QLatin1String("ActWriteHtml")) html = i;
  ASSERT_GE(html, 0);
  ASSERT_LT(html + 2, actions.size());
  EXPECT_EQ(actions[html + 1]->objectName(), QLatin1String("MnuImportExcel"));
  EXPECT_EQ(actions[html + 2]->objectName(), QLatin1String("MnuExportExcel"));
  EXPECT_TRUE(actions[html + 2]->isEnabled());

  Shell.UI().Clear();
  EXPECT_FALSE(list->ExportActObjectToExcel(Dir / "ohne.xlsx"));
  EXPECT_TRUE(Said("Bitte zunächst Datenraster laden"));
  EXPECT_FALSE(fs::exists(Dir / "ohne.xlsx"));
}

TEST_F(ScenarioListWorkbooks, TheActiveScenarioGoesOutAndComesBackAsANewScenario) {
  // The current user owns the scenario, and the raster lists the project.
  TQ6Ownerlist& owners = *OwnerList();
  const TGUID user = owners.AddCurrentUser().GetGUID();
  TFormScenarioList* list = OpenList();
  ASSERT_NE(list, nullptr);
  auto* scenario = list->ActScenario();
  ASSERT_NE(scenario, nullptr);
  scenario->SetOwner(owners.FindOwner(user));
  const fs::path raster = Dir / "raster.xlsx";
  UpdateDataRaster(raster);
  LoadDataRaster(raster);

  const fs::path file = Dir / "szenario.xlsx";
  ASSERT_TRUE(list->ExportActObjectToExcel(file));
  ASSERT_TRUE(fs::exists(file));
  // An existing file is replaced only after Yes.
  Shell.UI().Clear();
  Shell.UI().ScriptAnswers({TMsgResult::No});
  EXPECT_FALSE(list->ExportActObjectToExcel(file));
  EXPECT_TRUE(Said("Soll(en) die vorhandene(n) Datei(en) überschrieben werden ?"));
  Shell.UI().ScriptAnswers({TMsgResult::Yes});
  EXPECT_TRUE(list->ExportActObjectToExcel(file));

  // Back into the list: the workbook names the scenario, which is taken out first.
  const TGUID guid = scenario->GetGUID();
  const int options = scenario->CountOptions();
  TLirvoCollection& scenarios = Scenarios();
  scenarios.DeleteObject(scenario).reset();
  const int count = scenarios.Count();
  Shell.UI().Clear();
  list->ImportWorkbooks({file});
  EXPECT_TRUE(Said("Excel-Daten erfolgreich importiert"));
  ASSERT_EQ(scenarios.Count(), count + 1);
  auto* imported = dynamic_cast<TScenario*>(scenarios.GetLirvoObjectByGUID(guid));
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->CountOptions(), options);
  EXPECT_EQ(list->ActScenario(), imported);
}

TEST_F(ScenarioListWorkbooks, SavingOverAnExistingFileAsksOnce) {
  TQ6Ownerlist& owners = *OwnerList();
  const TGUID user = owners.AddCurrentUser().GetGUID();
  TFormScenarioList* list = OpenList();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->ActScenario(), nullptr);
  list->ActScenario()->SetOwner(owners.FindOwner(user));
  const fs::path raster = Dir / "raster.xlsx";
  UpdateDataRaster(raster);
  LoadDataRaster(raster);
  const fs::path file = Dir / "vorhanden.xlsx";
  ASSERT_TRUE(list->ExportActObjectToExcel(file));
  fs::resize_file(file, 0);  // so that the replacement shows

  // The file dialog's own accept runs; a question of its own would come up
  // inside it and is answered Yes here, so that the test goes on either way.
  int dialogQuestions = 0;
  bool chosen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    chosen = true;
    dialog->selectFile(QString::fromStdString(file.string()));
    QTimer::singleShot(0, [&dialogQuestions] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ++dialogQuestions;
        box->button(QMessageBox::Yes)->click();
      }
    });
    static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept, as its Save button
  });
  Shell.UI().Clear();
  Shell.UI().ScriptAnswers({TMsgResult::Yes});
  list->SaveActObjectAsWorkbook();
  ASSERT_TRUE(chosen);
  QApplication::processEvents();  // a pending check for a question runs out
  EXPECT_EQ(dialogQuestions, 0);
  int asked = 0;
  for (const std::string& text : Shell.UI().Texts())
    if (text.find("Soll(en) die vorhandene(n) Datei(en) überschrieben werden ?") != std::string::npos) ++asked;
  EXPECT_EQ(asked, 1);
  EXPECT_GT(fs::file_size(file), 0u);
}

}  // namespace
}  // namespace lirvo
