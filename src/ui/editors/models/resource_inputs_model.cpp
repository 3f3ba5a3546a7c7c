/*
 * Presents the resources of a service as a flat table with one row per resource, a closing sum row
 * and three cumulated figures per resource. Values stay in the service in stored units: data
 * multiplies them by the factor of an energy or mass unit, and setData divides by the same factor
 * before calling the setter. The service is found again by GUID on each call unless it is not the
 * one registered in the project's process collection, in which case the model keeps to the object
 * it was given. Nothing here watches the service, so changes made elsewhere need a call to
 * Refresh.
 */
#include "ui/editors/models/resource_inputs_model.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/unit_table.h"
#include "processes/services.h"
#include "refdata/balance_products.h"
#include "ui/framework/controls/number_text.h"
#include "ui/framework/base/ui_text.h"

#include <QColor>

namespace lirvo {
namespace {

// Indexed by column, so the order must match the cases in Share and setData.
constexpr const char* kHeadings[] = {N_("Ressource"), N_("Kumulierter Energieaufwand"),
                                     N_("Kumulierter Energieverbrauch"), N_("Kumulierter Stoff-Aufwand")};
constexpr TFieldFormat kCellFormat{true, 2, 14};

TLirvoCollection* Processes() { return Q6().ProjectCollections.Get(TCollectionSlot::Processes); }

}  // namespace

TResourceInputsModel::TResourceInputsModel(TQ6BasicService& service, QObject* parent)
    : QAbstractTableModel(parent), FGuid(service.GetGUID()),
      FUnitE(std::make_unique<TEinheit>(UnitEnergy(), &service.LeistungEinheit())),
      FUnitM(std::make_unique<TEinheit>(UnitMass(), &service.LeistungEinheit())) {
  const TLirvoCollection* processes = Processes();
  // The comparison is by address: a service outside the collection, or one whose GUID leads to a
  // different object there, such as the original of a working copy, is used directly. A lookup
  // would miss it or edit the other object.
  if (!processes || processes->GetLirvoObjectByGUID(FGuid) != &service) FLoose = &service;
}

TResourceInputsModel::~TResourceInputsModel() = default;

TQ6BasicService* TResourceInputsModel::Service() const {
  if (FLoose) return FLoose;
  const TLirvoCollection* processes = Processes();
  return processes ? dynamic_cast<TQ6BasicService*>(processes->GetLirvoObjectByGUID(FGuid)) : nullptr;
}

int TResourceInputsModel::Inputs() const {
  const TQ6BasicService* service = Service();
  return service ? service->GetCountRessources() : 0;
}

// The extra row is the sum, so a service without resources still shows one row. A valid parent has
// no children, as Qt expects of a flat table.
int TResourceInputsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Inputs() + 1; }

int TResourceInputsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

double TResourceInputsModel::Share(int row, int column) const {
  const TQ6BasicService* service = Service();
  if (!service) return 0;
  switch (column) {
    case 1: return service->GetResShareKEA(row);
    case 2: return service->GetResShareKEV(row);
    // Stands for column 3; data answers column 0 itself before any share is asked for.
    default: return service->GetResShareKSA(row);
  }
}

double TResourceInputsModel::Sum(int column) const {
  double sum = 0;
  // Adds stored values; data applies the unit factor once to the total.
  for (int row = 0; row < Inputs(); ++row) sum += Share(row, column);
  return sum;
}

QVariant TResourceInputsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row(), column = index.column();
  // Resources fill rows 0 to Inputs() - 1, so with three of them row 3 is the sum.
  const bool sumRow = row == Inputs();
  if (role == Qt::TextAlignmentRole)
    return column == 0 ? QVariant() : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
  if (role == Qt::BackgroundRole && sumRow) return QColor(Qt::lightGray).lighter(115);
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != RawValueRole) return {};
  if (column == 0) {
    if (role == RawValueRole) return {};
    if (sumRow) return _("Summe");
    const TQ6BasicService* service = Service();
    const TRessource* resource = service ? service->GetRessource(row) : nullptr;
    return resource ? ToQString(resource->GetName()) : QString();
  }
  // With a factor of 1000 a stored 0.002 is shown as 2, and a typed 2 is stored as 0.002.
  const double factor = (column == 3 ? *FUnitM : *FUnitE).w();
  const double value = (sumRow ? Sum(column) : Share(row, column)) * factor;
  // Hands out the number before formatting, so that a reader of this role does not get the rounded
  // text.
  if (role == RawValueRole) return value;
  return FieldText(value, kCellFormat);
}

QVariant TResourceInputsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section > 3)
    return QAbstractTableModel::headerData(section, orientation, role);
  if (section == 0) return _(kHeadings[0]);
  const TEinheit& unit = section == 3 ? *FUnitM : *FUnitE;
  return _(kHeadings[section]) + QLatin1Char('\n') + ToQString(unit.BracketName());
}

Qt::ItemFlags TResourceInputsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Names and the sum row stay read-only; setData tests this same flag, so the rule lives in one
  // place.
  if (index.column() > 0 && index.row() < Inputs()) flags |= Qt::ItemIsEditable;
  return flags;
}

bool TResourceInputsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  TQ6BasicService* service = Service();
  if (!service) return false;
  // A double is taken as it is; anything else is parsed as text, which may yield no number.
  const std::optional<double> number = value.typeId() == QMetaType::Double ? std::optional(value.toDouble())
                                                                          : ParseFieldText(value.toString());
  if (!number) return false;  // refused, never read as 0
  const int row = index.row();
  const double stored = *number / (index.column() == 3 ? *FUnitM : *FUnitE).w();
  switch (index.column()) {
    case 1: service->SetResShareKEA(row, stored); break;
    case 2: service->SetResShareKEV(row, stored); break;
    default: service->SetResShareKSA(row, stored); break;
  }
  // The sum cell of the column depends on the edited one, so both must be announced or the view
  // would keep the old total.
  emit dataChanged(index, index);
  const QModelIndex sum = this->index(Inputs(), index.column());
  emit dataChanged(sum, sum);
  return true;
}

void TResourceInputsModel::Refresh() {
  // A full reset makes attached views ask again for the row count as well as the values.
  beginResetModel();
  endResetModel();
}

void TResourceInputsModel::UnitChanged(const TEinheit& unit) {
  // Both units must take up the change before the signals go out, because views may fetch headings
  // and values again at once.
  FUnitE->AskUpdate(&unit);
  FUnitM->AskUpdate(&unit);
  emit headerDataChanged(Qt::Horizontal, 1, 3);
  if (rowCount() > 0) emit dataChanged(index(0, 1), index(rowCount() - 1, 3));
}

}  // namespace lirvo
