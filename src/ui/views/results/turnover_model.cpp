/*
 * Turns the project's processes into sorted rows and answers the grid's questions about them.
 * Binding stores the scenario's GUID and option count, collects the rows and then sorts them; that
 * order matters, because collecting leaves the rows in collection order and does not reset the
 * view, which sorting does. Names come from the stored rows, while turnovers are fetched from the
 * live process at each request. Scenario and processes are looked up by GUID each time, so a
 * deleted one yields blanks instead of a dangling pointer.
 */
#include "ui/views/results/turnover_model.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/balance.h"
#include "project/result_figures.h"
#include "project/scenario.h"
#include "ui/framework/base/ui_text.h"
#include "ui/views/results/result_grid_models.h"

#include <algorithm>
#include <tuple>

namespace lirvo {

void SortTurnoverItems(std::vector<TTurnoverItem>& items, TTurnoverSort order) {
  // Each case ties two strings, the name twice for Alpha, because the returns of a lambda must
  // share one type. The tuples hold references into the item, so they must not outlive the
  // comparison.
  const auto key = [order](const TTurnoverItem& item) {
    switch (order) {
      case TTurnoverSort::Alpha: return std::tie(item.ProcName, item.ProcName);
      case TTurnoverSort::Product: return std::tie(item.Product, item.ProcName);
      default: return std::tie(item.UnitName, item.ProcName);
    }
  };
  std::stable_sort(items.begin(), items.end(), [&](const TTurnoverItem& a, const TTurnoverItem& b) {
    if (order != TTurnoverSort::Value) return key(a) < key(b);
    // The unit decides first, as amounts in different units cannot be ranked against each other:
    // kg 5, MJ 100, kg 9 become kg 9, kg 5, MJ 100.
    if (a.UnitName != b.UnitName) return a.UnitName < b.UnitName;
    if (a.Turnover != b.Turnover) return a.Turnover > b.Turnover;
    return a.ProcName < b.ProcName;
  });
}

TTurnoverModel::TTurnoverModel(QObject* parent) : TTypedGridModel(parent) { Reset(); }

void TTurnoverModel::Bind(const TScenario* scenario) {
  FScenario = scenario ? scenario->GetGUID() : NullGUID;
  FOptions = scenario ? scenario->CountOptions() : 0;
  FillList();
  Sort(FSort);
}

void TTurnoverModel::Unbind() {
  // FItems and FOptions stay, so the grid keeps its shape and a repaint is enough.
  FScenario = NullGUID;
  Repaint();
}

void TTurnoverModel::FillList() {
  FItems.clear();
  const TProcessCollection* processes = ProjectProcesses();
  // Without an option there would be no first turnover to store as the sort key below.
  if (!processes || FOptions <= 0) return;
  processes->ForEachProcess([&](TProzess& process) {
    const std::vector<double> turnovers = OptionTurnovers(process, FOptions);
    if (!IsListedTurnover(turnovers, process.ErzeugnisEinheit().w(), FMinValue)) return;
    FItems.push_back(
        {process.GetName(), process.ErzeugnisName(), process.ErzeugnisEinheitName(), turnovers[0], process.GetGUID()});
  });
}

void TTurnoverModel::Sort(TTurnoverSort order) {
  FSort = order;
  SortTurnoverItems(FItems, order);
  Reset();
}

void TTurnoverModel::SetHideSmallValues(bool hide) {
  FMinValue = hide ? 1.0 : 0.0;
  // The list is collected anew, not thinned out, so that rows hidden before come back when the
  // filter goes off.
  FillList();
  Sort(TTurnoverSort::Alpha);
}

TScenario* TTurnoverModel::BoundScenario() const {
  if (FScenario.IsNull()) return nullptr;
  const TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  if (!scenarios) return nullptr;
  return dynamic_cast<TScenario*>(scenarios->GetLirvoObjectByGUID(FScenario));
}

bool TTurnoverModel::ShowsValues() const {
  const TScenario* bound = BoundScenario();
  // The option count is compared too: FOptions dates from the binding, and an option added since
  // has no column.
  return bound && bound == TurnoverScenario() && bound->CountOptions() == FOptions;
}

TProzess* TTurnoverModel::RowProcess(int row) const {
  if (row < 1 || row > static_cast<int>(FItems.size())) return nullptr;
  const TProcessCollection* processes = ProjectProcesses();
  if (!processes) return nullptr;
  return dynamic_cast<TProzess*>(processes->GetLirvoObjectByGUID(FItems[static_cast<std::size_t>(row - 1)].Proc));
}

int TTurnoverModel::OptionOf(int col) const {
  // With two options, column 3 gives 1 and column 4 gives 2; column 5 gives 3, which is out of
  // range and becomes 0.
  const int opt = col - kFirstOptionColumn + 1;
  return opt >= 1 && opt <= FOptions ? opt : 0;
}

double TTurnoverModel::CellValue(int col, int row) const {
  const int opt = OptionOf(col);
  TProzess* process = RowProcess(row);
  if (!process || opt == 0) return 0;
  return ShownTurnover(*process, opt, process->ErzeugnisEinheit().w());
}

QString TTurnoverModel::ColName(int col) const {
  switch (col) {
    case 0: return _("Prozess");
    case 1: return _("Produkt");
    case 2: return _("Einheit");
    default: break;
  }
  const TScenario* scenario = BoundScenario();
  const int opt = OptionOf(col);
  if (!scenario || opt == 0) return {};
  return ToQString(scenario->GetOptionName(opt));
}

QString TTurnoverModel::RowName(int row) const {
  if (row < 1 || row > static_cast<int>(FItems.size())) return {};
  return ToQString(FItems[static_cast<std::size_t>(row - 1)].ProcName);
}

TColType TTurnoverModel::ColType(int col) const {
  return col < kFirstOptionColumn ? TColType::ct_String : TColType::ct_Double;
}

TCanEdit TTurnoverModel::EditRight(int /*col*/, int /*row*/) const { return TCanEdit::ce_ReadOnly; }

TFieldFormat TTurnoverModel::NumberFormat(int col, TColType ct) const {
  return ShortNumberFormat(TTypedGridModel::NumberFormat(col, ct));
}

int TTurnoverModel::ColWidth(int col) const {
  switch (col) {
    case 0: return 200;
    case 1: return 120;
    case 2: return 56;  // room for the heading
    default: return TTypedGridModel::ColWidth(col);
  }
}

TGridModel::TGridShape TTurnoverModel::WantedShape() const {
  // One row more than there are items, for the heading: two options and ten processes make 5
  // columns and 11 rows.
  return {kFirstOptionColumn + FOptions, static_cast<int>(FItems.size()) + 1, false};
}

bool TTurnoverModel::Shows(const TLirvoRootObject& object) const {
  const TGUID& guid = object.GetGUID();
  if (guid == FScenario) return true;
  return std::any_of(FItems.begin(), FItems.end(), [&guid](const TTurnoverItem& item) { return item.Proc == guid; });
}

void TTurnoverModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  // A string cell without text stays blank, so the row of a deleted process shows no stale names
  // and no misleading 0.
  if (row < 1 || row > static_cast<int>(FItems.size()) || !RowProcess(row)) {
    cell.ct = TColType::ct_String;
    return;
  }
  const TTurnoverItem& item = FItems[static_cast<std::size_t>(row - 1)];
  if (col == 1) {
    cell.ciName = ToQString(item.Product);
  } else if (col == 2) {
    cell.ciName = ToQString(item.UnitName);
  } else if (!ShowsValues()) {
    cell.ct = TColType::ct_String;  // the turnovers held now are not this scenario's
  } else {
    cell.ciFloat = CellValue(col, row);
  }
}

}  // namespace lirvo
