/// The model's questions for new objects' names and kinds, answered through
/// the Qt dialogs.
#include "ui/framework/shell/qt_user_interface.h"

#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/dialogs/new_object_dialogs.h"
#include "ui/framework/base/ui_text.h"

#include <QFileDialog>

namespace lirvo {

// Only the label needs converting to QString; the dialog function's optional goes back as it is,
// so an empty answer reaches the caller as an empty answer.
std::optional<TNewNameAnswer> TQtUserInterface::AskNewName(const std::string& label, bool languageChoosable,
                                                           std::uint32_t language) {
  return ExecNewNameDialog(ToQString(label), languageChoosable, language);
}

std::optional<TGenericCopyAnswer> TQtUserInterface::AskGenericCopy(const std::string& domName,
                                                                   const std::string& engName,
                                                                   const std::string& ownerName) {
  return AskGeneric(domName, engName, ownerName);
}

std::optional<TNewProductAnswer> TQtUserInterface::AskNewProduct(int filter) { return ExecNewProductDialog(filter); }

std::optional<TNewProcessAnswer> TQtUserInterface::AskNewProcess(int filter) { return ExecNewProcessDialog(filter); }

std::optional<TNewScenarioAnswer> TQtUserInterface::AskNewScenario(const std::vector<std::string>& kindTexts,
                                                                   int preselected) {
  return ExecNewScenarioDialog(kindTexts, preselected);
}

std::optional<TNewReferenceAnswer> TQtUserInterface::AskNewReference(const std::vector<std::string>& typeTexts,
                                                                     int preselected) {
  return ExecNewReferenceDialog(typeTexts, preselected);
}

// Builds the choice dialog on the stack for one question and hands back its tick flags. The
// options go in with the same order as `items`.
std::optional<std::vector<bool>> TQtUserInterface::SelectFromList(const std::string& title,
                                                                 const std::vector<std::string>& items) {
  TDlgSelFromList dialog(DialogParent());
  dialog.setWindowTitle(ToQString(title));
  QStringList options;
  for (const std::string& item : items) options << ToQString(item);
  dialog.SetOptions(options);
  // A dialog that is not accepted gives nullopt, which the caller can tell apart from an accepted
  // dialog in which nothing was ticked.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Checked();
}

// Hands `folder` to the browser as the starting place and reads the user's choice back from the
// same variable, so its value counts as an answer only after BrowseForFolder has returned true.
std::optional<std::filesystem::path> TQtUserInterface::AskFolder(const std::string& title,
                                                                 const std::filesystem::path& start) {
  QString folder = QString::fromStdString(start.string());
  if (!BrowseForFolder(folder, DialogParent(), ToQString(title))) return std::nullopt;
  return std::filesystem::path(folder.toStdString());
}

// An empty vector means that the user cancelled. There is no separate sign for it, so callers test
// for emptiness.
std::vector<std::filesystem::path> TQtUserInterface::AskOpenFiles(const std::string& title,
                                                                  const std::filesystem::path& start,
                                                                  const std::string& filter) {
  QFileDialog dialog(DialogParent(), ToQString(title), QString::fromStdString(start.string()), ToQString(filter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // ExistingFiles lets the user mark several files at once and accepts only names that exist.
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // The widget dialog, as the folder browser, so that it behaves alike everywhere.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  std::vector<std::filesystem::path> files;
  if (dialog.exec() != QDialog::Accepted) return files;
  for (const QString& file : dialog.selectedFiles()) files.emplace_back(file.toStdString());
  return files;
}

// Asks for one file name and neither creates nor opens the file. Unlike AskOpenFiles it reports a
// cancelled dialog as nullopt.
std::optional<std::filesystem::path> TQtUserInterface::AskFileToWrite(const std::string& title,
                                                                      const std::filesystem::path& start,
                                                                      const std::string& filter) {
  QFileDialog dialog(DialogParent(), ToQString(title), QString::fromStdString(start.string()), ToQString(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile also accepts a name that does not exist yet, so the caller must be ready for both a
  // new and an existing file.
  dialog.setFileMode(QFileDialog::AnyFile);
  // The caller updates an existing file: no question whether to replace it.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  // The widget dialog is used here for the same reason as in AskOpenFiles.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // front() needs at least one entry, so an accepted dialog without a file is treated like a
  // cancelled one.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

}  // namespace lirvo
