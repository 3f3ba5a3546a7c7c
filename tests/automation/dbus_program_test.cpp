// The server on a session bus of the test's own: the built program started
// as a separate process and driven through QDBusInterface as another
// program would, its results compared with the model's own for the same
// project; and calls that arrive while a long operation holds the program.
#include "automation/dbus_service.h"
#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "child_program.h"
#include "core/context.h"
#include "core/guid.h"
#include "core/owners.h"
#include "processes/emission_results.h"
#include "project/balance.h"
#include "project/generic_scenario.h"
#include "project/project_io.h"
#include "project/scenario_collection.h"
#include "temp_folder.h"
#include "ui_framework/shell_test_support.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <utility>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

namespace lirvo::automation {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;

constexpr int kStartSeconds = 90;  // a sanitized program starts slowly

QString UniqueBusName(const char* purpose) {
  return QStringLiteral("de.sarnwerk.Lirvo.%1.p%2").arg(QLatin1String(purpose)).arg(::getpid());
}

/// Waits, letting events run, until `done` or `seconds` passed.
template <typename F>
bool WaitFor(F done, int seconds) {
  return QTest::qWaitFor(done, seconds * 1000);
}

/// The program started as an automation server owning `busName`.
class TServerProgram : public test::TChildProgram {
 public:
  /// What becomes of the program's standard error: the test's, or kept to be read.
  enum class TErrors { Forwarded, Kept };
  /// `inChild` runs in the new process before the program starts (TChildProgram).
  explicit TServerProgram(const QString& busName, TErrors errors = TErrors::Forwarded,
                          const std::function<void()>& inChild = {})
      : TChildProgram({QStringLiteral("--automation"), QStringLiteral("--bus-name=") + busName},
                      errors == TErrors::Kept ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel,
                      QStringLiteral("offscreen"), inChild) {}
};

/// A client connection of its own, which leaves the bus when it goes. It
/// calls through a QDBusInterface, as other Qt programs do, or, for a server
/// in this very process (which could not answer the interface's blocking
/// look at the object), through plain messages.
class TClient {
 public:
  enum class TVia { Interface, Messages };
  TClient(const QString& connectionName, const QString& busName, TVia via = TVia::Interface)
      : FName(connectionName),
        FBusName(busName),
        FConnection(std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))) {
    if (via == TVia::Interface) {
      FInterface = std::make_unique<QDBusInterface>(busName, QString::fromLatin1(kObjectPath),
                                                    QString::fromLatin1(kInterfaceName), *FConnection);
      FInterface->setTimeout(60000);
    }
  }
  ~TClient() { Leave(); }
  TClient(const TClient&) = delete;
  TClient& operator=(const TClient&) = delete;

  /// Calls `member`; the reply, error or not. A server in another program
  /// (through the interface) is waited for plainly, at most a minute; for a
  /// server in this process events go on meanwhile, so that it answers.
  QDBusMessage Call(const QString& member, const QVariantList& args = {}) {
    if (FInterface) return FInterface->callWithArgumentList(QDBus::Block, member, args);
    return FConnection->call(Message(member, args), QDBus::BlockWithGui);
  }
  /// Calls `member` without waiting for the reply.
  QDBusPendingCall Send(const QString& member, const QVariantList& args = {}) {
    if (FInterface) return FInterface->asyncCallWithArgumentList(member, args);
    return FConnection->asyncCall(Message(member, args));
  }
  /// The answer of a call that must succeed (an invalid variant for none).
  QVariant Value(const QString& member, const QVariantList& args = {}) {
    const QDBusMessage reply = Call(member, args);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << member.toStdString() << ": "
                                                        << reply.errorMessage().toStdString();
    return reply.arguments().value(0);
  }
  int LastError() { return Value(QStringLiteral("GetLasterror")).toInt(); }
  /// The object's introspection document; empty when the call failed.
  QString Introspect() const {
    const QDBusMessage reply = FConnection->call(QDBusMessage::createMethodCall(
        FBusName, QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect")));
    return reply.arguments().value(0).toString();
  }
  /// Closes the connection: the bus tells everyone the client left.
  void Leave() {
    if (!FConnection) return;
    // The connection closes with its last reference.
    FInterface.reset();
    FConnection.reset();
    QDBusConnection::disconnectFromBus(FName);
  }

 private:
  QDBusMessage Message(const QString& member, const QVariantList& args) const {
    QDBusMessage message = QDBusMessage::createMethodCall(FBusName, QString::fromLatin1(kObjectPath),
                                                          QString::fromLatin1(kInterfaceName), member);
    message.setArguments(args);
    return message;
  }

  QString FName;
  QString FBusName;
  std::unique_ptr<QDBusConnection> FConnection;
  std::unique_ptr<QDBusInterface> FInterface;
};

bool NameOwned(const QString& busName) {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(busName).value();
}

/// What the model computes for the bundled project with scenario 0 current
/// and the first demand of option 3 set to `demand`: CO2 and CO2 equivalent
/// of options 1 to 3.
std::map<std::pair<int, int>, double> ModelResults(double demand) {
  TStartedShell shell("de_DE.UTF-8", {"--noreg"});
  EXPECT_TRUE(LoadProject(BundledProject().string(), true));
  auto& scenarios = *dynamic_cast<TScenarioCollection*>(Q6().ProjectCollections.Get(TCollectionSlot::Scenarios));
  scenarios.SetActObject(scenarios.Scenario(0));
  dynamic_cast<TLirvoScenario&>(*scenarios.Scenario(0)).GenericOption(3)->SetDemand(TLirvoDemand::gdEnergy, 0, demand);
  EXPECT_TRUE(CalcBalance());
  std::map<std::pair<int, int>, double> results;
  for (int opt = 1; opt <= 3; ++opt)
    for (int ei : {ei_CO2, ei_Equ})
      results[{opt, ei}] = EmissionResults("test").At(ei, 1).GetValue(TScope::sc_Total, opt);
  return results;
}

TEST(AutomationProgram, AnotherProgramComputesWhatTheModelComputes) {
  const QString busName = UniqueBusName("Program");
  TServerProgram program(busName);
  ASSERT_TRUE(WaitFor([&] { return NameOwned(busName) || program.Process().state() == QProcess::NotRunning; },
                      kStartSeconds));
  ASSERT_TRUE(NameOwned(busName)) << "the program ended before owning its name";

  TClient client(QStringLiteral("client"), busName);
  // Other programs find the members by introspection.
  const QString document = client.Introspect();
  EXPECT_TRUE(document.contains(QStringLiteral("<interface name=\"de.sarnwerk.Lirvo.Server1\">"))) << document.toStdString();
  EXPECT_TRUE(document.contains(QStringLiteral("<method name=\"EmissionResult\">")));
  const QString bundled = QString::fromStdString(BundledProject().string());
  client.Value(QStringLiteral("LoadProject"), {bundled});
  // The code once, then no code.
  EXPECT_EQ(client.LastError(), ge_OK);
  client.Value(QStringLiteral("SetActScenario"), {1});
  EXPECT_EQ(client.LastError(), ge_OK);
  client.Value(QStringLiteral("LoadProject"), {bundled + QStringLiteral(".missing")});
  EXPECT_EQ(client.LastError(), ge_FileNotFound);
  EXPECT_EQ(client.LastError(), ge_OK);

  client.Value(QStringLiteral("LoadProject"), {bundled});
  const int count = client.Value(QStringLiteral("GetCountScenarios")).toInt();
  ASSERT_GE(count, 2);
  client.Value(QStringLiteral("SetActScenario"), {0});
  EXPECT_EQ(client.LastError(), ge_OK);
  // One past the last: refused, the previous scenario stays.
  client.Value(QStringLiteral("SetActScenario"), {count});
  EXPECT_EQ(client.LastError(), ge_IndexOutOfRange);
  EXPECT_EQ(client.Value(QStringLiteral("GetActScenario")).toInt(), 0);

  constexpr double kDemand = 0.5;
  client.Value(QStringLiteral("SetDemand"), {3, int{gdt_Energy}, 0, kDemand});
  EXPECT_EQ(client.LastError(), ge_OK);
  EXPECT_EQ(client.Value(QStringLiteral("GetDemand"), {3, int{gdt_Energy}, 0}).toDouble(), kDemand);
  EXPECT_TRUE(client.Value(QStringLiteral("Recalc")).toBool());
  EXPECT_EQ(client.LastError(), ge_OK);

  const auto expected = ModelResults(kDemand);
  for (const auto& [key, value] : expected) {
    const auto [opt, ei] = key;
    SCOPED_TRACE(testing::Message() << "option " << opt << ", emission " << ei);
    EXPECT_GT(value, 0);
    EXPECT_DOUBLE_EQ(client.Value(QStringLiteral("EmissionResult"), {opt, ei}).toDouble(), value);
  }

  // An option number outside 1..20: the call fails with the range check.
  const QDBusMessage failed = client.Call(QStringLiteral("GetOptionName"), {21});
  EXPECT_EQ(failed.type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(failed.errorName(), QLatin1String(kErrorRangeCheck));
  // Arguments of the wrong types never reach a member.
  const QDBusMessage mistyped = client.Call(QStringLiteral("GetOptionName"), {QStringLiteral("1")});
  EXPECT_EQ(mistyped.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));

  // The last client leaves the bus: the program ends by itself, without
  // asking about the changed demand.
  client.Leave();
  ASSERT_TRUE(program.Process().waitForFinished(60000)) << "the program still runs";
  EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.Process().exitCode(), 0);
  EXPECT_FALSE(NameOwned(busName));
}

TEST(AutomationProgram, AStopSignalEndsAServerWithUnsavedChangesAndNamesWhatIsDropped) {
  const QString bundled = QString::fromStdString(BundledProject().string());
  for (const auto& [signal, name] :
       {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}, std::pair{SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(name);
    const QString busName = UniqueBusName("Stop");
    TServerProgram program(busName, TServerProgram::TErrors::Kept);
    ASSERT_TRUE(WaitFor([&] { return NameOwned(busName) || program.Process().state() == QProcess::NotRunning; },
                        kStartSeconds));
    ASSERT_TRUE(NameOwned(busName)) << program.Process().readAllStandardError().toStdString();
    // A client that stays (the program would end by itself once every client left).
    TClient client(QStringLiteral("stays"), busName);
    client.Value(QStringLiteral("LoadProject"), {bundled});
    ASSERT_EQ(client.LastError(), ge_OK);
    // One change through gdbus, a client that is not ours.
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), busName,
                 QStringLiteral("--object-path"), QString::fromLatin1(kObjectPath), QStringLiteral("--method"),
                 QString::fromLatin1(kInterfaceName) + QStringLiteral(".SetProcessName"), QStringLiteral("0"),
                 QStringLiteral("Geändert")});
    ASSERT_TRUE(gdbus.waitForFinished(60000));
    ASSERT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
    ASSERT_EQ(client.LastError(), ge_OK);

    ASSERT_EQ(::kill(static_cast<pid_t>(program.Process().processId()), signal), 0);
    // Ends within seconds instead of spinning on the request it never takes.
    ASSERT_TRUE(program.Process().waitForFinished(15000)) << "the program still runs after " << name;
    EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.Process().exitCode(), 0);
    const std::string errors = program.Process().readAllStandardError().toStdString();
    EXPECT_NE(errors.find(std::string("lirvo: ") + name + ": the unsaved changes of "), std::string::npos) << errors;
    EXPECT_NE(errors.find("standard are dropped"), std::string::npos) << errors;
  }
}

// A program started to outlive its terminal (as nohup starts it) keeps
// ignoring the hang-up: it serves on with its changes; a stop request still ends it.
TEST(AutomationProgram, AHangUpTheProgramWasStartedToIgnoreLeavesItServing) {
  const QString busName = UniqueBusName("NoHangUp");
  TServerProgram program(busName, TServerProgram::TErrors::Kept, [] { ::signal(SIGHUP, SIG_IGN); });
  ASSERT_TRUE(WaitFor([&] { return NameOwned(busName) || program.Process().state() == QProcess::NotRunning; },
                      kStartSeconds));
  ASSERT_TRUE(NameOwned(busName)) << program.Process().readAllStandardError().toStdString();
  TClient client(QStringLiteral("stays"), busName);
  client.Value(QStringLiteral("LoadProject"), {QString::fromStdString(BundledProject().string())});
  ASSERT_EQ(client.LastError(), ge_OK);
  client.Value(QStringLiteral("SetProcessName"), {0, QStringLiteral("Geändert")});
  ASSERT_EQ(client.LastError(), ge_OK);

  ASSERT_EQ(::kill(static_cast<pid_t>(program.Process().processId()), SIGHUP), 0);
  // Calls made after the signal are answered: it was not taken as a request.
  for (int call = 0; call < 3; ++call) EXPECT_GT(client.Value(QStringLiteral("GetCountProcesses")).toInt(), 0);
  EXPECT_EQ(program.Process().state(), QProcess::Running);

  ASSERT_EQ(::kill(static_cast<pid_t>(program.Process().processId()), SIGTERM), 0);
  ASSERT_TRUE(program.Process().waitForFinished(15000)) << "the program still runs after SIGTERM";
  EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
  const std::string errors = program.Process().readAllStandardError().toStdString();
  EXPECT_EQ(errors.find("SIGHUP"), std::string::npos) << errors;
  EXPECT_NE(errors.find("lirvo: SIGTERM: the unsaved changes of "), std::string::npos) << errors;
}

/// The bytes of every part file of the project `base` in `folder` (not its lock).
std::map<std::string, std::string> PartBytes(const std::filesystem::path& folder, const std::string& base) {
  std::map<std::string, std::string> parts;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().stem() != base || entry.path().extension() == kLockFileExt) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    parts[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return parts;
}

/// Copies the part files of the bundled project into `folder`; answers its products file.
QString CopyBundledInto(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(BundledProject().parent_path()))
    if (entry.is_regular_file() && entry.path().stem() == "standard")
      std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
  return QString::fromStdString((folder / "standard.prd").string());
}

/// The program `program`, serving as `name`, opens `project` for writing,
/// names process 0 `processName`, saves and ends when its client leaves.
void AnotherProgramRenamesAndSaves(const QString& name, TServerProgram& program, const QString& project,
                                   const QString& processName) {
  {
    TClient client(QStringLiteral("client-b"), name);
    client.Value(QStringLiteral("LoadProject"), {project});
    ASSERT_EQ(client.LastError(), ge_OK);
    client.Value(QStringLiteral("SetProcessName"), {0, processName});
    ASSERT_EQ(client.LastError(), ge_OK);
    client.Value(QStringLiteral("SaveProject"));
    ASSERT_EQ(client.LastError(), ge_OK);
  }
  ASSERT_TRUE(program.Process().waitForFinished(60000)) << "B still runs after its last client left";
  EXPECT_EQ(program.Process().exitCode(), 0);
}

TEST(AutomationProgram, AProjectOpenedReadOnlyIsNotSavedOverWhatAnotherProgramSavedSince) {
  // A copy of the bundled project, with a FIFO under the name of its lock.
  test::TTempFolder folder;
  const QString project = CopyBundledInto(folder.Path());
  const std::filesystem::path lock = folder.Path() / (std::string("standard") + kLockFileExt);
  ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);

  const QString nameA = UniqueBusName("ReadOnlyA");
  const QString nameB = UniqueBusName("WriterB");
  TServerProgram a(nameA);
  TServerProgram b(nameB);
  const auto started = [](const QString& name, TServerProgram& program) {
    return NameOwned(name) || program.Process().state() == QProcess::NotRunning;
  };
  ASSERT_TRUE(WaitFor([&] { return started(nameA, a) && started(nameB, b); }, kStartSeconds));
  ASSERT_TRUE(NameOwned(nameA) && NameOwned(nameB)) << "a program ended before owning its name";

  // A opens the project: read-only, no lock to be had.
  TClient clientA(QStringLiteral("client-a"), nameA);
  clientA.Value(QStringLiteral("LoadProject"), {project});
  EXPECT_EQ(clientA.LastError(), ge_ProjectInUse);
  const std::string loadStatus = clientA.Value(QStringLiteral("GetStatus")).toString().toStdString();
  EXPECT_NE(loadStatus.find("Loaded read-only: "), std::string::npos) << loadStatus;
  EXPECT_NE(loadStatus.find(lock.string()), std::string::npos) << loadStatus;

  // The FIFO goes; B opens the project, changes process 0, saves and ends.
  std::filesystem::remove(lock);
  ASSERT_NO_FATAL_FAILURE(AnotherProgramRenamesAndSaves(nameB, b, project, QStringLiteral("saved by B")));
  const auto savedByB = PartBytes(folder.Path(), "standard");

  // A changes process 0 and saves: refused with the reason, as for a project another program holds.
  clientA.Value(QStringLiteral("SetProcessName"), {0, QStringLiteral("changed by A")});
  ASSERT_EQ(clientA.LastError(), ge_OK);
  const QDBusMessage refused = clientA.Call(QStringLiteral("SaveProject"));
  EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage) << "A saved over B's work";
  EXPECT_EQ(refused.errorName().toStdString(), kErrorFile);
  EXPECT_NE(refused.errorMessage().toStdString().find(lock.string()), std::string::npos)
      << refused.errorMessage().toStdString();
  EXPECT_EQ(clientA.LastError(), ge_ProjectInUse);
  EXPECT_TRUE(PartBytes(folder.Path(), "standard") == savedByB) << "A wrote the project's files";

  // B's work is what A reads when it opens the project again, now for writing.
  clientA.Value(QStringLiteral("LoadProject"), {project});
  EXPECT_EQ(clientA.LastError(), ge_OK);
  EXPECT_EQ(clientA.Value(QStringLiteral("GetProcessName"), {0}).toString().toStdString(), "saved by B");
}

TEST(AutomationProgram, ASaveOverWhatAnotherProgramSavedAfterTheLockWasRemovedIsRefusedNamingTheFile) {
  test::TTempFolder folder;
  const QString project = CopyBundledInto(folder.Path());
  const std::filesystem::path lock = folder.Path() / (std::string("standard") + kLockFileExt);
  const std::filesystem::path products = folder.Path() / "standard.prd";
  const QString nameA = UniqueBusName("WriterA");
  const QString nameB = UniqueBusName("WriterB");
  TServerProgram a(nameA);
  TServerProgram b(nameB);
  const auto started = [](const QString& name, TServerProgram& program) {
    return NameOwned(name) || program.Process().state() == QProcess::NotRunning;
  };
  ASSERT_TRUE(WaitFor([&] { return started(nameA, a) && started(nameB, b); }, kStartSeconds));
  ASSERT_TRUE(NameOwned(nameA) && NameOwned(nameB)) << "a program ended before owning its name";

  // A opens the project for writing and holds its lock.
  TClient clientA(QStringLiteral("client-a"), nameA);
  clientA.Value(QStringLiteral("LoadProject"), {project});
  ASSERT_EQ(clientA.LastError(), ge_OK);
  ASSERT_TRUE(std::filesystem::exists(lock));

  // Someone removes the lock file; B opens the project for writing, renames
  // process 0, saves and ends.
  std::filesystem::remove(lock);
  ASSERT_NO_FATAL_FAILURE(AnotherProgramRenamesAndSaves(nameB, b, project, QStringLiteral("B-work")));
  const auto savedByB = PartBytes(folder.Path(), "standard");

  // A changes process 1 and saves: refused, naming the first file B
  // changed (B's user is in the header of every part it wrote).
  clientA.Value(QStringLiteral("SetProcessName"), {1, QStringLiteral("A-work")});
  ASSERT_EQ(clientA.LastError(), ge_OK);
  const QDBusMessage refused = clientA.Call(QStringLiteral("SaveProject"));
  EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage) << "A saved over B's work";
  EXPECT_EQ(refused.errorName().toStdString(), kErrorFile);
  EXPECT_EQ(clientA.LastError(), ge_ProjectInUse);
  EXPECT_EQ(clientA.Value(QStringLiteral("GetStatus")).toString().toStdString(),
            "Not saved: " + products.string() + " has changed since the project was loaded or last saved at SaveProject");
  EXPECT_TRUE(PartBytes(folder.Path(), "standard") == savedByB) << "A wrote the project's files";

  // B's work is what A reads when it opens the project again.
  clientA.Value(QStringLiteral("LoadProject"), {project});
  EXPECT_EQ(clientA.LastError(), ge_OK);
  EXPECT_EQ(clientA.Value(QStringLiteral("GetProcessName"), {0}).toString().toStdString(), "B-work");
}

TEST(AutomationService, CallsDuringALongOperationWaitAndKeepTheirOrder) {
  TStartedShell shell("de_DE.UTF-8", {"--noreg"});
  TLirvoServer server;
  TServiceOptions options;
  options.BusName = UniqueBusName("Deferred");
  TDBusService service(server, options);
  QString error;
  ASSERT_TRUE(service.Register(&error)) << error.toStdString();

  TClient client(QStringLiteral("deferring-client"), options.BusName, TClient::TVia::Messages);
  client.Value(QStringLiteral("LoadProject"), {QString::fromStdString(BundledProject().string())});
  ASSERT_EQ(client.LastError(), ge_OK);
  std::optional<TBusyScope> busy;
  busy.emplace();
  QDBusPendingCall choose = client.Send(QStringLiteral("SetActScenario"), {1});
  QDBusPendingCall current = client.Send(QStringLiteral("GetActScenario"));
  // Both calls have arrived once the service holds them back.
  ASSERT_TRUE(WaitFor([&] { return service.DeferredCalls() == 2u; }, 10));
  EXPECT_FALSE(choose.isFinished());
  EXPECT_FALSE(current.isFinished());
  EXPECT_EQ(service.DeferredCalls(), 2u);
  EXPECT_EQ(server.ActScenarioGUID(), NullGUID) << "a call ran in the middle of the operation";

  busy.reset();
  ASSERT_TRUE(WaitFor([&] { return current.isFinished(); }, 10));
  EXPECT_TRUE(choose.isFinished());
  QDBusReply<int> reply = QDBusPendingReply<int>(current);
  ASSERT_TRUE(reply.isValid()) << reply.error().message().toStdString();
  EXPECT_EQ(reply.value(), 1);
  EXPECT_EQ(service.DeferredCalls(), 0u);
}

}  // namespace
}  // namespace lirvo::automation
