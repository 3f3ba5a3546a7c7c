/// Products and processes in workbooks made from their kind's template: the
/// export fills the sheets the template provides, the import reads them all,
/// checks them and only then changes the object through its setters, so a
/// workbook that fails half-way leaves the object as it was.
#ifndef EXCHANGE_WORKBOOK_OBJECT_WORKBOOKS_H
#define EXCHANGE_WORKBOOK_OBJECT_WORKBOOKS_H

#include "exchange/workbook/workbook.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lirvo {

class IProgress;
class TLirvoObject;
class TProdukt;
class TProzess;

/// Installs the workbook exchange into the model (the objects' ExportToExcel
/// and the collections' ImportFromExcel go through it).
void InstallObjectWorkbooks();

/// The sheets of a product: "ID", "meta", "comment", "cost" and the class's "data".
void WriteProductSheets(const TProdukt& product, TWorkbook& book, const std::filesystem::path& file);
/// Reads the product's sheets of `book` back into it; raises EQ6Error naming
/// the cell for a value the product refuses, and then changes nothing.
void ReadProductSheets(TProdukt& product, const TWorkbook& book);

/// The sheets of a process ("ID", "meta", "comment", and for a real process
/// "in- out", "cost", "data", "emi1", "emi2", "data2").
void WriteProcessSheets(const TProzess& process, TWorkbook& book, const std::filesystem::path& file);
/// Reads the process's sheets of `book` back into it; problems of the cells
/// become lines of `log`; a sheet missing or a value the process refuses
/// raises EQ6Error, and then nothing has changed. A reference cell that links
/// to a row of sheet "lit" finds or makes that reference; a GUID written
/// back into that row sets `bookChanged`.
void ReadProcessSheets(TProzess& process, TWorkbook& book, std::vector<std::string>& log, bool& bookChanged);

/// The whole import of one process workbook: the owner check (refused with
/// "Wrong User Id" unless in maker mode), the process found by the GUID in
/// meta!C1 or made from the kind of meta!B16, the question when the project's
/// data is newer, the import log beside the workbook (UTF-8). The imported
/// process, or nullptr when nothing was imported. A workbook whose GUID names
/// a product of the project is read into that product, with the same checks.
TLirvoObject* ImportProcessWorkbook(const std::filesystem::path& file, bool& isNew);

}  // namespace lirvo

#endif
