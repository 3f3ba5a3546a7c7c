// The list windows on the bundled project, opened as the main window opens them.
#include "ui/views/lists/list_commands.h"
#include "ui/views/lists/list_window.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/ui_services.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/base/shell_services.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/source_list.h"
#include "ui/views/view_windows.h"
#include "ui_framework/shell_test_support.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <optional>

#include <filesystem>

#include <QListView>

#include <QMenu>

#include <QAction>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

// GoogleTest builds a new fixture for each test, so every test below starts with its own shell on
// the bundled project. The German locale matters: several tests compare German interface texts
// literally.
class ListWindowOnBundledProject : public ::testing::Test {
 protected:
  // The window kinds are registered here, before any test asks WindowManager() to show one.
  ListWindowOnBundledProject() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
  }
  // The destructor body runs before the member Shell is destroyed, so Form still exists while its
  // child windows close.
  ~ListWindowOnBundledProject() override { Shell.Form->CloseAllChildWindows(); }

  // Shows the window of the given kind and casts it to the expected class. The result is null when
  // the cast fails, so callers assert on it before use. The fixed size keeps the screenshots
  // comparable from run to run.
  template <typename W>
  W* Open(TWindowKind kind) {
    auto* window = dynamic_cast<W*>(WindowManager().Show(kind));
    if (window) window->resize(1000, 520);
    return window;
  }

  // The picture is a by-product: the result of save() is not asserted, so a test's outcome does
  // not depend on it.
  void Shoot(QWidget& window, const char* file) {
    QDir().mkpath(LIRVO_SCREENSHOT_DIR);
    window.grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/" + file);
  }

  TStartedShell Shell;
};

TEST_F(ListWindowOnBundledProject, ProductListListsEveryProductAndFiltersByType) {
  auto* window = Open<TFormProductList>(TWindowKind::Products);
  ASSERT_NE(window, nullptr);
  // The tester listens to the model's signals from here on and aborts at the first inconsistency,
  // so it must be attached before the filter changes the rows.
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The expected number comes from the collection and not from the model, so the two are checked
  // against each other.
  const int all = ProjectCollection(TCollectionSlot::Products)->Count();
  EXPECT_GT(all, 0);
  EXPECT_EQ(window->Model().rowCount(), all);
  window->ShowActObject();
  EXPECT_FALSE(window->hvInfo->toPlainText().isEmpty());
  Shoot(*window, "product-list.png");

  // Choosing a type only marks the filter as pending. FillList() then applies it at once, so the
  // test need not wait for the delay.
  window->cbType->setCurrentIndex(kTypeMaterials);
  EXPECT_TRUE(window->FilterPending());
  window->FillList();
  const int materials = window->Model().rowCount();
  EXPECT_LT(materials, all);
  // The smaller row count shows that something was filtered out; this loop shows that nothing of
  // another type was let through.
  for (int row = 0; row < materials; ++row)
    EXPECT_TRUE(IsOfProductType(*window->Model().ObjectAt(row), kTypeMaterials));
  // The label counts shown rows against the whole collection: 3 of 10 products would read
  // "(3/10)".
  EXPECT_EQ(window->LblCount->text(), QString("(%1/%2)").arg(materials).arg(all));
}

TEST_F(ListWindowOnBundledProject, TheFilterWaitsWhileTheProgramIsBusy) {
  auto* window = Open<TFormProductList>(TWindowKind::Products);
  ASSERT_NE(window, nullptr);
  const int all = window->Model().rowCount();
  // Without the wait the filter's run is due at the next turn of the event loop.
  window->SetDelays(0, 0);
  // A word that no product is expected to match makes the two states easy to tell apart: all rows
  // before the filter has run, none after it.
  window->edtSearch->setText("zzzz-nichts");
  {
    // The busy state lasts until the closing brace. The filter falls due inside processEvents(),
    // but it has to leave the rows alone and stay pending instead of being dropped.
    TBusyScope busy;
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Model().rowCount(), all);
    EXPECT_TRUE(window->FilterPending());
  }
  // With the busy scope gone, one more turn of the event loop is enough for the waiting filter to
  // run.
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Model().rowCount(), 0);
}

TEST_F(ListWindowOnBundledProject, ReferenceListOpensWithItsTypeChoice) {
  auto* window = Open<TFormReferenceList>(TWindowKind::References);
  ASSERT_NE(window, nullptr);
  // The count is fixed, so adding or removing an entry of the type choice means changing it here
  // too.
  EXPECT_EQ(window->cbRefType->count(), 12);
  window->ShowActObject();
  Shoot(*window, "reference-list.png");
}

TEST_F(ListWindowOnBundledProject, EveryListKindOpens) {
  for (TWindowKind kind : {TWindowKind::Products, TWindowKind::References, TWindowKind::Standards,
                           TWindowKind::CostFactors, TWindowKind::GHGFactors, TWindowKind::Externalities,
                           TWindowKind::Categories}) {
    // EXPECT lets the loop go on after a failure, and the printed number tells which kind did not
    // open as a TFormList.
    EXPECT_NE(dynamic_cast<TFormList*>(WindowManager().Show(kind)), nullptr) << static_cast<int>(kind);
  }
  // The sources have a narrow window of their own, without filter or info page.
  EXPECT_NE(dynamic_cast<TFormSourceList*>(WindowManager().Show(TWindowKind::Sources)), nullptr);
}

TEST_F(ListWindowOnBundledProject, DeletingAnotherUsersObjectIsRefused) {
  auto* window = Open<TFormProductList>(TWindowKind::Products);
  ASSERT_NE(window, nullptr);
  TLirvoCollection* products = ProjectCollection(TCollectionSlot::Products);
  TLirvoObject* foreign = nullptr;
  // Stops at the first product the current user may not edit. The bundled project has to contain
  // at least one, or the assertion below ends the test.
  for (int i = 0; i < products->Count() && foreign == nullptr; ++i)
    if (!products->Object(i)->CanEdit()) foreign = products->Object(i);
  ASSERT_NE(foreign, nullptr);
  window->SetActObject(foreign);
  const int count = products->Count();
  // A Yes stands ready for any question, so an unchanged count cannot be the result of the user
  // declining.
  Shell.UI().ScriptAnswers({TMsgResult::Yes});
  window->EditDelete();
  EXPECT_EQ(products->Count(), count);
  ASSERT_FALSE(Shell.UI().Texts().empty());
  // Only the last text is compared, since others may have been recorded before the refusal.
  EXPECT_EQ(Shell.UI().Texts().back(), "Sie dürfen '" + foreign->GetName() + "' nicht löschen");
}

TEST_F(ListWindowOnBundledProject, DeletingOwnDataAsksFirst) {
  auto* window = Open<TFormProductList>(TWindowKind::Products);
  ASSERT_NE(window, nullptr);
  TLirvoCollection* products = ProjectCollection(TCollectionSlot::Products);
  // A copy is the user's own and nothing uses it yet.
  TLirvoObject& unused = products->AddObject(products->Object(0)->Duplicate());
  ASSERT_TRUE(unused.CanEdit());
  // The copy went straight into the collection without a notice, so the list is refilled to take
  // it in before it becomes the active object.
  window->FillList();
  // The GUID is copied now because `unused` refers to an object that the second EditDelete()
  // removes; afterwards it can only be looked up by GUID.
  const TGUID guid = unused.GetGUID();
  window->SetActObject(&unused);
  const int count = products->Count();

  // First round: the answer No must leave the collection as it was, with the question as the last
  // recorded text.
  Shell.UI().ScriptAnswers({TMsgResult::No});
  window->EditDelete();
  EXPECT_EQ(products->Count(), count);
  EXPECT_NE(Shell.UI().Texts().back().find("gelöscht werden?"), std::string::npos);

  // Second round: after Yes the object must be gone from both places, the collection and the rows
  // of the list. `count` included the copy, so count - 1 is the number before it was added.
  Shell.UI().ScriptAnswers({TMsgResult::Yes});
  window->EditDelete();
  EXPECT_EQ(products->Count(), count - 1);
  EXPECT_EQ(products->GetLirvoObjectByGUID(guid), nullptr);
  EXPECT_EQ(window->Model().RowOf(guid), -1);
}

TEST_F(ListWindowOnBundledProject, ReopeningShowsTheChosenFilterAndResetErasesIt) {
  auto* window = Open<TFormProductList>(TWindowKind::Products);
  ASSERT_NE(window, nullptr);
  // Copied while the window exists, because the section is still needed after the window has been
  // closed.
  const std::string section = window->Section();
  window->edtSearch->setText("kohle");
  window->FillList();
  const int rows = window->Model().rowCount();
  window->CloseWithoutAsking();
  // Carries out pending deferred deletions right now, so a closed window that waits for one is
  // gone before the store is read and the list is opened again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ProjectStore().GetFilterWord(section), "kohle");

  window = Open<TFormProductList>(TWindowKind::Products);
  ASSERT_NE(window, nullptr);
  // The test neither types the word nor calls FillList() again: the new window has to restore both
  // the word and the filtered rows by itself.
  EXPECT_EQ(window->edtSearch->text(), "kohle");
  EXPECT_EQ(window->Model().rowCount(), rows);
  // The reset comes before closing, and the section is checked only after it: closing must not
  // write the erased filter back.
  window->ResetFilterFromButton();
  window->CloseWithoutAsking();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(ProjectStore().SectionExists(section));
}

TEST_F(ListWindowOnBundledProject, CommentPageShowsRichTextFormattedAndPlainTextAsIs) {
  auto* window = Open<TFormProductList>(TWindowKind::Products);
  ASSERT_NE(window, nullptr);
  TLirvoObject* product = ProjectCollection(TCollectionSlot::Products)->Object(0);
  // Bold runs from \b to \b0. The single space after a control word only ends it, so of the two
  // spaces after \b0 the second one is text, which gives "Normal fett Ende".
  product->SetCommentDom("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Normal \\b fett\\b0  Ende\\par}");
  // Braces and backslashes are RTF syntax, but this text has no RTF header, so they must appear
  // unchanged.
  product->SetCommentEng("plain {text} with \\ backslash");
  window->SetActObject(product);
  window->ShowActObject();

  // Trimmed because the closing \par may leave an empty paragraph at the end.
  const QString dom = window->reDom->toPlainText().trimmed();
  EXPECT_EQ(dom, "Normal fett Ende");
  // charFormat() describes the character left of the cursor. For a word at index 7 the cursor
  // stands at 9 and reads index 8, well inside the word and clear of the format change at its
  // edge.
  const auto boldAfter = [&](const QString& word) {
    QTextCursor cursor(window->reDom->document());
    cursor.setPosition(window->reDom->toPlainText().indexOf(word) + 2);  // the format of the word's second letter
    return cursor.charFormat().fontWeight() >= QFont::Bold;
  };
  EXPECT_TRUE(boldAfter("fett"));
  EXPECT_FALSE(boldAfter("Normal"));
  EXPECT_FALSE(boldAfter("Ende"));
  EXPECT_EQ(window->reEng->toPlainText(), "plain {text} with \\ backslash");

  // Another object's comments replace the formatted ones entirely.
  TLirvoObject* other = ProjectCollection(TCollectionSlot::Products)->Object(1);
  // An empty comment is the telling case: a page that skipped empty texts would still show the
  // previous product's comment.
  other->SetCommentDom("");
  window->SetActObject(other);
  window->ShowActObject();
  EXPECT_TRUE(window->reDom->toPlainText().isEmpty());
}

TEST_F(ListWindowOnBundledProject, CopyButtonsPutTheStoredCommentOnTheClipboard) {
  auto* window = Open<TFormProductList>(TWindowKind::Products);
  ASSERT_NE(window, nullptr);
  TLirvoObject* product = ProjectCollection(TCollectionSlot::Products)->Object(0);
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Normal \\b fett\\b0  Ende\\par}";
  // Kept in a variable because the clipboard is compared with the stored comment itself, not with
  // what a text widget would export from it.
  product->SetCommentDom(rtf);
  product->SetCommentEng("plain <text> & more");
  window->SetActObject(product);
  window->ShowActObject();
  EXPECT_EQ(window->lblCommentEng->text(), "Englisch");
  EXPECT_FALSE(window->lblCommentFor->text().isEmpty());

  // Rich text goes as rich text, byte for byte, with its text beside it.
  QTest::mouseClick(window->btnCopyCommentFor, Qt::LeftButton);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->data(QStringLiteral("text/rtf")).toStdString(), rtf);
  EXPECT_EQ(data->text().trimmed(), "Normal fett Ende");

  // A plain comment is text only: no program must read it as rich text.
  QTest::mouseClick(window->btnCopyCommentEng, Qt::LeftButton);
  // Fetched again: the clipboard owns its data, and the earlier pointer may not outlive the change
  // of contents.
  data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->hasFormat(QStringLiteral("text/rtf")));
  // The angle brackets and the ampersand must arrive as typed, neither escaped nor read as markup.
  EXPECT_EQ(data->text(), "plain <text> & more");
}


TEST_F(ListWindowOnBundledProject, TheKeysOfTheListEditAndOpenThePopupBesideTheSelectedRow) {
  auto* window = Open<TFormList>(TWindowKind::Products);
  ASSERT_NE(window, nullptr);
  window->show();
  window->SetActObject(window->Collection()->Object(2));
  // Finds an action among those attached to the list by its shortcut, or null. This checks the key
  // binding without depending on keyboard focus.
  const auto keyed = [&](const QKeySequence& keys) -> QAction* {
    for (QAction* action : window->lbObjects->actions())
      if (action->shortcuts().contains(keys)) return action;
    return nullptr;
  };
  QAction* enter = keyed(QKeySequence(Qt::Key_Return));
  QAction* popup = keyed(QKeySequence(Qt::ALT | Qt::Key_F10));
  ASSERT_NE(enter, nullptr);
  ASSERT_NE(popup, nullptr);
  // With this context the key works only while the list itself has the focus, so Enter in another
  // field, such as the search box, is not taken over.
  EXPECT_EQ(enter->shortcutContext(), Qt::WidgetShortcut);

  // Enter takes the edit road of the active object: without editors in this
  // program it is told it cannot be edited.
  const std::size_t before = Shell.UI().Texts().size();
  enter->trigger();
  ASSERT_GT(Shell.UI().Texts().size(), before);

  // The popup opens right of the list, level with the selected row.
  const QRect row = window->lbObjects->visualRect(window->lbObjects->currentIndex());
  const QPoint place = window->PopupPlace();
  const QPoint rowTop = window->lbObjects->viewport()->mapToGlobal(row.topLeft());
  EXPECT_EQ(place.y(), rowTop.y());
  // The popup starts four pixels beyond the viewport's right edge: with a viewport 300 wide, at x
  // = 304 in its coordinates, then mapped to the screen.
  EXPECT_EQ(place.x(), window->lbObjects->viewport()->mapToGlobal(QPoint(window->lbObjects->viewport()->width() + 4, 0)).x());
  // The trigger has to return while the menu is still open; a menu that blocked until closed would
  // keep the test from reaching the search below.
  popup->trigger();
  QMenu* shown = nullptr;
  // An open popup menu is a top-level widget. Hidden menus may be in the same list, hence the
  // check for visibility.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) shown = menu;
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown->findChild<QAction*>("ActEdit"), nullptr);
  shown->hide();
}


TEST_F(ListWindowOnBundledProject, TheWheelStepsTheSelectionAndTheInfoPageFollows) {
  auto* window = Open<TFormList>(TWindowKind::Products);
  ASSERT_NE(window, nullptr);
  window->show();
  const int rows = window->Model().rowCount();
  // The case from row 4 down by twelve ends at row 16, so at least 17 rows are needed.
  ASSERT_GE(rows, 17);
  const int last = rows - 1;
  struct TCase {
    int From;
    int Angle;  ///< eighths of a degree: 120 a notch, positive away from the user
    bool Shift;
    int To;
  };
  // Without Shift the selection moves one row per 120: 360 from row 10 is three rows up, to 7.
  // With Shift a notch is twelve rows: 4 - 12 = -8 is held at 0, and 4 + 12 gives 16.
  const TCase cases[] = {
      {4, 120, false, 3},     // a notch up
      {4, 120, true, 0},      // with Shift twelve rows, held at the first
      {4, -120, true, 16},    // twelve rows down
      {0, -240, false, 2},    // two notches down
      {0, 120, false, 0},     // nothing above the first row
      {last, -120, false, last},
      {4, 60, false, 4},      // less than a notch moves nothing
      {4, 5, true, 4},        // with Shift less than a tenth moves nothing
      {10, 360, false, 7},
  };
  TLirvoCollection* products = window->Collection();
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << " by " << c.Angle << (c.Shift ? " with Shift" : ""));
    // Each case sets its own starting row, so no case depends on where the one before it ended.
    window->lbObjects->setCurrentIndex(window->Model().index(c.From, 0));
    // Emptied so that a name found on the page afterwards must have been written by this wheel
    // step.
    window->hvInfo->clear();
    // Sent where the user turns it: over the rows of the list.
    const QPointF at(5, 5);
    QWheelEvent wheel(at, window->lbObjects->viewport()->mapToGlobal(at), QPoint(), QPoint(0, c.Angle), Qt::NoButton,
                      c.Shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->lbObjects->viewport(), &wheel);
    // Holds for the cases that move nothing as well: the list uses up the wheel event even at its
    // ends.
    EXPECT_TRUE(wheel.isAccepted());
    ASSERT_EQ(window->lbObjects->currentIndex().row(), c.To);
    const TLirvoRootObject* shown = window->Model().ObjectAt(c.To);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(products->ActObject(), shown);
    // When the row stays the same nothing needs to rebuild the page emptied above, so its text is
    // checked only after a real step.
    if (c.To != c.From) {
      EXPECT_TRUE(window->hvInfo->toPlainText().contains(ToQString(shown->GetName())))
          << window->hvInfo->toPlainText().left(200).toStdString();
    }
  }

  // A list of one row has nowhere to go.
  for (int i = 0; i < products->Count() && window->Model().rowCount() != 1; ++i) {
    // A name may also match other products, so names are tried in turn until one leaves exactly
    // one row.
    window->Filter().SetSearchWords(products->Object(i)->GetName());
    window->FillList();
  }
  ASSERT_EQ(window->Model().rowCount(), 1);
  const QModelIndex before = window->lbObjects->currentIndex();
  const TLirvoObject* active = products->ActObject();
  // The step is called directly with one notch down. The single row is both first and last, so
  // neither the selection nor the active object may change.
  window->StepSelectionByWheel(-120, false);
  EXPECT_EQ(window->lbObjects->currentIndex(), before);
  EXPECT_EQ(products->ActObject(), active);
}

TEST_F(ListWindowOnBundledProject, TheWindowsSaveCommandWritesTheVisibleObjectsIntoACollectionFile) {
  auto* window = Open<TFormList>(TWindowKind::References);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->CanWrite());
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("list-window-save" + window->Collection()->DefaultExt());
  // Removes what an earlier run may have left, so that the file's existence below proves this run
  // wrote it. A missing file is no error here.
  std::filesystem::remove(file);
  TListFileDialogs dialogs;
  // Stands in for the save dialog and answers with the path at once. The lambda holds `file` by
  // reference, so it must not stay installed beyond this test.
  dialogs.ChooseSaveFile = [&](QWidget*, const QString&, const QString&) { return std::optional(file); };
  const TListFileDialogs previous = SetListFileDialogs(dialogs);
  window->WriteFile();
  // Restored before the assertions: a failing ASSERT leaves the function at once and would skip
  // anything that came after it.
  SetListFileDialogs(previous);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_GT(std::filesystem::file_size(file), 256u);  // the text header, then the objects
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace lirvo
