/// The base of every child window of the main window: its look, its minimum
/// size, its close rule, and the edit operations and capability flags through
/// which the main window's Edit, Print and Window commands act on whichever
/// child window is active.
#ifndef UI_FRAMEWORK_WINDOWS_CHILD_WINDOW_H
#define UI_FRAMEWORK_WINDOWS_CHILD_WINDOW_H

#include "ui/framework/base/main_area.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace lirvo {

enum class TCalcState : std::uint8_t;
class TEinheit;
class TLirvoRootObject;
class TQ6ResultLabel;
class TSimpleUnit;

/// A child window. Descendants override the operations that apply to them;
/// the base answers every command it does not support with a message and
/// changes nothing.
///
/// A child window lives in the main window's MDI area (ShowChildWindow puts
/// it there) and is deleted when it closes. Single-instance openers keep it
/// in a QPointer, which empties itself when the window goes.
class TQ6Window : public QWidget {
  Q_OBJECT

 public:
  explicit TQ6Window(QWidget* parent = nullptr);
  ~TQ6Window() override;

  // Capability flags, each read through its virtual getter.
  bool CanCopy() const { return GetCanCopy(); }
  bool CanCut() const { return GetCanCut(); }
  bool CanDelete() const { return GetCanDelete(); }
  bool CanNew() const { return GetCanNew(); }
  bool CanPaste() const { return GetCanPaste(); }
  bool CanRename() const { return GetCanRename(); }
  bool CanSearch() const { return GetCanSearch(); }
  bool CanUndo() const { return GetCanUndo(); }
  bool CanWrite() const { return GetCanWrite(); }

  /// The smallest size the window may take, in pixels (50 in the base).
  virtual int GetMinHeight() const;
  virtual int GetMinWidth() const;
  /// Whether the window may close now; a window that must first store
  /// pending input or ask the user answers here (true in the base).
  virtual bool ReadyToClose();

  /// The picture an HTML page inside the window names: "plus.bmp" and
  /// "minus.bmp" give the expand and collapse glyphs, a reference type's
  /// display name with ".bmp" its glyph, "badge:" and a process's GUID its
  /// badge; a null image for any other name. Descendants add their own names
  /// and fall back to this.
  virtual QImage GetHtmlImage(const QString& name) const;

  /// Binds entry fields and labels to their unit families (nothing in the base).
  virtual void SetUnitData();
  /// Shows the values in the current display units (nothing in the base).
  virtual void ShowUnitData();
  /// Keeps the window at least at its minimum size.
  virtual void ArrangeControls();
  /// The size the window was given (its designed size) once it was resized;
  /// the MDI area sizes a new frame by it. Else that of its layout.
  QSize sizeHint() const override;

  // The routed edit commands; the base says it can't.
  virtual void EditCopy();
  virtual void EditCut();
  virtual void EditDelete();
  virtual void EditNew();
  virtual void EditPaste();
  virtual void EditRename();
  virtual void EditUndo();
  /// Asks whether the window should be printed as a picture and prints it.
  virtual void PrintObject();
  /// A model object changed (nothing in the base).
  virtual void UpdateObj(const TLirvoRootObject& object);
  /// The display choice of `unit` changed: ShowUnitData, then every
  /// unit-showing control of the window refreshes once (RefreshUnitControls);
  /// ShowUnitData need not renew the entry fields itself.
  virtual void UpDateUnit(const TEinheit& unit);
  /// The Window menu's Save (nothing in the base).
  virtual void WriteFile();
  /// Another project became current, or a load ended: the window re-resolves
  /// what it shows (nothing in the base).
  virtual void ProjectReplaced();
  /// The calculation state changed (nothing in the base).
  virtual void CalcStateChanged(TCalcState state);
  /// Turns to page `page` of a window with pages (nothing in the base).
  virtual void ShowPage(int page);
  /// The settings section under which the window keeps its position between
  /// runs; "" (the base) for a window that keeps none.
  virtual std::string PositionName() const;
  /// The part of the window that a window opened from it leaves free, so
  /// that the controls that open windows stay within reach (in the window's
  /// coordinates): the whole window in the base.
  virtual QRect OpenerControls() const;

  /// True once the window accepted its close and waits to be deleted; it
  /// takes no commands then.
  bool IsClosing() const { return FClosing; }
  /// Closes the window, its MDI frame with it, without asking ReadyToClose:
  /// what it showed is gone. Deletion follows when control returns to the
  /// event loop.
  void CloseWithoutAsking();

  /// Shows "This function is not (jet) implemented:" with the window's class
  /// name and `text`.
  void NotImplemented(const QString& text);

  /// Shows `value`, held in the base unit, in the display unit of `unit` in
  /// `label`; names the unit followed by `suffix` in `unitLabel` when given.
  static void ShowUnitValue(TQ6ResultLabel& label, QLabel* unitLabel, const QString& suffix, const TSimpleUnit& unit,
                            double value);

 signals:
  /// The window accepted its close (it is deleted soon after).
  void Closing();

 protected:
  virtual bool GetCanCopy() const;
  /// Copy and Delete together, each through its getter.
  virtual bool GetCanCut() const;
  virtual bool GetCanDelete() const;
  virtual bool GetCanNew() const;
  virtual bool GetCanPaste() const;
  virtual bool GetCanRename() const;
  virtual bool GetCanSearch() const;
  virtual bool GetCanUndo() const;
  virtual bool GetCanWrite() const;

  /// Refuses to close while ReadyToClose answers false.
  void closeEvent(QCloseEvent* event) override;
  /// Runs ArrangeControls once, when the window is first shown (descendants
  /// have built their controls by then).
  void showEvent(QShowEvent* event) override;

 private:
  /// Keeps the frame's position under PositionName for the next run.
  void StorePosition() const;
  bool FArranged = false;
  bool FClosing = false;
  bool FForceClose = false;
};

/// `frame` moved and, where it must, shrunk (never below `least`) so that it
/// lies inside `room`.
QRect FitInside(QRect frame, const QRect& room, QSize least);
/// Lowers the least size of the MDI frame `child` and of the window in it,
/// where needed, so that the frame fits `room`; the user can widen it again.
void LetFitInto(QMdiSubWindow& child, const QSize& room);
/// The room `window` may take: the visible part of its MDI area for a child
/// window, the available part of its screen (without panels and task bars)
/// for a top-level one. Empty when there is none yet (an area not shown).
QRect RoomOf(const QWidget& window);
/// Gives `window` the geometry `wanted` (its own when none is given), moved
/// and shrunk so that the whole frame, title bar included, lies in its room
/// (RoomOf), below its least size where the room is smaller. A top-level
/// window never positioned before is centred over the window it belongs to.
/// Used where windows are first shown, so that none opens out of sight.
void FitIntoRoom(QWidget& window, std::optional<QRect> wanted = std::nullopt);

/// Puts `window` into the main window's MDI area when it is not there yet
/// (a top-level window when there is no main window, as in tests), shows it,
/// restores it when minimised, brings it to the front and gives it the
/// focus. A new frame takes the window's stored position (PositionName), else
/// the window's designed size; either way it lies inside the area. Nothing
/// for nullptr.
void ShowChildWindow(TQ6Window* window);
/// Where a new window of `wanted` size (never below `least`) goes in `room`
/// so that it leaves `keepFree` free: into the largest of the strips of
/// `room` right of, below, left of and above `keepFree` (in that order when
/// two hold it equally well), shrunk to the strip where it is bigger, and
/// stepped down by `index` times `step` (as far as the strip allows) so
/// that windows opened one after another show their titles. When no strip
/// holds the least size, the window takes the strip that holds most of it,
/// on its side away from `keepFree`; it always lies inside `room`.
QRect CellBeside(QSize wanted, QSize least, const QRect& keepFree, const QRect& room, int step, int index);
/// ShowChildWindow for a window that `opener` (may be nullptr) opens: a new
/// frame in the MDI area goes where it leaves the opener's controls
/// (OpenerControls) free (CellBeside), stepped by the number of `siblings`
/// frames it already shows beside the opener.
void ShowChildWindowFrom(TQ6Window* window, const TQ6Window* opener, int siblings = 0);
/// Every child window open now, in the MDI area's creation order, then any
/// top-level ones; windows that are closing are left out.
QList<TQ6Window*> ChildWindows();
/// The active child window; nullptr when none.
TQ6Window* ActiveChildWindow();

}  // namespace lirvo

#endif
