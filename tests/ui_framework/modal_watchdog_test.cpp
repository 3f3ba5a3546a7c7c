// The watchdog of the window tests: a modal dialog that a test opens and
// nobody answers fails the test, naming the dialog, and is closed, so the
// test goes on. The limit is set to a few looks of an idle event loop, so
// nothing here waits on the clock.
#include "modal_watchdog.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include <functional>
#include <memory>
#include <string>

namespace lirvo {
namespace {

TEST(ModalWatchdog, ADialogNobodyAnswersFailsTheTestNamingItAndIsClosed) {
  test::TModalWatchdog* watchdog = test::ModalWatchdog();
  ASSERT_NE(watchdog, nullptr);
  const struct {
    const char* Name;
    std::function<std::unique_ptr<QDialog>()> Make;
  } cases[] = {
      {"Niemand antwortet (QDialog)",
       [] {
         auto dialog = std::make_unique<QDialog>();
         dialog->setWindowTitle(QStringLiteral("Niemand antwortet"));
         return dialog;
       }},
      {"Export in Excel Datei (QFileDialog)",
       [] { return std::make_unique<QFileDialog>(nullptr, QStringLiteral("Export in Excel Datei")); }},
      {"Frage (QMessageBox)",
       [] {
         return std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Frage"), QStringLiteral("Ja?"),
                                              QMessageBox::Yes | QMessageBox::No);
       }},
  };
  const std::pair<int, int> previous = watchdog->SetLimit(0, 5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<QDialog> dialog = c.Make();
    EXPECT_NONFATAL_FAILURE(dialog->exec(), c.Name);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_FALSE(watchdog->Closed().empty());
    EXPECT_EQ(watchdog->Closed().back(), c.Name);
  }
  watchdog->SetLimit(previous.first, previous.second);
}

}  // namespace
}  // namespace lirvo
