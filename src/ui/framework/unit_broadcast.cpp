#include "ui/framework/unit_broadcast.h"

namespace lirvo {

TUnitBroadcast& UnitBroadcast() {
  static TUnitBroadcast hub;
  return hub;
}

}  // namespace lirvo
