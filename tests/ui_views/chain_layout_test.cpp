// The laid-out chain picture: which element a mouse point hits (label edges,
// lines of width 3 lying flat, standing and sloped, transport symbols), the
// topmost element winning, and the colours on light and dark windows.
#include "ui/views/chain/chain_layout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lirvo {
namespace {

struct THit {
  QPoint point;
  bool hits;
};

void PrintTo(const THit& h, std::ostream* out) { *out << "(" << h.point.x() << "," << h.point.y() << ")"; }

void ExpectHits(const TChainSpot& spot, std::initializer_list<THit> cases) {
  for (const THit& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_EQ(spot.Match(c.point), c.hits);
  }
}

TEST(ChainLayout, ALabelIsHitOnItsLeftAndTopEdgesButNotOnItsRightAndBottomEdges) {
  // Text 60 x 13 from (100, 50): the frame reaches (160, 63), the hit
  // rectangle one pixel further, its right and bottom edges outside.
  const TChainSpot label = TChainSpot::ProcessLabel(100, 50, TQ6Align::xalLeft, "Kraftwerk", QSize(60, 13));
  EXPECT_EQ(label.X2, 160);
  EXPECT_EQ(label.Y2, 63);
  ExpectHits(label, {
                        {{100, 50}, true},   // top left corner
                        {{160, 63}, true},   // bottom right of the text
                        {{99, 55}, false},   // left of it
                        {{130, 49}, false},  // above it
                        {{161, 55}, false},  // the right edge
                        {{130, 64}, false},  // the bottom edge
                        {{161, 64}, false},
                    });
}

TEST(ChainLayout, ALabelLiesOnTheSideItsAlignmentNames) {
  struct TCase {
    TQ6Align align;
    int left;
  };
  // An odd width: the centred label lies one pixel more to the right.
  for (const TCase c : {TCase{TQ6Align::xalLeft, 200}, TCase{TQ6Align::xalRight, 139},
                        TCase{TQ6Align::xalNone, 170}, TCase{TQ6Align::xalCenter, 170}}) {
    SCOPED_TRACE(static_cast<int>(c.align));
    const TChainSpot label = TChainSpot::ProcessLabel(200, 10, c.align, "Mine", QSize(61, 12));
    EXPECT_EQ(label.X1, c.left);
    EXPECT_EQ(label.X2, c.left + 61);
    EXPECT_EQ(label.Y1, 10);
    EXPECT_EQ(label.Y2, 22);
  }
}

TEST(ChainLayout, AFlatLineOfWidthThreeIsHitOnePixelAboveAndBelow) {
  const TChainSpot line = TChainSpot::ProductLine(100, 50, 200, 50, 3, TChainLineKind::EnergyCarrier);
  ExpectHits(line, {
                       {{150, 49}, true},
                       {{150, 50}, true},
                       {{150, 51}, true},
                       {{150, 52}, false},  // the bottom edge of the hit rectangle
                       {{150, 48}, false},
                       {{99, 50}, true},  // one pixel before the start
                       {{98, 50}, false},
                       {{201, 50}, true},  // one pixel after the end
                       {{202, 50}, false},
                   });
}

TEST(ChainLayout, AStandingLineIsHitInThreeColumnsFromARowAboveToARowBelow) {
  // Drawn from the lower to the upper end, as the output lines are.
  const TChainSpot line = TChainSpot::ProductLine(100, 80, 100, 20, 3, TChainLineKind::OtherProduct);
  ExpectHits(line, {
                       {{99, 19}, true},
                       {{100, 50}, true},
                       {{101, 81}, true},
                       {{98, 50}, false},
                       {{102, 50}, false},
                       {{100, 18}, false},
                       {{100, 82}, false},
                   });
}

TEST(ChainLayout, ASlopedLineIsHitWithinItsWidthAlongOrAcross) {
  const TChainSpot diagonal = TChainSpot::ProductLine(0, 0, 100, 100, 3, TChainLineKind::Resource);
  ExpectHits(diagonal, {
                           {{50, 50}, true},
                           {{50, 52}, true},
                           {{50, 53}, false},  // three off either way: not less than the width
                           {{53, 50}, false},
                           {{0, 99}, false},  // inside the box, far from the line
                       });
  // A steep line: one row holds a single pixel of it, ten columns apart from
  // the next row's; only the test across finds a point beside it.
  const TChainSpot steepThin = TChainSpot::ProductLine(0, 0, 10, 100, 1, TChainLineKind::Resource);
  const TChainSpot steepWide = TChainSpot::ProductLine(0, 0, 10, 100, 3, TChainLineKind::Resource);
  ExpectHits(steepThin, {{{5, 50}, true}, {{6, 50}, false}});
  ExpectHits(steepWide, {{{5, 50}, true}, {{6, 50}, true}, {{7, 50}, true}, {{8, 50}, false}});
}

TEST(ChainLayout, ATransportSymbolIsHitInItsElevenPixelSquare) {
  const TChainSpot symbol = TChainSpot::TransportSymbol(50, 50);
  EXPECT_EQ(QRect(QPoint(symbol.X1, symbol.Y1), QPoint(symbol.X2, symbol.Y2)), QRect(45, 45, 11, 11));
  ExpectHits(symbol, {
                         {{45, 45}, true},
                         {{55, 55}, true},
                         {{44, 50}, false},
                         {{56, 50}, false},
                         {{50, 44}, false},
                         {{50, 56}, false},
                     });
}

TEST(ChainLayout, TheElementDrawnLastWinsWhereElementsOverlap) {
  TChainLayout layout;
  layout.Add(TChainSpot::ProcessLabel(100, 100, TQ6Align::xalNone, "Kraftwerk", QSize(60, 13)));
  layout.Add(TChainSpot::ProductLine(100, 90, 100, 120, 3, TChainLineKind::EnergyCarrier));
  layout.Add(TChainSpot::TransportSymbol(100, 90));
  EXPECT_EQ(layout.SpotAt({100, 90}), 2);   // the symbol on the line's end
  EXPECT_EQ(layout.SpotAt({100, 105}), 1);  // the line across the label
  EXPECT_EQ(layout.SpotAt({80, 105}), 0);   // the label beside the line
  EXPECT_EQ(layout.SpotAt({10, 10}), -1);
  EXPECT_EQ(layout.Bounds(), QRect(QPoint(70, 85), QPoint(130, 121)));
}

TEST(ChainLayout, ColoursFollowTheInvertedWindowColourButCreditsStayBlack) {
  struct TCase {
    const char* name;
    QColor window;
    QColor mark;
    QColor immaterial;
    QColor carrier;
    QColor resource;
    QColor other;
    QColor transport;
  };
  const TCase cases[] = {
      // On white: orange, red, olive, blue lines, green symbols, black marks.
      {"white", QColor(255, 255, 255), QColor(0, 0, 0), QColor(0xFF, 0xA5, 0x00), QColor(0xFF, 0, 0),
       QColor(0x80, 0x80, 0x40), QColor(0, 0, 0xFF), QColor(0, 0x80, 0)},
      // On a dark window every colour is flipped against the mark (DF CF BF).
      {"dark", QColor(0x20, 0x30, 0x40), QColor(0xDF, 0xCF, 0xBF), QColor(0x20, 0x6A, 0xBF),
       QColor(0x20, 0xCF, 0xBF), QColor(0x5F, 0x4F, 0xFF), QColor(0xDF, 0xCF, 0x40), QColor(0xDF, 0x4F, 0xBF)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TChainColours colours = TChainColours::ForWindow(c.window, Qt::gray);
    EXPECT_EQ(colours.Mark, c.mark);
    EXPECT_EQ(colours.Line(TChainLineKind::NoObject), c.mark);
    EXPECT_EQ(colours.Line(TChainLineKind::Credit), QColor(Qt::black));
    EXPECT_EQ(colours.Line(TChainLineKind::ImmaterialCarrier), c.immaterial);
    EXPECT_EQ(colours.Line(TChainLineKind::EnergyCarrier), c.carrier);
    EXPECT_EQ(colours.Line(TChainLineKind::Resource), c.resource);
    EXPECT_EQ(colours.Line(TChainLineKind::OtherProduct), c.other);
    EXPECT_EQ(colours.Transport, c.transport);
  }
}

}  // namespace
}  // namespace lirvo
