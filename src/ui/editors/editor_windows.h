/// The editors of this library take their places in the program: one table
/// names the editor window of each model class.
#ifndef UI_EDITORS_EDITOR_WINDOWS_H
#define UI_EDITORS_EDITOR_WINDOWS_H

namespace lirvo {

/// Makes each window of the editor table the editor of its model class, in
/// place of a generic editor registered before. Calling it again changes
/// nothing.
void RegisterEditorWindows();

}  // namespace lirvo

#endif
