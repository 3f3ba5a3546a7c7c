#include "automation/automation.h"

#include "automation/automation_sink.h"
#include "automation/dbus_service.h"
#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "automation/service_file.h"
#include "core/context.h"
#include "core/project_lock.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "ui/framework/shell/automation_hooks.h"
#include "ui/framework/shell/command_line.h"
#include "ui/framework/shell/main_form.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <iostream>
#include <memory>

namespace lirvo::automation {

namespace {

/// The server and its bus object for the main window's lifetime. A program
/// that serves only automation hears nothing of the model outside the calls
/// either: its messages wait for the next call's status.
class TRunningService : public QObject {
 public:
  TRunningService(TLirvoMainForm& form, TServiceOptions options) {
    TServerHooks hooks = MainWindowHooks(form);
    if (options.EndWhenClientsLeave) {
      FSink = std::make_unique<TAutomationSink>(Q6().UI());
      FQuiet = std::make_unique<TScopedUserInterface>(*FSink);
      hooks.TakeMessages = [sink = FSink.get()] {
        std::vector<std::string> texts = sink->Texts();
        sink->Clear();
        return texts;
      };
    }
    FServer = std::make_unique<TLirvoServer>(std::move(hooks));
    FService = std::make_unique<TDBusService>(*FServer, std::move(options));
  }
  TDBusService& Service() { return *FService; }

 private:
  std::unique_ptr<TAutomationSink> FSink;
  std::unique_ptr<TScopedUserInterface> FQuiet;  // gives the program its own interface back first
  std::unique_ptr<TLirvoServer> FServer;
  std::unique_ptr<TDBusService> FService;  // goes before the server it calls
};

std::string BusNameOf(const TCommandLine& commandLine) {
  return commandLine.BusName.value_or(kServiceName);
}

std::optional<int> WriteOrRemoveServiceFile(const TCommandLine& commandLine) {
  if (!commandLine.RegisterAutomation && !commandLine.UnregisterAutomation) return std::nullopt;
  const std::filesystem::path dataHome = Q6().UserDataDir().parent_path();
  const std::string name = BusNameOf(commandLine);
  try {
    if (commandLine.RegisterAutomation) {
      WriteServiceFile(dataHome, name, QCoreApplication::applicationFilePath().toStdString());
      std::cout << "lirvo: " << ServiceFilePath(dataHome, name).string() << " written\n";
    } else if (RemoveServiceFile(dataHome, name)) {
      std::cout << "lirvo: " << ServiceFilePath(dataHome, name).string() << " removed\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "lirvo: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

std::unique_ptr<QObject> StartService(const TCommandLine& commandLine, TLirvoMainForm& form) {
  if (commandLine.NoReg) return nullptr;
  // Without a session bus (a bare virtual screen) a user's start has nobody to serve.
  if (!commandLine.Automation && !QDBusConnection::sessionBus().isConnected()) return nullptr;
  TServiceOptions options;
  options.BusName = QString::fromStdString(BusNameOf(commandLine));
  options.EndWhenClientsLeave = commandLine.Automation;
  auto running = std::make_unique<TRunningService>(form, options);
  QString error;
  if (!running->Service().Register(&error)) {
    std::cerr << "lirvo: automation is not offered: " << error.toStdString() << "\n";
    // Started for a client that can never reach us: there is nothing to do.
    if (commandLine.Automation) {
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
      return nullptr;
    }
    // A user's start goes on without automation, and the user hears of it
    // once, when the window is up.
    QTimer::singleShot(0, &form, [error] { TellAutomationNotOffered(error.toStdString()); });
    return nullptr;
  }
  // A project's lock names the server, so that a user who finds the project
  // taken knows which program to end.
  if (commandLine.Automation) SetLockProgramName("lirvo --automation --bus-name=" + BusNameOf(commandLine));
  // The clients decide what is saved: the program ends without asking the
  // windows (quit would ask about unsaved changes, with nobody to answer).
  QObject::connect(&running->Service(), &TDBusService::ClientsGone, qApp, [] { QCoreApplication::exit(0); });
  return running;
}

}  // namespace

void TellAutomationNotOffered(const std::string& reason) {
  Q6().UI().ShowMessage(TrFormat("Die Automation ist nicht verfügbar: %s\r\nAndere Programme können LIRVO so "
                                 "nicht steuern. Mit dem Parameter '--noreg' startet LIRVO ohne Automation.",
                                 reason),
                        TMsgKind::Warning);
}

TServerHooks MainWindowHooks(TLirvoMainForm& form) {
  QPointer<TLirvoMainForm> window(&form);
  TServerHooks hooks;
  hooks.ProjectClosing = [window] {
    if (window) window->CloseAllChildWindows();
  };
  hooks.VersionText = [window] { return window ? window->VersionText().toStdString() : std::string(); };
  return hooks;
}

void RegisterAutomation() {
  TAutomationHooks hooks;
  hooks.BeforeStart = WriteOrRemoveServiceFile;
  hooks.Start = StartService;
  InstallAutomationHooks(std::move(hooks));
}

}  // namespace lirvo::automation
