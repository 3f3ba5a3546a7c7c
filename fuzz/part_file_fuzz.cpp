// libFuzzer entry point: every input is one part file.
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  lirvo::fuzz::SetUpOnce();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lirvo::fuzz::ReadPartFile({reinterpret_cast<const char*>(data), size});
  return 0;
}
