// Copy and paste of the list windows on the bundled project: a copied product
// comes back as a second product of the user's own under a GUID of its own;
// the wrong list, an empty or a damaged clipboard change nothing and say why.
#include "ui/views/lists/list_window.h"

#include "core/class_tags.h"
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/ui_services.h"
#include "exchange/clipboard/object_clipboard.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/view_windows.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"
#include "ui_views/record_like.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo {
namespace {

using dialogtest::OnNextDialog;
using dialogtest::TypeInto;
using shelltest::TStartedShell;

// Gives each test its own started shell on the bundled project. Tests open list windows through
// the window manager, copy and paste through the window's own commands, and then read the
// clipboard and the messages back from Shell.UI(), which records them instead of showing them to a
// user.
class ListClipboardOnBundledProject : public ::testing::Test {
 protected:
  // The German locale matters because the tests compare titles and messages word for word. The
  // view windows are registered here since Open asks the window manager for them by kind.
  ListClipboardOnBundledProject() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
  }
  // The body runs before the member Shell is destroyed, so the windows close while the shell they
  // belong to still exists.
  ~ListClipboardOnBundledProject() override { Shell.Form->CloseAllChildWindows(); }

  // Yields null when the manager's window is not a W, so callers assert before use. The pointer
  // does not own the window.
  template <typename W>
  W* Open(TWindowKind kind) {
    return dynamic_cast<W*>(WindowManager().Show(kind));
  }

  TStartedShell Shell;
};

TEST_F(ListClipboardOnBundledProject, ACopiedProductIsPastedAsASecondProductOfTheUsersOwn) {
  auto* window = Open<TFormProductList>(TWindowKind::Products);
  ASSERT_NE(window, nullptr);
  TLirvoCollection* products = window->Collection();
  TLirvoObject* original = products->ActObject();
  ASSERT_NE(original, nullptr);
  // Turns the original into system data, so the checks at the end can tell that the pasted product
  // does not inherit the protection.
  original->SetProtected(true, 0x00FF00);
  // Cleared after the set-up, so that Modified() further down can be put down to the copy and
  // paste.
  products->SetModified(false);
  const int count = products->Count();

  window->EditCopy();
  EXPECT_EQ(GetClipboardListType(), products->RegID());
  EXPECT_TRUE(window->CanPaste());
  EXPECT_TRUE(window->PopupMenu()->findChild<QAction*>("ActPaste")->isEnabled());

  // The reply is arranged before EditPaste because the dialog opens inside that call, and the test
  // gets no turn until it returns.
  OnNextDialog<TDlgRename>([&](TDlgRename& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Einfügen der Zwischenablage");
    EXPECT_EQ(dialog.LblOldDomestic()->text().toStdString(), original->DomName());
    TypeInto(dialog.EditNewDomestic(), "Aaa eingefügtes Produkt");
    TypeInto(dialog.EditNewEnglish(), "Aaa pasted product");
    dialog.accept();
  });
  window->EditPaste();

  ASSERT_EQ(products->Count(), count + 1);
  TLirvoObject* pasted = products->ActObject();
  ASSERT_NE(pasted, nullptr);
  ASSERT_NE(pasted, original);
  EXPECT_EQ(pasted->DomName(), "Aaa eingefügtes Produkt");
  EXPECT_EQ(pasted->EngName(), "Aaa pasted product");
  EXPECT_NE(pasted->GetGUID(), original->GetGUID()) << "the GUID was in use";
  EXPECT_EQ(pasted->ClassName(), original->ClassName());
  // Names, GUID and protection differ by now, so the records cannot be compared directly. With the
  // original as the pattern on both sides, equality means the remaining content came across.
  EXPECT_EQ(copytest::RecordLike(*pasted, *original), copytest::RecordLike(*original, *original));
  EXPECT_FALSE(pasted->SystemDaten());
  EXPECT_TRUE(pasted->CanEdit());
  EXPECT_TRUE(products->Modified());
  // The new product must be selected in the list too, not just be the collection's active object.
  EXPECT_EQ(window->lbObjects->currentIndex().row(), window->Model().RowOf(pasted->GetGUID()));
  // The original is untouched.
  EXPECT_TRUE(original->SystemDaten());
}

TEST_F(ListClipboardOnBundledProject, AnObjectFromElsewhereKeepsItsGUID) {
  auto* window = Open<TFormList>(TWindowKind::References);
  ASSERT_NE(window, nullptr);
  TLirvoObject* original = window->Collection()->ActObject();
  ASSERT_NE(original, nullptr);
  window->EditCopy();
  // Read after copying and before the original gets a new GUID, so it is the one held in the
  // clipboard record. With no object using it any more, the paste has no reason to replace it.
  const TGUID copied = original->GetGUID();
  // As if the record came from another project: its GUID is free here.
  original->CreateGUID();
  OnNextDialog<TDlgRename>([](TDlgRename& dialog) { dialog.accept(); });
  window->EditPaste();
  TLirvoObject* pasted = window->Collection()->ActObject();
  ASSERT_NE(pasted, original);
  EXPECT_EQ(pasted->GetGUID(), copied);
}

TEST_F(ListClipboardOnBundledProject, CancelOfTheNamesAddsNothing) {
  auto* window = Open<TFormList>(TWindowKind::References);
  ASSERT_NE(window, nullptr);
  window->EditCopy();
  // Counted just before the paste, so it shows that the rejected dialog left nothing behind in the
  // collection.
  const int count = window->Collection()->Count();
  OnNextDialog<TDlgRename>([](TDlgRename& dialog) { dialog.reject(); });
  window->EditPaste();
  EXPECT_EQ(window->Collection()->Count(), count);
}

TEST_F(ListClipboardOnBundledProject, WhatCannotBePastedChangesNothingAndSaysWhy) {
  auto* products = Open<TFormProductList>(TWindowKind::Products);
  ASSERT_NE(products, nullptr);
  const std::int16_t productTag = products->Collection()->RegID();
  TLirvoObject* source = ProjectCollection(TCollectionSlot::Sources)->Object(0);
  ASSERT_NE(source, nullptr);
  products->EditCopy();
  // Kept as a string because each case below overwrites the clipboard. Dereferencing the block
  // relies on the EditCopy just before having put one there.
  const std::string productRecord = *Shell.UI().ClipboardBlock(kObjectClipboardFormat);

  // One clipboard content and the reply expected from the target list. A ListTag of 0 means no
  // list tag, just as an empty Record means no record.
  struct TCase {
    const char* What;
    TWindowKind Kind;
    std::string Record;  // empty: no record on the clipboard
    std::int16_t ListTag;
    std::string Message;  // in the one message shown
    TMsgKind MessageKind;
  };
  // Tag and record are varied separately: a right tag does not help a record of the wrong class,
  // and a right record does not help in the wrong list. The damaged record is the first half of a
  // real one, so 200 bytes become 100. It is the one case reported as an error.
  const std::vector<TCase> cases{
      {"a product into the reference list", TWindowKind::References, productRecord, productTag,
       "Kann nicht in diese Liste einfügen", TMsgKind::Information},
      {"a list tag without object", TWindowKind::Products, "", productTag, "Kein Objekt in Zwischenablage",
       TMsgKind::Information},
      {"a source under the products' tag", TWindowKind::Products, ObjectRecordBlock(*source), productTag,
       "Kann nicht in diese Liste einfügen", TMsgKind::Information},
      {"a damaged record", TWindowKind::Products, productRecord.substr(0, productRecord.size() / 2), productTag,
       "clipboard", TMsgKind::Error},
      {"nothing at all", TWindowKind::Products, "", 0, "Kann nicht in diese Liste einfügen", TMsgKind::Information},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto* window = Open<TFormList>(c.Kind);
    ASSERT_NE(window, nullptr);
    TClipboardBlocks blocks;
    // Absent parts are left out altogether, since an empty block would still count as present on
    // the clipboard.
    if (!c.Record.empty()) blocks.Own.emplace_back(kObjectClipboardFormat, c.Record);
    if (c.ListTag != 0) blocks.Own.emplace_back(kListTypeClipboardFormat, ListTypeBlock(c.ListTag));
    ASSERT_TRUE(Shell.UI().PutClipboardBlocks(blocks, true));
    const int count = window->Collection()->Count();
    // Drops earlier messages, so the single record expected below must come from this paste. The
    // clipboard blocks stay in place.
    Shell.UI().Clear();
    window->EditPaste();
    EXPECT_EQ(window->Collection()->Count(), count);
    // Stops the case unless there is exactly one message, which also makes the front() calls below
    // valid.
    ASSERT_EQ(Shell.UI().Records().size(), 1U);
    EXPECT_NE(Shell.UI().Records().front().text.find(c.Message), std::string::npos)
        << Shell.UI().Records().front().text;
    EXPECT_EQ(Shell.UI().Records().front().kind, c.MessageKind);
    EXPECT_FALSE(Shell.UI().Records().front().question);
  }
  // Only the products' own tag lets the product list paste.
  auto* references = Open<TFormList>(TWindowKind::References);
  ASSERT_NE(references, nullptr);
  // The loop left other blocks on the clipboard, so a product is copied anew before both windows
  // are asked.
  products->EditCopy();
  EXPECT_TRUE(products->CanPaste());
  EXPECT_FALSE(references->CanPaste());
}

TEST_F(ListClipboardOnBundledProject, AFactorSetGoesOnlyIntoTheListOfItsOwnKind) {
  struct TCase {
    TWindowKind From;
    TWindowKind To;
    bool Pasted;
  };
  // Counts the cases really carried out, as those without a set to copy are skipped.
  int tried = 0;
  // Three pairs of different kinds must refuse and one pair of the same kind must accept, so a
  // list that refused everything would fail as well.
  for (const TCase& c : {TCase{TWindowKind::CostFactors, TWindowKind::GHGFactors, false},
                         TCase{TWindowKind::GHGFactors, TWindowKind::Externalities, false},
                         TCase{TWindowKind::Externalities, TWindowKind::CostFactors, false},
                         TCase{TWindowKind::GHGFactors, TWindowKind::GHGFactors, true}}) {
    // Puts both kinds into one number for the failure text: kinds 12 and 7 would appear as 1207.
    SCOPED_TRACE(static_cast<int>(c.From) * 100 + static_cast<int>(c.To));
    auto* from = Open<TFormList>(c.From);
    ASSERT_NE(from, nullptr);
    if (from->ActObject() == nullptr) continue;  // the bundled project has no such set
    from->EditCopy();
    auto* to = Open<TFormList>(c.To);
    ASSERT_NE(to, nullptr);
    const int count = to->Collection()->Count();
    EXPECT_EQ(to->CanPaste(), c.Pasted);
    // A refused paste ends with a message and never reaches the names, so a reply is arranged just
    // for the accepted one.
    if (c.Pasted) OnNextDialog<TDlgRename>([](TDlgRename& dialog) { dialog.accept(); });
    Shell.UI().Clear();
    to->EditPaste();
    EXPECT_EQ(to->Collection()->Count(), count + (c.Pasted ? 1 : 0));
    if (!c.Pasted) {
      EXPECT_EQ(Shell.UI().Texts(), std::vector<std::string>{"Kann nicht in diese Liste einfügen"});
    }
    ++tried;
  }
  // At least two of the four pairs must have run, or the skips would let the test pass having
  // shown next to nothing.
  EXPECT_GT(tried, 1) << "the bundled project has too few factor sets";
}

TEST_F(ListClipboardOnBundledProject, TextSelectedOnTheInfoPageIsCopiedInsteadOfTheObject) {
  auto* window = Open<TFormList>(TWindowKind::References);
  ASSERT_NE(window, nullptr);
  // Fills the info page first, as there has to be text to select.
  window->ShowActObject();
  QTextCursor cursor(window->hvInfo->document());
  // A new cursor stands at the start of the document. Moving it to the end while keeping the
  // anchor selects the whole page.
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  window->hvInfo->setTextCursor(cursor);
  // Taken through the fragment because selectedText() would separate paragraphs with a special
  // Unicode character instead of line breaks.
  const std::string selected = cursor.selection().toPlainText().toStdString();
  // With nothing selected, EditCopy would copy the object and the test would check the wrong path.
  ASSERT_FALSE(selected.empty());
  window->EditCopy();
  EXPECT_EQ(Shell.UI().ClipboardText(), selected);
  EXPECT_FALSE(Shell.UI().ClipboardBlock(kObjectClipboardFormat).has_value());
  // 0 stands for no list tag, so no list window would take this clipboard for one of its objects.
  EXPECT_EQ(GetClipboardListType(), 0);
}

}  // namespace
}  // namespace lirvo
