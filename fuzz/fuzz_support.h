/// Shared by the part-file fuzz target and its seed writer: the set-up of the
/// model classes, the readers a part file is fed to, and the seed files.
#ifndef FUZZ_FUZZ_SUPPORT_H
#define FUZZ_FUZZ_SUPPORT_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lirvo::fuzz {

/// Installs a quiet user interface, a test context and the class registrations
/// the readers need; later calls do nothing.
void SetUpOnce();

/// Reads `bytes` as a part file (256-byte header and body) with every reader
/// the target covers: as a collection part file of any registered model
/// class, as the location part file, as the owner file, as each kind of link
/// list, and put into the bundled project (loaded or imported, then repaired
/// as loading does).
/// Whatever was read must write bytes that read back to the same bytes. Bad
/// data ends each reader with the program's own exceptions, which are the
/// expected outcome and swallowed here; anything else (a crash, a sanitizer
/// report, a foreign exception, a broken round trip) is a finding.
void ReadPartFile(std::string_view bytes);

/// Small valid part files: one per reader and format version of the link
/// lists, one per registered collection and object class, a location tree,
/// the bundled project's part files (also with GUIDs held twice, and under
/// older headers) and the default owner file:
/// (file name, bytes).
std::vector<std::pair<std::string, std::string>> MakeSeeds();

}  // namespace lirvo::fuzz

#endif
