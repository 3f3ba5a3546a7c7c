// The combustion record: written, read and written again byte for byte, and
// hand-written records of older layouts read field by field, including the
// raw-gas values of greenhouse gases that are no longer carried.
#include "processes/combustion.h"

#include "conversion_test_support.h"
#include "core/binary_writer.h"
#include "core/model_test_support.h"
#include "processes/filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo {
namespace {

using conversiontest::LoadAt;
using conversiontest::StoredRecord;
using conversiontest::TConvEnv;
using modeltest::Headless;

// Registers the combustion classes on top of the conversion environment, so each test below starts
// with them in place before it builds or loads a plant.
class TCombustionEnv : public TConvEnv {
 public:
  TCombustionEnv() { RegisterCombustionClasses(); }
};

// Every field gets its own value derived from its index, so two fields swapped between writing and
// reading would show. Stage 2 stays empty between stages 1 and 3 to prove that a gap survives the
// round trip.
TEST(CombustionRecord, IsWrittenReadAndWrittenAgainByteForByte) {
  TCombustionEnv env;
  auto& plant = env.AddKind<TVerbrennung>("Kessel");
  plant.SetBezO2(6);
  plant.SetStackHeight(120);
  plant.SetFilterEnergy(3);
  plant.SetFilter(1, &env.AddKind<TFilter>("Entschwefelung"));
  plant.SetFilter(3, &env.AddKind<TFilter>("DeNOx"));
  // Index 10 comes last here, as in the old layouts, where its value follows at the very end of
  // the record.
  const std::vector<int> captured{1, 2, 3, 4, 11, 6, 13, 7, 14, 12, 9, 8, 10};
  for (int ei : captured) plant.SetIC(ei, ei / 100.0);
  for (int ei : {2, 6, 7, 8, 9, 11}) plant.SetRGFuel(ei, 0, ei * 10.0);
  for (int ei = 13; ei <= 34; ++ei) plant.SetRGFuel(ei, 0, ei / 1000.0);
  const std::string bytes = StoredRecord(plant);
  bool consumed = false;
  auto copy = LoadAt<TVerbrennung>(bytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(StoredRecord(*copy), bytes);
  EXPECT_EQ(copy->GetFilter(3)->GetName(), "DeNOx");
  EXPECT_EQ(copy->GetFilter(2), nullptr);
  EXPECT_EQ(copy->FilterEnergy(), 3);
  EXPECT_EQ(copy->GetIC(10), 0.1);
  EXPECT_EQ(copy->GetRGFuel(34, 0), 0.034);
}

/// The conversion part of an old record and the energy input (none).
void WriteHead(TQ6MemoryBinaryWriter& w, int version, TConvEnv& env) {
  conversiontest::WriteOldConversionPart(w, version, env.NextGUID());
  recordtest::WriteOldLinkRef(w, version);
}

/// An old combustion record; `droppedGas` is the first of the raw-gas values
/// of greenhouse gases no longer carried (layouts 213..225).
std::string OldCombustion(int version, TConvEnv& env, double droppedGas = 0) {
  // The version gates below must mirror the reader's. The values of 9 are fillers that no test
  // expects, so a reader that is one field off yields a visibly wrong number.
  TQ6MemoryBinaryWriter w;
  WriteHead(w, version, env);
  if (version <= 212) {
    w.WriteDouble(77);  // desulphurisation residue
    w.WriteDouble(88);  // ash
  }
  w.WriteDouble(6);
  w.WriteDouble(0.56);
  if (version <= 212) {
    // CH4 stands before NMVOC here, while the later layout moves CH4 and N2O behind five fillers.
    // Both must land on the same indices: 3 is read back as GetRGFuel(13, 0) and 4 as
    // GetRGFuel(14, 0) either way.
    for (double d : {200.0, 10.0, 50.0, 3.0, 5.0, 4.0}) w.WriteDouble(d);  // NOx, dust, CO, CH4, NMVOC, N2O
    for (int k = 0; k < 10; ++k) w.WriteDouble(9);
    w.WriteByte(1);
    for (int k = 0; k < 3; ++k) w.WriteDouble(9);
  } else {
    for (double d : {200.0, 10.0, 50.0, 5.0, 1.0, 2.0}) w.WriteDouble(d);
    for (int k = 0; k < 5; ++k) w.WriteDouble(9);
    w.WriteDouble(3);
    w.WriteDouble(4);
    // First of sixteen dropped values; the other fifteen stay 0, so a nonzero droppedGas is
    // reported as position 1 alone.
    w.WriteDouble(droppedGas);
    for (int k = 1; k < 16; ++k) w.WriteDouble(0);
    for (int ei = 15; ei <= 26; ++ei) w.WriteDouble(ei / 1000.0);
    for (int k = 0; k < 2; ++k) w.WriteDouble(0);
    for (int ei = 27; ei <= 34; ++ei) w.WriteDouble(ei / 1000.0);
  }
  if (version > 183) recordtest::WriteOldLinkRef(w, version);
  if (version > 184 && version < 224) w.WriteBoolean(false);  // an auxiliary input feeds the stages
  if (version > 199) {
    recordtest::WriteOldLinkRef(w, version);
    recordtest::WriteOldLinkRef(w, version);
    w.WriteDouble(120);
    if (version <= 212)
      for (int k = 0; k < 11; ++k) w.WriteDouble(9);
    // The captures lie in stored order, not by index, each as index / 100: index 11 comes fifth
    // with 0.11.
    for (int ei : {1, 2, 3, 4, 11, 6, 13, 7, 14, 12, 9, 8}) w.WriteDouble(ei / 100.0);
    if (version <= 225)
      for (int k = 0; k < 5; ++k) w.WriteDouble(9);
    if (version <= 212)
      for (int k = 0; k < 4; ++k) w.WriteDouble(9);
  }
  // The capture of index 10 exists only from layout 206 on, which is why the row for 200 expects 0
  // for it and the row for 206 expects 0.1.
  if (version > 205) w.WriteDouble(0.1);
  return w.Data();
}

TEST(CombustionRecord, OlderLayoutsReadAtTheirVersionGates) {
  struct TRow {
    int Version;
    double Residue, Ash;  // residue amounts carried before 213
    int FilterEnergy;
    double StackHeight, CaptureSO2, CaptureFly, H2S, HFC15;
  };
  // The versions fall on different sides of the gates: 183 has neither stack height nor captures
  // and shows the defaults, 200 adds both, 206 adds the capture of index 10, and 220 has the newer
  // raw-gas list without the residue amounts.
  for (const TRow& row : std::vector<TRow>{
           {183, 77, 88, 0, 10, 0, 0, 0, 0},
           {200, 77, 88, 2, 120, 0.01, 0, 0, 0},
           {206, 77, 88, 2, 120, 0.01, 0.1, 0, 0},
           {220, 0, 0, 2, 120, 0.01, 0.1, 1, 0.015},
       }) {
    SCOPED_TRACE(row.Version);
    TCombustionEnv env;
    bool consumed = false;
    auto plant = LoadAt<TVerbrennung>(OldCombustion(row.Version, env), row.Version, &consumed);
    EXPECT_TRUE(consumed) << "every byte of the record is read";
    EXPECT_EQ(plant->BezO2(), 6);
    EXPECT_EQ(plant->SpAgO2LHV(1), 0.56);
    // The qualified call reads the base class's GetEF, whatever TVerbrennung itself declares under
    // that name.
    EXPECT_EQ(plant->TRealProzess::GetEF(36), row.Residue);
    EXPECT_EQ(plant->TRealProzess::GetEF(35), row.Ash);
    EXPECT_EQ(plant->FilterEnergy(), row.FilterEnergy);
    EXPECT_EQ(plant->StackHeight(), row.StackHeight);
    EXPECT_EQ(plant->GetIC(1), row.CaptureSO2);
    EXPECT_EQ(plant->GetIC(10), row.CaptureFly);
    EXPECT_EQ(plant->GetRGFuel(2, 0), 200);
    EXPECT_EQ(plant->GetRGFuel(2, 1), 0) << "no fuel before the first calculation: the slot burns nothing";
    EXPECT_EQ(plant->GetRGFuel(13, 0), 3);
    EXPECT_EQ(plant->GetRGFuel(14, 0), 4);
    EXPECT_EQ(plant->GetRGFuel(7, 0), 5);
    EXPECT_EQ(plant->GetRGFuel(8, 0), row.H2S);
    EXPECT_EQ(plant->GetRGFuel(15, 0), row.HFC15);
    // Once loaded, an old record must be stable in the current layout: storing it, reading it at
    // 243 and storing it again gives the same bytes.
    const std::string bytes = StoredRecord(*plant);
    EXPECT_EQ(StoredRecord(*LoadAt<TVerbrennung>(bytes, 243)), bytes);
  }
}

// The first load must leave the message list empty, because the count of one after the second load
// covers both.
TEST(CombustionRecord, DroppedGreenhouseGasValuesAreReportedOncePerLoad) {
  TCombustionEnv env;
  Headless().Clear();
  LoadAt<TVerbrennung>(OldCombustion(220, env, 0), 220);
  EXPECT_TRUE(Headless().Texts().empty()) << "nothing to report when the values are 0";
  LoadAt<TVerbrennung>(OldCombustion(220, env, 0.7), 220);
  ASSERT_EQ(Headless().Texts().size(), 1u);
  // The closing bracket in the searched text makes sure that the list of positions ends with 1.
  EXPECT_NE(Headless().Texts()[0].find("Positionen 1)"), std::string::npos) << Headless().Texts()[0];
}

}  // namespace
}  // namespace lirvo
