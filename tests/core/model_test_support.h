/// Helpers shared by the tests of model objects, links and collections.
#ifndef TESTS_CORE_MODEL_TEST_SUPPORT_H
#define TESTS_CORE_MODEL_TEST_SUPPORT_H

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/guid.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/part_file.h"
#include "core/ui_services.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::modeltest {

/// A reader over bytes in memory that claims the format version of an old
/// file, named "test.dat" unless told otherwise.
class TVersionReader : public TQ6VersionedReader {
 public:
  TVersionReader(std::string data, std::int16_t version, std::string fileName = "test.dat")
      : TQ6VersionedReader(std::move(data), version, std::move(fileName)) {}
};

inline THeadlessUI& Headless() { return dynamic_cast<THeadlessUI&>(Q6().UI()); }

/// The record `object` writes with its Store (a model object's without class
/// tag, a link's).
template <typename T>
std::string StoredRecord(const T& object) {
  TQ6MemoryBinaryWriter writer;
  object.Store(writer);
  return writer.Data();
}

/// The bytes a writer puts down for `guid`.
inline std::string GUIDBytes(const TGUID& guid) {
  TQ6MemoryBinaryWriter writer;
  writer.WriteGUID(guid);
  return writer.Data();
}

/// The bytes a writer puts down for `values`, one Double each.
inline std::string Doubles(std::initializer_list<double> values) {
  TQ6MemoryBinaryWriter writer;
  for (double v : values) writer.WriteDouble(v);
  return writer.Data();
}

/// The bytes of a hex text (spaces allowed).
inline std::string FromHex(const std::string& hex) {
  std::string out, digits;
  for (char c : hex)
    if (c != ' ') digits += c;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  return out;
}

inline std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

/// A GUID {KKKKKKKK-0000-0000-0000-00000000000N} for test objects.
inline TGUID TestGUID(std::uint32_t kind, std::uint8_t n) {
  TGUID g;
  g.D1 = kind;
  g.D4[7] = n;
  return g;
}

/// A new object of class T (a model object by default) with initial values,
/// named `dom` / `eng` (empty: `dom`), locale 1031, and `guid` unless that is
/// null (then the GUID it made itself); ready to be added to a collection.
template <typename T = TLirvoObject>
std::unique_ptr<T> MakeObject(const std::string& dom, const TGUID& guid = {}, const std::string& eng = {}) {
  auto object = std::make_unique<T>();
  object->FinishCreation();
  if (!guid.IsNull()) object->SetGUID(guid);
  object->SetDomName(dom);
  object->SetEngName(eng.empty() ? dom : eng);
  object->SetLocale(1031);
  return object;
}

/// A new T loaded from `bytes` as a file `fileName` of `version` holds them,
/// then finished; `consumedAll` (may be null) tells whether the whole record
/// was read and nothing past its end.
template <typename T>
std::unique_ptr<T> LoadAt(const std::string& bytes, int version, bool* consumedAll = nullptr,
                          const std::string& fileName = "test.dat") {
  TVersionReader reader(bytes, static_cast<std::int16_t>(version), fileName);
  auto object = std::make_unique<T>();
  object->Load(reader);
  object->FinishLoading();
  if (consumedAll) *consumedAll = reader.Remaining() == 0 && !reader.ReadPastEnd();
  return object;
}

/// A new T loaded from `bytes` as a file `fileName` of `version` holds them,
/// then finished; `left` (may be null) receives the number of bytes not read.
template <typename T>
std::unique_ptr<T> LoadRecordAt(const std::string& bytes, int version, const std::string& fileName,
                                std::size_t* left = nullptr) {
  TVersionReader reader(bytes, static_cast<std::int16_t>(version), fileName);
  auto object = std::make_unique<T>();
  object->Load(reader);
  object->FinishLoading();
  if (left) *left = reader.Remaining();
  return object;
}

/// A user interface that notes every change of the busy state and the state
/// at every ProcessMessages; `FailAtMessage` (1-based, 0: never) makes that
/// ProcessMessages throw, as an error in the middle of a long operation would.
class TBusyWatcher : public THeadlessUI {
 public:
  void SetBusy(bool busy) override {
    Busy = busy;
    Changes.push_back(busy);
  }
  void ProcessMessages() override {
    BusyAtMessages.push_back(Busy);
    if (static_cast<int>(BusyAtMessages.size()) == FailAtMessage) throw EQ6Error("interrupted");
  }
  /// Forgets what it noted (the busy state itself stays).
  void Restart() {
    Changes.clear();
    BusyAtMessages.clear();
  }
  /// Busy at every ProcessMessages, of which there was at least one.
  bool BusyAtEveryMessage() const {
    return !BusyAtMessages.empty() && std::find(BusyAtMessages.begin(), BusyAtMessages.end(), false) ==
                                          BusyAtMessages.end();
  }
  bool Busy = false;
  std::vector<bool> Changes;
  std::vector<bool> BusyAtMessages;
  int FailAtMessage = 0;
};

/// A project base name the test chooses, in place of the project layer's.
class TFixedBaseName final : public IProjectBaseName {
 public:
  explicit TFixedBaseName(std::string base) : FBase(std::move(base)) {}
  std::string ProjectBaseName() const override { return FBase; }

 private:
  std::string FBase;
};

/// The project base name read from a string the test keeps (and may change)
/// while the test runs.
class TBaseNameOf final : public IProjectBaseName {
 public:
  explicit TBaseNameOf(const std::string& base) : FBase(base) {}
  std::string ProjectBaseName() const override { return FBase; }

 private:
  const std::string& FBase;
};

/// Names the part files of the current context after `base` (empty: no project).
inline void UseProjectBaseName(std::string base) {
  InstallProjectBaseName(std::make_unique<TFixedBaseName>(std::move(base)));
}

}  // namespace lirvo::modeltest

#endif
