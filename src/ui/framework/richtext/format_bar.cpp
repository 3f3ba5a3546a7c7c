/*
 * Shows and changes the character and paragraph format of one QTextEdit, and holds the floating
 * window that carries these controls above the edit. Synchronise carries the format from the edit
 * to the controls, and the handlers carry a user's choice back, mostly through MergeFormat.
 * FUpdating is set while the controls are being filled, so that this does not come back as a
 * change to the text. ShowFormatToolbar makes the one tool window on demand and points its bar and
 * ruler at the edit; HideFormatToolbar releases both. The colour functions translate between
 * TColor and QColor.
 */
#include "ui/framework/richtext/format_bar.h"

#include "core/context.h"
#include "core/restore_on_exit.h"
#include "core/ui_services.h"
#include "ui/framework/base/main_area.h"
#include "ui/framework/richtext/font_combo.h"
#include "ui/framework/richtext/indent_ruler.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/base/shell_state.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QVBoxLayout>
#include <QToolButton>

#include <array>
#include <utility>

namespace lirvo {

namespace {

// `Name` is only marked for translation here and goes through _() when the box is filled. `Rgb` is
// 0xRRGGBB; QColor ignores the empty alpha byte and makes the colour opaque.
struct TNamedColour {
  const char* Name;
  QRgb Rgb;
};

// The colours of the colour box: the sixteen standard colours.
constexpr std::array<TNamedColour, 16> kColours = {{
    {N_("Schwarz"), 0x000000}, {N_("Kastanienbraun"), 0x800000}, {N_("Grün"), 0x008000},
    {N_("Olivgrün"), 0x808000}, {N_("Marineblau"), 0x000080}, {N_("Violett"), 0x800080},
    {N_("Blaugrün"), 0x008080}, {N_("Grau"), 0x808080},       {N_("Silber"), 0xC0C0C0},
    {N_("Rot"), 0xFF0000},      {N_("Hellgrün"), 0x00FF00},   {N_("Gelb"), 0xFFFF00},
    {N_("Blau"), 0x0000FF},     {N_("Fuchsienrot"), 0xFF00FF}, {N_("Aqua"), 0x00FFFF},
    {N_("Weiß"), 0xFFFFFF},
}};

QIcon Swatch(const QColor& colour) {
  QPixmap pixmap(12, 12);
  pixmap.fill(colour);
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // A one-pixel outline reaches one pixel beyond the given size, so 11 frames all 12 pixels; it
  // keeps white visible on a white list.
  painter.drawRect(0, 0, 11, 11);
  return QIcon(pixmap);
}

/// The installed chooser of a text colour.
struct TInstalledColorChooser {
  // Empty means that SelectColor shows Qt's colour dialog.
  TColorChooser Chooser;
};

/// The one formatting tool window, while it is open.
struct TFormatToolWindow {
  // Becomes null by itself when the window is destroyed, for instance along with its parent; the
  // next ShowFormatToolbar then makes a new one.
  QPointer<TtbFormat> Window;
};

TColorChooser& InstalledChooser() { return ShellState<TInstalledColorChooser>().Chooser; }

QPointer<TtbFormat>& ToolWindow() { return ShellState<TFormatToolWindow>().Window; }

}  // namespace

// ---- The formatting bar ---------------------------------------------------------------

TQ6FormatBar::TQ6FormatBar(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);

  cbFontName = new TQ6FontComboBox(this);
  cbFontName->setObjectName(QStringLiteral("cbFontName"));
  cbFontName->setMaximumWidth(160);
  layout->addWidget(cbFontName);

  edtFontSize = new QLineEdit(this);
  edtFontSize->setObjectName(QStringLiteral("edtFontSize"));
  // One translated text holds both hints, parted by "|": the tool tip is "Schriftgröße", the
  // status tip "Wähle Schriftgröße".
  edtFontSize->setToolTip(_("Schriftgröße|Wähle Schriftgröße").section(QLatin1Char('|'), 0, 0));
  edtFontSize->setStatusTip(_("Schriftgröße|Wähle Schriftgröße").section(QLatin1Char('|'), 1));
  edtFontSize->setFixedWidth(32);
  layout->addWidget(edtFontSize);
  udFontSize = new QSpinBox(this);
  udFontSize->setObjectName(QStringLiteral("udFontSize"));
  udFontSize->setRange(1, 1638);
  udFontSize->setFixedWidth(18);
  // Without focus, a click on the arrows leaves the keyboard where it was.
  udFontSize->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(udFontSize);

  cbColor = new QComboBox(this);
  cbColor->setObjectName(QStringLiteral("cbColor"));
  // The item's data is an opaque QColor; SelectColour searches by it and ColourChanged applies it.
  for (const TNamedColour& colour : kColours)
    cbColor->addItem(Swatch(QColor(colour.Rgb)), _(colour.Name), QColor(colour.Rgb));
  layout->addWidget(cbColor);

  // Each of the three shows the first letter of its name in the interface's
  // language: F, K, U in German, B, I, U in English.
  btnBold = MakeButton(_("Fett").left(1), _("Fett"));
  QFont bold = btnBold->font();
  bold.setBold(true);
  btnBold->setFont(bold);
  btnItalic = MakeButton(_("Kursiv").left(1), _("Kursiv"));
  QFont italic = btnItalic->font();
  italic.setItalic(true);
  btnItalic->setFont(italic);
  btnUnderline = MakeButton(_("Unterstrichen").left(1), _("Unterstrichen"));
  QFont underline = btnUnderline->font();
  underline.setUnderline(true);
  btnUnderline->setFont(underline);
  btnLeft = MakeButton(QStringLiteral("\u2261\u2190"), _("Linksbündig"));
  btnCenter = MakeButton(QStringLiteral("\u2261"), _("Mittig"));
  btnRight = MakeButton(QStringLiteral("\u2192\u2261"), _("Rechtsbündig"));
  btnBullets = MakeButton(QStringLiteral("\u2022\u2261"), _("Aufzählungspunkte"));
  for (QToolButton* button : {btnBold, btnItalic, btnUnderline}) layout->addWidget(button);
  layout->addSpacing(6);
  for (QToolButton* button : {btnLeft, btnCenter, btnRight}) layout->addWidget(button);
  layout->addSpacing(6);
  layout->addWidget(btnBullets);
  layout->addStretch(1);

  // The exclusive group's ids are the tags: 0 left, 2 centred, 1 right.
  FAlignment = new QButtonGroup(this);
  FAlignment->addButton(btnLeft, 0);
  FAlignment->addButton(btnCenter, 2);
  FAlignment->addButton(btnRight, 1);
  FAlignment->setExclusive(true);
  btnLeft->setChecked(true);

  // `activated` and `clicked` report only what the user does, not what Synchronise sets.
  connect(cbFontName, &QComboBox::activated, this, [this] { FontNameChanged(); });
  connect(edtFontSize, &QLineEdit::editingFinished, this, [this] { FontSizeChanged(); });
  // valueChanged also fires when the program sets the value, hence the guard. A step by the user
  // is copied into the edit field first, because FontSizeChanged reads the size from there.
  connect(udFontSize, &QSpinBox::valueChanged, this, [this](int value) {
    if (FUpdating) return;
    edtFontSize->setText(QString::number(value));
    FontSizeChanged();
  });
  connect(cbColor, &QComboBox::activated, this, [this] { ColourChanged(); });
  for (QToolButton* button : {btnBold, btnItalic, btnUnderline})
    connect(button, &QToolButton::clicked, this, [this] { StyleButtonClicked(); });
  connect(FAlignment, &QButtonGroup::idClicked, this, [this](int tag) { AlignmentClicked(tag); });
  connect(btnBullets, &QToolButton::clicked, this, [this] { BulletClicked(); });
}

// The button takes no focus, so that a click leaves it in the text being formatted, and it is
// checkable to show the format at the cursor.
QToolButton* TQ6FormatBar::MakeButton(const QString& text, const QString& hint) {
  auto* button = new QToolButton(this);
  button->setText(text);
  button->setToolTip(hint);
  button->setCheckable(true);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedSize(24, 22);
  return button;
}

void TQ6FormatBar::SetTarget(QTextEdit* edit) {
  // The same edit again only refreshes the controls; connecting twice would run Synchronise twice
  // for each signal.
  if (FTarget == edit) {
    Synchronise();
    return;
  }
  // The former edit must be let go first, or its cursor would go on refreshing this bar. With a
  // null `edit` nothing is connected, and the controls keep what they last showed.
  disconnect(FCursorConnection);
  disconnect(FFormatConnection);
  FTarget = edit;
  if (edit) {
    FCursorConnection = connect(edit, &QTextEdit::cursorPositionChanged, this, &TQ6FormatBar::Synchronise);
    // Needed beside the cursor signal, since the format can change while the cursor stays put.
    FFormatConnection = connect(edit, &QTextEdit::currentCharFormatChanged, this, [this] { Synchronise(); });
  }
  Synchronise();
}

void TQ6FormatBar::Synchronise() {
  if (!FTarget || FUpdating) return;
  // Holds FUpdating until the function ends, on whichever way; without it, setting udFontSize
  // would send the rounded size back into the text.
  const TRestoreOnExit restore(FUpdating, true);
  const QTextCharFormat format = FTarget->currentCharFormat();
  // Any weight from Bold up counts, so Black shows as bold and DemiBold does not.
  btnBold->setChecked(format.fontWeight() >= QFont::Bold);
  btnItalic->setChecked(format.fontItalic());
  btnUnderline->setChecked(format.fontUnderline());
  const QTextCursor cursor = FTarget->textCursor();
  btnBullets->setChecked(cursor.currentList() != nullptr);
  // A format without a size of its own reports 0; the size of the edit's font is shown then.
  const double points = format.fontPointSize() > 0 ? format.fontPointSize() : FTarget->font().pointSizeF();
  // Rounds to whole points: 10.4 shows as 10 and 10.5 as 11.
  const int size = static_cast<int>(points + 0.5);
  edtFontSize->setText(QString::number(size));
  udFontSize->setValue(size);
  const QStringList families = format.fontFamilies().toStringList();
  cbFontName->SetFontName(families.isEmpty() ? FTarget->font().family() : families.front());
  // Text without a colour of its own is shown as black.
  SelectColour(format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor(Qt::black));
  // The mask drops the vertical flags. What is neither centred nor right, justified text included,
  // shows as left.
  const Qt::Alignment alignment = cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
  if (alignment & Qt::AlignHCenter)
    btnCenter->setChecked(true);
  else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
    btnRight->setChecked(true);
  else
    btnLeft->setChecked(true);
}

void TQ6FormatBar::SelectColour(const QColor& colour) {
  // rgb() drops any transparency, so the search compares opaque colours, the form in which the
  // items are stored.
  int index = cbColor->findData(QColor(colour.rgb()));
  if (index < 0) {
    // A colour the list lacks joins it, so the box can show it.
    cbColor->addItem(Swatch(colour), colour.name(), QColor(colour.rgb()));
    index = cbColor->count() - 1;
  }
  cbColor->setCurrentIndex(index);
}

// Changes only the properties set in `format`, so handlers fill in just what they mean to change.
// With a selection it applies to the selected text, otherwise to what is typed next.
void TQ6FormatBar::MergeFormat(const QTextCharFormat& format) {
  if (!FTarget) return;
  FTarget->mergeCurrentCharFormat(format);
}

void TQ6FormatBar::FontNameChanged() {
  if (FUpdating || !FTarget) return;
  QTextCharFormat format;
  format.setFontFamilies(QStringList{cbFontName->FontName()});
  MergeFormat(format);
}

// Serves both the edit field and the arrows. Blanks around the number are accepted, but "10.5",
// "0" or an empty field brings the message and leaves the text unchanged.
void TQ6FormatBar::FontSizeChanged() {
  if (FUpdating || !FTarget) return;
  bool ok = false;
  const int size = edtFontSize->text().trimmed().toInt(&ok);
  if (!ok || size <= 0) {
    Q6().UI().ShowMessage(_("'%1' ist kein gültiger Integerwert").arg(edtFontSize->text()).toStdString(),
                          TMsgKind::Error);
    return;
  }
  QTextCharFormat format;
  format.setFontPointSize(size);
  MergeFormat(format);
}

void TQ6FormatBar::ColourChanged() {
  if (FUpdating || !FTarget) return;
  QTextCharFormat format;
  format.setForeground(cbColor->currentData().value<QColor>());
  MergeFormat(format);
}

// The click has already switched the button, so isChecked gives the wanted state. All three
// properties are set together: a click on one also applies the shown states of the other two to
// the selection.
void TQ6FormatBar::StyleButtonClicked() {
  if (FUpdating || !FTarget) return;
  QTextCharFormat format;
  format.setFontWeight(btnBold->isChecked() ? QFont::Bold : QFont::Normal);
  format.setFontItalic(btnItalic->isChecked());
  format.setFontUnderline(btnUnderline->isChecked());
  MergeFormat(format);
}

// `tag` is the button's id in FAlignment. AlignAbsolute keeps left and right as they are on
// screen, even in paragraphs written from right to left.
void TQ6FormatBar::AlignmentClicked(int tag) {
  if (FUpdating || !FTarget) return;
  switch (tag) {
    case 1:
      FTarget->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
      break;
    case 2:
      FTarget->setAlignment(Qt::AlignHCenter);
      break;
    default:
      FTarget->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  }
}

void TQ6FormatBar::BulletClicked() {
  if (FUpdating || !FTarget) return;
  QTextCursor cursor = FTarget->textCursor();
  // The edit block joins all changes below into one undo step; it must be closed on every path.
  cursor.beginEditBlock();
  if (btnBullets->isChecked()) {
    // A paragraph already in a list keeps that list.
    if (!cursor.currentList()) cursor.createList(QTextListFormat::ListDisc);
  } else if (cursor.currentList()) {
    // Every paragraph of the selection leaves its list.
    const QTextBlock last = FTarget->document()->findBlock(cursor.selectionEnd());
    // Without a selection start and end lie in the same paragraph, and the loop runs once.
    for (QTextBlock block = FTarget->document()->findBlock(cursor.selectionStart()); block.isValid();
         block = block.next()) {
      if (QTextList* own = block.textList()) own->remove(block);
      // Read only after the removal: an earlier copy would still name the list and put the
      // paragraph back into it. The removal can also leave the list's indent on the paragraph,
      // which is why it is set to 0; selected paragraphs outside any list lose their indent too.
      QTextBlockFormat format = block.blockFormat();
      format.setIndent(0);
      QTextCursor(block).setBlockFormat(format);
      // Tested at the end, so the last paragraph is handled as well.
      if (block == last) break;
    }
  }
  cursor.endEditBlock();
}

// ---- The format tool window -----------------------------------------------------------

TtbFormat::TtbFormat(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("tbFormat"));
  setWindowTitle(_("Format"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FBar = new TQ6FormatBar(this);
  layout->addWidget(FBar);
  FRuler = new TQ6IndentRuler(this);
  layout->addWidget(FRuler);
  // Only the height lasts: ShowFormatToolbar takes the width from the edit.
  resize(478, 53);
}

// Reuses the window while it exists and moves it to `edit`, so at most one edit is served at a
// time.
void ShowFormatToolbar(QTextEdit& edit) {
  QPointer<TtbFormat>& window = ToolWindow();
  if (!window) {
    // With the main window as parent the tool window is destroyed along with it; without a main
    // area it has no parent.
    QWidget* main = MainMdiArea() ? MainMdiArea()->window() : nullptr;
    window = new TtbFormat(main);
    if (!main) window->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  // Directly above the edit, a little wider.
  const QPoint topLeft = edit.mapToGlobal(QPoint(0, 0));
  // An edit at (100, 300) on screen and 400 wide, with a window 53 high, gives position (96, 247)
  // and width 408.
  window->setGeometry(topLeft.x() - 4, topLeft.y() - window->height(), edit.width() + 8, window->height());
  window->Bar().SetTarget(&edit);
  window->Ruler().SetTarget(&edit);
  window->show();
}

// Lets go of the edit before hiding, so neither bar nor ruler follows it any longer. The window
// itself is kept for the next ShowFormatToolbar; if there is none, nothing happens.
void HideFormatToolbar() {
  QPointer<TtbFormat>& window = ToolWindow();
  if (!window) return;
  window->Bar().SetTarget(nullptr);
  window->Ruler().SetTarget(nullptr);
  window->hide();
}

// Also answers a hidden window; null while none exists.
TtbFormat* FormatToolbar() { return ToolWindow(); }

// ---- Colours --------------------------------------------------------------------------

QColor ColorFromTColor(TColor colour) {
  const auto value = static_cast<std::uint32_t>(colour);
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// The reverse of ColorFromTColor: red 0x12, green 0x34 and blue 0x56 give 0x563412. Transparency
// is lost.
TColor TColorFromColor(const QColor& colour) {
  return static_cast<TColor>(static_cast<std::uint32_t>(colour.red()) |
                             (static_cast<std::uint32_t>(colour.green()) << 8) |
                             (static_cast<std::uint32_t>(colour.blue()) << 16));
}

// An installed chooser answers in place of the dialog. No value means that the user cancelled,
// which QColorDialog reports as an invalid colour; black is thus a proper choice.
std::optional<TColor> SelectColor(TColor colour) {
  if (const TColorChooser& chooser = InstalledChooser()) return chooser(colour);
  const QColor chosen = QColorDialog::getColor(ColorFromTColor(colour), QApplication::activeWindow());
  if (!chosen.isValid()) return std::nullopt;
  return TColorFromColor(chosen);
}

// Answers the previous chooser, so the caller can put it back later.
TColorChooser SetColorChooser(TColorChooser chooser) { return std::exchange(InstalledChooser(), std::move(chooser)); }

}  // namespace lirvo
