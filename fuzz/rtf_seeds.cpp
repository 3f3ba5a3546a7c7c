// Writes the seed corpus of the rich-text fuzz target into the folder given as
// the only argument (created when missing): comments as the formatting bars
// write them, and the damaged forms the reader must survive.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"plain", "Daten aus der Literatur"},
      {"formatted",
       "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Tahoma;}}\r\n"
       "{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\viewkind4\\uc1\r\n"
       "\\pard\\qc\\li360\\ri120\\fi-180 \\plain\\f1\\fs20\\cf1\\b\\i\\ul Gr\\'fc\\'dfe \\'80 \\u1046?\\par\r\n"
       "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}} \\plain Punkt\\tab Eins\\line x}"},
      {"surrogates", "{\\rtf1\\uc1 \\u-10179?\\u-8704? \\u55357?x\\u-9000?}"},
      {"unknown-words", "{\\rtf1{\\*\\generator Lirvo;}{\\stylesheet{\\s0 Normal;}}\\foo12 \\bar-3 Text}"},
      {"unbalanced", "{\\rtf1 {\\b fett}} } {{{ offen"},
      {"truncated-hex", "{\\rtf1 \\'8"},
      {"huge-numbers", "{\\rtf1\\fs99999999999999\\u99999999999\\li-99999999999 \\uc99999 x\\bin99999999 y}"},
      {"deep", std::string(300, '{') + "\\rtf1 tief" + std::string(300, '}')},
  };
  const std::filesystem::path dir(argv[1]);
  std::filesystem::create_directories(dir);
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
      return 1;
    }
  }
  std::printf("%zu seed files in %s\n", seeds.size(), dir.c_str());
  return 0;
}
