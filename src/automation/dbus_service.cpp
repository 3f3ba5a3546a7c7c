/*
 * Puts the automation server on the session bus as one virtual object, with session objects below
 * it on the same registration. A method call enters at handleMessage, which answers an
 * introspection request at once, queues the call while the program is busy, or passes it to
 * Answer. Answer checks the call against the member table and invokes the server found for its
 * path. The session members reach back into the service through hooks that read the call being
 * answered, so they work only while Answer runs one. A bus watcher and an idle timer track the
 * callers, drop the sessions of those that left, and signal when none remain.
 */
#include "automation/dbus_service.h"

#include "automation/lirvo_automation.h"
#include "automation/member_table.h"
#include "core/context.h"
#include "core/errors.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QVariant>

#include <algorithm>

namespace lirvo::automation {

namespace {

// How often the queue of waiting calls is tried again; the timer runs only while calls wait.
constexpr std::chrono::milliseconds kDeferPoll{20};
constexpr const char* kIntrospectable = "org.freedesktop.DBus.Introspectable";
/// The last element of a session object's path, before its number.
constexpr const char* kSessionNode = "Session";

/// The whole introspection document of an object: the standard interfaces
/// the bus library answers, ours, and `children` (nodes below it).
std::string IntrospectionDocument(const std::string& children) {
  // The service answers Introspect itself in handleMessage, so the document must carry the root
  // node and the standard interfaces too, not just the fragment that introspect returns.
  return "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
         "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
         "<node>\n"
         "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
         "    <method name=\"Introspect\">\n"
         "      <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
         "    </method>\n"
         "  </interface>\n"
         "  <interface name=\"org.freedesktop.DBus.Peer\">\n"
         "    <method name=\"Ping\"/>\n"
         "    <method name=\"GetMachineId\">\n"
         "      <arg name=\"machine_uuid\" type=\"s\" direction=\"out\"/>\n"
         "    </method>\n"
         "  </interface>\n" +
         InterfaceXml() + children + "</node>\n";
}

/// The arguments of `message` as the server takes them; they match the
/// row's signature (checked before).
std::vector<TValue> ArgumentsOf(const QDBusMessage& message, const TMemberDescriptor& row) {
  std::vector<TValue> args;
  const QVariantList values = message.arguments();
  // The index also selects the row's parameter. Answer has already compared the two signatures, so
  // message and row have equally many arguments of the same types.
  for (qsizetype i = 0; i < values.size(); ++i) {
    const QVariant& value = values[i];
    switch (row.In[static_cast<std::size_t>(i)].Type) {
      case 'i': args.emplace_back(static_cast<std::int32_t>(value.toInt())); break;
      case 'd': args.emplace_back(value.toDouble()); break;
      case 'b': args.emplace_back(value.toBool()); break;
      default: args.emplace_back(value.toString().toStdString()); break;
    }
  }
  return args;
}

QVariant ToVariant(const TValue& value, char type) {
  // An object path and a plain text are both held as a string, so the row's type letter decides.
  // This test must come before the text case below, or a path would go out with signature s
  // instead of o.
  if (const auto* path = std::get_if<std::string>(&value); path && type == 'o')
    return QVariant::fromValue(QDBusObjectPath(QString::fromStdString(*path)));
  if (const auto* number = std::get_if<std::int32_t>(&value)) return QVariant::fromValue<qint32>(*number);
  if (const auto* real = std::get_if<double>(&value)) return QVariant(*real);
  if (const auto* flag = std::get_if<bool>(&value)) return QVariant(*flag);
  if (const auto* text = std::get_if<std::string>(&value)) return QVariant(QString::fromStdString(*text));
  return {};
}

}  // namespace

// Only prepares timers, hooks and the watcher; nothing is visible on the bus until Register
// succeeds.
TDBusService::TDBusService(TLirvoServer& server, TServiceOptions options, QObject* parent)
    : QDBusVirtualObject(parent),
      FServer(server),
      FOptions(std::move(options)),
      FConnection(QDBusConnection::sessionBus()) {
  FDeferTimer.setInterval(kDeferPoll);
  connect(&FDeferTimer, &QTimer::timeout, this, &TDBusService::AnswerDeferred);
  FIdleTimer.setSingleShot(true);
  connect(&FIdleTimer, &QTimer::timeout, this, &TDBusService::CheckIdle);
  InstallSessionHooks(FServer);
  FWatcher.setConnection(FConnection);
  FWatcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  connect(&FWatcher, &QDBusServiceWatcher::serviceUnregistered, this, &TDBusService::ClientLeft);
}

// FRegistered is true only after a complete Register, so a service that failed to register
// withdraws nothing here.
TDBusService::~TDBusService() {
  if (!FRegistered) return;
  if (!FOptions.BusName.isEmpty()) FConnection.unregisterService(FOptions.BusName);
  FConnection.unregisterObject(QString::fromLatin1(kObjectPath));
}

// The object is registered before the name is requested, so a client that sees the name appear
// already finds the object behind it. If the name is refused, the object is withdrawn again and
// FRegistered is reset.
bool TDBusService::Register(QString* error) {
  if (!FConnection.isConnected()) {
    if (error) *error = QStringLiteral("no session bus: ") + FConnection.lastError().message();
    return false;
  }
  // The session objects live below the server object: one registration serves them all.
  if (!FConnection.registerVirtualObject(QString::fromLatin1(kObjectPath), this,
                                         QDBusConnection::SubPath)) {
    if (error) *error = QStringLiteral("cannot register the object: ") + FConnection.lastError().message();
    return false;
  }
  FRegistered = true;
  if (!FOptions.BusName.isEmpty() && !FConnection.registerService(FOptions.BusName)) {
    if (error) *error = QStringLiteral("cannot own the name ") + FOptions.BusName + QStringLiteral(": ") +
                        FConnection.lastError().message();
    FConnection.unregisterObject(QString::fromLatin1(kObjectPath));
    FRegistered = false;
    return false;
  }
  // An automation start with no caller ends through this timer: when it runs out with no client
  // known, CheckIdle emits ClientsGone. The first call replaces the wait with the shorter Linger.
  if (FOptions.EndWhenClientsLeave) FIdleTimer.start(FOptions.FirstCallGrace);
  return true;
}

QString TDBusService::introspect(const QString& path) const {
  // The interface, and below the server object its sessions.
  QString xml = QString::fromStdString(InterfaceXml());
  // Child nodes are relative names: the section after the last slash turns a path ending in
  // /Session3 into Session3.
  if (path == QLatin1String(kObjectPath))
    for (const auto& [session, entry] : FSessions)
      xml += QStringLiteral("  <node name=\"%1\"/>\n").arg(session.section(QLatin1Char('/'), -1));
  return xml;
}

QString TDBusService::IntrospectionOf(const QString& path) const {
  std::string children;
  if (path == QLatin1String(kObjectPath))
    for (const auto& [session, entry] : FSessions)
      children += "  <node name=\"" + session.section(QLatin1Char('/'), -1).toStdString() + "\"/>\n";
  return QString::fromStdString(IntrospectionDocument(children));
}

TLirvoServer* TDBusService::ServerAt(const QString& path) {
  if (path == QLatin1String(kObjectPath)) return &FServer;
  const auto found = FSessions.find(path);
  return found == FSessions.end() ? nullptr : found->second.Server.get();
}

// Both hooks take the caller or the path from FAnswering, because the server that runs them knows
// nothing of the bus. The main server and every session server get the same hooks.
void TDBusService::InstallSessionHooks(TLirvoServer& server) {
  TSessionHooks hooks;
  hooks.Open = [this] {
    if (!FAnswering) throw EQ6InternalError("TDBusService.OpenSession");
    return OpenSessionFor(FAnswering->service()).toStdString();
  };
  hooks.Release = [this] {
    if (!FAnswering) throw EQ6InternalError("TDBusService.ReleaseSession");
    const QString path = FAnswering->path();
    if (!FSessions.contains(path)) throw EQ6Error("ReleaseSession: " + path.toStdString() + " is no session object");
    // The session's own server is answering this very call: it ends after it.
    FReleasing = path;
  };
  server.SetSessionHooks(std::move(hooks));
}

QString TDBusService::OpenSessionFor(const QString& owner) {
  // Sessions are counted per owner at each opening: with 63 held another one is allowed, with 64
  // the call throws and nothing is created.
  const auto held = std::count_if(FSessions.begin(), FSessions.end(),
                                  [&](const auto& entry) { return entry.second.Owner == owner; });
  if (static_cast<std::size_t>(held) >= kMaxSessionsPerClient)
    throw EInvalidValue("OpenSession: a client holds at most " + std::to_string(kMaxSessionsPerClient) +
                        " sessions; release one first");
  // The number only goes up, so the path of a released session is not handed out again: after
  // Session1 is released the next one is still Session2.
  const QString path = QString::fromLatin1(kObjectPath) + QLatin1Char('/') + QLatin1String(kSessionNode) +
                       QString::number(FNextSession++);
  TSession session{owner, std::make_unique<TLirvoServer>(FServer.Hooks())};
  InstallSessionHooks(*session.Server);
  FSessions.emplace(path, std::move(session));
  return path;
}

void TDBusService::EndSessionsOf(const QString& owner) {
  // Called when a client has left the bus. Its sessions go at once, except one whose server is
  // still running a call, since destroying it would pull the object from under that call;
  // FReleasing hands it to Answer.
  std::erase_if(FSessions, [&](const auto& entry) {
    if (entry.second.Owner != owner) return false;
    // A session answering a call (a long one lets events through) ends after it.
    if (FAnswering && FAnswering->path() == entry.first) {
      FReleasing = entry.first;
      return false;
    }
    return true;
  });
}

bool TDBusService::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  // Describing the object touches no model: it is answered even while busy.
  if (message.interface() == QLatin1String(kIntrospectable) && message.member() == QLatin1String("Introspect")) {
    // Sent before NoteClient, so merely describing the object neither counts the sender as a
    // client nor restarts the idle timer.
    FConnection.send(message.createReply(IntrospectionOf(message.path())));
    return true;
  }
  // The caller is noted before its call may be queued, so its departure is watched even while the
  // call waits.
  NoteClient(message.service());
  // A long operation is running (this call came while it let events through):
  // the call waits, and so does every later one, to keep their order.
  if (Q6().Busy() || !FDeferred.empty()) {
    FDeferred.push_back(message);
    if (!FDeferTimer.isActive()) FDeferTimer.start();
    return true;
  }
  Answer(message);
  return true;
}

// Checks run from the outside in: interface, object, owner, member, signature. The first that
// fails sends its error and the server is not invoked.
void TDBusService::Answer(const QDBusMessage& message) {
  const auto reply = [&](const QDBusMessage& answer) {
    // A caller that asked for no reply gets none, not even an error, but its call is still carried
    // out.
    if (!message.isReplyRequired()) return;
    FConnection.send(answer);
  };
  const QString interface = message.interface();
  // D-Bus lets a call leave out the interface, so an empty one is accepted.
  if (!interface.isEmpty() && interface != QLatin1String(kInterfaceName)) {
    reply(message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("no interface ") + interface));
    return;
  }
  TLirvoServer* server = ServerAt(message.path());
  if (!server) {
    reply(message.createErrorReply(QDBusError::UnknownObject, QStringLiteral("no object ") + message.path()));
    return;
  }
  if (server != &FServer && FSessions.at(message.path()).Owner != message.service()) {
    reply(message.createErrorReply(QDBusError::AccessDenied,
                                   message.path() + QStringLiteral(" is the session of another client")));
    return;
  }
  const TMemberDescriptor* row = FindMember(message.member().toStdString());
  if (!row) {
    reply(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no member ") + message.member()));
    return;
  }
  // The signatures must match exactly; nothing is converted. A row taking "id" refuses a call sent
  // with "ii".
  if (message.signature().toStdString() != row->InSignature()) {
    reply(message.createErrorReply(QDBusError::InvalidArgs,
                                   QStringLiteral("%1 takes (%2), not (%3)")
                                       .arg(message.member(), QString::fromStdString(row->InSignature()),
                                            message.signature())));
    return;
  }
  FAnswering = &message;
  TOutcome outcome = server->Invoke(*row, ArgumentsOf(message, *row));
  FAnswering = nullptr;
  // The session is erased only now that Invoke has returned, because its server was running the
  // call. The outcome is a separate value and outlives it.
  if (!FReleasing.isEmpty()) {
    FSessions.erase(FReleasing);
    FReleasing.clear();
  }
  if (outcome.Fault) {
    reply(message.createErrorReply(QString::fromStdString(outcome.Fault->ErrorName),
                                   QString::fromStdString(outcome.Fault->Message)));
    return;
  }
  QVariantList answers;
  // A row without a result type has Out zero and is answered with an empty reply.
  if (row->Out) answers << ToVariant(outcome.Result, row->Out);
  reply(message.createReply(answers));
}

void TDBusService::AnswerDeferred() {
  // Busy is asked again before each call, as answering one may leave the program occupied; the
  // rest then stay queued and the timer keeps running.
  while (!FDeferred.empty() && !Q6().Busy()) {
    // The call is copied and removed before it is answered, so FAnswering points to a local that
    // changes to the queue cannot touch.
    const QDBusMessage message = FDeferred.front();
    FDeferred.pop_front();
    Answer(message);
  }
  if (FDeferred.empty()) FDeferTimer.stop();
  if (FOptions.EndWhenClientsLeave && FClients.empty()) FIdleTimer.start(FOptions.Linger);
}

void TDBusService::NoteClient(const QString& client) {
  if (client.isEmpty()) return;
  // The insertion reports whether the client is new, so each is watched once however often it
  // calls.
  if (FClients.insert(client).second) FWatcher.addWatchedService(client);
  if (FOptions.EndWhenClientsLeave) FIdleTimer.start(FOptions.Linger);
}

void TDBusService::ClientLeft(const QString& client) {
  FWatcher.removeWatchedService(client);
  FClients.erase(client);
  EndSessionsOf(client);
  if (FOptions.EndWhenClientsLeave && FClients.empty()) FIdleTimer.start(FOptions.Linger);
}

// Asks the bus about every noted client, then either ends the wait or starts it again.
void TDBusService::CheckIdle() {
  // A client that left before its departure could be watched counts as gone too.
  for (auto client = FClients.begin(); client != FClients.end();) {
    if (FConnection.interface()->isServiceRegistered(*client).value()) {
      ++client;
      continue;
    }
    FWatcher.removeWatchedService(*client);
    EndSessionsOf(*client);
    // The erase comes last because the two calls above still read the name from this set element;
    // it returns the next element to visit.
    client = FClients.erase(client);
  }
  if (FClients.empty() && FDeferred.empty()) {
    emit ClientsGone();
    return;
  }
  // The timer is single-shot, so it must be started again while clients or queued calls remain; by
  // default the next check follows after 3 seconds.
  FIdleTimer.start(FOptions.Linger);
}

}  // namespace lirvo::automation
