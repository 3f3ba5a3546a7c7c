// Helpers of the dialog tests: act on the modal dialog that opens next, from
// inside its own event loop.
#ifndef TESTS_UI_FRAMEWORK_DIALOG_TEST_SUPPORT_H
#define TESTS_UI_FRAMEWORK_DIALOG_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

namespace lirvo::dialogtest {

/// Runs `act` on the modal dialog of class T that opens next. When another
/// window opens instead the test fails and that window is rejected, so the
/// test never hangs.
template <typename T>
void OnNextDialog(std::function<void(T&)> act) {
  QTimer::singleShot(0, [act = std::move(act)] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<T*>(modal);
    if (!dialog) {
      ADD_FAILURE() << "the modal window is not the expected dialog";
      if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
      return;
    }
    act(*dialog);
  });
}

/// Replaces the text of `edit` by typing `text` (each key counts as a
/// change). Characters without a key of their own (umlauts) are inserted as
/// an input method would.
inline void TypeInto(QLineEdit* edit, const QString& text) {
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  for (const QChar c : text) {
    if (c.unicode() < 128)
      QTest::keyClick(edit, c.toLatin1());
    else
      edit->insert(QString(c));
  }
}

/// Presses a push button with the mouse; clicks a radio button or check box
/// (whose label may not reach the middle of its row).
inline void Click(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  if (button->inherits("QPushButton"))
    QTest::mouseClick(button, Qt::LeftButton);
  else
    button->click();
}

}  // namespace lirvo::dialogtest

#endif
