/// The further commands of a list window's popup menu, as a table the
/// window only shows: each command acts on the window's selection.
#ifndef UI_VIEWS_LIST_COMMANDS_H
#define UI_VIEWS_LIST_COMMANDS_H

#include "core/guid.h"

#include <functional>
#include <vector>

class QWidget;

namespace lirvo {

class TLirvoList;

struct TListSelection {
  TLirvoList* List = nullptr;      // the collection the window lists
  std::vector<TGUID> Visible;      // the visible objects, in row order
  TGUID Active;                    // the active object; null GUID for none
  QWidget* Window = nullptr;       // parent for dialogs; may be null
};
struct TListCommand {
  const char* Name;      // action object name, e.g. "ActShowLinks"
  const char* Caption;   // German caption, marked N_()
  const char* Hint;      // German hint or nullptr
  bool MakerOnly;        // shown in the administration submenu (maker mode only)
  std::function<bool(const TListSelection&)> Enabled;  // empty: always
  std::function<void(const TListSelection&)> Run;
};
const std::vector<TListCommand>& ListCommands();

}  // namespace lirvo

#endif
