/*
 * Keeps windows tied to model objects that may be deleted or replaced while the window is open.
 * TObjectHandle finds its object by GUID at each Get and holds a bare pointer only for an object
 * in no project collection. TQ6RootObjectWindow builds on it: RunSetupSequence fills the window
 * through virtual steps, ProjectReplaced shows the object again or closes the window, and
 * ObjectDestroyed closes it. The rest serves such windows: captions, storing input of the focused
 * control, and a registry of editor factories by class name.
 */
#include "ui/framework/windows/object_window.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/root_object.h"
#include "core/units.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/base/shell_state.h"

#include <QApplication>
#include <QWidget>

#include <map>
#include <utility>

namespace lirvo {

// ---- Finding the object again ----------------------------------------------------------

TObjectHandle::TObjectHandle(TLirvoRootObject& object) : FGUID(object.GetGUID()) {
  for (const TCollectionSlot slot : kAllCollectionSlots) {
    const TLirvoCollection* collection = Q6().ProjectCollections.Get(slot);
    // Compares addresses, not just GUIDs: a copy that shares its GUID with a listed object is held
    // as detached, not mistaken for the listed one.
    if (collection && collection->GetLirvoObjectByGUID(FGUID) == &object) {
      FSlot = slot;
      return;
    }
  }
  FDetached = &object;
}

TLirvoRootObject* TObjectHandle::Get() const {
  if (FGone) return nullptr;
  if (FSlot) {
    const TLirvoCollection* collection = Q6().ProjectCollections.Get(*FSlot);
    return collection ? collection->GetLirvoObjectByGUID(FGUID) : nullptr;
  }
  // Objects are destroyed without notice while a project loads.
  return Q6().ProjectLoading ? nullptr : FDetached;
}

void TObjectHandle::Forget() {
  // Needed besides the null pointer: for an object in a slot, Get would otherwise go on looking up
  // the GUID.
  FGone = true;
  FDetached = nullptr;
}

// ---- The object-bound window ---------------------------------------------------------------

TQ6RootObjectWindow::TQ6RootObjectWindow(TLirvoRootObject& object, QWidget* parent)
    : TQ6Window(parent), FObject(object) {}

TQ6RootObjectWindow::~TQ6RootObjectWindow() = default;

// The steps are virtual, so a call from the base constructor would miss the overrides of
// descendants. Lists come before SetSimpleData, which can then select entries in them, and units
// before the controls that show values.
void TQ6RootObjectWindow::RunSetupSequence() {
  FillOwnerLists();
  FillProductLists();
  FillProcessLists();
  SetSimpleData();
  SetUnitData();
  UpdateDataControls();
  ShowUnitData();
  AfterSetup();
}

TEinheit* TQ6RootObjectWindow::Unit(int n) const {
  if (n < 1 || n > kUnitSlots) return nullptr;
  return FUnits[static_cast<std::size_t>(n - 1)].get();
}

TEinheit& TQ6RootObjectWindow::SetUnit(int n, std::unique_ptr<TEinheit> unit) {
  if (n < 1 || n > kUnitSlots || !unit) throw EQ6InternalError("TQ6RootObjectWindow.SetUnit");
  auto& slot = FUnits[static_cast<std::size_t>(n - 1)];
  // Destroys the slot's previous unit, so pointers obtained earlier from Unit(n) become invalid.
  slot = std::move(unit);
  return *slot;
}

bool TQ6RootObjectWindow::ReadyToClose() {
  CommitPendingInput(*this);
  return TQ6Window::ReadyToClose();
}

void TQ6RootObjectWindow::UpDateUnit(const TEinheit& unit) {
  // Derived units follow the changed one first, so SetUnitData works with their new state.
  for (const auto& derived : FUnits)
    if (derived) derived->AskUpdate(&unit);
  SetUnitData();
  TQ6Window::UpDateUnit(unit);
}

void TQ6RootObjectWindow::ShowUnitData() {}

void TQ6RootObjectWindow::ProjectReplaced() {
  // An object outside the project's collections may have gone with the old
  // project without a word; only one found in the new project is safe to show.
  if (!FObject.InProject()) FObject.Forget();
  if (!Object()) {
    CloseWithoutAsking();
    return;
  }
  SetSimpleData();
  UpdateDataControls();
  ShowUnitData();
}

void TQ6RootObjectWindow::BringToFront() { ShowChildWindow(this); }

void TQ6RootObjectWindow::ObjectDestroyed() {
  // Comes before closing, so that Object() answers nullptr to whatever runs while the window
  // closes.
  FObject.Forget();
  CloseWithoutAsking();
}

void TQ6RootObjectWindow::SetupData() {
  for (auto& unit : FUnits) unit.reset();
}

void TQ6RootObjectWindow::FillOwnerLists() {}
void TQ6RootObjectWindow::FillProductLists() {}
void TQ6RootObjectWindow::FillProcessLists() {}

// A title formatted from "Edit '%s'" to "Edit 'A'" has no placeholder left; formatting it again
// for B would give just 'B'.
void TQ6RootObjectWindow::SetSimpleData() {
  // The caption of the form's design is kept: later calls format it again.
  if (!FDesignedCaption) FDesignedCaption = windowTitle();
  if (const TLirvoRootObject* object = Object())
    setWindowTitle(ObjectCaption(*FDesignedCaption, ToQString(object->GetName())));
}

void TQ6RootObjectWindow::UpdateDataControls() {}
void TQ6RootObjectWindow::AfterSetup() {}

// ---- Helpers -----------------------------------------------------------------------------

QString ObjectCaption(const QString& designed, const QString& name) {
  if (!designed.contains(QLatin1Char('%'))) return QLatin1Char('\'') + name + QLatin1Char('\'');
  QString caption;
  caption.reserve(designed.size() + name.size());
  // One pass, so a "%s" inside the name is not expanded: "100%% %s" with the name "A%s" gives
  // "100% A%s".
  for (qsizetype i = 0; i < designed.size(); ++i) {
    const QChar c = designed[i];
    const QChar next = i + 1 < designed.size() ? designed[i + 1] : QChar();
    if (c == QLatin1Char('%') && next == QLatin1Char('s')) {
      caption += name;
      ++i;
    } else if (c == QLatin1Char('%') && next == QLatin1Char('%')) {
      caption += QLatin1Char('%');
      ++i;
    } else {
      caption += c;
    }
  }
  return caption;
}

void CommitPendingInput(QWidget& window) {
  QWidget* focus = QApplication::focusWidget();
  // Only a control that has the focus now can hold unstored input: leaving
  // a window already ran the exit handler of its control.
  if (!focus || !window.isAncestorOf(focus)) return;
  // Losing the focus runs the control's exit handler, which stores its input.
  focus->clearFocus();
}

TFocusedInputStored::TFocusedInputStored() : FControl(QApplication::focusWidget()) {
  if (FControl) CommitPendingInput(*FControl->window());
}

void TFocusedInputStored::GiveFocusBack() const {
  if (FControl && FControl->isVisible() && !FControl->hasFocus()) FControl->setFocus(Qt::OtherFocusReason);
}

// ---- Editor windows per model class ------------------------------------------------------

namespace {

struct TEditorWindowFactories {
  std::map<std::string, TEditorWindowFactory, std::less<>> ByClass;
};

std::map<std::string, TEditorWindowFactory, std::less<>>& EditorWindowFactories() {
  return ShellState<TEditorWindowFactories>().ByClass;
}

}  // namespace

TEditorWindowFactory SetEditorWindowFactory(const std::string& className, TEditorWindowFactory factory) {
  auto& factories = EditorWindowFactories();
  TEditorWindowFactory previous;
  if (const auto found = factories.find(className); found != factories.end()) {
    previous = std::move(found->second);
    // emplace leaves an existing key untouched, so the old entry has to go first; with an empty
    // factory the class stays without one.
    factories.erase(found);
  }
  if (factory) factories.emplace(className, std::move(factory));
  return previous;
}

const TEditorWindowFactory* FindEditorWindowFactory(std::string_view className) {
  const auto& factories = EditorWindowFactories();
  const auto found = factories.find(className);
  // Points into the map: valid until this class's factory is replaced or removed.
  return found == factories.end() ? nullptr : &found->second;
}

}  // namespace lirvo
