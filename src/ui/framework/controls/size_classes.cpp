/*
 * Holds one current capacity range for each size class and maps classes and supplier kinds to each
 * other and to units. The ranges live in the shared shell state, so a value set through one window
 * is what the next caller reads. Class 0 stands for "no range": reading it gives 0 to 1E99 and
 * writing to it does nothing.
 */
#include "ui/framework/controls/size_classes.h"

#include "core/unit_table.h"
#include "core/units.h"
#include "ui/framework/base/shell_state.h"

#include <array>

namespace lirvo {
namespace {

struct TRange {
  double From;
  double To;
};

constexpr double kOpenEnd = 1E99;

// Indexed by size class, so the order of the rows is fixed.
constexpr std::array<TRange, kSizeClassCount> kDefaults{{
    {0, kOpenEnd},  // no unit family: nothing is tested
    {0, 100000},    // MW
    {0, 1E9},       // t/h
    {0, 1E9},       // km/a
    {0, 1E15},      // currency
    {0, 0.01},      // MW, primary energy extraction
    {0, 1000},      // t/h, primary product extraction
}};

/// The limits of the size classes, from the defaults on.
struct TSizeClassRanges {
  std::array<TRange, kSizeClassCount> Ranges = kDefaults;
};

// Returns a reference into the shared state, so the setters and the reset change it in place.
std::array<TRange, kSizeClassCount>& Ranges() { return ShellState<TSizeClassRanges>().Ranges; }

// Guards each subscript below: 1 to 6 pass, while 0, negative numbers and 7 do not.
bool Stored(int sizeClass) { return sizeClass >= 1 && sizeClass < kSizeClassCount; }

}  // namespace

TPhysEinheit* SizeClassUnit(int sizeClass) {
  switch (sizeClass) {
    case 1:
    case 5: return &UnitPower();
    case 2:
    case 6: return &UnitMassPower();
    case 3: return &UnitTransportPower();
    case 4: return &UnitCurrency();
    default: return nullptr;
  }
}

int SizeClassOfKind(TSelProcess kind) {
  switch (kind) {
    case TSelProcess::spcMaterial:
    case TSelProcess::spcResiduals: return 2;
    case TSelProcess::spcPerson:
    case TSelProcess::spcGoods: return 3;
    case TSelProcess::spcMatOrEnergy: return 0;
    case TSelProcess::spcMoney: return 4;
    // Kinds without a case, such as spcEnergy and spcFuel, count as class 1.
    default: return 1;
  }
}

double GetSizeFrom(int sizeClass) { return Stored(sizeClass) ? Ranges()[sizeClass].From : 0; }
double GetSizeTo(int sizeClass) { return Stored(sizeClass) ? Ranges()[sizeClass].To : kOpenEnd; }

void SetSizeFrom(int sizeClass, double value) {
  if (Stored(sizeClass)) Ranges()[sizeClass].From = value;
}

void SetSizeTo(int sizeClass, double value) {
  if (Stored(sizeClass)) Ranges()[sizeClass].To = value;
}

void ResetSizeRanges() { Ranges() = kDefaults; }

}  // namespace lirvo
