// Long operations and reports of the started program on the bundled project:
// loading and the balance show their progress windows through the Qt user
// interface, saving too, and a report of the project in a report window.
#include "core/context.h"
#include "core/html_writer.h"
#include "project/balance.h"
#include "project/generic_scenario.h"
#include "project/project_io.h"
#include "project/scenario.h"
#include "shell_test_support.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/shell/qt_user_interface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QMdiSubWindow>

#include <string>
#include <vector>

namespace lirvo {
namespace {

/// The Qt user interface with its message boxes replaced by a record, so
/// that nothing waits for a click; it notes every progress window opened.
class TRecordingQtUI : public TQtUserInterface {
 public:
  void ShowMessage(const std::string& text, TMsgKind) override { Messages.push_back(text); }
  TMsgResult Ask(const std::string& text, TMsgButtons buttons, TMsgKind) override {
    Messages.push_back(text);
    return SafeAnswer(buttons);
  }
  std::unique_ptr<IProgress> CreateProgressWindow(const std::string& caption, int steps,
                                                  bool cancellable) override {
    ProgressCaptions.push_back(caption);
    EXPECT_TRUE(Q6().Busy()) << caption;  // every long operation holds the program
    return TQtUserInterface::CreateProgressWindow(caption, steps, cancellable);
  }

  std::vector<std::string> Messages;
  std::vector<std::string> ProgressCaptions;
};

TEST(ReportShell, LoadAndBalanceShowProgressAndAReportShowsTheProject) {
  shelltest::TStartedShell shell("de_DE.UTF-8", {shelltest::BundledProject().string()});
  ASSERT_FALSE(shell.Failure);
  TRecordingQtUI ui;
  TScopedUserInterface installed(ui);
  shell.Tick();
  ASSERT_TRUE(CurrentProjectFacts().Loaded) << ::testing::PrintToString(ui.Messages);
  EXPECT_EQ(ui.ProgressCaptions, std::vector<std::string>{"Laden der Daten"});

  ASSERT_TRUE(CalcBalance()) << ::testing::PrintToString(ui.Messages);
  EXPECT_EQ(ui.ProgressCaptions.back(), "Bilanz");
  EXPECT_FALSE(ui.IsBusy());
  EXPECT_FALSE(Q6().Busy());

  // Saved as a copy elsewhere, so the bundled project stays as it is.
  QTemporaryDir copy;
  SetProjectFileName(copy.filePath(QStringLiteral("kopie.prd")).toStdString());
  ASSERT_TRUE(SaveProject(false)) << ::testing::PrintToString(ui.Messages);
  EXPECT_EQ(ui.ProgressCaptions.back(), "Speichern der Daten");
  EXPECT_FALSE(ui.IsBusy());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  const auto* scenario = dynamic_cast<const TLirvoScenario*>(GetActScenario());
  ASSERT_NE(scenario, nullptr);
  shell.Form->resize(1100, 760);
  shell.Form->show();
  TFormHtmlViewer* report = ShowReport(
      QString::fromStdString("Nachfrage im Szenario '" + scenario->GetName() + "'"), THtmlStyle::hstHeader2,
      [scenario](TQ6CustomHtmlWriter& writer) {
        for (int o = 1; o <= scenario->CountOptions(); ++o) {
          const auto* option = dynamic_cast<const TLirvoScenarioOption*>(scenario->GetOption(o));
          if (!option) continue;
          writer.Headline(THtmlStyle::hstHeader3, option->GetName());
          option->EnumDemands(writer, true, true);
        }
      });
  ASSERT_NE(report, nullptr);
  EXPECT_FALSE(Q6().Busy());
  EXPECT_TRUE(report->Viewer().toPlainText().contains(QString::fromStdString(scenario->GetName())));
  QWidget* frame = report->parentWidget() ? report->parentWidget() : report;
  frame->resize(760, 520);
  QDir().mkpath(QStringLiteral(LIRVO_SCREENSHOT_DIR));
  EXPECT_TRUE(frame->grab().save(QStringLiteral(LIRVO_SCREENSHOT_DIR "/report-window.png")));
  shell.Form->CloseAllChildWindows();
}

}  // namespace
}  // namespace lirvo
