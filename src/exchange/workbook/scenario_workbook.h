/// Scenario workbooks: a scenario with its options written into a workbook
/// (sheets "ID" and "meta", then one sheet per option) and read back. The
/// import reads and checks every cell first and changes the project only when
/// the whole workbook is sound, so a bad cell leaves the scenario as it was.
#ifndef EXCHANGE_WORKBOOK_SCENARIO_WORKBOOK_H
#define EXCHANGE_WORKBOOK_SCENARIO_WORKBOOK_H

#include "exchange/workbook/workbook.h"

#include <filesystem>
#include <string>

namespace lirvo {

class TScenario;
class TScenarioCollection;

/// The first two sheets of every scenario workbook.
inline constexpr const char* kScenarioIdSheet = "ID";
inline constexpr const char* kScenarioMetaSheet = "meta";
/// The most option sheets an import takes without asking which.
inline constexpr int kMaxImportedOptions = 20;

/// "meta"!B5: the scenario's class tag less 21068 (110 energy system, 121 generic).
int ScenarioKindNumber(const TScenario& scenario);

/// The workbook a scenario is exported into when its file does not exist yet:
/// the sheets "ID" and "meta" with their labels.
TWorkbook ScenarioTemplate();

/// The option sheets of `scenario` ("Option 1", ...): found by name from the
/// second sheet on, else added. A generic option lists its demands (link,
/// process GUID, amount in the display entry of the process's output unit,
/// that unit, the output product, the demand group); an energy-system option
/// its four demands, grids, transport and plant slots.
void WriteOptionsToExcel(const TScenario& scenario, TWorkbook& book);

/// Writes the scenario's metadata and options into `book` (the first two
/// sheets, then the option sheets).
void WriteScenarioWorkbook(const TScenario& scenario, TWorkbook& book);

/// Writes `scenario` into `file`: into the workbook already there (its other
/// sheets kept), else into a new one from ScenarioTemplate. Raises EQ6Error
/// naming the file when it cannot be read or written.
void ExportScenarioWorkbook(const TScenario& scenario, const std::filesystem::path& file);

/// Imports the scenario of `book` (`label` names it in messages) into
/// `scenarios`: every cell is read and checked first; any fault is shown with
/// its sheet and cell and nothing changes. A workbook of another user is
/// refused outside maker mode. More than 20 option sheets are offered for a
/// choice of at most 20. The scenario imported (borrowed), nullptr when none.
TScenario* ImportScenarioWorkbook(TScenarioCollection& scenarios, const TWorkbook& book, const std::string& label);
/// ImportScenarioWorkbook of the workbook `file`, the scenario's comments
/// read from the files beside it ("_cd.rtf", "_ce.rtf") where they are; a
/// file that is no readable workbook is reported and imports nothing.
TScenario* ImportScenarioWorkbook(TScenarioCollection& scenarios, const std::filesystem::path& file);

/// Makes the scenario collection's workbook import use this format.
void RegisterScenarioWorkbooks();

}  // namespace lirvo

#endif
