/// The display-unit window "Einheiten": one choice of display unit per unit
/// family and the currency with its millions switch; and the currency dialog
/// that lists the currencies and lets the user add, revalue and remove his
/// own. Every choice takes effect at once in every open window.
#ifndef UI_FRAMEWORK_WINDOWS_UNITS_WINDOW_H
#define UI_FRAMEWORK_WINDOWS_UNITS_WINDOW_H

#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/windows/child_window.h"

#include <QDialog>

#include <array>
#include <cstddef>

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class QToolButton;

namespace lirvo {

class TPhysEinheit;
class TWaehrung;

/// The number of unit families the window offers.
inline constexpr std::size_t kUnitsWindowFamilies = 21;

/// The window. It exists at most once (ShowUnits); it reads the families when
/// it is built and writes every choice into them at once.
class TFormUnits : public TQ6Window {
  Q_OBJECT

 public:
  explicit TFormUnits(QWidget* parent = nullptr);

  /// The combo of family `index` (0 = "Energie" … 20 = "Transportarbeit G.").
  QComboBox* FamilyCombo(std::size_t index) const { return FCombos[index]; }
  /// The family of combo `index`. Borrowed.
  static TPhysEinheit& Family(std::size_t index);
  QComboBox* CurrencyCombo() const { return cbCurrency; }
  QCheckBox* UseMio() const { return cbUseMio; }
  QLabel* OneEuro() const { return lblOneEuro; }
  QToolButton* EditButton() const { return sbEdit; }
  QTabWidget* Pages() const { return FPages; }

  /// Fills the currency combo from the currency family and selects its choice.
  void FillCurrencies();
  /// "1 € = %8.4f %s" for the chosen currency.
  void ShowOneEuro();
  /// The currency dialog, then the currencies anew.
  void EditCurrencies();

 private:
  QWidget* NewFamilyPage(std::size_t first, std::size_t last);
  QWidget* NewCurrencyPage();

  QTabWidget* FPages;
  std::array<QComboBox*, kUnitsWindowFamilies> FCombos{};
  QComboBox* cbCurrency = nullptr;
  QCheckBox* cbUseMio = nullptr;
  QLabel* lblOneEuro = nullptr;
  QToolButton* sbEdit = nullptr;
};

/// "1 € = %8.4f %s": the factor of the chosen currency with four decimals
/// (the user's decimal separator) right-aligned in eight characters, then
/// its name.
QString OneEuroText(const TWaehrung& currency);

/// Opens the unit window, or brings the open one to the front (restored when
/// minimised). Answers it.
TFormUnits* ShowUnits();

/// The currencies of the currency family as a grid: row n is the family's
/// entry n, column 1 its rate to the euro as the user entered it (without
/// the millions), column 2 its name; the row of the chosen currency is
/// marked ">". Only the rates of the user's own currencies can change; a
/// rate must be positive.
class TCurrencyGridModel : public TTypedGridModel {
  Q_OBJECT

 public:
  using TTypedGridModel::TTypedGridModel;

  TColType ColType(int col) const override;
  QString ColName(int col) const override;
  QString RowName(int row) const override;
  TCanEdit EditRight(int col, int row) const override;
  bool StoreEdit(int col, int row, const TQ6CellInfo& cell) override;
  /// 16 for the marks, 80 for the rates, 120 for the names.
  int ColWidth(int col) const override;

 protected:
  void FillCell(int col, int row, TQ6CellInfo& cell) const override;
};

/// "Eingabe von Währungen": the currencies in a table; the user's own
/// currencies can be added (the table's insert), revalued and deleted. Every
/// change goes into the currency family at once; there is no Cancel.
class TDlgCurrency : public QDialog {
  Q_OBJECT

 public:
  explicit TDlgCurrency(QWidget* parent = nullptr);

  TQ6Table& Table() const { return *tblCurrency; }
  /// Sets the number of lines to the number of currencies.
  void InitTable();
  /// Asks for the name of a new currency and adds it with the value 1; the
  /// usual symbols "$", "£" and "¥" keep their GUIDs. Answers whether one was added.
  bool InsertCurrency();
  /// Deletes the currency of table row `row` (1 = the euro); the built-in
  /// ones stay with a message. A deleted choice passes to the row above.
  void DeleteCurrency(int row);

 private:
  TQ6Table* tblCurrency;
};

/// Shows the currency dialog modally.
void ShowCurrencyDialog(QWidget* parent = nullptr);

}  // namespace lirvo

#endif
