// The generic editor with category on a process of the bundled project: the
// category list offers the process categories that match the process, never
// product categories, selects the process's own, and a choice sets it at once.
#include "ui/editors/object_editor_cat.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "refdata/categories.h"
#include "ui_framework/shell_test_support.h"
#include "ui/framework/controls/object_combo.h"
#include "ui_framework/window_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QTabWidget>

#include <memory>

namespace lirvo {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;
using windowtest::FlushDeletes;

// Finds a process with at least two matching categories and opens the generic editor on it. The
// three pointers are borrowed from the open project and are set anew for each test.
class ObjectEditorCatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Shell.Failure);
    ASSERT_TRUE(Shell.Form->OpenProject(BundledProject().string()));
    Processes = Q6().ProjectCollections.Get(TCollectionSlot::Processes);
    Categories = Q6().ProjectCollections.Get(TCollectionSlot::Categories);
    ASSERT_NE(Processes, nullptr);
    ASSERT_NE(Categories, nullptr);
    // A process in a category that has another category to choose.
    for (int i = 0; i < Processes->Count() && !Process; ++i) {
      // The collection's entry is looked up again by its GUID to get the object, which is then
      // used as a TLirvoObject with a category.
      auto* process = dynamic_cast<TLirvoObject*>(Processes->GetLirvoObjectByGUID(Processes->GetObject(i)->GetGUID()));
      // More than one match is required because the process's own category is offered too; the
      // search for another row in the test relies on there being one.
      if (process && process->GetCategory() && MatchingCategories(*process) > 1) Process = process;
    }
    ASSERT_NE(Process, nullptr) << "no process with a choice of categories in the bundled project";
  }
  void TearDown() override {
    // Closing comes first and the pending deletions are run next, so the windows are gone before
    // the shell they belong to is destroyed.
    Shell.Form->CloseAllChildWindows();
    FlushDeletes();
  }

  int MatchingCategories(const TLirvoObject& object) const {
    int count = 0;
    for (int i = 0; i < Categories->Count(); ++i)
      if (const auto* category = dynamic_cast<const TCategory*>(Categories->GetObject(i)))
        count += category->Matches(object) ? 1 : 0;
    return count;
  }

  // Builds the window directly, without the edit command. The setup sequence runs before the
  // window is shown, and the unique_ptr is released because the shown window is closed with the
  // other child windows in TearDown. The modified mark is cleared last, so it speaks for what the
  // test does afterwards.
  TFormLirvoObjectCat& Open(TLirvoObject& object) {
    std::unique_ptr<TFormLirvoObjectCat> window = TQ6RootObjectWindow::Q6Create<TFormLirvoObjectCat>(object);
    window->RunSetupSequence();
    TFormLirvoObjectCat* shown = window.release();
    ShowChildWindow(shown);
    Processes->SetModified(false);
    return *shown;
  }

  TStartedShell Shell{"de_DE.UTF-8", {}};
  TLirvoCollection* Processes = nullptr;
  TLirvoCollection* Categories = nullptr;
  TLirvoObject* Process = nullptr;
};

TEST_F(ObjectEditorCatTest, OffersTheMatchingCategoriesAndSetsTheChosenOne) {
  TFormLirvoObjectCat& window = Open(*Process);
  TQ6CustomComboBox& combo = *window.cbCategory;
  EXPECT_EQ(window.findChild<QGroupBox*>(QStringLiteral("gbCategory"))->parentWidget(), window.TabSheetMeta);

  // Only process categories that match, no filler; the process's own selected.
  ASSERT_EQ(combo.count(), MatchingCategories(*Process));
  EXPECT_EQ(combo.ActObject(), Process->GetCategory());
  bool productCategoryExists = false;
  for (int i = 0; i < Categories->Count(); ++i)
    if (const auto* category = dynamic_cast<const TCategory*>(Categories->GetObject(i)))
      productCategoryExists = productCategoryExists || !category->IsProcessCategory();
  // Without a product category in the project, the loop below would pass even if the list did not
  // filter them out.
  EXPECT_TRUE(productCategoryExists) << "the check below needs a product category";
  for (int row = 0; row < combo.count(); ++row) {
    // Moving the current index only looks at a row; the process keeps its category.
    combo.setCurrentIndex(row);
    const auto* category = dynamic_cast<const TCategory*>(combo.ActObject());
    ASSERT_NE(category, nullptr) << row;
    EXPECT_TRUE(category->IsProcessCategory()) << row;
  }
  EXPECT_FALSE(Processes->Modified());  // looking changes nothing

  // Choosing another category sets it and marks the collection modified.
  const TLirvoObject* before = Process->GetCategory();
  int other = 0;
  while (combo.Model().ObjectAt(other) == before) ++other;
  combo.setCurrentIndex(other);
  // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is sent by
  // hand to make the choice count.
  emit combo.activated(other);
  EXPECT_EQ(Process->GetCategory(), combo.Model().ObjectAt(other));
  EXPECT_NE(Process->GetCategory(), before);
  EXPECT_TRUE(Processes->Modified());

  Shell.Form->show();
  window.parentWidget()->resize(820, 580);
  window.PageControl->setCurrentWidget(window.TabSheetMeta);
  // Saving a picture does not create missing folders.
  QDir().mkpath(LIRVO_SCREENSHOT_DIR);
  EXPECT_TRUE(window.grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/object-editor-category.png"));
}

}  // namespace
}  // namespace lirvo
