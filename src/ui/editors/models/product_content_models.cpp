/*
 * Shows and edits two composition tables whose rows come from the constant tables below, which tie
 * each grid row to a component of the fuel. Typed gas shares pass from SetValue to EnterShare,
 * which checks them against the room left and stores share and methane as one change. Typed
 * solid-fuel contents pass from StoreEdit to EnterContent, which asks EditRight whether the cell
 * takes input on the fuel's present edit basis. Both models look their fuel up on each call and
 * refuse edits once it has gone.
 */
#include "ui/editors/models/product_content_models.h"

#include "core/context.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "ui/editors/product/product_controls.h"
#include "ui/framework/controls/number_text.h"
#include "ui/framework/base/ui_text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lirvo {
namespace {

struct TGasRow {
  TContentGas Component;
  const char* Name;
};

/// The gas table's rows: methane first (it is the remainder), hydrogen last.
constexpr std::array<TGasRow, kGasContentCount> kGasRows{{
    {TContentGas::gcCH4, "CH4"},
    {TContentGas::gcC2H6, "C2H6"},
    {TContentGas::gcC2H4, "C2H4"},
    {TContentGas::gcC2H2, "C2H2"},
    {TContentGas::gcC3H8, "C3H8"},
    {TContentGas::gcC3H6, "C3H6"},
    {TContentGas::gcC4Hn, "C4H10n"},
    {TContentGas::gcC4Hi, "C4H10i"},
    {TContentGas::gcC4H8, "C4H8"},
    {TContentGas::gcCO, "CO"},
    {TContentGas::gcCO2, "CO2"},
    {TContentGas::gcN2, "N2"},
    {TContentGas::gcH2S, "H2S"},
    {TContentGas::gcH2, "H2"},
}};

/// A share this much above the room left is still taken (as the room): what
/// the shown digits of the other shares leave over.
constexpr double kShareTolerance = 1e-9;

// Name is a chemical symbol shown as it stands, or a text to be translated when Translated is set;
// RowName picks between the two.
struct TSolidRow {
  TContentSolidFuel Content;
  const char* Name;
  bool Translated;
};

/// The solid-fuel table's rows; the order differs from the record's.
constexpr std::array<TSolidRow, kSolidFuelContentCount> kSolidRows{{
    {TContentSolidFuel::sCC, "C", false},
    {TContentSolidFuel::sCH, "H", false},
    {TContentSolidFuel::sCS, "S", false},
    {TContentSolidFuel::sCO, "O", false},
    {TContentSolidFuel::sCN, "N", false},
    {TContentSolidFuel::sCCl, "Cl", false},
    {TContentSolidFuel::sCF, "F", false},
    {TContentSolidFuel::sCA, N_("Asche"), true},
    {TContentSolidFuel::sCW, N_("Wasser"), true},
}};
// These are grid rows, counted from 1 below the heading, so each lies one above its index in
// kSolidRows: ash has index 7 and row 8. The edit rules compare against these numbers, so
// reordering kSolidRows means changing them as well.
constexpr int kSumRow = 10;
constexpr int kAshRow = 8;
constexpr int kWaterRow = 9;

constexpr std::array<const char*, TSolidFuelContentModel::kCols> kSolidHeadings{
    N_("Gewichts- anteil [%]"), N_("wie geliefert"), N_("wasserfrei"), N_("wasser- und aschefrei")};

// Fixed notation with four decimals, for the room named in the refusal message.
QString ShareText(double value) {
  TFieldFormat format;
  format.Scientific = false;
  format.Decimals = 4;
  return FieldText(value, format);
}

}  // namespace

// ---- TGasContentModel ----

TGasContentModel::TGasContentModel(TLirvoRootObject& gas, QObject* parent)
    : TOneColGridModel(parent), FGas(gas) {
  SetEinheit(UnitVolPercent());
  SetHeaderLeft(_("Gehalt"));
  SetHeaderRight(_("Vol. %"));
  SetScientific(false);
  SetRowLimit(kRows);
  SetShowSum(true);
  Reset();
}

TGas* TGasContentModel::Gas() const { return dynamic_cast<TGas*>(FGas.Get()); }

std::optional<TContentGas> TGasContentModel::ComponentOfRow(int row) {
  // Row 0 is the heading and row 15 the sum, so neither has a component; row 1 is methane and row
  // 14 hydrogen.
  if (row < 1 || row > static_cast<int>(kGasRows.size())) return std::nullopt;
  return kGasRows[static_cast<std::size_t>(row - 1)].Component;
}

bool TGasContentModel::Shows(const TLirvoRootObject& object) const { return &object == FGas.Get(); }

QString TGasContentModel::Name(int row) const {
  if (row < 1 || row > static_cast<int>(kGasRows.size())) return QStringLiteral("??");
  return QString::fromLatin1(kGasRows[static_cast<std::size_t>(row - 1)].Name);
}

double TGasContentModel::Value(int row) const {
  const TGas* gas = Gas();
  const std::optional<TContentGas> gc = ComponentOfRow(row);
  return gas && gc ? gas->GetGasContent(*gc) : 0;
}

bool TGasContentModel::SetValue(int row, double value) {
  const std::optional<TContentGas> gc = ComponentOfRow(row);
  // The heading and the sum row have no component, so the test ends there and nothing is stored.
  return gc && EnterShare(*gc, value);
}

TCanEdit TGasContentModel::ValueEditRight(int row, TCanEdit edit) const {
  // Row 1 is methane because kGasRows lists it first; EnterShare refuses methane as well, for
  // callers that do not come through the grid.
  return row == 1 ? TCanEdit::ce_ReadOnly : edit;
}

bool TGasContentModel::EnterShare(TContentGas gc, double share) {
  TGas* gas = Gas();
  // Methane or a missing gas is turned down silently, unlike the refusals below, which show a
  // message.
  if (gas == nullptr || gc == TContentGas::gcCH4) return false;
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(share >= 0 && share <= 100)) {
    Q6().UI().ShowMessage(_("Ein Anteil muss zwischen 0 und 100 Vol.-Prozent liegen.").toStdString(), TMsgKind::Error);
    return false;
  }
  const double room = gas->GasContentRoom(gc);
  // With a room of 12.5, a share of 12.5000000005 passes and is stored as 12.5, while 12.6 is
  // refused.
  if (share > room + kShareTolerance) {
    // Methane would have to fall below nothing: the entry is refused whole,
    // so that the shares always add up to 100 %.
    const QString name = QString::fromLatin1(GasComponent(gc).PlainName.data(),
                                             static_cast<qsizetype>(GasComponent(gc).PlainName.size()));
    Q6().UI().ShowMessage(
        _("Der Anteil von %1 kann höchstens %2 Vol.-Prozent betragen: mehr lassen die übrigen Bestandteile nicht "
          "zu. "
          "Der bisherige Wert bleibt.")
            .arg(name, ShareText(std::max(room, 0.0)))
            .toStdString(),
        TMsgKind::Error);
    return false;
  }
  // An unchanged share counts as stored but skips the setters, so the gas is not touched for
  // nothing.
  if (share == gas->GetGasContent(gc)) return true;
  return lirvo::StoreEdit([gas, gc, share, room] {
    // The share and methane change together: the windows hear of both at once.
    ChangeMany(*gas, [&] {
      // The min takes off the excess the tolerance let through. Methane is updated second because
      // it is the remainder of the shares as they then stand.
      gas->SetGasContent(gc, std::min(share, room));
      gas->UpdateCH4Gehalt();
    });
  });
}

// ---- TSolidFuelContentModel ----

TSolidFuelContentModel::TSolidFuelContentModel(TLirvoRootObject& fuel, QObject* parent)
    : TTypedGridModel(parent), FFuel(fuel) {
  SetDecimalPlaces(5);
  SetColCount(kCols);
  SetRowLimit(kRows);
  SetShowSum(true);
  Reset();
}

TFBrennstoff* TSolidFuelContentModel::Fuel() const { return dynamic_cast<TFBrennstoff*>(FFuel.Get()); }

std::optional<TContentSolidFuel> TSolidFuelContentModel::ContentOfRow(int row) {
  if (row < 1 || row > static_cast<int>(kSolidRows.size())) return std::nullopt;
  return kSolidRows[static_cast<std::size_t>(row - 1)].Content;
}

std::optional<TEditState> TSolidFuelContentModel::BasisOfCol(int col) {
  switch (col) {
    case 1: return TEditState::es_ar;
    case 2: return TEditState::es_wf;
    case 3: return TEditState::es_waf;
    default: return std::nullopt;
  }
}

// Which cells take input depends on the basis alone, not on a fuel. On es_waf, H to F are typed in
// column 3 but ash and water in column 1; on es_wf, H to ash are typed in column 2 and water in
// column 1. Carbon, in row 1, is writable on no basis, since each range starts at row 2. The
// hidden cells are settled first and are the same for each basis.
TCanEdit TSolidFuelContentModel::EditRightOn(TEditState basis, int col, int row) {
  // Water has no water-free value, neither has ash a water- and ash-free one.
  if ((col == 2 && row == kWaterRow) || (col == 3 && (row == kAshRow || row == kWaterRow))) return TCanEdit::ce_Hidden;
  bool writable = false;
  switch (basis) {
    case TEditState::es_ar: writable = col == 1 && row >= 2 && row <= kWaterRow; break;
    case TEditState::es_wf:
      writable = (col == 2 && row >= 2 && row <= kAshRow) || (col == 1 && row == kWaterRow);
      break;
    case TEditState::es_waf:
      // Ash is left out of the column 3 range, unlike on es_wf, because that cell is hidden; it is
      // typed in column 1 instead.
      writable = (col == 3 && row >= 2 && row < kAshRow) || (col == 1 && (row == kAshRow || row == kWaterRow));
      break;
  }
  return writable ? TCanEdit::ce_ReadWrite : TCanEdit::ce_ReadOnly;
}

TColType TSolidFuelContentModel::ColType(int col) const {
  return col == 0 ? TColType::ct_String : TColType::ct_Fix;
}

QString TSolidFuelContentModel::ColName(int col) const {
  if (col < 0 || col >= kCols) return {};
  return _(kSolidHeadings[static_cast<std::size_t>(col)]);
}

QString TSolidFuelContentModel::RowName(int row) const {
  if (row == kSumRow) return _("Summe");
  if (row < 1 || row > static_cast<int>(kSolidRows.size())) return QString::number(row);
  const TSolidRow& r = kSolidRows[static_cast<std::size_t>(row - 1)];
  return r.Translated ? _(r.Name) : QString::fromLatin1(r.Name);
}

TCanEdit TSolidFuelContentModel::EditRight(int col, int row) const {
  if (row <= 0 || col <= 0) return TCanEdit::ce_ReadOnly;
  if (row == kSumRow) return TCanEdit::ce_ReadOnly;
  const TFBrennstoff* fuel = Fuel();
  // Without a fuel there is no edit basis to judge by, so the whole grid is read-only.
  if (fuel == nullptr) return TCanEdit::ce_ReadOnly;
  return EditRightOn(fuel->EditState(), col, row);
}

bool TSolidFuelContentModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  if (!cell.IsNumber()) return false;
  return EnterContent(col, row, cell.ciFloat);
}

int TSolidFuelContentModel::ColWidth(int col) const { return col == 0 ? 60 : 150; }

bool TSolidFuelContentModel::Shows(const TLirvoRootObject& object) const { return &object == FFuel.Get(); }

void TSolidFuelContentModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  const TFBrennstoff* fuel = Fuel();
  const std::optional<TEditState> basis = BasisOfCol(col);
  // Column 0 has no basis and leaves here, so the row names are not overwritten with a number.
  if (fuel == nullptr || !basis) return;
  if (row == kSumRow) {
    // The sum is asked for without a basis, so the three columns show the same figure.
    cell.ciFloat = fuel->SumContent();
    return;
  }
  if (const std::optional<TContentSolidFuel> sf = ContentOfRow(row)) cell.ciFloat = fuel->GetSfGehaltES(*sf, *basis);
}

bool TSolidFuelContentModel::EnterContent(int col, int row, double value) {
  TFBrennstoff* fuel = Fuel();
  const std::optional<TContentSolidFuel> sf = ContentOfRow(row);
  // ContentOfRow rules out the heading and the sum row. NaN has to be caught here because clamp
  // would let it through.
  if (fuel == nullptr || !sf || EditRight(col, row) != TCanEdit::ce_ReadWrite || std::isnan(value)) return false;
  // Out-of-range input is moved to the nearest limit rather than refused, unlike a gas share: 120
  // becomes 100 and -3 becomes 0.
  const double r = std::clamp(value, 0.0, 100.0);
  // A composition the fuel refuses is reported; the fuel keeps its own.
  return lirvo::StoreEdit([fuel, sf, col, r] {
    // Column 1 uses the setter that takes no basis. For the others BasisOfCol cannot be empty,
    // since EditRight grants input in columns 1 to 3 and nowhere else.
    if (col == 1)
      fuel->SetSfContent(*sf, r);
    else
      fuel->SetSfContentES(*sf, *BasisOfCol(col), r);
  });
}

}  // namespace lirvo
