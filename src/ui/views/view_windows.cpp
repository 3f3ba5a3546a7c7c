#include "ui/views/view_windows.h"

namespace lirvo {

void RegisterViewWindows() {}

}  // namespace lirvo
