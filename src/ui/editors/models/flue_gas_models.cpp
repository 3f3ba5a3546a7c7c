#include "ui/editors/models/flue_gas_models.h"

#include "core/unit_table.h"
#include "core/units.h"
#include "processes/filter.h"
#include "refdata/emission_catalogue.h"
#include "ui/editors/models/process_line_models.h"
#include "ui/framework/ui_text.h"

namespace lirvo {

// ---- TFilterFactorsModel ----

TFilterFactorsModel::TFilterFactorsModel(TLirvoRootObject& filter, QObject* parent)
    : TOneColGridModel(parent), FFilter(filter) {
  SetHeaderLeft(_("Abscheidefaktor"));
  SetEinheit(UnitPercent());
  Reset();
}

TFilter* TFilterFactorsModel::Filter() const { return AsFilter(FFilter.Get()); }

TGridModel::TGridShape TFilterFactorsModel::WantedShape() const { return {2, Filter() ? kRows + 1 : 1, false}; }

bool TFilterFactorsModel::Shows(const TLirvoRootObject& object) const { return &object == FFilter.Get(); }

QString TFilterFactorsModel::Name(int row) const { return ToQString(GetEmissionName(EmissionIndex(row))); }

double TFilterFactorsModel::Value(int row) const {
  const TFilter* filter = Filter();
  return filter ? filter->GetFilterAF(EmissionIndex(row)) : 0;
}

bool TFilterFactorsModel::SetValue(int row, double value) {
  TFilter* filter = Filter();
  if (!filter) return false;
  filter->SetFilterAF(EmissionIndex(row), value);
  filter->ObjectChanged();  // the removal setter itself tells nobody
  MarkProcessChanged(*filter);
  return true;
}

}  // namespace lirvo
