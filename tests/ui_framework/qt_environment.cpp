// The application object of the test program: every test runs with one
// TLirvoApplication on the offscreen platform, as the test command does.
#include "ui/framework/shell/application.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace lirvo {
namespace {

/// Drops the offscreen platform's note that it cannot size windows to their
/// hints; everything else is printed as usual.
QtMessageHandler gPreviousHandler = nullptr;

void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QStringLiteral("propagateSizeHints"))) return;
  if (gPreviousHandler)
    gPreviousHandler(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

class TQtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a test run needs no display
    gPreviousHandler = qInstallMessageHandler(FilterMessages);
    FApp = std::make_unique<TLirvoApplication>(FArgc, FArgv);
  }
  void TearDown() override { FApp.reset(); }

 private:
  int FArgc = 1;
  char FName[19] = "ui_framework_tests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<TLirvoApplication> FApp;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace
}  // namespace lirvo
