/// The list of the project's data sources: a narrow window with the sources
/// and a popup to add, delete, rename them, show and replace the links to
/// one, and (maker mode) set their owner and colour.
#ifndef UI_VIEWS_LISTS_SOURCE_LIST_H
#define UI_VIEWS_LISTS_SOURCE_LIST_H

#include "ui/framework/windows/child_window.h"

class QListView;
class QMenu;

namespace lirvo {

class TLirvoCollection;
class TLirvoObject;
class TQ6ObjectListModel;
struct TListSelection;

/// The source list. The sources collection is looked up whenever it is
/// needed, so a replaced project is simply listed anew.
class TFormSourceList : public TQ6Window {
  Q_OBJECT

 public:
  explicit TFormSourceList(QWidget* parent = nullptr);

  /// The project's sources; nullptr while none are loaded. Borrowed.
  TLirvoCollection* Collection() const;
  /// The active source of the collection; nullptr when none. Borrowed.
  TLirvoObject* ActObject() const;
  TQ6ObjectListModel& Model() const { return *FModel; }

  /// Lists every source again and selects the active one.
  void FillList();
  /// Makes `source` the active one and selects its row; nothing for none.
  void SetActObject(TLirvoObject* source);
  /// The popup as it would open now (rebuilt on every call). Owned by the window.
  QMenu* PopupMenu();
  /// "Besitzer setzen": an owner, a colour, then the question whether the
  /// active source only (No) or every source (All) takes them.
  void SetOwnerAndColour();

  /// Puts the active source on the clipboard under its own class tag.
  void EditCopy() override;
  int GetMinHeight() const override { return 150; }
  void EditDelete() override;
  void EditNew() override;
  void EditRename() override;
  void UpdateObj(const TLirvoRootObject& object) override;
  void ProjectReplaced() override;

  QListView* clbSources;

 protected:
  bool GetCanCopy() const override { return true; }
  bool GetCanNew() const override { return true; }
  /// Maker mode, else a selected source nothing refers to.
  bool GetCanDelete() const override;
  /// An active source the user may edit and whose editor is not open.
  bool GetCanRename() const override;

 private:
  void ActivateRow(const QModelIndex& index);
  void SelectRow(const TLirvoObject* source);
  TListSelection Selection();

  TQ6ObjectListModel* FModel;
  QMenu* FPopup = nullptr;
};

}  // namespace lirvo

#endif
