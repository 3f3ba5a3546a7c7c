/// The small modal dialogs used all over the program: choosing a name,
/// renaming, replacing the links to an object, choosing an object from a
/// collection, viewing or copying data that may not be edited, naming a
/// duplicate, ticking entries of a list, and the folder browser.
#ifndef UI_FRAMEWORK_DIALOGS_GENERIC_DIALOGS_H
#define UI_FRAMEWORK_DIALOGS_GENERIC_DIALOGS_H

#include "core/guid.h"
#include "core/hierarchic_object.h"
#include "core/ui_services.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"

#include <QAbstractListModel>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace lirvo {

class TQ6CustomListbox;
class TQ6LocalesComboBox;

class TLirvoList;
class TLirvoRootObject;
class TLirvoObject;
class TLirvoSimpleObject;
class TProdukt;

/// The entries of a choice list filled from a reference tree (indented names
/// and their nodes, borrowed from the tree, which lives as long as the program).
class TTreeChoiceModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TTreeChoiceModel(QObject* parent = nullptr);
  void Fill(TComboItems items);
  /// The node of `row`; nullptr for a filler entry or outside the rows. Borrowed.
  TQ6HierachicObject* NodeAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  TComboItems FItems;
};

/// "Auswahl": a header and a name, typed or chosen from a list.
class TDlgSelectName : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgSelectName(QWidget* parent = nullptr);
  QLabel* LblHeader() const { return FLblHeader; }
  QComboBox* CbNames() const { return FCbNames; }

 private:
  QLabel* FLblHeader;
  QComboBox* FCbNames;
};

/// "Umbenennung": the old names and the new ones, and the object's language.
/// The caller fills them and reads them after OK, which needs both new names.
class TDlgRename : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgRename(QWidget* parent = nullptr);
  /// Selects `localeId` in the language box (0: the user's default); an id
  /// not in the list keeps the previous choice. The domestic names read from
  /// right to left for a right-to-left language.
  void SetSelectedLocale(std::uint32_t localeId);
  std::uint32_t SelectedLocale() const { return FSelectedLocale; }

  QLabel* LblOldDomestic() const { return FLblOldDomestic; }
  QLabel* LblOldEnglish() const { return FLblOldEnglish; }
  QLineEdit* EditNewDomestic() const { return FEditNewDomestic; }
  QLineEdit* EditNewEnglish() const { return FEditNewEnglish; }
  TQ6LocalesComboBox* LanguageBox() const { return FCbLang; }

 protected:
  bool OKAllowed() const override;

 private:
  QLabel* FLblOldDomestic;
  QLabel* FLblOldEnglish;
  QLineEdit* FEditNewDomestic;
  QLineEdit* FEditNewEnglish;
  TQ6LocalesComboBox* FCbLang;
  std::uint32_t FSelectedLocale = 0;
};

/// "Ersetze Verknüpfungen": the object that takes over the links of another,
/// chosen from the other's collection or tree.
class TDlgReplaceLinks : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgReplaceLinks(QWidget* parent = nullptr);
  /// Offers the objects of `object`'s collection that may replace it.
  void SetupForObject(TLirvoSimpleObject& object);
  /// Offers the whole tree of `node`'s root, the node included; no strict check.
  void SetupForNode(const TQ6HierachicObject& node);
  /// The chosen replacement; nullptr when none is chosen. Borrowed.
  TLirvoRootObject* Chosen() const;

  QLabel* LblSource() const { return FLblSource; }
  QComboBox* CbList() const { return FCbList; }
  QCheckBox* CbStrict() const { return FCbStrict; }

 private:
  void FillObjects();

  QLabel* FLblSource;
  QComboBox* FCbList;
  QCheckBox* FCbStrict;
  TQ6ObjectListModel* FObjects;
  TTreeChoiceModel* FNodes;
  TLirvoSimpleObject* FOrgObj = nullptr;
  bool FStrict = true;
};

/// "Auswahl": one object chosen from a list of a collection's objects.
class TDlgSelectObject : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgSelectObject(QWidget* parent = nullptr);
  /// Lists the objects of `list` that pass `filter`, `active` chosen.
  void Setup(const TLirvoList& list, TObjectFilter filter, const TLirvoRootObject* active);
  /// The chosen object; nullptr when none is chosen. Borrowed.
  TLirvoRootObject* ActiveObject() const;

  QLabel* LblSelect() const { return FLblSelect; }
  TQ6CustomListbox* LbObjects() const { return FLbObjects; }

 private:
  QLabel* FLblSelect;
  TQ6CustomListbox* FLbObjects;
};

/// "Generische Daten": the chosen data may not be edited; view it once, or
/// make an editable copy under the two names (shown only for a copy). OK
/// needs both names.
class TDlgAskGeneric : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgAskGeneric(QWidget* parent = nullptr);
  QRadioButton* RbOK() const { return FRbOK; }
  QRadioButton* RbCopy() const { return FRbCopy; }
  QLineEdit* EdtDomName() const { return FEdtDomName; }
  QLineEdit* EdtEngName() const { return FEdtEngName; }
  /// The line under the warning that says whose the data are and what can be done.
  QLabel* LblOwner() const { return FLblOwner; }
  /// Names the owner (empty: unknown) in that line.
  void SetOwnerName(const QString& owner);

 protected:
  bool OKAllowed() const override;

 private:
  void ShowNames();

  QRadioButton* FRbOK;
  QRadioButton* FRbCopy;
  QLabel* FLblDomName;
  QLineEdit* FEdtDomName;
  QLabel* FLblEngName;
  QLineEdit* FEdtEngName;
  QLabel* FLblOwner;
};

/// "Duplikat erzeugen": the two names of a duplicate. OK needs both.
class TDlgAskDuplicate : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgAskDuplicate(QWidget* parent = nullptr);
  /// The header "Erzeuge ein Duplikat von '<name>'".
  void SetOriginalName(const std::string& name);
  QLabel* LblHeader() const { return FLblHeader; }
  QLineEdit* EdtDomName() const { return FEdtDomName; }
  QLineEdit* EdtEngName() const { return FEdtEngName; }

 protected:
  bool OKAllowed() const override;

 private:
  QLabel* FLblHeader;
  QLineEdit* FEdtDomName;
  QLineEdit* FEdtEngName;
};

/// "Auswahl": entries ticked in a check list. OK needs one ticked.
class TDlgSelFromList : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgSelFromList(QWidget* parent = nullptr);
  /// Lists `options`, ticked where `checked` says so (missing ones unticked).
  void SetOptions(const QStringList& options, const std::vector<bool>& checked = {});
  /// Which entries are ticked, in the list's order.
  std::vector<bool> Checked() const;
  QListWidget* ClOptions() const { return FClOptions; }

 protected:
  bool OKAllowed() const override;

 private:
  QListWidget* FClOptions;
};

/// Shows "Auswahl" with `header`, the names of `names` (none: an empty list)
/// to choose from and `name` in the box. On OK `name` becomes the text in the
/// box and the answer is true when it is not empty; on Cancel false and
/// `name` unchanged.
bool SelectName(const QString& header, const std::vector<std::string>* names, std::string& name);

/// "Umbenennung" (or `caption` when not empty) for an object with these
/// names and language: the new names and language on OK; nullopt on Cancel.
std::optional<TNewNameAnswer> AskRename(const std::string& domName, const std::string& engName,
                                        std::uint32_t language, const QString& caption = {});

/// Asks for new names for `object` and gives them to it, marking it modified:
/// true when they changed; false on Cancel or when the answer is the old names.
bool RenameFromDialog(TLirvoObject& object);

/// Whether `object` may be deleted: another user's object (outside maker
/// mode) and one for which `blocked` answers true are refused with a
/// message; otherwise the user is asked. True on Yes.
bool ConfirmDelete(const TLirvoObject& object, const std::function<bool()>& blocked);

/// The object chosen to take over the links of `object`: among the objects
/// of its collection that may replace it (with "Strikte Prüfung" only those
/// of its class); nullptr on Cancel or when none is chosen. Borrowed.
TLirvoRootObject* AskReplaceLink(TLirvoSimpleObject& object);
/// The tree node chosen to take over the links of `node`, from the whole
/// tree of its root; nullptr on Cancel. Borrowed.
TQ6HierachicObject* AskReplaceHierarchyLink(const TQ6HierachicObject& node);

/// Shows "Wähle '<name>'" over the objects of `list` that pass `filter`,
/// `object` chosen. On OK `object` becomes the chosen one (nullptr when none)
/// and the answer is true; on Cancel false and `object` unchanged.
bool SelectObject(const TLirvoList& list, const TObjectFilter& filter, const QString& name,
                  TLirvoRootObject*& object);
/// SelectObject over the project's products, those passing `filter` (all
/// when empty); false when no products are loaded.
bool SelectProduct(const std::function<bool(const TProdukt&)>& filter, const QString& name, TProdukt*& product);
/// A product filter that passes the products of class T and its subclasses.
template <typename T>
std::function<bool(const TProdukt&)> ProductsOfClass() {
  return [](const TProdukt& product) { return dynamic_cast<const T*>(&product) != nullptr; };
}

/// "Generische Daten" with the names offered for a copy and the name of the
/// data's owner (empty: unknown): whether to copy, and the copy's names;
/// nullopt on Cancel.
std::optional<TGenericCopyAnswer> AskGeneric(const std::string& domName, const std::string& engName,
                                             const std::string& ownerName = {});

/// "Duplikat erzeugen" for the object named `original`, the edits starting
/// with `domName` and `engName`: the duplicate's names (domestic, English)
/// on OK; nullopt on Cancel.
std::optional<std::pair<std::string, std::string>> AskDuplicate(const std::string& original,
                                                                const std::string& domName,
                                                                const std::string& engName);

/// "Auswahl" over `options`: on OK `checked` becomes which entries are
/// ticked and the answer is true; on Cancel false and `checked` unchanged.
bool SelectFromList(const QStringList& options, std::vector<bool>& checked);

/// The folder dialog titled `title`, starting at `folder` when it is not
/// empty. On a choice `folder` becomes its path and the answer is true;
/// otherwise false and `folder` unchanged.
bool BrowseForFolder(QString& folder, QWidget* owner, const QString& title);

}  // namespace lirvo

#endif
