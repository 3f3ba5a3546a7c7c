// Every test-support header of the subsystems in one file: each keeps its
// helpers in a namespace of its own, so that a test can use several of them
// without clashes.
#include "core/link_test_doubles.h"
#include "core/model_test_support.h"
#include "processes/conversion_test_support.h"
#include "processes/process_record_reader.h"
#include "processes/process_test_support.h"
#include "processes/real_process_test_support.h"
#include "processes/transport_test_support.h"
#include "project/project_test_support.h"
#include "project/result_test_support.h"
#include "project/scenario_test_support.h"
#include "refdata/fuel_test_support.h"
#include "refdata/object_records.h"
#include "refdata/product_test_support.h"

#include <gtest/gtest.h>

namespace lirvo {
namespace {

TEST(TestSupport, HeadersOfAllSubsystemsGoTogether) {
  // Helpers of the same name stay apart.
  EXPECT_EQ(modeltest::TVersionReader("", 230).FileName(), "test.dat");
  EXPECT_EQ(processreadertest::TVersionReader("", 230).FileName(), "test.prz");
}

}  // namespace
}  // namespace lirvo
