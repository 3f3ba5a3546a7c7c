/*
 * Turns a process's chain into a picture and carries that picture to a widget, an SVG file, a
 * printed page or the clipboard. Each route looks the process up by GUID, has it fill a drawing,
 * converts that into a layout of spots and paints the spots with the same painter code. The view
 * keeps the GUID, the layout and a transform from layout to view coordinates, and mouse positions
 * run back through the inverse of that transform to find the spot under them. The window reacts to
 * the view's clicks by changing the root, keeping earlier roots in a history. Model pointers are
 * borrowed for the length of a call, so a layout must be rebuilt after the model or the size
 * changes.
 */
#include "ui/views/chain/chain_graphic.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/safe_file.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "processes/process.h"
#include "ui/framework/controls/drag_object.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/reports/printing.h"
#include "ui/framework/base/ui_text.h"
#include "ui/views/lists/list_commands.h"
#include "ui/framework/base/shell_state.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDrag>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QStatusTipEvent>
#include <QSvgGenerator>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace lirvo {

namespace {

/// The size of a written or copied picture; the root sits at its middle,
/// 40 pixels above the bottom.
constexpr int kPictureSize = 1000;
/// The blank around the chain in a copied image.
constexpr int kImageMargin = 8;

/// The installed chooser of the file a chain picture is written to.
struct TInstalledChainChooser {
  // Empty until someone installs a chooser, and an empty one means that the file dialog is used.
  TChainFileChooser Chooser;
};

// Answers a reference to the one shared slot, so SetChainFileChooser can exchange it in place and
// ChooseChainFile sees the change at once.
TChainFileChooser& FileChooser() { return ShellState<TInstalledChainChooser>().Chooser; }

/// The colours of a picture that leaves the screen: black on white, whatever
/// the window colour.
TChainColours PaperColours() { return TChainColours::ForWindow(Qt::white, Qt::black); }

/// Today, as the user writes dates.
QString TodayText() {
  int year = 0;
  int month = 0;
  int day = 0;
  // The date comes from the program's own clock rather than from Qt, so printed pages follow
  // whatever that clock says.
  DecodeDate(Q6().Clock().Now(), year, month, day);
  return QLocale().toString(QDate(year, month, day), QLocale::ShortFormat);
}

/// The text the mouse shows over `spot`: the object's name, a credit said as such.
QString SpotToolTip(const TChainSpot& spot) {
  // The kind is tested as well because the line kind is set for product lines alone; labels and
  // transport symbols never get one.
  if (spot.Line == TChainLineKind::Credit && spot.Kind == TChainSpotKind::Product)
    return _("Gutschrift: %s").replace(QStringLiteral("%s"), spot.Text);
  return spot.Text;
}

/// The chain of `root` as an image of just its elements and a small margin.
QImage ChainImage(const TProzess& root) {
  const QFont font = ChainFont(QGuiApplication::font());
  const TChainLayout layout = LayOutChain(root, QSize(kPictureSize, kPictureSize), font);
  // Hit rectangles, not text or line ends, make up the bounds. An empty chain has bounds of width
  // 0, which the margins widen to 8 + 8, so the result is a blank image of 16 x 16 pixels.
  const QRect bounds = layout.Bounds().adjusted(-kImageMargin, -kImageMargin, kImageMargin, kImageMargin);
  QImage image(bounds.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, and PaintChain paints no background between its elements.
  image.fill(Qt::white);
  QPainter painter(&image);
  // Brings the top left of the bounds to the image's origin: with bounds starting at (292, 492), a
  // spot at (300, 500) lands at (8, 8).
  painter.translate(-bounds.topLeft());
  PaintChain(painter, layout, PaperColours(), font);
  return image;
}

}  // namespace

// ---- Model look-ups -------------------------------------------------------------------------

TProzess* FindChainProcess(const TGUID& guid) {
  // While a project is loading the answer is nullptr, just as for an unknown GUID, so callers need
  // one test for both cases.
  if (Q6().ProjectLoading) return nullptr;
  const TLirvoCollection* processes = Q6().ProjectCollections.Get(TCollectionSlot::Processes);
  return processes ? AsProzess(processes->GetLirvoObjectByGUID(guid)) : nullptr;
}

TLirvoObject* ResolveSpotObject(const TChainSpot& spot) {
  // A spot drawn without an object keeps a null GUID and ends here; otherwise its slot, set when
  // the layout was made, tells which collection to search.
  if (spot.Object.IsNull() || Q6().ProjectLoading) return nullptr;
  const TLirvoCollection* collection = Q6().ProjectCollections.Get(spot.Slot);
  return collection ? dynamic_cast<TLirvoObject*>(collection->GetLirvoObjectByGUID(spot.Object)) : nullptr;
}

// The size only places the root and is handed on to FillTree; nothing here clips or scales, so the
// elements may reach beyond it. The chain is first collected as a drawing, then measured and
// turned into spots that no longer point into the model.
TChainLayout LayOutChain(const TProzess& root, QSize size, const QFont& font, QPaintDevice* device) {
  const TLirvoCollection* processes = Q6().ProjectCollections.Get(TCollectionSlot::Processes);
  if (processes == nullptr || processes->Count() == 0) return {};
  TChainDrawing drawing;
  TSetTreeIterate all;
  all.set();
  // For a size of 1000 x 1000 the root is placed at (500, 960).
  root.FillTree(drawing, size.width() / 2, size.height() - 40, TQ6Align::xalNone, all);
  // Text must be measured for the device it is painted on, or the label boxes and their hit areas
  // would not match the drawn words.
  const QFontMetrics metrics = device ? QFontMetrics(font, device) : QFontMetrics(font);
  return TChainLayout::FromDrawing(
      drawing, [&metrics](const QString& text) { return QSize(metrics.horizontalAdvance(text), metrics.height()); });
}

// ---- Pictures leaving the window --------------------------------------------------------------

QByteArray ChainSvg(const TProzess& root, const QString& title) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(QSize(kPictureSize, kPictureSize));
  // The view box equals the size, so one layout unit is one pixel of the picture.
  generator.setViewBox(QRect(0, 0, kPictureSize, kPictureSize));
  generator.setTitle(title);
  const QString user = ToQString(Q6().Settings().UserName());
  generator.setDescription(user.isEmpty() ? QStringLiteral("lirvo") : QStringLiteral("lirvo, ") + user);
  const QFont font = ChainFont(QGuiApplication::font());
  // Measured on the generator, whose resolution can differ from the screen's.
  const TChainLayout layout = LayOutChain(root, QSize(kPictureSize, kPictureSize), font, &generator);
  QPainter painter(&generator);
  painter.fillRect(QRect(0, 0, kPictureSize, kPictureSize), Qt::white);
  PaintChain(painter, layout, PaperColours(), font);
  // The generator completes the document when painting ends, so the buffer must not be read before
  // this.
  painter.end();
  return buffer.data();
}

void WriteChainSvg(const TProzess& root, const QString& title, const std::filesystem::path& file) {
  const QByteArray svg = ChainSvg(root, title);
  // The string view borrows the bytes of `svg`, which therefore has to stay alive during the call.
  WriteFileAtomically(file, std::string_view(svg.constData(), static_cast<std::size_t>(svg.size())));
}

void PrintChain(const TProzess& root, const QString& title, QPrinter& printer) {
  QPainter painter;
  // Fails before anything is drawn, for instance when the printer cannot start a job.
  if (!painter.begin(&printer)) throw EQ6Error(Tr("Der Drucker kann nicht benutzt werden."));
  const QRect page(0, 0, printer.width(), printer.height());
  QFont bold(QStringLiteral("Arial"));
  bold.setPointSize(10);
  bold.setBold(true);
  painter.setFont(bold);
  // This font is sized in points, so its height in pixels depends on the printer's resolution and
  // has to be measured there.
  const int line = QFontMetrics(bold, &printer).height();
  const QRect header(page.left(), page.top(), page.width(), line);
  const QRect footer(page.left(), page.bottom() - line, page.width(), line);
  painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, title);
  painter.drawLine(header.bottomLeft(), header.bottomRight());
  painter.drawLine(footer.topLeft(), footer.topRight());
  painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, TodayText());
  painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, _("Seite") + QStringLiteral(" 1"));

  const QFont font = ChainFont(QGuiApplication::font());
  // Measured on the screen, unlike the header. The chain font has a fixed pixel size, so text and
  // lines grow together under the scale set below.
  const TChainLayout layout = LayOutChain(root, QSize(kPictureSize, kPictureSize), font);
  const QRect bounds = layout.Bounds();
  // One line for the header or footer and one blank line are kept free at either end.
  const QRect area = page.adjusted(0, 2 * line, 0, -2 * line);
  // An empty chain would divide by zero below; the page then carries just its header and footer.
  if (bounds.isEmpty() || area.isEmpty()) return;
  // The chain as large as the page takes it, in its own proportions.
  const double scale = std::min(static_cast<double>(area.width()) / bounds.width(),
                                static_cast<double>(area.height()) / bounds.height());
  // The three calls act on a point in reverse order: the chain's centre moves to the origin, is
  // scaled, then goes to the middle of the area. Bounds of 200 x 100 in an area of 2000 x 3000
  // give min(10, 30) = 10, so the width is filled.
  painter.translate(QPointF(area.center()));
  painter.scale(scale, scale);
  painter.translate(-QPointF(bounds.center()));
  PaintChain(painter, layout, PaperColours(), font);
}

std::optional<std::filesystem::path> ChooseChainFile(QWidget* owner, const QString& proposal) {
  // An installed chooser replaces the dialog completely, so neither the SVG filter nor the default
  // suffix applies to its answer.
  if (FileChooser()) return FileChooser()(owner, proposal);
  QFileDialog dialog(owner, _("Speichere Grafik unter"), proposal, _("SVG-Grafik") + QStringLiteral(" (*.svg)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("svg"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

TChainFileChooser SetChainFileChooser(TChainFileChooser chooser) {
  return std::exchange(FileChooser(), std::move(chooser));
}

// ---- The view -------------------------------------------------------------------------------

TChainView::TChainView(QWidget* parent) : QWidget(parent) {
  // Without tracking, move events would arrive only while a button is held and the mark would not
  // follow the mouse.
  setMouseTracking(true);
  // Qt then skips erasing the background, which obliges paintEvent to fill the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Rebuild measures with this font and paintEvent draws with it; the two must stay the same.
  setFont(ChainFont(font()));
}

void TChainView::SetRoot(const TGUID& guid) {
  // The GUID is kept even when it names no process; the layout is then empty until a later Rebuild
  // finds one.
  FRoot = guid;
  Rebuild();
}

QTransform ChainViewTransform(const QRect& bounds, QSize view) {
  // Guards the divisions below; the identity transform is answered instead.
  if (bounds.isEmpty() || view.isEmpty()) return {};
  // A margin all round; at the top it keeps the chain clear of the picture
  // of the object under the mouse.
  constexpr int kMargin = 8;
  const QRectF room(kMargin, kGlyphSize + kMargin, view.width() - 2 * kMargin, view.height() - kGlyphSize - 2 * kMargin);
  // A view too small to hold the margins and the glyph would give a zero or negative scale.
  if (room.width() <= 0 || room.height() <= 0) return {};
  // A room of 600 x 300 and bounds of 200 x 150 give min(3, 2) = 2. The clamp turns a fit of 4
  // into 2.5 and one of 0.3 into 0.8; in the latter case the chain runs past the edges of the
  // room.
  const double fit = std::min(room.width() / bounds.width(), room.height() / bounds.height());
  const double scale = std::clamp(fit, kLeastChainScale, kMostChainScale);
  QTransform transform;
  // Read from the last call to the first: centre of the bounds to the origin, scale, then to the
  // centre of the room.
  transform.translate(room.center().x(), room.center().y());
  transform.scale(scale, scale);
  transform.translate(-QRectF(bounds).center().x(), -QRectF(bounds).center().y());
  return transform;
}

void TChainView::Rebuild() {
  // The index belongs to the old layout and would point at another spot, or past the end, in the
  // new one. The mark returns with the next mouse move or press.
  FHot = -1;
  FLayout = {};
  // The processes lay their chain out in the window's own size, which
  // decides how far up the chain there is room for; the picture then fills
  // the view, whatever room the chain left empty.
  if (const TProzess* root = FindChainProcess(FRoot)) FLayout = LayOutChain(*root, size(), font(), this);
  // Depends on the layout just made, so it must come after it; SpotAtView and paintEvent both rely
  // on the two matching.
  FToView = ChainViewTransform(FLayout.Bounds(), size());
  update();
}

QPoint TChainView::ViewPoint(QPoint layoutPoint) const { return FToView.map(QPointF(layoutPoint)).toPoint(); }

int TChainView::SpotAtView(QPoint point) const {
  bool invertible = false;
  const QTransform back = FToView.inverted(&invertible);
  // Hits are tested in layout units, so the tolerance grows with the picture: 3 units around a
  // line are 6 view pixels at scale 2.
  return invertible ? FLayout.SpotAt(back.map(QPointF(point)).toPoint()) : -1;
}

const TChainSpot* TChainView::HotSpot() const {
  // Covers the -1 of no spot, which would otherwise become a huge index in the cast below.
  if (FHot < 0 || FHot >= static_cast<int>(FLayout.Spots().size())) return nullptr;
  return &FLayout.Spots()[static_cast<std::size_t>(FHot)];
}

TChainColours TChainView::Colours() const {
  // Read from the palette on each call, so a changed palette shows at the next repaint.
  return TChainColours::ForWindow(palette().color(QPalette::Base), palette().color(QPalette::Text));
}

QSize TChainView::sizeHint() const { return {400, 250}; }

void TChainView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const TChainColours colours = Colours();
  painter.fillRect(rect(), colours.Window);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setTransform(FToView);
  PaintChain(painter, FLayout, colours, font(), FHot);
  // The glyph is placed in view coordinates and keeps its size whatever the chain's scale.
  painter.resetTransform();
  // The picture of the object under the mouse in the top left corner.
  if (const TChainSpot* spot = HotSpot())
    if (const TLirvoObject* object = ResolveSpotObject(*spot))
      painter.drawPixmap(QRect(0, 0, kGlyphSize, kGlyphSize), ObjectGlyph(*object));
}

void TChainView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The chain depends on the view's size, so a new transform alone would not do.
  Rebuild();
}

std::unique_ptr<QMimeData> TChainView::DragDataAt(QPoint point) const {
  const int index = SpotAtView(point);
  if (index < 0 || index >= static_cast<int>(FLayout.Spots().size())) return nullptr;
  const TLirvoObject* object = ResolveSpotObject(FLayout.Spots()[static_cast<std::size_t>(index)]);
  if (object == nullptr) return nullptr;
  return TQ6DragObject(object->GetGUID(), object->GetName()).ToMimeData();
}

void TChainView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // A drag needs a press on an element with a living object, the button still held and enough
  // distance, so a shaky click does not start one.
  if (FPressedAt && FPressedData && (event->buttons() & Qt::LeftButton) &&
      (at - *FPressedAt).manhattanLength() >= QApplication::startDragDistance()) {
    // The element's object goes wherever the program takes objects: the main
    // window, an editor's references, a scenario's demands.
    FPressedAt.reset();
    // The drag takes over the data, which leaves FPressedData null: one press starts one drag at
    // most. The press point is cleared first because exec handles events until the drop.
    auto* drag = new QDrag(this);
    drag->setMimeData(FPressedData.release());
    drag->exec(Qt::CopyAction);
    return;
  }
  SetHot(SpotAtView(at));
  QWidget::mouseMoveEvent(event);
}

void TChainView::mouseReleaseEvent(QMouseEvent* event) {
  // Ends the wait for a drag, so a later move cannot start one with old data.
  FPressedAt.reset();
  FPressedData.reset();
  QWidget::mouseReleaseEvent(event);
}

void TChainView::mousePressEvent(QMouseEvent* event) {
  // Found anew even without a preceding move, since a Rebuild clears the mark. It also puts the
  // mark under a right click before the context menu asks for it.
  SetHot(SpotAtView(event->position().toPoint()));
  if (event->button() == Qt::LeftButton) {
    // Taken before the click is told: the receiver may show another chain.
    FPressedAt = event->position().toPoint();
    // Null over empty ground, which rules out a drag. Otherwise the data outlives a change of
    // chain: pressing a supplier shows its chain, and moving on still drags that supplier.
    FPressedData = DragDataAt(*FPressedAt);
  }
  if (event->button() == Qt::LeftButton && HotSpot()) {
    // A copy: the receiver may lay the chain out again.
    const TChainSpot spot = *HotSpot();
    emit SpotClicked(spot);
    return;
  }
  QWidget::mousePressEvent(event);
}

void TChainView::leaveEvent(QEvent* event) {
  SetHot(-1);
  QWidget::leaveEvent(event);
}

bool TChainView::event(QEvent* event) {
  // Everything else must reach the base class, which hands events to the handlers above.
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const int index = SpotAtView(help->pos());
  if (index < 0)
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), SpotToolTip(FLayout.Spots()[static_cast<std::size_t>(index)]), this);
  return true;
}

void TChainView::SetHot(int index) {
  // Mouse moves within one element end here, sparing a repaint and a status event each time.
  if (index == FHot) return;
  FHot = index;
  update();
  const TChainSpot* spot = HotSpot();
  // An empty text clears the status line when the mouse leaves an element or is on one without an
  // object.
  QStatusTipEvent tip(spot && !spot->Object.IsNull() ? SpotToolTip(*spot) : QString());
  QCoreApplication::sendEvent(window(), &tip);
}

// ---- The window -----------------------------------------------------------------------------

TFormTree::TFormTree(const TGUID& process, QWidget* parent)
    : TQ6Window(parent),
      FView(new TChainView(this)),
      FPopup(new QMenu(this)),
      FActEdit(FPopup->addAction(_("Bearbeiten"))),
      FActBack(FPopup->addAction(_("Zurück"))),
      FActWrite(FPopup->addAction(_("Schreibe Datei"))) {
  setObjectName(QStringLiteral("FormTree"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FView);
  FActEdit->setObjectName(QStringLiteral("MnuEdit"));
  FActEdit->setStatusTip(_("Bearbeite gewähltes Objekt"));
  FActBack->setObjectName(QStringLiteral("MnuBack"));
  FActBack->setStatusTip(_("Zeige letztes Fenster an"));
  FActWrite->setObjectName(QStringLiteral("MnuWrite"));
  FActWrite->setStatusTip(_("Schreibe Bild als SVG-Datei"));
  connect(FActEdit, &QAction::triggered, this, [this] { EditHotSpot(); });
  connect(FActBack, &QAction::triggered, this, [this] { EditUndo(); });
  connect(FActWrite, &QAction::triggered, this, [this] { WriteFile(); });
  connect(FView, &TChainView::SpotClicked, this, [this](const TChainSpot& spot) { SpotClicked(spot); });
  // Wide enough for the names beside the suppliers' rows.
  resize(640, 400);
  // The header reads the view's root, so this comes first. Once the layout gives the view its real
  // size, resizeEvent lays the chain out again.
  FView->SetRoot(process);
  SetHeader();
}

TFormTree::~TFormTree() = default;

TProzess* TFormTree::RootProc() const { return FindChainProcess(FView->Root()); }

void TFormTree::FollowProcess(const TGUID& guid) {
  // An unknown GUID changes neither the picture nor the history.
  if (!FindChainProcess(guid)) return;
  // Must precede SetRoot, which overwrites the root. Going from A to B to C leaves A, B in the
  // history, and going back then shows B and leaves A.
  FHistory.push_back(FView->Root());
  FView->SetRoot(guid);
  SetHeader();
}

void TFormTree::SetHeader() {
  const TProzess* root = RootProc();
  setWindowTitle(_("Prozesskette '%s'").replace(QStringLiteral("%s"), root ? ToQString(root->GetName()) : QString()));
}

void TFormTree::EditUndo() {
  // Processes deleted since they were shown are passed over.
  while (!FHistory.empty()) {
    // Copied because pop_back destroys the entry. The chain being left is not stored, so there is
    // no way forward again.
    const TGUID previous = FHistory.back();
    FHistory.pop_back();
    if (!FindChainProcess(previous)) continue;
    FView->SetRoot(previous);
    SetHeader();
    return;
  }
  // Reached with an empty history, and also when none of the remembered processes exists any more.
  Q6().UI().ShowMessage(Tr("Dieses ist das erste Fenster"));
}

void TFormTree::EditCopy() {
  const TProzess* root = RootProc();
  if (!root) return;
  auto data = std::make_unique<QMimeData>();
  // Both forms go into one data object, so the receiving program can pick the one it understands.
  data->setImageData(ChainImage(*root));
  data->setData(QStringLiteral("image/svg+xml"), ChainSvg(*root, windowTitle()));
  QGuiApplication::clipboard()->setMimeData(data.release());  // the clipboard takes it
}

void TFormTree::PrintObject() {
  const TProzess* root = RootProc();
  if (!root) return;
  QPrinter printer;
  TPrintAnswer answer;
  if (!ChoosePrinter(printer, this, 1, 1, answer)) return;
  PrintChain(*root, windowTitle(), printer);
}

void TFormTree::WriteFile() {
  const TProzess* root = RootProc();
  if (!root) return;
  const std::optional<std::filesystem::path> file = ChooseChainFile(this, ProposedFileName());
  if (!file) return;
  std::filesystem::path target = *file;
  // Needed for an installed chooser, which bypasses the dialog's default suffix: "kette" becomes
  // "kette.svg".
  if (!target.has_extension()) target += ".svg";
  WriteChainSvg(*root, windowTitle(), target);
}

void TFormTree::UpdateObj(const TLirvoRootObject& /*object*/) {
  // Any object may be in the chain (a renamed supplier, a changed link): the
  // layout is cheap enough to make again.
  FView->Rebuild();
  // The changed object may be the root itself, whose name is in the caption.
  SetHeader();
}

void TFormTree::ProjectReplaced() {
  // The root is searched by its GUID in the project loaded now. The history is left alone, as
  // EditUndo passes over entries that no longer resolve.
  if (!RootProc()) {
    CloseWithoutAsking();
    return;
  }
  FView->Rebuild();
  SetHeader();
}

void TFormTree::contextMenuEvent(QContextMenuEvent* event) {
  const TChainSpot* spot = FView->HotSpot();
  // The same test as in EditHotSpot, so the entry is enabled just when it would do something.
  FActEdit->setEnabled(spot && ResolveSpotObject(*spot));
  FActBack->setEnabled(!FHistory.empty());
  // Returns at once; the chosen action arrives later through its triggered signal.
  FPopup->popup(event->globalPos());
}

void TFormTree::SpotClicked(const TChainSpot& spot) {
  // Product lines and transport symbols lead nowhere. A click on the root would otherwise put it
  // into the history and make the next step back show the same chain.
  if (!spot.IsProcess || spot.Object == FView->Root()) return;
  FollowProcess(spot.Object);
}

void TFormTree::EditHotSpot() {
  const TChainSpot* spot = FView->HotSpot();
  // The object is looked up when the action runs, so nothing happens if there is no marked spot or
  // its object has been deleted.
  if (TLirvoObject* object = spot ? ResolveSpotObject(*spot) : nullptr) object->Edit();
}

QString TFormTree::ProposedFileName() const {
  const TProzess* root = RootProc();
  std::set<std::string> used;
  // The set of used names starts empty, so the proposal does not take files already on disk into
  // account here.
  return ToQString(UniqueFileStem(root ? root->GetName() : std::string("chain"), used)) + QStringLiteral(".svg");
}

TFormTree* ShowChainGraphic(const TGUID& guid) {
  // Tested before the window is built, so a bad GUID never flashes an empty one.
  if (!FindChainProcess(guid)) return nullptr;
  auto window = std::make_unique<TFormTree>(guid);
  TFormTree* shown = window.release();  // Qt owns it from here: deleted when it closes
  ShowChildWindow(shown);
  // Borrowed by the caller, and valid only until the window closes.
  return shown;
}

}  // namespace lirvo
