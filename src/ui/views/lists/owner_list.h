/// The owner list "Nutzer": the persons and institutions that enter and
/// review data, with a page of the selected entry, the links of the project
/// to it, and in maker mode editing, deleting, importing from registry export
/// files and writing the owner file.
#ifndef UI_VIEWS_LISTS_OWNER_LIST_H
#define UI_VIEWS_LISTS_OWNER_LIST_H

#include "core/guid.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"
#include "ui/framework/windows/child_window.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

class QComboBox;
class QLineEdit;
class QListView;
class QMenu;
class QTextBrowser;
class QUrl;

namespace lirvo {

class TQ6ObjectListModel;
class TQ6Owner;
class TQ6Ownerlist;

/// "Nutzer '%s'": the fields of one owner entry and its parent.
class TDlgEditOwner : public TDlgOKCancel {
  Q_OBJECT

 public:
  /// The fields in the order name, address, town, country, phone, fax,
  /// e-mail, web address.
  static constexpr std::size_t kFields = 8;

  TDlgEditOwner(const TQ6Owner& owner, QWidget* parent = nullptr);
  QLineEdit* Field(std::size_t index) const { return FEdits[index]; }
  QComboBox* ParentCombo() const { return cbParent; }
  /// Writes every field and the parent into `owner` through its setters.
  void Apply(TQ6Owner& owner) const;

 private:
  std::array<QLineEdit*, kFields> FEdits{};
  QComboBox* cbParent;
  TQ6ObjectListModel* FParents;
};

/// The window. It holds the selected entry by GUID and finds it again in
/// the program's owner list whenever it needs it.
class TFormOwnerList : public TQ6Window {
  Q_OBJECT

 public:
  explicit TFormOwnerList(QWidget* parent = nullptr);

  TQ6ObjectListModel& Model() const { return *FModel; }
  /// The selected entry; nullptr when none. Borrowed.
  TQ6Owner* ActOwner() const;
  /// Selects `owner` and shows its page.
  void SetActOwner(const TQ6Owner* owner);
  /// The page of the selected entry as written; empty without one.
  const std::string& PageText() const { return FPageText; }
  /// Lists every entry again.
  void FillList();
  /// The popup as it opens now (rebuilt on every call). Owned by the window.
  QMenu* PopupMenu();

  /// "Bearbeiten" (maker mode only): the edit dialog, on OK its values.
  void EditOwner();
  /// "Löschen" (maker mode only): the entry goes without a question.
  void DeleteOwner();
  /// "Zeige Verknüpfungen": a report of the project's objects that name the entry.
  void ShowLinks();
  /// "Ersetze Verknüpfungen": the links to the entry go to another one.
  void ReplaceLinks();
  /// "Import": owners from the registry export files of a folder.
  void ImportFromRegistry();
  /// "Datei schreiben": the owner list into the user's owner file.
  void WriteOwnerFile();
  /// The file "Datei schreiben" writes: "lirvo.q6o" in the user data folder.
  static std::filesystem::path OwnerFileName();

  /// Puts the selected entry's GUID in braces on the clipboard.
  void EditCopy() override;
  void UpdateObj(const TLirvoRootObject& object) override;
  void ProjectReplaced() override;
  std::string PositionName() const override { return "FormOwnerList"; }
  /// A link of the page: an object of the project shows itself, anything
  /// else opens outside the program.
  void FollowLink(const QUrl& url);

  QListView* clbOwner;
  QTextBrowser* hvInfo;

 protected:
  bool GetCanCopy() const override;

 private:
  void ShowInfo();
  TQ6Ownerlist* Owners() const;

  TQ6ObjectListModel* FModel;
  /// The selected entry (the guest entry has the null GUID); none without a selection.
  std::optional<TGUID> FActOwner;
  std::string FPageText;
  QMenu* FPopup = nullptr;
};

}  // namespace lirvo

#endif
