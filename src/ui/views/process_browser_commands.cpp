// The commands of the process browser's popup menu beyond the list's own.
#include "ui/views/process_browser.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "processes/conversion.h"
#include "processes/credit_swap.h"
#include "ui/framework/ok_cancel_dialog.h"
#include "ui/framework/ui_text.h"
#include "ui/views/selection_dialogs.h"

#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace lirvo {
namespace {

/// Switches the change notices to the windows off for its lifetime.
class TQuietWindows {
 public:
  // Remembers the former state instead of assuming it was on, so a nested use does not switch
  // notices back on too early.
  TQuietWindows() : FWas(Q6().NotifyWindows) { Q6().NotifyWindows = false; }
  ~TQuietWindows() { Q6().NotifyWindows = FWas; }
  // A copy would run the destructor a second time and could restore the flag at the wrong moment.
  TQuietWindows(const TQuietWindows&) = delete;
  TQuietWindows& operator=(const TQuietWindows&) = delete;

 private:
  bool FWas;
};

}  // namespace

// The checks and the dialog come before the copy, so a refusal or a cancel leaves nothing behind.
TLirvoObject* TFormProcessList::DuplicateWithSwappedCredit() {
  auto* original = dynamic_cast<TUmwandlung*>(ActObject());
  if (original == nullptr) return nullptr;
  switch (CheckCreditSwap(*original)) {
    case TCreditSwapCheck::NotOneCredit:
      Q6().UI().ShowMessage(Tr("Kann die Gutschrift, auf die umgeschaltet werden soll, nicht bestimmen"));
      return nullptr;
    case TCreditSwapCheck::UnusableCredit:
      Q6().UI().ShowMessage(Tr("Kann die Gutschrift, auf die umgeschaltet werden soll, nicht benutzen"));
      return nullptr;
    case TCreditSwapCheck::Possible: break;
  }
  TDlgAskInverted dialog(DialogParent());
  dialog.EdtDomName()->setText(ToQString(original->DomName()));
  dialog.EdtEngName()->setText(ToQString(original->EngName()));
  dialog.SetProcessName(ToQString(original->GetName()));
  // Offered only when the original has a credit process at index 0.
  dialog.LblDeleteCreditProcess()->setVisible(original->GetCreditProcess(0) != nullptr);
  if (dialog.exec() != QDialog::Accepted) return nullptr;

  std::unique_ptr<TLirvoObject> copy = original->Duplicate();
  // A borrowed view into `copy`, which keeps ownership, so the early return below also destroys
  // the duplicate.
  auto* duplicate = dynamic_cast<TUmwandlung*>(copy.get());
  if (duplicate == nullptr) return nullptr;
  // Lifts any protection carried over from the original before the new names are set.
  duplicate->SetProtected(false, 0);
  duplicate->SetEngName(dialog.EdtEngName()->text().toStdString());
  duplicate->SetDomName(dialog.EdtDomName()->text().toStdString());
  {
    // One notice for the finished duplicate, not one per value.
    TQuietWindows quiet;
    SwapCredit(*original, *duplicate);
  }
  // Must stand outside the quiet block, or this notice would be suppressed too.
  duplicate->ObjectChanged();
  // Ownership passes to the list here; the caller gets only a borrowed pointer.
  return &AddNewObject(std::move(copy));
}

}  // namespace lirvo
