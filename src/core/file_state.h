/// What lies under a file's name at one moment: nothing, a regular file of
/// some bytes (their size and checksum), or something else; and, for a file
/// a program reads and later writes again, where it lies (device, inode, last
/// change), so that it can tell before it writes whether anyone replaced or
/// changed the file since.
#ifndef CORE_FILE_STATE_H
#define CORE_FILE_STATE_H

#include <cstdint>
#include <filesystem>
#include <string_view>

struct stat;

namespace lirvo {

/// What is under a name at one moment: nothing, a regular file (its size
/// and checksum), or something else (a folder, a FIFO, a device, a link that
/// leads nowhere, a file that cannot be read), which no later look can vouch
/// for.
struct TFileState {
  enum class TKind : std::uint8_t { None, File, Other };
  TKind Kind = TKind::None;
  std::uint64_t Size = 0;
  std::uint64_t Sum = 0;
  bool operator==(const TFileState&) const = default;
};

inline constexpr TFileState kOtherFileState{TFileState::TKind::Other, 0, 0};

/// The state of `file`, its bytes read once; a symbolic link counts as what
/// it leads to with `followLinks`, as something else without. Never waits
/// on a FIFO.
TFileState ReadFileState(const std::filesystem::path& file, bool followLinks);

/// A file as a program found it when it read it or wrote it: its state, and
/// the file system's identity of what lay there (device and inode) with its
/// length and last modification, links followed (all 0 for nothing; inode 0
/// for a file whose identity vouches for nothing, as it changed while it was
/// read: only its bytes count).
struct TFileRecord {
  TFileState State;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uint64_t Length = 0;
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;
};

/// What lies under `file` now (links followed), its bytes read once.
TFileRecord RecordFile(const std::filesystem::path& file);

/// The record of the regular file open as `fd` whose bytes `data` were just
/// read from it, from its start to its end: its state is that of these very
/// bytes, its identity that of the open file. `before` is the open file's
/// status taken before the read; when its size or last modification moved
/// meanwhile (someone wrote it while it was read), the identity is left
/// unknown.
TFileRecord RecordReadFile(int fd, const struct stat& before, std::string_view data);

/// `file` holds still what `record` found: nothing where there was nothing;
/// otherwise the same file, unmodified (device, inode, size and last
/// modification as recorded), or a file of the same bytes (size and
/// checksum). Something that was neither nothing nor a file is still so only
/// as the very same unmodified thing.
bool StillAsRecorded(const std::filesystem::path& file, const TFileRecord& record);

}  // namespace lirvo

#endif
