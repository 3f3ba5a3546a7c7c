/// The generic object editor: the window every model object's editor builds
/// on. It edits what all model objects share (data quality, system-data flag,
/// references, source, owner, reviewer, review status, the two rich-text
/// comments) and leaves its page "Daten" to the descendants.
#ifndef UI_FRAMEWORK_WINDOWS_OBJECT_EDITOR_H
#define UI_FRAMEWORK_WINDOWS_OBJECT_EDITOR_H

#include "ui/framework/windows/object_window.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QTabWidget;
class QTextEdit;

namespace lirvo {

class TLirvoObject;
class TQ6CustomComboBox;
class TQ6CustomListbox;
class TQ6FormatBar;
class TQ6IndentRuler;

// The edits of an object's meta page ("Qualität", "generisch", "Quelle"),
// shared by every window that shows one. The setters they call tell the
// project and the windows themselves.
/// The quality group's item of the object's data quality: 0..3 for the
/// qualities 1..4, else the "vorläufig" item.
int QualityItemOf(const TLirvoObject& object);
/// Stores the quality of item `index` (an item past the four: provisional).
void ApplyQualityItem(TLirvoObject& object, int index);
/// "generisch" ticked asks the colour of the protected data (a cancelled
/// choice unticks `box` without a signal); unticked lifts the protection.
void ApplyGenericBox(TLirvoObject& object, bool checked, QCheckBox& box);
/// The source chosen in `combo`; no choice leaves the source as it is.
void ApplySourceChoice(TLirvoObject& object, const TQ6CustomComboBox& combo);

/// The generic object editor window. Every control writes into the object at
/// once (comments when their edit is left), marking the object's collection
/// modified, so closing needs no save step.
class TFormLirvoObject : public TQ6RootObjectWindow {
  Q_OBJECT

 public:
  explicit TFormLirvoObject(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormLirvoObject() override;

  /// The window's object as a model object; nullptr once it is gone. Borrowed.
  TLirvoObject* LirvoObject() const;
  /// Whether names and texts of the object are shown in English.
  bool ShowEnglish() const { return FShowEnglish; }
  /// The comment edit that last had the focus (the domestic one at first).
  QTextEdit* ActRichEdit() const { return FActRichEdit; }

  /// Adds `reference` to the object's references unless it is there already,
  /// and refills the list. Nothing for nullptr.
  void AddReference(TLirvoObject* reference);
  /// Deletes the reference at `index` of the list and refills it; nothing
  /// for an index outside the list.
  void DeleteReference(int index);
  /// "Referenz hinzufügen": chooses a reference in the selection dialog and adds it.
  void AskAddReference();
  /// Stores the content of `edit` (one of the two comment edits) as rich text
  /// into its comment, when it was edited or the stored comment is plain text.
  void StoreComment(QTextEdit& edit);

  void UpdateObj(const TLirvoRootObject& object) override;

  // The routed edit commands act on the active comment edit.
  void EditCopy() override;
  void EditCut() override;
  void EditDelete() override;
  void EditPaste() override;
  void EditUndo() override;

  // Controls, named as descendants and tests know them.
  QTabWidget* PageControl;
  QWidget* TabSheetMeta;
  QWidget* TabSheetComment;
  QWidget* TabSheetDaten;
  QGroupBox* gbQuality;
  QButtonGroup* rgQuality;
  QCheckBox* cbGeneric;
  TQ6CustomListbox* lbReferences;
  QMenu* pmReferences;
  TQ6CustomComboBox* cbSource;
  TQ6CustomComboBox* cbOwner;
  TQ6CustomComboBox* cbReviewer;
  QComboBox* cbReviewStatus;
  TQ6FormatBar* FormatBar;
  TQ6IndentRuler* Ruler;
  QLabel* lblCommentFor;
  QTextEdit* reCommentFor;
  QTextEdit* reCommentEng;

 protected:
  bool GetCanCopy() const override;
  bool GetCanDelete() const override;
  bool GetCanPaste() const override;
  bool GetCanUndo() const override;

  void SetupData() override;
  void FillOwnerLists() override;
  void SetSimpleData() override;
  void AfterSetup() override;
  /// The object's language-dependent texts again (nothing here).
  virtual void UpdateLanguage();
  /// Switches the display language (the language radio group of descendants).
  void SetShowEnglish(bool english);

  bool eventFilter(QObject* watched, QEvent* event) override;

  /// True while the window writes into its own controls; handlers then do nothing.
  bool FUpdating = false;

 private:
  QWidget* BuildMetaPage();
  QWidget* BuildCommentPage();
  QTextEdit* MakeCommentEdit(const QString& hint);
  void FillReferences();
  bool RichEditFocused() const;

  void QualityClicked(int index);
  void GenericClicked(bool checked);
  void SourceChanged();
  void OwnerChanged();
  void ReviewerChanged();
  void ReviewStatusChanged(int index);

  QTextEdit* FActRichEdit = nullptr;
  bool FShowEnglish = false;
};

}  // namespace lirvo

#endif
