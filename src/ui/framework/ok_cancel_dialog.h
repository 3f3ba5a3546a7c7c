/// The base of the program's small modal dialogs: a content area above a
/// button bar with OK and Cancel, OK enabled by a rule of the dialog.
#ifndef UI_FRAMEWORK_OK_CANCEL_DIALOG_H
#define UI_FRAMEWORK_OK_CANCEL_DIALOG_H

#include <QDialog>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace lirvo {

class TEinheit;

/// A control that shows values in a display unit and refreshes itself when a
/// unit changes (the numeric entry fields).
class IUnitDisplayControl {
 public:
  virtual ~IUnitDisplayControl() = default;
  virtual void UpDateUnit(const TEinheit& unit) = 0;
};

/// A modal dialog with OK and Cancel in a bar at the bottom, placed
/// symmetrically about the middle. Descendants put their controls into
/// ContentLayout() (they become direct children of the dialog), state when
/// OK may be pressed in OKAllowed(), and call TestOK() whenever an input
/// that rule reads changes.
class TDlgOKCancel : public QDialog {
  Q_OBJECT

 public:
  explicit TDlgOKCancel(QWidget* parent = nullptr);

  QPushButton* BtnOK() const { return FBtnOK; }
  QPushButton* BtnCancel() const { return FBtnCancel; }

  /// A display unit changed: every unit-showing control placed directly on
  /// the dialog refreshes; controls inside group boxes and panels are left
  /// to their container.
  virtual void UpDateUnit(const TEinheit& unit);

  /// Enables OK exactly when OKAllowed().
  void TestOK();
  /// Closes with OK only while OKAllowed() (Return presses the default button too).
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

/// The parent of a new modal dialog: the active window, else the main
/// window; nullptr when there is none.
QWidget* DialogParent();

}  // namespace lirvo

#endif
