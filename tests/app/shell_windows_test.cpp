// The shell's own windows on the bundled project: display units and
// currencies, project info, about box, start-up notice, owner list and
// location tree; and a walk over every command of the main window's menus and
// tool bars.
#include "core/clock.h"
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "core/unit_constants.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "refdata/locations.h"
#include "ui/editors/editor_windows.h"
#include "project/project.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/controls/unit_broadcast.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/help/help_window.h"
#include "ui/framework/reports/printing.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/shell/qt_user_interface.h"
#include "ui/framework/windows/child_window.h"
#include "ui/framework/windows/info_windows.h"
#include "ui/framework/windows/unit_change.h"
#include "ui/framework/windows/units_window.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/location_tree.h"
#include "ui/views/lists/owner_list.h"
#include "ui_framework/screenshot.h"
#include "ui/views/view_windows.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"
#include "ui_framework/window_test_support.h"
#include "../temp_folder.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPageLayout>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

/// Saves the picture of `window` at `size` (its frame in the MDI area follows).
void Shoot(QWidget& window, const char* file, QSize size) {
  if (!window.isVisible()) window.window()->show();
  if (auto* frame = qobject_cast<QMdiSubWindow*>(window.parentWidget()))
    frame->resize(size + (frame->size() - frame->contentsRect().size()) + QSize(0, 30));
  window.resize(size);
  test::ShowAndSaveScreenshot(window, QString::fromUtf8(file));
}

/// The headless record that also tells the windows of a changed display unit,
/// as the Qt interface does.
class TBroadcastingUI : public THeadlessUI {
 public:
  void UnitChanged(const TEinheit& unit) override {
    THeadlessUI::UnitChanged(unit);
    TellUnitChange(unit);
  }
};

bool SaysNotYetAvailable(const std::string& text) {
  return text.find("noch nicht verf") != std::string::npos || text.find("not available yet") != std::string::npos;
}

/// Rejects every modal dialog that opens while it lives, as a user who
/// closes whatever comes up.
class TModalCloser {
 public:
  TModalCloser() {
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        Closed.push_back(modal->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
          dialog->reject();
        else
          modal->close();
      }
    });
    FTimer.start();
  }
  std::vector<std::string> Closed;

 private:
  QTimer FTimer;
};

class ShellWindows : public ::testing::Test {
 protected:
  ShellWindows() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
    RegisterEditorWindows();
    RegisterExchangeCommands();
    Shell.Form->resize(1100, 760);
  }
  ~ShellWindows() override {
    Shell.Form->CloseAllChildWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TStartedShell Shell;
};

// ---- The menu walk ---------------------------------------------------------------------------

/// Commands the walk leaves alone: ending the program, and the languages
/// (they change every text the walk reads).
const std::set<std::string> kNotWalked{"ActExit"};

/// The names of the commands of `menu` and its submenus; `menus` gets the menus.
void CollectCommands(QMenu& menu, std::vector<std::string>& names, std::vector<QMenu*>& menus) {
  menus.push_back(&menu);
  emit menu.aboutToShow();  // the items the user sees when the menu opens
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    if (QMenu* sub = action->menu()) {
      if (sub->objectName() != QStringLiteral("MnuLanguage")) CollectCommands(*sub, names, menus);
    } else if (!action->objectName().isEmpty()) {
      names.push_back(action->objectName().toStdString());
    }
  }
}

TEST_F(ShellWindows, EveryCommandOfTheMenusAndToolBarsOpensItsWindow) {
  TLirvoMainForm& form = *Shell.Form;
  form.show();
  std::vector<std::string> names;
  std::vector<QMenu*> menus;
  for (QAction* top : form.menuBar()->actions())
    if (QMenu* menu = top->menu()) CollectCommands(*menu, names, menus);
  for (QToolBar* bar : form.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
    for (QAction* action : bar->actions())
      if (!action->objectName().isEmpty()) names.push_back(action->objectName().toStdString());

  TModalCloser closer;
  const TPrinterChooser printDialog = SetPrinterChooser([](QPrinter&, int, int, TPrintAnswer&) { return false; });
  std::set<std::string> walked;
  std::set<std::string> disabled;
  for (const std::string& name : names) {
    if (kNotWalked.contains(name) || walked.contains(name)) continue;
    for (QMenu* menu : menus) emit menu->aboutToShow();
    // The program's own commands; entries the menus rebuild as they open
    // (recent projects, the window list) are not among them.
    QAction* action = form.FindAction(QString::fromStdString(name));
    if (action == nullptr) continue;
    if (!action->isEnabled() || !action->isVisible()) {
      disabled.insert(name);
      continue;
    }
    walked.insert(name);
    Shell.UI().Clear();
    action->trigger();
    QCoreApplication::processEvents();
    for (const std::string& text : Shell.UI().Texts()) EXPECT_FALSE(SaysNotYetAvailable(text)) << name << ": " << text;
  }
  // The walk reached the windows of this work.
  for (const char* name : {"ActUnits", "ActInfo", "MnuAbout", "ActPrintSetup", "MnuUsers", "ActLocations",
                           "MnuSettings", "ActProducts", "ActScenarios", "MnuModelDoc", "ActHelpContents",
                           "ActHelpTopicSearch"})
    EXPECT_TRUE(walked.contains(name)) << name;
  EXPECT_NE(WindowManager().Window(TWindowKind::Owners), nullptr);
  EXPECT_NE(WindowManager().Window(TWindowKind::Locations), nullptr);
  // Without an address of the project's home page its command stays off;
  // outside maker mode the maker's commands are not shown.
  for (const char* name : {"ActBrowseURLLirvo", "MnuChangeGUID", "MnuExportDatabase", "MnuKastEl", "mnuEcospold"})
    EXPECT_TRUE(disabled.contains(name)) << name;
  std::string report;
  for (const std::string& name : disabled) report += name + " ";
  RecordProperty("DisabledCommands", report);
  SetPrinterChooser(printDialog);
}

TEST_F(ShellWindows, TheAboutBoxShowsTheLinksThatHaveAnAddress) {
  Q6().Settings().WriteString(kLinksSection, kHomepageKey, "https://lirvo.example.org/");
  Q6().Settings().WriteString(kLinksSection, kDataMailKey, "javascript:alert(1)");
  TFormAbout about;
  EXPECT_FALSE(about.Link(0)->isHidden());
  EXPECT_TRUE(about.Link(1)->isHidden());
  EXPECT_TRUE(about.Link(2)->isHidden());  // an address the program never opens
  Q6().Settings().WriteString(kLinksSection, kHomepageKey, "");
  Q6().Settings().WriteString(kLinksSection, kDataMailKey, "");
}

TEST_F(ShellWindows, ThePageSetupHoldsForLaterPrints) {
  dialogtest::OnNextDialog<QDialog>([](QDialog& dialog) {
    auto* orientation = dialog.findChild<QComboBox*>(QStringLiteral("cbOrientation"));
    if (orientation == nullptr) {  // the platform's own dialog, on a machine with a print system
      dialog.reject();
      return;
    }
    orientation->setCurrentIndex(1);
    dialog.accept();
  });
  ASSERT_TRUE(ShowPrinterSetup(Shell.Form.get())) << "the page set-up was cancelled";
  QPageLayout::Orientation seen = QPageLayout::Portrait;
  const TPrinterChooser before = SetPrinterChooser([&seen](QPrinter& printer, int, int, TPrintAnswer&) {
    seen = printer.pageLayout().orientation();
    return false;
  });
  QPrinter printer;
  TPrintAnswer answer;
  ChoosePrinter(printer, nullptr, 1, 1, answer);
  EXPECT_EQ(seen, QPageLayout::Landscape);
  SetPrinterChooser(before);
}

// ---- Display units and currencies ---------------------------------------------------------

TEST_F(ShellWindows, MWhForEnergyShowsInEveryOpenWindowAtOnce) {
  TBroadcastingUI ui;
  TScopedUserInterface installed(ui);
  TPhysEinheit& energy = UnitEnergy();
  const int before = energy.No();
  // Two windows and a dialog over them, each with an energy field of 7.2 TJ … 3.6 TJ.
  std::vector<TQ6CustomEntryField*> fields;
  for (int i = 0; i < 2; ++i) {
    auto* window = new TQ6Window;
    ShowChildWindow(window);
    auto* field = new TQ6CustomEntryField(window);
    field->SetEinheit(&energy);
    field->SetUValue(3.6 * (i + 1));
    fields.push_back(field);
  }
  TFormUnits* units = ShowUnits();
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(ShowUnits(), units);  // once only
  QComboBox* combo = units->FamilyCombo(0);
  ASSERT_EQ(combo->count(), energy.Count());
  const int mwh = combo->findText(QStringLiteral("MWh"));
  ASSERT_GE(mwh, 0);
  combo->setCurrentIndex(mwh);
  EXPECT_EQ(energy.Name(), "MWh");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i]->ULabel()->text(), QStringLiteral("MWh"));
    EXPECT_NEAR(fields[i]->ShownNumber(), 1000.0 * (i + 1), 1e-6);
  }
  Shoot(*units, "units-window.png", QSize(420, 260));
  units->Pages()->setCurrentIndex(3);
  Shoot(*units, "units-window-currency.png", QSize(420, 260));
  energy.SetNo(before);
}

TEST_F(ShellWindows, TheWindowShowsEachFamilysChoice) {
  TFormUnits units;
  for (std::size_t i = 0; i < kUnitsWindowFamilies; ++i) {
    EXPECT_EQ(units.FamilyCombo(i)->count(), TFormUnits::Family(i).Count()) << i;
    EXPECT_EQ(units.FamilyCombo(i)->currentIndex(), TFormUnits::Family(i).No() - 1) << i;
  }
  EXPECT_EQ(units.CurrencyCombo()->count(), UnitCurrency().Count());
  EXPECT_EQ(units.UseMio()->isChecked(), UnitCurrency().UseMio());
}

TEST_F(ShellWindows, TheOneEuroLabelOfDEM) {
  TWaehrung& currency = UnitCurrency();
  const int before = currency.No();
  TFormUnits units;
  const int dem = units.CurrencyCombo()->findText(QStringLiteral("DEM"));
  ASSERT_GE(dem, 0);
  units.CurrencyCombo()->setCurrentIndex(dem);
  EXPECT_EQ(units.OneEuro()->text(), QStringLiteral("1 € =   1.9558 DEM"));
  Q6().NumberLocale.DecimalSeparator = ',';
  units.ShowOneEuro();
  EXPECT_EQ(units.OneEuro()->text(), QStringLiteral("1 € =   1,9558 DEM"));
  Q6().NumberLocale.DecimalSeparator = '.';
  // The millions switch is the family's.
  units.UseMio()->click();
  EXPECT_TRUE(currency.UseMio());
  EXPECT_EQ(units.CurrencyCombo()->itemText(dem), QStringLiteral("Mio. DEM"));
  units.UseMio()->click();
  EXPECT_FALSE(currency.UseMio());
  currency.SetNo(before);
}

TEST_F(ShellWindows, CurrenciesAreAddedRevaluedAndDeleted) {
  TWaehrung& currency = UnitCurrency();
  const int fixed = currency.CountFixed();
  const int count = currency.Count();
  TDlgCurrency dialog;
  QAbstractItemModelTester tester(&dialog.Table().Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(dialog.Table().ActiveLines(), count);

  // "$" keeps its GUID; another name gets a new one; both start at 1.
  for (const char* name : {"$", "XYZ"}) {
    dialogtest::OnNextDialog<QInputDialog>([name](QInputDialog& box) {
      box.setTextValue(QString::fromUtf8(name));
      box.accept();
    });
    ASSERT_TRUE(dialog.InsertCurrency());
  }
  ASSERT_EQ(currency.Count(), count + 2);
  EXPECT_EQ(currency.NthEntry(count + 1).GUID, unitguid::CurrencyDollar);
  EXPECT_NE(currency.NthEntry(count + 2).GUID, unitguid::CurrencyDollar);
  EXPECT_DOUBLE_EQ(currency.NthEntry(count + 2).Value, 1.0);
  EXPECT_EQ(dialog.Table().ActiveLines(), count + 2);
  // Cancel adds nothing.
  dialogtest::OnNextDialog<QInputDialog>([](QInputDialog& box) { box.reject(); });
  EXPECT_FALSE(dialog.InsertCurrency());
  EXPECT_EQ(currency.Count(), count + 2);

  // Only the user's own rows take a value.
  EXPECT_EQ(dialog.Table().CellEditRight(1, count + 2), TCanEdit::ce_ReadWrite);
  EXPECT_EQ(dialog.Table().CellEditRight(1, 2), TCanEdit::ce_ReadOnly);
  dialog.Table().Model().StoreEdit(1, count + 2, TQ6CellInfo::Number(7.5, TColType::ct_Fix));
  EXPECT_DOUBLE_EQ(currency.NthEntry(count + 2).Value, 7.5);

  // A built-in currency stays.
  Shell.UI().Clear();
  dialog.DeleteCurrency(2);
  EXPECT_EQ(Shell.UI().Texts().back(), "Kann diesen Eintrag nicht löschen");
  EXPECT_EQ(currency.Count(), count + 2);
  EXPECT_GT(fixed, 12);

  // Deleting the chosen user currency chooses the one above.
  currency.SetNo(count + 2);
  dialog.DeleteCurrency(count + 2);
  EXPECT_EQ(currency.Count(), count + 1);
  EXPECT_EQ(currency.No(), count + 1);
  EXPECT_EQ(currency.Name(), "$");
  EXPECT_EQ(dialog.Table().GetRowName(count + 1), QStringLiteral(">"));
  dialog.DeleteCurrency(count + 1);
  EXPECT_EQ(currency.No(), count);
  EXPECT_EQ(currency.Count(), count);
}

// ---- Project info, about box, start-up notice ---------------------------------------------

TEST_F(ShellWindows, TheInfoPageOfTheBundledProject) {
  TFormInfo* info = ShowProjectInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_NE(ShowProjectInfo(), info);  // one more on every call
  const std::string& page = info->PageText();
  EXPECT_NE(page.find("standard"), std::string::npos);
  EXPECT_EQ(page.find("Kein Projekt geladen"), std::string::npos);
  const TLirvoCollection* products = ProjectCollection(TCollectionSlot::Products);
  EXPECT_NE(page.find(">" + std::to_string(products->Count()) + "<"), std::string::npos);
  EXPECT_NE(page.find("Folgende Globalschalter sind eingestellt"), std::string::npos);
  // A link without an object says so; the viewer never follows it.
  Shell.UI().Clear();
  info->HotSpotClick(QUrl(QStringLiteral("https://example.org/x")));
  EXPECT_EQ(Shell.UI().Texts().back(), "Unknown link: https://example.org/x");
  Shoot(*info, "info-window.png", QSize(460, 640));
}

TEST(ShellInfo, TheInfoPageWithoutAProject) {
  TStartedShell shell("de_DE.UTF-8", {});
  TFormInfo info;
  const std::string& page = info.PageText();
  const auto project = page.find("Projektdatei");
  ASSERT_NE(project, std::string::npos);
  EXPECT_NE(page.find("Kein Projekt geladen", project), std::string::npos);
  EXPECT_NE(page.find("Nutzer"), std::string::npos);
}

TEST(ShellInfo, TheAboutBoxGoesRoundSixteenFrames) {
  TStartedShell shell("de_DE.UTF-8", {});
  TFormAbout about;
  EXPECT_EQ(about.Frame(), 0);
  for (int i = 1; i < TFormAbout::kFrames; ++i) about.Advance();
  EXPECT_EQ(about.Frame(), 15);
  about.Advance();
  EXPECT_EQ(about.Frame(), 0);
  EXPECT_NE(TFormAbout::FrameImage(0), TFormAbout::FrameImage(1));
  // No address is set by default: every link is hidden.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(about.Link(i)->isHidden()) << i;
}

TEST(ShellInfo, TheNoticeCopiesTheFirst20000BytesOfItsReadme) {
  TStartedShell shell("de_DE.UTF-8", {});
  test::TTempFolder folder;
  const std::filesystem::path file = folder.Path() / "q6readmeDE.htm";
  {
    std::ofstream out(file, std::ios::binary);
    out << "<html><body>";
    while (out.tellp() < 30000) out << "<p>Lirvo liest dies.</p>\n";
    out.seekp(29990);
    out << "</body></html>";
  }
  ASSERT_GE(std::filesystem::file_size(file), 30000u);
  TFormDisclaimer notice(file);
  notice.EditCopy();
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->text().toUtf8().size(), 20000);
  EXPECT_TRUE(copied->hasHtml());
  // "Nicht mehr anzeigen" is a setting.
  notice.DontShowAgain()->setChecked(true);
  EXPECT_FALSE(Q6().Settings().ShowDisclaimer());
  EXPECT_EQ(ShowDisclaimerIfWanted(), nullptr);
}

TEST(ShellInfo, TheNoticeShowsTheReadmeOfTheDataLanguageAtTheFirstShowing) {
  TStartedShell shell("de_DE.UTF-8", {});
  ASSERT_TRUE(std::filesystem::exists(ReadmeFileName())) << ReadmeFileName();
  shell.Form->ShowAsStarted();
  // The start-up step chooses the language first.
  shell.Tick();
  const QList<TQ6Window*> windows = ChildWindows();
  ASSERT_EQ(windows.size(), 1);
  auto* notice = qobject_cast<TFormDisclaimer*>(windows.front());
  ASSERT_NE(notice, nullptr);
  EXPECT_NE(notice->Viewer().toPlainText().indexOf(QStringLiteral("standard.prd")), -1);
  shell.Form->CloseAllChildWindows();
}

TEST(ShellInfo, TheNoticeOfAFirstStartSaysWhetherAProjectIsLoaded) {
  // A first start (fresh settings) as the README runs it, with the bundled
  // project on the command line, and one without a project; in German and
  // in English. The notice shows once, after the project opened, and says
  // what is loaded at that moment; a project opened later changes what it says.
  struct TCase {
    const char* Locale;
    bool WithProject;
    const char* Says;
    const char* SaysNot;
  };
  const TCase cases[] = {
      {"de_DE.UTF-8", true, "Das Projekt standard.prd ist geladen.", "Noch ist kein Projekt geladen"},
      {"de_DE.UTF-8", false, "Noch ist kein Projekt geladen", "ist geladen."},
      {"en_US.UTF-8", true, "The project standard.prd is loaded.", "No project is loaded"},
      {"en_US.UTF-8", false, "No project is loaded yet", "is loaded."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Locale) + (c.WithProject ? ", bundled project" : ", no project"));
    TStartedShell shell(c.Locale, c.WithProject ? std::vector<std::string>{shelltest::BundledProject().string()}
                                                : std::vector<std::string>{});
    ASSERT_TRUE(Q6().Settings().ShowDisclaimer());
    shell.Form->ShowAsStarted();
    shell.Tick();
    std::vector<TFormDisclaimer*> notices;
    for (TQ6Window* window : ChildWindows())
      if (auto* notice = qobject_cast<TFormDisclaimer*>(window)) notices.push_back(notice);
    ASSERT_EQ(notices.size(), 1u);
    const QString text = notices.front()->Viewer().toPlainText().simplified();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.Says))) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8(c.SaysNot))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("%PROJECT%")));
    if (!c.WithProject) {
      ASSERT_TRUE(shell.Form->OpenProject(shelltest::BundledProject().string()));
      // As the program's interface tells every window of the new project.
      for (TQ6Window* window : ChildWindows()) window->ProjectReplaced();
      const QString now = notices.front()->Viewer().toPlainText().simplified();
      EXPECT_TRUE(now.contains(QStringLiteral("standard.prd"))) << now.toStdString();
      EXPECT_FALSE(now.contains(QStringLiteral("No project is loaded"))) << now.toStdString();
      EXPECT_FALSE(now.contains(QStringLiteral("Noch ist kein Projekt geladen"))) << now.toStdString();
    }
    if (c.WithProject && std::string(c.Locale) == "en_US.UTF-8")
      Shoot(*notices.front(), "startup-notice-en.png", QSize(474, 396));
    shell.Form->CloseAllChildWindows();
  }
}

// ---- Owner list ----------------------------------------------------------------------------

TEST_F(ShellWindows, TheOwnerListShowsPagesAndKeepsItsMenuToMakerMode) {
  auto* owners = dynamic_cast<TFormOwnerList*>(WindowManager().Show(TWindowKind::Owners));
  ASSERT_NE(owners, nullptr);
  QAbstractItemModelTester tester(&owners->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(owners->Model().rowCount(), OwnerList()->Count());
  ASSERT_NE(owners->ActOwner(), nullptr);
  EXPECT_NE(owners->PageText().find("<h2>"), std::string::npos);

  // Outside maker mode: "Löschen" (disabled), "Zeige Verknüpfungen" and a separator.
  std::vector<std::string> shown;
  for (QAction* action : owners->PopupMenu()->actions())
    if (action->isVisible()) shown.push_back(action->isSeparator() ? "-" : action->objectName().toStdString());
  EXPECT_EQ(shown, (std::vector<std::string>{"miDelete", "-", "miShowLinks"}));
  for (QAction* action : owners->PopupMenu()->actions()) {
    if (action->objectName() == QStringLiteral("miDelete")) {
      EXPECT_FALSE(action->isEnabled());
    }
  }
  const int count = OwnerList()->Count();
  owners->DeleteOwner();  // does nothing outside maker mode
  EXPECT_EQ(OwnerList()->Count(), count);
  EXPECT_FALSE(owners->CanCopy());

  Q6().MakerMode = true;
  for (QAction* action : owners->PopupMenu()->actions()) EXPECT_TRUE(action->isVisible()) << action->objectName().toStdString();
  // Edit: the dialog's values go into the entry.
  TQ6Owner* entry = owners->ActOwner();
  dialogtest::OnNextDialog<TDlgEditOwner>([](TDlgEditOwner& dialog) {
    dialog.Field(6)->setText(QStringLiteral("neu@example.org"));
    dialog.accept();
  });
  owners->EditOwner();
  EXPECT_EQ(entry->EMail(), "neu@example.org");
  EXPECT_NE(owners->PageText().find("mailto:neu@example.org"), std::string::npos);
  // Copy: the GUID in braces.
  EXPECT_TRUE(owners->CanCopy());
  owners->EditCopy();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), GUIDToString(entry->GetGUID()));
  Shoot(*owners, "owner-list.png", QSize(700, 300));
  Q6().MakerMode = false;
}

TEST_F(ShellWindows, TheOwnerImportCommandAndTheOwnerFile) {
  Q6().MakerMode = true;
  auto* owners = dynamic_cast<TFormOwnerList*>(WindowManager().Show(TWindowKind::Owners));
  ASSERT_NE(owners, nullptr);
  test::TTempFolder empty;
  test::TTempFolder folder;
  const char* id = "{5B1C7E22-3D4F-4A10-9C2B-0D1E2F3A4B5C}";
  {
    // The "email" line is missing: "parent" stands in its place.
    std::ofstream out(folder.Path() / "eva.reg", std::ios::binary);
    out << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Sarnwerk\\lirvo\\system]\r\n"
        << "\"user\"=\"Eva \\\"E.\\\" Muster\"\r\n\"userid\"=\"" << id << "\"\r\n\"useracc\"=\"1\"\r\n"
        << "\"parent\"=\"{9A7E2C11-0000-4000-8000-000000000001}\"\r\n";
  }
  const int count = OwnerList()->Count();
  // A folder without registry files is asked for again; then the right one.
  Shell.UI().ScriptFolders({empty.Path(), folder.Path()});
  owners->ImportFromRegistry();
  ASSERT_EQ(OwnerList()->Count(), count + 1);
  const TQ6Owner* eva = OwnerList()->FindOwner(StringToGUID(id));
  ASSERT_NE(eva, nullptr);
  EXPECT_EQ(eva->Name(), "Eva \"E.\" Muster");
  EXPECT_EQ(eva->EMail(), "");
  EXPECT_EQ(Shell.UI().Texts().back(), "Importing Eva \"E.\" Muster");
  EXPECT_EQ(owners->Model().rowCount(), count + 1);
  // The same file again updates the entry.
  Shell.UI().ScriptFolders({folder.Path()});
  owners->ImportFromRegistry();
  EXPECT_EQ(OwnerList()->Count(), count + 1);
  EXPECT_EQ(Shell.UI().Texts().back(), "Updating user Eva \"E.\" Muster");

  // The owner file goes into the user's data folder and reads back. The
  // folder is this test's own: test programs running beside it read the
  // user's owner file first.
  test::TTempFolder dataHome;
  Shell.Env().Set("XDG_DATA_HOME", dataHome.Path().c_str());
  owners->WriteOwnerFile();
  const std::filesystem::path file = TFormOwnerList::OwnerFileName();
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_FALSE(OwnerList()->Modified());
  TQ6Ownerlist again;
  again.LoadFromFile(file);
  EXPECT_EQ(again.Count(), count + 1);
  EXPECT_NE(again.FindOwner(StringToGUID(id)), nullptr);

  // Delete: the entry goes without a question.
  owners->SetActOwner(OwnerList()->FindOwner(StringToGUID(id)));
  owners->DeleteOwner();
  EXPECT_EQ(OwnerList()->FindOwner(StringToGUID(id)), nullptr);
  EXPECT_EQ(OwnerList()->Count(), count);
  Q6().MakerMode = false;
}

// ---- Location tree -------------------------------------------------------------------------

TEST_F(ShellWindows, DeletingALocationGivesItsChildrenToItsParent) {
  auto* window = dynamic_cast<TFormLocations*>(WindowManager().Show(TWindowKind::Locations));
  ASSERT_NE(window, nullptr);
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  TQ6Location& root = LocationTree();
  EXPECT_EQ(window->Model().rowCount(), 1);
  EXPECT_TRUE(window->tvLocations->isExpanded(window->Model().index(0, 0)));
  EXPECT_EQ(window->ActLocation(), nullptr);

  // A country: no delete, no rename, but replace.
  TQ6Location* country = root.GetCountry(LettersToCountryCode("DE"));
  ASSERT_NE(country, nullptr);
  window->SelectLocation(country);
  ASSERT_EQ(window->ActLocation(), country);
  EXPECT_NE(window->LblNode->text(), QStringLiteral("Zweig"));
  QMenu* menu = window->PopupMenu();
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[0]->objectName(), QStringLiteral("miDelete"));
  EXPECT_FALSE(menu->actions()[0]->isEnabled());
  EXPECT_FALSE(menu->actions()[1]->isEnabled());
  EXPECT_TRUE(menu->actions()[2]->isEnabled());

  // A sublocation with two children of its own.
  TQ6Location* city = country->CreateChildLocation(LettersToCountryCode("DE"), "Teststadt");
  ASSERT_NE(city, nullptr);
  TQ6Location* north = city->CreateChildLocation(LettersToCountryCode("DE"), "Nord");
  TQ6Location* south = city->CreateChildLocation(LettersToCountryCode("DE"), "Süd");
  ASSERT_TRUE(north && south);
  window->BuildTree();
  window->SelectLocation(city);
  ASSERT_EQ(window->ActLocation(), city);
  EXPECT_TRUE(window->PopupMenu()->actions()[0]->isEnabled());
  EXPECT_TRUE(window->PopupMenu()->actions()[1]->isEnabled());
  window->tvLocations->expand(window->Model().IndexOf(country));
  Shoot(*window, "location-tree.png", QSize(400, 420));

  Shell.UI().ScriptAnswers({TMsgResult::No});
  window->DeleteNode();
  EXPECT_EQ(country->GetLocationByGUID(city->GetGUID()), city);
  Shell.UI().ScriptAnswers({TMsgResult::Yes});
  window->DeleteNode();
  EXPECT_EQ(root.FindByName("Teststadt"), nullptr);
  for (TQ6Location* child : {north, south}) {
    EXPECT_EQ(child->Parent(), country);
    EXPECT_TRUE(window->Model().IndexOf(child).isValid());
    EXPECT_EQ(window->Model().parent(window->Model().IndexOf(child)), window->Model().IndexOf(country));
  }
  // After the rebuild nothing is selected: the commands act on nothing.
  EXPECT_EQ(window->ActLocation(), nullptr);
  EXPECT_FALSE(window->PopupMenu()->actions()[0]->isEnabled());
  window->DeleteNode();
  // In-place editing is never offered.
  EXPECT_EQ(window->tvLocations->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(window->Model().flags(window->Model().IndexOf(north)).testFlag(Qt::ItemIsEditable));
}

// A location's names take the one path of a change: the tree is to be saved,
// the location's last change is now, and its row repaints in the window.
TEST_F(ShellWindows, RenamingALocationMarksTheTreeAndRepaintsItsRow) {
  windowtest::TRecordingQtUI ui;  // the program's user interface: changes reach the windows
  const TScopedUserInterface installed(ui);
  auto* window = dynamic_cast<TFormLocations*>(WindowManager().Show(TWindowKind::Locations));
  ASSERT_NE(window, nullptr);
  TQ6Location& root = LocationTree();
  TQ6Location* country = root.GetCountry(LettersToCountryCode("DE"));
  ASSERT_NE(country, nullptr);
  TQ6Location* city = country->CreateChildLocation(LettersToCountryCode("DE"), "Altstadt");
  ASSERT_NE(city, nullptr);
  window->BuildTree();
  window->SelectLocation(city);
  ASSERT_EQ(window->ActLocation(), city);
  auto clock = std::make_unique<TFixedClock>(EncodeDate(2037, 6, 1) + 0.5);
  const TDateTime now = clock->Now();
  Q6().SetClock(std::move(clock));
  city->SetLastModified(EncodeDate(2020, 1, 1));
  root.SetModified(false);
  QSignalSpy repaints(&window->Model(), &QAbstractItemModel::dataChanged);

  dialogtest::OnNextDialog<TDlgRename>([](TDlgRename& dialog) {
    dialogtest::TypeInto(dialog.EditNewDomestic(), "Neustadt");
    dialog.accept();
  });
  window->RenameNode();
  EXPECT_EQ(city->DomName(), "Neustadt");
  EXPECT_TRUE(root.Modified());
  EXPECT_EQ(city->GetLastModified(), now);
  ASSERT_GE(repaints.count(), 1);  // each name tells its change
  for (const QList<QVariant>& repaint : repaints)
    EXPECT_EQ(repaint[0].value<QModelIndex>(), window->Model().IndexOf(city));
}

}  // namespace
}  // namespace lirvo

namespace lirvo {
namespace {

// ---- Tiling ----------------------------------------------------------------------------------

TEST_F(ShellWindows, TilingPutsTheListAndOtherWindowsSideBySideInsideTheArea) {
  TLirvoMainForm& form = *Shell.Form;
  form.resize(1400, 900);
  form.show();
  QCoreApplication::processEvents();
  // The list windows ask for about 790 pixels of width, more than a third of the area.
  for (const TWindowKind kind : {TWindowKind::Products, TWindowKind::Processes, TWindowKind::Scenarios,
                                 TWindowKind::References, TWindowKind::Locations})
    ASSERT_NE(WindowManager().Show(kind), nullptr);
  QCoreApplication::processEvents();
  QMdiArea& area = form.MdiArea();
  const QRect room = area.viewport()->rect();
  const QList<QMdiSubWindow*> frames = area.subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(frames.size(), 5);
  for (const char* command : {"MnuTileVertical", "MnuTileHorizontal"}) {
    SCOPED_TRACE(command);
    form.FindAction(QString::fromLatin1(command))->trigger();
    QCoreApplication::processEvents();
    for (qsizetype i = 0; i < frames.size(); ++i) {
      const QRect frame = frames[i]->geometry();
      EXPECT_TRUE(room.contains(frame)) << i << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
      // Tiled, not cascaded: no two windows cover each other.
      for (qsizetype j = 0; j < i; ++j) EXPECT_FALSE(frame.intersects(frames[j]->geometry())) << i << " " << j;
      // The window fills its frame.
      EXPECT_LE(frames[i]->widget()->width(), frame.width());
    }
    if (std::string(command) == "MnuTileVertical") {
      QDir().mkpath(LIRVO_SCREENSHOT_DIR);
      form.grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/tiled-work-area.png");
    }
  }
}

}  // namespace
}  // namespace lirvo

namespace lirvo {
namespace {

// ---- F1 --------------------------------------------------------------------------------------

TEST_F(ShellWindows, F1InEachWindowOpensItsOwnPage) {
  TLirvoMainForm& form = *Shell.Form;
  form.show();
  QCoreApplication::processEvents();
  struct TCase {
    TWindowKind Kind;
    const char* Page;
  };
  const TCase kCases[] = {{TWindowKind::Products, "lists"},       {TWindowKind::Processes, "process_list"},
                          {TWindowKind::Scenarios, "scenarios"},  {TWindowKind::References, "references"},
                          {TWindowKind::Locations, "locations"},  {TWindowKind::Sources, "references"},
                          {TWindowKind::Standards, "lists"}};
  for (const TCase& c : kCases) {
    TQ6Window* window = WindowManager().Show(c.Kind);
    ASSERT_NE(window, nullptr) << c.Page;
    QCoreApplication::processEvents();
    // The key reaches the widget the user works in.
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus && window->isAncestorOf(focus) ? focus : window;
    QTest::keyClick(target, Qt::Key_F1);
    ASSERT_NE(form.HelpDesk().Window(), nullptr);
    EXPECT_EQ(form.HelpDesk().Window()->CurrentPage(), c.Page) << target->metaObject()->className();
  }
  // An editor of a power plant: the page of combustion plants, not that of flue-gas treatment.
  TLirvoCollection& processes = *CurrentProject().Collection(TCollectionSlot::Processes);
  TLirvoObject* plant = nullptr;
  for (int i = 0; i < processes.Count() && !plant; ++i)
    if (std::string(processes.Object(i)->ClassName()) == "TVerbrennung") plant = processes.Object(i);
  ASSERT_NE(plant, nullptr);
  TQtUserInterface ui;
  TScopedUserInterface installed{ui};
  ASSERT_TRUE(ui.OpenEditor(*plant));
  QCoreApplication::processEvents();
  TQ6Window* editor = ActiveChildWindow();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_F1);
  EXPECT_EQ(form.HelpDesk().Window()->CurrentPage(), "combustion");
  // The editor goes before the interface that opened it.
  form.CloseAllChildWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace lirvo
