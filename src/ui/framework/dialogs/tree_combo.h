/// Drop-down lists over the program's reference trees (locations, NACE and
/// SNAP codes) with "Alle" in front, as the process filters offer them.
#ifndef UI_FRAMEWORK_DIALOGS_TREE_COMBO_H
#define UI_FRAMEWORK_DIALOGS_TREE_COMBO_H

#include <functional>

class QComboBox;

namespace lirvo {

class TQ6HierachicObject;

/// A new drop-down list named `name`: "Alle", then the nodes of the tree of
/// `root` down to `depth` levels (only "Alle" without a tree). Owned by the caller's layout.
QComboBox* NewTreeCombo(const char* name, const TQ6HierachicObject* root, int depth);
/// The node of entry `row` of such a list; nullptr for "Alle" and outside the entries. Borrowed.
TQ6HierachicObject* TreeComboNode(const QComboBox& combo, int row);
/// The first entry after "Alle" whose node passes `matches`; 0 when none does.
int FindTreeComboEntry(const QComboBox& combo, const std::function<bool(const TQ6HierachicObject&)>& matches);

}  // namespace lirvo

#endif
