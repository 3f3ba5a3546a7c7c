/*
 * Fills a five-column grid from a real process that is looked up afresh through its handle on each
 * call, so once the process has gone the data cells are empty and edits are refused. Cell and
 * StoreEdit are the two directions of one conversion: the shown amount is the process's own amount
 * times CreditFactor, and a typed amount is divided by the same factor before it reaches the
 * process. EditRight decides which amounts may be typed, and StoreEdit asks it again before
 * writing.
 */
#include "ui/editors/models/process_output_model.h"

#include "processes/real_process.h"
#include "refdata/products.h"
#include "ui/editors/models/process_line_models.h"
#include "ui/framework/base/ui_text.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace lirvo {
namespace {

constexpr int kColumns = 5;

/// The unit family of `product`; nullptr for none or another kind of object. Borrowed.
const TPhysEinheit* UnitOf(const TLirvoObject* product) {
  const auto* own = dynamic_cast<const TProdukt*>(product);
  return own ? &own->GetEinheit() : nullptr;
}

}  // namespace

TProcessOutputModel::TProcessOutputModel(TLirvoRootObject& process, QObject* parent)
    : TGridModel(parent), FProcess(process) {
  Reset();
}

TRealProzess* TProcessOutputModel::Process() const { return AsRealProzess(FProcess.Get()); }

TGridModel::TGridShape TProcessOutputModel::WantedShape() const {
  const TRealProzess* process = Process();
  // One row for the heading, one for the direct output and one per co-product: three co-products
  // give five rows. Without a process the heading alone is left.
  return {kColumns, (process ? process->CountCredit() + 1 : 0) + 1, false};
}

bool TProcessOutputModel::Shows(const TLirvoRootObject& object) const { return &object == FProcess.Get(); }

int TProcessOutputModel::CreditIndex(int row) const {
  const TRealProzess* process = Process();
  // Without a process or co-products this is -1 and the outer max lifts the result to 0, so an
  // answer of 0 does not prove that a co-product exists. With three co-products, row 1 gives 0,
  // row 4 gives 2 and row 9 also gives 2.
  const int last = process ? process->CountCredit() - 1 : -1;
  return std::max(0, std::min(row - 2, last));
}

double TProcessOutputModel::CreditFactor(const TRealProzess& process, int i) const {
  const TPhysEinheit* own = UnitOf(process.GetCreditProduct(i));
  const double output = process.ErzeugnisEinheit().w();
  // Falls back to showing the stored amount unchanged; a zero or non-finite output factor would
  // otherwise turn the quotient into infinity or NaN.
  if (!own || output == 0 || !std::isfinite(output)) return 1;
  // With a co-product factor of 1000 and an output factor of 10, a stored 0.5 is shown as 50, and
  // a typed 50 is stored as 0.5 again.
  return own->w() / output;
}

double TProcessOutputModel::ShownCredit(int i) const {
  const TRealProzess* process = Process();
  if (!process || i < 0 || i >= process->CountCredit()) return 0;
  const std::optional<double> amount = process->CoProductPerOutput(i);
  // NaN keeps "no amount can be stated" apart from a real 0; Cell turns it into an empty text.
  return amount ? *amount * CreditFactor(*process, i) : std::numeric_limits<double>::quiet_NaN();
}

QString TProcessOutputModel::ColName(int col) const {
  switch (col) {
    case 0: return _("Outputliste");
    case 1: return _("Produkt");
    case 2: return _("Menge");
    case 3: return _("Einheit");
    case 4: return _("ersetzter Prozess");
    default: return {};
  }
}

QString TProcessOutputModel::RowName(int row) const {
  if (row == 1) return _("Direkter Output");
  return _("Koppelprodukt %d").replace(QLatin1String("%d"), QString::number(row - 1));
}

TQ6CellInfo TProcessOutputModel::Cell(int col, int row) const {
  if (row == 0) return TQ6CellInfo::String(ColName(col));
  if (col == 0) return TQ6CellInfo::String(RowName(row));
  const TRealProzess* process = Process();
  if (!process) return {};
  const QString output = ToQString(process->ErzeugnisEinheit().Name());
  if (row == 1) {
    switch (col) {
      case 1: return TQ6CellInfo::String(ToQString(process->ErzeugnisName()));
      case 2: return TQ6CellInfo::Number(1);
      case 3: return TQ6CellInfo::String(output);
      case 4: return TQ6CellInfo::String(QStringLiteral("-"));
      default: return {};
    }
  }
  const int i = row - 2;
  // A row beyond the present co-products stays empty, so a request made with an older row count
  // does no harm.
  if (i >= process->CountCredit()) return {};
  TLirvoObject* product = process->GetCreditProduct(i);
  switch (col) {
    case 1: return TQ6CellInfo::String(product ? ToQString(product->GetName()) : QString());
    case 2: {
      const double amount = ShownCredit(i);
      return std::isnan(amount) ? TQ6CellInfo::String(QString()) : TQ6CellInfo::Number(amount);
    }
    case 3: {
      const TPhysEinheit* own = UnitOf(product);
      return TQ6CellInfo::String((own ? ToQString(own->Name()) : QString()) + QStringLiteral("/") + output);
    }
    case 4: {
      TProzess* credited = process->GetCreditProcess(i);
      return TQ6CellInfo::String(credited ? ToQString(credited->GetName()) : QString());
    }
    default: return {};
  }
}

TCanEdit TProcessOutputModel::EditRight(int col, int row) const {
  const TRealProzess* process = Process();
  // The range test must stand before CoProductAmountEntered, so that the process is not asked
  // about an index it lacks.
  if (col == 2 && row >= 2 && process && row - 2 < process->CountCredit() && process->CoProductAmountEntered(row - 2))
    return TCanEdit::ce_ReadWrite;
  return TCanEdit::ce_ReadOnly;
}

std::optional<QColor> TProcessOutputModel::Background(int col, int row, TCanEdit edit) const {
  if (edit == TCanEdit::ce_ReadWrite) return QApplication::palette().color(QPalette::Base);
  return TGridModel::Background(col, row, edit);
}

bool TProcessOutputModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  TRealProzess* process = Process();
  // The EditRight check also ensures that row - 2 is an existing co-product when it is used below.
  if (!process || EditRight(col, row) != TCanEdit::ce_ReadWrite || !cell.IsNumber()) return false;
  const int i = row - 2;
  process->SetCreditValue(i, cell.ciFloat / CreditFactor(*process, i));
  return true;
}

int TProcessOutputModel::ColWidth(int col) const {
  static constexpr int kWidths[kColumns] = {140, 280, 80, 80, 280};
  return col >= 0 && col < kColumns ? kWidths[col] : 80;
}

}  // namespace lirvo
