/// The process-chain graphic: a widget that paints a process and its
/// upstream suppliers as the processes lay them out and marks the element
/// under the mouse, the child window that walks up the chain by clicks and
/// back again, and the picture written as an SVG file, printed or copied.
#ifndef UI_VIEWS_CHAIN_CHAIN_GRAPHIC_H
#define UI_VIEWS_CHAIN_CHAIN_GRAPHIC_H

#include "core/guid.h"
#include "ui/framework/windows/child_window.h"
#include "ui/views/chain/chain_layout.h"

#include <QByteArray>
#include <QMimeData>
#include <QTransform>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QPrinter;

namespace lirvo {

class TLirvoObject;
class TProzess;

/// The process of `guid` in the loaded project; nullptr when there is none. Borrowed.
TProzess* FindChainProcess(const TGUID& guid);
/// The object `spot` stands for, looked up now; nullptr when none or gone. Borrowed.
TLirvoObject* ResolveSpotObject(const TChainSpot& spot);

/// The chain of `root` laid out for a picture of `size`: the root at the
/// horizontal middle, 40 pixels above the bottom, with its inputs, suppliers,
/// credits and outputs; labels measured in `font` on `device` (the screen
/// when nullptr). Empty when the project holds no process.
TChainLayout LayOutChain(const TProzess& root, QSize size, const QFont& font, QPaintDevice* device = nullptr);

/// The chain of `root` as an SVG picture of 1000 x 1000 pixels on white,
/// titled with `title`, the user named as its author.
QByteArray ChainSvg(const TProzess& root, const QString& title);
/// Writes ChainSvg to `file` (replaced whole or not at all); EQ6Error naming
/// the file when it cannot be written.
void WriteChainSvg(const TProzess& root, const QString& title, const std::filesystem::path& file);
/// Prints the chain of `root` on one page of `printer`, scaled to fit, under
/// a header naming `title` and above a footer with today's date and the page number.
void PrintChain(const TProzess& root, const QString& title, QPrinter& printer);

/// Asks for the file a chain picture is written to: the title "Speichere
/// Grafik unter", SVG files offered, `proposal` proposed. Nothing on Cancel.
std::optional<std::filesystem::path> ChooseChainFile(QWidget* owner, const QString& proposal);
/// Installs `chooser` in place of the file dialog (an empty one restores the
/// dialog) and answers the one installed before.
using TChainFileChooser = std::function<std::optional<std::filesystem::path>(QWidget* owner, const QString& proposal)>;
TChainFileChooser SetChainFileChooser(TChainFileChooser chooser);

/// Paints the chain of one process and tells which element the mouse is on.
/// It holds the process by GUID and lays the chain out afresh on every
/// Rebuild (and resize); the elements keep GUIDs, never model pointers.
class TChainView : public QWidget {
  Q_OBJECT

 public:
  explicit TChainView(QWidget* parent = nullptr);

  /// Shows the chain of the process of `guid` (nothing when it names none).
  void SetRoot(const TGUID& guid);
  const TGUID& Root() const { return FRoot; }
  /// Lays the chain out again for the window's size and the model as it is now.
  void Rebuild();

  const TChainLayout& Layout() const { return FLayout; }
  /// The element under the mouse; nullptr when none. Borrowed until the next Rebuild.
  const TChainSpot* HotSpot() const;
  int HotSpotIndex() const { return FHot; }
  /// The colours the picture is painted in now.
  TChainColours Colours() const;
  /// Where the layout's coordinates land in the view: the chain is centred
  /// and scaled to fill the view (labels never below kLeastChainScale of
  /// their size, never above kMostChainScale).
  const QTransform& ToView() const { return FToView; }
  /// A point of the layout (a spot's Centre, say) in the view's coordinates.
  QPoint ViewPoint(QPoint layoutPoint) const;

  QSize sizeHint() const override;

  /// What a drag started at the view's point `point` carries: the object of
  /// the element there; nullptr over no element or one whose object is gone.
  [[nodiscard]] std::unique_ptr<QMimeData> DragDataAt(QPoint point) const;

 signals:
  /// The left button went down on `spot` (valid while the signal runs).
  void SpotClicked(const TChainSpot& spot);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  /// Makes the element of `index` the one under the mouse: the mark moves
  /// with a repaint, the status line names its object.
  void SetHot(int index);

  /// The element under the view's point `point`; -1 when none.
  int SpotAtView(QPoint point) const;

  TGUID FRoot;
  TChainLayout FLayout;
  QTransform FToView;
  int FHot = -1;
  /// Where the left button went down; a drag starts once the mouse moved
  /// far enough from there with the button held. Null when not pressed.
  std::optional<QPoint> FPressedAt;
  std::unique_ptr<QMimeData> FPressedData;
};

/// The least and the most the chain view scales the picture.
inline constexpr double kLeastChainScale = 0.8;
inline constexpr double kMostChainScale = 2.5;
/// The transform that puts the picture of `bounds` in the middle of a view
/// of `view`, scaled to fill it (within the scale limits) and clear of the
/// object picture in the top left corner.
QTransform ChainViewTransform(const QRect& bounds, QSize view);

/// The stand-alone chain window: the chain of a process; a click on a
/// supplier shows that supplier's chain, "Zurück" the one shown before.
/// Any number of these may be open, each with its own way back.
class TFormTree : public TQ6Window {
  Q_OBJECT

 public:
  /// The window of the chain of the process of `guid`; the caller shows it.
  explicit TFormTree(const TGUID& process, QWidget* parent = nullptr);
  ~TFormTree() override;

  /// The process shown now; nullptr when it is gone. Borrowed.
  TProzess* RootProc() const;
  /// The processes shown before, the last one at the back.
  const std::vector<TGUID>& History() const { return FHistory; }
  TChainView& View() const { return *FView; }
  QMenu* PopupMenu() const { return FPopup; }

  /// Shows the chain of the process of `guid`, remembering the one shown now.
  void FollowProcess(const TGUID& guid);
  /// The caption "Prozesskette '%s'" with the shown process's name.
  void SetHeader();

  /// "Zurück": the chain shown before; "Dieses ist das erste Fenster" when there is none.
  void EditUndo() override;
  /// Puts the picture on the clipboard, as an image and as SVG.
  void EditCopy() override;
  void PrintObject() override;
  /// Writes the picture to an SVG file the user chooses.
  void WriteFile() override;
  void UpdateObj(const TLirvoRootObject& object) override;
  /// Shows the same process in the new project, or closes when it has none.
  void ProjectReplaced() override;

 protected:
  bool GetCanCopy() const override { return true; }
  bool GetCanUndo() const override { return !FHistory.empty(); }
  bool GetCanWrite() const override { return true; }
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void SpotClicked(const TChainSpot& spot);
  void EditHotSpot();
  /// The file name proposed for the picture: the process's name, made safe.
  QString ProposedFileName() const;

  TChainView* FView;
  QMenu* FPopup;
  QAction* FActEdit;
  QAction* FActBack;
  QAction* FActWrite;
  std::vector<TGUID> FHistory;
};

/// Opens a new chain window for the process of `guid` and shows it; nullptr
/// (and nothing opened) when the GUID names no process of the project.
TFormTree* ShowChainGraphic(const TGUID& guid);

}  // namespace lirvo

#endif
