/// The record of the conversion: the current layout and the older ones.
#include "processes/conversion.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/errors.h"
#include "core/links.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace lirvo {

namespace {

/// The highest slot whose link the record holds in full (a target that
/// resolves, or a stored GUID of one that does not resolve now); 0 when
/// none. Counting unresolved links keeps a save from dropping them.
int HighestStoredSlot(std::span<const std::unique_ptr<TTransportLink>> slots) {
  for (std::size_t i = slots.size(); i > 0; --i) {
    const auto& link = slots[i - 1];
    if (link && (link->ResolveQuietly() || !link->StoredGUID().IsNull())) return static_cast<int>(i);
  }
  return 0;
}

/// Reads a slot count of the record: Int16 from version 237, else the fixed 10.
int ReadSlotCount(TQ6BinaryReader& reader, const char* what) {
  if (reader.Version() < 237) return 10;
  const std::int16_t n = reader.ReadInt16();
  if (n < 0 || n > nAuxEnergy)
    throw EQ6Error(ReaderSourceName(reader) + ": " + what + " count " + std::to_string(n) + " out of range 0..50");
  return n;
}

constexpr std::uint8_t kOverrideBit = 0x80;
constexpr std::uint8_t kRuleMask = 0x7F;

}  // namespace

// ---- Record -----------------------------------------------------------------------------------

void TUmwandlung::Store(TQ6BinaryWriter& writer) const {
  TRealProzess::Store(writer);
  writer.WriteDouble(FEta);
  const int n = HighestStoredSlot(FLAuxEnergy);
  writer.WriteInt16(static_cast<std::int16_t>(n));
  for (int i = 1; i <= n; ++i) WriteTransportLink(AuxEnergyLink(i), writer);
  const int m = HighestStoredSlot(AuxProducts().Slots());
  writer.WriteInt16(static_cast<std::int16_t>(m));
  for (int i = 1; i <= m; ++i) WriteTransportLink(AuxProducts().Link(i), writer);
  writer.WriteDouble(FBenutzungVon);
  writer.WriteDouble(FBenutzungBis);
  writer.WriteDouble(FLeistungVon);
  writer.WriteDouble(FLeistungBis);
  writer.WriteDouble(FFirmShare);
  writer.WriteDouble(FFuelCost);
  writer.WriteDouble(FFuelEscalation);
  const auto rule = static_cast<std::uint8_t>(static_cast<std::uint8_t>(FAllocation) & kRuleMask);
  writer.WriteByte(static_cast<std::uint8_t>(rule | (FAllowAllocationOverride ? kOverrideBit : 0)));
}

void TUmwandlung::Load(TQ6BinaryReader& reader) {
  TRealProzess::Load(reader);  // InitValues of this class, then the real process's record
  FEta = reader.ReadDouble();
  FNetEta = FEta;
  if (reader.Version() > 211)
    LoadAuxLinks(reader);
  else
    LoadOldAuxLinks(reader);
  LoadRanges(reader);
  LoadAllocation(reader);
}

void TUmwandlung::TakeAuxProductLink(int i, std::unique_ptr<TTransportLink> link) {
  if (!link) return;
  SetAPSource(i, nullptr);  // makes the line; no notification while loading
  if (TTransportLink* slot = AuxProducts().Link(i)) CopyStoredLink(*link, *slot);
}

void TUmwandlung::LoadAuxLinks(TQ6BinaryReader& reader) {
  // Files below 222 follow each link with its consumption.
  const int n = ReadSlotCount(reader, "auxiliary energy");
  if (FLAuxEnergy.size() < static_cast<std::size_t>(n)) FLAuxEnergy.resize(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) ReadTransportLink(FLAuxEnergy[static_cast<std::size_t>(i - 1)], reader, true);
  const int m = ReadSlotCount(reader, "auxiliary product");
  for (int i = 1; i <= m; ++i) {
    std::unique_ptr<TTransportLink> link;
    ReadTransportLink(link, reader, true);
    TakeAuxProductLink(i, std::move(link));
  }
}

void TUmwandlung::LoadOldAuxLinks(TQ6BinaryReader& reader) {
  // Two links, then their two values; a value whose link was left empty has
  // nowhere to go and is passed over.
  const auto readPair = [&reader](std::unique_ptr<TTransportLink>& first, std::unique_ptr<TTransportLink>& second) {
    ReadTransportLink(first, reader, false);
    ReadTransportLink(second, reader, false);
    for (auto* link : {&first, &second}) {
      const double value = reader.ReadDouble();
      if (*link) (*link)->SetValue(value);
    }
  };
  if (FLAuxEnergy.size() < 2) FLAuxEnergy.resize(2);
  readPair(FLAuxEnergy[0], FLAuxEnergy[1]);
  std::unique_ptr<TTransportLink> products[3];
  readPair(products[0], products[1]);
  ReadTransportLink(products[2], reader, false);
  const double credit = reader.ReadDouble();  // stored as a positive amount delivered
  if (products[2]) products[2]->SetValue(-credit);
  for (int i = 0; i < 3; ++i) TakeAuxProductLink(i + 1, std::move(products[i]));
}

void TUmwandlung::LoadRanges(TQ6BinaryReader& reader) {
  const int v = reader.Version();
  if (v >= 200) {
    FBenutzungVon = reader.ReadDouble();
    FBenutzungBis = reader.ReadDouble();
    FLeistungVon = reader.ReadDouble();
    FLeistungBis = reader.ReadDouble();
  } else {
    FBenutzungVon = 0.5 * Benutzung();
    FBenutzungBis = std::min(1.2 * Benutzung(), 8760.0);
    FLeistungVon = 0.5 * GetLeistung();
    FLeistungBis = 2 * GetLeistung();
  }
  FFirmShare = v > 200 ? reader.ReadDouble() : 1;
  if (v > 203) {
    FFuelCost = reader.ReadDouble();
    FFuelEscalation = reader.ReadDouble();
  }
}

void TUmwandlung::LoadAllocation(TQ6BinaryReader& reader) {
  if (reader.Version() < 230) {
    FAllocation = HasCredit() ? TAllocation::allocCredit : TAllocation::allocNone;
    FAllowAllocationOverride = false;
    return;
  }
  const std::uint8_t byte = reader.ReadByte();
  const int rule = byte & kRuleMask;
  if (rule >= kAllocationCount || !AcceptsAllocation(static_cast<TAllocation>(rule)))
    throw EQ6Error(ReaderSourceName(reader) + ", process '" + GetName() + "': allocation rule " +
                   std::to_string(rule) + " cannot be used by this kind of process");
  FAllocation = static_cast<TAllocation>(rule);
  FAllowAllocationOverride = (byte & kOverrideBit) != 0;
}

}  // namespace lirvo
