/// The language choice of the dialogs that name new objects: a plain combo
/// box of the locales the program knows, each entry carrying its locale id.
#ifndef UI_FRAMEWORK_LANGUAGE_BOX_H
#define UI_FRAMEWORK_LANGUAGE_BOX_H

#include <cstdint>

class QComboBox;
class QWidget;

namespace lirvo {

/// A new drop-down list (no free text) of the known locales by display name,
/// sorted, with the user's default language selected. Owned by `parent`.
QComboBox* CreateLanguageBox(QWidget* parent);
/// The locale id of the selected entry; 0 when none is selected.
std::uint32_t LanguageOfBox(const QComboBox& box);
/// Selects the entry of `localeId` (0: the user's default language); an id
/// not in the list leaves the selection as it was.
void SelectLanguageInBox(QComboBox& box, std::uint32_t localeId);

}  // namespace lirvo

#endif
