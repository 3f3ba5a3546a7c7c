/*
 * Builds the window in which the user picks display units, and the dialog that edits the list of
 * currencies. Both work straight on the shared unit families and keep no copy, so a choice or an
 * edit stands as soon as it is made and closing has nothing to apply. The family pages come from a
 * fixed table of rows; the currency page is built by hand and refilled after the dialog returns.
 * Family entries count from 1 and combo positions from 0, and combos are filled with their signals
 * blocked, so that showing a choice does not write it back.
 */
#include "ui/framework/windows/units_window.h"

#include "core/context.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_constants.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/base/shell_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lirvo {
namespace {

/// One row of the window: caption, combo name and the family it chooses for.
struct TFamilyRow {
  const char* Caption;
  const char* Combo;
  // A function and not a reference, so the family is asked for at each use and not while the
  // static table is initialised.
  TPhysEinheit& (*Family)();
};

// The position in this table is the family's index in FCombos, in Family and in the page ranges
// below. A row put in between shifts the later ones, so kUnitsWindowFamilies and kPages have to
// follow.
const std::array<TFamilyRow, kUnitsWindowFamilies> kFamilyRows{{
    {N_("Energie"), "cb1", &UnitEnergy},
    {N_("Masse"), "cb2", &UnitMass},
    {N_("Fläche"), "cb3", &UnitArea},
    {N_("Länge"), "cb4", &UnitLength},
    {N_("Emissionsfaktor"), "cb5", &UnitEmissionFactor},
    {N_("Massenfaktor"), "cb6", &UnitMassFactor},
    {N_("Massendurchsatz"), "cb7", &UnitMassPower},
    {N_("Leistung für Kosten"), "cb8", &UnitPowerForCosts},
    {N_("Leistung"), "cb9", &UnitPower},
    {N_("Energie für Kosten"), "cb10", &UnitEnergyForCosts},
    {N_("Transportleistung"), "cb11", &UnitTransportPower},
    {N_("Heizwert Gase"), "cb12", &UnitHeatingValueGases},
    {N_("Heizwert Festbrennstoffe"), "cb13", &UnitHeatingValueSolidFuel},
    {N_("Breite"), "cb14", &UnitWidth},
    {N_("spez. Transportarbeit"), "cb15", &UnitTransportConsumptionPerT},
    {N_("Transportarbeit"), "cb16", &UnitTransportConsumption},
    {N_("E-Faktor Transport"), "cb17", &UnitTransportEmission},
    {N_("E-Faktor P-Transport"), "cb18", &UnitTransportEmissionPerson},
    {N_("E-Faktor G-Transport"), "cb19", &UnitTransportEmissionGoods},
    {N_("Transportarbeit P."), "cb20", &UnitPersonTransport},
    {N_("Transportarbeit G."), "cb21", &UnitGoodsTransport},
}};

/// The pages: caption and the rows they hold (first, one past the last).
struct TPageRows {
  const char* Caption;
  std::size_t First;
  std::size_t End;
};
// The ranges have to cover the 21 rows without gap or overlap. End is not included: row 6 is the
// last of the first page and row 7 opens the second. A row left out would get no combo, and
// FamilyCombo would answer nullptr for it.
constexpr std::array<TPageRows, 3> kPages{{
    {N_("Einheiten 1"), 0, 7},
    {N_("Einheiten 2"), 7, 14},
    {N_("Einheiten 3"), 14, 21},
}};

constexpr int kComboWidth = 145;

/// Fills `combo` with the names of the family's entries (entry 1 first) and
/// selects the family's choice, without running the combo's handler.
void FillFamilyCombo(QComboBox& combo, const TPhysEinheit& family) {
  // Clearing and adding move the current index, which would otherwise run the handler and store a
  // passing choice in the family.
  const QSignalBlocker quiet(combo);
  combo.clear();
  for (int n = 1; n <= family.Count(); ++n) combo.addItem(ToQString(family.GetNthName(n)));
  // Entry 3 sits at index 2.
  combo.setCurrentIndex(family.No() - 1);
}

/// The unit window while it is open; it empties itself when the window is
/// deleted, whether before or after the session that opened it.
struct TUnitsWindowHolder {
  QPointer<TFormUnits> Window;
};

// Answers a reference, so that ShowUnits can put a new window into the session's holder.
QPointer<TFormUnits>& UnitsHolder() { return ShellState<TUnitsWindowHolder>().Window; }

// The user currencies that keep a GUID of their own whatever the settings hold.
TGUID CurrencyGuidFor(const std::string& name) {
  // The match is exact: "$" gets its fixed GUID, "US$" a new one.
  if (name == "$") return unitguid::CurrencyDollar;
  if (name == "£") return unitguid::CurrencyPound;
  if (name == "¥") return unitguid::CurrencyYen;
  return Q6().NewGUID();
}

}  // namespace

// ---- The unit window ---------------------------------------------------------------------

TFormUnits::TFormUnits(QWidget* parent) : TQ6Window(parent), FPages(new QTabWidget(this)) {
  setObjectName(QStringLiteral("FormUnits"));
  setWindowTitle(_("Einheiten"));
  // Wide enough for the four page tabs side by side.
  resize(420, 260);
  FPages->setObjectName(QStringLiteral("PageControl1"));
  for (const TPageRows& page : kPages) FPages->addTab(NewFamilyPage(page.First, page.End), _(page.Caption));
  FPages->addTab(NewCurrencyPage(), _("Währung"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(FPages);
}

// Throws std::out_of_range for an index of 21 or more.
TPhysEinheit& TFormUnits::Family(std::size_t index) { return kFamilyRows.at(index).Family(); }

QWidget* TFormUnits::NewFamilyPage(std::size_t first, std::size_t last) {
  auto* page = new QWidget(FPages);
  auto* form = new QFormLayout(page);
  for (std::size_t i = first; i < last; ++i) {
    const TFamilyRow& row = kFamilyRows[i];
    auto* combo = new QComboBox(page);
    combo->setObjectName(QString::fromLatin1(row.Combo));
    combo->setEditable(false);
    combo->setFixedWidth(kComboWidth);
    FillFamilyCombo(*combo, row.Family());
    // The family applies the choice and tells every window at once.
    connect(combo, &QComboBox::currentIndexChanged, this, [&row](int index) {
      // Qt reports -1 when nothing is selected, which is no entry. The captured row belongs to the
      // static table and so outlasts the window.
      if (index >= 0) row.Family().SetNo(index + 1);
    });
    FCombos[i] = combo;
    form->addRow(_(row.Caption), combo);
  }
  return page;
}

QWidget* TFormUnits::NewCurrencyPage() {
  auto* page = new QWidget(FPages);
  auto* layout = new QVBoxLayout(page);
  auto* lead = new QHBoxLayout;
  lead->addWidget(new QLabel(_("Leitwährung"), page));
  lblOneEuro = new QLabel(page);
  lblOneEuro->setObjectName(QStringLiteral("lblOneEuro"));
  lead->addWidget(lblOneEuro);
  lead->addStretch();
  layout->addLayout(lead);

  auto* chosen = new QHBoxLayout;
  chosen->addWidget(new QLabel(_("gewählt"), page));
  cbCurrency = new QComboBox(page);
  cbCurrency->setObjectName(QStringLiteral("cbCurrency"));
  cbCurrency->setFixedWidth(kComboWidth);
  chosen->addWidget(cbCurrency);
  sbEdit = new QToolButton(page);
  sbEdit->setObjectName(QStringLiteral("sbEdit"));
  sbEdit->setText(QStringLiteral("..."));
  sbEdit->setToolTip(_("Editieren der Liste der Währungen"));
  chosen->addWidget(sbEdit);
  chosen->addStretch();
  layout->addLayout(chosen);

  cbUseMio = new QCheckBox(_("Wähle Millionenbeträge"), page);
  cbUseMio->setObjectName(QStringLiteral("cbUseMio"));
  layout->addWidget(cbUseMio);
  auto* note = new QLabel(_("Die Umrechnung in € erfolgt mit den amtlichen Umrechenkursen. Eine Rundung wird nicht "
                            "durchgeführt."),
                          page);
  note->setObjectName(QStringLiteral("lblCurrency"));
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addStretch();

  // Needs cbCurrency and lblOneEuro, so it runs only after both are built.
  FillCurrencies();
  // Set before its handler is attached, so that setting it does not toggle the switch.
  cbUseMio->setChecked(UnitCurrency().UseMio());
  connect(cbUseMio, &QCheckBox::toggled, this, [this] {
    TWaehrung& currency = UnitCurrency();
    // Flips the family's switch without reading the box, which is why the two have to start out
    // equal.
    currency.SetUseMio(!currency.UseMio());
    FillCurrencies();
  });
  connect(cbCurrency, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    UnitCurrency().SetNo(index + 1);
    ShowOneEuro();
  });
  connect(sbEdit, &QToolButton::clicked, this, &TFormUnits::EditCurrencies);
  return page;
}

// The combo's handler does not run during the fill, so the euro line has to be renewed here as
// well.
void TFormUnits::FillCurrencies() {
  FillFamilyCombo(*cbCurrency, UnitCurrency());
  ShowOneEuro();
}

void TFormUnits::ShowOneEuro() { lblOneEuro->setText(OneEuroText(UnitCurrency())); }

void TFormUnits::EditCurrencies() {
  // Returns only once the dialog is closed. Entries may have been added or removed by then, so the
  // combo has to be filled anew before its positions match the family again.
  ShowCurrencyDialog(this);
  FillCurrencies();
}

QString OneEuroText(const TWaehrung& currency) {
  QString factor = QString::number(currency.GetNthValue(currency.No()), 'f', 4);
  factor.replace(QLatin1Char('.'), QLatin1Char(Q6().NumberLocale.DecimalSeparator));
  // The factor is padded on the left to eight characters: 1.5 becomes "1.5000", or "1,5000" with a
  // comma as separator, and gets two spaces in front. The name is inserted last, so a "%1" in it
  // stays as typed.
  return QStringLiteral("1 € = %1 %2").arg(factor, 8).arg(ToQString(currency.GetNthName(currency.No())));
}

TFormUnits* ShowUnits() {
  QPointer<TFormUnits>& holder = UnitsHolder();
  // A window that is already closing still exists, so the holder still points to it. It is let go
  // here and a new one made, as bringing it to the front would show a window about to vanish.
  if (holder && holder->IsClosing()) holder.clear();
  if (!holder) holder = new TFormUnits;  // the MDI area owns it once shown; deleted when it closes
  ShowChildWindow(holder.data());
  return holder.data();
}

// ---- The currency dialog -----------------------------------------------------------------

TColType TCurrencyGridModel::ColType(int col) const { return col == 1 ? TColType::ct_Fix : TColType::ct_String; }

QString TCurrencyGridModel::ColName(int col) const {
  switch (col) {
    case 1: return QStringLiteral("1 € =");
    case 2: return _("Name");
    default: return QString();
  }
}

QString TCurrencyGridModel::RowName(int row) const {
  return row == UnitCurrency().No() ? QStringLiteral(">") : QString();
}

// The built-in entries come first in the family: with 12 of them, row 12 is locked and the rate in
// row 13 is open.
TCanEdit TCurrencyGridModel::EditRight(int col, int row) const {
  // Only the values of the user's own currencies can change.
  return col == 1 && row > UnitCurrency().CountFixed() ? TCanEdit::ce_ReadWrite : TCanEdit::ce_ReadOnly;
}

void TCurrencyGridModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  const TWaehrung& currency = UnitCurrency();
  // A row that is no entry, such as row 0, leaves the cell as it came.
  if (row < 1 || row > currency.Count()) return;
  // The table shows the rates as the user entered them, without the millions.
  if (col == 1) cell.ciFloat = currency.NthEntry(row).Value;
  if (col == 2) cell.ciName = ToQString(currency.NthEntry(row).Entry);
}

// Writes straight into the family. A rate of zero or below is not stored and the old one stays;
// the answer is true all the same.
bool TCurrencyGridModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  TWaehrung& currency = UnitCurrency();
  // The built-in rows refuse changes in the family itself.
  if (col == 1 && cell.ciFloat > 0) currency.SetNthValue(row, cell.ciFloat);
  if (col == 2) currency.SetNthName(row, cell.ciName.toStdString());
  return true;
}

int TCurrencyGridModel::ColWidth(int col) const {
  static constexpr std::array<int, 3> kWidths{16, 80, 120};
  // The range is checked before the cast, since a negative column would turn into a huge index.
  return col >= 0 && col < 3 ? kWidths[static_cast<std::size_t>(col)] : TTypedGridModel::ColWidth(col);
}

TDlgCurrency::TDlgCurrency(QWidget* parent)
    : QDialog(parent), tblCurrency(new TQ6Table(std::make_unique<TCurrencyGridModel>(), this)) {
  setObjectName(QStringLiteral("DlgCurrency"));
  setWindowTitle(_("Eingabe von Währungen"));
  resize(255, 381);
  tblCurrency->setObjectName(QStringLiteral("tblCurrency"));
  tblCurrency->SetColCount(3);
  tblCurrency->SetCanInsert(true);
  tblCurrency->SetCanExport(true);
  tblCurrency->SetCanImport(false);
  tblCurrency->SetCanPaste(false);
  tblCurrency->SetShowSum(false);
  // Both handlers change the family first and then fit the table to it through InitTable, as the
  // rows only mirror the family's entries.
  tblCurrency->OnDoInsert = [this](int, int) { InsertCurrency(); };
  tblCurrency->OnDoDelete = [this](int, int row) { DeleteCurrency(row); };
  tblCurrency->RebuildPopupMenu();

  auto* ok = new QPushButton(_("OK"), this);
  ok->setObjectName(QStringLiteral("BtnOK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tblCurrency, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();
  layout->addLayout(buttons);
  InitTable();
}

void TDlgCurrency::InitTable() {
  // The line count is set by hand, so this has to follow each change in the number of entries.
  tblCurrency->SetActiveLines(UnitCurrency().Count());
  tblCurrency->Redraw();
}

bool TDlgCurrency::InsertCurrency() {
  bool ok = false;
  const QString name = QInputDialog::getText(this, _("Neue Währung"), _("Name"), QLineEdit::Normal, {}, &ok);
  if (!ok) return false;
  TWaehrung& currency = UnitCurrency();
  // Checked after the name was asked for, so a full list is reported only once the input is
  // confirmed.
  if (currency.Count() >= TPhysEinheit::kMaxEntries) {
    Q6().UI().ShowMessage(Tr("Kann keine weitere Währung aufnehmen"));
    return false;
  }
  const std::string text = name.toStdString();
  // The new entry goes to the end, so from here on Count() is its row: after 12 entries it is 13,
  // used for the rate and for the selection.
  currency.AddEntry(text, 1.0, CurrencyGuidFor(text));
  currency.SetNthValue(currency.Count(), 1.0);  // marks the user currencies for saving
  InitTable();
  // Column 1 is the rate, where the 1 is only a starting value.
  tblCurrency->setCurrentIndex(tblCurrency->model()->index(currency.Count(), 1));
  return true;
}

void TDlgCurrency::DeleteCurrency(int row) {
  TWaehrung& currency = UnitCurrency();
  if (row <= currency.CountFixed() || row > currency.Count()) {
    Q6().UI().ShowMessage(Tr("Kann diesen Eintrag nicht löschen"));
    return;
  }
  // Noted before the deletion, after which the row number stands for another entry or for none.
  const bool chosen = currency.No() == row;
  if (!currency.DeleteNthEntry(row)) return;
  // The row lies above CountFixed here, so the row before it is at least the last built-in entry:
  // deleting the chosen row 14 selects 13.
  if (chosen) currency.SetNo(row - 1);
  InitTable();
}

void ShowCurrencyDialog(QWidget* parent) {
  TDlgCurrency dialog(parent ? parent : DialogParent());
  // The result is not looked at, because the edits are in the family already, however the dialog
  // was closed.
  dialog.exec();
}

}  // namespace lirvo
