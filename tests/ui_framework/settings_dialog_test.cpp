/*
 * Drives the settings dialog on a started program and checks what reaches the session's settings,
 * the main window and the file types registered under a temporary home folder. A test usually
 * builds the dialog, fills it with SetupValues, changes controls and ends with accept or reject,
 * then reads the outcome from Q6() and not from the dialog. Where a value must survive, a second
 * dialog is built and has to show it again. The colour and font dialogs open from within a click,
 * so their handler is registered with OnNextDialog before that click.
 */
#include "ui/framework/dialogs/settings_dialog.h"

#include "core/context.h"
#include "core/settings.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/controls/small_controls.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/base/file_types.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/base/shell_services.h"
#include "ui/framework/base/ui_text.h"

#include "../temp_folder.h"
#include "dialog_test_support.h"
#include "shell_test_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>

#include <gtest/gtest.h>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

struct SettingsDialogTest : ::testing::Test {
  // The German system locale matters to the language test, which expects "DE" when the data
  // language follows the system.
  TStartedShell Shell{"de_DE.UTF-8", {}};
  // Passed to each dialog as the home folder, so that registering file types writes here and not
  // in the home folder of whoever runs the tests.
  test::TTempFolder Home;
};

TEST_F(SettingsDialogTest, OKWithoutAChangeMarksTheCalculationOutOfDate) {
  // Raised to computed results first, as otherwise the fall to OutOfDate after OK could not be
  // told from the state at the start.
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  const int digits = Q6().Settings().Stellen();
  TFormExtras dialog(Shell.Form.get(), Home.Path());
  // The argument tells whether windows are open. With true the heating value basis and its colour
  // are locked.
  dialog.SetupValues(false);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Q6().CalcState(), TCalcState::OutOfDate);
  EXPECT_EQ(Q6().Settings().Stellen(), digits);
}

TEST_F(SettingsDialogTest, PrecisionPositionGivesDigits) {
  // The number of digits is the position plus 2, so position 3 gives 5. Only the first pair names
  // its type, and the type of the whole list is deduced from it.
  for (const auto& [position, digits] : {std::pair{0, 2}, {3, 5}, {1, 3}}) {
    TFormExtras dialog(Shell.Form.get(), Home.Path());
    dialog.SetupValues(false);
    dialog.PrecisionBar()->setValue(position);
    dialog.accept();
    EXPECT_EQ(Q6().Settings().Stellen(), digits) << position;
    // Reopening shows the position again.
    TFormExtras again(Shell.Form.get(), Home.Path());
    again.SetupValues(false);
    EXPECT_EQ(again.PrecisionBar()->value(), position);
  }
}

TEST_F(SettingsDialogTest, CancelChangesNothing) {
  Q6().ReachCalcState(TCalcState::ResultsComputed);
  TQ6InitFile& settings = Q6().Settings();
  const int digits = settings.Stellen();
  const bool lhv = settings.CalcLHV();
  const double demand = settings.StandardDemand();
  TFormExtras dialog(Shell.Form.get(), Home.Path());
  dialog.SetupValues(false);
  dialog.PrecisionBar()->setValue(3);
  for (int i = 0; i < 7; ++i) dialog.Switch(i)->setChecked(!dialog.Switch(i)->isChecked());
  // Picks the basis that is not in force: button 1 when the lower heating value is set, else
  // button 0. Choosing the current one would prove nothing.
  dialog.HeatingValue()->button(lhv ? 1 : 0)->setChecked(true);
  dialog.StandardDemand()->setText(QStringLiteral("42"));
  dialog.RegisterFileType()->setChecked(true);
  dialog.FileBar()->setChecked(false);
  const int nameLanguage = Q6().NameLanguage;
  const std::string dataLanguage = CurrentDataLanguageCode();
  // click sends the clicked signal, which setChecked would not, so whatever the dialog ties to a
  // user's click runs here too.
  dialog.EnglishLanguage()->click();
  dialog.reject();
  EXPECT_EQ(Q6().NameLanguage, nameLanguage);
  EXPECT_EQ(CurrentDataLanguageCode(), dataLanguage);
  EXPECT_EQ(settings.Stellen(), digits);
  EXPECT_EQ(settings.CalcLHV(), lhv);
  EXPECT_EQ(settings.StandardDemand(), demand);
  EXPECT_TRUE(Q6().IncludeMaterialInputs);
  EXPECT_TRUE(Q6().Resources100);
  EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
  EXPECT_FALSE(FileTypesRegistered(Home.Path()));
  // isHidden reports whether the bar itself was hidden, so the check does not depend on the main
  // window being on screen.
  EXPECT_FALSE(Shell.Form->findChild<QToolBar*>(QStringLiteral("tbFile"))->isHidden());
}

TEST_F(SettingsDialogTest, OKAppliesSwitchesBarsAndFileTypes) {
  TFormExtras dialog(Shell.Form.get(), Home.Path());
  dialog.SetupValues(false);
  dialog.Switch(0)->setChecked(false);  // Bau-Vorleistung
  dialog.Allocation()->button(2)->setChecked(true);
  dialog.FileBar()->setChecked(false);
  dialog.ListsBar()->setChecked(false);
  dialog.RegisterFileType()->setChecked(true);
  dialog.StandardDemand()->setText(QStringLiteral("abc"));
  dialog.accept();  // refused: the demand is no number
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // The demand is checked before anything is applied: switch 0 is already off in the dialog, yet
  // the setting is still on after the refusal. The same dialog can then be corrected and accepted.
  EXPECT_TRUE(Q6().IncludeMaterialInputs);
  dialog.StandardDemand()->setText(QStringLiteral("3"));
  dialog.accept();
  EXPECT_FALSE(Q6().IncludeMaterialInputs);
  EXPECT_EQ(Q6().Settings().Allocation(), TAllocation::allocCredit);
  EXPECT_DOUBLE_EQ(Q6().Settings().StandardDemand(), 3.0);
  EXPECT_TRUE(Shell.Form->findChild<QToolBar*>(QStringLiteral("tbFile"))->isHidden());
  EXPECT_TRUE(Shell.Form->findChild<QToolBar*>(QStringLiteral("PanelLists"))->isHidden());
  EXPECT_TRUE(FileTypesRegistered(Home.Path()));

  // A new dialog finds the registration in the home folder and ticks the box. Clearing it and
  // pressing OK takes the registration away again.
  TFormExtras again(Shell.Form.get(), Home.Path());
  again.SetupValues(false);
  EXPECT_TRUE(again.RegisterFileType()->isChecked());
  again.RegisterFileType()->setChecked(false);
  again.accept();
  EXPECT_FALSE(FileTypesRegistered(Home.Path()));
}

TEST_F(SettingsDialogTest, TheDataLanguageChoice) {
  // 0 stands for a data language that follows the system, any other value is a language ID.
  ASSERT_EQ(Q6().NameLanguage, 0);
  TFormExtras dialog(Shell.Form.get(), Home.Path());
  dialog.SetupValues(false);
  EXPECT_TRUE(dialog.SystemLanguage()->isChecked());
  dialog.EnglishLanguage()->click();
  EXPECT_EQ(dialog.Locales()->LangID(), 1033u);
  // A language chosen in the list leaves the radio buttons alone.
  dialog.Locales()->SetLangID(1036);
  EXPECT_TRUE(dialog.EnglishLanguage()->isChecked());
  dialog.accept();
  // The radio button decides, not the list: the list was moved to 1036, but English stores 1033.
  EXPECT_EQ(Q6().NameLanguage, 1033);
  EXPECT_EQ(CurrentDataLanguageCode(), "EN");

  TFormExtras again(Shell.Form.get(), Home.Path());
  again.SetupValues(false);
  EXPECT_TRUE(again.EnglishLanguage()->isChecked());
  again.SystemLanguage()->click();
  again.accept();
  EXPECT_EQ(Q6().NameLanguage, 0);
  EXPECT_EQ(CurrentDataLanguageCode(), "DE");
}

TEST_F(SettingsDialogTest, WithWindowsOpenTheHeatingValueBasisIsLocked) {
  TFormExtras dialog(Shell.Form.get(), Home.Path());
  dialog.SetupValues(true);
  EXPECT_FALSE(dialog.HeatingValueBox()->isEnabled());
}

TEST_F(SettingsDialogTest, TheHeatingValueColourIsChosenInTheColourDialogAndStoredByOK) {
  TQ6InitFile& settings = Q6().Settings();
  const std::int32_t before = settings.HhvColor();
  // Stored with blue in the high byte and red in the low one, so red 0x12, green 0x34 and blue
  // 0x56 become 0x563412.
  const QColor chosen(0x12, 0x34, 0x56);
  struct TCase {
    const char* Name;
    bool ColourDialogOK;
    bool SettingsOK;
    std::int32_t Stored;  ///< $BBGGRR
  };
  // The order counts: the first two cases must leave the old colour in place, and the third
  // changes it for good, so it has to come last.
  const TCase cases[] = {
      {"colour chosen, settings cancelled", true, false, before},
      {"colour dialog cancelled, settings OK", false, true, before},
      {"colour chosen, settings OK", true, true, 0x563412},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormExtras dialog(Shell.Form.get(), Home.Path());
    dialog.SetupValues(false);
    EXPECT_EQ(dialog.PanelColour(), BgrToQColor(before));
    // Shows that the dialog really opened. Without it, a click that did nothing would skip the
    // checks in the handler unnoticed.
    bool asked = false;
    dialogtest::OnNextDialog<QColorDialog>([&](QColorDialog& colours) {
      asked = true;
      EXPECT_EQ(colours.objectName(), QStringLiteral("cdHHV"));
      EXPECT_EQ(colours.currentColor(), BgrToQColor(before));  // opens on the panel's colour
      colours.setCurrentColor(chosen);
      if (c.ColourDialogOK)
        colours.accept();
      else
        colours.reject();
    });
    dialogtest::Click(dialog.ColourPanel());
    EXPECT_TRUE(asked);
    // The panel takes the chosen colour as soon as the colour dialog is accepted, while the stored
    // setting waits for OK in the settings dialog.
    EXPECT_EQ(dialog.PanelColour(), c.ColourDialogOK ? chosen : BgrToQColor(before));
    if (c.SettingsOK)
      dialog.accept();
    else
      dialog.reject();
    EXPECT_EQ(settings.HhvColor(), c.Stored);
    // Every value shown on the upper heating value takes the stored colour at once.
    EXPECT_EQ(HhvColour(), BgrToQColor(c.Stored));
  }
  // With windows open the colour stays as it is, as the basis does.
  TFormExtras locked(Shell.Form.get(), Home.Path());
  locked.SetupValues(true);
  EXPECT_FALSE(locked.ColourPanel()->isEnabled());
  settings.SetHhvColor(before);
}

TEST_F(SettingsDialogTest, TheHtmlFontIsStoredAtOnceAndTakenByTheNextHtmlView) {
  TQ6InitFile& settings = Q6().Settings();
  // Ends up as the last scalable family that differs from the stored one, so that a change can be
  // seen and no size is bound to a bitmap font.
  QString family;
  for (const QString& name : QFontDatabase::families())
    if (QFontDatabase::isScalable(name) && name != ToQString(settings.HtmlFontName())) family = name;
  ASSERT_FALSE(family.isEmpty()) << "no scalable font besides the current one";
  struct TCase {
    int Points;
    int Stored;  ///< the dialog offers 6 to 14 points
  };
  // Sizes outside the range are moved to its nearer end, 20 to 14 and 4 to 6, while the ends 6 and
  // 14 stay as they are.
  for (const TCase& c : {TCase{12, 12}, TCase{20, 14}, TCase{4, 6}, TCase{6, 6}, TCase{14, 14}}) {
    SCOPED_TRACE(c.Points);
    TFormExtras dialog(Shell.Form.get(), Home.Path());
    dialog.SetupValues(false);
    QString taken;
    dialogtest::OnNextDialog<QFontDialog>([&](QFontDialog& fonts) {
      EXPECT_EQ(fonts.objectName(), QStringLiteral("fdInfo"));
      // Each round stores its size, so the next one opens on it: the round with 20 points starts
      // from 12.
      EXPECT_EQ(fonts.currentFont().pointSize(), settings.HtmlFontSize());
      QFont font(family);
      font.setPointSize(c.Points);
      fonts.setCurrentFont(font);
      // Read back from the font dialog, which may settle on another family name than the one asked
      // for. The later checks compare with this name.
      taken = fonts.currentFont().family();
      fonts.accept();
    });
    dialogtest::Click(dialog.FontButton());
    ASSERT_FALSE(taken.isEmpty());
    // Cancel keeps the font: it was stored when it was chosen.
    dialog.reject();
    EXPECT_EQ(ToQString(settings.HtmlFontName()), taken);
    EXPECT_EQ(settings.HtmlFontSize(), c.Stored);
    EXPECT_EQ(dialog.FontLabel()->text(), QStringLiteral("%1, %2 pt").arg(taken).arg(c.Stored));
    // The next report window shows its page in it.
    TFormHtmlViewer viewer;
    const QFont shown = viewer.Viewer().document()->defaultFont();
    EXPECT_EQ(shown.family(), taken);
    EXPECT_EQ(shown.pointSize(), c.Stored);
  }
  // Cancel in the font dialog stores nothing.
  const std::string name = settings.HtmlFontName();
  TFormExtras dialog(Shell.Form.get(), Home.Path());
  dialogtest::OnNextDialog<QFontDialog>([](QFontDialog& fonts) {
    fonts.setCurrentFont(QFont(QStringLiteral("Sans"), 9));
    fonts.reject();
  });
  dialogtest::Click(dialog.FontButton());
  EXPECT_EQ(settings.HtmlFontName(), name);
}

TEST_F(SettingsDialogTest, TheMenuCommandOpensTheDialogAndScreenshot) {
  // The handler has to close the dialog itself, here with reject, so that trigger below can
  // return.
  dialogtest::OnNextDialog<TFormExtras>([](TFormExtras& dialog) {
    EXPECT_EQ(dialog.Pages()->count(), 5);
    EXPECT_EQ(dialog.Pages()->currentIndex(), 0);
    // QPixmap::save does not create folders, so the target folder is made first.
    QDir().mkpath(QStringLiteral(LIRVO_SCREENSHOT_DIR));
    dialog.grab().save(QStringLiteral(LIRVO_SCREENSHOT_DIR "/settings-dialog.png"));
    dialog.Pages()->setCurrentIndex(1);
    dialog.grab().save(QStringLiteral(LIRVO_SCREENSHOT_DIR "/settings-dialog-information.png"));
    dialog.Pages()->setCurrentIndex(2);
    dialog.grab().save(QStringLiteral(LIRVO_SCREENSHOT_DIR "/settings-dialog-interface.png"));
    dialog.reject();
  });
  QAction* command = Shell.Form->FindAction(QStringLiteral("MnuSettings"));
  ASSERT_TRUE(command->isEnabled());
  command->trigger();
  // "noch nicht" is German for "not yet": no message shown by the command may say that the
  // function is still to come.
  for (const std::string& text : Shell.UI().Texts()) EXPECT_EQ(text.find("noch nicht"), std::string::npos) << text;
}

}  // namespace
}  // namespace lirvo
