// Tests of the balance products: per-option balances and completeness, the
// resource's turnovers, shares, second identity and record, the air emission's
// and the material's records.
#include "refdata/balance_products.h"

#include "core/errors.h"
#include "product_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lirvo {
namespace {

using namespace producttest;

// An amount that could not be computed. NaN compares unequal even to itself, so the test below
// looks at the completeness and the sums, not at the NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The bookings build on one another and their order matters: option 3 goes from none to zero, full
// and part on one object. Bookings of both views and scopes move the same mark, as completeness is
// asked by option alone.
TEST(BilanzProdukt, CompletenessFollowsTheBookings) {
  TProductEnv env;
  TReststoff residue;
  EXPECT_EQ(residue.GetCompleteness(3), TCompleteness::cpNone);
  residue.AddBilanz(3, TScope::sc_Local, 0, 1);
  EXPECT_EQ(residue.GetCompleteness(3), TCompleteness::cpZero);
  residue.AddBilanz(3, TScope::sc_Global, 2.5, 2);
  EXPECT_EQ(residue.GetCompleteness(3), TCompleteness::cpFull);
  residue.AddBilanz(3, TScope::sc_Local, 0, 1);  // a later zero changes nothing
  EXPECT_EQ(residue.GetCompleteness(3), TCompleteness::cpFull);
  // One NaN is enough to turn full into part. Were it added to the sum, every later result of this
  // option, scope and view would be NaN as well.
  residue.AddBilanz(3, TScope::sc_Local, kNaN, 1);
  EXPECT_EQ(residue.GetCompleteness(3), TCompleteness::cpPart);
  residue.AddBilanz(3, TScope::sc_Local, 4, 1);  // partial stays partial
  EXPECT_EQ(residue.GetCompleteness(3), TCompleteness::cpPart);
  // Local, view 1 received 0, 0, NaN and 4, which leaves 4. The 2.5 was booked in view 2 and does
  // not show here.
  EXPECT_EQ(residue.GetErg(3, TScope::sc_Local, 1), 4);  // NaN never enters a sum
  EXPECT_EQ(residue.GetErg(3, TScope::sc_Global, 2), 2.5);
  EXPECT_EQ(residue.GetErg(3, TScope::sc_Total, 2), 2.5);
  // Option 4 was not booked, so the marks of option 3 must not spill over to its neighbour.
  EXPECT_EQ(residue.GetCompleteness(4), TCompleteness::cpNone);

  // Clearing has to reset both the marks and the sums of both views; a leftover of either would
  // mix into the next balance.
  EXPECT_TRUE(residue.Clear());
  EXPECT_EQ(residue.GetCompleteness(3), TCompleteness::cpNone);
  EXPECT_EQ(residue.GetErg(3, TScope::sc_Total, 1), 0);
  EXPECT_EQ(residue.GetErg(3, TScope::sc_Total, 2), 0);
}

// The total is the sum of the two booked scopes: 1.25 + 2.0 = 3.25. These values are exact in
// binary, so plain equality will do. Options 0 and 20 are the two ends of the accepted range.
TEST(BilanzProdukt, TotalSumsLocalAndGlobal) {
  TProductEnv env;
  TSewage sewage;
  sewage.AddBilanz(0, TScope::sc_Local, 1.25, 1);
  sewage.AddBilanz(0, TScope::sc_Global, 2.0, 1);
  sewage.AddBilanz(20, TScope::sc_Global, 7.0, 2);
  EXPECT_EQ(sewage.GetErg(0, TScope::sc_Total, 1), 3.25);
  EXPECT_EQ(sewage.GetErg(0, TScope::sc_Total, 2), 0);
  EXPECT_EQ(sewage.GetErg(20, TScope::sc_Total, 2), 7.0);
}

// The total is derived from local and global and cannot be booked itself. The mark is set before
// the scope is refused, so option 5 counts as full although its sum is still 0; swapping these two
// steps would break this test.
TEST(BilanzProdukt, BookingTheTotalAbortsAfterMarking) {
  TProductEnv env;
  TAirEmission air;
  EXPECT_THROW(air.AddBilanz(5, TScope::sc_Total, 1.0, 1), EAbort);
  EXPECT_EQ(air.GetCompleteness(5), TCompleteness::cpFull);
  EXPECT_EQ(air.GetErg(5, TScope::sc_Total, 1), 0);
}

// Options run from 0 to 20 and views from 1 to 2. Each call has just one index out of range, so
// the error can be traced to that index.
TEST(BilanzProdukt, IndexesOutOfRangeAreRefused) {
  TProductEnv env;
  TAirEmission air;
  EXPECT_THROW(air.AddBilanz(21, TScope::sc_Local, 1, 1), ERangeError);
  EXPECT_THROW(air.AddBilanz(-1, TScope::sc_Local, 1, 1), ERangeError);
  EXPECT_THROW(air.AddBilanz(1, TScope::sc_Local, 1, 0), ERangeError);
  EXPECT_THROW(air.GetErg(1, TScope::sc_Local, 3), ERangeError);
  EXPECT_THROW(air.GetCompleteness(21), ERangeError);
}

TEST(AirEmission, RecordRoundTripAndOldLayouts) {
  TProductEnv env;
  auto air = MakeProduct<TAirEmission>("Methan");
  air->SetEqu(25);
  air->SetAcd(0.5);
  air->SetOPP(0.014);
  bool consumed = false;
  auto back = RoundTrip(*air);
  EXPECT_EQ(back->Equ(), 25);
  EXPECT_EQ(back->Acd(), 0.5);
  EXPECT_EQ(back->OPP(), 0.014);

  // Three layouts follow the product part: up to version 212 the equivalent and three more
  // doubles, from 213 to 225 the equivalent alone, from 226 on the equivalent, Acd and OPP. The
  // pairs 212/213 and 225/226 sit on either side of each change.
  struct TCase {
    int Version;
    bool OldValues, AcdOPP;
  };
  for (const TCase c : {TCase{226, false, true}, TCase{225, false, false}, TCase{213, false, false},
                        TCase{212, true, false}, TCase{180, true, false}}) {
    SCOPED_TRACE(c.Version);
    TQ6MemoryBinaryWriter w;
    WriteProductRecordAt(w, c.Version, TOldObject{}, TOldProduct{});
    w.WriteDouble(3.5);  // Equ
    // The old values must be read past but not kept. A reader that took them for the later fields
    // would answer 99 for Acd instead of 0.
    if (c.OldValues)
      for (int i = 0; i < 3; ++i) w.WriteDouble(99);
    if (c.AcdOPP) {
      w.WriteDouble(0.7);
      w.WriteDouble(0.2);
    }
    auto old = LoadAt<TAirEmission>(w.Data(), static_cast<std::int16_t>(c.Version), &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(old->Equ(), 3.5);
    EXPECT_EQ(old->Acd(), c.AcdOPP ? 0.7 : 0.0);
    EXPECT_EQ(old->OPP(), c.AcdOPP ? 0.2 : 0.0);
  }
}

// The external cost is the control: it comes back as 3, so the 0 of the variable cost does not
// come from a record that was not read.
TEST(AirEmission, PriceIsDroppedOnReading) {
  TProductEnv env;
  auto air = MakeProduct<TAirEmission>("NOx");
  air->SetVarKosten(12);
  air->SetExtKosten(3);
  auto back = LoadAt<TAirEmission>(StoredRecord(*air), kQ6FileVersion);
  EXPECT_EQ(back->VarKosten(), 0);
  EXPECT_EQ(back->ExtKosten(), 3);
}

// Mind the argument order: AddUmsatz takes the kind before the scope, GetUmsatz the scope before
// the kind. Option and view follow in both.
TEST(Ressource, TurnoversSharesAndClear) {
  TProductEnv env;
  TRessource ore;
  ore.AddUmsatz(TRessourceUmsatz::tru_KEA, TScope::sc_Local, 2, 1, 1.5);
  ore.AddUmsatz(TRessourceUmsatz::tru_KEA, TScope::sc_Global, 2, 1, 2.0);
  ore.AddUmsatz(TRessourceUmsatz::tru_Material, TScope::sc_Local, 2, 2, 9.0);
  EXPECT_EQ(ore.GetUmsatz(TScope::sc_Total, TRessourceUmsatz::tru_KEA, 2, 1), 3.5);
  EXPECT_EQ(ore.GetUmsatz(TScope::sc_Local, TRessourceUmsatz::tru_KEV, 2, 1), 0);
  EXPECT_EQ(ore.GetUmsatz(TScope::sc_Local, TRessourceUmsatz::tru_Material, 2, 2), 9.0);
  // Caught by hand because the message is checked too. Unlike AddBilanz, which raises EAbort for
  // the total, this is an internal error naming the method.
  try {
    ore.AddUmsatz(TRessourceUmsatz::tru_KEA, TScope::sc_Total, 2, 1, 1.0);
    FAIL();
  } catch (const EQ6InternalError& e) {
    EXPECT_NE(std::string(e.what()).find("TRessource.AddUmsatz"), std::string::npos);
  }
  // Shares are set, not summed up, so here the total is a scope like the others and can be
  // written.
  ore.SetErgAnteil(TScope::sc_Total, 20, 2, 0.25);
  ore.SetErgAnteil(TScope::sc_Local, 1, 1, 0.5);
  EXPECT_EQ(ore.GetErgAnteil(TScope::sc_Total, 20, 2), 0.25);
  EXPECT_THROW(ore.GetErgAnteil(TScope::sc_Local, 0, 1), ERangeError);  // shares start at option 1
  // Gives Clear a balance mark to remove; without this booking the completeness check at the end
  // would hold anyway.
  ore.AddBilanz(2, TScope::sc_Local, 4, 1);

  EXPECT_TRUE(ore.Clear());
  EXPECT_EQ(ore.GetUmsatz(TScope::sc_Total, TRessourceUmsatz::tru_KEA, 2, 1), 0);
  EXPECT_EQ(ore.GetUmsatz(TScope::sc_Total, TRessourceUmsatz::tru_Material, 2, 2), 0);
  EXPECT_EQ(ore.GetErgAnteil(TScope::sc_Total, 20, 2), 0);
  EXPECT_EQ(ore.GetErgAnteil(TScope::sc_Local, 1, 1), 0);
  EXPECT_EQ(ore.GetCompleteness(2), TCompleteness::cpNone);
}

// Effekt picks a grade by number: 1 residual, 2 accident, 3 micro, and area for 4 as well as for a
// number beyond it such as 17. Four different values make a mix-up show.
TEST(Ressource, EffektAndKindNames) {
  TProductEnv env;
  TRessource land;
  land.FinishCreation();
  land.SetResidual(1);
  land.SetAccident(2);
  land.SetMicro(3);
  land.SetArea(4);
  EXPECT_EQ(land.Effekt(1), 1);
  EXPECT_EQ(land.Effekt(2), 2);
  EXPECT_EQ(land.Effekt(3), 3);
  EXPECT_EQ(land.Effekt(4), 4);
  EXPECT_EQ(land.Effekt(17), 4);
  EXPECT_EQ(RenewableKindName(TRessourceKind::trk_fos), "nichterneuerbar");
  EXPECT_EQ(RenewableKindName(TRessourceKind::trk_ren), "erneuerbar");
  EXPECT_EQ(RenewableKindName(TRessourceKind::trk_sec), "andere");
}

// One switch changes three answers together: the identity, the flow kind (1 to 2) and the unit
// family (mass to energy). Both GUIDs stay readable under their own names whichever way it stands.
TEST(Ressource, CountedInEnergyItIsItsTwin) {
  TProductEnv env;
  auto coal = MakeProduct<TRessource>("Rohkohle");
  EXPECT_FALSE(coal->EnergyGUID().IsNull());
  EXPECT_NE(coal->EnergyGUID(), coal->GetGUID());
  EXPECT_EQ(coal->GetFlowKind(), 1);
  EXPECT_EQ(coal->UnitFamily(), TUnitFamily::Mass);
  coal->SetUseEnergyGUID(true);
  EXPECT_EQ(coal->GetGUID(), coal->EnergyGUID());
  EXPECT_EQ(coal->GetFlowKind(), 2);
  EXPECT_EQ(coal->UnitFamily(), TUnitFamily::Energy);
  EXPECT_NE(coal->MaterialGUID(), coal->EnergyGUID());
  coal->SetUseEnergyGUID(false);
  EXPECT_EQ(coal->GetGUID(), coal->MaterialGUID());

  const TGUID ownBefore = coal->MaterialGUID(), energyBefore = coal->EnergyGUID();
  // A new identity means two new GUIDs; keeping the old energy GUID would leave two resources
  // sharing it.
  coal->CreateGUID();
  EXPECT_NE(coal->MaterialGUID(), ownBefore);
  EXPECT_NE(coal->EnergyGUID(), energyBefore);
}

TEST(Ressource, RecordRoundTripCutsTheJoker) {
  TProductEnv env;
  auto ore = MakeProduct<TRessource>("Erz");
  // A short string has a single length byte, so 255 of the 300 characters survive. The grades
  // below include -128 and 127, the limits of a signed byte.
  ore->SetJoker(std::string(300, 'j'));
  ore->SetResidual(-2);
  ore->SetAccident(3);
  ore->SetMicro(-128);
  ore->SetArea(127);
  ore->SetKind(TRessourceKind::trk_sec);
  ore->SetCommentDom("Kommentar");
  auto back = RoundTrip(*ore);
  EXPECT_EQ(back->EnergyGUID(), ore->EnergyGUID());
  EXPECT_EQ(back->Joker(), std::string(255, 'j'));
  EXPECT_EQ(back->Residual(), -2);
  EXPECT_EQ(back->Accident(), 3);
  EXPECT_EQ(back->Micro(), -128);
  EXPECT_EQ(back->Area(), 127);
  EXPECT_EQ(back->Kind(), TRessourceKind::trk_sec);
  EXPECT_EQ(back->CommentDom(), "Kommentar");  // the empty old remark adds nothing
}

// A resource record of `version` after the product part.
std::string OldResource(int version, const std::string& comment, const std::string& remark, std::int8_t kind,
                        const TGUID& energy) {
  TQ6MemoryBinaryWriter w;
  TOldObject o;
  o.CommentDom = comment;
  WriteProductRecordAt(w, version, o, TOldProduct{});
  // The fields must be written in the order the reader expects: the energy GUID from version 229
  // on, two short strings, four grades, and the kind from version 220 on.
  if (version >= 229) w.WriteGUID(energy);
  w.WriteShortString("Sonder");
  w.WriteShortString(remark);
  for (std::int8_t grade : {1, 2, 3, 4}) w.WriteInt8(grade);
  if (version > 219) w.WriteInt8(kind);
  return w.Data();
}

TEST(Ressource, OlderLayouts) {
  const TGUID energy{0xE0E0, 1, 1, {}};
  struct TCase {
    int Version;
    bool StoredEnergyGUID, StoredKind;
  };
  // 229/228 straddles the arrival of the energy GUID, 220/219 that of the kind. The record asks
  // for kind 1, which reads as trk_ren; without a stored kind the resource is trk_fos.
  for (const TCase c : {TCase{229, true, true}, TCase{228, false, true}, TCase{220, false, true},
                        TCase{219, false, false}}) {
    SCOPED_TRACE(c.Version);
    TProductEnv env;
    bool consumed = false;
    auto ore = LoadAt<TRessource>(OldResource(c.Version, "", "", 1, energy), static_cast<std::int16_t>(c.Version),
                                  &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(ore->Joker(), "Sonder");
    EXPECT_EQ(ore->Effekt(4), 4);
    EXPECT_EQ(ore->Kind(), c.StoredKind ? TRessourceKind::trk_ren : TRessourceKind::trk_fos);
    if (c.StoredEnergyGUID) {
      EXPECT_EQ(ore->EnergyGUID(), energy);
    } else {
      // With no stored energy GUID the resource gets a fresh one, which must differ from its own
      // GUID or the two identities would coincide.
      EXPECT_FALSE(ore->EnergyGUID().IsNull());
      EXPECT_NE(ore->EnergyGUID(), energy);
      EXPECT_NE(ore->EnergyGUID(), ore->GetGUID());
    }
  }
}

// The line break joins the two texts only when there is a comment to join to: "x" and "abc" give
// two lines, an empty comment gives "abc" alone.
TEST(Ressource, OldRemarkJoinsTheComment) {
  TProductEnv env;
  auto withComment = LoadAt<TRessource>(OldResource(243, "x", "abc", 0, {}), 243);
  EXPECT_EQ(withComment->CommentDom(), "x\r\nabc");
  auto withoutComment = LoadAt<TRessource>(OldResource(243, "", "abc", 0, {}), 243);
  EXPECT_EQ(withoutComment->CommentDom(), "abc");
}

// 3 and -1 lie on either side of the accepted kinds. The message must name both the file and the
// value, so that a bad record can be found.
TEST(Ressource, KindOutOfRangeIsRefused) {
  TProductEnv env;
  for (std::int8_t kind : {3, -1}) {
    try {
      LoadAt<TRessource>(OldResource(243, "", "", kind, {}), 243);
      FAIL() << int(kind);
    } catch (const EQ6Error& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find("test.prd"), std::string::npos) << text;
      EXPECT_NE(text.find("kind " + std::to_string(kind)), std::string::npos) << text;
    }
  }
}

TEST(Ressource, CheckSeparatesEqualEnergyGUIDs) {
  TProductEnv env;
  auto& first = static_cast<TRessource&>(env.Products().AddObject(MakeProduct<TRessource>("Erz", 1)));
  const std::string bytes = StoredRecord(first);
  // A copy read from the same record has the same EnergyGUID.
  auto copy = LoadAt<TRessource>(bytes, kQ6FileVersion);
  // The copy needs a GUID of its own so that the energy GUID is the only thing the two still
  // share.
  copy->SetGUID(TGUID{0xC0, 0, 0, {}});
  auto& second = static_cast<TRessource&>(env.Products().AddObject(std::move(copy)));
  ASSERT_EQ(first.EnergyGUID(), second.EnergyGUID());
  const TGUID before = second.EnergyGUID();
  // The object being checked gives way and the other keeps its GUID, so references to the first
  // stay valid.
  second.Check();
  EXPECT_NE(second.EnergyGUID(), before);
  EXPECT_EQ(first.EnergyGUID(), before);
  const TGUID separated = second.EnergyGUID();
  second.Check();  // nothing to separate any more
  EXPECT_EQ(second.EnergyGUID(), separated);
}

TEST(Material, MolAndOldLayouts) {
  TProductEnv env;
  auto lime = MakeProduct<TMaterial>("Kalk");
  lime->SetMol(0.02);
  auto back = RoundTrip(*lime);
  EXPECT_EQ(back->Mol(), 0.02);
  EXPECT_EQ(back->GetClassCode(), "A9");
  EXPECT_EQ(back->GetFlowKind(), 1);

  // Version 210 brought the Mol value. A 209 record ends with the product part, and Mol is then 0.
  for (int version : {210, 209}) {
    TQ6MemoryBinaryWriter w;
    WriteProductRecordAt(w, version, TOldObject{}, TOldProduct{});
    if (version >= 210) w.WriteDouble(1.25);
    bool consumed = false;
    auto old = LoadAt<TMaterial>(w.Data(), static_cast<std::int16_t>(version), &consumed);
    EXPECT_TRUE(consumed) << version;
    EXPECT_EQ(old->Mol(), version >= 210 ? 1.25 : 0.0) << version;
  }
}

}  // namespace
}  // namespace lirvo
