/// The main window's commands that act on the active child window: which
/// operation each reaches, and what it says when no child window is active.
#ifndef UI_FRAMEWORK_SHELL_EDIT_ROUTING_H
#define UI_FRAMEWORK_SHELL_EDIT_ROUTING_H

#include <vector>

namespace lirvo {

class TQ6Window;

/// One routed command: the action's object name, the operation of the active
/// child window it calls, and the German message shown without one.
struct TEditRoute {
  const char* Action;
  void (TQ6Window::*Operation)();
  const char* Message;
};

/// The routed commands of the Edit, File and Window menus.
const std::vector<TEditRoute>& EditRoutes();
/// The route of the action named `action`; nullptr when it has none.
const TEditRoute* FindEditRoute(const char* action);
/// Calls the route's operation on `window`; without a window (nullptr) shows
/// the route's message and does nothing else.
void RunEditRoute(const TEditRoute& route, TQ6Window* window);

}  // namespace lirvo

#endif
