// From the product list, every product of the bundled project opens in the
// editor window of its kind, once per product; the fuel mixes of the mixers
// are computed and open none.
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/ui_services.h"
#include "ui/editors/editor_windows.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/framework/windows/object_window.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/list_window.h"
#include "ui/views/view_windows.h"
#include "ui_framework/shell_test_support.h"
#include "ui_framework/window_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace lirvo {
namespace {

class ProductEditorsFromTheList : public ::testing::Test {
 protected:
  ProductEditorsFromTheList() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
    RegisterEditorWindows();
    RegisterExchangeCommands();
    Q6().MakerMode = true;  // every product is the user's to edit
    Installed.emplace(UI);  // the Qt interface opens the editors
  }
  ~ProductEditorsFromTheList() override {
    Installed.reset();
    Shell.Form->CloseAllChildWindows();
    windowtest::FlushDeletes();
  }

  shelltest::TStartedShell Shell;
  windowtest::TRecordingQtUI UI;
  std::optional<TScopedUserInterface> Installed;
};

TEST_F(ProductEditorsFromTheList, EveryProductOpensInTheWindowOfItsKind) {
  const std::map<std::string, QString> windows{
      {"TRessource", "FormRessource"}, {"TMaterial", "FormStoff"},          {"TImmateriellerET", "FormImmat"},
      {"TGas", "FormGas"},             {"TFBrennstoff", "FormSolidfuel"},   {"TNichtBrennstoff", "FormNonfuel"},
  };
  auto* list = dynamic_cast<TFormProductList*>(WindowManager().Show(TWindowKind::Products));
  ASSERT_NE(list, nullptr);
  TLirvoCollection* products = ProjectCollection(TCollectionSlot::Products);
  ASSERT_NE(products, nullptr);
  std::map<std::string, int> opened;
  for (int i = 0; i < products->Count(); ++i) {
    auto* product = dynamic_cast<TLirvoObject*>(products->GetObject(i));
    ASSERT_NE(product, nullptr);
    list->SetActObject(product);
    if (list->ActObject() != product) continue;  // not among the rows the list shows
    const std::string cls(product->ClassName());
    list->EditActObject();
    auto* window = dynamic_cast<TQ6RootObjectWindow*>(Q6().UI().FindEditor(product->GetGUID()));
    const auto expected = windows.find(cls);
    if (expected == windows.end()) {
      EXPECT_EQ(window, nullptr) << cls;  // a fuel mix
      continue;
    }
    ASSERT_NE(window, nullptr) << cls << " " << product->GetName();
    EXPECT_EQ(window->objectName(), expected->second) << cls;
    ++opened[cls];
    // The edit command again brings the same window to the front.
    list->SetActObject(product);
    list->EditActObject();
    EXPECT_EQ(Q6().UI().FindEditor(product->GetGUID()), window);
  }
  for (const auto& [cls, name] : windows) EXPECT_GT(opened[cls], 0) << cls;
}

}  // namespace
}  // namespace lirvo
