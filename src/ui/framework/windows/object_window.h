/// The child window bound to one model object: how it finds its object again,
/// its derived units, the fixed sequence of steps that fills an editor, and
/// the table of editor windows per model class that OpenEditor draws from.
#ifndef UI_FRAMEWORK_WINDOWS_OBJECT_WINDOW_H
#define UI_FRAMEWORK_WINDOWS_OBJECT_WINDOW_H

#include "core/guid.h"
#include "core/project_slots.h"
#include "core/ui_services.h"
#include "ui/framework/windows/child_window.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace lirvo {

class TEinheit;
class TLirvoObject;
class TLirvoRootObject;

/// How a window reaches its model object without holding a pointer that can
/// dangle. An object of a project collection is looked up by GUID in the
/// collection that its slot holds at the time of asking, so a project loaded
/// meanwhile gives that project's object or none. An object outside the
/// project's collections (a temporary copy) is held by address until its
/// destruction notice (Forget) and is not answered while a project loads,
/// when objects go without notice.
class TObjectHandle {
 public:
  explicit TObjectHandle(TLirvoRootObject& object);

  /// The object now; nullptr once it is gone. Borrowed.
  TLirvoRootObject* Get() const;
  const TGUID& GUID() const { return FGUID; }
  /// True when the object was found in a project collection.
  bool InProject() const { return FSlot.has_value(); }
  /// The object is gone (or no longer the window's): Get answers nullptr from now on.
  void Forget();

 private:
  TGUID FGUID;
  std::optional<TCollectionSlot> FSlot;
  TLirvoRootObject* FDetached = nullptr;
  bool FGone = false;
};

/// A child window that shows and edits one model object. Editors are made by
/// Q6Create (which runs SetupData) and then filled by RunSetupSequence, in an
/// order that descendants rely on: choice lists exist before values are
/// selected in them, units are bound before values are shown, and dependent
/// controls are set before values are shown.
///
/// The window closes by itself when its object leaves its collection or is
/// destroyed (ObjectDestroyed), and when a project replaces the one its object
/// belonged to.
class TQ6RootObjectWindow : public TQ6Window, public IObjectEditor {
  Q_OBJECT

 public:
  /// The number of derived-unit slots, numbered 1 to kUnitSlots.
  static constexpr int kUnitSlots = 10;

  ~TQ6RootObjectWindow() override;

  /// Makes a window of class W for `object` (W's constructor takes the object
  /// first, then `args`) and runs its SetupData. The caller runs the set-up
  /// sequence next.
  template <class W, class... Args>
  static std::unique_ptr<W> Q6Create(TLirvoRootObject& object, Args&&... args) {
    auto window = std::make_unique<W>(object, std::forward<Args>(args)...);
    static_cast<TQ6RootObjectWindow&>(*window).SetupData();
    return window;
  }

  /// The window's object; nullptr once it is gone. Borrowed.
  TLirvoRootObject* Object() const { return FObject.Get(); }
  /// The GUID the window was opened for.
  const TGUID& ObjectGUID() const { return FObject.GUID(); }

  /// Fills the window: FillOwnerLists, FillProductLists, FillProcessLists,
  /// SetSimpleData, SetUnitData, UpdateDataControls, ShowUnitData, AfterSetup.
  void RunSetupSequence();

  /// The derived unit in slot `n` (1..10); nullptr when the slot is empty or
  /// `n` is out of range. Owned by the window.
  TEinheit* Unit(int n) const;
  /// Puts `unit` into slot `n` (1..10), freeing what was there, and answers
  /// it; EQ6InternalError for another `n` or a null unit.
  TEinheit& SetUnit(int n, std::unique_ptr<TEinheit> unit);

  /// Stores the input still pending in the control being edited (its exit
  /// handler runs), then answers the inherited result.
  bool ReadyToClose() override;
  /// Each derived unit made of `unit` is recomputed, then SetUnitData and
  /// ShowUnitData run and the window's entry fields refresh.
  void UpDateUnit(const TEinheit& unit) override;
  /// Nothing here; descendants show their values.
  void ShowUnitData() override;
  /// Closes when the object is not found in the project now current;
  /// otherwise shows it again (SetSimpleData, UpdateDataControls, ShowUnitData).
  void ProjectReplaced() override;

  // IObjectEditor
  /// Shows the window in front, restored when it was minimised.
  void BringToFront() override;
  /// Forgets the object and closes without asking.
  void ObjectDestroyed() override;

 protected:
  /// Binds the window to `object` (not owned).
  explicit TQ6RootObjectWindow(TLirvoRootObject& object, QWidget* parent = nullptr);

  /// Empties the ten unit slots. Descendants call it first, then take what
  /// they need of the object and build their derived units and static lists.
  virtual void SetupData();
  /// Fill the window's choice lists of owners, products and processes (empty here).
  virtual void FillOwnerLists();
  virtual void FillProductLists();
  virtual void FillProcessLists();
  /// Sets the caption from the object's name: a designed caption containing
  /// "%s" shows the name in its place; any other caption is replaced by the
  /// name in single quotes.
  virtual void SetSimpleData();
  /// Adjusts controls that depend on the object's data (empty here).
  virtual void UpdateDataControls();
  /// The last step of the set-up (empty here).
  virtual void AfterSetup();

 private:
  TObjectHandle FObject;
  std::array<std::unique_ptr<TEinheit>, kUnitSlots> FUnits;
  std::optional<QString> FDesignedCaption;
};

/// The caption of an object window: `designed` with "%s" replaced by `name`
/// ("%%" gives "%"; any other "%" stays as it is) when it contains "%", else
/// the name in single quotes. The name is never read as a format.
QString ObjectCaption(const QString& designed, const QString& name);

/// Stores the input pending in the control of `window` that has the focus:
/// the control loses the focus, so its exit handler runs (a line edit
/// finishes editing, a cell editor of a table writes its value back).
void CommitPendingInput(QWidget& window);

/// The input pending in the control that has the program's focus, whichever
/// window holds it, stored for a question about unsaved changes: the control
/// loses the focus at construction (as in CommitPendingInput), so that the
/// question sees what was typed and not yet left. A control whose window lost
/// the focus earlier stored its input then.
class TFocusedInputStored {
 public:
  TFocusedInputStored();
  /// Gives the control the focus back while it is still shown, so that a
  /// user who cancelled the question types on where they were.
  void GiveFocusBack() const;

 private:
  QPointer<QWidget> FControl;
};

// ---- Editor windows per model class ------------------------------------------------------

/// Makes the editor window of an object and runs its SetupData (Q6Create).
using TEditorWindowFactory = std::function<std::unique_ptr<TQ6RootObjectWindow>(TLirvoObject&)>;

/// Makes `factory` the editor of objects whose ClassName() is `className`
/// (an empty factory removes it) and answers the one it replaces.
TEditorWindowFactory SetEditorWindowFactory(const std::string& className, TEditorWindowFactory factory);
/// The editor factory of `className`; nullptr when none is registered. Borrowed.
const TEditorWindowFactory* FindEditorWindowFactory(std::string_view className);

/// The factory that makes window class W (constructible from a
/// TLirvoRootObject&) for an object.
template <class W>
TEditorWindowFactory EditorWindowFactory() {
  return [](TLirvoObject& object) {
    return std::unique_ptr<TQ6RootObjectWindow>(TQ6RootObjectWindow::Q6Create<W>(object));
  };
}

/// Makes window class W the editor of the model class TObject; answers the
/// factory it replaces.
template <class W, class TObject>
TEditorWindowFactory RegisterEditorWindow() {
  return SetEditorWindowFactory(std::string(TObject::kClassName), EditorWindowFactory<W>());
}

}  // namespace lirvo

#endif
