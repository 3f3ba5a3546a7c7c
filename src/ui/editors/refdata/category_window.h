/// The editor window of a category: whether it groups products or
/// processes, for which kinds it may be chosen, and its picture.
#ifndef UI_EDITORS_REFDATA_CATEGORY_WINDOW_H
#define UI_EDITORS_REFDATA_CATEGORY_WINDOW_H

#include "ui/framework/windows/object_editor.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListView;
class QPushButton;

namespace lirvo {

class TCategory;
class TSelectableListModel;

/// The category editor. The kinds list holds 9 positions for a product
/// category and 20 for a process category; every tick and the group kind go
/// into the category at once.
class TFormCategory : public TFormLirvoObject {
  Q_OBJECT

 public:
  explicit TFormCategory(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormCategory() override;

  /// The category; nullptr once it is gone. Borrowed.
  TCategory* Category() const;
  TSelectableListModel& SelectableModel() const { return *FSelectable; }

  /// Refills the kinds list (as many positions as the category's kind uses).
  void FillSelectable();
  /// "Wähle Bitmap": asks for a picture file and hands it to the category,
  /// which keeps it only when it is 24 pixels on one side.
  void SelectBitmap();

  QListView* clbSelectable;
  QGroupBox* gbGruppe;
  QButtonGroup* rgGruppe;
  QPushButton* BtnSelectBitmap;
  QLabel* lblBitmap;

 protected:
  void SetupData() override;
  void UpdateDataControls() override;

 private:
  void GruppeClicked(int index);
  void ShowBitmap();

  std::unique_ptr<TSelectableListModel> FSelectable;
};

}  // namespace lirvo

#endif
