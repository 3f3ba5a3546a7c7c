/*
 * Keeps a scaled snapshot of the amounts booked on the project's processes and can book it again
 * for another demand. Build records each non-zero amount with the process's GUID, the time and the
 * calculation switches; AddTurnover multiplies the stored amounts onto the processes still found.
 * Check compares switches and change times with those of the build, so callers ask it before
 * AddTurnover, which does not test validity itself. Save and Load carry the entries but not the
 * switches, so a loaded list needs a new Build.
 */
#include "processes/turnover_list.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "processes/process_collection.h"
#include "processes/process.h"

namespace lirvo {

namespace {

constexpr std::int32_t kStartMarker = 0x1E1E1E1E;
constexpr std::int32_t kEndMarker = 0x0F0F0F0F;
/// GUID and Double of one entry.
constexpr std::size_t kEntryBytes = 24;

}  // namespace

// Check compares this snapshot as a whole. A switch that influences turnovers must be added here
// and to TCalcInputs, or a list built under its other setting would still pass as valid.
TQ6TurnoverList::TCalcInputs TQ6TurnoverList::CurrentInputs() {
  const TQ6Context& q6 = Q6();
  TCalcInputs inputs;
  inputs.CalcStateDrops = q6.CalcStateDrops();
  inputs.IncludeMaterialInputs = q6.IncludeMaterialInputs;
  inputs.IncludeTransport = q6.IncludeTransport;
  inputs.Resources100 = q6.Resources100;
  inputs.ExcludeTreatedResiduals = q6.ExcludeTreatedResiduals;
  inputs.CalcLHV = GetInitFile().CalcLHV();
  return inputs;
}

TProzess* TQ6TurnoverList::Find(const TGUID& guid) {
  const TProcessCollection* processes = ProjectProcesses();
  return processes ? AsProzess(processes->GetLirvoObjectByGUID(guid)) : nullptr;
}

void TQ6TurnoverList::Build(double aFactor) {
  FArray.clear();
  if (const TProcessCollection* processes = ProjectProcesses()) {
    for (int i = 0; i < processes->Count(); ++i) {
      const TProzess* process = processes->Process(i);
      if (!process || process->UmgesMenge() == 0) continue;
      FArray.push_back({process->GetGUID(), process->UmgesMenge() * aFactor});
    }
  }
  FLastCalculation = Q6().Clock().Now();
  FInputs = CurrentInputs();
  FBuilt = true;
}

int TQ6TurnoverList::Relink() const {
  int missing = 0;
  for (const TQ6Turnover& entry : FArray)
    if (!Find(entry.GUID)) ++missing;
  return missing;
}

const TQ6Turnover& TQ6TurnoverList::Entry(int i) const {
  if (i < 0 || i >= Count()) throw ERangeError("TQ6TurnoverList.Entry: index " + std::to_string(i));
  return FArray[static_cast<std::size_t>(i)];
}

TProzess* TQ6TurnoverList::EntryProcess(int i) const { return Find(Entry(i).GUID); }

void TQ6TurnoverList::AddTurnover(double Factor) {
  for (const TQ6Turnover& entry : FArray)
    if (TProzess* process = Find(entry.GUID)) process->AddTurnover(Factor * entry.Turnover);
}

bool TQ6TurnoverList::Check() const {
  if (!FBuilt) return false;
  if (!(FInputs == CurrentInputs())) return false;
  for (const TQ6Turnover& entry : FArray) {
    const TProzess* process = Find(entry.GUID);
    // The comparison is strict: a process changed at exactly the build's time stamp still counts
    // as unchanged.
    if (!process || process->GetLastModified() > FLastCalculation) return false;
  }
  return true;
}

void TQ6TurnoverList::Save(TQ6BinaryWriter& writer) const {
  writer.WriteInt32(kStartMarker);
  writer.WriteGUID(FBaseGUID);
  writer.WriteDouble(FLastCalculation);
  writer.WriteInt32(Count());
  for (const TQ6Turnover& entry : FArray) {
    writer.WriteGUID(entry.GUID);
    writer.WriteDouble(entry.Turnover);
  }
  writer.WriteInt32(kEndMarker);
}

void TQ6TurnoverList::Load(TQ6BinaryReader& reader) {
  if (reader.ReadInt32() != kStartMarker) throw EQ6InternalError("TQ6TurnoverList.Load 1");
  FBaseGUID = reader.ReadGUID();
  FLastCalculation = reader.ReadDouble();
  const std::int32_t count = reader.ReadInt32();
  // Tested before reserve, so a damaged count cannot request huge memory. Dividing the remaining
  // bytes avoids an overflowing product: 240 bytes left admit at most 10 entries.
  if (count < 0 || static_cast<std::size_t>(count) > reader.Remaining() / kEntryBytes)
    throw EQ6Error(reader.QuotedSourceName() + ": turnover list of " + std::to_string(count) + " entries");
  FArray.clear();
  FArray.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    TQ6Turnover entry;
    entry.GUID = reader.ReadGUID();
    entry.Turnover = reader.ReadDouble();
    FArray.push_back(entry);
  }
  if (reader.ReadInt32() != kEndMarker) throw EQ6InternalError("TQ6TurnoverList.Load 2");
  // What the list was built under is not in the record.
  FBuilt = false;
}

}  // namespace lirvo
