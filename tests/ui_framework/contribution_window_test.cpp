// The contribution report of a supplier in the bundled project opens in a
// report window of its own, captioned with the report's first line; the
// info window of a fuel shows the rows of its class.
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "processes/process.h"
#include "refdata/gas_fuels.h"
#include "ui/framework/windows/object_info.h"
#include "shell_test_support.h"
#include "ui/framework/windows/child_window.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/shell/qt_user_interface.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QDir>

namespace lirvo {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;

// Returns the first report window that is not in `before`, or null if there is none. The caller
// must take `before` right ahead of the action under test; new windows of other classes are passed
// over.
TFormHtmlViewer* NewReportWindow(const QList<TQ6Window*>& before) {
  for (TQ6Window* window : ChildWindows())
    if (!before.contains(window))
      if (auto* report = qobject_cast<TFormHtmlViewer*>(window)) return report;
  return nullptr;
}

// Finds a process with a supplier in the bundled project, asks it for that supplier's share and
// checks the report window that opens, then saves a picture of it.
TEST(ContributionWindow, ASuppliersShareOpensInAReportWindow) {
  TStartedShell shell{"de_DE.UTF-8", {}};
  ASSERT_FALSE(shell.Failure);
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  TLirvoCollection* processes = Q6().ProjectCollections.Get(TCollectionSlot::Processes);
  ASSERT_NE(processes, nullptr);
  // The first process of the project that another one supplies.
  TProzess* whole = nullptr;
  for (int i = 0; i < processes->Count() && !whole; ++i) {
    // The entry of the collection only supplies the GUID; the object itself is fetched by it. An
    // object of another class makes the cast null and is skipped.
    auto* process = dynamic_cast<TProzess*>(processes->GetLirvoObjectByGUID(processes->GetObject(i)->GetGUID()));
    if (process && process->GetInputProcess()) whole = process;
  }
  ASSERT_NE(whole, nullptr);
  TProzess* part = whole->GetInputProcess();

  // From here on messages and windows go through the Qt interface instead of the one installed
  // before. Both objects are declared after the shell, so they are destroyed before it.
  TQtUserInterface ui;
  TScopedUserInterface installed(ui);
  const QList<TQ6Window*> before = ChildWindows();
  whole->ShowContribution(part);
  TFormHtmlViewer* report = NewReportWindow(before);
  ASSERT_NE(report, nullptr);
  const QString caption = report->windowTitle();
  // Only the beginning is compared, up to the supplier's name; what follows in the caption is left
  // open.
  EXPECT_TRUE(caption.startsWith(QStringLiteral("Die Ergebnisse und Anteile des Prozesses '") +
                                 QString::fromStdString(part->GetName())))
      << caption.toStdString();
  const QString text = report->Viewer().toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("Anteiliger Umsatz")));
  EXPECT_TRUE(text.contains(QStringLiteral("Treibhausrelevante Emissionen in die Luft")));
  // Making the report must not leave the program marked as busy.
  EXPECT_FALSE(Q6().Busy());
  shell.Form->show();
  // The parent is the frame around the report, so resizing it sets the size of the picture.
  report->parentWidget()->resize(900, 600);
  // Saving an image does not create folders, so the folder has to exist first.
  QDir().mkpath(LIRVO_SCREENSHOT_DIR);
  EXPECT_TRUE(report->grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/contribution-report.png"));
  // The windows are closed and their deferred deletions carried out while the shell and the
  // project still exist, so that none outlives them.
  shell.Form->CloseAllChildWindows();
  windowtest::FlushDeletes();
}

// Takes the first gas among the products and builds its info window directly from the object. The
// rows are looked for by their labels, not their values, so the figures in the project may change
// without breaking the test.
TEST(ProductInfoWindow, AGasShowsItsHeatingValuesAndComponents) {
  TStartedShell shell{"de_DE.UTF-8", {}};
  ASSERT_FALSE(shell.Failure);
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  TLirvoCollection* products = Q6().ProjectCollections.Get(TCollectionSlot::Products);
  ASSERT_NE(products, nullptr);
  TGas* gas = nullptr;
  for (int i = 0; i < products->Count() && !gas; ++i)
    gas = dynamic_cast<TGas*>(products->GetLirvoObjectByGUID(products->GetObject(i)->GetGUID()));
  ASSERT_NE(gas, nullptr);
  TFormObjectInfo* window = TFormObjectInfo::CreateFromObj(*gas);
  ASSERT_NE(window, nullptr);
  // The plain text is searched, so markup between the words cannot hide a label.
  const QString shown = window->hvInfo->toPlainText();
  for (const char* row : {"energetische Wertigkeit", "spezifisches Gewicht", "Heizwert:", "Brennwert:",
                          "Emissionsfaktor CO2", "CH4-Gehalt"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(row))) << row << "\n" << shown.toStdString();
  shell.Form->show();
  window->parentWidget()->resize(780, 700);
  QDir().mkpath(LIRVO_SCREENSHOT_DIR);
  EXPECT_TRUE(window->grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/product-info-gas.png"));
  shell.Form->CloseAllChildWindows();
  windowtest::FlushDeletes();
}

}  // namespace
}  // namespace lirvo
