// The records of the mixers and the mixed fuels: written, read and written
// again byte for byte, also from the layouts before the energy mixer's fields
// and before the mixers' NACE code, and the values read that are refused.
#include "processes/mixer.h"

#include "core/binary_writer.h"
#include "core/errors.h"
#include "mixer_test_support.h"
#include "refdata/locations.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace lirvo {
namespace {

using mixertest::ExpectRoundTrip;
using mixertest::TAnsweringProcess;
using mixertest::TMixerEnv;
using modeltest::LoadAt;
using modeltest::StoredRecord;

/// The suppliers, transports and fuel the mixers of the records link to.
struct TNeighbours {
  explicit TNeighbours(TMixerEnv& env)
      : Coal(env.Make<TFBrennstoff>("Kohle")),
        Mine(env.Supplier("Grube", &Coal)),
        Pit(env.Supplier("Zeche", &Coal)),
        Truck(env.Supplier("Lkw")) {}
  TFBrennstoff& Coal;
  TAnsweringProcess& Mine;
  TAnsweringProcess& Pit;
  TAnsweringProcess& Truck;
};

TNaceCode Nace(int division, int group) {
  TNaceCode code;
  code.Division = static_cast<std::uint8_t>(division);
  code.Group = static_cast<std::uint8_t>(group);
  return code;
}

TEST(MixerRecord, EveryKindIsWrittenReadAndWrittenAgainByteForByte) {
  TMixerEnv env;
  TNeighbours n(env);
  auto& energy = env.Make<TEDispatcher>("Energie");
  energy.AddEingang(&n.Mine, &n.Truck, 0.6);
  energy.SetTransportLength(0, 250);
  energy.AddEingang(&n.Pit, nullptr, 0.4);
  energy.SetNaceCode(Nace(40, 1));
  energy.SetIsOutputSelectable(false);  // makes a mixed fuel of the two coals
  ASSERT_EQ(energy.EnergyMix(), TEnergyMix::emSolid);
  auto& material = env.Make<TPDispatcher>("Material");
  material.SetProzentBezug(false);
  material.AddEingang(&n.Mine, nullptr, 3);
  material.AddEingang(nullptr, nullptr, 2);
  auto& vehicles = env.Make<TVDispatcher>("Fahrzeuge");
  vehicles.AddEingang(&n.Truck, nullptr, 1);
  auto& fuels = env.Make<TFuelMixer>("Brennstoffe");
  fuels.AddEingang(&n.Mine, nullptr, 0.5);
  fuels.AddEingang(&energy, nullptr, 0.5);
  auto& empty = env.Make<TEDispatcher>("Leer");

  {
    SCOPED_TRACE("energy mixer");
    ExpectRoundTrip(energy);
    auto copy = LoadAt<TEDispatcher>(StoredRecord(energy), 243);
    EXPECT_EQ(copy->AnzahlEingaenge(), 2);
    EXPECT_EQ(copy->GetNthInputProcess(0), &n.Mine);
    EXPECT_EQ(copy->GetTransportSystem(0), &n.Truck);
    EXPECT_EQ(copy->GetTransportLength(0), 250);
    EXPECT_EQ(copy->GetInputValue(1), 0.4);
    EXPECT_DOUBLE_EQ(copy->Bezug(), 1);  // recomputed when read
    EXPECT_EQ(copy->GetNaceCode(), Nace(40, 1));
    EXPECT_FALSE(copy->IsOutputSelectable());
    EXPECT_EQ(copy->EnergyMix(), TEnergyMix::emSolid);
    EXPECT_EQ(copy->GetErzeugnis(), energy.GetErzeugnis());
  }
  {
    SCOPED_TRACE("material mixer");
    ExpectRoundTrip(material);
    auto copy = LoadAt<TPDispatcher>(StoredRecord(material), 243);
    EXPECT_FALSE(copy->ProzentBezug());
    EXPECT_EQ(copy->GetNthInputProcess(1), nullptr);
    EXPECT_EQ(copy->Bezug(), 5);
  }
  for (const TDispatcher* mixer : std::initializer_list<const TDispatcher*>{&vehicles, &fuels, &empty}) {
    SCOPED_TRACE(mixer->GetName());
    if (auto* v = dynamic_cast<const TVDispatcher*>(mixer)) ExpectRoundTrip(*v);
    if (auto* f = dynamic_cast<const TFuelMixer*>(mixer)) ExpectRoundTrip(*f);
    if (mixer == &empty) {
      ExpectRoundTrip(empty);
      EXPECT_EQ(LoadAt<TEDispatcher>(StoredRecord(empty), 243)->Eingaenge(), nullptr);  // still no list
    }
  }
  {
    SCOPED_TRACE("mixed fuels");
    auto* solid = dynamic_cast<TSolidFuelMix*>(energy.GetErzeugnis());
    ASSERT_NE(solid, nullptr);
    ExpectRoundTrip(*solid);
    EXPECT_EQ(LoadAt<TSolidFuelMix>(StoredRecord(*solid), 243)->Mixer(), &energy);
    auto& gas = env.Make<TGasFuelMix>("Gasmischung");
    ExpectRoundTrip(gas);  // without a mixer: the null GUID
    EXPECT_EQ(LoadAt<TGasFuelMix>(StoredRecord(gas), 243)->MixerLink(), nullptr);
  }
}

/// The record of `mixer` as an older file holds it: without the energy
/// mixer's two fields (files up to 235) and without the NACE code (files
/// before 233).
std::string OlderRecord(const TEDispatcher& mixer, int version) {
  std::string bytes = StoredRecord(mixer);
  bytes.resize(bytes.size() - 2);  // Boolean output selectable, Byte kind of fuel
  if (version < 233) bytes.resize(bytes.size() - 4);
  return bytes;
}

TEST(MixerRecord, OlderRecordsReadWithDefaultsAndWriteTheNewestLayoutStably) {
  TMixerEnv env;
  TNeighbours n(env);
  auto& mixer = env.Make<TEDispatcher>("Mix");
  mixer.AddEingang(&n.Mine, &n.Truck, 0.6);
  mixer.AddEingang(&n.Pit, nullptr, 0.4);
  mixer.SetNaceCode(Nace(40, 1));
  mixer.SetIsOutputSelectable(false);
  TQ6Location& germany = *LocationTree().FindOrCreateCountry(LettersToCountryCode("DE"));
  mixer.SetLocation(germany);

  struct TCase {
    int Version;
    bool HasNace;
  };
  for (const TCase& c : {TCase{235, true}, TCase{233, true}, TCase{232, false}}) {
    SCOPED_TRACE(c.Version);
    bool consumed = false;
    auto old = LoadAt<TEDispatcher>(OlderRecord(mixer, c.Version), c.Version, &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_TRUE(old->IsOutputSelectable());
    EXPECT_EQ(old->EnergyMix(), TEnergyMix::emOther);
    EXPECT_EQ(old->AnzahlEingaenge(), 2);
    if (c.HasNace) {
      EXPECT_EQ(old->GetNaceCode(), Nace(40, 1));
      EXPECT_EQ(&old->GetLocation(), &germany);
    } else {
      // No NACE code, and so no known activity: the unknown country below the world.
      EXPECT_EQ(old->GetNaceCode(), TNaceCode{});
      EXPECT_EQ(old->GetLocation().CountryCode(), kUnknownCountryCode);
      EXPECT_EQ(old->GetLocation().Parent(), &LocationTree());
    }
    // What is read is written in the newest layout, and that reads back to the same bytes.
    const std::string newest = StoredRecord(*old);
    EXPECT_EQ(StoredRecord(*LoadAt<TEDispatcher>(newest, 243)), newest);
  }
}

TEST(MixerRecord, ValuesOutOfRangeAreRefusedNamingTheFile) {
  TMixerEnv env;
  TNeighbours n(env);
  auto& mixer = env.Make<TEDispatcher>("Mix");
  mixer.AddEingang(&n.Mine, nullptr, 1);
  const std::string bytes = StoredRecord(mixer);
  struct TCase {
    const char* Name;
    std::size_t FromEnd;  ///< position of the byte changed, counted from the end
    char Value;
  };
  for (const TCase& c : {TCase{"kind of fuel mix", 1, 3}, TCase{"NACE marker", 6, 7}}) {
    SCOPED_TRACE(c.Name);
    std::string bad = bytes;
    bad[bad.size() - c.FromEnd] = c.Value;
    try {
      (void)LoadAt<TEDispatcher>(bad, 243);
      ADD_FAILURE() << "no error";
    } catch (const EQ6Error& e) {
      EXPECT_NE(std::string(e.what()).find("test.dat"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace lirvo
