/// The automation server on the session bus: one object whose members are
/// the rows of the member table, and below it the session objects clients
/// open for themselves (same members, own current scenario, code and status). Calls that arrive while a long operation
/// holds the program (a load, save or balance of the windows) wait until it
/// ended and are then answered in the order they came. In automation mode the
/// program ends when every client that called has left the bus and no call
/// came for a few seconds.
#ifndef AUTOMATION_DBUS_SERVICE_H
#define AUTOMATION_DBUS_SERVICE_H

#include "automation/lirvo_server.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>

namespace lirvo::automation {

struct TServiceOptions {
  /// The name to own; empty: own none (the object is still reachable by
  /// the connection's unique name).
  QString BusName;
  /// End the program once the clients left (an automation start).
  bool EndWhenClientsLeave = false;
  /// How long the program waits for another call after the last client left.
  std::chrono::milliseconds Linger{3000};
  /// How long an automation start waits for its first call.
  std::chrono::milliseconds FirstCallGrace{60000};
};

class TDBusService : public QDBusVirtualObject {
  Q_OBJECT
 public:
  /// `server` (borrowed) must outlive the service.
  TDBusService(TLirvoServer& server, TServiceOptions options, QObject* parent = nullptr);
  ~TDBusService() override;

  /// Registers the object on the session bus and owns the name; false with
  /// the cause in `error` when either fails (the object is then withdrawn).
  bool Register(QString* error);

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

  /// Calls waiting for the program to be free.
  std::size_t DeferredCalls() const { return FDeferred.size(); }
  /// The session objects open now.
  std::size_t Sessions() const { return FSessions.size(); }
  /// The sessions one client may hold at once: each keeps a server's state,
  /// so a client that opens without end is refused (ge_WrongParameter)
  /// before the program suffers.
  static constexpr std::size_t kMaxSessionsPerClient = 64;

 signals:
  /// Every client left and no call came: an automation start ends now.
  void ClientsGone();

 private:
  /// A session object: its own server on the shared project, for the client
  /// that opened it.
  struct TSession {
    QString Owner;
    std::unique_ptr<TLirvoServer> Server;
  };

  void Answer(const QDBusMessage& message);
  /// The server a call to `path` goes to; nullptr for no object there.
  TLirvoServer* ServerAt(const QString& path);
  void InstallSessionHooks(TLirvoServer& server);
  QString OpenSessionFor(const QString& owner);
  void EndSessionsOf(const QString& owner);
  QString IntrospectionOf(const QString& path) const;
  void AnswerDeferred();
  void NoteClient(const QString& client);
  void ClientLeft(const QString& client);
  void CheckIdle();

  TLirvoServer& FServer;
  TServiceOptions FOptions;
  QDBusConnection FConnection;
  bool FRegistered = false;
  std::deque<QDBusMessage> FDeferred;
  QTimer FDeferTimer;
  QTimer FIdleTimer;
  QDBusServiceWatcher FWatcher;
  std::set<QString> FClients;
  std::map<QString, TSession> FSessions;
  unsigned FNextSession = 1;
  /// The call being answered (nullptr between calls), for the session members.
  const QDBusMessage* FAnswering = nullptr;
  /// A session whose ReleaseSession is being answered: it ends after the call.
  QString FReleasing;
};

}  // namespace lirvo::automation

#endif
