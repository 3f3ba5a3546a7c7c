// The main window: its caption, the language switch with the real
// catalogues and name libraries, the window position kept in the settings,
// which commands work yet, maker mode, and a screenshot on the bundled project.
#include "ui/framework/shell/main_form.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "core/ui_services.h"
#include "ui/framework/controls/unit_broadcast.h"
#include "ui/framework/windows/unit_change.h"
#include "refdata/nace.h"
#include "shell_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStatusTipEvent>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using shelltest::BundledBase;
using shelltest::BundledProject;
using shelltest::TStartedShell;

// Qt strings become UTF-8 std::string here, so expectations compare against plain literals and a
// failed one prints readable text.
std::string Text(const QString& text) { return text.toStdString(); }

// The name must belong to an existing menu, because the result is dereferenced at once. The title
// keeps its mnemonic ampersand, which is why expectations read "&Datei" and not "Datei".
std::string MenuTitle(const TLirvoMainForm& form, const char* menu) {
  return Text(form.FindMenu(QString::fromLatin1(menu))->title());
}

std::string CommandText(const TLirvoMainForm& form, const char* command) {
  return Text(form.FindAction(QString::fromLatin1(command))->text());
}

// Looks the name up anew on each call, so a call after a language switch shows what the unit table
// holds by then.
std::string VehicleUnitName() { return UnitTable().Plain(TPlainUnit::Vehicle).Name(); }

/// The name of the first NACE division after division 0, as the tree holds it.
std::string FirstNaceName() {
  // The first child is division 0 and its right sibling is the wanted one. If either is missing
  // the result is an empty string. The name is returned as a copy, so it can still be compared
  // after a switch has changed the tree.
  const TQ6HierachicObject* zero = NaceTree().Child();
  const TQ6HierachicObject* division = zero ? zero->RightSib() : nullptr;
  return division ? division->GetName() : std::string();
}

TEST(MainForm, CaptionShowsProgramOrProject) {
  TStartedShell shell("de_DE.UTF-8", {});
  // Without a project the caption gives program and version; once one is open, the project's base
  // name comes first and the version disappears.
  EXPECT_EQ(Text(shell.Form->windowTitle()), "LIRVO - Version 2.43");
  ASSERT_TRUE(shell.Form->OpenProject(BundledProject().string()));
  EXPECT_EQ(Text(shell.Form->windowTitle()), BundledBase() + " - LIRVO");
  // The bundled project has scenarios: their menu shows.
  EXPECT_TRUE(shell.Form->FindMenu("MnuTopScenarios")->menuAction()->isVisible());
}

TEST(MainForm, SwitchesToEnglishAndBackToGerman) {
  TStartedShell shell("de_DE.UTF-8", {});
  shell.Tick();
  TLirvoMainForm& form = *shell.Form;
  ASSERT_EQ(MenuTitle(form, "MnuTopFile"), "&Datei");
  // Taken before any switch: the English name must differ from it, and the name after switching
  // back must equal it.
  const std::string germanNace = FirstNaceName();
  // An empty name would let the later inequality pass without proving that the tree was
  // translated.
  ASSERT_FALSE(germanNace.empty());

  // The expectations follow directly, without another tick, so the whole switch has to be finished
  // by the time trigger() returns.
  form.FindAction("MnuLangEnglish")->trigger();
  EXPECT_EQ(UiLanguage(), "en");
  EXPECT_EQ(MenuTitle(form, "MnuTopFile"), "&File");
  EXPECT_EQ(MenuTitle(form, "MnuTopData"), "&Data");
  EXPECT_EQ(MenuTitle(form, "MnuLanguage"), "Language");
  EXPECT_EQ(CommandText(form, "ActExit"), "Exit");
  EXPECT_EQ(CommandText(form, "ActSaveAs"), "Save &as...");
  EXPECT_EQ(Text(form.FindAction("ActProducts")->statusTip()), "Edit the product list");
  EXPECT_EQ(Text(form.StatusPanelText(1)), "Input on the lower heating value");
  EXPECT_EQ(Text(form.windowTitle()), "LIRVO - Version 2.43");
  // The language items keep their own names; the hint is translated.
  EXPECT_EQ(CommandText(form, "MnuLangGerman"), "Deutsch");
  EXPECT_EQ(Text(form.FindAction("MnuLangGerman")->statusTip()), "Switch language of user interface to: Deutsch");
  EXPECT_EQ(form.CheckedLanguage(), TLanguageItem::English);
  // 1033 is the Windows locale identifier for US English; German is 1031.
  EXPECT_EQ(form.ActLCID(), 1033u);
  // Menu texts, data language, unit names and the NACE tree are separate stores. One switch has to
  // move them together, so each is checked on its own.
  EXPECT_EQ(CurrentDataLanguageCode(), "EN");
  EXPECT_EQ(VehicleUnitName(), "vehicle");
  EXPECT_NE(FirstNaceName(), germanNace);

  // The way back shows that the German texts, including the original NACE name, can be restored
  // after another language has replaced them.
  form.FindAction("MnuLangGerman")->trigger();
  EXPECT_EQ(UiLanguage(), "de");
  EXPECT_EQ(MenuTitle(form, "MnuTopFile"), "&Datei");
  EXPECT_EQ(MenuTitle(form, "MnuTopData"), "Da&ten");
  EXPECT_EQ(CommandText(form, "ActExit"), "Beenden");
  EXPECT_EQ(Text(form.StatusPanelText(1)), "Heizwert-bezogene Eingabe");
  EXPECT_EQ(form.CheckedLanguage(), TLanguageItem::German);
  EXPECT_EQ(CurrentDataLanguageCode(), "DE");
  EXPECT_EQ(VehicleUnitName(), "Fahrzeug");
  EXPECT_EQ(FirstNaceName(), germanNace);
}

TEST(MainForm, EveryOfferedLanguageHasItsMenusAndOnlyItsCheckMark) {
  struct TCase {
    const char* item;
    const char* code;
    const char* file;
    const char* exit;
    const char* data;
  };
  // Each row gives the object name of the menu item, the interface language code, the expected
  // File and Exit texts, and the data language code, which is in upper case.
  const TCase cases[] = {
      {"MnuLangPortuguese", "pt", "&Ficheiro", "Sair", "PT"},
      {"MnuLangFrench", "fr", "&Fichier", "Quitter", "FR"},
      {"MnuLangSpanish", "es", "&Archivo", "Salir", "ES"},
      {"MnuLangCzech", "cs", "&Soubor", "Konec", "CS"},
  };
  // One shell serves all rows, so each switch starts from the previous row's language: Portuguese
  // from German, French from Portuguese, and so on.
  TStartedShell shell("de_DE.UTF-8", {});
  shell.Tick();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.item);
    shell.Form->FindAction(c.item)->trigger();
    EXPECT_EQ(UiLanguage(), c.code);
    EXPECT_EQ(MenuTitle(*shell.Form, "MnuTopFile"), c.file);
    EXPECT_EQ(CommandText(*shell.Form, "ActExit"), c.exit);
    EXPECT_EQ(CurrentDataLanguageCode(), c.data);
    // A count of one together with the check on the chosen item rules out both a mark left on the
    // previous language and a mark on the wrong item.
    int checked = 0;
    for (const TLanguageEntry& entry : LanguageEntries())
      if (shell.Form->FindAction(entry.ObjectName)->isChecked()) ++checked;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(shell.Form->FindAction(c.item)->isChecked());
  }
  // Russian names exist, but the item is neither offered nor usable.
  EXPECT_FALSE(shell.Form->FindAction("MnuLangRussian")->isVisible());
  EXPECT_FALSE(shell.Form->FindAction("MnuLangRussian")->isEnabled());
}

TEST(MainForm, AFailedNameLibraryKeepsBothLanguages) {
  TStartedShell shell("de_DE.UTF-8", {});
  shell.Tick();
  TLirvoMainForm& form = *shell.Form;
  const std::string germanNace = FirstNaceName();
  // The process id in the folder name keeps test runs going on at the same time out of each
  // other's folder.
  const fs::path empty = fs::temp_directory_path() / ("lirvo_no_libraries_" + std::to_string(::getpid()));
  fs::create_directories(empty);
  // Redirected only after the shell has started in German, so the start finds its libraries and
  // just the following switch fails.
  shell.Env().Set("LIRVO_DATA_DIR", empty.c_str());

  form.FindAction("MnuLangEnglish")->trigger();
  // Exactly one message is expected. The assertion also protects the index into the list on the
  // next line.
  ASSERT_EQ(shell.UI().Texts().size(), 1u);
  EXPECT_EQ(shell.UI().Texts()[0], "Missing Country Dll");
  EXPECT_EQ(CurrentDataLanguageCode(), "DE");
  EXPECT_EQ(FirstNaceName(), germanNace);
  EXPECT_EQ(UiLanguage(), "de");
  EXPECT_EQ(MenuTitle(form, "MnuTopFile"), "&Datei");
  // Triggering a checkable action moves its mark before the handler runs, so after a failed switch
  // the form has to put the mark back on German.
  EXPECT_EQ(form.CheckedLanguage(), TLanguageItem::German);
  EXPECT_EQ(form.ActLCID(), 1031u);
  fs::remove_all(empty);
}

TEST(MainForm, KeepsItsPositionInTheSettings) {
  TStartedShell shell("de_DE.UTF-8", {});
  // The rectangle must fit on the test screen, since a stored position that lies outside is moved
  // when the form is built.
  const QRect placed(100, 80, 640, 480);
  shell.Form->setGeometry(placed);
  // Destroying the form is what writes its position, so this must come before the settings are
  // read and the second form is built.
  shell.Form.reset();
  EXPECT_EQ(Q6().Settings().ReadInteger(TLirvoMainForm::kFormName, "XPos", 0), 100);
  TLirvoMainForm again(shell.Plan);
  EXPECT_EQ(again.geometry(), placed);
}

TEST(MainForm, ComesBackFullyOnTheScreen) {
  TStartedShell shell("de_DE.UTF-8", {});
  TFormPosition far;
  far.Left = 5000;
  far.Top = -300;
  far.Width = 400;
  far.Height = 300;
  // The shell's own form already exists, so only the form built next reads this position, which
  // lies beyond the right edge and above the top.
  Q6().Settings().SaveFormPosition(TLirvoMainForm::kFormName, far);
  TLirvoMainForm form(shell.Plan);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // QRect::right() is the last pixel inside, hence the + 1. On a screen 800 pixels wide starting
  // at 0, right() is 799 and the form starts at 400, covering 400 to 799. The size is kept.
  EXPECT_EQ(form.geometry(), QRect(screen.right() - 400 + 1, screen.top(), 400, 300));
}

TEST(MainForm, TheFirstStartTakesMostOfTheScreen) {
  TStartedShell shell("de_DE.UTF-8", {});
  // The first-start size applies only while nothing is stored, so leftover settings would make
  // this test meaningless.
  ASSERT_FALSE(Q6().Settings().SectionExists(TLirvoMainForm::kFormName));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = shell.Form->geometry();
  EXPECT_EQ(frame, FirstStartGeometry(screen));
  EXPECT_TRUE(screen.contains(frame));
  EXPECT_GE(frame.width(), screen.width() * 85 / 100);
  EXPECT_GE(frame.height(), screen.height() * 85 / 100);
  // Centres are whole pixels, so rounding may put them one apart.
  EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
  // On a large screen as well: the share, not a fixed size.
  const QRect large(0, 0, 2560, 1400);
  // Nine tenths in each direction: 2560 gives 2304 and 1400 gives 1260.
  EXPECT_EQ(FirstStartGeometry(large).size(), QSize(2304, 1260));
}

TEST(MainForm, AnAutomationStartKeepsTheStoredPosition) {
  TStartedShell shell("de_DE.UTF-8", {"--automation"});
  shell.Form->setGeometry(10, 20, 300, 200);
  // The same step stores the position after a normal start; here it must not even create the
  // section.
  shell.Form.reset();
  EXPECT_FALSE(Q6().Settings().SectionExists(TLirvoMainForm::kFormName));
}

TEST(MainForm, PresetsTheOpenDialogWithTheLastProject) {
  TStartedShell shell("de_DE.UTF-8", {});
  // The stored path has no extension. The form built next splits it into the folder and "wind",
  // and adds ".prd" for the dialog.
  Q6().Settings().WriteString("files", "project", "/home/anna/projekte/wind");
  TLirvoMainForm form(shell.Plan);
  EXPECT_EQ(Text(form.OpenDialogFile()), "wind.prd");
  EXPECT_EQ(Text(form.OpenDialogFolder()), "/home/anna/projekte");
  // The stored path only fills in the dialog; building the form must not load the project.
  EXPECT_FALSE(CurrentProjectFacts().Loaded);
}

TEST(MainForm, OnlyCommandsThatWorkAreEnabled) {
  TStartedShell shell("de_DE.UTF-8", {});
  // The edit commands start enabled: without a child window they say why
  // they cannot act.
  for (const char* enabled : {"ActExit", "MnuCascade", "MnuTileHorizontal", "MnuTileVertical", "MnuArrangeIcons",
                              "MnuCloseWindow", "MnuLangGerman", "MnuLangEnglish", "MnuLangPortuguese", "ActOpen",
                              "ActSaveAs", "ActNewProject", "ActCopy", "MnuSettings", "ActUnits", "ActInfo",
                              "MnuAbout", "ActHelpContents"})
    EXPECT_TRUE(shell.Form->FindAction(enabled)->isEnabled()) << enabled;
  for (const char* disabled : {"ActSave", "ActProducts", "ActProcesses", "ActScenarios", "ActPrint",
                               "MnuWriteWindow", "ActExport"})
    EXPECT_FALSE(shell.Form->FindAction(disabled)->isEnabled()) << disabled;
}

/// A headless interface that passes unit changes on to the windows as the
/// program's own does.
class TBroadcastingUI : public THeadlessUI {
 public:
  void UnitChanged(const TEinheit& unit) override { TellUnitChange(unit); }
};

TEST(MainForm, ALanguageSwitchReportsNoUnitChange) {
  TStartedShell shell("de_DE.UTF-8", {shelltest::BundledProject().string()});
  shell.Tick();
  TBroadcastingUI ui;
  // Declared after ui and therefore destroyed before it, so the installation never outlives the
  // interface it refers to.
  TScopedUserInterface installed(ui);
  TLirvoMainForm& form = *shell.Form;
  form.FindAction("MnuLangEnglish")->trigger();
  // The units took their English names, but the user changed none.
  EXPECT_EQ(Text(form.StatusPanelText(3)),
            "Lirvo 2.43 Life-cycle inventories of energy, material and transport systems");
  // A unit the user changes still says so.
  UnitMass().SetNo(2);
  EXPECT_EQ(Text(form.StatusPanelText(3)), "Unit changed to '" + UnitMass().Name() + "'");
}

TEST(MainForm, MakerModeShowsTheAdministratorCommands) {
  for (const bool maker : {false, true}) {
    SCOPED_TRACE(maker ? "maker" : "user");
    TStartedShell shell("de_DE.UTF-8", {});
    // Set before the second form is built, so that form knows the mode from the start; the shell's
    // own form was created earlier.
    Q6().MakerMode = maker;
    TLirvoMainForm form(shell.Plan);
    EXPECT_EQ(form.FindAction("MnuChangeGUID")->isVisible(), maker);
    EXPECT_EQ(form.FindAction("MnuExportDatabase")->isVisible(), maker);
    EXPECT_EQ(form.FindAction("ActExport")->isVisible(), maker);  // its tool button follows the same rule
    EXPECT_EQ(form.FindAction("MnuCategories")->isVisible(), maker);
    // Without a project the cost conversion stays hidden even for the maker.
    EXPECT_FALSE(form.FindAction("MnuAdjustCost")->isVisible());
    EXPECT_TRUE(form.FindAction("MnuExportHtml")->isVisible());
    // Opening a project updates the commands, so visibility is checked again afterwards: ActExport
    // must still follow the mode, and MnuAdjustCost may now appear.
    ASSERT_TRUE(form.OpenProject(BundledProject().string()));
    EXPECT_EQ(form.FindAction("ActExport")->isVisible(), maker);
    // The two commands over the loaded project can be chosen where they show.
    for (const char* command : {"MnuAdjustCost", "MnuCheckTransport"}) {
      EXPECT_EQ(form.FindAction(command)->isVisible(), maker) << command;
      if (maker) {
        EXPECT_TRUE(form.FindAction(command)->isEnabled()) << command;
      }
    }
  }
}

TEST(MainForm, HintsGoToTheLastStatusPanel) {
  TStartedShell shell("de_DE.UTF-8", {});
  shell.Tick();
  TLirvoMainForm& form = *shell.Form;
  const QString before = form.StatusPanelText(1);
  QStatusTipEvent hint(QStringLiteral("Produktliste bearbeiten"));
  // sendEvent delivers at once and does not take ownership, so the event can live on the stack and
  // the panel can be read on the next line.
  QCoreApplication::sendEvent(&form, &hint);
  EXPECT_EQ(Text(form.StatusPanelText(3)), "Produktliste bearbeiten");
  EXPECT_EQ(form.StatusPanelText(1), before);
  // An empty tip ends a hint, and the panel must return to the program's own line. The braces
  // matter: with round brackets this would declare a function.
  QStatusTipEvent none{QString()};
  QCoreApplication::sendEvent(&form, &none);
  EXPECT_EQ(Text(form.StatusPanelText(3)), "Lirvo 2.43 Lebenszyklus-Sachbilanzen von Energie-, Stoff- und Transportsystemen");
  EXPECT_EQ(Text(form.StatusPanelText(0)), "2.43");
}

/// The window as a window manager frames it: its grab below a title strip
/// with its caption (the offscreen platform draws no frames).
QImage WithCaption(QWidget& window) {
  const QPixmap body = window.grab();
  constexpr int kStrip = 28;
  QImage framed(body.width(), body.height() + kStrip, QImage::Format_RGB32);
  // A new QImage has undefined contents, so the strip must be filled before the caption is drawn
  // on it.
  framed.fill(QColor(0x2b, 0x57, 0x9a));
  QPainter painter(&framed);
  QFont font = window.font();
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // Starting at 10 and being 20 narrower leaves a margin of 10 pixels on both sides.
  painter.drawText(QRect(10, 0, body.width() - 20, kStrip), Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
  painter.drawPixmap(0, kStrip, body);
  return framed;
}

TEST(MainForm, ScreenshotOnTheBundledProject) {
  TStartedShell shell("de_DE.UTF-8", {"--lang=de", BundledProject().string()});
  shell.Form->resize(960, 640);
  shell.Form->show();
  shell.Tick();
  QCoreApplication::processEvents();
  // Without this check, a window with no project would still give a picture of the right size and
  // pass.
  ASSERT_TRUE(CurrentProjectFacts().Loaded);
  const QImage shot = WithCaption(*shell.Form);
  const fs::path folder = LIRVO_SCREENSHOT_DIR;
  fs::create_directories(folder);
  const fs::path file = folder / "main-window.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
  // Read back from disk, so the size check covers the written file and not just the image in
  // memory.
  const QImage saved(QString::fromStdString(file.string()));
  // The height is the window's 640 plus the 28 pixel strip, 668 in all. This expects a device
  // pixel ratio of 1, because a grab is measured in device pixels.
  EXPECT_EQ(saved.size(), QSize(960, 640 + 28));
}

}  // namespace
}  // namespace lirvo
