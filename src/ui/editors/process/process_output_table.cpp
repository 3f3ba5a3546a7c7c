/*
 * Connects the popup menu of the output table with the setters of a real process. Each command
 * fetches the process anew, gives up when it is gone or is a combined heat and power process, and
 * turns the active row into a co-product index through SelectedCredit. Choices are made through
 * the UI services, and a cancelled one leaves the process as it was. UpdatePopupMenu applies the
 * same conditions to the menu items, but the commands check again because they are public.
 */
#include "ui/editors/process/process_output_table.h"

#include "core/context.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "processes/chp.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "ui/editors/models/process_line_models.h"
#include "ui/editors/models/process_output_model.h"
#include "ui/framework/base/ui_text.h"

#include <QAction>
#include <QHeaderView>

namespace lirvo {
namespace {

// The filter AddCredit hands to the product selection; EditCredit relies on the same two kinds
// when it picks the supplier kind.
bool IsMaterialOrEnergy(const TLirvoObject& object) {
  return dynamic_cast<const TMaterial*>(&object) || dynamic_cast<const TEnergietraeger*>(&object);
}

}  // namespace

TQ6ProcessOutputTable::TQ6ProcessOutputTable(TLirvoRootObject& process, QWidget* parent) : TQ6BasicTable(parent) {
  setObjectName(QStringLiteral("ProcessOutputTable"));
  SetGridModel(std::make_unique<TProcessOutputModel>(process));
  SetCanInsert(false);
  Loaded();
  verticalHeader()->hide();
}

// The cast holds because the constructor installs a TProcessOutputModel; a grid model of another
// type must not be set later.
TProcessOutputModel& TQ6ProcessOutputTable::OutputModel() const {
  return static_cast<TProcessOutputModel&>(Model());
}

TRealProzess* TQ6ProcessOutputTable::Process() const { return OutputModel().Process(); }

// An empty list has no valid index, which is why the commands test CountCredit() before they use
// the result.
int TQ6ProcessOutputTable::SelectedCredit() const { return OutputModel().CreditIndex(ActiveCell().y()); }

void TQ6ProcessOutputTable::BuildPopupMenu() {
  TQ6BasicTable::BuildPopupMenu();
  MnuSelectOutput = AddPopupMenuItem(_("Wähle Erzeugnis"), _("Wahl des Produktes, das vom Prozess geliefert wird"),
                                     "MnuSelectOutput", [this] {
                                       // The callback is looked up at the click, so the owner may
                                       // set it after the table is built; without one the item
                                       // does nothing.
                                       if (OnEditOutput) OnEditOutput();
                                     });
  MnuAddCredit =
      AddPopupMenuItem(_("Einfügen Gutschrift"), _("Einfügen einer Gutschrift"), "MnuAddCredit", [this] { AddCredit(); });
  MnuEditCredit = AddPopupMenuItem(_("Editieren Gutschrift"),
                                   _("Editieren der Gutschrift und des Prozesses, bei dem gutgeschrieben wird"),
                                   "MnuEditCredit", [this] { EditCredit(); });
  MnuDeleteCredit = AddPopupMenuItem(_("Lösche Gutschrift"),
                                     _("Lösche Gutschrift (und Prozess, bei dem gutgeschrieben wird)"),
                                     "MnuDeleteCredit", [this] { DeleteCredit(); });
  MnuDeleteReplacement =
      AddPopupMenuItem(_("Lösche Gutschriftenprozess"), _("Lösche Prozess, bei dem gutgeschrieben wird"),
                       "MnuDeleteReplacement", [this] { DeleteReplacement(); });
}

void TQ6ProcessOutputTable::UpdatePopupMenu() {
  TQ6BasicTable::UpdatePopupMenu();
  const TRealProzess* process = Process();
  // A combined heat and power process has its co-products by its design.
  const bool credits = process && !dynamic_cast<const TQ6CHPProcess*>(process);
  // Row 1 is the direct output and co-products start at row 2. With two co-products, row 1 leaves
  // editing and deleting disabled, while rows 2 and 3 enable them.
  const bool onCredit = credits && ActiveCell().y() > 1 && process->CountCredit() > 0;
  MnuAddCredit->setEnabled(credits);
  MnuEditCredit->setEnabled(onCredit);
  MnuDeleteCredit->setEnabled(onCredit);
  MnuDeleteReplacement->setEnabled(onCredit);
}

void TQ6ProcessOutputTable::AddCredit() {
  TRealProzess* process = Process();
  if (!process || dynamic_cast<TQ6CHPProcess*>(process)) return;
  TLirvoObject* product = nullptr;
  // Leaving the selection without a product ends the command before the process is touched.
  if (!Q6().UI().SelectProduct(&IsMaterialOrEnergy, Tr("Produkt"), product) || !product) return;
  // Setting the product of the entry after the last appends the co-product.
  process->SetCreditProduct(process->CountCredit(), product);
}

// Prepares the choice with the current values of the co-product, lets the user change it and
// writes back after OK. The index is taken once, before the dialog, so both setters work on the
// same entry.
void TQ6ProcessOutputTable::EditCredit() {
  TRealProzess* process = Process();
  if (!process || dynamic_cast<TQ6CHPProcess*>(process) || process->CountCredit() == 0) return;
  const int i = SelectedCredit();
  TLirvoObject* product = process->GetCreditProduct(i);
  if (!product) return;
  TProcessChoice choice;
  // A product that is not a material is treated as an energy carrier, the other kind AddCredit
  // lets in.
  choice.Kind = dynamic_cast<TMaterial*>(product) ? TSupplierKind::Material : TSupplierKind::Energy;
  choice.Product = product;
  choice.Process = process->GetCreditProcess(i);
  // Without a credited process the dialog opens on the first source of the product, if the process
  // belongs to a process collection.
  if (!choice.Process)
    if (const auto* processes = dynamic_cast<const TProcessCollection*>(process->OwnCollection()))
      choice.Process = processes->FirstSourceFor(product);
  choice.WithProduct = true;
  if (Q6().UI().SelectProcess(choice) != TChoiceResult::OK) return;
  process->SetCreditProcess(i, AsProzess(choice.Process));
  // A choice that comes back without a product keeps the old one.
  if (choice.Product) process->SetCreditProduct(i, choice.Product);
}

void TQ6ProcessOutputTable::DeleteCredit() {
  TRealProzess* process = Process();
  if (!process || dynamic_cast<TQ6CHPProcess*>(process) || process->CountCredit() == 0) return;
  process->DeleteCredit(SelectedCredit());
}

// Clears the link to the credited process; the co-product itself stays in the list, unlike with
// DeleteCredit.
void TQ6ProcessOutputTable::DeleteReplacement() {
  TRealProzess* process = Process();
  if (!process || dynamic_cast<TQ6CHPProcess*>(process) || process->CountCredit() == 0) return;
  process->SetCreditProcess(SelectedCredit(), nullptr);
}

}  // namespace lirvo
