/// The windows of references: the reference window (source, system-data flag,
/// quality and one rich-text comment in the language chosen), the window of
/// a web-address reference (the address and its English comment), and the
/// read-only comment window of any model object.
#ifndef UI_EDITORS_REFDATA_REFERENCE_WINDOWS_H
#define UI_EDITORS_REFDATA_REFERENCE_WINDOWS_H

#include "ui/framework/windows/object_window.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTextEdit;

namespace lirvo {

class TLirvoObject;
class TQ6CustomComboBox;
class TReference;

/// The editor of a reference of any type but a web address. The rich edit
/// shows the comment of one language at a time, and the language group
/// always names the language of the comment it shows. Leaving the edit
/// stores what it holds into that comment.
class TFormReference : public TQ6RootObjectWindow {
  Q_OBJECT

 public:
  explicit TFormReference(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormReference() override;

  /// The window's object as a model object; nullptr once it is gone. Borrowed.
  TLirvoObject* LirvoObject() const;
  /// Whether the rich edit shows the English comment.
  bool ShowingEnglish() const { return FShowEnglish; }
  /// Shows the English (true) or the domestic comment, storing what the
  /// edit held first; what a click on the language group does.
  void ShowLanguage(bool english);
  /// Stores the edit's content into the comment of the language shown when
  /// it was edited (what leaving the edit does).
  void StoreComment();

  void EditCopy() override;
  void EditCut() override;
  /// Deletes the selection or, without one, the character before the
  /// cursor; with the focus outside the comment a message says it can't.
  void EditDelete() override;
  void EditPaste() override;
  void EditUndo() override;

  TQ6CustomComboBox* cbSource;
  QCheckBox* cbGeneric;
  QGroupBox* gbQuality;
  QButtonGroup* rgQuality;
  QGroupBox* gbLanguage;
  QButtonGroup* rgLanguage;
  QTextEdit* reComment;

 protected:
  void SetupData() override;
  void SetSimpleData() override;

  bool GetCanCopy() const override;
  bool GetCanDelete() const override;
  bool GetCanPaste() const override;
  bool GetCanUndo() const override;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadShownComment();
  void QualityClicked(int index);
  void GenericClicked(bool checked);
  void SourceChanged();

  bool FShowEnglish = false;
  bool FUpdating = false;
};

/// The window of a web-address reference: the address (its domestic
/// comment) and the English comment, each stored when its edit is left.
class TFormReferenceHtml : public TQ6RootObjectWindow {
  Q_OBJECT

 public:
  explicit TFormReferenceHtml(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormReferenceHtml() override;

  /// The reference; nullptr once it is gone. Borrowed.
  TReference* Reference() const;
  /// Stores the text of `edit` (one of the two) into its comment when it
  /// was changed.
  void StoreEdit(QLineEdit& edit);

  void EditCopy() override;
  void EditCut() override;
  void EditDelete() override;
  void EditPaste() override;
  void EditUndo() override;

  QLineEdit* edtDescriptionDom;
  QLineEdit* edtDescriptionEng;

 protected:
  void SetSimpleData() override;
  bool GetCanCopy() const override;
  bool GetCanDelete() const override;
  bool GetCanPaste() const override;
  bool GetCanUndo() const override;

 private:
  /// The domestic edit when it has the focus, else the English one.
  QLineEdit& FocusedEdit() const;
};

/// The comments of a model object in both languages, read-only; nothing is
/// written back. Every call opens a new window.
class TFormInfoComment : public TQ6Window {
  Q_OBJECT

 public:
  explicit TFormInfoComment(TLirvoObject& object, QWidget* parent = nullptr);
  ~TFormInfoComment() override;

  /// Opens a new comment window for `object` in the MDI area and answers it
  /// (owned by the area; deleted when it closes).
  static TFormInfoComment* CreateFromObj(TLirvoObject& object);

  QTabWidget* PageControl;
  QWidget* tsDom;
  QWidget* tsEng;
  QTextEdit* reDom;
  QTextEdit* reEng;
};

/// The editor factory of references: the web-address window for a web
/// address, the reference window for any other type.
TEditorWindowFactory ReferenceEditorFactory();

}  // namespace lirvo

#endif
