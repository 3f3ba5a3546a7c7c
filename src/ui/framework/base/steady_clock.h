/// Milliseconds on the machine's monotonic clock, and the type by which tests
/// hand a clock of their own to what measures time between user actions.
#ifndef UI_FRAMEWORK_BASE_STEADY_CLOCK_H
#define UI_FRAMEWORK_BASE_STEADY_CLOCK_H

#include <cstdint>
#include <functional>

namespace lirvo {

/// Milliseconds on a monotonic clock.
using TMillisecondClock = std::function<std::int64_t()>;

/// Milliseconds since the first call, on the machine's monotonic clock.
std::int64_t SteadyMilliseconds();

}  // namespace lirvo

#endif
