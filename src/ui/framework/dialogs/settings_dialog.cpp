/*
 * Builds the settings dialog, fills its controls from the program context and its settings, and
 * writes them back on OK. The constructor creates the tab pages and keeps pointers to the controls
 * that the later steps read. It leaves the option controls unset, so SetupValues has to run before
 * the dialog is shown; it checks one button in each radio group, which Apply relies on. OK goes
 * through accept, which tests the standard demand, then calls Apply and last the base class. Q6()
 * is the shared state on both sides, and the font choice writes to it without waiting for OK.
 */
#include "ui/framework/dialogs/settings_dialog.h"

#include "core/context.h"
#include "core/enum_texts.h"
#include "core/enums.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "core/utilities.h"
#include "ui/framework/controls/number_text.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/controls/small_controls.h"
#include "ui/framework/base/file_types.h"
#include "ui/framework/base/shell_services.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/base/html_view_font.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace lirvo {

namespace {

/// The locale id of English, the choice "English" of the data language.
constexpr std::uint32_t kEnglishLocale = 1033;

/// The program-wide calculation switches, in the order of the check boxes.
struct TSwitchRow {
  const char* Name;
  const char* Caption;
  // May be nullptr; NewCheck then sets no tool tip.
  const char* Hint;
  // Pointer to the flag in TQ6Context. SetupValues reads and Apply writes through it, so a new
  // switch needs no code of its own in either.
  bool TQ6Context::*Field;
};

// The row index is also the index into FSwitches, which has seven slots, so a further row needs a
// larger array. The turnover row must stay last, because NewGlobalPage hides the last box. The
// texts stand here untranslated; NewCheck passes them through _ when the boxes are built.
constexpr TSwitchRow kSwitches[] = {
    {"cbMaterial", N_("Bau-Vorleistung"), N_("Sollen die Materialvorleistungen berücksichtigt werden"),
     &TQ6Context::IncludeMaterialInputs},
    {"cbTransport", N_("nichtstationärer Transport"), N_("Einbeziehung von LKW-, Zug- und Schifftransport"),
     &TQ6Context::IncludeTransport},
    {"cbGHG", N_("kompakte Anzeige von Treibhausgasen"),
     N_("Zeige THG-Emissionen in kompakter Form (CO2-Äq., CO2, CH4, N2O)"), &TQ6Context::CompactGHG},
    {"cbAir", N_("kompakte Anzeige von Luftschadstoffen"),
     N_("Zeige Emissionen in die Luft in kompakter Form (SO2-Äq., SO2, NOx, Staub)"), &TQ6Context::CompactAir},
    {"cbPrimary100", N_("Ressourcennutzung = 100%"),
     // xgettext:no-c-format
     N_("Sollen die Wirkungsgrade der Extraktoren auf 100 % gesetzt werden"), &TQ6Context::Resources100},
    {"cbResiduals", N_("behandelte/deponierte Reststoffe werden nicht im Ergebnis berücksichtigt"), nullptr,
     &TQ6Context::ExcludeTreatedResiduals},
    {"cbUseSavedTurnover", N_("Nutze gespeicherte Umsatzdaten?"),
     N_("Sollen die gespeicherten Umsatzdaten genutzt werden, schnelle Ergebnisse (experimentell)"),
     &TQ6Context::UseTurnoverLists},
};

// Caption and hint come in untranslated and are translated here, so callers pass N_ texts. The
// parent owns the box.
QCheckBox* NewCheck(const char* name, const char* caption, QWidget* parent, const char* hint = nullptr) {
  auto* box = new QCheckBox(_(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  if (hint) box->setToolTip(_(hint));
  return box;
}

// The bar is looked up by object name on each call. A missing main window or a name not found
// yields nullptr, so callers must test the result.
QToolBar* BarOf(QMainWindow* window, const char* name) {
  return window ? window->findChild<QToolBar*>(QString::fromLatin1(name)) : nullptr;
}

// Serves the standard demand twice: SetupValues formats the value with it, and its MaxLength caps
// what can be typed.
constexpr TFieldFormat kDemandFormat{false, 6, 10};

/// The sizes the font dialog offers for the HTML views.
constexpr int kLeastFontSize = 6;
constexpr int kLargestFontSize = 14;

}  // namespace

TFormExtras::TFormExtras(QMainWindow* mainWindow, std::filesystem::path dataHome, QWidget* parent)
    : TDlgOKCancel(parent), FMainWindow(mainWindow), FDataHome(std::move(dataHome)), FPages(new QTabWidget(this)) {
  setObjectName(QStringLiteral("FormExtras"));
  setWindowTitle(_("Extras"));
  FPages->setObjectName(QStringLiteral("pcExtras"));
  // The dialog is as wide as its tabs need, in every language: no page hides
  // behind scroll arrows.
  FPages->tabBar()->setUsesScrollButtons(false);
  // A braced initialiser is evaluated from first to last, so the pages are built in the order of
  // the rows, which is the order of the tabs as well.
  const struct {
    QWidget* Page;
    const char* Name;
    const char* Caption;
  } kPages[] = {
      {NewGlobalPage(), "tbGlobal", N_("Globalschalter")},
      {NewInformationPage(), "tsInformation", N_("Informationsanzeige")},
      {NewUserInterfacePage(), "tsUserInterface", N_("Benutzerschnittstelle")},
      {NewPrecisionPage(), "tsPrecision", N_("Genauigkeit")},
      {NewAllocationPage(), "tsAllocation", N_("Allokation")},
  };
  for (const auto& page : kPages) {
    page.Page->setObjectName(QString::fromLatin1(page.Name));
    FPages->addTab(page.Page, _(page.Caption));
  }
  ContentLayout()->addWidget(FPages);
  // FStdDemand exists only once NewUserInterfacePage has run, so this connection has to follow the
  // page table. Each change of the demand text tests again whether OK is allowed.
  connect(FStdDemand, &QLineEdit::textChanged, this, [this] { TestOK(); });
  resize(660, 300);
}

// The switch hidden below is still loaded by SetupValues and stored by Apply, so its present value
// survives an OK.
QWidget* TFormExtras::NewGlobalPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* rules = new QGroupBox(_("Rechenvorschriften"), page);
  rules->setObjectName(QStringLiteral("rgCalculation"));
  auto* rulesLayout = new QVBoxLayout(rules);
  for (std::size_t i = 0; i < std::size(kSwitches); ++i) {
    FSwitches[i] = NewCheck(kSwitches[i].Name, kSwitches[i].Caption, rules, kSwitches[i].Hint);
    rulesLayout->addWidget(FSwitches[i]);
  }
  // Stored turnovers are an experiment the dialog does not offer.
  FSwitches.back()->setVisible(false);
  layout->addWidget(rules);
  FHVBox = new QGroupBox(_("Eingabe Heizwert-abhängiger Größen"), page);
  FHVBox->setObjectName(QStringLiteral("rgHV"));
  auto* hvLayout = new QVBoxLayout(FHVBox);
  FRgHV = new QButtonGroup(this);
  // The ids follow the order of the texts: 0 is the lower heating value, 1 the upper one.
  // SetupValues and Apply rely on these two numbers, so the texts cannot be swapped alone.
  int id = 0;
  for (const char* item : {N_("Eingabe bezogen auf Heizwert (Unterer Heizwert)"),
                           N_("Eingabe bezogen auf Brennwert (Oberer Heizwert)")}) {
    auto* button = new QRadioButton(_(item), FHVBox);
    FRgHV->addButton(button, id++);
    hvLayout->addWidget(button);
  }
  layout->addWidget(FHVBox);
  // The panel shows the colour that marks values on the upper heating value.
  auto* colourRow = new QHBoxLayout;
  FPnlColor = new QPushButton(page);
  FPnlColor->setObjectName(QStringLiteral("pnlColor"));
  FPnlColor->setFixedSize(48, 20);
  FPnlColor->setFlat(true);
  FPnlColor->setAutoFillBackground(true);
  FPnlColor->setToolTip(_("Farbe der Werte, die auf den oberen Heizwert bezogen sind"));
  connect(FPnlColor, &QPushButton::clicked, this, &TFormExtras::ChooseColour);
  colourRow->addWidget(FPnlColor);
  colourRow->addWidget(new QLabel(_("Farbe der Werte, die auf den oberen Heizwert bezogen sind"), page), 1);
  layout->addLayout(colourRow);
  layout->addStretch();
  return page;
}

// FPanelColour is set only here, together with the look of the panel, so the colour shown is the
// one Apply stores.
void TFormExtras::ShowPanelColour(const QColor& colour) {
  FPanelColour = colour;
  QPalette palette = FPnlColor->palette();
  palette.setColor(QPalette::Button, colour);
  palette.setColor(QPalette::Window, colour);
  FPnlColor->setPalette(palette);
  // The selector matches the object name given in NewGlobalPage; under another name the panel
  // would lose this rule. colour.name() has the form #rrggbb, so pure red gives #ff0000.
  FPnlColor->setStyleSheet(QStringLiteral("QPushButton#pnlColor { background-color: %1; border: 1px solid gray; }")
                               .arg(colour.name()));
}

// Starts from the panel's colour. Cancelling leaves the panel as it is, and an accepted colour
// stays in the dialog until Apply stores it.
void TFormExtras::ChooseColour() {
  QColorDialog dialog(FPanelColour, this);
  dialog.setObjectName(QStringLiteral("cdHHV"));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid()) return;
  ShowPanelColour(dialog.selectedColor());
}

void TFormExtras::ChooseFont() {
  QFontDialog dialog(HtmlViewFont(), this);
  dialog.setObjectName(QStringLiteral("fdInfo"));
  dialog.setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::ScalableFonts);
  if (dialog.exec() != QDialog::Accepted) return;
  const QFont chosen = dialog.selectedFont();
  // Stored at once: the HTML views opened from now on take it, whatever
  // becomes of this dialog.
  TQ6InitFile& settings = Q6().Settings();
  settings.SetHtmlFontName(chosen.family().toStdString());
  // pointSize() is -1 for a font sized in pixels; the size already stored is then used. The clamp
  // covers both cases: 20 points become 14, and 4 become 6.
  const int points = chosen.pointSize() > 0 ? chosen.pointSize() : settings.HtmlFontSize();
  settings.SetHtmlFontSize(std::clamp(points, kLeastFontSize, kLargestFontSize));
  ShowHtmlFont();
}

// Asks HtmlViewFont instead of taking the font just picked, so the label shows what the views get
// even where the stored size differs from the picked one.
void TFormExtras::ShowHtmlFont() {
  const QFont font = HtmlViewFont();
  FLblFont->setText(QStringLiteral("%1, %2 pt").arg(font.family()).arg(font.pointSize()));
}

QWidget* TFormExtras::NewInformationPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  FBtnSelFont = new QPushButton(_("Schriftart"), page);
  FBtnSelFont->setObjectName(QStringLiteral("btnSelFont"));
  FBtnSelFont->setToolTip(_("Wähle Schriftart für Informationsanzeige"));
  connect(FBtnSelFont, &QPushButton::clicked, this, &TFormExtras::ChooseFont);
  // Beside the button: the font the HTML views take now.
  FLblFont = new QLabel(page);
  FLblFont->setObjectName(QStringLiteral("lblFont"));
  ShowHtmlFont();
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(FBtnSelFont);
  fontRow->addWidget(FLblFont, 1);
  layout->addLayout(fontRow);
  FCbDetailedStandardTest = NewCheck("cbDetailedStandardTest", N_("Ausführlicher Test der Standards"), page);
  layout->addWidget(FCbDetailedStandardTest);
  layout->addStretch();
  return page;
}

// The grid holds the tool bars, the demand and the file options in rows 0 to 2 on the left. The
// width slider spans these rows on the right, and the language box takes row 3 across both
// columns.
QWidget* TFormExtras::NewUserInterfacePage() {
  auto* page = new QWidget(this);
  auto* layout = new QGridLayout(page);
  auto* language = new QGroupBox(_("Anzeigesprache Daten"), page);
  language->setObjectName(QStringLiteral("gbLanguageData"));
  auto* languageLayout = new QVBoxLayout(language);
  // The three radio buttons exclude each other because they share the group box as parent; no
  // QButtonGroup is needed.
  FRbSystem = new QRadioButton(_("Systemsprache"), language);
  FRbSystem->setObjectName(QStringLiteral("rbSystem"));
  FRbUser = new QRadioButton(_("Nutzer"), language);
  FRbUser->setObjectName(QStringLiteral("rbUser"));
  FRbEnglish = new QRadioButton(_("English"), language);
  FRbEnglish->setObjectName(QStringLiteral("rbEnglish"));
  FCbLocales = new TQ6LocalesComboBox(language);
  FCbLocales->setObjectName(QStringLiteral("cbLocales"));
  for (QWidget* item : std::initializer_list<QWidget*>{FRbSystem, FRbUser, FRbEnglish, FCbLocales})
    languageLayout->addWidget(item);
  // The radio buttons choose the list's language; a language chosen in the
  // list leaves the radio buttons as they are.
  connect(FRbSystem, &QRadioButton::clicked, this, [this] { FCbLocales->SetLangID(0); });
  // A click emits this signal but setChecked does not, so SetupValues has to set the list itself.
  // FRbUser has no such connection: choosing it keeps the language the list has at that moment.
  connect(FRbEnglish, &QRadioButton::clicked, this, [this] { FCbLocales->SetLangID(kEnglishLocale); });
  layout->addWidget(language, 3, 0, 1, 2);

  auto* buttons = new QGroupBox(_("Buttonleisten"), page);
  buttons->setObjectName(QStringLiteral("gbButtons"));
  auto* buttonsLayout = new QVBoxLayout(buttons);
  FCbFile = NewCheck("cbFile", N_("Datei"), buttons);
  FCbLists = NewCheck("cbLists", N_("Daten"), buttons);
  buttonsLayout->addWidget(FCbFile);
  buttonsLayout->addWidget(FCbLists);
  layout->addWidget(buttons, 0, 0);

  auto* demand = new QGroupBox(_("Direktrechnung"), page);
  demand->setObjectName(QStringLiteral("gbDemand"));
  auto* demandLayout = new QHBoxLayout(demand);
  demandLayout->addWidget(new QLabel(_("Standardnachfrage"), demand));
  FStdDemand = new QLineEdit(demand);
  FStdDemand->setObjectName(QStringLiteral("sfStdDemand"));
  FStdDemand->setMaxLength(kDemandFormat.MaxLength);
  demandLayout->addWidget(FStdDemand);
  layout->addWidget(demand, 1, 0);

  auto* width = new QGroupBox(_("Spaltenbreite"), page);
  width->setObjectName(QStringLiteral("gbListWidth"));
  auto* widthLayout = new QHBoxLayout(width);
  FListWidth = new QSlider(Qt::Vertical, width);
  FListWidth->setObjectName(QStringLiteral("tbListWidth"));
  // QSlider moves a value outside its range to the nearest end. A stored width of 100 therefore
  // shows as 150, and OK then stores 150.
  FListWidth->setRange(150, 450);
  FListWidth->setTickInterval(50);
  FListWidth->setTickPosition(QSlider::TicksRight);
  FListWidth->setInvertedAppearance(true);  // 150 at the top, beside its label
  widthLayout->addWidget(FListWidth);
  auto* widthLabels = new QVBoxLayout;
  for (const char* label : {"150", "250", "350"}) widthLabels->addWidget(new QLabel(QString::fromLatin1(label), width));
  widthLayout->addLayout(widthLabels);
  layout->addWidget(width, 0, 1, 3, 1);

  auto* files = new QVBoxLayout;
  FCbBackup = NewCheck("cbBackup", N_("Erzeuge Backup-Dateien"), page);
  FCbRegisterFileType = NewCheck("cbRegisterFileType", N_("Registriere Lirvo Dateiendungen"), page);
  FCbOffice2007 = NewCheck("cbOffice2007", N_("Nutze Office2007 Dateiformat"), page,
                           N_("Nutze xlsx Dateiformat an Stelle von xls"));
  for (QCheckBox* box : {FCbBackup, FCbRegisterFileType, FCbOffice2007}) files->addWidget(box);
  layout->addLayout(files, 2, 0);
  return page;
}

QWidget* TFormExtras::NewPrecisionPage() {
  auto* page = new QWidget(this);
  auto* layout = new QHBoxLayout(page);
  FTrackBar1 = new QSlider(Qt::Vertical, page);
  FTrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  FTrackBar1->setRange(0, 3);
  FTrackBar1->setInvertedAppearance(true);  // position 0 at the top, beside "0,1"
  FTrackBar1->setTickPosition(QSlider::TicksRight);
  FTrackBar1->setToolTip(_("Einstellen der Genauigkeit"));
  layout->addWidget(FTrackBar1);
  auto* labels = new QVBoxLayout;
  // The steps as the interface's language writes decimals.
  for (const char* label : {N_("0,1"), N_("0,01"), N_("0,001"), N_("0,0001")}) labels->addWidget(new QLabel(_(label), page));
  layout->addLayout(labels);
  layout->addStretch();
  return page;
}

QWidget* TFormExtras::NewAllocationPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* box = new QGroupBox(_("Überschreiben der auf Prozessebene eingestellen Allokation"), page);
  box->setObjectName(QStringLiteral("rgAllokation"));
  box->setToolTip(_("Überschreiben der Allokationsmethode erfolgt nur, wenn es auf Prozessebene zugelassen ist und "
                    "die neue Methode anwendbar ist."));
  auto* boxLayout = new QVBoxLayout(box);
  FRgAllocation = new QButtonGroup(this);
  // The index of a text is its button id and, through the casts in SetupValues and Apply, the
  // numeric value of a TAllocation. The texts must therefore keep the order of that enum. With
  // fewer texts than kAllocationCount the remaining entries would be null pointers.
  static constexpr const char* kItems[kAllocationCount] = {
      N_("Kein Überschreiben der gewählten Allokationsvorschrift"),
      N_("Keine Allokation durchführen"),
      N_("Allokation wird über Gutschriften durchgeführt"),
      N_("Allokation wird entsprechend der Masse der Outputs durchgeführt"),
      N_("Allokation wird entsprechend der Energiemenge der Outputs durchgeführt"),
      N_("Allokation wird entsprechend der energetischen Wertigkeit der Outputs durchgeführt"),
      N_("Allokation wird entsprechend des monetären Wertes der Outputs durchgeführt"),
      N_("Allokation nach FW309 (Stromverlust bzw. Carnot)"),
  };
  for (int i = 0; i < kAllocationCount; ++i) {
    auto* button = new QRadioButton(_(kItems[i]), box);
    FRgAllocation->addButton(button, i);
    boxLayout->addWidget(button);
  }
  layout->addWidget(box);
  return page;
}

// The values come from several places: the settings, the flags and the name language of the
// context, the tool bars of the main window and the file type registration. A second call replaces
// unsaved edits with the current values.
void TFormExtras::SetupValues(bool windowsAreOpen) {
  TQ6Context& context = Q6();
  TQ6InitFile& settings = context.Settings();
  // The stored value is two above the slider position: 4 shows at position 2, beside "0,001", and
  // Apply adds the 2 again. Values outside 2 to 5 end up at the nearer end of the slider.
  FTrackBar1->setValue(settings.Stellen() - 2);
  FListWidth->setValue(settings.ListWidth());
  for (std::size_t i = 0; i < std::size(kSwitches); ++i) FSwitches[i]->setChecked(context.*kSwitches[i].Field);
  FCbBackup->setChecked(settings.CreateBackup());
  FCbDetailedStandardTest->setChecked(settings.FullStandardTest());
  FRgHV->button(settings.CalcLHV() ? 0 : 1)->setChecked(true);
  FRgAllocation->button(static_cast<int>(settings.Allocation()))->setChecked(true);
  // isHidden tells whether the bar itself was hidden, whereas isVisible would also be false while
  // the main window is not on the screen. A missing bar counts as off.
  const QToolBar* fileBar = BarOf(FMainWindow, "tbFile");
  const QToolBar* listBar = BarOf(FMainWindow, "PanelLists");
  FCbFile->setChecked(fileBar && !fileBar->isHidden());
  FCbLists->setChecked(listBar && !listBar->isHidden());
  FStdDemand->setText(FieldText(settings.StandardDemand(), kDemandFormat));
  ShowPanelColour(BgrToQColor(settings.HhvColor()));
  // The basis and its colour cannot change while windows show values.
  FHVBox->setEnabled(!windowsAreOpen);
  // Apply reads the enabled state of the box and the panel back, so these lines also decide
  // whether the basis and the colour are stored.
  FPnlColor->setEnabled(!windowsAreOpen);
  FCbOffice2007->setChecked(settings.UseOffce2007());
  // The box follows the registration found for FDataHome, not a stored setting.
  FCbRegisterFileType->setChecked(FileTypesRegistered(FDataHome));
  // Both -1 and 1033 select English and 0 selects the system's language. Any other value is taken
  // as the locale id the user chose, so 1031 checks the user button and selects 1031 in the list.
  switch (context.NameLanguage) {
    case -1:
    case static_cast<int>(kEnglishLocale):
      FRbEnglish->setChecked(true);
      FCbLocales->SetLangID(kEnglishLocale);
      break;
    case 0:
      FRbSystem->setChecked(true);
      FCbLocales->SetLangID(0);
      break;
    default:
      FRbUser->setChecked(true);
      FCbLocales->SetLangID(static_cast<std::uint32_t>(context.NameLanguage));
      break;
  }
  // Setting the demand text above reports a change only if the text differs, so the test is made
  // once more for an unchanged text.
  TestOK();
}

// Uses the same parser as Apply, so a text that passes here yields a value there.
bool TFormExtras::OKAllowed() const { return ParseFieldText(FStdDemand->text()).has_value(); }

// Enter or a direct call can also lead here, so the demand is tested again before Apply
// dereferences it. The early return keeps the dialog open with nothing stored.
void TFormExtras::accept() {
  if (!OKAllowed()) return;
  Apply();
  TDlgOKCancel::accept();
}

// Writes the values back without comparing them with the old ones; only the data language is
// compared first. The controls are the sole source, so SetupValues must have filled them before.
void TFormExtras::Apply() {
  TQ6Context& context = Q6();
  TQ6InitFile& settings = context.Settings();
  // Any switch may change every result, so the balance is redone in any case.
  context.LowerCalcState(TCalcState::OutOfDate);
  settings.SetStellen(FTrackBar1->value() + 2);
  for (std::size_t i = 0; i < std::size(kSwitches); ++i) context.*kSwitches[i].Field = FSwitches[i]->isChecked();
  settings.SetCreateBackup(FCbBackup->isChecked());
  settings.SetFullStandardTest(FCbDetailedStandardTest->isChecked());
  // The box is disabled when SetupValues was told that windows are open; the stored basis then
  // stays untouched. The colour below follows the same rule.
  if (FHVBox->isEnabled()) settings.SetCalcLHV(FRgHV->checkedId() == 0);
  settings.SetListWidth(FListWidth->value());
  // checkedId() would be -1 with no button checked. SetupValues checks one, and the exclusive
  // group keeps one checked from then on.
  settings.SetAllocation(static_cast<TAllocation>(FRgAllocation->checkedId()));
  settings.SetUseOffce2007(FCbOffice2007->isChecked());
  if (FPnlColor->isEnabled()) settings.SetHhvColor(QColorToBgr(FPanelColour));
  if (QToolBar* bar = BarOf(FMainWindow, "tbFile")) bar->setVisible(FCbFile->isChecked());
  if (QToolBar* bar = BarOf(FMainWindow, "PanelLists")) bar->setVisible(FCbLists->isChecked());
  // The dereference relies on accept having tested this same text through OKAllowed.
  settings.SetStandardDemand(*ParseFieldText(FStdDemand->text()));
  ApplyDataLanguage();
  // Registration is requested on each OK, even if the box did not change, with the present path of
  // the program. It comes last: when it throws, the values above are already stored, the message
  // is shown and the dialog still closes.
  try {
    if (FCbRegisterFileType->isChecked())
      RegisterFileTypes(FDataHome, QCoreApplication::applicationFilePath().toStdString());
    else
      UnregisterFileTypes(FDataHome);
  } catch (const std::exception& error) {
    context.UI().ShowMessage(error.what(), TMsgKind::Error);
  }
}

void TFormExtras::ApplyDataLanguage() {
  TQ6Context& context = Q6();
  // The list counts only while neither the system nor the English button is checked. Picking 1033
  // in the list gives the same choice as the English button, so the next SetupValues checks
  // English.
  const int choice = FRbSystem->isChecked()    ? 0
                     : FRbEnglish->isChecked() ? static_cast<int>(kEnglishLocale)
                                               : static_cast<int>(FCbLocales->LangID());
  // A present value of -1 already stands for English: choosing 1033 then is no change, and
  // NameLanguage keeps its -1. Going from 0 to 1031 is a change and loads the names again.
  const bool changed = choice != context.NameLanguage && !(choice == static_cast<int>(kEnglishLocale) &&
                                                           context.NameLanguage == -1);
  if (!changed) return;
  context.NameLanguage = choice;
  // The names of countries and codes follow: the system's language is the
  // user's default locale.
  std::uint32_t library = static_cast<std::uint32_t>(choice);
  // NameLanguage keeps the 0, so the choice goes on following the system; only the library needs
  // an actual locale id.
  if (choice == 0) library = GetUserDefaultLCID();
  if (const auto failure = ChangeDataLanguageTo(library)) context.UI().ShowMessage(failure->Text, TMsgKind::Error);
}

}  // namespace lirvo
