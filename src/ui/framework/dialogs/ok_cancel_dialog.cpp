/*
 * Provides the modal OK/Cancel frame that other dialogs fill through its content layout, plus
 * small helpers for labels, edits and the parent window. OKAllowed() is the one condition behind
 * both the state of the OK button and accept().
 */
#include "ui/framework/dialogs/ok_cancel_dialog.h"

#include "ui/framework/controls/entry_field.h"
#include "ui/framework/base/ui_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace lirvo {

namespace {
// Half the gap between OK and Cancel, either side of the middle.
constexpr int kHalfButtonGap = 10;
}  // namespace

TDlgOKCancel::TDlgOKCancel(QWidget* parent)
    : QDialog(parent), FContent(new QVBoxLayout), FPnlButtons(new QWidget(this)),
      FBtnOK(new QPushButton(_("OK"), FPnlButtons)), FBtnCancel(new QPushButton(_("Abbrechen"), FPnlButtons)) {
  setModal(true);
  FPnlButtons->setObjectName(QStringLiteral("PnlButtons"));
  FBtnOK->setObjectName(QStringLiteral("BtnOK"));
  FBtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  FBtnOK->setDefault(true);
  auto* bar = new QHBoxLayout(FPnlButtons);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  bar->addStretch(1);
  bar->addWidget(FBtnOK);
  // The equal stretches on both sides centre the pair, leaving 2 * 10 = 20 pixels between the
  // buttons.
  bar->addSpacing(2 * kHalfButtonGap);
  bar->addWidget(FBtnCancel);
  bar->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(FContent, 1);
  layout->addWidget(FPnlButtons);
  // accept() is virtual, so the click reaches the override below and its checks.
  connect(FBtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(FBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlgOKCancel::UpDateUnit(const TEinheit& unit) { RefreshUnitControls(*this, unit); }

// The constructor does not call this, so OK stays enabled until a descendant does.
void TDlgOKCancel::TestOK() { FBtnOK->setEnabled(OKAllowed()); }

// Checks again because accept() can be called without the button. If either test fails the dialog
// simply stays open.
void TDlgOKCancel::accept() {
  if (OKAllowed() && NumberFieldsAccepted(*this)) QDialog::accept();
}

QLabel* NewDialogLabel(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QLineEdit* NewDialogEdit(const char* name, QWidget* parent, const QString& hint) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setToolTip(hint);
  return edit;
}

// The texts are not trimmed, so a single space counts as filled.
bool BothFilled(const QLineEdit& a, const QLineEdit& b) { return !a.text().isEmpty() && !b.text().isEmpty(); }

// Without an active window the first visible main window is used; null gives a dialog without a
// parent.
QWidget* DialogParent() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QMainWindow") && w->isVisible()) return w;
  return nullptr;
}

}  // namespace lirvo
