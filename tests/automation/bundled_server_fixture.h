/// A test fixture that drives the automation server in-process on the
/// bundled project: a started shell with settings and data in a temporary
/// folder, the given user, and the project loaded before every test.
#ifndef TESTS_AUTOMATION_BUNDLED_SERVER_FIXTURE_H
#define TESTS_AUTOMATION_BUNDLED_SERVER_FIXTURE_H

#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "automation/member_table.h"
#include "core/context.h"
#include "core/guid.h"
#include "core/owners.h"
#include "core/settings.h"
#include "temp_folder.h"
#include "ui_framework/shell_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo::automation {

class TBundledServerTest : public testing::Test {
 protected:
  /// `user` is the settings' user id (by default the owner of the bundled data,
  /// so every write is the client's to make).
  explicit TBundledServerTest(const TGUID& user = SystemOwnerGUID) {
    FEnv.Set("XDG_CONFIG_HOME", (FFolder.Path() / "config").c_str());
    FEnv.Set("XDG_DATA_HOME", (FFolder.Path() / "data").c_str());
    FShell = std::make_unique<shelltest::TStartedShell>("de_DE.UTF-8", std::vector<std::string>{"--noreg"});
    Q6().Settings().SetUserId(user);
  }
  void SetUp() override {
    Value("LoadProject", {shelltest::BundledProject().string()});
    ASSERT_EQ(LastError(), ge_OK);
    Status();
  }

  TOutcome Call(std::string_view member, std::vector<TValue> args = {}) {
    const TMemberDescriptor* row = FindMember(member);
    if (!row) throw std::runtime_error("no member " + std::string(member));
    return FServer.Invoke(*row, std::move(args));
  }
  TValue Value(std::string_view member, std::vector<TValue> args = {}) {
    TOutcome outcome = Call(member, std::move(args));
    EXPECT_FALSE(outcome.Fault) << member << ": " << outcome.Fault->Message;
    return outcome.Result;
  }
  std::int32_t LastError() { return std::get<std::int32_t>(Value("GetLasterror")); }
  std::string Status() { return std::get<std::string>(Value("GetStatus")); }

  test::TTempFolder FFolder;
  shelltest::TScopedEnv FEnv;
  std::unique_ptr<shelltest::TStartedShell> FShell;
  TLirvoServer FServer;
};

}  // namespace lirvo::automation

#endif
