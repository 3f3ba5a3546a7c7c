/*
 * Maps a kind of dialog and the runtime class of a process to the dialog that edits it, and
 * provides the commands that open these dialogs. The commands go through ShowProcessDialog to
 * MakeProcessDialog, which tries the matching table rows in order until a maker accepts the
 * process. Supporting another process class means adding a row, placed before any row of a class
 * it derives from.
 */
#include "ui/editors/dialogs/process_dialog_table.h"

#include "core/context.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "processes/chp.h"
#include "processes/conversion.h"
#include "processes/extraction.h"
#include "processes/pipeline.h"
#include "processes/services.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "ui/editors/dialogs/capacity_dialogs.h"
#include "ui/editors/dialogs/capacity_extraction_chp.h"
#include "ui/editors/dialogs/capacity_money_service.h"
#include "ui/editors/dialogs/capacity_vehicle.h"
#include "ui/editors/dialogs/cost_dialogs.h"
#include "ui/editors/dialogs/resource_inputs_dialog.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"

#include <QDialog>

namespace lirvo {
namespace {

using TDialogMaker = std::unique_ptr<QDialog> (*)(TLirvoObject&, QWidget*);

/// Makes dialog D for a process of class P; nullptr for a process of another class.
template <class D, class P>
std::unique_ptr<QDialog> Make(TLirvoObject& object, QWidget* parent) {
  // The null result is what lets the search in MakeProcessDialog move on to the next row.
  auto* process = dynamic_cast<P*>(&object);
  return process ? std::make_unique<D>(*process, parent) : nullptr;
}

// Each instantiation of Make is a plain function with the same signature, so differing dialog
// classes fit into one constant table.
struct TDialogRow {
  TProcessDialog Dialog;
  TDialogMaker Maker;
};

/// The first row whose process class fits makes the dialog: the more special
/// classes come before the ones they derive from.
constexpr TDialogRow kDialogTable[] = {
    {TProcessDialog::Capacity, &Make<TDlgCapacityVerkehrsmittel, TVerkehrsmittel>},
    {TProcessDialog::Capacity, &Make<TDlgCapacityExtraction, TGewinnung>},
    {TProcessDialog::Capacity, &Make<TDlgCapacityCHP, TQ6CHPProcess>},
    {TProcessDialog::Capacity, &Make<TDlgCapacityPipeline, TPipeline>},
    {TProcessDialog::Capacity, &Make<TDlgCapacityImmat, TImmatTransport>},
    {TProcessDialog::Capacity, &Make<TDlgCapacityMat, TMatTransport>},
    {TProcessDialog::Capacity, &Make<TDlgCapacityMoneyService, TMoneyService>},
    {TProcessDialog::Capacity, &Make<TDlgCapacity, TUmwandlung>},
    {TProcessDialog::Cost, &Make<TDlgCostProcessBase, TGewinnung>},
    {TProcessDialog::Cost, &Make<TDlgCostProcess, TRealProzess>},
    {TProcessDialog::ResourceInputs, &Make<TDlgRessourceInputs, TQ6BasicService>},
};

}  // namespace

// A cost request for a TGewinnung stops at the TDlgCostProcessBase row. Another TRealProzess gets
// nullptr from that maker and is taken by the TDlgCostProcess row after it.
std::unique_ptr<QDialog> MakeProcessDialog(TProcessDialog dialog, TLirvoObject& process, QWidget* parent) {
  for (const TDialogRow& row : kDialogTable) {
    if (row.Dialog != dialog) continue;
    if (std::unique_ptr<QDialog> made = row.Maker(process, parent)) return made;
  }
  return nullptr;
}

void ShowProcessDialog(TProcessDialog dialog, TLirvoObject& process) {
  // The unique_ptr destroys the dialog once exec returns. Qt removes a destroyed child from its
  // parent, so having a parent as well does not lead to a second deletion.
  const std::unique_ptr<QDialog> shown = MakeProcessDialog(dialog, process, DialogParent());
  if (shown) shown->exec();
}

void EditProcessCapacity(TRealProzess& process) { ShowProcessDialog(TProcessDialog::Capacity, process); }

void EditProcessCost(TRealProzess& process) {
  // The extraction is exempted before the input product is asked for, matching its table row,
  // whose dialog has no input price.
  if (!dynamic_cast<TGewinnung*>(&process) && !process.GetInputProduct()) {
    Q6().UI().ShowMessage(Tr("Bitte zunächst Input Produkt wählen"));
    return;
  }
  ShowProcessDialog(TProcessDialog::Cost, process);
}

void SelectProcessInput(TRealProzess& process) {
  // Tests for the same class as the ResourceInputs row of the table, so the dialog is found
  // whenever this branch is taken.
  if (auto* service = dynamic_cast<TQ6BasicService*>(&process))
    ShowProcessDialog(TProcessDialog::ResourceInputs, *service);
  else
    process.SelectInput();
}

}  // namespace lirvo
