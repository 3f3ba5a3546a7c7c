/// The generic object editor with the object's category: the base of the
/// editors of products, processes and flue-gas treatments.
#ifndef UI_EDITORS_OBJECT_EDITOR_CAT_H
#define UI_EDITORS_OBJECT_EDITOR_CAT_H

#include "ui/framework/windows/object_editor.h"

namespace lirvo {

/// The generic object editor plus the group "Gruppierung" on the metadata
/// page: the categories of the project that match the object, the object's
/// own selected. Choosing one sets it at once.
class TFormLirvoObjectCat : public TFormLirvoObject {
  Q_OBJECT

 public:
  explicit TFormLirvoObjectCat(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormLirvoObjectCat() override;

  TQ6CustomComboBox* cbCategory;

 protected:
  /// The inherited data, then the matching categories with the object's selected.
  void SetSimpleData() override;

 private:
  void CategoryChanged();
};

}  // namespace lirvo

#endif
