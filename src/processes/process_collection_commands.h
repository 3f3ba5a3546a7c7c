/// The project-wide commands of the process collection (refreshing the credit
/// links of every process, rewriting links to material transports into
/// transport links) and its usage queries, which go on to the scenarios.
#ifndef PROCESSES_PROCESS_COLLECTION_COMMANDS_H
#define PROCESSES_PROCESS_COLLECTION_COMMANDS_H

#include "processes/process_collection.h"

namespace lirvo {

class TLirvoObject;
class TLirvoRootObject;
class TProcessCollection;
class TProductCollection;
class TProzess;
class TQ6CustomHtmlWriter;

/// Lets every process refresh its co-product credit links (its
/// UpdateCreditLinks) and sums their answers. A sum of 0 or less shows "No
/// Credit Links changed"; otherwise the sum followed by " Credit Links
/// changed" is shown and `processes` is marked modified. Answers the sum.
int UpdateCreditLinks(TProcessCollection& processes);

/// The command "Wechsele Materialtransporte": every supplier link that points
/// to a material transport T is rewritten into a link to T's own supplier,
/// carried by T's vehicle over T's distance.
///
/// A link qualifies when its supplier is a material transport, the link has
/// no transport process of its own, T's main input has none either, and T has
/// both a supplier and a vehicle (without them the rewrite would lose the
/// supplier or the transport). The links looked at, per process in collection
/// order: the main input of a conversion that is no extraction, then the
/// auxiliary products 1..50 and the auxiliary energies 1..50 of every
/// conversion, then the inputs 0.. of every energy and material mixer (fuel
/// mixers included).
///
/// Each rewritten link is reported ("Bei Prozess '%s' wurde der Inputlink
/// '%s' durch '%s' ersetzt") in a question with OK, Abort and All while
/// asking is on: OK goes on, All rewrites the rest without asking, Abort
/// stops at once (no further link is rewritten). Every rewritten link counts
/// and goes into the protocol, which ends up on the clipboard as plain text;
/// the closing messages give the count ("Es wurden keine Inputlinks
/// geändert." when there is none). Nothing happens for an empty collection.
/// Answers the number of rewritten links.
int ReplaceTransportInputLinks(TProcessCollection& processes);

/// Makes sure the three placeholders of foreign datasets exist: the resource
/// "Unbekannte Resource" ({00000000-0000-0000-0000-000000000010}) among the
/// products, and among the processes the energy extractions "Unbekannter
/// Energieleferant" (...0001) and "Unbekannter Stofflieferant" (...0002),
/// which extract that resource. Each is made as a fixed item with empty
/// comments only when no object holds its GUID, and announced with its name
/// followed by " erzeugt". Answers true.
bool EnsureUnknownSources(TProductCollection& products, TProcessCollection& processes);

/// Lets every energy mixer (fuel mixers included), in collection order,
/// prepare itself for a calculation (Update) and then derive its mixed fuel
/// (UpdateFuelMix).
void UpdateMixer(TProcessCollection& processes);

/// Brings every mixer up to date with its inputs (TDispatcher::PrepareCheck),
/// in collection order, so that the check of the processes that follows
/// only reports. The balance and the single-process calculations run it
/// before they check.
void PrepareMixersForCheck(TProcessCollection& processes);

/// What the single-process calculation of one process gave.
struct TStandardDemandOutcome {
  /// The calculation ran; false when a process of the project is faulty.
  bool Computed = false;
  /// The first faulty process and its problem flags; none when it ran.
  TProcessCheck Fault;
};

/// The single-process calculation that the process's result page, the
/// automation server and the database exports share: clears every product's
/// and process's results, prepares the mixers, checks the processes and,
/// when none is faulty, lets `process` compute a demand of `demand` output
/// units (CalcStandardDemand; on its energy input when `useEnergyInput`).
/// The balance's results are gone afterwards, whichever way this ends: the
/// calculation state is lowered to product lists filtered.
TStandardDemandOutcome RunStandardDemand(TProzess& process, double demand, bool useEnergyInput);

/// WirdGebraucht of the process collection: the first process that links to
/// `object`, else the first user the scenarios know of (when loaded); nullptr
/// when nothing uses it. Borrowed.
TLirvoObject* ProcessesWirdGebraucht(const TProcessCollection& processes, const TLirvoRootObject* object);
/// ChangeAllObjects of the process collection: re-points the links of the
/// processes, then those of the scenarios (when loaded); the number of
/// replacements.
int ProcessesChangeAllObjects(TProcessCollection& processes, TLirvoRootObject* oldObject,
                              TLirvoRootObject* newObject);
/// ListInUse of the process collection: the table of the processes that link
/// to `object`; unless `directOnly`, then the scenarios' table (when loaded).
void ProcessesListInUse(const TProcessCollection& processes, const TLirvoRootObject* object, bool directOnly,
                        TQ6CustomHtmlWriter& writer);

}  // namespace lirvo

#endif
