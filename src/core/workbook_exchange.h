/// The seam through which model objects reach their workbooks: the workbook
/// library installs the one implementation when it registers; the model only
/// asks through it, so it never depends on the workbook format.
#ifndef CORE_WORKBOOK_EXCHANGE_H
#define CORE_WORKBOOK_EXCHANGE_H

#include <filesystem>
#include <memory>
#include <string>

namespace lirvo {

class IProgress;
class TLirvoObject;

class IWorkbookExchange {
 public:
  virtual ~IWorkbookExchange() = default;
  /// The template file of the object's class in the data language.
  virtual std::filesystem::path TemplateFile(const TLirvoObject& object) = 0;
  /// Writes the object into the workbook `file` (a copy of its template).
  /// `progress`: the window of a caller that exports several objects; without
  /// one the export shows its own and ends with its success message. Answers
  /// false when it wrote nothing (the message saying why has been shown).
  virtual bool WriteObject(const TLirvoObject& object, const std::filesystem::path& file, IProgress* progress) = 0;
  /// Reads a process workbook into the project: the process it updated or
  /// created (added to the processes), nullptr when nothing was imported. A
  /// workbook whose GUID names a product is read into that product.
  virtual TLirvoObject* ImportProcess(const std::filesystem::path& file, bool& isNew) = 0;
  /// Reads the references of a reference workbook (its sheet "lit") into the
  /// project's references, telling the user how many were taken.
  virtual void ImportReferences(const std::filesystem::path& file) = 0;
};

/// Installs the implementation (replacing an earlier one).
void InstallWorkbookExchange(std::unique_ptr<IWorkbookExchange> exchange);
/// The installed implementation; nullptr when no workbook library registered.
IWorkbookExchange* WorkbookExchange();

/// The list windows' import of a process workbook (from the product and the
/// process list alike): the import runs with the window notices off; a
/// process (or product) that results is marked changed, becomes the active one,
/// "Excel-Daten erfolgreich importiert" is shown and its editor opens.
/// Answers the process, nullptr when nothing was imported.
TLirvoObject* ImportProcessWorkbookFromList(const std::filesystem::path& file);

/// The file beside a workbook: its name with the extension replaced by `suffix`
/// ("_cd.rtf", "_ce.rtf", "_import_log.txt").
std::filesystem::path WorkbookSideFile(const std::filesystem::path& workbook, const std::string& suffix);

}  // namespace lirvo

#endif
