// Session objects on a session bus of the test's own: two clients, each on
// a connection of its own, open a session each, choose different scenarios
// and compute in interleaved calls, and each gets the results of its own
// scenario; a session ends when its client releases it or leaves the bus.
#include "automation/dbus_service.h"
#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "core/context.h"
#include "processes/process_collection.h"
#include "project/project_io.h"
#include "refdata/balance_products.h"
#include "refdata/product_collection.h"
#include "ui_framework/shell_test_support.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTest>

#include <unistd.h>

#include <memory>
#include <tuple>

namespace lirvo::automation {
namespace {

using shelltest::BundledProject;
using shelltest::TStartedShell;

/// A client on a connection of its own that calls one object of the server
/// in this process (events go on while it waits, so that the server answers).
class TSessionClient {
 public:
  // Qt keeps connections by name, so each client alive at one time needs a connection name of its
  // own; a repeated name would give the existing connection, and the server would see one caller
  // instead of two.
  TSessionClient(const QString& connectionName, const QString& busName)
      : FName(connectionName),
        FBusName(busName),
        FConnection(std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))) {}
  ~TSessionClient() { Leave(); }
  TSessionClient(const TSessionClient&) = delete;
  TSessionClient& operator=(const TSessionClient&) = delete;

  QDBusMessage Call(const QString& path, const QString& member, const QVariantList& args = {}) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(FBusName, path, QString::fromLatin1(kInterfaceName), member);
    message.setArguments(args);
    // After 60 s without an answer, or on a refusal, the result is an error message and no
    // exception, so callers must check its type or error name.
    return FConnection->call(message, QDBus::BlockWithGui, 60000);
  }
  /// The answer of a call to the client's session that must succeed.
  QVariant Value(const QString& member, const QVariantList& args = {}) {
    const QDBusMessage reply = Call(Session, member, args);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << member.toStdString() << ": "
                                                        << reply.errorMessage().toStdString();
    // An empty argument list gives an invalid QVariant, which converts to 0, false or an empty
    // string. A failed call is therefore recorded by the check above while the test goes on.
    return reply.arguments().value(0);
  }
  int LastError() { return Value(QStringLiteral("GetLasterror")).toInt(); }
  /// Opens the client's session; answers its path.
  QString Open() {
    const QDBusMessage reply = Call(QString::fromLatin1(kObjectPath), QStringLiteral("OpenSession"));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.signature(), QStringLiteral("o"));
    Session = reply.arguments().value(0).value<QDBusObjectPath>().path();
    return Session;
  }
  // The own handle goes first: Qt closes a named connection only when no QDBusConnection object
  // refers to it any more. A second call, such as the destructor's after a test has left by
  // itself, returns at once. No call may follow, since the handle is then null.
  void Leave() {
    if (!FConnection) return;
    FConnection.reset();
    QDBusConnection::disconnectFromBus(FName);
  }

  // Empty until Open has run, so Value and LastError need Open first. Another Open overwrites the
  // path without releasing the earlier session.
  QString Session;

 private:
  QString FName;
  QString FBusName;
  std::unique_ptr<QDBusConnection> FConnection;
};

class SessionTest : public testing::Test {
 protected:
  SessionTest() {
    // The process id keeps test programs that run at the same time from claiming the same bus
    // name.
    FOptions.BusName = QStringLiteral("de.sarnwerk.Lirvo.Sessions.p%1").arg(::getpid());
    FService = std::make_unique<TDBusService>(FServer, FOptions);
    QString error;
    EXPECT_TRUE(FService->Register(&error)) << error.toStdString();
  }

  // The order of these members matters: the shell is started before the server is built, and the
  // service, made from the server and the options, is destroyed before both.
  TStartedShell FShell{"de_DE.UTF-8", {"--noreg"}};
  TLirvoServer FServer;
  TServiceOptions FOptions;
  std::unique_ptr<TDBusService> FService;
};

TEST_F(SessionTest, TwoClientsComputeTheirOwnScenariosInInterleavedCalls) {
  TSessionClient first(QStringLiteral("first"), FOptions.BusName);
  TSessionClient second(QStringLiteral("second"), FOptions.BusName);
  const QString server = QString::fromLatin1(kObjectPath);
  // The project is loaded once, through the server object; the sessions opened later load nothing
  // and compute on this project.
  ASSERT_EQ(first.Call(server, QStringLiteral("LoadProject"), {QString::fromStdString(BundledProject().string())})
                .type(),
            QDBusMessage::ReplyMessage);

  // What each scenario gives, computed one after the other on the server object.
  double expected[2] = {};
  for (int scenario : {0, 1}) {
    first.Call(server, QStringLiteral("SetActScenario"), {scenario});
    // The enumerator is turned into a plain int so that the argument travels as a D-Bus integer. A
    // failed call would give 0 here, which the check below reports.
    expected[scenario] =
        first.Call(server, QStringLiteral("EmissionResult"), {1, int{ei_CO2}}).arguments().value(0).toDouble();
    EXPECT_GT(expected[scenario], 0);
  }
  ASSERT_NE(expected[0], expected[1]) << "the two scenarios must differ for this test";

  const QString a = first.Open();
  const QString b = second.Open();
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.startsWith(server + QStringLiteral("/Session"))) << a.toStdString();
  EXPECT_EQ(FService->Sessions(), 2u);
  // A session is its client's alone.
  EXPECT_EQ(second.Call(a, QStringLiteral("GetActScenario")).errorName(),
            QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));

  // Both clients choose before either computes. With a shared current scenario, the first would
  // end up with scenario 1 and its figures.
  first.Value(QStringLiteral("SetActScenario"), {0});
  second.Value(QStringLiteral("SetActScenario"), {1});
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_TRUE(first.Value(QStringLiteral("Recalc")).toBool());
    EXPECT_TRUE(second.Value(QStringLiteral("Recalc")).toBool());
    // The second client's Recalc has run since the first one's, so a result kept in common would
    // show expected[1] here.
    EXPECT_DOUBLE_EQ(first.Value(QStringLiteral("EmissionResult"), {1, int{ei_CO2}}).toDouble(), expected[0]);
    EXPECT_DOUBLE_EQ(second.Value(QStringLiteral("EmissionResult"), {1, int{ei_CO2}}).toDouble(), expected[1]);
    EXPECT_EQ(first.Value(QStringLiteral("GetActScenario")).toInt(), 0);
    EXPECT_EQ(second.Value(QStringLiteral("GetActScenario")).toInt(), 1);
    // Each session's code is its own.
    EXPECT_EQ(first.LastError(), ge_OK);
    // An index that must be refused. It may change neither the first session's code nor the second
    // session's scenario, which the next round again expects to be 1.
    second.Value(QStringLiteral("SetActScenario"), {99});
    EXPECT_EQ(first.LastError(), ge_OK);
    EXPECT_EQ(second.LastError(), ge_IndexOutOfRange);
  }
  // The server object keeps its own current scenario (the last one it chose).
  EXPECT_EQ(first.Call(server, QStringLiteral("GetActScenario")).arguments().value(0).toInt(), 1);

  // Released: the object is gone.
  EXPECT_EQ(first.Call(a, QStringLiteral("ReleaseSession")).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(FService->Sessions(), 1u);
  EXPECT_EQ(first.Call(a, QStringLiteral("GetActScenario")).errorName(),
            QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
  EXPECT_EQ(first.Call(server, QStringLiteral("ReleaseSession")).errorName(),
            QLatin1String(kErrorData));
  // The client leaves the bus: its session ends with it.
  second.Leave();
  // The server learns of the departure through the bus and not from a call, so the count is
  // awaited for up to 10 s instead of being read at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return FService->Sessions() == 0; }, 10000));
}

/// Two clients, each with a session of its own, on the bundled project.
class TwoSessionsTest : public SessionTest {
 protected:
  // By now the base constructor has registered the service and both clients are connected. A
  // failed load ends the set-up before any session is opened, and the test body is then not run.
  void SetUp() override {
    ASSERT_EQ(First.Call(Server, QStringLiteral("LoadProject"), {QString::fromStdString(BundledProject().string())})
                  .type(),
              QDBusMessage::ReplyMessage);
    First.Open();
    Second.Open();
  }
  double Number(TSessionClient& client, const char* member, const QVariantList& args = {}) {
    return client.Value(QString::fromLatin1(member), args).toDouble();
  }

  const QString Server = QString::fromLatin1(kObjectPath);
  // The clients can take the bus name here because the base class, whose constructor sets it, is
  // complete before these members are initialised.
  TSessionClient First{QStringLiteral("first"), FOptions.BusName};
  TSessionClient Second{QStringLiteral("second"), FOptions.BusName};
};

TEST_F(TwoSessionsTest, ScenarioResultsAreEachSessionsOwnWithoutRecalc) {
  // What each scenario gives, computed alone by the first session.
  double kev[2] = {};
  double area[2] = {};
  for (int scenario : {0, 1}) {
    First.Value(QStringLiteral("SetActScenario"), {scenario});
    ASSERT_TRUE(First.Value(QStringLiteral("Recalc")).toBool());
    kev[scenario] = Number(First, "GetScenarioResultKEV", {1, 1});
    area[scenario] = Number(First, "GetScenarioResultArea", {1});
  }
  ASSERT_NE(kev[0], kev[1]) << "the two scenarios must differ for this test";
  First.Value(QStringLiteral("SetActScenario"), {0});
  Second.Value(QStringLiteral("SetActScenario"), {1});
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // No Recalc follows the two choices above. The KEV calls go first, second and the area calls
    // second, first, so the sessions take turns in both orders, and the values must match exactly.
    EXPECT_EQ(Number(First, "GetScenarioResultKEV", {1, 1}), kev[0]);
    EXPECT_EQ(Number(Second, "GetScenarioResultKEV", {1, 1}), kev[1]);
    EXPECT_EQ(Number(Second, "GetScenarioResultArea", {1}), area[1]);
    EXPECT_EQ(Number(First, "GetScenarioResultArea", {1}), area[0]);
    EXPECT_EQ(First.LastError(), ge_OK);
    EXPECT_EQ(Second.LastError(), ge_OK);
  }
}

TEST_F(TwoSessionsTest, SingleProcessFiguresAreEachSessionsOwn) {
  struct TFigures {
    double Emission = 0;
    double InGermany = 0;
    double Area = 0;
    double Employment = 0;
    double Turnover = 0;
    double Resource = 0;
  };
  // The server runs in this process, so the project loaded over the bus can be read directly. The
  // result is the index of the first TRessource, or -1 when there is none.
  const int resource = [] {
    const TProductCollection* products = ProjectProducts();
    for (int i = 0; i < products->Count(); ++i)
      if (dynamic_cast<const TRessource*>(products->GetObject(i))) return i;
    return -1;
  }();
  ASSERT_GE(resource, 0);
  // Only the turnover call names a process. The other figures belong to the client's last
  // CalcStandardDemand, which must therefore have run before this.
  const auto read = [&](TSessionClient& client, int process) {
    TFigures f;
    f.Emission = Number(client, "GetStandardEmission", {int{ei_CO2}});
    f.InGermany = Number(client, "GetStandardEmissionByLoc", {int{ei_CO2}, QStringLiteral("DE")});
    f.Area = Number(client, "GetArea");
    f.Employment = Number(client, "GetEmploymentFactor", {int{empl_Sum}});
    f.Turnover = Number(client, "GetProcessTurnover", {process});
    for (int rt = rt_KEV; rt <= rt_Material; ++rt) f.Resource += Number(client, "GetRessourceTurnover", {resource, rt});
    return f;
  };
  // Two processes whose runs differ, each computed alone.
  const int processes = ProjectProcesses()->Count();
  int a = -1;
  int b = -1;
  TFigures alone[2];
  for (int i = 0; i < processes && b < 0; ++i) {
    First.Value(QStringLiteral("CalcStandardDemand"), {i});
    const TFigures f = read(First, i);
    // Written as negated comparisons so that a NaN is skipped too, not only zero and negative
    // figures.
    if (!(f.Emission > 0) || !(f.Area > 0)) continue;
    if (a < 0) {
      a = i;
      alone[0] = f;
    } else if (f.Emission != alone[0].Emission) {
      b = i;
      alone[1] = f;
    }
  }
  ASSERT_GE(b, 0) << "the bundled project needs two processes with differing CO2 and area";
  // The search left the first session at process b, so it has to compute a again.
  First.Value(QStringLiteral("CalcStandardDemand"), {a});
  Second.Value(QStringLiteral("CalcStandardDemand"), {b});
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // The tuples hold pointers because a client cannot be copied.
    for (const auto& [client, expected, process] :
         {std::tuple{&First, alone[0], a}, std::tuple{&Second, alone[1], b}}) {
      const TFigures f = read(*client, process);
      EXPECT_EQ(f.Emission, expected.Emission);
      EXPECT_EQ(f.InGermany, expected.InGermany);
      EXPECT_EQ(f.Area, expected.Area);
      EXPECT_EQ(f.Employment, expected.Employment);
      EXPECT_EQ(f.Turnover, expected.Turnover);
      EXPECT_EQ(f.Resource, expected.Resource);
      EXPECT_EQ(client->LastError(), ge_OK);
    }
    // A balance in between computes over the same processes.
    First.Value(QStringLiteral("SetActScenario"), {0});
    // The next round reads the figures without a new CalcStandardDemand, so they must outlast this
    // Recalc.
    EXPECT_TRUE(First.Value(QStringLiteral("Recalc")).toBool());
  }
}

TEST_F(SessionTest, AClientsSessionsAreCapped) {
  TSessionClient client(QStringLiteral("greedy"), FOptions.BusName);
  TSessionClient other(QStringLiteral("other"), FOptions.BusName);
  const QString server = QString::fromLatin1(kObjectPath);
  for (std::size_t i = 0; i < TDBusService::kMaxSessionsPerClient; ++i) {
    const QDBusMessage reply = client.Call(server, QStringLiteral("OpenSession"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  }
  // One more: refused with the client's error, no object.
  const QDBusMessage refused = client.Call(server, QStringLiteral("OpenSession"));
  // The refusal is an ordinary reply, not a D-Bus error. It carries "/" because an object path
  // cannot be empty.
  ASSERT_EQ(refused.type(), QDBusMessage::ReplyMessage) << refused.errorMessage().toStdString();
  EXPECT_EQ(refused.arguments().value(0).value<QDBusObjectPath>().path(), QStringLiteral("/"));
  EXPECT_EQ(client.Call(server, QStringLiteral("GetLasterror")).arguments().value(0).toInt(), ge_WrongParameter);
  EXPECT_NE(client.Call(server, QStringLiteral("GetStatus")).arguments().value(0).toString().indexOf(
                QString::number(TDBusService::kMaxSessionsPerClient)),
            -1);
  // The count covers all clients, but the other one has opened nothing yet, so it shows that the
  // refused attempt left no session behind.
  EXPECT_EQ(FService->Sessions(), TDBusService::kMaxSessionsPerClient);
  // Another client still gets its own.
  EXPECT_TRUE(other.Open().startsWith(server));
  // Released, one can be opened again.
  const QString path = QString::fromLatin1(kObjectPath) + QStringLiteral("/Session1");
  EXPECT_EQ(client.Call(path, QStringLiteral("ReleaseSession")).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(client.Call(server, QStringLiteral("OpenSession")).type(), QDBusMessage::ReplyMessage);
  // The reply above proves little, since a refusal is a reply as well; only the code tells that
  // the session was opened.
  EXPECT_EQ(client.Call(server, QStringLiteral("GetLasterror")).arguments().value(0).toInt(), ge_OK);
}

}  // namespace
}  // namespace lirvo::automation
