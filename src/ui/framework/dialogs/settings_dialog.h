/// The settings dialog "Extras": the calculation switches, the precision,
/// the input basis, the allocation override, display and file options and
/// the registration of the project file types with the desktop.
#ifndef UI_FRAMEWORK_DIALOGS_SETTINGS_DIALOG_H
#define UI_FRAMEWORK_DIALOGS_SETTINGS_DIALOG_H

#include "ui/framework/dialogs/ok_cancel_dialog.h"

#include <QColor>

#include <array>
#include <filesystem>

class QButtonGroup;
class QPushButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QSlider;
class QRadioButton;
class QTabWidget;

namespace lirvo {

class TQ6LocalesComboBox;

/// The dialog edits copies of the values; only OK writes them back, so
/// Cancel changes nothing.
class TFormExtras : public TDlgOKCancel {
  Q_OBJECT

 public:
  /// `mainWindow` (may be null) carries the tool bars "tbFile" and
  /// "PanelLists"; `dataHome` is where file types are registered.
  TFormExtras(QMainWindow* mainWindow, std::filesystem::path dataHome, QWidget* parent = nullptr);

  /// Fills the controls from the current values; with windows open the input
  /// basis cannot change (they show values on the present basis).
  void SetupValues(bool windowsAreOpen);

  QTabWidget* Pages() const { return FPages; }
  QSlider* PrecisionBar() const { return FTrackBar1; }
  QSlider* ListWidthBar() const { return FListWidth; }
  QCheckBox* Switch(int index) const { return FSwitches[static_cast<std::size_t>(index)]; }
  QButtonGroup* HeatingValue() const { return FRgHV; }
  QButtonGroup* Allocation() const { return FRgAllocation; }
  QGroupBox* HeatingValueBox() const { return FHVBox; }
  QCheckBox* FileBar() const { return FCbFile; }
  QCheckBox* ListsBar() const { return FCbLists; }
  QCheckBox* Backup() const { return FCbBackup; }
  QCheckBox* RegisterFileType() const { return FCbRegisterFileType; }
  QCheckBox* Office2007() const { return FCbOffice2007; }
  QCheckBox* DetailedStandardTest() const { return FCbDetailedStandardTest; }
  QLineEdit* StandardDemand() const { return FStdDemand; }
  /// "Anzeigesprache Daten": the system's language, a chosen one, or English.
  QRadioButton* SystemLanguage() const { return FRbSystem; }
  QRadioButton* UserLanguage() const { return FRbUser; }
  QRadioButton* EnglishLanguage() const { return FRbEnglish; }
  TQ6LocalesComboBox* Locales() const { return FCbLocales; }
  /// The colour of values shown on the upper heating value; a click opens
  /// the colour dialog "cdHHV", whose choice the panel takes (OK stores it).
  QPushButton* ColourPanel() const { return FPnlColor; }
  QColor PanelColour() const { return FPanelColour; }
  /// "Schriftart": the font dialog "fdInfo" for the HTML views; a font chosen
  /// there is stored at once, even when the dialog is then cancelled.
  QPushButton* FontButton() const { return FBtnSelFont; }
  /// The font the HTML views take now, beside the button.
  QLabel* FontLabel() const { return FLblFont; }

  /// OK: the calculation is out of date whatever changed; then every value
  /// goes back to where it came from.
  void accept() override;

 protected:
  /// OK needs a standard demand that parses as a number.
  bool OKAllowed() const override;

 private:
  QWidget* NewGlobalPage();
  QWidget* NewInformationPage();
  QWidget* NewUserInterfacePage();
  QWidget* NewPrecisionPage();
  QWidget* NewAllocationPage();
  void Apply();
  /// The data language of the choice; the name library is reloaded only when it changed.
  void ApplyDataLanguage();
  void ShowPanelColour(const QColor& colour);
  void ChooseColour();
  void ChooseFont();
  void ShowHtmlFont();

  QMainWindow* FMainWindow;
  std::filesystem::path FDataHome;
  QTabWidget* FPages;
  std::array<QCheckBox*, 7> FSwitches{};
  QGroupBox* FHVBox = nullptr;
  QButtonGroup* FRgHV = nullptr;
  QButtonGroup* FRgAllocation = nullptr;
  QCheckBox* FCbDetailedStandardTest = nullptr;
  QCheckBox* FCbFile = nullptr;
  QCheckBox* FCbLists = nullptr;
  QCheckBox* FCbBackup = nullptr;
  QCheckBox* FCbRegisterFileType = nullptr;
  QCheckBox* FCbOffice2007 = nullptr;
  QLineEdit* FStdDemand = nullptr;
  QSlider* FListWidth = nullptr;
  QSlider* FTrackBar1 = nullptr;
  QRadioButton* FRbSystem = nullptr;
  QRadioButton* FRbUser = nullptr;
  QRadioButton* FRbEnglish = nullptr;
  TQ6LocalesComboBox* FCbLocales = nullptr;
  QPushButton* FPnlColor = nullptr;
  QColor FPanelColour;
  QPushButton* FBtnSelFont = nullptr;
  QLabel* FLblFont = nullptr;
};

}  // namespace lirvo

#endif
