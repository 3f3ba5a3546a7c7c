// The characteristics of transports on their page: distance, loss, the
// goods transport's vehicle, and the pipeline's compressor with its demand.
#include "processes/pipeline.h"
#include "processes/transport.h"
#include "processes/chain_drawing.h"

#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/unit_table.h"
#include "html_table_rows.h"
#include "transport_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using realtest::TTestRealProcess;
using transporttest::TTestVehicle;
using transporttest::TTransportEnv;
using test::Rows;

double Number(const std::string& text) { return test::CellNumber(text); }

// Renders the property page into memory and returns the text, so the tests can split it into table
// rows or search it directly. Of the options only `exported` varies between callers.
std::string Page(TRealProzess& process, bool exported) {
  TQ6HtmlMemoryWriter writer;
  process.EnumProperties(true, writer, false, false, exported, 0);
  return writer.GetText();
}

/// Coal over 250 km losing 0.002 % per km, carried by a truck whose name
/// needs escaping.
struct TTruckPage {
  TTransportEnv env;
  TProdukt& Coal = env.AddProduct(realtest::MakeCarrier("Kohle", 3, 2000));
  TTestRealProcess& Mine = env.Add("Mine", &Coal);
  // Must be declared before Transport: members are built in this order, and a new material
  // transport takes the first freight vehicle present at its creation. The constructor never sets
  // a vehicle itself, so swapping the two would leave Transport without one.
  TTestVehicle& Truck = env.Make<TTestVehicle>("Lkw <Zug> & Hänger");
  TMatTransport& Transport = env.Make<TMatTransport>("Kohletransport", &Coal);
  TTruckPage() {
    Transport.SetInputProcess(&Mine);
    Transport.SetEntfernung(250);
    Transport.SetVerlust(0.002);
  }
};

// Both the normal and the exported page must carry the same rows. The row map is keyed by the text
// as it stands in the page, hence the escaped key for the umlaut; plain ASCII labels are looked up
// as they are.
TEST(TransportPage, GoodsTransportShowsDistanceLossAndVehicle) {
  TTruckPage t;
  ASSERT_EQ(t.Transport.GetMotor(), &t.Truck);
  const std::string length = EncodeHtmlChars("Länge");
  for (bool exported : {false, true}) {
    SCOPED_TRACE(exported);
    const auto rows = Rows(Page(t.Transport, exported));
    // Asserted, not just expected, because the `at()` calls that follow need the row to exist.
    ASSERT_TRUE(rows.count(length));
    // The cell holds the distance times the display unit's factor, so dividing by that factor
    // gives back the 250 km whatever unit is in force.
    EXPECT_NEAR(Number(rows.at(length)[1]) / UnitLength().w(), 250, 1e-9);
    EXPECT_EQ(rows.at(length)[2], UnitLength().Name());
    ASSERT_TRUE(rows.count("Verlust"));
    EXPECT_NEAR(Number(rows.at("Verlust")[1]), 0.2, 1e-12);  // 0.002 %/km = 0.2 %/100 km
    EXPECT_EQ(rows.at("Verlust")[2], "%/100 km");
    ASSERT_TRUE(rows.count("Transportsystem"));
    // The name holds `<`, `>`, `&` and an umlaut, so a page that wrote it raw would fail here.
    EXPECT_EQ(rows.at("Transportsystem")[1], EncodeHtmlChars("Lkw <Zug> & Hänger"));
    // The goods transport's own power and use are not shown.
    EXPECT_EQ(rows.count("Leistung"), 0u);
    EXPECT_EQ(rows.count("Auslastung"), 0u);
  }
}

// The vehicle picked up at creation has to be removed explicitly. The loss row is still expected,
// which shows that the page was written and only the vehicle row dropped out.
TEST(TransportPage, WithoutVehicleNoTransportSystemRow) {
  TTruckPage t;
  t.Transport.SetMotor(nullptr);
  const auto rows = Rows(Page(t.Transport, false));
  EXPECT_EQ(rows.count("Transportsystem"), 0u);
  EXPECT_TRUE(rows.count("Verlust"));
}

// Unlike the goods transport, the grid does show its use: the 6000 comes back unscaled. The loss
// of 0.05 % per km is shown per 100 km, so 0.05 × 100 = 5.
TEST(TransportPage, GridKeepsTheRealProcessRowsAndAddsDistanceAndLoss) {
  TTransportEnv env;
  TProdukt& power = env.AddProduct(realtest::MakeCarrier("Strom", 1, 0));
  TTestRealProcess& plant = env.Add("Kraftwerk", &power);
  auto& grid = env.Make<TImmatTransport>("Netz", &power);
  grid.SetInputProcess(&plant);
  grid.SetEntfernung(80);
  grid.SetVerlust(0.05);
  grid.SetBenutzung(6000);
  const auto rows = Rows(Page(grid, false));
  ASSERT_TRUE(rows.count("Auslastung"));
  EXPECT_NEAR(Number(rows.at("Auslastung")[1]), 6000, 1e-9);
  EXPECT_NEAR(Number(rows.at(EncodeHtmlChars("Länge"))[1]) / UnitLength().w(), 80, 1e-9);
  EXPECT_NEAR(Number(rows.at("Verlust")[1]), 5, 1e-12);
}

/// Gas over 500 km, a compressor spending 0.5 MJ per t.km.
struct TPipelinePage {
  TTransportEnv env;
  TProdukt& Gas = env.AddProduct(realtest::MakeCarrier("Gas", 1, 20000));
  TProdukt& Power = env.AddProduct(realtest::MakeCarrier("Strom <AC> & Ü", 2, 0));
  TTestRealProcess& Field = env.Add("Gasfeld", &Gas);
  TTestRealProcess& Compressor = env.Add("Verdichter & <Ölpumpe>", &Power);
  TPipeline& Line = env.Make<TPipeline>("Gasleitung", &Gas);
  TPipelinePage() {
    Line.SetInputProcess(&Field);
    Line.SetEntfernung(500);
    Line.SetMotor(&Compressor);
    Line.SetTransportAufwand(0.5);
  }
};

// The demand row is keyed by the name of the compressor's product, followed by the compressor's
// name, the demand and its unit. The compressor is also named in a line of text, which is searched
// for in the whole page instead of the rows.
TEST(PipelinePage, CompressorDemandRowAndLine) {
  TPipelinePage t;
  const std::string page = Page(t.Line, false);
  const auto rows = Rows(page);
  ASSERT_TRUE(rows.count("Transportaufwand"));
  const std::string product = EncodeHtmlChars("Strom <AC> & Ü");
  ASSERT_TRUE(rows.count(product));
  const auto& row = rows.at(product);
  // Guards the accesses up to `row[3]` below.
  ASSERT_GE(row.size(), 4u);
  EXPECT_EQ(row[1], EncodeHtmlChars("Verdichter & <Ölpumpe>"));
  EXPECT_NEAR(Number(row[2]) / UnitTransportConsumptionPerT().w(), 0.5, 1e-9);
  EXPECT_EQ(row[3], UnitTransportConsumptionPerT().Name());
  EXPECT_NE(page.find(EncodeHtmlChars("Verdichter: Verdichter & <Ölpumpe>")), std::string::npos);
  // The pipeline is a transport: distance and loss as well.
  EXPECT_TRUE(rows.count("Verlust"));
}

// The constructor has set a demand of 0.5, yet without a compressor neither the row nor the line
// may appear. The colon belongs to the searched text, as it marks the line's label.
TEST(PipelinePage, WithoutCompressorNoDemandRowNorLine) {
  TPipelinePage t;
  t.Line.SetMotor(nullptr);
  const std::string page = Page(t.Line, false);
  EXPECT_EQ(Rows(page).count("Transportaufwand"), 0u);
  EXPECT_EQ(page.find("Verdichter:"), std::string::npos);
}

}  // namespace
}  // namespace lirvo

namespace lirvo {
namespace {

/// A hot spot of the chain drawing reduced to what the tests compare.
struct TDrawn {
  // For a process box x2 and y2 are expected to be 0; only product arrows have an end point.
  TChainSpotKind kind;
  int x, y, x2, y2;
  std::string text;
  bool operator==(const TDrawn&) const = default;
};

// Lets GoogleTest print readable spots when a comparison fails. The kind is cast because a scoped
// enum has no stream output of its own.
std::ostream& operator<<(std::ostream& out, const TDrawn& s) {
  return out << static_cast<int>(s.kind) << " " << s.text << " (" << s.x << "," << s.y << ")-(" << s.x2 << ","
             << s.y2 << ")";
}

// Draws the process at the fixed anchor (200, 300), on which all expected coordinates rest. The
// spots keep the drawing's order, so comparing the vectors checks the order as well.
std::vector<TDrawn> Drawn(const TProzess& process, TSetTreeIterate iterate) {
  TChainDrawing drawing;
  process.FillTree(drawing, 200, 300, TQ6Align::xalNone, iterate);
  std::vector<TDrawn> spots;
  for (const TChainHotSpot& s : drawing.HotSpots()) spots.push_back({s.Kind, s.X, s.Y, s.X2, s.Y2, s.Text});
  return spots;
}

// Builds a set with just this one flag; callers pass `{}` for no flag at all.
TSetTreeIterate Only(TTreeIterate what) {
  TSetTreeIterate iterate;
  iterate.set(static_cast<std::size_t>(what));
  return iterate;
}

constexpr auto kBox = TChainSpotKind::Process;
constexpr auto kArrow = TChainSpotKind::Product;

// The driving process stands one row (15 points) above on the right: its box
// at x + 100 (drawn 2 points below its anchor), its product running from
// (x + 95, y - 15 + 7) into the transport's box; nothing of it without tiAux.
void ExpectDriverDrawn(TTransport& transport, const std::vector<TDrawn>& withAux) {
  EXPECT_EQ(Drawn(transport, Only(TTreeIterate::tiAux)), withAux);
  // Only the first spot is compared, since following the inputs may add spots of the suppliers
  // after the transport's own box.
  EXPECT_EQ(Drawn(transport, Only(TTreeIterate::tiInputs)).front(), withAux.front());
  EXPECT_EQ(Drawn(transport, {}), std::vector<TDrawn>{withAux.front()});
  // Without a driving process the transport draws as any real process.
  transport.SetMotor(nullptr);
  // Even with tiAux just the transport's own box is left. The driver is not put back, so the
  // helper has to be the last use of the fixture's transport.
  EXPECT_EQ(Drawn(transport, Only(TTreeIterate::tiAux)), std::vector<TDrawn>{withAux.front()});
}

// With the anchor at (200, 300) the transport's box is at y = 300 + 2 = 302. The vehicle's box is
// at x = 200 + 100 = 300, y = 300 - 15 + 2 = 287, and its arrow starts at (200 + 95, 300 - 15 + 7)
// = (295, 292) and ends at the anchor.
TEST(TransportDrawing, TheVehicleStandsOneRowAboveOnTheRight) {
  TTruckPage t;
  TProdukt& freight = t.env.AddProduct(realtest::MakeCarrier("tkm <Fracht> & Güter", 9, 0));
  // The fixture's own truck has no product and so no name for the arrow; this second vehicle gets
  // one and must be set by hand, because the transport already holds the first.
  TTestVehicle& vehicle = t.env.Make<TTestVehicle>("Sattelzug & <Kühl>", &freight);
  t.Transport.SetMotor(&vehicle);
  ExpectDriverDrawn(t.Transport, {{kBox, 200, 302, 0, 0, "Kohletransport"},
                                  {kBox, 300, 287, 0, 0, "Sattelzug & <Kühl>"},
                                  {kArrow, 295, 292, 200, 300, "tkm <Fracht> & Güter"}});
}

// The compressor is an ordinary process, not a freight vehicle, yet it is expected at the same
// coordinates; the arrow carries the name of its power product. Names appear unescaped here,
// unlike on the HTML page.
TEST(TransportDrawing, TheCompressorStandsOneRowAboveOnTheRight) {
  TPipelinePage t;
  ExpectDriverDrawn(t.Line, {{kBox, 200, 302, 0, 0, "Gasleitung"},
                             {kBox, 300, 287, 0, 0, "Verdichter & <Ölpumpe>"},
                             {kArrow, 295, 292, 200, 300, "Strom <AC> & Ü"}});
}

}  // namespace
}  // namespace lirvo
