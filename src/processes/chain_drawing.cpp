// The process-chain diagram as hot spots: what each process places around
// its own box.
#include "processes/chain_drawing.h"

#include "processes/extraction.h"
#include "processes/real_process.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "refdata/balance_products.h"

#include <algorithm>

namespace lirvo {

namespace {

std::string NameOf(const TLirvoRootObject* object) {
  const auto* named = dynamic_cast<const TLirvoSimpleObject*>(object);
  return named ? named->GetName() : std::string();
}

bool Has(TSetTreeIterate iterate, TTreeIterate what) { return iterate.test(static_cast<std::size_t>(what)); }

}  // namespace

void TChainDrawing::AddProcess(int x, int y, const TLirvoRootObject* object, TQ6Align align) {
  if (!object) return;
  TChainHotSpot spot;
  spot.Kind = TChainSpotKind::Process;
  spot.X = x;
  spot.Y = y;
  spot.Align = align;
  spot.Object = object;
  spot.Text = NameOf(object);
  if (const auto* process = dynamic_cast<const TProzess*>(object)) spot.Badge = ProcessBadge(*process);
  FHotSpots.push_back(std::move(spot));
}

void TChainDrawing::AddProduct(int x1, int y1, int width, const TLirvoRootObject* product, bool credit, int y2,
                               int x2) {
  TChainHotSpot spot;
  spot.Kind = TChainSpotKind::Product;
  spot.X = x1;
  spot.Y = y1;
  spot.X2 = x2;
  spot.Y2 = y2;
  spot.Width = width;
  spot.Object = product;
  spot.Text = NameOf(product);
  spot.Credit = credit;
  FHotSpots.push_back(std::move(spot));
}

void TChainDrawing::AddTransport(int x, int y, const TProzess* process) {
  if (!process) return;
  TChainHotSpot spot;
  spot.Kind = TChainSpotKind::Transport;
  spot.X = x;
  spot.Y = y;
  spot.Object = process;
  spot.Text = NameOf(process);
  FHotSpots.push_back(std::move(spot));
}

void TProzess::FillTree(TChainDrawing& drawing, int x, int y, TQ6Align align, TSetTreeIterate iterate) const {
  drawing.AddProcess(x, y + 2, this, align);
  if (Has(iterate, TTreeIterate::tiOutput)) drawing.AddProduct(x, y + 16, 3, GetErzeugnis(), false, y + 32, x);
}

void TRealProzess::FillTree(TChainDrawing& drawing, int x, int y, TQ6Align align, TSetTreeIterate iterate) const {
  constexpr int h = kChainRowStep;
  TProzess::FillTree(drawing, x, y, align, iterate);
  int left = 0;   // rows used by suppliers on the left
  int right = 0;  // and on the right
  // A supplier box beside this one with the arrow of its product (and the
  // transport mark) running to this box.
  auto supplier = [&](const TProzess& source, int side, int row, const TLirvoRootObject* product, bool credit,
                      const TProzess* transport, double distance) {
    const int boxX = x + side * 100;
    const int arrowX = x + side * 95;
    const int rowY = y - row * h;
    source.FillTree(drawing, boxX, rowY, side < 0 ? TQ6Align::xalRight : TQ6Align::xalLeft, {});
    drawing.AddProduct(arrowX, rowY + 7, 3, product, credit, y, x);
    if (distance != 0 && transport) drawing.AddTransport(arrowX, rowY + 7, transport);
  };
  if (Has(iterate, TTreeIterate::tiAux)) {
    for (int j = 1; j <= nAux; ++j) {
      const TProzess* source = GetAPSource(j);
      if (!source) continue;
      supplier(*source, -1, j, source->GetErzeugnis(), GetAPVerbrauch(j) < 0, GetAPTransportSystem(j),
               GetAPLength(j));
      left = j;
    }
    for (int k = 1; k <= nAux; ++k) {
      const TProzess* source = GetAESource(k);
      if (!source) continue;
      supplier(*source, +1, k, source->GetErzeugnis(), GetAEVerbrauch(k) < 0, GetAETransportSystem(k),
               GetAELength(k));
      right = k;
    }
    for (int c = 0; c < CountCredit(); ++c) {
      const TProzess* credited = GetCreditProcess(c);
      if (!credited) continue;
      const TLirvoObject* product = GetCreditProduct(c);
      // Materials go on the left below the auxiliary products, energies on the right.
      if (dynamic_cast<const TMaterial*>(product))
        supplier(*credited, -1, ++left, product, true, nullptr, 0);
      else
        supplier(*credited, +1, ++right, product, true, nullptr, 0);
    }
  }
  if (Has(iterate, TTreeIterate::tiInputs)) {
    const int rows = std::max({left, right, 1});
    // The chain stops where there is no room left above.
    if (rows * h + kChainInputGap < y) {
      const int inputY = y - rows * h - kChainInputGap;
      const TProzess* input = GetInputProcess();
      if (input) input->FillTree(drawing, x, inputY, align, iterate);
      const TLirvoObject* product = GetInputProduct();
      if (dynamic_cast<const TGewinnung*>(this)) {
        // An extraction draws the raw material it takes as the box it comes from.
        if (product) {
          drawing.AddProcess(x, inputY, product, align);
          drawing.AddProduct(x, y - rows * h, 3, product, false, y, x);
        }
      } else if (input) {
        drawing.AddProduct(x, y - rows * h, 3, product, false, y, x);
        if (const TProzess* transport = GetInputTransportSystem(); transport && GetInputTransportLength() != 0)
          drawing.AddTransport(x, y - rows * h, transport);
      }
      // A vehicle's second fuel comes from the right, its third from the left,
      // one row above the box.
      if (const auto* vehicle = dynamic_cast<const TVerkehrsmittel*>(this)) {
        for (const auto& [slot, side] : {std::pair{2, +1}, std::pair{3, -1}}) {
          const TProzess* source = vehicle->GetFuelSource(slot);
          if (!source) continue;
          const int boxX = x + side * 100;
          drawing.AddProcess(boxX, y - h, source, side < 0 ? TQ6Align::xalRight : TQ6Align::xalLeft);
          drawing.AddProduct(boxX, y - h + 7, 3, vehicle->GetFuel(slot), false, y, x);
          drawing.AddTransport(boxX, y - h, vehicle->GetFuelTransport(slot));
        }
      }
    }
  }
  if (Has(iterate, TTreeIterate::tiOutput)) {
    int materials = 0;
    int others = 0;
    for (int c = 0; c < CountCredit(); ++c) {
      if (GetCreditProcess(c)) continue;
      const TLirvoObject* product = GetCreditProduct(c);
      const int at = dynamic_cast<const TMaterial*>(product) ? x - ++materials * h : x + ++others * h;
      drawing.AddProduct(at, y + 26, 3, product, false, y + 16, at);
    }
  }
}

void TTransport::FillTree(TChainDrawing& drawing, int x, int y, TQ6Align align, TSetTreeIterate iterate) const {
  TRealProzess::FillTree(drawing, x, y, align, iterate);
  if (!Has(iterate, TTreeIterate::tiAux)) return;
  const TProzess* motor = GetMotor();
  if (!motor) return;
  // The vehicle or compressor stands one row above on the right, drawn alone,
  // its product running into this box.
  motor->FillTree(drawing, x + 100, y - kChainRowSpacing, TQ6Align::xalLeft, {});
  drawing.AddProduct(x + 95, y - kChainRowSpacing + 7, 3, motor->GetErzeugnis(), false, y, x);
}

}  // namespace lirvo
