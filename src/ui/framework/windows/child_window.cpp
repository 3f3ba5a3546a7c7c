#include "ui/framework/windows/child_window.h"

#include "ui/framework/controls/unit_broadcast.h"

#include "core/context.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "ui/framework/controls/glyphs.h"
#include "ui/framework/windows/object_info.h"
#include "ui/framework/reports/printing.h"
#include "ui/framework/controls/result_label.h"
#include "ui/framework/base/shell_services.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/controls/unit_broadcast.h"
#include "ui/framework/base/shell_state.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace lirvo {

namespace {

void Say(const char* german) { Q6().UI().ShowMessage(Tr(german)); }

QMdiSubWindow* SubWindowOf(const QWidget& window) { return qobject_cast<QMdiSubWindow*>(window.parentWidget()); }

}  // namespace

TQ6Window::TQ6Window(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
}

TQ6Window::~TQ6Window() = default;

int TQ6Window::GetMinHeight() const { return 50; }
int TQ6Window::GetMinWidth() const { return 50; }
bool TQ6Window::ReadyToClose() { return true; }

bool TQ6Window::GetCanCopy() const { return false; }
bool TQ6Window::GetCanCut() const { return CanCopy() && CanDelete(); }
bool TQ6Window::GetCanDelete() const { return false; }
bool TQ6Window::GetCanNew() const { return false; }
bool TQ6Window::GetCanPaste() const { return false; }
bool TQ6Window::GetCanRename() const { return false; }
bool TQ6Window::GetCanSearch() const { return false; }
bool TQ6Window::GetCanUndo() const { return false; }
bool TQ6Window::GetCanWrite() const { return false; }

QImage TQ6Window::GetHtmlImage(const QString& name) const {
  if (QImage badge = ProcessBadgeOfLink(name); !badge.isNull()) return badge;
  return GlyphForHtmlName(name);
}

void TQ6Window::SetUnitData() {}
void TQ6Window::ShowUnitData() {}

void TQ6Window::ArrangeControls() {
  // A minimum size keeps the window from being made smaller later as well,
  // whether the user drags its frame or a layout shrinks it.
  const QSize least(GetMinWidth(), GetMinHeight());
  setMinimumSize(least);
  if (QMdiSubWindow* frame = SubWindowOf(*this)) frame->setMinimumSize(frame->minimumSizeHint().expandedTo(least));
  if (width() < least.width() || height() < least.height()) resize(size().expandedTo(least));
}

QSize TQ6Window::sizeHint() const {
  return testAttribute(Qt::WA_Resized) ? size() : QWidget::sizeHint();
}

void TQ6Window::EditCopy() { Say(N_("Hier kann nichts kopiert werden.")); }
void TQ6Window::EditCut() { Say(N_("Hier kann nichts ausgeschnitten werden.")); }
void TQ6Window::EditDelete() { Say(N_("Hier kann nichts gelöscht werden.")); }
void TQ6Window::EditNew() { Say(N_("Hier kann kein neues Objekt eingefügt werden")); }
void TQ6Window::EditPaste() { Say(N_("Hier kann nichts eingefügt werden.")); }
void TQ6Window::EditRename() { Say(N_("Hier kann nichts umbenannt werden.")); }
void TQ6Window::EditUndo() { Say(N_("Kann letzte Aktion nicht rückgängig machen.")); }

void TQ6Window::PrintObject() {
  if (Q6().UI().Ask(Tr("Soll das Fenster als Grafik gedruckt werden ?"), TMsgButtons::YesNo) != TMsgResult::Yes)
    return;
  (void)PrintWidgetImage(*this);
}

void TQ6Window::UpdateObj(const TLirvoRootObject& /*object*/) {}
void TQ6Window::UpDateUnit(const TEinheit& unit) {
  ShowUnitData();
  RefreshUnitControls(*this, unit);
}
void TQ6Window::WriteFile() {}
void TQ6Window::ProjectReplaced() {}
void TQ6Window::CalcStateChanged(TCalcState /*state*/) {}
void TQ6Window::ShowPage(int /*page*/) {}
std::string TQ6Window::PositionName() const { return {}; }
QRect TQ6Window::OpenerControls() const { return rect(); }

void TQ6Window::CloseWithoutAsking() {
  FForceClose = true;
  if (QMdiSubWindow* frame = SubWindowOf(*this))
    frame->close();
  else
    close();
}

void TQ6Window::NotImplemented(const QString& text) {
  Q6().UI().ShowMessage(Tr("This function is not (jet) implemented:") + "\n" + metaObject()->className() + "\n" +
                        text.toStdString());
}

void TQ6Window::ShowUnitValue(TQ6ResultLabel& label, QLabel* unitLabel, const QString& suffix,
                              const TSimpleUnit& unit, double value) {
  label.SetValue(unit.w() * value);
  if (unitLabel) unitLabel->setText(ToQString(unit.Name()) + suffix);
}

void TQ6Window::closeEvent(QCloseEvent* event) {
  if (!FClosing && !FForceClose && !ReadyToClose()) {
    event->ignore();
    return;
  }
  event->accept();
  if (FClosing) return;
  FClosing = true;
  StorePosition();
  emit Closing();
}

void TQ6Window::StorePosition() const {
  const std::string name = PositionName();
  const QMdiSubWindow* frame = SubWindowOf(*this);
  if (name.empty() || !frame || frame->isMinimized() || frame->isMaximized() || !Q6().HasSettings()) return;
  const QRect at = frame->geometry();
  SaveWindowPosition(name, TFormPosition{at.left(), at.top(), at.width(), at.height(), false, false});
}

void TQ6Window::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (FArranged) return;
  FArranged = true;
  ArrangeControls();
}

// ---- Child windows in the main window ----------------------------------------------------

QRect FitInside(QRect frame, const QRect& room, QSize least) {
  frame.setSize(frame.size().boundedTo(room.size()).expandedTo(least));
  frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width())));
  frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height())));
  return frame;
}

void LetFitInto(QMdiSubWindow& child, const QSize& room) {
  if (QWidget* inner = child.widget()) {
    const QSize decoration = (child.size() - inner->size()).expandedTo(QSize(0, 0));
    inner->setMinimumSize(inner->minimumSize().boundedTo((room - decoration).expandedTo(QSize(1, 1))));
  }
  child.setMinimumSize(child.minimumSize().boundedTo(room));
}

namespace {

/// The screen a top-level window opens on: that of the window it belongs to,
/// else the one under `at`, else its own.
QScreen* ScreenFor(const QWidget& window, const QPoint& at) {
  if (const QWidget* parent = window.parentWidget()) return parent->window()->screen();
  if (QScreen* screen = QGuiApplication::screenAt(at)) return screen;
  return window.screen();
}

/// What the window system adds around a top-level window. Before the window
/// manager has framed the window it is not known: room for a title bar and
/// borders as the style draws them on child windows is kept then, so that
/// the title stays on the screen.
QMargins DecorationOf(const QWidget& window) {
  const QStyle& style = *window.style();
  const int border = style.pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
  const QMargins reserve(border, border + style.pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), border,
                         border);
  const QWindow* handle = window.windowHandle();
  if (!handle || !handle->isVisible()) return reserve;
  const QMargins known = handle->frameMargins();
  return known.isNull() ? reserve : known;
}

}  // namespace

QRect RoomOf(const QWidget& window) {
  if (const QMdiSubWindow* frame = SubWindowOf(window)) {
    const QMdiArea* area = frame->mdiArea();
    // An area not shown yet has no size of its own (a hidden main window, as in tests).
    return area && area->isVisible() ? area->viewport()->rect() : QRect();
  }
  if (!window.isWindow()) return {};
  const QScreen* screen = ScreenFor(window, window.geometry().center());
  return screen ? screen->availableGeometry() : QRect();
}

void FitIntoRoom(QWidget& window, std::optional<QRect> wanted) {
  const QRect room = RoomOf(window);
  if (room.isEmpty()) return;
  if (QMdiSubWindow* frame = SubWindowOf(window)) {
    LetFitInto(*frame, room.size());
    frame->setGeometry(FitInside(wanted.value_or(frame->geometry()), room, frame->minimumSize()));
    return;
  }
  QRect inner = wanted.value_or(window.geometry());
  // A window the program never placed opens over the one it belongs to (or
  // in the middle of the screen), not wherever its corner happens to be.
  if (!wanted && !window.testAttribute(Qt::WA_Moved)) {
    const QWidget* parent = window.parentWidget();
    inner.moveCenter(parent ? parent->window()->frameGeometry().center() : room.center());
  }
  const QMargins decoration = DecorationOf(window);
  const QSize decorationSize(decoration.left() + decoration.right(), decoration.top() + decoration.bottom());
  window.setMinimumSize(window.minimumSize().boundedTo((room.size() - decorationSize).expandedTo(QSize(1, 1))));
  const QRect outer = FitInside(inner.marginsAdded(decoration), room, window.minimumSize() + decorationSize);
  window.setGeometry(outer.marginsRemoved(decoration));
}

namespace {

/// A frame just added to `area` and shown: where the window's position was
/// stored it goes there, else it keeps the designed size the area gave it;
/// either way the whole frame lies inside the area, so that no part of the
/// window opens out of sight.
void PlaceNewFrame(TQ6Window& window) {
  std::optional<QRect> wanted;
  if (const std::string name = window.PositionName(); !name.empty())
    if (const std::optional<TFormPosition> stored = StoredWindowPosition(name))
      wanted = QRect(stored->Left, stored->Top, std::max(stored->Width, 1), std::max(stored->Height, 1));
  FitIntoRoom(window, wanted);
}

}  // namespace

void ShowChildWindow(TQ6Window* window) {
  if (!window) return;
  QMdiArea* area = MainMdiArea();
  QMdiSubWindow* frame = SubWindowOf(*window);
  const bool newFrame = area && !frame && window->isWindow();
  if (newFrame) frame = area->addSubWindow(window);
  QWidget& shown = frame ? static_cast<QWidget&>(*frame) : *window;
  // A top-level window (no main window, as in tests) is fitted to its
  // screen before it shows; an MDI frame once it shows in its area.
  if (!frame && window->isWindow() && !window->isVisible()) FitIntoRoom(*window);
  if (shown.isMinimized())
    shown.showNormal();
  else
    shown.show();
  window->show();
  if (newFrame) PlaceNewFrame(*window);
  shown.raise();
  if (frame && area) {
    area->setActiveSubWindow(frame);
  } else {
    window->activateWindow();
  }
  // The window an action opened takes the focus, so that focus coming back
  // to the window the action started in (after a progress window, say)
  // cannot raise that one above it again.
  if (!window->isAncestorOf(QApplication::focusWidget())) window->setFocus(Qt::OtherFocusReason);
}

QRect CellBeside(QSize wanted, QSize least, const QRect& keepFree, const QRect& room, int step, int index) {
  least = least.boundedTo(room.size());
  wanted = wanted.expandedTo(least);
  const QRect free = keepFree.intersected(room);
  // The strips of the room beside the part to keep free, in the order they are preferred.
  const QRect strips[] = {
      QRect(QPoint(free.right() + 1, room.top()), room.bottomRight()),
      QRect(QPoint(room.left(), free.bottom() + 1), room.bottomRight()),
      QRect(room.topLeft(), QPoint(free.left() - 1, room.bottom())),
      QRect(room.topLeft(), QPoint(room.right(), free.top() - 1)),
  };
  const auto area = [](QSize size) { return static_cast<long long>(size.width()) * size.height(); };
  const auto holds = [&](const QRect& strip) {
    return strip.width() >= least.width() && strip.height() >= least.height();
  };
  int best = -1;
  long long bestArea = -1;
  bool bestHolds = false;
  for (int i = 0; i < 4; ++i) {
    const QRect& strip = strips[i];
    if (strip.isEmpty()) continue;
    const long long shown = area(wanted.boundedTo(strip.size()));
    const bool fits = holds(strip);
    if (best < 0 || (fits && !bestHolds) || (fits == bestHolds && shown > bestArea)) {
      best = i;
      bestArea = shown;
      bestHolds = fits;
    }
  }
  if (best < 0 || free.isEmpty()) return FitInside(QRect(room.topLeft(), wanted), room, least);
  const QRect& strip = strips[best];
  QSize size = wanted.boundedTo(strip.size()).expandedTo(least);
  // Room to step down where the strip gives it, so that the titles of
  // windows opened one after another stay in sight.
  const int slack = std::min(strip.width() - size.width(), strip.height() - size.height());
  constexpr int kSteps = 4;
  if (slack < step * (kSteps - 1)) {
    const int take = std::min(step * (kSteps - 1) - std::max(slack, 0),
                              std::min(size.width() - least.width(), size.height() - least.height()));
    if (take > 0) size -= QSize(take, take);
  }
  const int roomSteps = std::max(0, std::min(strip.width() - size.width(), strip.height() - size.height())) /
                         std::max(step, 1);
  const int offset = step * (index % (std::min(roomSteps, kSteps - 1) + 1));
  QPoint corner = strip.topLeft() + QPoint(offset, offset);
  // A window bigger than its strip lies on the side away from what stays free.
  if (size.width() > strip.width() && best == 2) corner.setX(strip.right() + 1 - size.width());
  if (size.height() > strip.height() && best == 3) corner.setY(strip.bottom() + 1 - size.height());
  return FitInside(QRect(corner, size), room, least);
}

void ShowChildWindowFrom(TQ6Window* window, const TQ6Window* opener, int siblings) {
  if (!window) return;
  const bool isNew = SubWindowOf(*window) == nullptr;
  ShowChildWindow(window);
  QMdiSubWindow* frame = SubWindowOf(*window);
  const QMdiSubWindow* openerFrame = opener ? SubWindowOf(*opener) : nullptr;
  if (!isNew || !frame || !openerFrame || openerFrame->mdiArea() != frame->mdiArea() || openerFrame->isMinimized() ||
      openerFrame->isMaximized() || frame->isMaximized())
    return;
  QWidget* viewport = frame->mdiArea()->viewport();
  const QRect room = RoomOf(*window);
  if (room.isEmpty()) return;
  QRect controls = opener->OpenerControls().intersected(opener->rect());
  if (controls.isEmpty()) controls = opener->rect();
  const QRect keepFree(opener->mapTo(viewport, controls.topLeft()), controls.size());
  // Each window steps down by the height of a title bar.
  const int step = std::max(frame->height() - window->height(), 20);
  const QRect cell = CellBeside(frame->size(), frame->minimumSize(), keepFree, room, step, siblings);
  LetFitInto(*frame, cell.size());
  frame->setGeometry(cell);
}

QList<TQ6Window*> ChildWindows() {
  QList<TQ6Window*> windows;
  if (QMdiArea* area = MainMdiArea())
    for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::CreationOrder))
      if (auto* window = qobject_cast<TQ6Window*>(frame->widget()); window && !window->IsClosing())
        windows.append(window);
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<TQ6Window*>(top); window && !window->IsClosing()) windows.append(window);
  return windows;
}

TQ6Window* ActiveChildWindow() {
  if (QMdiArea* area = MainMdiArea())
    if (QMdiSubWindow* frame = area->activeSubWindow()) return qobject_cast<TQ6Window*>(frame->widget());
  return qobject_cast<TQ6Window*>(QApplication::activeWindow());
}

}  // namespace lirvo
