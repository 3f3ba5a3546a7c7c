/// The dialogs that name a new model object and choose its kind: the new-name
/// dialog and its product, process, scenario and reference descendants, and
/// the functions that show them and hand back the answer the model expects.
#ifndef UI_FRAMEWORK_DIALOGS_NEW_OBJECT_DIALOGS_H
#define UI_FRAMEWORK_DIALOGS_NEW_OBJECT_DIALOGS_H

#include "core/ui_services.h"
#include "ui/framework/dialogs/new_object_kinds.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace lirvo {

class TQ6LocalesComboBox;

/// "Neuer Name": a prompt, the domestic and the English name and the
/// object's language. OK needs both names.
class TDlgNewName : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgNewName(QWidget* parent = nullptr);

  /// The text above the names.
  void SetPrompt(const QString& prompt);
  /// Selects `localeId` in the language box (0: the user's default) and
  /// remembers it; the domestic name reads from right to left for a
  /// right-to-left language.
  void SetSelectedLocale(std::uint32_t localeId);
  /// Whether the user may choose another language.
  void SetLanguageChoosable(bool choosable);

  std::string DomName() const;
  std::string EngName() const;
  /// The language last chosen (or set).
  std::uint32_t SelectedLocale() const { return FSelectedLocale; }
  /// The number of the chosen kind; 1 for a dialog without kinds.
  virtual int Selected() const { return 1; }

  QLineEdit* EditNewDomestic() const { return FEditNewDomestic; }
  QLineEdit* EditNewEnglish() const { return FEditNewEnglish; }
  TQ6LocalesComboBox* LanguageBox() const { return FCbLang; }

 protected:
  bool OKAllowed() const override;
  /// The product and process dialogs: the prompt "Eingabe eines Namens", no names.
  void SetupForKinds();

 private:
  QLabel* FLblNewName;
  QLineEdit* FEditNewDomestic;
  QLineEdit* FEditNewEnglish;
  TQ6LocalesComboBox* FCbLang;
  std::uint32_t FSelectedLocale = 0;
};

/// A group of radio buttons, one per kind, answering the checked kind's
/// number (0 when none is checked).
class TKindButtons {
 public:
  /// Puts a button per kind into `layout` of `owner`, column by column with
  /// `rowsPerColumn` rows each.
  TKindButtons(QWidget& owner, QGridLayout& layout, std::span<const TNewKindEntry> kinds, int rowsPerColumn);
  QButtonGroup* Group() const { return FGroup; }
  int Checked() const;
  /// Checks the button of `kind`; 0 unchecks every button.
  void Check(int kind);

 private:
  QButtonGroup* FGroup;
};

/// "Neues Produkt einfügen": the names and one of the nine product kinds.
class TDlgNewProduct : public TDlgNewName {
  Q_OBJECT

 public:
  explicit TDlgNewProduct(QWidget* parent = nullptr);
  /// Enables the kinds that fit the calling list and checks the one it asks for.
  void SetFilter(unsigned filter);
  int Selected() const override { return FKinds.Checked(); }
  QButtonGroup* KindButtons() const { return FKinds.Group(); }

 private:
  QGroupBox* FBox;
  TKindButtons FKinds;
};

/// "Neuen Prozess einfügen": the names and one of the nineteen process kinds.
/// A kind whose class the model cannot create now stays disabled; OK also
/// needs a checked kind.
class TDlgNewProcess : public TDlgNewName {
  Q_OBJECT

 public:
  explicit TDlgNewProcess(QWidget* parent = nullptr, TProcessKindAvailable available = {});
  /// Enables the kinds that fit the calling list and checks the first enabled one.
  void SetFilter(unsigned filter);
  int Selected() const override { return FKinds.Checked(); }
  QButtonGroup* KindButtons() const { return FKinds.Group(); }

 protected:
  bool OKAllowed() const override;

 private:
  QFrame* FPanel;
  TKindButtons FKinds;
  TProcessKindAvailable FAvailable;
};

/// "Neues Szenario": the names and the scenario kind in the group "Szenarientyp".
class TDlgNewScenario : public TDlgNewName {
  Q_OBJECT

 public:
  TDlgNewScenario(const std::vector<std::string>& kindTexts, int preselected, QWidget* parent = nullptr);
  /// The index of the chosen entry of "Szenarientyp"; -1 when none.
  int KindIndex() const;
  QButtonGroup* TypeButtons() const { return FGroup; }

 private:
  QButtonGroup* FGroup;
};

/// "Neue Referenz": the names and the reference type.
class TDlgNewReference : public TDlgNewName {
  Q_OBJECT

 public:
  TDlgNewReference(const std::vector<std::string>& typeTexts, int preselected, QWidget* parent = nullptr);
  /// The index of the chosen type entry; -1 when none.
  int TypeIndex() const;
  QComboBox* TypeBox() const { return FCbRefType; }

 private:
  QComboBox* FCbRefType;
};

/// Shows "Neuer Name" with `prompt`; the language box starts at `language`
/// and may be changed only when `languageChoosable` (otherwise `language`
/// comes back as given). nullopt on Cancel.
std::optional<TNewNameAnswer> ExecNewNameDialog(const QString& prompt, bool languageChoosable,
                                                std::uint32_t language);
/// The new-product dialog for `filter`; nullopt on Cancel.
std::optional<TNewProductAnswer> ExecNewProductDialog(int filter);
/// The new-process dialog for `filter`; nullopt on Cancel.
std::optional<TNewProcessAnswer> ExecNewProcessDialog(int filter);
/// The new-scenario dialog offering `kindTexts`; nullopt on Cancel.
std::optional<TNewScenarioAnswer> ExecNewScenarioDialog(const std::vector<std::string>& kindTexts, int preselected);
/// The new-reference dialog offering `typeTexts`; nullopt on Cancel.
std::optional<TNewReferenceAnswer> ExecNewReferenceDialog(const std::vector<std::string>& typeTexts,
                                                          int preselected);

}  // namespace lirvo

#endif
