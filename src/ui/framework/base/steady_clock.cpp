#include "ui/framework/base/steady_clock.h"

#include <QElapsedTimer>

namespace lirvo {

std::int64_t SteadyMilliseconds() {
  // Started once and only read after: the one origin of the clock.
  static const QElapsedTimer timer = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return timer.elapsed();
}

}  // namespace lirvo
