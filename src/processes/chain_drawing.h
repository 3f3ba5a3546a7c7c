/// The process-chain diagram as data: the processes, product arrows and
/// transport marks the processes place, with their positions, for a graphic
/// to paint and to answer clicks with. Nothing here draws.
#ifndef PROCESSES_CHAIN_DRAWING_H
#define PROCESSES_CHAIN_DRAWING_H

#include "core/html_writer.h"
#include "processes/process.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class TLirvoRootObject;

/// What a hot spot of the diagram shows.
enum class TChainSpotKind : std::uint8_t {
  Process,    ///< a process box (or the box of an extraction's raw product)
  Product,    ///< an arrow carrying a product
  Transport,  ///< the mark of a transport process on an arrow
};

/// One element of the diagram.
struct TChainHotSpot {
  TChainSpotKind Kind = TChainSpotKind::Process;
  /// Process box and transport mark: the anchor point; product arrow: its head.
  int X = 0;
  int Y = 0;
  /// Product arrow: its tail.
  int X2 = 0;
  int Y2 = 0;
  /// Process box: on which side of the anchor the box lies.
  TQ6Align Align = TQ6Align::xalNone;
  /// The process, product or transport process; borrowed, clicks open it.
  const TLirvoRootObject* Object = nullptr;
  /// The text of the box or the arrow: the object's name.
  std::string Text;
  /// Product arrow: line width, and whether the product is credited.
  int Width = 0;
  bool Credit = false;
  /// Process box of a process: its badge (review colour, year, flag).
  std::optional<TProcessBadge> Badge;
};

/// The hot spots of one diagram, in the order the processes placed them.
class TChainDrawing {
 public:
  /// A process box at (x, y) on the side `align`.
  void AddProcess(int x, int y, const TLirvoRootObject* object, TQ6Align align);
  /// An arrow of `width` carrying `product` from (x2, y2) to (x1, y1).
  void AddProduct(int x1, int y1, int width, const TLirvoRootObject* product, bool credit, int y2, int x2);
  /// The mark of transport process `process` at (x, y).
  void AddTransport(int x, int y, const TProzess* process);

  const std::vector<TChainHotSpot>& HotSpots() const { return FHotSpots; }

 private:
  std::vector<TChainHotSpot> FHotSpots;
};

/// Vertical step between the rows of suppliers and the gap above the box for
/// the main input.
inline constexpr int kChainRowStep = 15;
inline constexpr int kChainInputGap = 20;
/// How far above a transport its vehicle or compressor stands.
inline constexpr int kChainRowSpacing = 15;

}  // namespace lirvo

#endif
