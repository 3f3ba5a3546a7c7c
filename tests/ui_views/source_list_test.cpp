// The source list on the bundled project: who may delete a source, the popup,
// new sources and "Besitzer setzen" over the active or every source.
#include "ui/views/lists/source_list.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "core/class_tags.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "exchange/clipboard/object_clipboard.h"
#include "ui/framework/richtext/format_bar.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/view_windows.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QListView>
#include <QMenu>

#include <gtest/gtest.h>

namespace lirvo {
namespace {

using dialogtest::OnNextDialog;
using shelltest::TStartedShell;

/// A GUID no owner entry and no user has.
const TGUID kStranger = StringToGUID("{12345678-1234-1234-1234-123456789ABC}");

// Runs the source list window against the sources of the bundled project. The tests put sources
// into a known state of owner, protection and use, then drive the window's commands and read the
// result from the collection, the model and the recorded messages. Questions, name prompts and
// colour choices are scripted before the command that asks them.
class SourceListOnBundledProject : public ::testing::Test {
 protected:
  SourceListOnBundledProject() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    RegisterViewWindows();
  }
  // Maker mode lives in the global context and would carry over into the next test. The windows
  // are closed here while Shell still exists, as members are destroyed only after this body.
  ~SourceListOnBundledProject() override {
    Q6().MakerMode = false;
    Shell.Form->CloseAllChildWindows();
  }

  // Null when the manager shows no window of this type, so each test asserts the result first.
  TFormSourceList* Open() { return dynamic_cast<TFormSourceList*>(WindowManager().Show(TWindowKind::Sources)); }
  TLirvoCollection& Sources() { return *ProjectCollection(TCollectionSlot::Sources); }
  /// A new source of the user's own that nothing refers to, listed and active.
  TLirvoObject& OwnSource(TFormSourceList& window, const char* name) {
    // The reference stays usable until the source is deleted from the collection.
    TLirvoObject& source = Sources().AddObject(TQ6Source::CreateName(name));
    source.SetOwnerGUID(GuestOwnerGUID);
    // The list has to be refilled before the new source can be made active in it.
    window.FillList();
    window.SetActObject(&source);
    // Cleared last, so that a later Modified() does not report the adding done here.
    Sources().SetModified(false);
    return source;
  }
  /// A source some object of the project refers to.
  TLirvoObject* UsedSource() {
    // The first source that refuses deletion; null when every source could be deleted.
    for (int i = 0; i < Sources().Count(); ++i)
      if (!Sources().Object(i)->GetCanDelete()) return Sources().Object(i);
    return nullptr;
  }
  // Finds the action by object name in the popup as it is at the time of the call, and gives null
  // when the popup does not offer it.
  QAction* Action(TFormSourceList& window, const char* name) {
    return window.PopupMenu()->findChild<QAction*>(name);
  }

  TStartedShell Shell;
};

TEST_F(SourceListOnBundledProject, ListsEverySourceAndPutsTheClickedOnesGUIDIntoTheStatusLine) {
  TFormSourceList* window = Open();
  ASSERT_NE(window, nullptr);
  // Fatal mode aborts the test as soon as the model breaks the rules of Qt's item models, also
  // during the selection below.
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_GT(Sources().Count(), 1);
  EXPECT_EQ(window->Model().rowCount(), Sources().Count());
  EXPECT_LE(window->width(), TQ6ObjectItemDelegate::kItemWidth + 8);

  const int row = window->Model().rowCount() - 1;
  // Setting the view's current index stands in for the click.
  window->clbSources->setCurrentIndex(window->Model().index(row));
  TLirvoObject* clicked = dynamic_cast<TLirvoObject*>(window->Model().ObjectAt(row));
  ASSERT_NE(clicked, nullptr);
  EXPECT_EQ(Sources().ActObject(), clicked);
  EXPECT_EQ(Shell.Form->StatusPanelText(3).toStdString(), clicked->GUIDString());
}

TEST_F(SourceListOnBundledProject, CopyPutsTheActiveSourceUnderItsOwnClassTag) {
  TFormSourceList* window = Open();
  ASSERT_NE(window, nullptr);
  // The frame as the program opens it; the test's main window leaves it too little room.
  window->parentWidget()->resize(TQ6ObjectItemDelegate::kItemWidth + 16, 300);
  // QPixmap::save does not create missing folders.
  QDir().mkpath(LIRVO_SCREENSHOT_DIR);
  window->grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/source-list.png");
  TLirvoObject& source = OwnSource(*window, "Aaa kopierte Quelle");
  EXPECT_TRUE(window->CanCopy());
  window->EditCopy();
  EXPECT_EQ(GetClipboardListType(), kTagTQ6Source);
  std::unique_ptr<TLirvoObject> pasted = PasteObjectFromClipboard();
  ASSERT_NE(pasted, nullptr);
  // The pasted object is a separate one owned by the test, yet it carries the same GUID as the
  // source in the list.
  EXPECT_EQ(pasted->GetGUID(), source.GetGUID());
  EXPECT_EQ(pasted->DomName(), "Aaa kopierte Quelle");
}

TEST_F(SourceListOnBundledProject, DeleteNeedsTheRightAndAnUnusedSourceOrMakerMode) {
  TFormSourceList* window = Open();
  ASSERT_NE(window, nullptr);
  TLirvoObject* used = UsedSource();
  ASSERT_NE(used, nullptr) << "the bundled project refers to no source";
  // The user's own, so that only its use stands in the way.
  used->SetOwnerGUID(GuestOwnerGUID);
  used->SetProtected(false, 0);
  TLirvoObject& own = OwnSource(*window, "Aaa eigene Quelle");
  TLirvoObject& foreign = Sources().AddObject(TQ6Source::CreateName("Aaa fremde Quelle"));
  foreign.SetOwnerGUID(kStranger);
  foreign.SetProtected(true, 0);
  // The foreign source was added after OwnSource had filled the list, so it is filled once more.
  window->FillList();

  struct TCase {
    const char* What;
    TLirvoObject* Source;
    bool Maker;
    bool CanDelete;
  };
  // Without maker mode a source must be both the user's own and unused. Maker mode lifts both
  // conditions, so the last two cases repeat refused sources with the opposite result.
  for (const TCase& c : {TCase{"own, unused", &own, false, true}, TCase{"foreign, unused", &foreign, false, false},
                         TCase{"used", used, false, false}, TCase{"foreign in maker mode", &foreign, true, true},
                         TCase{"used in maker mode", used, true, true}}) {
    Q6().MakerMode = c.Maker;
    window->SetActObject(c.Source);
    EXPECT_EQ(window->CanDelete(), c.CanDelete) << c.What;
    EXPECT_EQ(Action(*window, "ActDelete")->isEnabled(), c.CanDelete) << c.What;
  }
  // In maker mode both sources below could be deleted, and no refusal would come.
  Q6().MakerMode = false;

  // Refused with the reason, nothing asked, nothing deleted.
  const int count = Sources().Count();
  for (TLirvoObject* source : {&foreign, used}) {
    // Cleared per source, so that exactly one record belongs to this refusal.
    Shell.UI().Clear();
    window->SetActObject(source);
    window->EditDelete();
    EXPECT_EQ(Sources().Count(), count);
    ASSERT_EQ(Shell.UI().Records().size(), 1U);
    EXPECT_FALSE(Shell.UI().Records().front().question);
    // The wording depends on the cause: "Kann" for a source in use, "Sie dürfen" for a missing
    // right.
    const std::string expected = (source == used ? "Kann '" : "Sie dürfen '") + source->GetName() + "' nicht löschen";
    EXPECT_EQ(Shell.UI().Records().front().text, expected);
  }

  // Its own unused source is deleted after Yes only; the first source is selected then.
  window->SetActObject(&own);
  Shell.UI().ScriptAnswers({TMsgResult::No});
  window->EditDelete();
  EXPECT_EQ(Sources().Count(), count);
  // Copied before the deletion, because the reference `own` must not be used afterwards.
  const TGUID guid = own.GetGUID();
  Shell.UI().ScriptAnswers({TMsgResult::Yes});
  window->EditDelete();
  EXPECT_EQ(Sources().Count(), count - 1);
  EXPECT_EQ(Sources().GetLirvoObjectByGUID(guid), nullptr);
  EXPECT_TRUE(Sources().Modified());
  EXPECT_EQ(window->Model().rowCount(), count - 1);
  EXPECT_EQ(Sources().ActObject(), window->Model().ObjectAt(0));
  EXPECT_EQ(window->clbSources->currentIndex().row(), 0);
}

TEST_F(SourceListOnBundledProject, ThePopupOffersTheAdministrationOnlyInMakerMode) {
  TFormSourceList* window = Open();
  ASSERT_NE(window, nullptr);
  for (bool maker : {false, true}) {
    Q6().MakerMode = maker;
    // Fetched after the mode is set, since the popup's content depends on it. The administration
    // actions are absent outside maker mode, not merely disabled.
    QMenu* popup = window->PopupMenu();
    for (const char* name : {"ActNew", "ActDelete", "ActRename", "ActShowLinks"})
      EXPECT_NE(popup->findChild<QAction*>(name), nullptr) << name;
    for (const char* name : {"ActReplaceLinks", "ActSetOwner"})
      EXPECT_EQ(popup->findChild<QAction*>(name) != nullptr, maker) << name << " maker " << maker;
  }
}

TEST_F(SourceListOnBundledProject, NewAsksTheNamesAndSelectsTheSourceInItsSortedPlace) {
  TFormSourceList* window = Open();
  ASSERT_NE(window, nullptr);
  Sources().SetModified(false);
  const int count = Sources().Count();
  // An empty answer stands for a cancelled name prompt: no source is added and the collection
  // stays unmodified.
  Shell.UI().ScriptNewNames({std::nullopt});
  window->EditNew();
  EXPECT_EQ(Sources().Count(), count);
  EXPECT_FALSE(Sources().Modified());

  Shell.UI().ScriptNewNames({TNewNameAnswer{"Aaaa neue Quelle", "Aaaa new source", 1031}});
  window->EditNew();
  ASSERT_EQ(Sources().Count(), count + 1);
  TLirvoObject* added = Sources().ActObject();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->DomName(), "Aaaa neue Quelle");
  EXPECT_TRUE(Sources().Modified());
  // The model row and the view's selection are checked separately, as the new source must be both
  // sorted in and selected.
  EXPECT_EQ(window->Model().RowOf(added->GetGUID()), 0) << "sorted first by its name";
  EXPECT_EQ(window->clbSources->currentIndex().row(), 0);
}

TEST_F(SourceListOnBundledProject, RenamingAnotherUsersSourceIsAnInternalError) {
  TFormSourceList* window = Open();
  ASSERT_NE(window, nullptr);
  TLirvoObject& foreign = Sources().AddObject(TQ6Source::CreateName("Fremde Quelle"));
  foreign.SetOwnerGUID(kStranger);
  foreign.SetProtected(true, 0);
  window->FillList();
  window->SetActObject(&foreign);
  EXPECT_FALSE(window->CanRename());
  EXPECT_FALSE(Action(*window, "ActRename")->isEnabled());
  // The disabled action is not the only guard: a caller that skips CanRename() gets an exception.
  EXPECT_THROW(window->EditRename(), EQ6InternalError);
}

TEST_F(SourceListOnBundledProject, OwnerAndColourGoToTheActiveOrEverySource) {
  TFormSourceList* window = Open();
  ASSERT_NE(window, nullptr);
  // Needed before the action is looked up: outside maker mode the popup has no ActSetOwner and
  // Action() would return null.
  Q6().MakerMode = true;
  TQ6Ownerlist* owners = OwnerList();
  ASSERT_NE(owners, nullptr);
  TQ6Owner& owner = owners->Owner(owners->Count() - 1);
  TLirvoObject& active = OwnSource(*window, "Aaa aktive Quelle");

  struct TCase {
    TMsgResult Answer;
    TColor Colour;
    bool ActiveChanged;
    bool OthersChanged;
  };
  // No changes the active source only, All changes every source and Cancel none. The last case
  // picks colour 0, which is a valid choice and takes the protection away, while any other colour
  // sets it.
  for (const TCase& c : {TCase{TMsgResult::No, 0x00FF00, true, false}, TCase{TMsgResult::All, 0x00FF00, true, true},
                         TCase{TMsgResult::Cancel, 0x00FF00, false, false}, TCase{TMsgResult::All, 0, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.Answer));
    // Every source starts in the opposite state: a stranger as owner, protected only if the case
    // is to unprotect it, and a colour no case picks. With 0x00FF00, for example, it starts
    // unprotected in 0x0000FF, so owner, flag and colour all have to change.
    for (int i = 0; i < Sources().Count(); ++i) {
      Sources().Object(i)->SetOwnerGUID(kStranger);
      Sources().Object(i)->SetProtected(c.Colour == 0, 0x0000FF);
    }
    OnNextDialog<TDlgSelectObject>([&](TDlgSelectObject& dialog) {
      dialog.LbObjects()->SetActObject(&owner);
      dialog.accept();
    });
    // The chooser is global, and this one refers to the loop's variables. The previous one is kept
    // and put back after the trigger, before those variables go out of scope.
    const TColorChooser previous = SetColorChooser([&](TColor preset) {
      EXPECT_EQ(preset, 0);
      return std::optional<TColor>(c.Colour);
    });
    Shell.UI().ScriptAnswers({c.Answer});
    Action(*window, "ActSetOwner")->trigger();
    SetColorChooser(previous);
    for (int i = 0; i < Sources().Count(); ++i) {
      const TLirvoObject& source = *Sources().Object(i);
      const bool expected = &source == &active ? c.ActiveChanged : c.OthersChanged;
      EXPECT_EQ(source.OwnerGUID() == owner.GetGUID(), expected) << source.GetName();
      // For an untouched source the owner check is enough.
      if (!expected) continue;
      EXPECT_EQ(source.SystemDaten(), c.Colour != 0) << source.GetName();
      EXPECT_EQ(source.GetColor(), c.Colour) << source.GetName();
    }
  }

  // Cancelling the colour ends the command before the question.
  Shell.UI().Clear();
  OnNextDialog<TDlgSelectObject>([&](TDlgSelectObject& dialog) { dialog.accept(); });
  // An empty optional means cancelled, unlike colour 0 above. No answer is scripted, and the empty
  // record list shows that the question never came.
  const TColorChooser previous = SetColorChooser([](TColor) { return std::optional<TColor>(); });
  Action(*window, "ActSetOwner")->trigger();
  SetColorChooser(previous);
  EXPECT_TRUE(Shell.UI().Records().empty());
}

}  // namespace
}  // namespace lirvo
