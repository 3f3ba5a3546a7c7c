/// The rows every class writes to the project database and the record a
/// location reads back from its row: one table of kinds, each with its row
/// function over the model's public interface, applied from the most general
/// kind to the most special one (a fuel writes the product's columns, then
/// the energy carrier's, then the fuel's).
#ifndef EXCHANGE_DATABASE_DATABASE_ROWS_H
#define EXCHANGE_DATABASE_DATABASE_ROWS_H

#include "exchange/database/database_session.h"

#include <string>
#include <vector>

namespace lirvo {

class TLirvoObject;
class TLirvoSimpleObject;
class TProzess;
class TQ6Location;
class TQ6Owner;

/// IDGUID, NAME, ENGNAME and LASTCHANGE of `object`.
void WriteObjectColumns(TDbRow& row, const TLirvoSimpleObject& object);
/// The columns of `object` in its collection's table: the object columns,
/// the model columns, then those of every kind it belongs to. BINDATA is
/// not written here.
void WriteObjectRow(TDbRow& row, TLirvoObject& object);
/// The object's class tag and record as the project files hold them.
std::string ObjectBlob(const TLirvoObject& object);

/// The rows of a scenario in "scenarios": one per option and demand of its
/// generic options (option number and name, the demanded process's name,
/// the value and the demand group 1..6), each with the scenario's object
/// columns; the last row also gets the model columns (BINDATA is the
/// caller's). A scenario without demands gets one row.
void WriteScenarioRows(const TDbColumns& columns, TLirvoObject& scenario, std::vector<TDbRow>& rows);

/// The row of the process in "proc_direct_emissions": object columns,
/// PRODUCT, the aggregates and each emission factor that is a number.
void WriteDirectEmissionRow(TDbRow& row, TProzess& process);
/// The rows of the process in "proc_inputs" (auxiliary energies 1, auxiliary
/// products 2), appended to `rows`.
void WriteInputRows(const TDbColumns& columns, TProzess& process, std::vector<TDbRow>& rows);
/// The rows of the process in "proc_outputs": the main output (factor 1,
/// null credit GUID), then its co-products.
void WriteOutputRows(const TDbColumns& columns, TProzess& process, std::vector<TDbRow>& rows);

/// The row of a country or sublocation in "locations"; CHILD and SIBBLING
/// name the next country or sublocation below and beside it.
void WriteLocationRow(TDbRow& row, const TQ6Location& node);
/// The row of an owner in "users".
void WriteOwnerRow(TDbRow& row, const TQ6Owner& owner);

}  // namespace lirvo

#endif
