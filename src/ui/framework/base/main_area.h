/// The main window's area the child windows live in.
#ifndef UI_FRAMEWORK_BASE_MAIN_AREA_H
#define UI_FRAMEWORK_BASE_MAIN_AREA_H

class QMdiArea;

namespace lirvo {

/// The MDI area child windows go into; nullptr when none (borrowed). The main
/// window registers its area when it is built.
QMdiArea* MainMdiArea();
void SetMainMdiArea(QMdiArea* area);

}  // namespace lirvo

#endif
