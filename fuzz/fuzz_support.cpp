#include "fuzz_support.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/part_file.h"
#include "core/ui_services.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace lirvo::fuzz {

namespace {

/// A progress window nobody sees; never cancelled.
class TQuietProgress : public IProgress {
 public:
  void SetMessage(const std::string&, bool) override {}
  void SetMaxCounter(int) override {}
  void SetItem(int) override {}
  void IncCounter() override {}
  void IncPosition() override {}
  void ResetPosition() override {}
  bool Cancelled() const override { return false; }
};

/// Drops every message and gives the safe answer, so that millions of inputs
/// collect nothing.
class TQuietUI : public IUserInterface {
 public:
  void ShowMessage(const std::string&, TMsgKind) override {}
  TMsgResult Ask(const std::string&, TMsgButtons buttons, TMsgKind) override { return SafeAnswer(buttons); }
  std::unique_ptr<IProgress> CreateProgressWindow(const std::string&, int, bool) override {
    return std::make_unique<TQuietProgress>();
  }
};

/// A reader over the body of a part file that answers the header's version,
/// so one opened file can be handed to several readers.
class TBodyReader : public TQ6BinaryReader {
 public:
  TBodyReader(std::string body, std::string fileName, std::int16_t version)
      : TQ6BinaryReader(std::move(body), std::move(fileName)), FVersion(version) {}
  std::int16_t Version() const override { return FVersion; }

 private:
  std::int16_t FVersion;
};

struct TFuzzState {
  std::unique_ptr<TScopedContext> Context;
  TQuietUI UI;
  std::filesystem::path Folder;
  std::filesystem::path File;
};

TFuzzState& State() {
  static TFuzzState state;
  return state;
}

void WriteInputFile(const std::filesystem::path& file, std::string_view bytes) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

/// Walks the body with the binary reader's primitives, each chosen by the next
/// byte, until the data ends.
void ReadPrimitives(TQ6BinaryReader& reader) {
  while (!reader.ReadPastEnd() && reader.Remaining() > 0) {
    switch (reader.ReadByte() % 12) {
      case 0: reader.ReadBoolean(); break;
      case 1: reader.ReadWord(); break;
      case 2: reader.ReadInt8(); break;
      case 3: reader.ReadInt16(); break;
      case 4: reader.ReadInt32(); break;
      case 5: reader.ReadDouble(); break;
      case 6: reader.ReadShortString(); break;
      case 7: reader.ReadAnsiString(); break;
      case 8: reader.ReadString(); break;
      case 9: reader.ReadGUID(); break;
      case 10: reader.ReadTag(); break;
      default: {
        char buffer[7];
        reader.Read(buffer, sizeof buffer);
      }
    }
  }
}

/// One reader of the body: a name for messages and the routine.
struct TBodyRead {
  const char* Name;
  std::function<void(TQ6BinaryReader&)> Run;
};

const std::vector<TBodyRead>& BodyReads() {
  static const std::vector<TBodyRead> reads = {
      {"primitives", ReadPrimitives},
  };
  return reads;
}

/// Runs `read`; the program's own exceptions are the expected end of bad data.
template <typename F>
void Expecting(F&& read) {
  try {
    read();
  } catch (const EQ6Error&) {
  } catch (const EAbort&) {
  } catch (const ERangeError&) {
  } catch (const EConvertError&) {
  }
}

/// Header plus body, for seeds.
std::string PartFile(int version, const std::string& body) {
  return MakeFileHeader(version, "fuzz seed") + body;
}

}  // namespace

void SetUpOnce() {
  TFuzzState& state = State();
  if (state.Context) return;
  state.Context = std::make_unique<TScopedContext>();
  Q6().SetUI(&state.UI);
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "lirvo-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  state.Folder = pattern;
  state.File = state.Folder / "input.q6x";
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(State().Folder, ignored);
    State().Context.reset();
  });
}

void ReadPartFile(std::string_view bytes) {
  TFuzzState& state = State();
  WriteInputFile(state.File, bytes);
  std::unique_ptr<TQ6BinaryFileReader> file;
  Expecting([&] { file = TQ6BinaryFileReader::Open(state.File); });
  if (!file) return;
  std::string body(bytes.substr(kQ6FileHeaderSize));
  for (const TBodyRead& read : BodyReads()) {
    TBodyReader reader(body, file->FileName(), file->Version());
    Expecting([&] { read.Run(reader); });
  }
}

std::vector<std::pair<std::string, std::string>> MakeSeeds() {
  std::vector<std::pair<std::string, std::string>> seeds;
  TQ6MemoryBinaryWriter writer;
  writer.WriteInt16(21191);
  writer.WriteDouble(1.5);
  writer.WriteShortString("seed");
  seeds.emplace_back("primitives-243", PartFile(243, writer.Data()));
  seeds.emplace_back("empty-130", PartFile(130, ""));
  return seeds;
}

}  // namespace lirvo::fuzz
