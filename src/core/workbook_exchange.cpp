#include "core/workbook_exchange.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/restore_on_exit.h"
#include "core/translate.h"
#include "core/ui_services.h"

#include <string>

namespace lirvo {

namespace {
std::unique_ptr<IWorkbookExchange>& Installed() {
  static std::unique_ptr<IWorkbookExchange> exchange;
  return exchange;
}
}  // namespace

void InstallWorkbookExchange(std::unique_ptr<IWorkbookExchange> exchange) { Installed() = std::move(exchange); }

IWorkbookExchange* WorkbookExchange() { return Installed().get(); }

TLirvoObject* ImportProcessWorkbookFromList(const std::filesystem::path& file) {
  IWorkbookExchange* exchange = WorkbookExchange();
  if (exchange == nullptr) throw EQ6Error("No workbook exchange installed");
  bool isNew = false;
  TLirvoObject* process = nullptr;
  {
    const TRestoreOnExit notices(Q6().NotifyWindows, false);
    process = exchange->ImportProcess(file, isNew);
  }
  if (process == nullptr) return nullptr;
  process->SetModified();
  if (TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes)) processes->SetActObject(process);
  Q6().UI().ShowMessage(Tr("Excel-Daten erfolgreich importiert"));
  process->Edit();
  return process;
}

std::filesystem::path WorkbookSideFile(const std::filesystem::path& workbook, const std::string& suffix) {
  std::filesystem::path side = workbook;
  side.replace_extension();
  side += suffix;
  return side;
}

}  // namespace lirvo
