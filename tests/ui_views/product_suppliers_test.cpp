// The suppliers of the product list: which products offer the command, and
// the processes the dialog lists for a product.
#include "ui/views/lists/list_window.h"

#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "processes/mixed_fuels.h"
#include "processes/process.h"
#include "ui/framework/base/shell_services.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/view_windows.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace lirvo {
namespace {

using dialogtest::OnNextDialog;
using shelltest::TStartedShell;

// Each test gets its own started shell on the bundled project with an open product list. The tests
// drive the window directly: they select a product with SetActObject, then read the popup's
// actions or the supplier list.
class ProductSuppliers : public ::testing::Test {
 protected:
  // The German locale matters because a test compares the dialog title with "Lieferanten für". The
  // window kinds are registered here, before SetUp asks the window manager to show one.
  ProductSuppliers() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
  }
  // The body runs before the members are destroyed, so Shell.Form still exists while the child
  // windows close.
  ~ProductSuppliers() override { Shell.Form->CloseAllChildWindows(); }

  // These checks stand here and not in the constructor because a fatal ASSERT needs a function
  // returning void. The cast yields null if the shown window is not a product list.
  void SetUp() override {
    Window = dynamic_cast<TFormProductList*>(WindowManager().Show(TWindowKind::Products));
    ASSERT_NE(Window, nullptr);
    Products = ProjectCollection(TCollectionSlot::Products);
    Processes = ProjectCollection(TCollectionSlot::Processes);
    ASSERT_NE(Processes, nullptr);
  }

  // Scans in collection order and returns null when the project has no product of the type, so
  // callers must check before dereferencing.
  TLirvoObject* FirstOfType(int type) const {
    for (int i = 0; i < Products->Count(); ++i)
      if (IsOfProductType(*Products->Object(i), type)) return Products->Object(i);
    return nullptr;
  }

  // Selects the product before looking at the popup, so the action's state is read for that
  // product. A missing action also returns false, but the EXPECT reports it, so it cannot pass for
  // a disabled command.
  bool SuppliersEnabledFor(TLirvoObject& product) {
    Window->SetActObject(&product);
    QAction* action = Window->PopupMenu()->findChild<QAction*>("ActShowSuppliers");
    EXPECT_NE(action, nullptr);
    return action != nullptr && action->isEnabled();
  }

  TStartedShell Shell;
  TFormProductList* Window = nullptr;
  TLirvoCollection* Products = nullptr;
  TLirvoCollection* Processes = nullptr;
};

TEST_F(ProductSuppliers, OfferedForEnergyCarriersAndMaterialsOnly) {
  struct TCase {
    int Type;
    bool Enabled;
    bool MustExist;  // the bundled project holds such a product
  };
  const TCase cases[] = {
      {kTypeSolidFuels, true, true},      {kTypeLiquidFuels, true, false}, {kTypeGases, true, false},
      {kTypeMaterials, true, true},       {kTypeResources, false, false},  {kTypeAirEmissions, false, false},
      {kTypeResidues, false, false},      {kTypeWaterPollutants, false, false},
  };
  int refusals = 0;  // products seen without the command
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    TLirvoObject* product = FirstOfType(c.Type);
    // An absent type is skipped unless the table demands it: without gases the row passes, without
    // materials it fails.
    if (product == nullptr) {
      EXPECT_FALSE(c.MustExist);
      continue;
    }
    EXPECT_EQ(SuppliersEnabledFor(*product), c.Enabled) << product->GetName();
    if (!c.Enabled) ++refusals;
  }
  // The rows expecting a disabled command all have MustExist false, so they could all be skipped;
  // this count makes sure at least one was really tried.
  EXPECT_GT(refusals, 0) << "no product without suppliers' command was tried";
}

TEST_F(ProductSuppliers, ListsEveryProcessMakingTheProductAndNoOther) {
  // A product some process makes: that process is among its suppliers.
  const TProzess* maker = nullptr;
  // The second loop condition stops the scan at the first process that makes a material.
  for (int i = 0; i < Processes->Count() && maker == nullptr; ++i) {
    const auto* process = dynamic_cast<const TProzess*>(Processes->Object(i));
    if (process != nullptr && process->GetErzeugnis() != nullptr &&
        IsOfProductType(*process->GetErzeugnis(), kTypeMaterials))
      maker = process;
  }
  ASSERT_NE(maker, nullptr);
  TLirvoObject* product = maker->GetErzeugnis();
  Window->SetActObject(product);
  const std::vector<TGUID> suppliers = Window->Suppliers();
  EXPECT_NE(std::find(suppliers.begin(), suppliers.end(), maker->GetGUID()), suppliers.end());
  // The reverse check: each listed GUID must resolve to a process whose product is this very
  // object, compared by pointer.
  for (const TGUID& guid : suppliers) {
    const auto* process = dynamic_cast<const TProzess*>(Processes->GetLirvoObjectByGUID(guid));
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->GetErzeugnis(), product) << process->GetName();
  }

  // The dialog names them in the same order, and closing it opens nothing.
  QStringList listed;
  QString title;
  // The handler is set before ShowSuppliers runs, because title and rows must be copied out while
  // the dialog exists.
  OnNextDialog<QDialog>([&](QDialog& dialog) {
    title = dialog.windowTitle();
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    for (int row = 0; row < list->count(); ++row) listed << list->item(row)->text();
    dialog.reject();
  });
  Window->ShowSuppliers();
  EXPECT_EQ(title, QString("Lieferanten für '%1'").arg(ToQString(product->GetName())));
  QStringList expected;
  // Built in the order of Suppliers(), so the comparison covers order and number as well as names.
  for (const TGUID& guid : suppliers) expected << ToQString(Processes->GetLirvoObjectByGUID(guid)->GetName());
  EXPECT_EQ(listed, expected);

  // A fresh copy of the product is made by no process.
  TLirvoObject& copy = Products->AddObject(product->Duplicate());
  // The list was filled before the copy existed, so it is filled again before the copy is
  // selected.
  Window->FillList();
  Window->SetActObject(&copy);
  // The processes still point to the original, so a product with copied content has no suppliers
  // of its own.
  EXPECT_TRUE(Window->Suppliers().empty());
}

TEST_F(ProductSuppliers, MixedFuelsAreNeitherEditedNorDuplicatedFromTheList) {
  const auto enabled = [&](TLirvoObject& product, const char* name) {
    Window->FillList();
    Window->SetActObject(&product);
    QAction* action = Window->PopupMenu()->findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action != nullptr && action->isEnabled();
  };
  // Both names are set alike, so GetName gives the same text in either language. The collection
  // takes over the object, and the returned reference is used from then on.
  const auto added = [&](std::unique_ptr<TLirvoObject> fuel, const char* name) -> TLirvoObject& {
    fuel->FinishCreation();
    fuel->SetDomName(name);
    fuel->SetEngName(name);
    return Products->AddObject(std::move(fuel));
  };
  TLirvoObject& solid = added(std::make_unique<TSolidFuelMix>(), "Kohlemischung fest");
  TLirvoObject& gas = added(std::make_unique<TGasFuelMix>(), "Gasmischung");
  TLirvoObject* plain = FirstOfType(kTypeSolidFuels);
  ASSERT_NE(plain, nullptr);
  for (const char* name : {"ActEdit", "ActDuplicate"}) {
    EXPECT_FALSE(enabled(solid, name)) << name;
    EXPECT_FALSE(enabled(gas, name)) << name;
    // The ordinary solid fuel is the control: it shows that the two commands are refused for the
    // mixtures and not for every product.
    EXPECT_TRUE(enabled(*plain, name)) << name;
  }
  // Nor renamed, even by their owner: the mixer names them.
  for (TLirvoObject* fuel : {&solid, &gas}) {
    Window->SetActObject(fuel);
    EXPECT_FALSE(Window->CanRename()) << fuel->GetName();
    // The name is copied first, then EditRename is called despite the refusal, to show that the
    // call itself leaves the name alone.
    const std::string name = fuel->GetName();
    Window->EditRename();
    EXPECT_EQ(fuel->GetName(), name);
  }
}

}  // namespace
}  // namespace lirvo
