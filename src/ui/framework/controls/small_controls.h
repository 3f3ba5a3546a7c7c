/// Two small controls of the framework: the language box, whose items are the
/// locales the program knows, and the frameless panel that holds the buttons
/// of a dialog.
#ifndef UI_FRAMEWORK_CONTROLS_SMALL_CONTROLS_H
#define UI_FRAMEWORK_CONTROLS_SMALL_CONTROLS_H

#include <QComboBox>
#include <QFrame>

#include <cstdint>

namespace lirvo {

/// A drop-down list of locales, sorted by name, without free text. Each item
/// carries its locale id (a Windows LCID as the model stores it) in
/// Qt::UserRole. The items are the locales of the model's locale table:
/// only those have an id that names and files can keep.
class TQ6LocalesComboBox : public QComboBox {
  Q_OBJECT

 public:
  /// Fills the list and selects the user's default locale.
  explicit TQ6LocalesComboBox(QWidget* parent = nullptr);

  /// The locale id of the selected item; 0 when nothing is selected.
  std::uint32_t LangID() const;
  /// Selects the item of `id`; 0 stands for the user's default locale. An id
  /// without an item leaves the selection as it is.
  void SetLangID(std::uint32_t id);
};

/// A panel without frame or caption: the button bar of a dialog
/// ("PnlButtons"), or a plain container.
class TQ6Panel : public QFrame {
  Q_OBJECT

 public:
  explicit TQ6Panel(QWidget* parent = nullptr);
};

}  // namespace lirvo

#endif
