/// The version reader the process tests share: bytes in memory that claim the
/// format version of an old file, named like a process file.
#ifndef TESTS_PROCESSES_PROCESS_RECORD_READER_H
#define TESTS_PROCESSES_PROCESS_RECORD_READER_H

#include "core/model_test_support.h"

#include <cstdint>
#include <string>

namespace lirvo::processreadertest {

/// The model tests' reader, named "test.prz" unless told otherwise.
class TVersionReader : public modeltest::TVersionReader {
 public:
  TVersionReader(std::string data, std::int16_t version, std::string fileName = "test.prz")
      : modeltest::TVersionReader(std::move(data), version, std::move(fileName)) {}
};

}  // namespace lirvo::processreadertest

#endif
