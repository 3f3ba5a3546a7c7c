/*
 * Holds the one installed workbook implementation and runs the interactive import on top of it.
 * InstallWorkbookExchange has to run before ImportProcessWorkbookFromList, which throws EQ6Error
 * otherwise. The import reads the file, marks the resulting object as changed, makes it active in
 * its collection, reports success and opens the editor, in that order.
 */
#include "core/workbook_exchange.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/translate.h"
#include "core/ui_services.h"

#include <string>

namespace lirvo {

namespace {
std::unique_ptr<IWorkbookExchange>& Installed() {
  // Created on the first call, so an installation during static initialisation already finds it.
  static std::unique_ptr<IWorkbookExchange> exchange;
  return exchange;
}
}  // namespace

// The previous implementation is destroyed here, so a pointer fetched earlier from
// WorkbookExchange must not be used afterwards.
void InstallWorkbookExchange(std::unique_ptr<IWorkbookExchange> exchange) { Installed() = std::move(exchange); }

IWorkbookExchange* WorkbookExchange() { return Installed().get(); }

TLirvoObject* ImportProcessWorkbookFromList(const std::filesystem::path& file) {
  IWorkbookExchange* exchange = WorkbookExchange();
  if (exchange == nullptr) throw EQ6Error("No workbook exchange installed");
  // ImportProcess demands this flag, but a new and an updated object are treated alike below.
  bool isNew = false;
  TLirvoObject* object = nullptr;
  {
    // The braces end the batch before the object is activated and shown, and also when the import
    // throws.
    const TBatchEdit notices;
    object = exchange->ImportProcess(file, isNew);
  }
  if (object == nullptr) return nullptr;
  object->SetModified();
  // A product's own workbook comes back into the product, which becomes the
  // active product; every other workbook is a process's.
  if (auto* own = dynamic_cast<TLirvoCollection*>(object->OwnCollection()))
    own->SetActObject(object);
  else if (TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes))
    processes->SetActObject(object);
  Q6().UI().ShowMessage(Tr("Excel-Daten erfolgreich importiert"));
  object->Edit();
  return object;
}

std::filesystem::path WorkbookSideFile(const std::filesystem::path& workbook, const std::string& suffix) {
  std::filesystem::path side = workbook;
  // Removing the extension and then appending keeps a dot from being inserted: "a.b.xlsx" with
  // "_cd.rtf" gives "a.b_cd.rtf", whereas replace_extension(suffix) would give "a.b._cd.rtf".
  side.replace_extension();
  side += suffix;
  return side;
}

}  // namespace lirvo
