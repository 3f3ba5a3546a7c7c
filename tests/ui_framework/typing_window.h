// A child window with one field that stores what was typed once the field
// is left, as an editor's entry fields do, for the tests of the roads that
// ask about unsaved changes: they type into it and do not leave it.
#ifndef TESTS_UI_FRAMEWORK_TYPING_WINDOW_H
#define TESTS_UI_FRAMEWORK_TYPING_WINDOW_H

#include "processes/process.h"
#include "processes/process_collection.h"
#include "ui/framework/shell/main_form.h"
#include "ui/framework/windows/child_window.h"

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QVBoxLayout>

namespace lirvo::shelltest {

/// Its field names the project's first process when it is left.
class TTypingWindow : public TQ6Window {
 public:
  TTypingWindow() : Field(new QLineEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Field);
    layout->addWidget(new QLineEdit(this));
    connect(Field, &QLineEdit::editingFinished, this,
            [this] { ProjectProcesses()->Process(0)->SetDomName(Field->text().toStdString()); });
  }

  QLineEdit* Field;
};

/// Shows `form` active with a new TTypingWindow in its area and types `text`
/// into the window's field without leaving it. Answers the window (Qt owns
/// it: it goes when it closes), or nullptr when the field took no focus.
inline TTypingWindow* TypeWithoutLeaving(TLirvoMainForm& form, const QString& text) {
  form.resize(900, 600);
  form.show();
  form.activateWindow();
  if (!QTest::qWaitForWindowActive(&form)) return nullptr;
  auto* window = new TTypingWindow;
  window->setAttribute(Qt::WA_DeleteOnClose);
  ShowChildWindow(window);
  window->Field->setFocus();
  if (!window->Field->hasFocus()) return nullptr;
  QTest::keyClicks(window->Field, text);
  return window;
}

}  // namespace lirvo::shelltest

#endif
