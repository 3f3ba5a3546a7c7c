/// The preview of EcoSpold 01 files of any origin: per dataset, which inputs,
/// air emissions, outputs and co-products its flow data holds.
#ifndef EXCHANGE_ECOSPOLD_SPOLD_PREVIEW_H
#define EXCHANGE_ECOSPOLD_SPOLD_PREVIEW_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lirvo {

/// The largest file the preview reads; datasets are far smaller.
inline constexpr std::uintmax_t kMaxSpoldFileSize = 64u * 1024u * 1024u;
/// The deepest element nesting the preview accepts; a dataset needs six levels.
inline constexpr int kMaxSpoldDepth = 64;

/// What the preview of one file shows, in order: a message per dataset, with
/// the messages about outputs of unknown groups before it.
struct TSpoldPreview {
  std::vector<std::string> Messages;
  /// True when the file held an "ecoSpold" element with at least one dataset.
  bool Valid = false;
};

/// Reads `file` and builds its preview. Refused with EQ6Error naming the
/// file: anything but a regular file, a file larger than kMaxSpoldFileSize,
/// XML that does not parse, a document type declaration (its entities are
/// never expanded), elements nested deeper than kMaxSpoldDepth.
TSpoldPreview ReadSpoldPreview(const std::filesystem::path& file);

/// Reads `file` and shows its preview through the user interface: each
/// message of the preview, or the file name and "is not a valid EcoSpold
/// file" when it holds no dataset. Errors of ReadSpoldPreview pass on.
void PreviewEcoSpoldFile(const std::filesystem::path& file);

/// The process list's command: lets the user choose one or more files, makes
/// sure the placeholders of unknown suppliers exist (EnsureUnknownSources)
/// and previews each; the first file that cannot be read is reported and
/// ends it.
void PreviewEcoSpoldFiles();

}  // namespace lirvo

#endif
