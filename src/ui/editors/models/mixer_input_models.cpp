/*
 * Presents a mixer's inputs as grid rows, reading the mixer through its handle on each call and
 * writing edits straight back. Grid rows count from 1 and mixer inputs from 0, so accesses shift
 * by one. The texts, amounts and lengths of the five-column model rely on HasLine having accepted
 * the row; the vehicle model checks for the mixer itself.
 */
#include "ui/editors/models/mixer_input_models.h"

#include "processes/mixer.h"
#include "ui/framework/base/ui_text.h"

namespace lirvo {
namespace {

// An input without a process or transport system gives an empty text.
QString NameOf(const TLirvoObject* object) { return object ? ToQString(object->GetName()) : QString(); }

}  // namespace

// ---- TMixerInputModel ----

TMixerInputModel::TMixerInputModel(TLirvoRootObject& mixer, QObject* parent)
    : TAuxGridModel(false, parent), FMixer(mixer) {
  SetLabels(_("Lieferant"), _("Produkt"));
  Reset();
}

TDispatcher* TMixerInputModel::Mixer() const { return dynamic_cast<TDispatcher*>(FMixer.Get()); }

TGridModel::TGridShape TMixerInputModel::WantedShape() const {
  const TDispatcher* mixer = Mixer();
  // Header and sum row make the two extra rows: three inputs give five rows, with the sum in row
  // 4. Without a mixer these two remain.
  return {kColumns, (mixer ? mixer->AnzahlEingaenge() : 0) + 2, true};
}

bool TMixerInputModel::Shows(const TLirvoRootObject& object) const { return &object == FMixer.Get(); }

// The line methods below dereference Mixer() unchecked, so they may be called only for a row this
// accepts. It excludes the header and the sum row.
bool TMixerInputModel::HasLine(int row) const {
  const TDispatcher* mixer = Mixer();
  return mixer && row >= 1 && row <= mixer->AnzahlEingaenge();
}

QString TMixerInputModel::SupplierText(int row) const { return NameOf(Mixer()->GetNthInputProcess(row - 1)); }

// The product is that of the supplying process, not of the mixer.
QString TMixerInputModel::ProductText(int row) const {
  const TProzess* supplier = Mixer()->GetNthInputProcess(row - 1);
  return supplier ? ToQString(supplier->ErzeugnisName()) : QString();
}

QString TMixerInputModel::TransportText(int row) const { return NameOf(Mixer()->GetTransportSystem(row - 1)); }

double TMixerInputModel::LineAmount(int row) const { return Mixer()->GetInputValue(row - 1); }

double TMixerInputModel::LineLength(int row) const { return Mixer()->GetTransportLength(row - 1); }

bool TMixerInputModel::StoreLineAmount(int row, double value) {
  TDispatcher& mixer = *Mixer();
  mixer.SetInputValue(row - 1, value);
  return true;
}

bool TMixerInputModel::StoreLineLength(int row, double value) {
  TDispatcher& mixer = *Mixer();
  mixer.SetTransportLength(row - 1, value);
  return true;
}

// ---- TVehicleMixerInputModel ----

TVehicleMixerInputModel::TVehicleMixerInputModel(TLirvoRootObject& mixer, QObject* parent)
    : TOneColGridModel(parent), FMixer(mixer) {
  Reset();
}

// An object that is not a TDispatcher gives nullptr too, and is then handled like a missing mixer.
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
  // Keeps the sum row from being written: with three inputs, row 4 would otherwise address input
  // index 3, which does not exist.
  if (!mixer || row < 1 || row > mixer->AnzahlEingaenge()) return false;
  mixer->SetInputValue(row - 1, value);
  return true;
}

}  // namespace lirvo
