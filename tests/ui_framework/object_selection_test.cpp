// The object selection controls: the filter predicates over a small project,
// the list model under QAbstractItemModelTester, the combo box's filler,
// ActObject and ActGUID, the list box's wheel, the first-letter search, the
// drag payload and the font-name combo box.
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/drag_object.h"
#include "ui/framework/richtext/font_combo.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/controls/object_predicates.h"
#include "ui/framework/controls/type_ahead.h"
#include "ui/framework/base/ui_text.h"
#include "selection_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <initializer_list>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using namespace selectiontest;

// Turns objects into the display names the models show, in the order given, so a list comparison
// checks order as well as content. The pointers are read at once, so objects already deleted must
// not be passed.
QStringList Names(std::initializer_list<const TLirvoRootObject*> objects) {
  QStringList names;
  for (const TLirvoRootObject* object : objects) names << ToQString(object->GetName());
  return names;
}

// Gives each test a fresh environment and a small project, whose objects the tests reach through P
// and whose collections they reach through CurrentProject().
class ObjectSelectionTest : public ::testing::Test {
 protected:
  // Declared ahead of P because members are constructed in declaration order: the project is built
  // in an environment that already exists, and that environment is destroyed last.
  projtest::TProjectEnv Env;
  // Holds plain pointers to the project's objects. Once a test deletes an object or drops the
  // project, the matching pointers must no longer be read.
  TSelectionProject P = MakeSelectionProject();
};

// ---- Predicates ------------------------------------------------------------------------

struct TPredicateCase {
  const char* Name;
  TListTyp List;
  // The answer expected when both the candidate and the second object are null, which is how a
  // predicate says whether "none" is a valid choice.
  bool AdmitsNone;
  /// The admitted objects of the list, in collection order.
  std::vector<const TLirvoRootObject*> (*Expected)(const TSelectionProject&);
};

// Walks this table and ObjectPredicates() side by side. A new predicate needs a row here at the
// same position, or the size or name check stops the test.
TEST_F(ObjectSelectionTest, EveryPredicateAdmitsTheObjectsOfItsKind) {
  using V = std::vector<const TLirvoRootObject*>;
  // An admitted "none" is kept apart from the admitted objects: IsGoodsTransportOrNone answers
  // true for null and still lists no process.
  const TPredicateCase cases[] = {
      {"AcceptAnyObject", TListTyp::lt_References, true, [](const TSelectionProject& p) { return V{p.Handbuch, p.Vorprojekt}; }},
      {"AcceptNoObject", TListTyp::lt_Products, false, [](const TSelectionProject&) { return V{}; }},
      // No freight-transport or vehicle-mix class is built: only "none" passes.
      {"IsGoodsTransportOrNone", TListTyp::lt_Processes, true, [](const TSelectionProject&) { return V{}; }},
      {"IsImmaterialProduct", TListTyp::lt_Products, false, [](const TSelectionProject& p) { return V{p.Strom}; }},
      {"IsMaterialNonFuelCarrier", TListTyp::lt_Products, false, [](const TSelectionProject& p) { return V{p.Zement}; }},
      {"DeliversImmaterialProduct", TListTyp::lt_Processes, false, [](const TSelectionProject& p) { return V{p.Kraftwerk}; }},
      {"IsMaterialOrWeighedCarrier", TListTyp::lt_Products, true,
       [](const TSelectionProject& p) { return V{p.Strom, p.Zement, p.Kohle, p.Kies}; }},
      {"IsMaterialOrFuelProcess", TListTyp::lt_Processes, false, [](const TSelectionProject& p) { return V{p.Kiesgrube, p.Zeche}; }},
      // A material weighs 1 kg per kg; the gas was given 0.
      {"HasSpecificWeight", TListTyp::lt_Products, true,
       [](const TSelectionProject& p) { return V{p.Strom, p.Zement, p.Kohle, p.Kies}; }},
      {"IsMarkedOwner", TListTyp::lt_Owners, true, [](const TSelectionProject& p) { return V{p.Autorin, p.Beides}; }},
      {"IsMarkedReviewer", TListTyp::lt_Owners, true, [](const TSelectionProject& p) { return V{p.Pruefer, p.Beides}; }},
      {"IsResidualHandler", TListTyp::lt_Processes, false, [](const TSelectionProject&) { return V{}; }},
      {"IsResource", TListTyp::lt_Products, false, [](const TSelectionProject& p) { return V{p.Erz}; }},
      {"IsProductCategoryFor", TListTyp::lt_Categories, false, [](const TSelectionProject& p) { return V{p.Energie, p.Stoffe}; }},
      {"IsProcessCategoryFor", TListTyp::lt_Categories, false, [](const TSelectionProject& p) { return V{p.Leitungen, p.Anlagen}; }},
      {"IsProjectReference", TListTyp::lt_References, false, [](const TSelectionProject& p) { return V{p.Vorprojekt}; }},
      {"IsMaterialOrEnergyCarrierOrNone", TListTyp::lt_Products, true,
       [](const TSelectionProject& p) { return V{p.Strom, p.Zement, p.Kohle, p.Leichtgas, p.Kies}; }},
  };
  // Has to be an assertion that ends the test, since the loop indexes both sequences with one
  // counter and a shorter registry would be read past its end.
  ASSERT_EQ(std::size(cases), ObjectPredicates().size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TPredicateCase& c = cases[i];
    const TNamedPredicate& predicate = ObjectPredicates()[i];
    SCOPED_TRACE(c.Name);
    // Stops at the first name out of place; going on would test one predicate against the
    // expectations of another.
    ASSERT_EQ(predicate.Name, c.Name);
    EXPECT_EQ(predicate.Test(nullptr, nullptr), c.AdmitsNone);

    // Built anew for every case, so neither rows nor list type carry over from the previous
    // predicate.
    TQ6ObjectListModel model;
    model.SetListTyp(c.List);
    model.FillByFilter(predicate.Test);
    QStringList expected;
    for (const TLirvoRootObject* object : c.Expected(P)) expected << ToQString(object->GetName());
    EXPECT_EQ(RowTexts(model), expected);
  }
}

// A second object can narrow a predicate but not widen it. Zementwerk is refused together with its
// own Zement because it already fails without a second object, as the table of the previous test
// shows.
TEST_F(ObjectSelectionTest, PredicatesWithASecondObjectNarrowToIt) {
  struct TCase {
    TTestObject Test;
    const TLirvoRootObject* Candidate;
    const TLirvoRootObject* Other;
    bool Expected;
  };
  // The pair Energie and Strom appears under both category predicates: accepted for products,
  // refused for processes, because the kind of category counts as well as the membership.
  const TCase cases[] = {
      {&DeliversImmaterialProduct, P.Kraftwerk, P.Strom, true},
      {&DeliversImmaterialProduct, P.Kraftwerk, P.Zement, false},
      {&DeliversImmaterialProduct, P.Zementwerk, P.Zement, false},  // not immaterial at all
      {&IsProductCategoryFor, P.Energie, P.Strom, true},
      {&IsProductCategoryFor, P.Energie, P.Kies, false},
      {&IsProductCategoryFor, P.Stoffe, P.Kies, true},
      {&IsProductCategoryFor, P.Leitungen, P.Leitung, false},  // a process category
      {&IsProcessCategoryFor, P.Leitungen, P.Leitung, true},
      {&IsProcessCategoryFor, P.Anlagen, P.Leitung, false},
      {&IsProcessCategoryFor, P.Energie, P.Strom, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Candidate->GetName() + " / " + c.Other->GetName());
    EXPECT_EQ(c.Test(c.Candidate, c.Other), c.Expected);
  }
}

TEST_F(ObjectSelectionTest, ARefClassListsThatClassAndItsDescendants) {
  TQ6ObjectListModel model;
  model.SetListTyp(TListTyp::lt_Products);
  model.FillByClass(kTagTEnergietraeger);
  // Four of the seven products descend from this class; they keep their collection order.
  EXPECT_EQ(RowTexts(model), Names({P.Strom, P.Zement, P.Kohle, P.Leichtgas}));
  model.FillByClass(kTagTGueterVerkehr);  // a kind not built: nothing is of it
  EXPECT_EQ(model.rowCount(), 0);
  // Tag 0 sets no restriction, so all seven products are listed, in contrast to an unbuilt class,
  // which matches none.
  model.FillByClass(0);
  EXPECT_EQ(model.rowCount(), 7);
}

// ---- The list model --------------------------------------------------------------------

TEST_F(ObjectSelectionTest, TheListModelPassesTheTesterThroughEveryChange) {
  TQ6ObjectListModel model;
  // Attached before the first change so that it sees each reset and insertion. In Fatal mode a
  // broken model contract aborts the run at the faulty call. It is declared after the model and
  // therefore destroyed before it.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetListTyp(TListTyp::lt_Products);
  model.SetFiller(TFillCombo::fc_All);
  model.FillByFilter(&IsImmaterialProduct);
  // The filler takes row 0 and the objects follow, so an object's row number is one higher than
  // without a filler.
  EXPECT_EQ(RowTexts(model), QStringList({"Alle"}) + Names({P.Strom}));
  // Switching the filler on a filled model removes just the filler row; Strom stays listed without
  // another fill.
  model.SetFiller(TFillCombo::fc_Nothing);
  model.AddObject(*P.Kraftwerk);  // from another collection
  // Kraftwerk is a process in a model set to products, yet its row still finds the name: the
  // lookup behind a row is not tied to the list type.
  EXPECT_EQ(RowTexts(model), Names({P.Strom, P.Kraftwerk}));
  model.SetFiller(TFillCombo::fc_None);
  EXPECT_EQ(model.index(0).data().toString(), "Keine");
  // A fixed text replaces everything, the filler row included, which leaves exactly one row.
  model.SetFixedText("nur dies");
  EXPECT_EQ(RowTexts(model), QStringList{"nur dies"});
  model.Clear();
  EXPECT_EQ(model.rowCount(), 0);
}

// Rows identify their objects by GUID and look them up when asked. That is why a rename shows
// without a refill and a vanished object yields null and an empty text.
TEST_F(ObjectSelectionTest, RowsReadTheObjectsLiveAndHoldNoPointers) {
  TQ6ObjectListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetListTyp(TListTyp::lt_Products);
  model.FillByFilter(&IsResource);
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.index(0).data(TQ6ObjectListModel::GuidRole).toString(), ToQString(GUIDToString(P.Erz->GetGUID())));
  // Both names get the same text, so the expected row text does not depend on which of the two is
  // displayed.
  P.Erz->SetDomName("Eisenerz");
  P.Erz->SetEngName("Eisenerz");
  EXPECT_EQ(model.index(0).data().toString(), "Eisenerz");  // renamed: shown at once
  EXPECT_EQ(model.index(0).data(Qt::ForegroundRole).value<QColor>(), BgrToQColor(P.Erz->GetColor()));

  // Another project: the row finds nothing rather than a freed object.
  (void)SetCurrentProject(TProject::CreateEmpty());
  // The old project is gone by now, so the pointers in P are no longer valid here. The row itself
  // remains until Refresh removes it.
  EXPECT_EQ(model.ObjectAt(0), nullptr);
  EXPECT_EQ(model.index(0).data().toString(), "");
  // The return value tells whether the rows changed: true for the row dropped now, false on the
  // second call, when list and project agree again.
  EXPECT_TRUE(model.Refresh());
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(model.Refresh());  // nothing changed since
}

TEST_F(ObjectSelectionTest, RefreshNoticesObjectsThatJoinedOrLeft) {
  TQ6ObjectListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetListTyp(TListTyp::lt_References);
  model.FillByFilter(&AcceptAnyObject);
  // Directly after a fill there is no difference to report; this is the baseline for the two true
  // answers below.
  EXPECT_FALSE(model.Refresh());
  // Adding to the collection does not reach the model by itself. The new row appears with the next
  // Refresh, which runs the remembered filter again.
  auto& added = AddTo<TReference>(TCollectionSlot::References, "Nachtrag", TestGUID(0x52454645, 9));
  EXPECT_TRUE(model.Refresh());
  EXPECT_EQ(RowTexts(model), Names({P.Handbuch, P.Vorprojekt, &added}));
  TLirvoCollection& references = *CurrentProject().Collection(TCollectionSlot::References);
  (void)references.DeleteObject(P.Handbuch);
  // Handbuch has left the collection, so P.Handbuch is not used from here on and the expected
  // names start with Vorprojekt.
  EXPECT_TRUE(model.Refresh());
  EXPECT_EQ(RowTexts(model), Names({P.Vorprojekt, &added}));
}

TEST_F(ObjectSelectionTest, GlyphsArePictureSizedAndCarryTheObjectColour) {
  const QPixmap glyph = ObjectGlyph(*P.Kies);
  EXPECT_EQ(glyph.size(), QSize(kGlyphSize, kGlyphSize));
  // Without a picture: an empty frame in the object's colour; the row shows through inside.
  const QImage image = glyph.toImage();
  // Pixel (4, 4) lies on the frame line and the centre lies inside it. Moving or thinning the
  // frame in ObjectGlyph means choosing this sample point again.
  EXPECT_EQ(image.pixelColor(4, 4), BgrToQColor(P.Kies->GetColor()));
  EXPECT_EQ(image.pixelColor(kGlyphSize / 2, kGlyphSize / 2).alpha(), 0);
  // Blue sits in the high byte and red in the low one: 0x0080FF splits into blue 00, green 80 and
  // red FF. Reading it as RGB would give a blue instead.
  EXPECT_EQ(BgrToQColor(0x0080FF), QColor(0xFF, 0x80, 0x00));  // $BBGGRR: orange
}

// ---- Combo box -------------------------------------------------------------------------

TEST_F(ObjectSelectionTest, AComboWithTheFillerAllAnswersNoObjectForIt) {
  TQ6CustomComboBox combo;
  QAbstractItemModelTester tester(combo.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  combo.SetListTyp(TListTyp::lt_References);
  combo.SetFiller(TFillCombo::fc_All);
  combo.SetFilter(&AcceptAnyObject);
  // Three rows: the filler, Handbuch and Vorprojekt.
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(0), "Alle");
  // Filling selects the first row, which is the filler here, so a fresh combo box answers null and
  // NullGUID until something is chosen.
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(combo.ActObject(), nullptr);
  EXPECT_EQ(combo.ActGUID(), NullGUID);

  combo.SetActObject(P.Vorprojekt);
  EXPECT_EQ(combo.ActObject(), P.Vorprojekt);
  EXPECT_EQ(combo.ActGUID(), P.Vorprojekt->GetGUID());
  // Null stands for "no particular object" and therefore goes back to the filler row, not to index
  // -1.
  combo.SetActObject(nullptr);
  EXPECT_EQ(combo.currentIndex(), 0);
  // Asking for the object of the filler row must stay silent. A row whose object has vanished also
  // answers null, but reports an internal error.
  EXPECT_TRUE(projtest::Headless().Texts().empty());
}

TEST_F(ObjectSelectionTest, ActGUIDSelectsOnlyListedObjectsOfTheCollection) {
  struct TCase {
    const char* What;
    TFillCombo Filler;
    TGUID Guid;
    // Strom is the one product this filter admits, so it sits at 1 behind a filler and at 0
    // without one; -1 means no selection.
    int ExpectedIndex;
  };
  const TGUID strom = P.Strom->GetGUID();
  const TCase cases[] = {
      {"listed object", TFillCombo::fc_None, strom, 1},
      {"listed object, no filler", TFillCombo::fc_Nothing, strom, 0},
      {"null GUID selects the filler", TFillCombo::fc_None, NullGUID, 0},
      {"null GUID without filler selects nothing", TFillCombo::fc_Nothing, NullGUID, -1},
      {"unknown GUID", TFillCombo::fc_Blank, TestGUID(0x12345678, 1), 0},
      {"object the filter left out", TFillCombo::fc_Nothing, P.Kies->GetGUID(), -1},
      {"object of another collection", TFillCombo::fc_Nothing, P.Kraftwerk->GetGUID(), -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // A new combo box per case keeps the selection left by one GUID from passing for the result of
    // the next.
    TQ6CustomComboBox combo;
    combo.SetListTyp(TListTyp::lt_Products);
    combo.SetFiller(c.Filler);
    // Set last, because this call fills the list from the list type and filler chosen above.
    combo.SetFilter(&IsImmaterialProduct);
    combo.SetActGUID(c.Guid);
    EXPECT_EQ(combo.currentIndex(), c.ExpectedIndex);
  }
}

TEST_F(ObjectSelectionTest, AssigningAnExcludedObjectLeavesNoSelection) {
  TQ6CustomComboBox combo;
  combo.SetListTyp(TListTyp::lt_Products);
  combo.SetFiller(TFillCombo::fc_Blank);
  combo.SetFilter(&IsImmaterialProduct);
  combo.SetActObject(P.Strom);
  // Strom was selected just before, so the -1 below shows that the earlier choice is dropped and
  // not silently kept.
  combo.SetActObject(P.Kies);
  // The blank row exists but is not used as a fallback: it would read as a deliberate "none".
  // SetActGUID differs, since an unknown GUID ends on the blank row.
  EXPECT_EQ(combo.currentIndex(), -1);
  EXPECT_EQ(combo.ActObject(), nullptr);
}

TEST_F(ObjectSelectionTest, SettingTheSameFilterOrClassAgainDoesNotRefill) {
  TQ6CustomComboBox combo;
  combo.SetListTyp(TListTyp::lt_Products);
  combo.SetFilter(&HasSpecificWeight);
  combo.SetActObject(P.Kohle);
  // Connected after the first fill, so the count starts at zero and covers just the calls below.
  QSignalSpy resets(combo.model(), &QAbstractItemModel::modelReset);
  // An unchanged filter returns without a reset; a refill would put the selection back on the
  // first row and lose Kohle.
  combo.SetFilter(&HasSpecificWeight);
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(combo.ActObject(), P.Kohle);
  combo.SetRefClass(kTagTMaterial);
  EXPECT_EQ(resets.count(), 1);
  // A real change of class refills once and starts again at the first row; the former choice is
  // not searched for in the new list.
  EXPECT_EQ(combo.currentIndex(), 0);
  combo.SetRefClass(kTagTMaterial);
  EXPECT_EQ(resets.count(), 1);
}

TEST_F(ObjectSelectionTest, ARowWhoseObjectWentIsAnInternalError) {
  TQ6CustomComboBox combo;
  combo.SetListTyp(TListTyp::lt_Products);
  combo.SetFilter(&IsResource);
  combo.SetActObject(P.Erz);
  TLirvoCollection& products = *CurrentProject().Collection(TCollectionSlot::Products);
  (void)products.DeleteObject(P.Erz);
  // Empties the recorded messages so that the one found below must come from ActObject.
  projtest::Headless().Clear();
  // The row is still there while its object is not. The caller gets null along with a message, not
  // an exception.
  EXPECT_EQ(combo.ActObject(), nullptr);
  EXPECT_TRUE(projtest::Shown("Internal error: TQ6CustomComboBox.GetObject"));
}

TEST_F(ObjectSelectionTest, ANonEditEntryIsAFixedDisplay) {
  TQ6CustomComboBox combo;
  combo.SetListTyp(TListTyp::lt_Products);
  combo.SetFilter(&AcceptAnyObject);
  // Swaps the seven product rows for one plain text that stands for no object; asking for its
  // object is legitimate and raises no message.
  combo.SetNonEditEntry("nicht wählbar");
  EXPECT_EQ(combo.count(), 1);
  EXPECT_EQ(combo.currentText(), "nicht wählbar");
  EXPECT_EQ(combo.ActObject(), nullptr);
  EXPECT_TRUE(projtest::Headless().Texts().empty());
  // Filter and class were forgotten: setting the old filter fills again.
  combo.SetFilter(&AcceptAnyObject);
  // Had the filter been remembered, this second SetFilter would count as unchanged, do nothing and
  // leave the count at 1.
  EXPECT_EQ(combo.count(), 7);
}

TEST_F(ObjectSelectionTest, AReplacedProjectRefillsAndKeepsTheSelectionByGUID) {
  TQ6CustomComboBox combo;
  combo.SetListTyp(TListTyp::lt_Products);
  combo.SetFiller(TFillCombo::fc_None);
  combo.SetFilter(&AcceptAnyObject);
  combo.SetActObject(P.Kies);
  // The same project read again: other objects, the same GUIDs.
  std::unique_ptr<TProject> old = SetCurrentProject(TProject::CreateEmpty());
  // P.Kies can still be read because `old` keeps the former project alive to the end of the test.
  // Discarding that result would free the object before its GUID is copied.
  auto& kies = AddTo<TMaterial>(TCollectionSlot::Products, "Kies", P.Kies->GetGUID());
  combo.ProjectReplaced();
  EXPECT_EQ(combo.count(), 2);
  // Compares addresses: the combo box must answer the new project's object, found through the
  // shared GUID, and not the one still alive in `old`.
  EXPECT_EQ(combo.ActObject(), &kies);
}

TEST_F(ObjectSelectionTest, OpeningTheListPicksUpNewObjectsAndKeepsTheChoice) {
  TQ6CustomComboBox combo;
  combo.SetListTyp(TListTyp::lt_References);
  combo.SetFiller(TFillCombo::fc_Blank);
  combo.SetFilter(&AcceptAnyObject);
  combo.SetActObject(P.Vorprojekt);
  auto& added = AddTo<TReference>(TCollectionSlot::References, "Nachtrag", TestGUID(0x52454645, 9));
  // Still the blank row and two references: the combo box learns of the new object when its list
  // is opened.
  EXPECT_EQ(combo.count(), 3);
  // Opening refreshes the rows first and then restores the choice by object, so rows that shift do
  // not change what is selected. Closing again lets the test open it a second time.
  combo.showPopup();
  combo.hidePopup();
  EXPECT_EQ(RowTexts(*combo.model()), QStringList{" "} + Names({P.Handbuch, P.Vorprojekt, &added}));
  EXPECT_EQ(combo.ActObject(), P.Vorprojekt);

  // No selection stays no selection.
  combo.setCurrentIndex(-1);
  // Another object is added so that the next opening really has to refill; with no change, the -1
  // would survive without proving anything.
  AddTo<TReference>(TCollectionSlot::References, "Anhang", TestGUID(0x52454645, 10));
  combo.showPopup();
  combo.hidePopup();
  EXPECT_EQ(combo.count(), 5);
  // A first fill selects row 0, but a refresh must not, or opening the list would choose an entry
  // on the user's behalf.
  EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(ObjectSelectionTest, AListBoxOfProductsShowsGlyphsAndColours) {
  TQ6CustomListbox list;
  list.SetListTyp(TListTyp::lt_Products);
  list.SetFilter(&AcceptAnyObject);
  list.SetActObject(P.Kies);
  // One row height more than the seven products need, so the picture shows them without scrolling.
  list.resize(TQ6ObjectItemDelegate::kItemWidth, kGlyphSize * 8);
  list.show();
  EXPECT_EQ(list.visualRect(list.model()->index(1, 0)).height(), kGlyphSize);
  const QImage shot = list.grab().toImage();
  EXPECT_FALSE(shot.isNull());
  shot.save(QStringLiteral(LIRVO_SCREENSHOT_DIR "/object_listbox.png"));
}

TEST_F(ObjectSelectionTest, AddQ6ObjectAppendsUnderTheDisplayName) {
  TQ6CustomComboBox combo;
  // No filter is set, so the rows come from AddQ6Object alone and follow the order of the calls,
  // not that of the collection.
  combo.SetListTyp(TListTyp::lt_Processes);
  combo.AddQ6Object(*P.Zeche);
  combo.AddQ6Object(*P.Leitung);
  EXPECT_EQ(RowTexts(*combo.model()), Names({P.Zeche, P.Leitung}));
  combo.setCurrentIndex(1);
  EXPECT_EQ(combo.ActObject(), P.Leitung);
}

// ---- List box --------------------------------------------------------------------------

/// Sends a wheel event of `delta` eighths of a degree to `list`; answers whether it was accepted.
bool Wheel(TQ6CustomListbox& list, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPointF at(5, 5);
  // The angle delta uses Qt's unit, where 120 is one notch of an ordinary wheel. The pixel delta
  // stays empty, so the list box has only the angle to go by.
  QWheelEvent event(at, list.mapToGlobal(at), {}, {0, delta}, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
  // Qt creates events already accepted. Clearing the flag makes a true result mean that a handler
  // took the event.
  event.setAccepted(false);
  // Goes to the viewport because that is the widget under the pointer in a scroll area, and so the
  // one that receives real wheel events.
  QApplication::sendEvent(list.viewport(), &event);
  return event.isAccepted();
}

TEST_F(ObjectSelectionTest, TheWheelMovesTheListBoxSelection) {
  struct TCase {
    int Start;
    int Delta;
    Qt::KeyboardModifiers Modifiers;
    int Expected;
  };
  // The new row is the start minus delta / 120, times twelve with Shift, held within 0 to 6. So 4
  // - 12 = -8 becomes 0, and 5 + 3 = 8 becomes 6.
  const TCase cases[] = {
      {4, 120, Qt::NoModifier, 3},      // one notch up
      {4, 120, Qt::ShiftModifier, 0},   // twelve up, held at the first
      {4, -120, Qt::NoModifier, 5},     // one notch down
      {4, -240, Qt::NoModifier, 6},     // two down: the last
      {5, -360, Qt::NoModifier, 6},     // held at the last
      {6, -120, Qt::ShiftModifier, 6},  // twelve down from the last
      {2, 60, Qt::NoModifier, 2},       // half a notch moves nothing
  };
  TQ6CustomListbox list;
  QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  list.SetListTyp(TListTyp::lt_Products);
  list.SetFilter(&AcceptAnyObject);
  // The table counts on seven rows with 6 as the last; with any other number its limits would be
  // wrong.
  ASSERT_EQ(list.model()->rowCount(), 7);
  for (const TCase& c : cases) {
    // Packs start and delta into one number, so 4 and -240 read 3760. The first two cases both
    // read 4120 and differ in the Shift key alone.
    SCOPED_TRACE(c.Start * 1000 + c.Delta);
    list.SetCurrentRow(c.Start);
    // The event is taken even when the row does not move. An ignored wheel event would pass on to
    // the parent widget and might scroll that instead.
    EXPECT_TRUE(Wheel(list, c.Delta, c.Modifiers));
    EXPECT_EQ(list.CurrentRow(), c.Expected);
  }
}

TEST_F(ObjectSelectionTest, AnEmptyListBoxIgnoresTheWheelButTakesIt) {
  TQ6CustomListbox list;
  list.SetListTyp(TListTyp::lt_Products);
  list.SetFilter(&AcceptNoObject);
  EXPECT_TRUE(Wheel(list, 120));
  EXPECT_EQ(list.CurrentRow(), -1);
}

TEST_F(ObjectSelectionTest, TheListBoxSelectsByObjectAndRefusesAnUnknownListType) {
  TQ6CustomListbox list;
  list.SetListTyp(TListTyp::lt_Owners);
  list.SetFilter(&IsMarkedReviewer);
  EXPECT_EQ(list.ActObject(), P.Pruefer);  // the first row is selected
  list.SetActObject(P.Beides);
  EXPECT_EQ(list.ActObject(), P.Beides);
  // Gast is an owner but not a marked reviewer; asking for him clears the selection and does not
  // keep Beides.
  list.SetActObject(P.Gast);  // not listed
  EXPECT_EQ(list.ActObject(), nullptr);
  // Selects a row again so that the -1 after the null object is a new result, not a leftover of
  // the refusal above.
  list.SetActObject(P.Beides);
  list.SetActObject(nullptr);
  EXPECT_EQ(list.CurrentRow(), -1);
  list.SetRefClass(kTagTQ6Owner);
  // All four owners appear, Autorin and Gast among them, so the class has replaced the reviewer
  // filter and is not combined with it.
  EXPECT_EQ(list.model()->rowCount(), 4);

  // A value outside the enumeration is stored without complaint; the error comes when the
  // collection for it is requested.
  list.SetListTyp(static_cast<TListTyp>(99));
  EXPECT_THROW(list.Collection(), EQ6InternalError);
}

// ---- First-letter search ---------------------------------------------------------------

TEST(TypeAheadTest, AKeyWithinATenthOfASecondIsIgnored) {
  QComboBox combo;
  // Three entries count as K: 1 with a leading blank, 3 in lower case and 4. Row 0 starts as
  // current, so the first hit is a visible move.
  combo.addItems({"Aachen", " Kassel", "Berlin", "kiel", "Köln"});
  // A clock in milliseconds that the test moves by hand, which makes the 99 and 100 ms limits
  // exact. The lambda holds it by reference, so it must outlive typeAhead.
  std::int64_t now = 1000;
  TTypeAhead typeAhead([&now] { return now; });
  QSignalSpy activated(&combo, &QComboBox::activated);

  struct TStep {
    // Milliseconds since the previous step, not since the last accepted key: 50, 49 and 1 add up
    // to the 100 that lets the fourth key through.
    std::int64_t Advance;
    QChar Key;
    int Expected;
  };
  // Ignored keys do not restart the waiting time, or the fourth would be refused 1 ms after the
  // third. An accepted key without a match does restart it: z counts at 1400, so b at 1440 is too
  // early to reach Berlin.
  const TStep steps[] = {
      {0, 'k', 1},    // the first K, blanks trimmed
      {50, 'k', 1},   // too soon: ignored
      {49, 'k', 1},   // 99 ms after the last accepted key: still ignored
      {1, 'k', 3},    // 0.1 s: on to the next, ignoring case
      {100, 'K', 4},
      {100, 'k', 1},  // round from the last to the first
      {100, 'z', 1},  // no entry: nothing moves
      {40, 'b', 1},   // too soon after the z, which counted
  };
  int row = 0;
  for (const TStep& step : steps) {
    now += step.Advance;
    SCOPED_TRACE(row++);
    typeAhead.Select(combo, step.Key);
    EXPECT_EQ(combo.currentIndex(), step.Expected);
  }
  // Steps one, four, five and six move the selection and are announced; ignored keys and the
  // unmatched z stay silent.
  EXPECT_EQ(activated.count(), 4);
}

TEST_F(ObjectSelectionTest, SelectObjectInComboMatchesTheWholeName) {
  QComboBox combo;
  combo.addItems({"Kie", ToQString(P.Kies->GetName()), "Kiesel"});
  SelectObjectInCombo(P.Kies, combo);
  EXPECT_EQ(combo.currentIndex(), 1);
  // Strom has no entry, so the selection is cleared; leaving it on row 1 would show the wrong
  // object.
  SelectObjectInCombo(P.Strom, combo);
  EXPECT_EQ(combo.currentIndex(), -1);
  combo.setCurrentIndex(0);
  SelectObjectInCombo(nullptr, combo);
  EXPECT_EQ(combo.currentIndex(), -1);
}

// ---- Drag object -----------------------------------------------------------------------

TEST_F(ObjectSelectionTest, TheDragPayloadRoundTripsAndRefusesForeignData) {
  const TQ6DragObject drag(P.Zeche->GetGUID(), "Zeche Zollverein");
  const std::unique_ptr<QMimeData> data = drag.ToMimeData();
  const std::optional<TQ6DragObject> back = TQ6DragObject::FromMimeData(*data);
  // Must end the test on failure, because reading an empty optional is undefined behaviour.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Id(), P.Zeche->GetGUID());
  EXPECT_EQ(back->ObjectName(), "Zeche Zollverein");

  struct TCase {
    const char* What;
    QByteArray Payload;
  };
  // Each payload spoils the form of a GUID line followed by the name: the first lacks the line
  // break, the second has text in place of the GUID, the third has nothing.
  const TCase foreign[] = {
      {"no line end", "{00000000-0000-0000-0000-000000000000}"},
      {"no GUID", "Zeche\nZeche"},
      {"empty", ""},
  };
  for (const TCase& c : foreign) {
    SCOPED_TRACE(c.What);
    QMimeData other;
    // Uses the right type name, so the refusal can come from the payload alone. The plain text
    // further down tests the opposite, a missing type.
    other.setData(TQ6DragObject::kMimeType, c.Payload);
    EXPECT_FALSE(TQ6DragObject::FromMimeData(other));
  }
  QMimeData text;
  text.setText("Zeche");
  EXPECT_FALSE(TQ6DragObject::FromMimeData(text));
}

TEST_F(ObjectSelectionTest, DroppingAnObjectTheUserMayNotEditSaysSo) {
  Q6().MakerMode = false;
  P.Zeche->SetProtected(true, 0);  // the maker's data: nobody else edits it
  // A precondition: if the object were editable, the missing message below would say nothing about
  // the refusal.
  ASSERT_FALSE(P.Zeche->CanEdit());
  TQ6DragObject(P.Zeche->GetGUID(), "Zeche").Edit();
  EXPECT_TRUE(projtest::Shown("Cannot edit Zeche"));
  projtest::Headless().Clear();
  // No object has this GUID, so the message can take its name from the drag object alone. This is
  // why the payload carries the name beside the GUID.
  TQ6DragObject(TestGUID(0x12345678, 1), "Verschwunden").Edit();
  EXPECT_TRUE(projtest::Shown("Cannot edit Verschwunden"));
}

// ---- Font names ------------------------------------------------------------------------

TEST(FontComboTest, FontNameSelectsOnlyAFamilyTheListHas) {
  TQ6FontComboBox combo;
  // The test needs at least one installed font family, since it takes a real name from the list
  // below.
  ASSERT_GT(combo.count(), 0);
  const QString first = combo.itemText(0);
  combo.SetFontName(first);
  EXPECT_EQ(combo.FontName(), first);
  combo.SetFontName("Keine Schrift dieses Namens");
  // An unknown family leaves the previous choice standing, unlike the object combo box, which
  // clears its selection for an object it does not list.
  EXPECT_EQ(combo.FontName(), first);
  combo.setCurrentIndex(-1);
  EXPECT_EQ(combo.FontName(), "");
  EXPECT_FALSE(combo.PreviewFont());
  combo.SetFontPitchStyles(TFontPitchStyles::fpFixed);
  // Fixed pitch is passed on as Qt's own font filter, so QFontComboBox itself narrows the list to
  // monospaced families.
  EXPECT_EQ(combo.fontFilters(), QFontComboBox::MonospacedFonts);
}

}  // namespace
}  // namespace lirvo
