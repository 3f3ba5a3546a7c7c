#include "ui/editors/models/mixer_input_models.h"

#include "core/lirvo_collection.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/mixer.h"
#include "ui/framework/ui_text.h"

#include <QApplication>
#include <QPalette>

namespace lirvo {
namespace {

const TSimpleUnit& LengthFamily() {
  return UnitTableBuilt() ? static_cast<const TSimpleUnit&>(UnitTable().Family(TUnitFamily::Length)) : UnitDash();
}

QString NameOf(const TLirvoObject* object) { return object ? ToQString(object->GetName()) : QString(); }

enum TMixerColumn { kSupplier, kProduct, kAmount, kTransport, kDistance, kColumns };

}  // namespace

void MarkMixerChanged(TDispatcher& mixer) {
  if (auto* collection = dynamic_cast<TLirvoCollection*>(mixer.OwnCollection())) collection->SetModified(true);
}

// ---- TMixerInputModel ----

TMixerInputModel::TMixerInputModel(TLirvoRootObject& mixer, QObject* parent)
    : TGridModel(parent), FMixer(mixer), FEinheitMenge(&UnitDash()) {
  Reset();
}

TDispatcher* TMixerInputModel::Mixer() const { return dynamic_cast<TDispatcher*>(FMixer.Get()); }

void TMixerInputModel::SetEinheitMenge(const TSimpleUnit& unit) {
  FEinheitMenge = &unit;
  Repaint();
}

void TMixerInputModel::SetScientific(bool scientific) {
  FScientific = scientific;
  Repaint();
}

TGridModel::TGridShape TMixerInputModel::WantedShape() const {
  const TDispatcher* mixer = Mixer();
  return {kColumns, (mixer ? mixer->AnzahlEingaenge() : 0) + 2, true};
}

bool TMixerInputModel::Shows(const TLirvoRootObject& object) const { return &object == FMixer.Get(); }

double TMixerInputModel::ShownAmount(int row) const {
  const TDispatcher* mixer = Mixer();
  return mixer ? mixer->GetInputValue(row - 1) * FEinheitMenge->w() : 0;
}

QString TMixerInputModel::ColName(int col) const {
  switch (col) {
    case kSupplier: return _("Lieferant");
    case kProduct: return _("Produkt");
    case kAmount: return _("Menge %s").replace(QLatin1String("%s"), ToQString(FEinheitMenge->BracketName()));
    case kTransport: return _("Transportmittel");
    case kDistance:
      return _("Transportent- fernung %s").replace(QLatin1String("%s"), ToQString(LengthFamily().BracketName()));
    default: return {};
  }
}

QString TMixerInputModel::RowName(int row) const { return IsSumRow(row) ? _("Summe") : QString::number(row); }

TQ6CellInfo TMixerInputModel::Cell(int col, int row) const {
  if (row == 0) return TQ6CellInfo::String(ColName(col));
  if (IsSumRow(row)) {
    if (col == kSupplier) return TQ6CellInfo::String(_("Summe"));
    if (col != kAmount) return {};
    double sum = 0;
    for (int r = 1; r < row; ++r) sum += ShownAmount(r);
    return TQ6CellInfo::Number(sum);
  }
  const TDispatcher* mixer = Mixer();
  if (!mixer) return col == kAmount || col == kDistance ? TQ6CellInfo::Number(0) : TQ6CellInfo{};
  const int no = row - 1;
  const TProzess* supplier = mixer->GetNthInputProcess(no);
  switch (col) {
    case kSupplier: return TQ6CellInfo::String(NameOf(supplier));
    case kProduct: return TQ6CellInfo::String(supplier ? ToQString(supplier->ErzeugnisName()) : QString());
    case kAmount: return TQ6CellInfo::Number(ShownAmount(row));
    case kTransport: return TQ6CellInfo::String(NameOf(mixer->GetTransportSystem(no)));
    case kDistance: return TQ6CellInfo::Number(mixer->GetTransportLength(no) * LengthFamily().w());
    default: return {};
  }
}

TCanEdit TMixerInputModel::EditRight(int col, int row) const {
  if (row <= 0 || IsSumRow(row) || (col != kAmount && col != kDistance) || !Mixer()) return TCanEdit::ce_ReadOnly;
  return TCanEdit::ce_ReadWrite;
}

std::optional<QColor> TMixerInputModel::Background(int col, int row, TCanEdit edit) const {
  if (edit != TCanEdit::ce_ReadWrite) return TGridModel::Background(col, row, edit);
  return QApplication::palette().color(QPalette::Base);
}

TFieldFormat TMixerInputModel::NumberFormat(int col, TColType /*ct*/) const {
  TFieldFormat format;
  format.Scientific = col == kAmount && FScientific;
  format.Decimals = format.Scientific ? 0 : 4;
  return format;
}

bool TMixerInputModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  TDispatcher* mixer = Mixer();
  if (!mixer || !cell.IsNumber() || row < 1 || row > mixer->AnzahlEingaenge()) return false;
  if (col == kAmount)
    mixer->SetInputValue(row - 1, cell.ciFloat / FEinheitMenge->w());
  else if (col == kDistance)
    mixer->SetTransportLength(row - 1, cell.ciFloat / LengthFamily().w());
  else
    return false;
  MarkMixerChanged(*mixer);
  return true;
}

int TMixerInputModel::ColWidth(int col) const {
  static constexpr int kWidths[] = {280, 140, 80, 280, 80};
  return col >= 0 && col < kColumns ? kWidths[col] : 80;
}

// ---- TVehicleMixerInputModel ----

TVehicleMixerInputModel::TVehicleMixerInputModel(TLirvoRootObject& mixer, QObject* parent)
    : TOneColGridModel(parent), FMixer(mixer) {
  Reset();
}

TDispatcher* TVehicleMixerInputModel::Mixer() const { return dynamic_cast<TDispatcher*>(FMixer.Get()); }

TGridModel::TGridShape TVehicleMixerInputModel::WantedShape() const {
  const TDispatcher* mixer = Mixer();
  return {2, (mixer ? mixer->AnzahlEingaenge() : 0) + 2, true};
}

bool TVehicleMixerInputModel::Shows(const TLirvoRootObject& object) const { return &object == FMixer.Get(); }

QString TVehicleMixerInputModel::Name(int row) const {
  const TDispatcher* mixer = Mixer();
  return mixer ? NameOf(mixer->GetNthInputProcess(row - 1)) : QString();
}

double TVehicleMixerInputModel::Value(int row) const {
  const TDispatcher* mixer = Mixer();
  return mixer ? mixer->GetInputValue(row - 1) : 0;
}

bool TVehicleMixerInputModel::SetValue(int row, double value) {
  TDispatcher* mixer = Mixer();
  if (!mixer || row < 1 || row > mixer->AnzahlEingaenge()) return false;
  mixer->SetInputValue(row - 1, value);
  MarkMixerChanged(*mixer);
  return true;
}

}  // namespace lirvo
