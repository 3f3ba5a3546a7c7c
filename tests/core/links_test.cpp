/*
 * Checks single links: their stored records, how they find their targets and how they pass demand
 * on. In the storage tests a record goes through LoadAll into a link and through StoredRecord back
 * to bytes, which must match. In the demand tests AddDemand scales a demand by the link's value
 * and hands it to the target, and a transport link also books freight on a second process; the
 * test processes note what they get. Objects are found through the collections the project puts in
 * its slots, so a GUID or name resolves once its object has been added.
 */
#include "core/links.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/push_program.h"
#include "core/ui_services.h"
#include "link_test_doubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace lirvo {
namespace {

using modeltest::Headless;
using modeltest::StoredRecord;
using linktest::TBytes;
using linktest::TTestProcess;
using linktest::TTestProduct;
using linktest::TTestProject;
using modeltest::TVersionReader;

/// Loads `bytes` into `link` at `version` and checks that every byte was used.
void LoadAll(TLirvoLink& link, const std::string& bytes, std::int16_t version = 243) {
  TVersionReader reader(bytes, version);
  link.Load(reader);
  // A read that runs past the end and one that stops short are different faults, so both are
  // checked.
  EXPECT_FALSE(reader.ReadPastEnd());
  EXPECT_EQ(reader.Remaining(), 0u);
}

// The fixture's members outlive the links made in a test body, so the pointers links keep to
// project objects stay valid unless a test deletes the object itself.
class LinksTest : public ::testing::Test {
 protected:
  TScopedContext ctx;
  TTestProject project;
};

// Records at version 243: every class writes what it reads, byte for byte, and
// the fields come back.
TEST_F(LinksTest, EveryLinkClassRoundTripsAtNewestVersion) {
  TTestProduct& coal = project.AddProduct("coal", 2);
  TTestProduct& ash = project.AddProduct("ash", 1);
  TTestProcess& mine = project.AddProcess("mine", &coal);
  TTestProcess& truck = project.AddProcess("truck");

  // Make builds a link filled with data, Empty a new one of the same class, and Check looks at the
  // fields after the record has gone from the first to the second. Many of the functions capture
  // the test's locals by reference, so they must run within this test.
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TLirvoLink>()> Make;  // a filled link
    std::function<std::unique_ptr<TLirvoLink>()> Empty;
    std::function<void(TLirvoLink&)> Check;  // fields of the link read back
  };
  const TGUID coalGuid = coal.GetGUID();
  const TGUID ashGuid = ash.GetGUID();
  const TGUID truckGuid = truck.GetGUID();
  std::vector<TCase> cases = {
      {"product",
       [&] {
         auto l = std::make_unique<TProductLink>();
         l->SetLinkObject(&coal);
         return l;
       },
       [] { return std::make_unique<TProductLink>(); },
       [&](TLirvoLink& l) { EXPECT_EQ(dynamic_cast<TProductLink&>(l).Produkt(), &coal); }},
      {"process",
       [&] {
         auto l = std::make_unique<TProcessLink>();
         l->SetLinkObject(&mine);
         return l;
       },
       [] { return std::make_unique<TProcessLink>(); },
       [&](TLirvoLink& l) { EXPECT_EQ(l.GetLinkObject(), &mine); }},
      {"air emission",
       [&] {
         auto l = std::make_unique<TAirEmissionLink>();
         l->SetLinkObject(&coal);
         l->SetValue(0.25);
         return l;
       },
       [] { return std::make_unique<TAirEmissionLink>(); },
       [&](TLirvoLink& l) {
         auto& a = dynamic_cast<TAirEmissionLink&>(l);
         EXPECT_EQ(a.AirEmission(), &coal);
         EXPECT_EQ(a.Value(), 0.25);
       }},
      {"sewage",
       [&] {
         auto l = std::make_unique<TSewageLink>();
         l->SetLinkObject(&ash);
         l->SetValue(-3.5);
         return l;
       },
       [] { return std::make_unique<TSewageLink>(); },
       [&](TLirvoLink& l) {
         auto& s = dynamic_cast<TSewageLink&>(l);
         EXPECT_EQ(s.Sewage(), &ash);
         EXPECT_EQ(s.Value(), -3.5);
       }},
      {"input",
       [&] {
         auto l = std::make_unique<TIOLink>();
         l->SetLinkObject(&mine);
         l->SetValue(1.5);
         return l;
       },
       [] { return std::make_unique<TIOLink>(); },
       [&](TLirvoLink& l) {
         auto& io = dynamic_cast<TIOLink&>(l);
         EXPECT_EQ(io.GetLinkObject(), &mine);
         EXPECT_EQ(io.Value(), 1.5);
         // No product was set on the link: it comes from the supplier, whose output is coal.
         EXPECT_EQ(io.GetProduct(), &coal);
         EXPECT_EQ(io.ProductGUID(), coalGuid);
       }},
      {"credit",
       [&] {
         auto l = std::make_unique<TCreditLink>();
         l->SetLinkObject(&mine);
         l->SetValue(0.4);
         l->SetProduct(&ash);
         l->SetAllocationFactor(0.3);
         return l;
       },
       [] { return std::make_unique<TCreditLink>(); },
       [&](TLirvoLink& l) {
         auto& c = dynamic_cast<TCreditLink&>(l);
         EXPECT_EQ(c.GetLinkObject(), &mine);
         EXPECT_EQ(c.Value(), 0.4);
         EXPECT_EQ(c.ProductGUIDStored(), ashGuid);
         EXPECT_EQ(c.GetProduct(), &ash);
         EXPECT_EQ(c.AllocationFactor(), 0) << "the allocation factor is not part of the record";
       }},
      {"transport",
       [&] {
         auto l = std::make_unique<TTransportLink>();
         l->SetLinkObject(&mine);
         l->SetValue(2);
         l->SetTransLength(150);
         l->SetTransportSystem(&truck);
         return l;
       },
       [] { return std::make_unique<TTransportLink>(); },
       [&](TLirvoLink& l) {
         auto& t = dynamic_cast<TTransportLink&>(l);
         EXPECT_EQ(t.GetLinkObject(), &mine);
         EXPECT_EQ(t.Value(), 2);
         EXPECT_EQ(t.TransLength(), 150);
         EXPECT_EQ(t.GetTransportGUID(), truckGuid);
         EXPECT_EQ(t.GetTransportSystem(), &truck);
       }},
      {"residual with product",
       [&] {
         auto l = std::make_unique<TResidualLink>();
         l->SetLinkObject(&mine);
         l->SetValue(0.01);
         l->SetTransLength(20);
         l->SetTransportSystem(&truck);
         l->SetResidual(&ash);
         return l;
       },
       [] { return std::make_unique<TResidualLink>(); },
       [&](TLirvoLink& l) {
         auto& r = dynamic_cast<TResidualLink&>(l);
         // SetResidual has put the kind to 0, the mark for a residue given as a product rather
         // than as a built-in kind.
         EXPECT_EQ(r.ResidualIndex(), 0);
         EXPECT_EQ(r.Residual(), &ash);
         EXPECT_EQ(r.GetResidualName(), "ash");
         EXPECT_EQ(r.TransLength(), 20);
         EXPECT_EQ(r.GetTransportSystem(), &truck);
       }},
      {"residual of a built-in kind",
       [&] {
         auto l = std::make_unique<TResidualLink>();
         l->SetLinkObject(&mine);
         l->SetResidualIndex(38);
         return l;
       },
       [] { return std::make_unique<TResidualLink>(); },
       [&](TLirvoLink& l) {
         auto& r = dynamic_cast<TResidualLink&>(l);
         EXPECT_EQ(r.ResidualIndex(), 38);
         EXPECT_EQ(r.Residual(), nullptr);
         EXPECT_TRUE(r.ResidualGUID().IsNull());
       }},
  };

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The link from Make is a temporary that lives until the end of this statement, long enough to
    // be stored. The fields are then checked on a new link, so a value that did not get into the
    // record cannot slip through.
    const std::string bytes = StoredRecord(*c.Make());
    std::unique_ptr<TLirvoLink> back = c.Empty();
    LoadAll(*back, bytes);
    c.Check(*back);
    EXPECT_EQ(StoredRecord(*back), bytes);
  }
}

TEST_F(LinksTest, TransportAndResidualRecordsHaveTheirFieldsInOrder) {
  TTestProcess& mine = project.AddProcess("mine");
  TTestProcess& truck = project.AddProcess("truck");
  TResidualLink link;
  link.SetLinkObject(&mine);
  link.SetValue(0.5);
  link.SetTransLength(12);
  link.SetTransportSystem(&truck);
  link.SetResidualIndex(36);
  // The first four fields are those of a transport link. A residual link adds the kind as one byte
  // and the residue's GUID, which is null here since a built-in kind is set.
  const std::string expected =
      TBytes().Guid(mine.GetGUID()).Dbl(0.5).Dbl(12).Guid(truck.GetGUID()).Byte(36).Guid(NullGUID).Str();
  EXPECT_EQ(StoredRecord(link), expected);
}

// Older layouts: up to 222 links hold names; 222 adds length and transport
// name to transport links; below 222 they end after the value.
TEST_F(LinksTest, OlderTransportRecordsReadByVersion) {
  TTestProcess& mine = project.AddProcess("mine");
  TTestProcess& truck = project.AddProcess("truck");

  TTransportLink v222;
  LoadAll(v222, TBytes().Short("mine").Dbl(3).Dbl(80).Short("truck").Str(), 222);
  EXPECT_EQ(v222.Value(), 3);
  EXPECT_EQ(v222.TransLength(), 80);
  EXPECT_EQ(v222.GetTransportName(), "truck");
  EXPECT_EQ(v222.GetTransportSystem(), &truck);
  EXPECT_EQ(v222.GetLinkObject(), &mine);
  // Written anew, the names have become GUIDs.
  EXPECT_EQ(StoredRecord(v222), TBytes().Guid(mine.GetGUID()).Dbl(3).Dbl(80).Guid(truck.GetGUID()).Str());

  TTransportLink v221;
  LoadAll(v221, TBytes().Short("mine").Dbl(4).Str(), 221);
  EXPECT_EQ(v221.Value(), 4);
  EXPECT_EQ(v221.TransLength(), 0);
  EXPECT_EQ(v221.GetTransportSystem(), nullptr);

  TResidualLink r222;
  // Target and transport are names at 222, but the residue is a GUID already. The empty transport
  // name stands for no transport process.
  LoadAll(r222, TBytes().Short("mine").Dbl(0.2).Dbl(5).Short("").Byte(39).Guid(NullGUID).Str(), 222);
  EXPECT_EQ(r222.ResidualIndex(), 39);
  EXPECT_EQ(r222.TransLength(), 5);
  EXPECT_EQ(r222.GetTransportSystem(), nullptr);

  TCreditLink c200;
  // Likewise a credit record at 200 holds its supplier by name and its product by GUID.
  LoadAll(c200, TBytes().Short("mine").Dbl(0.7).Guid(NullGUID).Str(), 200);
  EXPECT_EQ(c200.GetLinkObject(), &mine);
  EXPECT_EQ(c200.Value(), 0.7);
}

TEST_F(LinksTest, ResidueKindOutsideItsRangeIsRefusedNamingTheSource) {
  // The values stand on both sides of the accepted kinds: 1 and 34 lie below 35, 40 and 255 above
  // 39. The kind 0 is accepted as well and means a residue product.
  for (int kind : {1, 34, 40, 255}) {
    SCOPED_TRACE(kind);
    TResidualLink link;
    TVersionReader reader(TBytes().Guid(NullGUID).Dbl(1).Dbl(1).Guid(NullGUID).Byte(kind).Guid(NullGUID).Str(), 243,
                          "plant.q6p");
    try {
      link.Load(reader);
      FAIL() << "no error";
    } catch (const EQ6Error& e) {
      EXPECT_NE(std::string(e.what()).find("plant.q6p"), std::string::npos) << e.what();
      // The blanks around the number keep a short one such as 1 from being found inside a longer
      // one.
      EXPECT_NE(std::string(e.what()).find(" " + std::to_string(kind) + " "), std::string::npos) << e.what();
    }
  }
  TResidualLink ok;
  // A wrong kind set by code is an EQ6InternalError; there is no file to name in this case.
  EXPECT_THROW(ok.SetResidualIndex(40), EQ6InternalError);
}

// Demand passing, hand-checked.
TEST_F(LinksTest, InputLinkPassesDemandTimesValueAndWalksTheSupplier) {
  TTestProcess& supplier = project.AddProcess("supplier");
  TIOLink link;
  link.SetLinkObject(&supplier);
  link.SetValue(0.8);
  // 25 x 0.8 = 20 is the demand passed on. Iterate then asks the supplier for one step through
  // BestimmeVorleistung.
  link.AddDemand(25);
  EXPECT_EQ(supplier.Demands, std::vector<double>{20});
  link.Iterate();
  EXPECT_EQ(supplier.Steps, 1);

  TIOLink empty;  // no target: nothing happens
  empty.AddDemand(5);
  empty.Iterate();
}

TEST_F(LinksTest, TransportLinkAddsTheTransportOfTheInputsMass) {
  TTestProduct& coal = project.AddProduct("coal", 3);
  TTestProcess& mine = project.AddProcess("mine", &coal);
  TTestProcess& truck = project.AddProcess("truck");
  TTransportLink link;
  link.SetLinkObject(&mine);
  link.SetValue(0.5);
  link.SetTransLength(100);
  link.SetTransportGUID(truck.GetGUID());

  link.AddDemand(10);
  // The supplier gets 10 x 0.5 = 5. The freight starts from the same amount and also needs the
  // weight of the supplier's output, 3 per unit of coal.
  EXPECT_EQ(mine.Demands, std::vector<double>{5});
  // 3 kg per unit x (10 x 0.001 x 0.5) x 100 km = 1.5 tkm
  ASSERT_EQ(truck.Demands.size(), 1u);
  EXPECT_DOUBLE_EQ(truck.Demands[0], 1.5);

  link.Iterate();
  EXPECT_EQ(mine.Steps, 1);
  EXPECT_EQ(truck.Steps, 1);

  Q6().IncludeTransport = false;
  link.AddDemand(10);
  EXPECT_EQ(mine.Demands.size(), 2u);
  EXPECT_EQ(truck.Demands.size(), 1u) << "with IncludeTransport off only the supplier gets demand";
}

TEST_F(LinksTest, TransportLinkWithoutOutputProductOrTransportPassesOnlyTheSupplierDemand) {
  TTestProcess& mine = project.AddProcess("mine");  // no output product
  TTestProcess& truck = project.AddProcess("truck");
  TTransportLink link;
  link.SetLinkObject(&mine);
  link.SetValue(1);
  link.SetTransLength(100);
  link.SetTransportSystem(&truck);
  // The freight is the weight of the supplier's output times amount and distance. mine has no
  // output product, so there is no weight to reckon with and the truck is left out, while the
  // supplier still gets 10 x 1.
  link.AddDemand(10);
  EXPECT_EQ(mine.TotalDemand(), 10);
  EXPECT_TRUE(truck.Demands.empty());
}

// The ash is carried once, by its own mass: weighing it as the treatment's
// output product as well booked the freight twice.
TEST_F(LinksTest, ResidualLinkOfABuiltInKindTransportsTheResidueMassOnce) {
  TTestProduct& slag = project.AddProduct("slag", 2);
  TTestProcess& landfill = project.AddProcess("landfill", &slag);
  TTestProcess& truck = project.AddProcess("truck");
  TResidualLink link;
  link.SetLinkObject(&landfill);
  link.SetValue(1);
  link.SetTransLength(100);
  link.SetTransportSystem(&truck);

  // The amount of a built-in kind is its mass in kg: 10 x 0.001 x 100 = 1. Weighing slag, 2 per
  // unit, on top of that would add 2 x 10 x 0.001 x 100 = 2 and book 3.
  link.AddDemand(10);
  EXPECT_EQ(landfill.Demands, std::vector<double>{10});
  ASSERT_EQ(truck.Demands.size(), 1u);
  EXPECT_DOUBLE_EQ(truck.Demands[0], 1);  // 10 kg = 0.01 t over 100 km

  // With a residue product only the transport link's share goes to the truck.
  truck.Demands.clear();
  // SetResidual ends the built-in kind, so the residue's own mass no longer counts and the weight
  // of slag does: 2 x 10 x 0.001 x 100 = 2.
  link.SetResidual(&slag);
  link.AddDemand(10);
  EXPECT_EQ(truck.Demands, std::vector<double>{2});

  truck.Demands.clear();
  Q6().IncludeTransport = false;
  // Back to a built-in kind, which shows that the switch stops the residue's own freight too.
  link.SetResidualIndex(35);
  link.AddDemand(10);
  EXPECT_TRUE(truck.Demands.empty());
}

// A push passes an idle line over without asking it anything: only a line
// that does nothing at all when asked may be idle.
TEST_F(LinksTest, ALineIsIdleOnlyWhileAskingItWouldDoNothing) {
  TTestProcess& mine = project.AddProcess("mine");
  TTestProcess& truck = project.AddProcess("truck");
  // Set puts a new line in the state to test, and Idle is the answer expected for it. The loop
  // fills value and length beforehand, so that a line is not idle merely for want of an amount.
  struct TCase {
    const char* Name;
    std::function<void(TResidualLink&)> Set;
    bool Idle;
  };
  const std::vector<TCase> cases = {
      {"new", [](TResidualLink&) {}, true},
      {"cleared after a supplier", [&](TResidualLink& l) {
         // Removing the target has to leave no trace of the supplier, or the line would still be
         // asked in a push.
         l.SetLinkObject(&mine);
         l.SetLinkObject(nullptr);
       }, true},
      {"a supplier", [&](TResidualLink& l) { l.SetLinkObject(&mine); }, false},
      {"a supplier's GUID", [&](TResidualLink& l) { l.SetGUID(mine.GetGUID()); }, false},
      {"a supplier's name from an old file", [](TResidualLink& l) { l.SetName("mine"); }, false},
      {"a transport process", [&](TResidualLink& l) { l.SetTransportSystem(&truck); }, false},
      {"a transport process's GUID", [&](TResidualLink& l) { l.SetTransportGUID(truck.GetGUID()); }, false},
      {"a transport process's name", [](TResidualLink& l) { l.SetTransportName("truck"); }, false},
      {"read from a record naming only a transport process", [&](TResidualLink& l) {
         TResidualLink stored;
         stored.SetTransportGUID(truck.GetGUID());
         // The stored record brings a length of 0, which replaces the 100 set by the loop. The
         // line still counts as not idle, since the transport reference decides and not the amount
         // of freight.
         LoadAll(l, StoredRecord(stored));
       }, false},
      {"read from a record naming nothing", [](TResidualLink& l) { LoadAll(l, StoredRecord(TResidualLink())); }, true},
      {"cleared after a supplier and a transport", [&](TResidualLink& l) {
         l.SetLinkObject(&mine);
         l.SetTransportSystem(&truck);
         l.Clear();
         l.SetTransLength(100);
       }, true},
      // Asked, the line warns that its target is missing.
      {"no empty target allowed", [](TResidualLink& l) { l.SetAllowZero(false); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TResidualLink line;
    line.SetValue(1);
    line.SetTransLength(100);
    c.Set(line);
    EXPECT_EQ(line.Idle(), c.Idle);

    // The processes and messages are shared by all cases, so what the previous case left must go
    // first.
    mine.Demands.clear();
    truck.Demands.clear();
    Headless().Clear();
    // Warnings are on so that a line that does nothing but complain about its target also counts
    // as having been asked.
    Q6().LinkWarnings = true;
    line.AddDemand(10);
    // The same demand takes both ways: AddDemand passes it at once, CompileDemand writes it into a
    // program. Both have to agree with Idle.
    TPushProgram program;
    line.CompileDemand(program, TPushChain());
    const bool asked = !mine.Demands.empty() || !truck.Demands.empty() || !Headless().Records().empty();
    EXPECT_EQ(asked, !c.Idle);
    // A line that warned has nothing to push, so its program is empty although the line is not
    // idle. In the remaining cases an empty program and an idle line go together.
    EXPECT_EQ(program.Size() == 0, c.Idle || !Headless().Records().empty());
    if (c.Idle) {
      line.Iterate();
      EXPECT_EQ(mine.Steps + truck.Steps, 0);
    }
  }
}

TEST_F(LinksTest, NonFiniteDemandStopsThePushNamingTheProcess) {
  TTestProduct& coal = project.AddProduct("coal", 1);
  TTestProcess& mine = project.AddProcess("coal mine", &coal);
  TTestProcess& truck = project.AddProcess("lorry");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();

  // Runs push and expects an EQ6Error with a process name in quotes, the name of the process that
  // was to receive the demand.
  auto expectStop = [](const std::function<void()>& push, const std::string& process) {
    try {
      push();
      ADD_FAILURE() << "no error for " << process;
    } catch (const EQ6Error& e) {
      EXPECT_NE(std::string(e.what()).find("'" + process + "'"), std::string::npos) << e.what();
    }
  };

  TIOLink input;
  input.SetLinkObject(&mine);
  // A bad value and a bad demand both give a bad product: 1 x NaN and infinity x 1. The error
  // comes before the demand is handed over, so mine has noted nothing.
  input.SetValue(nan);
  expectStop([&] { input.AddDemand(1); }, "coal mine");
  input.SetValue(1);
  expectStop([&] { input.AddDemand(inf); }, "coal mine");
  EXPECT_TRUE(mine.Demands.empty());

  TTransportLink transport;
  transport.SetLinkObject(&mine);
  transport.SetValue(1);
  // The supplier's share of 1 x 1 is finite. The infinite length spoils the freight alone, so the
  // error has to name the lorry.
  transport.SetTransLength(inf);
  transport.SetTransportSystem(&truck);
  expectStop([&] { transport.AddDemand(1); }, "lorry");
  EXPECT_TRUE(truck.Demands.empty());
}

// Credit links.
TEST_F(LinksTest, CreditLinkFromAFileAnswersTheStoredProductButTheCreditedOutputsName) {
  TTestProduct& heat = project.AddProduct("heat", 0);
  TTestProduct& power = project.AddProduct("power", 0);
  TTestProcess& plant = project.AddProcess("plant", &power);
  TCreditLink link;
  // The supplier's output is power, but the record stores heat as the product. After loading,
  // GetProduct answers heat while GetProductName answers power; SetProduct below makes the name
  // heat as well.
  LoadAll(link, TBytes().Guid(plant.GetGUID()).Dbl(0.6).Guid(heat.GetGUID()).Str());
  EXPECT_EQ(link.GetProduct(), &heat);
  EXPECT_EQ(link.GetProductName(), "power");
  EXPECT_TRUE(link.LinkInUse(&heat));

  link.SetProduct(&heat);
  EXPECT_EQ(link.GetProductName(), "heat");

  TCreditLink noProduct;
  noProduct.SetLinkObject(&plant);
  // Without a product of its own the link falls back on the output of its supplier.
  EXPECT_EQ(noProduct.GetProduct(), &power);
  EXPECT_EQ(noProduct.ProductGUID(), power.GetGUID());
}

TEST_F(LinksTest, UnfoundProductsAreWrittenBackUnchanged) {
  const TGUID missing = StringToGUID("{00000000-0000-0000-0000-0000000000AB}");
  const std::string credit = TBytes().Guid(NullGUID).Dbl(1).Guid(missing).Str();
  TCreditLink c;
  LoadAll(c, credit);
  // The product cannot be found, yet its GUID stays in the link, so that loading and saving a
  // project does not lose the reference.
  EXPECT_EQ(c.GetProduct(), nullptr);
  EXPECT_EQ(StoredRecord(c), credit);

  // The same holds for the transport process and the residue. The kind 0 says that the residue is
  // a product, so without that product there is no name to give.
  const std::string residual = TBytes().Guid(NullGUID).Dbl(1).Dbl(0).Guid(missing).Byte(0).Guid(missing).Str();
  TResidualLink r;
  LoadAll(r, residual);
  EXPECT_EQ(r.Residual(), nullptr);
  EXPECT_EQ(r.GetResidualName(), "");
  EXPECT_EQ(StoredRecord(r), residual);
}

// Transport process lookup.
TEST_F(LinksTest, TransportProcessResolvesByGuidThenByNameAndOnlyOnceLoaded) {
  TTransportLink link;
  link.SetTransportName("barge");
  {
    // Hides the process collection until the end of the block. The failed lookup must keep the
    // name and must not be remembered as an answer, as the barge is found by this name once it has
    // been added.
    TScopedProjectCollection unloaded(TCollectionSlot::Processes, nullptr);
    EXPECT_EQ(link.GetTransportSystem(), nullptr);
    EXPECT_EQ(link.GetTransportName(), "barge");
  }
  TTestProcess& barge = project.AddProcess("barge");
  EXPECT_EQ(link.GetTransportSystem(), &barge);
  EXPECT_EQ(link.GetTransportGUID(), barge.GetGUID());
  EXPECT_TRUE(link.LinkInUse(&barge));

  link.SetTransportName("train");  // another name: the cached barge is forgotten
  // No train has been added yet, so null is the right answer; a link that kept its old pointer
  // would still give the barge.
  EXPECT_EQ(link.GetTransportSystem(), nullptr);
  link.SetTransportName("");
  EXPECT_EQ(link.GetTransportName(), "");

  TTestProcess& train = project.AddProcess("train");
  link.SetTransportGUID(train.GetGUID());
  EXPECT_EQ(link.GetTransportSystem(), &train);
  link.SetTransportSystem(nullptr);
  // Setting null clears the GUID as well, or the next lookup would find the train again.
  EXPECT_TRUE(link.GetTransportGUID().IsNull());
  EXPECT_EQ(link.GetTransportSystem(), nullptr);
  EXPECT_TRUE(Headless().Records().empty()) << "the transport lookup never asks";
}

TEST_F(LinksTest, CachedTransportProcessIsDroppedWhenItsCollectionDeletesObjects) {
  TTestProcess& truck = project.AddProcess("truck");
  TTestProcess& other = project.AddProcess("other");
  TTransportLink link;
  link.SetTransportSystem(&truck);
  EXPECT_EQ(link.GetTransportSystem(), &truck);
  // DeleteObject takes the truck out of the collection and hands it over, and reset then frees it.
  // The link already holds the truck from before and has to notice that it is gone.
  std::unique_ptr<TLirvoObject> removed = project.Processes.DeleteObject(&truck);
  removed.reset();
  EXPECT_EQ(link.GetTransportSystem(), nullptr);
  link.Iterate();  // must not touch the freed process
  EXPECT_EQ(other.Steps, 0);
}

TEST_F(LinksTest, LinkInUseCoversSupplierOutputTransportAndResidue) {
  TTestProduct& coal = project.AddProduct("coal", 1);
  TTestProduct& ash = project.AddProduct("ash", 1);
  TTestProduct& unrelated = project.AddProduct("unrelated", 1);
  TTestProcess& mine = project.AddProcess("mine", &coal);
  TTestProcess& truck = project.AddProcess("truck");
  TResidualLink link;
  link.SetLinkObject(&mine);
  link.SetTransportSystem(&truck);
  link.SetResidual(&ash);
  // coal is reached through the supplier's output, while the link itself names mine, truck and
  // ash.
  for (const TLirvoObject* used : std::initializer_list<const TLirvoObject*>{&mine, &coal, &truck, &ash})
    EXPECT_TRUE(link.LinkInUse(used)) << used->GetName();
  EXPECT_FALSE(link.LinkInUse(&unrelated));
  EXPECT_FALSE(link.LinkInUse(nullptr));

  TIOLink input;
  input.SetLinkObject(&mine);
  EXPECT_TRUE(input.LinkInUse(&coal));
  EXPECT_FALSE(input.LinkInUse(&truck));
}

TEST_F(LinksTest, ResidualNamesComeFromTheCatalogue) {
  TResidualLink link;
  // A new residual link starts with kind 35. Until names are installed the text is made from the
  // number, which is why this check has to come before InstallEmissionNames.
  EXPECT_EQ(link.ResidualIndex(), 35);
  EXPECT_EQ(link.GetResidualName(), "EI 35");
  class TNames final : public IEmissionNames {
   public:
    std::string EmissionName(int ei) const override { return ei == 37 ? "Klärschlamm" : "?"; }
  };
  InstallEmissionNames(std::make_unique<TNames>());
  link.SetResidualIndex(37);
  EXPECT_EQ(link.GetResidualName(), "Klärschlamm");
}

// Link references embedded in records.
TEST_F(LinksTest, TransportLinkReferencesReadByVersion) {
  TTestProcess& mine = project.AddProcess("mine");
  TTestProcess& truck = project.AddProcess("truck");
  // One pointer goes through all the blocks, so their order counts: the null GUID and the empty
  // name each have to free a link left by the block before.
  std::unique_ptr<TTransportLink> link;

  {
    TVersionReader r(TBytes().Guid(mine.GetGUID()).Dbl(2).Dbl(40).Guid(truck.GetGUID()).Str(), 243);
    ReadTransportLink(link, r, true);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetLinkObject(), &mine);
    EXPECT_EQ(link->Value(), 2);
    EXPECT_EQ(link->TransLength(), 40);
    EXPECT_EQ(link->GetTransportSystem(), &truck);
    EXPECT_EQ(r.Remaining(), 0u);
  }
  {
    TVersionReader r(TBytes().Guid(NullGUID).I16(7).Str(), 243);
    ReadTransportLink(link, r, true);
    EXPECT_FALSE(link) << "the null GUID frees the link";
    EXPECT_EQ(r.Remaining(), 2u) << "and nothing more is read";
  }
  {
    TVersionReader r(TBytes().Short("mine").Dbl(3).Dbl(50).Short("truck").Str(), 222);
    ReadTransportLink(link, r, true);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Value(), 3);
    EXPECT_EQ(link->TransLength(), 50);
    EXPECT_EQ(link->GetTransportName(), "truck");
    EXPECT_EQ(r.Remaining(), 0u);
  }
  {
    // At 221 the record is a name and a value. The third argument says whether the value is to be
    // read; with false, in the last block, its 8 bytes stay in the reader.
    TVersionReader r(TBytes().Short("mine").Dbl(9).Str(), 221);
    ReadTransportLink(link, r, true);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Value(), 9);
    EXPECT_EQ(link->TransLength(), 0);
    EXPECT_EQ(r.Remaining(), 0u);
  }
  {
    TVersionReader r(TBytes().Short("").Dbl(9).Str(), 221);
    ReadTransportLink(link, r, true);
    EXPECT_FALSE(link);
    EXPECT_EQ(r.Remaining(), 0u) << "the old value is read and dropped";
  }
  {
    TVersionReader r(TBytes().Short("mine").Dbl(9).Str(), 221);
    ReadTransportLink(link, r, false);
    ASSERT_TRUE(link);
    EXPECT_EQ(r.Remaining(), 8u);
  }
}

TEST_F(LinksTest, TransportLinkReferenceWithoutTargetIsWrittenAsNone) {
  TTestProcess& mine = project.AddProcess("mine");
  TTestProcess& truck = project.AddProcess("truck");
  TTransportLink noTarget;
  // A transport process and a length do not make a reference: without a target the link comes back
  // as none, just like the null pointer written after it.
  noTarget.SetTransportSystem(&truck);
  noTarget.SetTransLength(10);
  TQ6MemoryBinaryWriter writer;
  WriteTransportLink(&noTarget, writer);
  WriteTransportLink(nullptr, writer);
  TTransportLink full;
  full.SetLinkObject(&mine);
  full.SetValue(1);
  WriteTransportLink(&full, writer);
  // 99 stands behind the three references. It comes out right if the readers took exactly the
  // bytes the writers put down, the two empty references included.
  writer.WriteInt16(99);

  TVersionReader r(writer.Data(), 243);
  std::unique_ptr<TTransportLink> a, b, c;
  ReadTransportLink(a, r, false);
  ReadTransportLink(b, r, false);
  ReadTransportLink(c, r, false);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GetLinkObject(), &mine);
  EXPECT_EQ(r.ReadInt16(), 99) << "every reference was read whole";
}

TEST_F(LinksTest, ProcessAndProductLinkReferences) {
  TTestProcess& mine = project.AddProcess("mine");
  std::unique_ptr<TProcessLink> process;
  TVersionReader r(TBytes().Guid(mine.GetGUID()).Short("").Str(), 243);
  ReadProcessLink(process, r);
  ASSERT_TRUE(process);
  // The link of a process reference may go without a target, while that of a product reference,
  // checked below, insists on one.
  EXPECT_TRUE(process->AllowZero());
  EXPECT_EQ(process->GetLinkObject(), &mine);

  TTestProduct& coal = project.AddProduct("coal", 1);
  std::unique_ptr<TProductLink> product;
  TVersionReader old(TBytes().Short("coal").Short("").Str(), 222);
  ReadProductLink(product, old);
  ASSERT_TRUE(product);
  EXPECT_FALSE(product->AllowZero());
  EXPECT_EQ(product->Produkt(), &coal);
  // Takes the second string in the reader, which is empty, and frees the link made from coal.
  ReadProductLink(product, old);
  EXPECT_FALSE(product) << "an empty name means no link";
}

TEST_F(LinksTest, TaggedLinkClasses) {
  // These four tags give links of classes other than TResidualLink, which belongs to 21204. 21201
  // is the tag of a whole transport list and 0 stands for no list, so neither gives a link.
  for (std::int16_t tag : {21070, 21158, 21160, 21200}) {
    auto link = CreateTaggedLink(tag);
    ASSERT_TRUE(link) << tag;
    EXPECT_EQ(dynamic_cast<TResidualLink*>(link.get()), nullptr);
  }
  EXPECT_TRUE(dynamic_cast<TResidualLink*>(CreateTaggedLink(21204).get()));
  EXPECT_FALSE(CreateTaggedLink(21201));
  EXPECT_FALSE(CreateTaggedLink(0));
}

}  // namespace
}  // namespace lirvo
