/// The base of the program's small modal dialogs: a content area above a
/// button bar with OK and Cancel, OK enabled by a rule of the dialog.
#ifndef UI_FRAMEWORK_DIALOGS_OK_CANCEL_DIALOG_H
#define UI_FRAMEWORK_DIALOGS_OK_CANCEL_DIALOG_H

#include "ui/framework/controls/unit_broadcast.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace lirvo {

/// A modal dialog with OK and Cancel in a bar at the bottom, placed
/// symmetrically about the middle. Descendants put their controls into
/// ContentLayout() (they become direct children of the dialog), state when
/// OK may be pressed in OKAllowed(), and call TestOK() whenever an input
/// that rule reads changes. The dialog hears of display-unit changes from the
/// unit broadcast while it exists.
class TDlgOKCancel : public QDialog {
  Q_OBJECT

 public:
  explicit TDlgOKCancel(QWidget* parent = nullptr);

  QPushButton* BtnOK() const { return FBtnOK; }
  QPushButton* BtnCancel() const { return FBtnCancel; }

  /// A display unit changed: every unit-showing control of the dialog, in
  /// group boxes and panels too, refreshes once.
  virtual void UpDateUnit(const TEinheit& unit);

  /// Enables OK exactly when OKAllowed().
  void TestOK();
  /// Closes with OK only while OKAllowed() and no number field holds refused
  /// input (Return presses the default button too).
  void accept() override;

 protected:
  /// Whether OK may be pressed now; always in the base.
  virtual bool OKAllowed() const { return true; }
  /// The layout above the button bar.
  QVBoxLayout* ContentLayout() const { return FContent; }

 private:
  QVBoxLayout* FContent;
  QWidget* FPnlButtons;
  QPushButton* FBtnOK;
  QPushButton* FBtnCancel;
};

/// A label of a dialog on `parent`, showing `text`, with the object name `name`.
QLabel* NewDialogLabel(const QString& text, const char* name, QWidget* parent);
/// A line edit of a dialog on `parent`, with the object name `name` and the
/// tool tip `hint`.
QLineEdit* NewDialogEdit(const char* name, QWidget* parent, const QString& hint = {});
/// True when neither edit is empty: the rule of the dialogs that ask for two names.
bool BothFilled(const QLineEdit& a, const QLineEdit& b);

/// The parent of a new modal dialog: the active window, else the main
/// window; nullptr when there is none.
QWidget* DialogParent();

}  // namespace lirvo

#endif
