#include "ui/framework/base/steady_clock.h"

#include <QElapsedTimer>

namespace lirvo {

std::int64_t SteadyMilliseconds() {
  static QElapsedTimer timer = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return timer.elapsed();
}

}  // namespace lirvo
