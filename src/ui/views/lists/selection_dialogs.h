/// The small modal dialogs with which the reviewed lists set one property on
/// their visible objects (review, location, NACE group, SNAP code, technology
/// status, time reference, allocation, data quality), and the dialog that
/// names a duplicate with swapped credit.
#ifndef UI_VIEWS_LISTS_SELECTION_DIALOGS_H
#define UI_VIEWS_LISTS_SELECTION_DIALOGS_H

#include "core/enums.h"
#include "core/reference_years.h"
#include "refdata/nace.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"

#include <QStringList>

#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace lirvo {

class TQ6Location;
class TQ6Owner;
class TQ6Snap;

/// "Auswahl Review": the reviewer from the owner list and the review status.
class TDlgSelectReview : public TDlgSelectObject {
  Q_OBJECT

 public:
  explicit TDlgSelectReview(QWidget* parent = nullptr);
  /// Selects `reviewer` (none: no entry) and the status `status` (0..3).
  void Setup(const TQ6Owner* reviewer, int status);
  /// The chosen status 0..3.
  int Status() const;
  QRadioButton* StatusButton(int status) const { return FStatus.at(static_cast<std::size_t>(status)); }

 private:
  std::vector<QRadioButton*> FStatus;
};

/// A dialog with one drop-down list filled from a reference tree. OK needs an
/// entry chosen (an editable list can leave none after typing).
class TDlgSelectTreeNode : public TDlgOKCancel {
  Q_OBJECT

 public:
  TDlgSelectTreeNode(const char* name, bool editable, QWidget* parent = nullptr);
  /// Offers `items`, the first one chosen.
  void Fill(TComboItems items);
  /// The row chosen; -1 for none (also after typed text matching no entry).
  int ChosenRow() const;
  /// The node of the chosen row; nullptr for none or a filler entry. Borrowed.
  TQ6HierachicObject* ChosenNode() const;
  QComboBox* Combo() const { return FCombo; }

 protected:
  bool OKAllowed() const override { return ChosenRow() >= 0; }

 private:
  QComboBox* FCombo;
  TTreeChoiceModel* FModel;
};

/// "Auswahl": a radio group "Auswahl" with one button per text.
class TDlgSelect : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgSelect(QWidget* parent = nullptr);
  /// One button per text, the button `checked` checked (the first when out of range).
  void SetOptions(const QStringList& texts, int checked);
  /// The index of the checked button; -1 for none.
  int Checked() const;
  QRadioButton* Button(int index) const { return FButtons.at(static_cast<std::size_t>(index)); }
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }

 private:
  QGroupBox* FGroup;
  std::vector<QRadioButton*> FButtons;
};

/// "Duplikat mit getauschter Gutschrift erzeugen": the two names of the
/// duplicate. OK needs both.
class TDlgAskInverted : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgAskInverted(QWidget* parent = nullptr);
  /// The header "Erzeuge ein Duplikat mit getauschter Gutschrift von '<name>'".
  void SetProcessName(const QString& name);
  QLabel* LblHeader() const { return FLblHeader; }
  QLineEdit* EdtDomName() const { return FEdtDomName; }
  QLineEdit* EdtEngName() const { return FEdtEngName; }
  /// "Der Prozess, bei dem gutgeschrieben wird, wird gelöscht"; the caller
  /// shows it only when the credit has a crediting process.
  QLabel* LblDeleteCreditProcess() const { return FLblDeleteCreditProcess; }

 protected:
  bool OKAllowed() const override;

 private:
  QLabel* FLblHeader;
  QLineEdit* FEdtDomName;
  QLineEdit* FEdtEngName;
  QLabel* FLblDeleteCreditProcess;
};

// Each shows its dialog modally over the main window. The value passed in
// presets the dialog; on OK it receives the choice and the answer is true;
// on Cancel the answer is false and the value stays.

/// "Auswahl Review": `reviewer` becomes the chosen owner entry (nullptr for
/// none), `status` the chosen review status.
bool SelectReview(TQ6Owner*& reviewer, TReviewStatus& status);
/// "Wähle Ortsbezug": the location tree below its root.
bool SelectLocation(TQ6Location*& location);
/// "Wähle Statistik-Gruppe" (or `caption` when not empty): "Alle" gives the
/// all-zero code, another entry its node's code.
bool SelectNace(const QString& caption, TNaceCode& code);
/// "Wähle SNAP Code": the SNAP tree.
bool SelectSnap(TQ6Snap*& snap);
/// "Wähle Technik Status": the four technology states; `status` 0..3.
bool SelectTecStatus(int& status);
/// "Wähle Zeitbezug": "Unbekannt", "vor 1985", 1985..2050.
bool SelectTimeRef(TTimeRef& year);
/// "Auswahl" over the allocation methods in `allowed`, in their order; the
/// first is chosen when `allocation` is not offered. False too when the set is empty.
bool SelectAllocation(TSetAllocation allowed, TAllocation& allocation);
/// "Auswahl" over the five data qualities.
bool SelectDataQuality(TDataQuality& quality);

}  // namespace lirvo

#endif
