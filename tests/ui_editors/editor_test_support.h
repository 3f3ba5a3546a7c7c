/// Opening an object's editor in a test the way the edit command makes it.
#ifndef TESTS_UI_EDITORS_EDITOR_TEST_SUPPORT_H
#define TESTS_UI_EDITORS_EDITOR_TEST_SUPPORT_H

#include "core/lirvo_object.h"
#include "ui/editors/editor_windows.h"
#include "ui/framework/windows/object_window.h"

#include <QCoreApplication>

#include <memory>

namespace lirvo::test {

/// The editor of `object` as the edit command makes it, shown at 1000x600;
/// nullptr when its class has none.
inline std::unique_ptr<TQ6RootObjectWindow> OpenEditor(TLirvoObject& object) {
  const TEditorWindowFactory* factory = FindEditorWindowFactory(object.ClassName());
  if (factory == nullptr) return nullptr;
  std::unique_ptr<TQ6RootObjectWindow> window = (*factory)(object);
  window->RunSetupSequence();
  window->resize(1000, 600);
  window->show();
  QCoreApplication::processEvents();
  return window;
}

}  // namespace lirvo::test

#endif
