/// The creation of new processes by kind: the kinds the new-process dialog
/// offers, their classes, and the factory that makes a named process of a
/// kind.
#ifndef PROCESSES_PROCESS_FACTORY_H
#define PROCESSES_PROCESS_FACTORY_H

#include "core/simple_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lirvo {

class TProzess;

/// The kinds of process the new-process dialog offers, by their number there.
enum class TNewProcessKind : std::uint8_t {
  Verbrennung = 1,         ///< "Verbrennung", TVerbrennung
  EUmwandlung = 2,         ///< "Energieumwandlung", TEUmwandlung
  PUmwandlung = 3,         ///< "Materialumwandlung", TPUmwandlung
  PEGewinnung = 4,         ///< "Energiegewinnung", TPEGewinnung
  PPGewinnung = 5,         ///< "Materialgewinnung", TPPGewinnung
  GueterVerkehr = 6,       ///< "Güterverkehrsdienstleistung", TGueterVerkehr
  PersonenVerkehr = 7,     ///< "Personenverkehrsdienstleistung", TPersonenVerkehr
  EDispatcher = 8,         ///< "Energiemixer", TEDispatcher
  PDispatcher = 9,         ///< "Materialmixer", TPDispatcher
  VDispatcher = 10,        ///< "Transportdienstleistungsmixer", TVDispatcher
  FuelMixer = 11,          ///< "Brennstoffmixer", TFuelMixer
  ImmatTransport = 12,     ///< "Immaterieller Transport", TImmatTransport
  MatTransport = 13,       ///< "Materialtransport", TMatTransport
  Pipeline = 14,           ///< "Pipeline", TPipeline
  Filter = 15,             ///< "Rauchgasbehandlung", TFilter
  ResidualHandler = 16,    ///< "Reststoffbehandlungsanlage", TResidualHandler
  MoneyService = 17,       ///< "Monetäre Dienstleistung", TMoneyService
  Service = 18,            ///< "sonstige Dienstleistung", TQ6Service (never created)
  CHPProcess = 19,         ///< "Kraft-Wärme-Kopplung", TQ6CHPProcess
};

/// The first and last number of the dialog's kinds.
inline constexpr int kFirstNewProcessKind = 1;
inline constexpr int kLastNewProcessKind = 19;

/// The dialog text of a kind ("Energieumwandlung", ...), untranslated; empty
/// for a number outside 1..19.
std::string_view NewProcessKindText(int kind);
/// The class a kind creates ("TEUmwandlung", ...); empty outside 1..19.
std::string_view NewProcessKindClassName(int kind);
/// True when CreateNewProcess can make a process of `kind` now: the number
/// is 1..19, not 18, and its class is registered. The dialog enables only
/// these kinds.
bool NewProcessKindAvailable(int kind);

/// A new process of dialog kind `kind`, initial values set (new GUID), named
/// `domName` / `engName`, with locale `language`; not added to any
/// collection (the caller owns it).
///
/// Kind 18 ("sonstige Dienstleistung") is refused with EQ6Error: its class
/// shares the class tag of the conversion, so a process of it would be read
/// back from the project file as a plain conversion. Any number outside
/// 1..19 raises EQ6InternalError "TProcessCollection.MakeNewLirvoObject"; a
/// kind whose class is not registered (its process kind not loaded) raises
/// EQ6InternalError naming the class.
[[nodiscard]] std::unique_ptr<TProzess> CreateNewProcess(int kind, const std::string& domName,
                                                         const std::string& engName, TLocaleId language);

/// The new-process command of the process collection: asks the user
/// interface's new-process dialog with `filter` and creates the chosen kind
/// (CreateNewProcess). nullptr on Cancel; a refused kind (18) is shown as an error
/// message and answers nullptr too. The caller owns the process and adds it.
[[nodiscard]] std::unique_ptr<TProzess> MakeNewProcess(int filter);

}  // namespace lirvo

#endif
