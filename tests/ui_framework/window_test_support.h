// Helpers of the child-window tests: the Qt user interface with its message
// boxes replaced by a headless record, an MDI area standing in for the main
// window's, and the deferred deletion of closed windows run at once.
#ifndef TESTS_UI_FRAMEWORK_WINDOW_TEST_SUPPORT_H
#define TESTS_UI_FRAMEWORK_WINDOW_TEST_SUPPORT_H

#include "core/context.h"
#include "core/ui_services.h"
#include "ui/framework/shell/qt_user_interface.h"
#include "ui/framework/windows/child_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>

#include <memory>
#include <string>
#include <vector>

namespace lirvo::windowtest {

/// The Qt user interface whose messages and questions go to a headless
/// record (answered from its script) instead of modal boxes.
class TRecordingQtUI : public TQtUserInterface {
 public:
  void ShowMessage(const std::string& text, TMsgKind kind = TMsgKind::Information) override {
    Log.ShowMessage(text, kind);
  }
  TMsgResult Ask(const std::string& text, TMsgButtons buttons, TMsgKind kind = TMsgKind::Confirmation) override {
    return Log.Ask(text, buttons, kind);
  }
  std::vector<std::string> Texts() const { return Log.Texts(); }

  THeadlessUI Log;
};

/// Deletes the windows that closed (Qt deletes them when control returns to
/// the event loop, which a test never does by itself).
inline void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

/// A fresh context with the recording Qt interface installed, and a shown MDI
/// area registered as the main window's; all its windows go at the end.
class TWindowTestBed {
 public:
  TWindowTestBed() : FInstalled(UI) {
    Area.resize(900, 700);
    Area.show();
    SetMainMdiArea(&Area);
  }
  ~TWindowTestBed() {
    SetMainMdiArea(nullptr);
    Area.closeAllSubWindows();
    FlushDeletes();
  }
  TWindowTestBed(const TWindowTestBed&) = delete;
  TWindowTestBed& operator=(const TWindowTestBed&) = delete;

  /// The windows in the area that are not closing.
  int OpenWindows() const { return static_cast<int>(ChildWindows().size()); }

  TScopedContext Context;
  TRecordingQtUI UI;
  QMdiArea Area;

 private:
  TScopedUserInterface FInstalled;
};

}  // namespace lirvo::windowtest

#endif
