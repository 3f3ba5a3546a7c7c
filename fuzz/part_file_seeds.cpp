// Writes the seed corpus of the part-file fuzz target into the folder given as
// the only argument (created when missing).
#include "fuzz_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  lirvo::fuzz::SetUpOnce();
  std::filesystem::path dir(argv[1]);
  std::filesystem::create_directories(dir);
  int written = 0;
  for (const auto& [name, bytes] : lirvo::fuzz::MakeSeeds()) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
      return 1;
    }
    ++written;
  }
  std::printf("%d seed files in %s\n", written, dir.c_str());
  return 0;
}
