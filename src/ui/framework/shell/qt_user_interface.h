/// The Qt side of the model's user-interface seam: message boxes and
/// questions, the progress window, the busy state, the clipboard and the
/// throttled event pump of long operations.
#ifndef UI_FRAMEWORK_SHELL_QT_USER_INTERFACE_H
#define UI_FRAMEWORK_SHELL_QT_USER_INTERFACE_H

#include "core/ui_services.h"
#include "ui/framework/base/steady_clock.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lirvo {

class TBusyInputFilter;

/// The progress window: a message, a step bar, an item bar with its counter,
/// and Cancel when the operation can be cancelled. The operation runs on the
/// user-interface thread and polls Cancelled() between its steps. A window
/// without Cancel has no button to reach and ignores Escape and its frame's
/// close button.
class TFormProgress : public QDialog {
  Q_OBJECT

 public:
  TFormProgress(const QString& caption, int steps, bool cancellable, QWidget* parent = nullptr);

  /// Shows the step message, advances the step bar when asked and clears the
  /// item display.
  void SetMessage(const QString& text, bool advance);
  /// The item bar's maximum; the counter starts again at 0.
  void SetMaxCounter(int n);
  /// Shows `i` in the item label and the item bar; 0 leaves the label empty.
  void SetItem(int i);
  /// Counts one item more (whatever the bar shows) and shows the count.
  void IncCounter();
  void ResetCounter();
  void IncPosition();
  void ResetPosition();
  bool Cancelled() const { return FCancelled; }
  /// The Cancel button; nullptr for a window without one. Borrowed.
  QPushButton* CancelButton() const { return FCancel; }

 protected:
  /// Closing the window by its frame counts as Cancel; it stays open until
  /// the operation ends.
  void reject() override;

 private:
  QLabel* FMessage;
  QProgressBar* FSteps;
  QProgressBar* FItems;
  QLabel* FCounter;
  QPushButton* FCancel = nullptr;
  int FCount = 0;
  bool FCancelled = false;
};

/// IUserInterface on Qt Widgets. While the program is busy (a long operation
/// or an open progress window) the cursor is the hourglass and input reaches
/// only the Cancel buttons of progress windows.
class TQtUserInterface : public IUserInterface {
 public:
  TQtUserInterface();
  ~TQtUserInterface() override;
  TQtUserInterface(const TQtUserInterface&) = delete;
  TQtUserInterface& operator=(const TQtUserInterface&) = delete;

  void ShowMessage(const std::string& text, TMsgKind kind = TMsgKind::Information) override;
  TMsgResult Ask(const std::string& text, TMsgButtons buttons, TMsgKind kind = TMsgKind::Confirmation) override;
  std::unique_ptr<IProgress> CreateProgressWindow(const std::string& caption, int steps, bool cancellable) override;
  /// Lets window events run, at most every 50 ms (more often would slow the
  /// operation down without showing more).
  void ProcessMessages() override;
  /// The clock the 50 ms are measured on: the machine's monotonic
  /// clock unless a test hands its own.
  void SetPumpClock(TMillisecondClock clock);
  void SetBusy(bool busy) override;
  void SetClipboardHtml(const std::string& html, const std::string& plain) override;
  std::string ClipboardText() const override;
  bool PutClipboardBlocks(const TClipboardBlocks& blocks, bool clearFirst) override;
  std::optional<std::string> ClipboardBlock(const std::string& name) const override;
  void ClearClipboardIfHolding(const std::vector<std::string>& names) override;
  /// Opens a new report window captioned `title` with the document.
  void ShowHtmlReport(const std::string& title, const std::string& html) override;

  // The dialogs of new objects (qt_user_interface_dialogs.cpp).
  std::optional<TNewNameAnswer> AskNewName(const std::string& label, bool languageChoosable,
                                           std::uint32_t language) override;
  std::optional<TGenericCopyAnswer> AskGenericCopy(const std::string& domName, const std::string& engName,
                                                   const std::string& ownerName) override;
  /// The folder browser over the active window.
  std::optional<std::filesystem::path> AskFolder(const std::string& title,
                                                 const std::filesystem::path& start) override;
  /// The file open dialog for several existing files over the active window.
  std::vector<std::filesystem::path> AskOpenFiles(const std::string& title, const std::filesystem::path& start,
                                                  const std::string& filter) override;
  std::optional<std::filesystem::path> AskFileToWrite(const std::string& title, const std::filesystem::path& start,
                                                      const std::string& filter) override;
  /// "Auswahl" titled `title` over `items`, none ticked at first.
  std::optional<std::vector<bool>> SelectFromList(const std::string& title,
                                                 const std::vector<std::string>& items) override;
  std::optional<TNewProductAnswer> AskNewProduct(int filter) override;
  std::optional<TNewProcessAnswer> AskNewProcess(int filter) override;
  std::optional<TNewScenarioAnswer> AskNewScenario(const std::vector<std::string>& kindTexts,
                                                   int preselected) override;
  std::optional<TNewReferenceAnswer> AskNewReference(const std::vector<std::string>& typeTexts,
                                                     int preselected) override;

  /// True while the hourglass shows and input is held back.
  bool IsBusy() const;

  // Editors and the notices to the child windows (qt_user_interface_windows.cpp).

  IObjectEditor* FindEditor(const TGUID& guid) const override;
  /// Makes the editor window registered for the object's class, runs its
  /// set-up sequence, keeps it by the object's GUID until it closes and shows
  /// it; false when no editor is registered for the class.
  bool OpenEditor(TLirvoObject& object) override;
  /// True when an editor window is registered for the object's class.
  bool HasEditor(const TLirvoObject& object) const override;
  /// The process choice "Wähle Prozess".
  TChoiceResult SelectProcess(TProcessChoice& choice) override;
  /// The selection dialog over the project's products.
  bool SelectProduct(const TProductFilter& filter, const std::string& caption, TLirvoObject*& product) override;
  /// Opens a new info window of the object (qt_user_interface_info.cpp);
  /// always true.
  bool ShowObjectInfo(TLirvoObject& object) override;
  /// The comment window the editors installed (SetCommentWindowOpener); false without one.
  bool ShowObjectComment(TLirvoObject& object) override;
  // Every notice reaches the grid models too (ModelNotices), after the windows.

  /// UpdateObj on every child window.
  void ObjectChanged(const TLirvoRootObject& object) override;
  void ObjectAdded(const TLirvoList& list, const TLirvoRootObject& object) override;
  /// UpDateUnit on every child window, the newest first, and every open
  /// OK/Cancel dialog, then the unit broadcast (TellUnitChange).
  void UnitChanged(const TEinheit& unit) override;
  /// The windows bound to the object close.
  void ObjectRemoved(const TLirvoList& list, const TLirvoRootObject& object) override;
  void ObjectDestroyed(const TGUID& guid) override;
  /// ProjectReplaced on every child window.
  void ProjectReplaced() override;
  /// CalcStateChanged on every child window.
  void CalcStateChanged(TCalcState state) override;

 private:
  friend class TQtProgress;
  /// One more (or one less) reason to be busy; the cursor and the input filter
  /// follow the first and the last.
  void EnterBusy();
  void LeaveBusy();

  /// Closes the editor and every other window bound to the object with `guid`.
  void CloseWindowsOf(const TGUID& guid);

  TMillisecondClock FPumpClock;
  std::optional<std::int64_t> FLastPump;
  int FBusyDepth = 0;
  std::unique_ptr<TBusyInputFilter> FInputFilter;
  TEditorRegistry FEditors;
  /// The context of the editors' connections back to FEditors: they end with
  /// this interface, whichever goes first.
  std::unique_ptr<QObject> FEditorGuard = std::make_unique<QObject>();
};

}  // namespace lirvo

#endif
