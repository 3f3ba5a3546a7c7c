// The record of the real process: the current layout byte for byte, the
// older layouts at their version gates, and the range checks of the values
// read.
#include "processes/real_process.h"

#include "core/errors.h"
#include "core/link_lists.h"
#include "processes/real_process_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace lirvo {
namespace {

using realtest::LoadAt;
using realtest::Nace;
using realtest::StoredRecord;
using realtest::TRealEnv;
using realtest::TTestRealProcess;
using realtest::TVersionReader;

void WriteNace(TQ6BinaryWriter& w, const TNaceCode& code) {
  w.WriteByte(code.Marker);
  w.WriteByte(code.Division);
  w.WriteByte(code.Group);
  w.WriteByte(code.Class);
}

// ---- The current layout -------------------------------------------------------------------

/// A process with every part of its record filled, and its neighbours.
struct TFullProcess {
  explicit TFullProcess(TRealEnv& env)
      : Coal(env.AddProduct(realtest::MakeCarrier("Kohle", 1, 2000))),
        Steel(env.AddProduct(realtest::MakeMaterial("Stahl", 2))),
        Smoke(env.AddProduct(realtest::MakeAirEmission("Rauch", 3, 25))),
        Ash(env.AddProduct(realtest::MakeResidue("Asche", 4))),
        Brine(env.AddProduct(realtest::MakeSewage("Sole", 5))),
        Mine(env.Add("Mine", &Coal)),
        Mill(env.Add("Stahlwerk", &Steel)),
        Truck(env.Add("Lkw")),
        Dump(env.Add("Deponie")),
        Plant(env.Add("Kraftwerk")) {
    for (int ni = 0; ni < nInvest; ++ni) {
      Plant.SetInvest(ni, 100.0 * (ni + 1));
      Plant.SetNaceInvest(ni, Nace(20 + ni, ni, 1));
    }
    Plant.SetFixKosten(12.5);
    Plant.SetNaceFix(Nace(74, 1, 2));
    Plant.SetVarKosten(0.75);
    Plant.SetNaceVar(Nace(40, 1));
    Plant.SetInputProcess(&Mine);
    Plant.SetInputTransportSystem(&Truck);
    Plant.SetInputTransportLength(120);
    Plant.SetLeistung(2.5);
    Plant.SetBenutzung(6000);
    Plant.SetLebensdauer(25);
    TTransportLink& steel = static_cast<TTransportLink&>(*Plant.Material().Add(std::make_unique<TTransportLink>()));
    steel.SetLinkObject(&Mill);
    steel.SetValue(3000);
    steel.SetTransLength(50);
    steel.SetTransportSystem(&Truck);
    Plant.SetCreditProcess(0, &Mill);
    Plant.SetCreditValue(0, 0.2);
    Plant.SetCreditProduct(0, &Steel);
    Plant.SetFlaeche(400);
    for (int ei = 1; ei <= 45; ++ei)
      if (ei != 10 && ei != 11) Plant.SetEF(static_cast<TEI_All>(ei), ei * 0.5);
    TResidualLink& slag = Plant.GetResidualLink(36);
    slag.SetLinkObject(&Dump);
    slag.SetTransportSystem(&Truck);
    slag.SetTransLength(30);
    Plant.SetEFAir(&Smoke, 0.125);
    Plant.SetEFRes(&Ash, 0.25);
    Plant.Residuals().GetResidualLink(0)->SetLinkObject(&Dump);
    Plant.SetEFSew(&Brine, 0.0625);
    Plant.SetUseInputCost(false);
    Plant.SetNaceCode(Nace(40, 1, 1));
    Plant.SetSnapCode(0x010203);
    Plant.SetEmployees(1, 7);
  }

  TProdukt& Coal;
  TProdukt& Steel;
  TProdukt& Smoke;
  TProdukt& Ash;
  TProdukt& Brine;
  TTestRealProcess& Mine;
  TTestRealProcess& Mill;
  TTestRealProcess& Truck;
  TTestRealProcess& Dump;
  TTestRealProcess& Plant;
};

/// The record of the real process after the base process's, as it must be
/// written, from the values TFullProcess sets.
std::string ExpectedTail(const TFullProcess& f) {
  TQ6MemoryBinaryWriter w;
  for (int ni = 0; ni < nInvest; ++ni) {
    w.WriteDouble(100.0 * (ni + 1));
    WriteNace(w, Nace(20 + ni, ni, 1));
  }
  w.WriteDouble(12.5);
  WriteNace(w, Nace(74, 1, 2));
  w.WriteDouble(0.75);
  WriteNace(w, Nace(40, 1));
  // Main input: supplier, amount, distance, transport.
  w.WriteGUID(f.Mine.GetGUID());
  w.WriteDouble(1);  // every change runs Update, which sets one unit of input
  w.WriteDouble(120);
  w.WriteGUID(f.Truck.GetGUID());
  w.WriteDouble(2.5);
  w.WriteDouble(6000);
  w.WriteDouble(25);
  // Materials: tag, counts, one tagged transport link.
  for (int word : {21201, 1, 1, 0, 21200}) w.WriteInt16(static_cast<std::int16_t>(word));
  w.WriteGUID(f.Mill.GetGUID());
  w.WriteDouble(3000);
  w.WriteDouble(50);
  w.WriteGUID(f.Truck.GetGUID());
  // Credits: count, then credited process, amount, co-product.
  w.WriteInt16(1);
  w.WriteGUID(f.Mill.GetGUID());
  w.WriteDouble(0.2);
  w.WriteGUID(f.Steel.GetGUID());
  w.WriteDouble(400);
  for (int ei = 1; ei <= 9; ++ei) w.WriteDouble(ei * 0.5);
  for (int ei = 12; ei <= 34; ++ei) w.WriteDouble(ei * 0.5);
  for (int ei = 35; ei <= 39; ++ei) {
    w.WriteGUID(ei == 36 ? f.Dump.GetGUID() : NullGUID);
    w.WriteDouble(ei * 0.5);
    w.WriteGUID(ei == 36 ? f.Truck.GetGUID() : NullGUID);
    w.WriteDouble(ei == 36 ? 30 : 0);
  }
  for (int ei = 40; ei <= 45; ++ei) w.WriteDouble(ei * 0.5);
  // User-defined air: valued link list with item tag 0.
  for (int word : {21191, 1, 1, 0, 0}) w.WriteInt16(static_cast<std::int16_t>(word));
  w.WriteGUID(f.Smoke.GetGUID());
  w.WriteDouble(0.125);
  // User-defined residues: one count word, a residual link.
  for (int word : {21205, 1, 21204}) w.WriteInt16(static_cast<std::int16_t>(word));
  w.WriteGUID(f.Dump.GetGUID());
  w.WriteDouble(0.25);
  w.WriteDouble(0);
  w.WriteGUID(NullGUID);
  w.WriteByte(0);
  w.WriteGUID(f.Ash.GetGUID());
  // User-defined water.
  for (int word : {21191, 1, 1, 0, 0}) w.WriteInt16(static_cast<std::int16_t>(word));
  w.WriteGUID(f.Brine.GetGUID());
  w.WriteDouble(0.0625);
  w.WriteBoolean(false);  // recovery
  w.WriteBoolean(false);  // use input cost
  WriteNace(w, Nace(40, 1, 1));
  w.WriteInt32(0x010203);
  w.WriteDouble(7);
  return w.Data();
}

TEST(RealProcessRecord, CurrentLayoutIsWrittenByteForByteAndReadBack) {
  TRealEnv env;
  TFullProcess f(env);
  const std::string bytes = StoredRecord(f.Plant);
  const std::string tail = ExpectedTail(f);
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

  bool consumed = false;
  auto copy = LoadAt(bytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(StoredRecord(*copy), bytes);  // nothing lost on the way back
  for (int ni = 0; ni < nInvest; ++ni) {
    EXPECT_EQ(copy->GetInvest(ni), 100.0 * (ni + 1));
    EXPECT_EQ(copy->GetNaceInvest(ni), Nace(20 + ni, ni, 1));
  }
  EXPECT_EQ(copy->NaceFix(), Nace(74, 1, 2));
  EXPECT_EQ(copy->NaceVar(), Nace(40, 1));
  EXPECT_EQ(copy->GetInputProcess(), &f.Mine);
  EXPECT_EQ(copy->GetInputProduct(), &f.Coal);
  EXPECT_EQ(copy->GetInputTransportSystem(), &f.Truck);
  EXPECT_EQ(copy->GetBMSource(0), &f.Mill);
  EXPECT_EQ(copy->GetBMBedarf(0), 3000);
  EXPECT_EQ(copy->GetCreditProcess(0), &f.Mill);
  EXPECT_EQ(copy->GetCreditProduct(0), &f.Steel);
  EXPECT_EQ(copy->GetEF(36), 18);
  EXPECT_TRUE(copy->GetIsHandled(36));
  EXPECT_FALSE(copy->GetIsHandled(35));
  EXPECT_EQ(copy->GetEFAir(&f.Smoke), 0.125);
  EXPECT_EQ(copy->GetEFRes(&f.Ash), 0.25);
  EXPECT_EQ(copy->GetEFSew(&f.Brine), 0.0625);
  EXPECT_FALSE(copy->UseInputCost());
  EXPECT_EQ(copy->GetNaceCode(), Nace(40, 1, 1));
  EXPECT_EQ(copy->GetSnapCode(), 0x010203);
  EXPECT_EQ(copy->GetEmployees(1), 7);
}

TEST(RealProcessRecord, NewProcessHasTheDefaults) {
  TRealEnv env;
  TTestRealProcess& p = env.Add("Neu");
  EXPECT_EQ(p.GetLeistung(), 1);
  EXPECT_EQ(p.Benutzung(), 5000);
  EXPECT_EQ(p.Lebensdauer(), 20);
  EXPECT_TRUE(p.UseInputCost());
  EXPECT_FALSE(p.Verwertung());
  EXPECT_EQ(p.InputLink(), nullptr);
  EXPECT_EQ(p.CountCredit(), 0);
  EXPECT_EQ(p.CountAuxProducts(), 0);
  for (int ei = 35; ei <= 39; ++ei) EXPECT_EQ(p.GetResidualLink(ei).ResidualIndex(), ei);
  EXPECT_EQ(p.GetEF(10), 0);
  EXPECT_EQ(p.GetEF(11), 0);
  EXPECT_EQ(p.GetNaceInvest(0), TNaceCode{});
  EXPECT_FALSE(p.FixUp());  // a real process without main input is not complete
}

TEST(RealProcessRecord, ResidueLinesHoldingNextToNothingSurviveTheRoundTrip) {
  // A residue line that names nothing and holds +0 everywhere is the same as
  // no line; anything else, down to a negative zero, must come back as it was.
  TRealEnv env;
  TTestRealProcess& truck = env.Add("Lkw");
  TTestRealProcess& dump = env.Add("Deponie");
  TTestRealProcess& plant = env.Add("Kraftwerk");
  plant.SetEF(static_cast<TEI_All>(35), 0.0);  // untouched: stays a cleared line
  plant.SetEF(static_cast<TEI_All>(36), -0.0);
  plant.GetResidualLink(37).SetTransportGUID(truck.GetGUID());
  plant.GetResidualLink(38).SetTransLength(12);
  plant.GetResidualLink(39).SetLinkObject(&dump);
  const std::string bytes = StoredRecord(plant);

  auto copy = LoadAt(bytes, 243);
  EXPECT_EQ(StoredRecord(*copy), bytes);
  EXPECT_EQ(copy->GetEF(35), 0);
  EXPECT_FALSE(std::signbit(copy->GetEF(35)));
  EXPECT_TRUE(std::signbit(copy->GetEF(36)));
  EXPECT_EQ(copy->GetResidualLink(37).GetTransportGUID(), truck.GetGUID());
  EXPECT_EQ(copy->GetResidualLink(38).TransLength(), 12);
  EXPECT_TRUE(copy->GetIsHandled(39));
  EXPECT_FALSE(copy->GetIsHandled(38));
  for (int ei = 35; ei <= 39; ++ei) EXPECT_EQ(copy->GetResidualLink(ei).ResidualIndex(), ei);
}

TEST(RealProcessRecord, UpdateResetsTheMainInputToOneUnit) {
  TRealEnv env;
  TTestRealProcess& coal = env.Add("Mine");
  TTestRealProcess& plant = env.Add("Kraftwerk");
  plant.SetInputProcess(&coal);
  plant.InputLink()->SetValue(0.4);
  auto copy = LoadAt(StoredRecord(plant), 243);
  EXPECT_EQ(copy->InputLink()->Value(), 0.4);  // as the file holds it
  copy->Update();
  EXPECT_EQ(copy->InputLink()->Value(), 1);
}

// ---- Older layouts --------------------------------------------------------------------

/// The values an old record holds.
struct TOldReal {
  double Invest = 1000;
  double Fix = 50;
  double Var = 20;
  double Capacity = 10;
  double Hours = 4000;
  double Lifetime = 15;
  double Material = 30;
  double Land = 40;
  double OldAir = 2.5;      // first old air identity
  double OldResidue = 1.5;  // first old residue identity
  double OldWater = 0.5;    // first old water identity
  std::string NaceText = " 12 Bergbau";
  std::uint8_t NaceIndex = 12;
};

/// Writes a process record of a file of `version`: the object and base
/// process parts, then the real process's fields that version holds.
std::string OldRecord(int version, const TOldReal& o, TRealEnv& env) {
  TQ6MemoryBinaryWriter w;
  realtest::WriteOldObjectRecord(w, version, "Altprozess", env.NextGUID());
  realtest::WriteOldBaseProcessPart(w, version);
  // Real process.
  if (version >= 238) {
    for (int ni = 0; ni < nInvest; ++ni) {
      w.WriteDouble(ni == 0 ? o.Invest : 0);
      WriteNace(w, Nace(29));
    }
    w.WriteDouble(o.Fix);
    WriteNace(w, Nace(74));
    w.WriteDouble(o.Var);
    WriteNace(w, Nace(74));
  } else {
    w.WriteDouble(o.Invest);
    w.WriteDouble(o.Fix);
    w.WriteDouble(o.Var);
  }
  recordtest::WriteOldLinkRef(w, version);  // no main input
  w.WriteDouble(o.Capacity);
  w.WriteDouble(o.Hours);
  w.WriteDouble(o.Lifetime);
  // One material line without supplier.
  for (int word : {21201, 1, 1, 0, 21200}) w.WriteInt16(static_cast<std::int16_t>(word));
  recordtest::WriteOldLinkRef(w, version);
  w.WriteDouble(o.Material);
  if (version == 222) {
    w.WriteDouble(0);
    w.WriteShortString("");
  } else if (version > 222) {
    w.WriteDouble(0);
    w.WriteGUID(NullGUID);
  }
  if (version >= 230) w.WriteInt16(0);  // no credits
  w.WriteDouble(o.Land);
  if (version <= 212) {
    // Factors 1..6, then 13, 7, 14, 12.
    for (int ei = 1; ei <= 6; ++ei) w.WriteDouble(ei);
    for (int ei : {13, 7, 14, 12}) w.WriteDouble(ei);
  } else {
    for (int ei = 1; ei <= 9; ++ei) w.WriteDouble(ei);
    if (version >= 226) {
      for (int ei = 12; ei <= 34; ++ei) w.WriteDouble(ei);
    } else {
      for (int k = 0; k < 5; ++k) w.WriteDouble(k == 0 ? o.OldAir : 0);
      for (int ei = 12; ei <= 14; ++ei) w.WriteDouble(ei);
      for (int k = 0; k < 16; ++k) w.WriteDouble(0);
      for (int ei = 15; ei <= 26; ++ei) w.WriteDouble(ei);
      for (int k = 0; k < 2; ++k) w.WriteDouble(0);
      for (int ei = 27; ei <= 34; ++ei) w.WriteDouble(ei);
    }
    if (version >= 227) {
      for (int ei = 35; ei <= 39; ++ei) {
        w.WriteGUID(NullGUID);
        w.WriteDouble(ei);
        w.WriteGUID(NullGUID);
        w.WriteDouble(0);
      }
    } else {
      for (int ei = 35; ei <= 39; ++ei) w.WriteDouble(ei);
      if (version <= 225)
        for (int k = 0; k < 5; ++k) w.WriteDouble(k == 0 ? o.OldResidue : 0);
    }
    for (int ei = 40; ei <= 45; ++ei) w.WriteDouble(ei);
    if (version <= 225)
      for (int k = 0; k < 5; ++k) w.WriteDouble(k == 0 ? o.OldWater : 0);
  }
  w.WriteInt16(0);  // no air list
  w.WriteInt16(0);  // no residue list
  if (version >= 226) w.WriteInt16(0);  // no water list
  if (version >= 186) w.WriteBoolean(true);
  if (version >= 206) w.WriteBoolean(false);
  if (version >= 228)
    WriteNace(w, Nace(10, 1, 0));
  else if (version >= 225)
    w.WriteByte(o.NaceIndex);
  else if (version >= 220)
    w.WriteShortString(o.NaceText);
  if (version >= 224) w.WriteInt32(0x070100);
  if (version >= 231) w.WriteDouble(3);
  return w.Data();
}

TEST(RealProcessRecord, OlderLayoutsReadAtTheirVersionGates) {
  // Each row: a version gate, and what the record of that version must give.
  struct TRow {
    int Version;
    double Invest0, Fix, Var, Material, Land;  // per size unit after reading
    bool HasSectors;                           // sectors as written (else 29 / 74 by default)
    double Ef13, Ef15, Ef36, Ef40;
    bool Recovery, UseInputCost;
    std::int32_t Snap;
    double Employees;
  };
  const TRow rows[] = {
      // version ≤ 183: costs, materials and land were absolute; no category link.
      {183, 100, 5, 2, 3, 4, false, 13, 0, 0, 0, false, true, 0, 0},
      // ≤ 202: material and land absolute; 186 brings the recovery flag.
      {202, 1000, 50, 20, 3, 4, false, 13, 0, 0, 0, true, true, 0, 0},
      // 212: the short factor block only.
      {212, 1000, 50, 20, 30, 40, false, 13, 0, 0, 0, true, false, 0, 0},
      // 213..225: the full block with the old user-defined amounts.
      {213, 1000, 50, 20, 30, 40, false, 13, 15, 36, 40, true, false, 0, 0},
      {225, 1000, 50, 20, 30, 40, false, 13, 15, 36, 40, true, false, 0x070100, 0},
      {226, 1000, 50, 20, 30, 40, false, 13, 15, 36, 40, true, false, 0x070100, 0},
      {227, 1000, 50, 20, 30, 40, false, 13, 15, 36, 40, true, false, 0x070100, 0},
      {231, 1000, 50, 20, 30, 40, false, 13, 15, 36, 40, true, false, 0x070100, 3},
      {237, 1000, 50, 20, 30, 40, false, 13, 15, 36, 40, true, false, 0x070100, 3},
      {238, 1000, 50, 20, 30, 40, true, 13, 15, 36, 40, true, false, 0x070100, 3},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Version);
    TRealEnv env;
    bool consumed = false;
    auto p = LoadAt(OldRecord(row.Version, TOldReal{}, env), row.Version, &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_DOUBLE_EQ(p->GetInvest(0), row.Invest0);
    for (int ni = 1; ni < nInvest; ++ni) EXPECT_EQ(p->GetInvest(ni), 0);
    EXPECT_DOUBLE_EQ(p->FixKosten(), row.Fix);
    EXPECT_DOUBLE_EQ(p->VarKosten(), row.Var);
    EXPECT_EQ(p->GetNaceInvest(0), Nace(29));
    EXPECT_EQ(p->NaceFix(), Nace(74));
    EXPECT_EQ(p->NaceVar(), Nace(74));
    if (!row.HasSectors) {
      EXPECT_EQ(p->GetNaceInvest(1), TNaceCode{});
    }
    EXPECT_EQ(p->GetLeistung(), 10);
    EXPECT_EQ(p->Benutzung(), 4000);
    EXPECT_EQ(p->Lebensdauer(), 15);
    EXPECT_DOUBLE_EQ(p->GetBMBedarf(0), row.Material);
    EXPECT_DOUBLE_EQ(p->Flaeche(), row.Land);
    EXPECT_EQ(p->GetEF(7), 7);
    EXPECT_EQ(p->GetEF(12), 12);
    EXPECT_EQ(p->GetEF(13), row.Ef13);
    EXPECT_EQ(p->GetEF(15), row.Ef15);
    EXPECT_EQ(p->GetEF(36), row.Ef36);
    EXPECT_EQ(p->GetEF(40), row.Ef40);
    EXPECT_EQ(p->GetEF(8), row.Version <= 212 ? 0 : 8);
    EXPECT_EQ(p->Verwertung(), row.Recovery);
    EXPECT_EQ(p->UseInputCost(), row.UseInputCost);
    EXPECT_EQ(p->GetSnapCode(), row.Snap);
    EXPECT_EQ(p->GetEmployees(1), row.Employees);
  }
}

TEST(RealProcessRecord, OldUserDefinedAmountsBecomeLinksToTheCatalogueProducts) {
  TRealEnv env;
  const TGUID airIdentity{0xD99903C0, 0xE3A1, 0x11D3, {0xB4, 0x1C, 0x00, 0x80, 0xC8, 0x8D, 0x3B, 0x6A}};
  const TGUID residueIdentity{0xD99903C5, 0xE3A1, 0x11D3, {0xB4, 0x1C, 0x00, 0x80, 0xC8, 0x8D, 0x3B, 0x6A}};
  const TGUID waterIdentity{0xD99903CA, 0xE3A1, 0x11D3, {0xB4, 0x1C, 0x00, 0x80, 0xC8, 0x8D, 0x3B, 0x6A}};
  auto air = realtest::MakeAirEmission("Altstoff Luft", 1, 0);
  air->SetGUID(airIdentity);
  TProdukt& airProduct = env.AddProduct(std::move(air));
  auto residue = realtest::MakeResidue("Altstoff Rest", 2);
  residue->SetGUID(residueIdentity);
  TProdukt& residueProduct = env.AddProduct(std::move(residue));
  auto water = realtest::MakeSewage("Altstoff Wasser", 3);
  water->SetGUID(waterIdentity);
  TProdukt& waterProduct = env.AddProduct(std::move(water));

  // A non-zero amount gives one link carrying it; the lists that follow in the
  // record are absent and leave the links alone.
  auto p = LoadAt(OldRecord(225, TOldReal{}, env), 225);
  ASSERT_EQ(p->CountAir(), 1);
  EXPECT_EQ(p->GetEFAir(&airProduct), 2.5);
  ASSERT_EQ(p->CountResidual(), 1);
  EXPECT_EQ(p->GetEFRes(&residueProduct), 1.5);
  ASSERT_EQ(p->CountSewage(), 1);
  EXPECT_EQ(p->GetEFSew(&waterProduct), 0.5);

  // Amounts of 0 create nothing.
  TOldReal zero;
  zero.OldAir = zero.OldResidue = zero.OldWater = 0;
  auto q = LoadAt(OldRecord(225, zero, env), 225);
  EXPECT_EQ(q->CountAir(), 0);
  EXPECT_EQ(q->CountResidual(), 0);
  EXPECT_EQ(q->CountSewage(), 0);
  EXPECT_TRUE(std::isnan(q->GetEFAir(&airProduct)));
}

TEST(RealProcessRecord, OldNaceCodesAreTranslated) {
  struct TRow {
    int Version;
    std::string Text;
    TNaceCode Expected;
  };
  const TRow rows[] = {
      {219, " 12 Bergbau", TNaceCode{}},                  // no code in these files
      {220, "nicht zugeordnet", TNaceCode{}},             // explicitly none
      {222, "   12 Bergbau", OldNaceIndexToCode(12)},     // leading blanks, index before the blank
      {224, "Bergbau", TNaceCode{}},                      // no blank: unchanged
      {225, "", OldNaceIndexToCode(12)},                  // one byte: an old index
      {228, "", Nace(10, 1, 0)},                          // four bytes
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Version);
    TRealEnv env;
    TOldReal old;
    old.NaceText = row.Text;
    auto p = LoadAt(OldRecord(row.Version, old, env), row.Version);
    EXPECT_EQ(p->GetNaceCode(), row.Expected);
  }
  EXPECT_NE(OldNaceIndexToCode(12), TNaceCode{});  // the table knows the index used above
}

// ---- Values out of range --------------------------------------------------------------

TEST(RealProcessRecord, CodesOutOfRangeAreRefusedNamingSourceAndValue) {
  TRealEnv env;
  TTestRealProcess& p = env.Add("Kraftwerk");
  const std::string good = StoredRecord(p);

  struct TRow {
    std::string What;
    std::function<void(std::string&)> Damage;
    std::string Message;
  };
  // Offsets from the end of the record: employees (8), SNAP (4), NACE (4).
  const TRow rows[] = {
      {"SNAP", [](std::string& b) { b[b.size() - 9] = '\x7F'; }, "SNAP code"},
      {"NACE marker", [](std::string& b) { b[b.size() - 16] = 7; }, "NACE marker 7"},
      {"NACE division", [](std::string& b) { b[b.size() - 15] = static_cast<char>(150); }, "NACE division 150"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    std::string bytes = good;
    row.Damage(bytes);
    try {
      LoadAt(bytes, 243);
      ADD_FAILURE() << "no error";
    } catch (const EQ6Error& e) {
      EXPECT_NE(std::string(e.what()).find("test.prz"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(row.Message), std::string::npos) << e.what();
    }
  }
}

TEST(RealProcessRecord, OldNaceTextThatIsNoIndexIsRefused) {
  TRealEnv env;
  TOldReal old;
  old.NaceText = "x12 Bergbau";
  EXPECT_THROW(LoadAt(OldRecord(221, old, env), 221), EQ6Error);
}

}  // namespace
}  // namespace lirvo
