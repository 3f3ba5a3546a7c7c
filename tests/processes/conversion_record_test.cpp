// The records of the conversions: the current layout of each kind byte for
// byte, the older layouts at their version gates, and the values out of
// range that a record may hold.
#include "processes/energy_conversion.h"

#include "core/errors.h"
#include "processes/conversion_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lirvo {
namespace {

using conversiontest::LoadAt;
using conversiontest::RealPart;
using conversiontest::StoredRecord;
using conversiontest::TConvEnv;
using realtest::TTestRealProcess;

/// A process of kind T with every part of the conversion's record filled.
template <typename T>
struct TFullConversion {
  explicit TFullConversion(TConvEnv& env)
      : Coal(env.Carrier("Kohle", 3000)),
        Grid(env.Add("Netz", &env.Electricity())),
        Refinery(env.Add("Raffinerie", &env.Carrier("Öl", 2000))),
        Truck(env.Add("Lkw")),
        Quarry(env.Add("Steinbruch", &env.Material("Kalk"))),
        Plant(env.AddKind<T>("Anlage")) {
    Plant.SetEta(0.4);
    Plant.SetAESource(1, &Grid);
    Plant.SetAEVerbrauch(1, 0.05);
    Plant.SetAESource(3, &Refinery);
    Plant.SetAEVerbrauch(3, 0.1);
    Plant.SetAELength(3, 200);
    Plant.SetAETransportSystem(3, &Truck);
    Plant.SetAPSource(1, &Quarry);
    Plant.SetAPVerbrauch(1, 0.02);
    Plant.SetBenutzungVon(1000);
    Plant.SetBenutzungBis(7000);
    Plant.SetLeistungVon(0.5);
    Plant.SetLeistungBis(50);
    Plant.SetFirmShare(0.8);
    Plant.SetInputCost(3.5);
    Plant.SetFuelEscalation(0.01);
    Plant.SetAllocation(TAllocation::allocMass);
    Plant.SetAllowAllocationOverride(true);
  }

  /// What the conversion writes after the real process's part.
  std::string ExpectedTail() const {
    TQ6MemoryBinaryWriter w;
    w.WriteDouble(0.4);
    w.WriteInt16(3);  // slots 1..3, slot 2 empty
    const auto link = [&w](const TLirvoObject& supplier, double value, double length, const TGUID& transport) {
      w.WriteGUID(supplier.GetGUID());
      w.WriteDouble(value);
      w.WriteDouble(length);
      w.WriteGUID(transport);
    };
    link(Grid, 0.05, 0, NullGUID);
    w.WriteGUID(NullGUID);
    link(Refinery, 0.1, 200, Truck.GetGUID());
    w.WriteInt16(1);
    link(Quarry, 0.02, 0, NullGUID);
    for (double d : {1000.0, 7000.0, 0.5, 50.0, 0.8, 3.5, 0.01}) w.WriteDouble(d);
    w.WriteByte(0x83);  // mass, override allowed
    return w.Data();
  }

  TEnergietraeger& Coal;
  TTestRealProcess& Grid;
  TTestRealProcess& Refinery;
  TTestRealProcess& Truck;
  TTestRealProcess& Quarry;
  T& Plant;
};

template <typename T>
void ExpectRoundTrip(const T& plant, const std::string& expected) {
  const std::string bytes = StoredRecord(plant);
  EXPECT_EQ(bytes, expected);
  bool consumed = false;
  auto copy = LoadAt<T>(bytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(StoredRecord(*copy), bytes);  // nothing lost on the way back
  EXPECT_EQ(copy->Eta(), 0.4);
  EXPECT_EQ(copy->GetAEVerbrauch(3), 0.1);
  EXPECT_EQ(copy->GetAELength(3), 200);
  EXPECT_EQ(copy->AuxEnergyLink(2), nullptr);
  EXPECT_EQ(copy->FirmShare(), 0.8);
  EXPECT_EQ(copy->OriginalAllocation(), TAllocation::allocMass);
  EXPECT_TRUE(copy->AllowAllocationOverride());
}

TEST(ConversionRecord, EachKindIsWrittenByteForByteAndReadBack) {
  {
    SCOPED_TRACE("conversion");
    TConvEnv env;
    TFullConversion<TUmwandlung> f(env);
    ExpectRoundTrip(f.Plant, RealPart(f.Plant) + f.ExpectedTail());
  }
  {
    SCOPED_TRACE("energy conversion");
    TConvEnv env;
    TFullConversion<TEUmwandlung> f(env);
    f.Plant.SetInputProduct(&f.Coal);
    TQ6MemoryBinaryWriter link;
    link.WriteGUID(f.Coal.GetGUID());
    ExpectRoundTrip(f.Plant, RealPart(f.Plant) + f.ExpectedTail() + link.Data());
    EXPECT_EQ(LoadAt<TEUmwandlung>(StoredRecord(f.Plant), 243)->GetInputProduct(), &f.Coal);
  }
  {
    SCOPED_TRACE("product conversion");
    TConvEnv env;
    TFullConversion<TPUmwandlung> f(env);
    f.Plant.SetInputProduct(&f.Coal);
    TQ6MemoryBinaryWriter link;
    link.WriteGUID(f.Coal.GetGUID());
    ExpectRoundTrip(f.Plant, RealPart(f.Plant) + f.ExpectedTail() + link.Data());
    EXPECT_EQ(LoadAt<TPUmwandlung>(StoredRecord(f.Plant), 243)->GetInputProduct(), &f.Coal);
  }
  {
    SCOPED_TRACE("without input product: the null GUID");
    TConvEnv env;
    TPUmwandlung& plant = env.AddKind<TPUmwandlung>("Mühle");
    const std::string bytes = StoredRecord(plant);
    EXPECT_EQ(bytes.substr(bytes.size() - 16), std::string(16, '\0'));
    EXPECT_EQ(LoadAt<TPUmwandlung>(bytes, 243)->RawProductLink(), nullptr);
  }
}

TEST(ConversionRecord, TheCountFollowsTheHighestStoredSlot) {
  TConvEnv env;
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Heizwerk");
  for (int i = 1; i <= 3; ++i) plant.SetAESource(i, &env.Add("Lieferant " + std::to_string(i)));
  const std::size_t countAt = RealPart(plant).size() + 8;
  const auto count = [&] {
    const std::string bytes = StoredRecord(plant);
    return static_cast<int>(static_cast<std::uint8_t>(bytes[countAt])) |
           static_cast<int>(static_cast<std::uint8_t>(bytes[countAt + 1])) << 8;
  };
  EXPECT_EQ(count(), 3);
  plant.DeleteAE(1);
  EXPECT_EQ(count(), 2);

  // A supplier that cannot be found now (its GUID kept) is not dropped by a save.
  TGUID missing;
  missing.D1 = 0x0BADF00D;
  plant.SetAEVerbrauch(5, 0.3);
  plant.AuxEnergyLink(5)->SetGUID(missing);
  EXPECT_EQ(plant.GetMaxHE(), 2);
  EXPECT_EQ(count(), 5);
  auto copy = LoadAt<TEUmwandlung>(StoredRecord(plant), 243);
  ASSERT_NE(copy->AuxEnergyLink(5), nullptr);
  EXPECT_EQ(copy->AuxEnergyLink(5)->StoredGUID(), missing);
  EXPECT_EQ(copy->GetAEVerbrauch(5), 0.3);
}

// ---- Older layouts ---------------------------------------------------------------------

/// Suppliers of an old energy conversion record, found by name or GUID.
struct TOldNetwork {
  explicit TOldNetwork(TConvEnv& env)
      : Coal(env.Carrier("Kohle", 3000)),
        Grid(env.Add("Netz", &env.Electricity())),
        Refinery(env.Add("Raffinerie", &env.Carrier("Öl", 2000))),
        Quarry(env.Add("Steinbruch", &env.Material("Kalk"))),
        Dump(env.Add("Deponie")) {}
  TEnergietraeger& Coal;
  TTestRealProcess& Grid;
  TTestRealProcess& Refinery;
  TTestRealProcess& Quarry;
  TTestRealProcess& Dump;
};

/// An energy conversion record of a file of `version`: capacity 10, 4000
/// hours, Eta 0.35; auxiliary energies from the grid (0.05) and the
/// refinery (0.1); the quarry as auxiliary product (0.02) and, in the oldest
/// layout, the dump taking 0.2 as a credit; ranges 1000..7000 h and
/// 0.5..50; firm share 0.8; fuel cost 3.5; energy allocation with override.
std::string OldConversion(int version, const TOldNetwork& n, TConvEnv& env, double hours = 4000) {
  TQ6MemoryBinaryWriter w;
  conversiontest::WriteOldRealPart(w, version, env.NextGUID(), 10, hours);
  w.WriteDouble(0.35);
  const auto link = [&](const TLirvoObject* supplier, double value) {
    conversiontest::WriteOldTransportLink(w, version, supplier, value, version > 211);
  };
  if (version > 211) {
    if (version >= 237) w.WriteInt16(2);
    link(&n.Grid, 0.05);
    link(&n.Refinery, 0.1);
    if (version < 237)
      for (int i = 3; i <= 10; ++i) link(nullptr, 0);
    if (version >= 237) w.WriteInt16(1);
    link(&n.Quarry, 0.02);
    if (version < 237)
      for (int i = 2; i <= 10; ++i) link(nullptr, 0);
  } else {
    // Links 1 and 2, then their values; the second slot is empty and its
    // value has nowhere to go.
    link(&n.Grid, 0);
    link(nullptr, 0);
    w.WriteDouble(0.05);
    w.WriteDouble(0.7);
    link(&n.Quarry, 0);
    link(nullptr, 0);
    w.WriteDouble(0.02);
    w.WriteDouble(0.9);
    link(&n.Dump, 0);
    w.WriteDouble(0.2);
  }
  if (version >= 200)
    for (double d : {1000.0, 7000.0, 0.5, 50.0}) w.WriteDouble(d);
  if (version > 200) w.WriteDouble(0.8);
  if (version > 203) {
    w.WriteDouble(3.5);
    w.WriteDouble(0.01);
  }
  if (version >= 230) w.WriteByte(0x84);
  recordtest::WriteOldLinkRef(w, version, n.Coal.GetGUID(), n.Coal.GetName());
  return w.Data();
}

TEST(ConversionRecord, OlderLayoutsReadAtTheirVersionGates) {
  struct TRow {
    int Version;
    bool TwoEnergies;         // the refinery's slot (none in the oldest layout)
    bool Ranges, Firm, Fuel;  // read from the record, else derived or initial
    TAllocation Allocation;
    bool Override;
  };
  using A = TAllocation;
  const TRow rows[] = {
      {237, true, true, true, true, A::allocEnergy, true},    // counts as Int16
      {236, true, true, true, true, A::allocEnergy, true},    // ten slots each
      {230, true, true, true, true, A::allocEnergy, true},    // the allocation byte
      {229, true, true, true, true, A::allocNone, false},     // no credits: none
      {223, true, true, true, true, A::allocNone, false},     // links by GUID
      {222, true, true, true, true, A::allocNone, false},     // links by name with value, length, transport
      {221, true, true, true, true, A::allocNone, false},     // name, then the value
      {212, true, true, true, true, A::allocNone, false},
      {211, false, true, true, true, A::allocCredit, false},  // old layout: a negative line is a credit
      {204, false, true, true, true, A::allocCredit, false},
      {203, false, true, true, false, A::allocCredit, false},  // no fuel cost
      {201, false, true, true, false, A::allocCredit, false},
      {200, false, true, false, false, A::allocCredit, false},  // no firm share
      {199, false, false, false, false, A::allocCredit, false}, // ranges derived from capacity and hours
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Version);
    TConvEnv env;
    TOldNetwork n(env);
    bool consumed = false;
    auto p = LoadAt<TEUmwandlung>(OldConversion(row.Version, n, env), row.Version, &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(p->Eta(), 0.35);
    EXPECT_EQ(p->GetAESource(1), &n.Grid);
    EXPECT_EQ(p->GetAEVerbrauch(1), 0.05);
    EXPECT_EQ(p->GetAESource(2), row.TwoEnergies ? &n.Refinery : nullptr);
    EXPECT_EQ(p->GetAEVerbrauch(2), row.TwoEnergies ? 0.1 : 0);
    EXPECT_EQ(p->CountAuxEnergies(), row.TwoEnergies ? 2 : 1);
    EXPECT_EQ(p->GetAPSource(1), &n.Quarry);
    EXPECT_EQ(p->GetAPVerbrauch(1), 0.02);
    EXPECT_EQ(p->GetAPSource(2), nullptr);
    if (row.Version <= 211) {
      EXPECT_EQ(p->GetAPSource(3), &n.Dump);
      EXPECT_EQ(p->GetAPVerbrauch(3), -0.2);
    }
    EXPECT_EQ(p->CountAuxProducts(), row.Version <= 211 ? 2 : 1);
    EXPECT_EQ(p->BenutzungVon(), row.Ranges ? 1000 : 2000);
    EXPECT_EQ(p->BenutzungBis(), row.Ranges ? 7000 : 4800);
    EXPECT_EQ(p->LeistungVon(), row.Ranges ? 0.5 : 5);
    EXPECT_EQ(p->LeistungBis(), row.Ranges ? 50 : 20);
    EXPECT_EQ(p->FirmShare(), row.Firm ? 0.8 : 1);
    p->SetUseInputCost(false);
    EXPECT_EQ(p->GetInputCost(), row.Fuel ? 3.5 : 0);
    EXPECT_EQ(p->FuelEscalation(), row.Fuel ? 0.01 : 0);
    EXPECT_EQ(p->OriginalAllocation(), row.Allocation);
    EXPECT_EQ(p->AllowAllocationOverride(), row.Override);
    EXPECT_EQ(p->GetInputProduct(), &n.Coal);
  }
}

TEST(ConversionRecord, OldOperatingHoursAboveAYearAreCappedInTheDerivedRange) {
  TConvEnv env;
  TOldNetwork n(env);
  // 1.2 × 8000 hours would exceed the 8760 hours of a year.
  auto p = LoadAt<TEUmwandlung>(OldConversion(199, n, env, 8000), 199);
  EXPECT_EQ(p->BenutzungVon(), 4000);
  EXPECT_EQ(p->BenutzungBis(), 8760);
}

// ---- Values out of range ------------------------------------------------------------------

TEST(ConversionRecord, CountsAndRulesOutOfRangeAreRefusedNamingSourceAndValue) {
  TConvEnv env;
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Heizwerk");
  const std::string good = StoredRecord(plant);
  // From the end: the input link (16), the allocation byte, three Doubles,
  // four Doubles, the aux-product count, the aux-energy count.
  const std::size_t allocationAt = good.size() - 17;
  const std::size_t productsAt = good.size() - 17 - 24 - 32 - 2;
  const std::size_t energiesAt = productsAt - 2;
  const auto put16 = [](std::string& b, std::size_t at, int value) {
    b[at] = static_cast<char>(value & 0xFF);
    b[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  struct TRow {
    std::string What;
    std::function<void(std::string&)> Damage;
    std::string Message;
  };
  const TRow rows[] = {
      {"energy count 51", [&](std::string& b) { put16(b, energiesAt, 51); }, "auxiliary energy count 51"},
      {"energy count -1", [&](std::string& b) { put16(b, energiesAt, -1); }, "auxiliary energy count -1"},
      {"product count 51", [&](std::string& b) { put16(b, productsAt, 51); }, "auxiliary product count 51"},
      {"rule 8", [&](std::string& b) { b[allocationAt] = 8; }, "allocation rule 8"},
      {"rule 127 with override", [&](std::string& b) { b[allocationAt] = static_cast<char>(0xFF); },
       "allocation rule 127"},
      {"FW 309 on a plain energy conversion", [&](std::string& b) { b[allocationAt] = 7; }, "allocation rule 7"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    std::string bytes = good;
    row.Damage(bytes);
    try {
      LoadAt<TEUmwandlung>(bytes, 243);
      ADD_FAILURE() << "no error";
    } catch (const EQ6Error& e) {
      EXPECT_NE(std::string(e.what()).find("test.prz"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(row.Message), std::string::npos) << e.what();
    }
  }
  // Combined heat and power weighs FW 309 and reads it.
  std::string chp = good;
  chp[allocationAt] = 7;
  EXPECT_EQ(LoadAt<conversiontest::TTestCHP>(chp, 243)->OriginalAllocation(), TAllocation::allocFW309);
}

}  // namespace
}  // namespace lirvo
