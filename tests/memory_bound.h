// Runs a piece of a test in a child process whose heap may grow by a stated
// number of bytes at most: a reader that would build more than that stops
// there (the child ends and says so) instead of taking the machine's memory.
// Under AddressSanitizer the allocator's own count of allocated bytes is
// watched at every allocation; without it the child's address space is
// limited, so that an allocation beyond it fails.
#ifndef TESTS_MEMORY_BOUND_H
#define TESTS_MEMORY_BOUND_H

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#define LIRVO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LIRVO_TEST_ASAN 1
#endif
#endif

#ifdef LIRVO_TEST_ASAN
extern "C" {
std::size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
}
#endif

namespace lirvo::test {

/// What a run within a memory bound gave.
struct TBoundedRun {
  std::string Failure;          ///< empty when the body found nothing wrong and the bound held
  std::uint64_t PeakGrowth = 0; ///< the most the heap grew by (allocated bytes; 0 where not counted)
};

namespace memory_bound_detail {

inline int gChannel = -1;
inline std::uint64_t gBase = 0, gLimit = 0, gPeak = 0;

// Takes a view: a report from the allocation hook must allocate nothing, or
// the hook would run again inside itself.
inline void Report(std::string_view text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(gChannel, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

#ifdef LIRVO_TEST_ASAN
inline void WatchAllocation(const volatile void*, std::size_t) {
  const std::uint64_t now = __sanitizer_get_current_allocated_bytes();
  if (now > gPeak) gPeak = now;
  if (now > gLimit) {
    char text[128];
    std::snprintf(text, sizeof text, "the heap grew by more than %llu bytes",
                  static_cast<unsigned long long>(gLimit - gBase));
    Report(std::string_view(text));
    ::_exit(0);
  }
}
inline void IgnoreFree(const volatile void*) {}
#endif

/// The size of this process's address space in bytes.
inline std::uint64_t AddressSpace() {
  std::ifstream status("/proc/self/status");
  std::string key;
  std::uint64_t kilobytes = 0;
  while (status >> key) {
    if (key == "VmSize:" && status >> kilobytes) return kilobytes * 1024;
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

}  // namespace memory_bound_detail

/// Runs `body` in a child process whose heap may grow by at most `bound`
/// bytes. `body` answers what went wrong, empty when nothing did.
inline TBoundedRun RunWithinMemory(std::uint64_t bound, const std::function<std::string()>& body) {
  namespace d = memory_bound_detail;
  int channel[2];
  if (::pipe(channel) != 0) return {std::string("pipe: ") + std::strerror(errno)};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    d::gChannel = channel[1];
    std::string failure;
#ifdef LIRVO_TEST_ASAN
    d::gBase = d::gPeak = __sanitizer_get_current_allocated_bytes();
    d::gLimit = d::gBase + bound;
    __sanitizer_install_malloc_and_free_hooks(d::WatchAllocation, d::IgnoreFree);
#else
    const rlimit limit{d::AddressSpace() + bound, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) failure = std::string("setrlimit: ") + std::strerror(errno);
#endif
    // Whatever happens, the child ends here: it never goes on with the test program.
    try {
      if (failure.empty()) failure = body();
    } catch (const std::bad_alloc&) {
      failure = "the heap would have grown by more than the bound";
    } catch (const std::exception& e) {
      failure = std::string("raised: ") + e.what();
    } catch (...) {
      failure = "raised";
    }
    d::Report(failure + '\n' + std::to_string(d::gPeak - d::gBase));
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  TBoundedRun run;
  const std::size_t newline = text.rfind('\n');
  if (newline == std::string::npos) {
    run.Failure = text.empty() ? "the child said nothing" : text;
  } else {
    run.Failure = text.substr(0, newline);
    run.PeakGrowth = std::stoull(text.substr(newline + 1));
  }
  if (!WIFEXITED(status)) run.Failure = "the child died: " + run.Failure;
  return run;
}

}  // namespace lirvo::test

#endif
