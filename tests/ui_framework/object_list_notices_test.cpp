// The object list model follows the model's notices: objects that join or
// leave the listed collection gain or lose their row at once, in collection
// order, under QAbstractItemModelTester, with the selection of a view kept;
// only changes made while notices were off wait for Refresh.
#include "core/restore_on_exit.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/controls/object_predicates.h"
#include "selection_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QListView>
#include <QSignalSpy>

namespace lirvo {
namespace {

using namespace selectiontest;

/// The headless answers, with every notice repeated to the model hub as the
/// program's own interface repeats it.
class TRelayingUI : public THeadlessUI {
 public:
  void ObjectChanged(const TLirvoRootObject& object) override {
    THeadlessUI::ObjectChanged(object);
    emit ModelNotices().ObjectChanged(&object);
  }
  void ObjectAdded(const TLirvoList& list, const TLirvoRootObject& object) override {
    THeadlessUI::ObjectAdded(list, object);
    emit ModelNotices().ObjectAdded(&list, &object);
  }
  void ObjectRemoved(const TLirvoList& list, const TLirvoRootObject& object) override {
    THeadlessUI::ObjectRemoved(list, object);
    emit ModelNotices().ObjectRemoved(&list, &object);
  }
  void ProjectReplaced() override {
    THeadlessUI::ProjectReplaced();
    emit ModelNotices().ProjectReplaced();
  }
};

class ObjectListNotices : public ::testing::Test {
 protected:
  projtest::TProjectEnv Env;
  TSelectionProject P = MakeSelectionProject();
  TRelayingUI UI;
  TScopedUserInterface Installed{UI};

  static TLirvoCollection& References() { return *CurrentProject().Collection(TCollectionSlot::References); }

  /// The rows a fresh fill of `model`'s collection by the same filter would have.
  static QStringList FreshRows(TTestObject filter, TFillCombo filler = TFillCombo::fc_Nothing) {
    TQ6ObjectListModel fresh;
    fresh.SetListTyp(TListTyp::lt_References);
    fresh.SetFiller(filler);
    fresh.FillByFilter(filter);
    return RowTexts(fresh);
  }
};

TEST_F(ObjectListNotices, AnAddedObjectGetsItsRowInCollectionOrder) {
  TQ6ObjectListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetListTyp(TListTyp::lt_References);
  model.SetFiller(TFillCombo::fc_Blank);
  model.FillByFilter(&AcceptAnyObject);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  // Inserted between the two references the list holds: the row goes between theirs.
  auto added = std::make_unique<TReference>();
  added->FinishCreation();
  added->SetGUID(TestGUID(0x52454645, 7));
  added->SetDomName("Mitte");
  TLirvoRootObject& mitte = References().Insert(1, std::move(added));

  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);  // after the filler and "Handbuch"
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(RowTexts(model), FreshRows(&AcceptAnyObject, TFillCombo::fc_Blank));
  EXPECT_EQ(model.ObjectAt(2), &mitte);
  // The notice was all there was to follow: nothing left to catch up.
  EXPECT_FALSE(model.Refresh());
}

TEST_F(ObjectListNotices, ARemovedObjectLosesItsRowAndTheViewKeepsItsSelection) {
  TQ6ObjectListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetListTyp(TListTyp::lt_References);
  model.FillByFilter(&AcceptAnyObject);
  auto& nachtrag = projtest::AddTo<TReference>(TCollectionSlot::References, "Nachtrag", TestGUID(0x52454645, 9));
  QListView view;
  view.setModel(&model);
  view.setCurrentIndex(model.index(model.RowOf(nachtrag.GetGUID())));
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

  (void)References().DeleteObject(P.Handbuch);

  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
  EXPECT_EQ(RowTexts(model), FreshRows(&AcceptAnyObject));
  EXPECT_EQ(model.ObjectAt(view.currentIndex().row()), &nachtrag);
  EXPECT_FALSE(model.Refresh());  // the removal was followed, its new stamp too
}

TEST_F(ObjectListNotices, AnObjectTheFilterRefusesGetsNoRow) {
  TQ6ObjectListModel model;
  model.SetListTyp(TListTyp::lt_References);
  model.FillByFilter(&IsProjectReference);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  auto& text = projtest::AddTo<TReference>(TCollectionSlot::References, "Anhang", TestGUID(0x52454645, 10));
  text.SetRefType(TRefType::rtText);
  EXPECT_EQ(inserted.count(), 0);
  EXPECT_EQ(model.RowOf(text.GetGUID()), -1);
  EXPECT_FALSE(model.Refresh());
}

TEST_F(ObjectListNotices, ChangesWhileNoticesAreOffWaitForRefresh) {
  TQ6CustomComboBox combo;
  combo.SetListTyp(TListTyp::lt_References);
  combo.SetFilter(&AcceptAnyObject);
  combo.SetActObject(P.Vorprojekt);
  {
    const TBatchEdit quiet;
    projtest::AddTo<TReference>(TCollectionSlot::References, "Still", TestGUID(0x52454645, 11));
  }
  EXPECT_EQ(combo.count(), 2);
  // Opening the list catches up and keeps the choice.
  combo.showPopup();
  combo.hidePopup();
  EXPECT_EQ(RowTexts(*combo.model()), FreshRows(&AcceptAnyObject));
  EXPECT_EQ(combo.ActObject(), P.Vorprojekt);
}

TEST_F(ObjectListNotices, ARowAddedOneByOneGoesWithItsObject) {
  TQ6ObjectListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetListTyp(TListTyp::lt_References);
  model.FillByFilter(&AcceptAnyObject);
  model.AddObject(*P.Kies);  // a product in a list of references
  ASSERT_EQ(model.rowCount(), 3);
  (void)CurrentProject().Collection(TCollectionSlot::Products)->DeleteObject(P.Kies);
  EXPECT_EQ(RowTexts(model), FreshRows(&AcceptAnyObject));
}

TEST_F(ObjectListNotices, AComboFollowsAReplacedProjectByItsNotice) {
  TQ6CustomComboBox combo;
  combo.SetListTyp(TListTyp::lt_Products);
  combo.SetFiller(TFillCombo::fc_None);
  combo.SetFilter(&AcceptAnyObject);
  combo.SetActObject(P.Kies);
  // The same project read again, as a load reads it: other objects, the
  // same GUIDs, and one notice at the end.
  std::unique_ptr<TProject> old;
  TMaterial* kies = nullptr;
  {
    const TRestoreOnExit loading(Q6().ProjectLoading, true);
    old = SetCurrentProject(TProject::CreateEmpty());
    kies = &projtest::AddTo<TMaterial>(TCollectionSlot::Products, "Kies", P.Kies->GetGUID());
  }
  Q6().UI().ProjectReplaced();
  EXPECT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.ActObject(), kies);
}

}  // namespace
}  // namespace lirvo
