// The part of TQtUserInterface that concerns the child windows: editors of
// model objects and the notices that reach every open window.
#include "ui/framework/shell/qt_user_interface.h"

#include "core/lirvo_object.h"
#include "refdata/products.h"
#include "ui/framework/controls/unit_broadcast.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/dialogs/process_selection.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/child_window.h"
#include "ui/framework/windows/object_window.h"
#include "ui/framework/windows/unit_change.h"

#include <QPointer>

#include <memory>

namespace lirvo {

namespace {

/// Runs `tell` on every child window open now. A window that a notice closes
/// or deletes is not told again; one opened meanwhile is not told at all.
template <class F>
void TellChildWindows(F tell) {
  // The list is a copy of weak pointers: a QPointer turns null when its window is deleted, so a
  // notice that deletes a later window leaves no dangling entry, and changes to the set of open
  // windows do not disturb the loop.
  QList<QPointer<TQ6Window>> windows;
  for (TQ6Window* window : ChildWindows()) windows.append(window);
  for (const QPointer<TQ6Window>& window : windows)
    if (window && !window->IsClosing()) tell(*window);
}

}  // namespace

IObjectEditor* TQtUserInterface::FindEditor(const TGUID& guid) const { return FEditors.Find(guid); }

bool TQtUserInterface::OpenEditor(TLirvoObject& object) {
  const TEditorWindowFactory* factory = FindEditorWindowFactory(object.ClassName());
  if (!factory) return false;
  std::unique_ptr<TQ6RootObjectWindow> window = (*factory)(object);
  if (!window) return false;
  // The unique_ptr still owns the window during set-up, so an exception thrown here destroys it
  // before it is registered or shown.
  window->RunSetupSequence();

  // From here Qt owns the window: it is deleted when it closes.
  TQ6RootObjectWindow& editor = *window.release();
  // Copied because the closures below run when the window goes, which may be after `object` has
  // ceased to exist.
  const TGUID guid = object.GetGUID();
  FEditors.Open(guid, editor);
  // Only compared, not dereferenced, since `destroyed` arrives when the window is already being
  // torn down. If another editor has meanwhile been registered under the same GUID, Find gives a
  // different pointer and the newer entry stays.
  const IObjectEditor* kept = &editor;
  const auto forget = [this, guid, kept] {
    if (FEditors.Find(guid) == kept) FEditors.Forget(guid);
  };
  // Closing drops the entry as soon as the window closes; `destroyed` covers a window deleted
  // without closing. When both arrive, the second finds no matching entry and does nothing.
  QObject::connect(&editor, &TQ6Window::Closing, FEditorGuard.get(), forget);
  QObject::connect(&editor, &QObject::destroyed, FEditorGuard.get(), forget);
  ShowChildWindow(&editor);
  return true;
}

bool TQtUserInterface::HasEditor(const TLirvoObject& object) const {
  return FindEditorWindowFactory(object.ClassName()) != nullptr;
}

TChoiceResult TQtUserInterface::SelectProcess(TProcessChoice& choice) { return ChooseProcess(choice); }

bool TQtUserInterface::SelectProduct(const TProductFilter& filter, const std::string& caption,
                                     TLirvoObject*& product) {
  // Gives null when `product` is null or is no TProdukt. The caller's pointer is written only
  // after a confirmed choice, so cancelling leaves it unchanged.
  TProdukt* chosen = dynamic_cast<TProdukt*>(product);
  // An empty filter admits every product; calling it unchecked would throw.
  const auto admits = [&filter](const TProdukt& candidate) { return !filter || filter(candidate); };
  if (!lirvo::SelectProduct(admits, ToQString(caption), chosen)) return false;
  product = chosen;
  return true;
}

void TQtUserInterface::ObjectChanged(const TLirvoRootObject& object) {
  TellChildWindows([&object](TQ6Window& window) { window.UpdateObj(object); });
  if (TModelNotices* models = ModelNoticesIfAny()) emit models->ObjectChanged(&object);
}

// Child windows are not told of an added object here; the notice goes to the grid models alone, if
// their notice object exists.
void TQtUserInterface::ObjectAdded(const TLirvoList& list, const TLirvoRootObject& object) {
  if (TModelNotices* models = ModelNoticesIfAny()) emit models->ObjectAdded(&list, &object);
}

void TQtUserInterface::UnitChanged(const TEinheit& unit) { TellUnitChange(unit); }

// Windows bound to the object close first, so that none still shows it when the grid models react.
void TQtUserInterface::ObjectRemoved(const TLirvoList& list, const TLirvoRootObject& object) {
  CloseWindowsOf(object.GetGUID());
  if (TModelNotices* models = ModelNoticesIfAny()) emit models->ObjectRemoved(&list, &object);
}

// Takes the GUID alone, so no access to the object is needed to find its windows.
void TQtUserInterface::ObjectDestroyed(const TGUID& guid) { CloseWindowsOf(guid); }

void TQtUserInterface::ProjectReplaced() {
  TellChildWindows([](TQ6Window& window) { window.ProjectReplaced(); });
  if (TModelNotices* models = ModelNoticesIfAny()) emit models->ProjectReplaced();
}

void TQtUserInterface::CalcStateChanged(TCalcState state) {
  TellChildWindows([state](TQ6Window& window) { window.CalcStateChanged(state); });
  if (TModelNotices* models = ModelNoticesIfAny()) emit models->CalcStateChanged(state);
}

// Closes the registered editor first, then goes through the child windows for others bound to the
// same GUID. Windows that are no TQ6RootObjectWindow fail the cast and are left alone.
void TQtUserInterface::CloseWindowsOf(const TGUID& guid) {
  FEditors.CloseFor(guid);
  TellChildWindows([&guid](TQ6Window& window) {
    auto* bound = qobject_cast<TQ6RootObjectWindow*>(&window);
    if (bound && bound->ObjectGUID() == guid) bound->ObjectDestroyed();
  });
}

}  // namespace lirvo
