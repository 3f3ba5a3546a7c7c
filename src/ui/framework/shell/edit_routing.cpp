/*
 * Ties command names to member functions of the child window through one fixed table. A caller
 * finds a route by the action's name and runs it on the active window, or on nullptr when there is
 * none. The table is built at the first call and never changes, so a pointer from FindEditRoute
 * stays valid until the program ends.
 */
#include "ui/framework/shell/edit_routing.h"

#include "core/context.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/child_window.h"

#include <string_view>

namespace lirvo {

const std::vector<TEditRoute>& EditRoutes() {
  // The window base has messages of its own for what a window cannot do;
  // these say instead that nothing is there to act on.
  static const std::vector<TEditRoute> routes{
      {"ActUndo", &TQ6Window::EditUndo, N_("Kann letzte Aktion nicht rückgängig machen.")},
      {"ActCut", &TQ6Window::EditCut, N_("Hier kann nichts ausgeschnitten werden.")},
      {"ActDelete", &TQ6Window::EditDelete, N_("Nichts ausgewählt, das gelöscht werden kann.")},
      {"ActCopy", &TQ6Window::EditCopy, N_("Nichts ausgewählt, das kopiert werden kann.")},
      {"ActPaste", &TQ6Window::EditPaste,
       N_("Nichts ausgewählt, wo der Inhalt der Zwischenablage hineinkopiert werden kann.")},
      {"ActNew", &TQ6Window::EditNew, N_("Hier kann nichts neues eingefügt werden.")},
      {"ActRename", &TQ6Window::EditRename, N_("Nichts ausgewählt, das umbenannt werden kann.")},
      {"ActPrint", &TQ6Window::PrintObject, N_("Nichts ausgewählt, das gedruckt werden kann.")},
      {"MnuWriteWindow", &TQ6Window::WriteFile, N_("Nichts ausgewählt, das in eine Datei geschrieben werden kann.")},
  };
  return routes;
}

const TEditRoute* FindEditRoute(const char* action) {
  // The string_view compares the characters; comparing the two pointers would miss equal names
  // stored at different addresses.
  for (const TEditRoute& route : EditRoutes())
    if (std::string_view(route.Action) == action) return &route;
  return nullptr;
}

void RunEditRoute(const TEditRoute& route, TQ6Window* window) {
  if (!window) {
    // The table keeps the German source text; translating it here makes the message follow a
    // language switch made after the table was built.
    Q6().UI().ShowMessage(Tr(route.Message));
    return;
  }
  (window->*route.Operation)();
}

}  // namespace lirvo
