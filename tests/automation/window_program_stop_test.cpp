// The window program (no automation start) under real stop signals, started
// as a separate process: the first SIGTERM asks about unsaved changes and a
// second while the question is open ends it, dropping them and saying so; a
// request ends with its answer, so that after Cancel the next one asks
// again; text typed into an editor and not yet left is such a change, also
// when the window is closed; the hang-up of the terminal (SIGHUP) asks as
// SIGTERM does; and a message that waits for the user while the project
// loads does not hold the request. The questions are answered as a user at
// another screen answers them: the program runs on Qt's remote framebuffer
// platform (or a virtual X screen) and the test types its keys over the
// protocol.
#include "automation/lirvo_automation.h"
#include "child_program.h"
#include "core/guid.h"
#include "core/owners.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/project.h"
#include "project/project_io.h"
#include "temp_folder.h"
#include "ui_framework/shell_test_support.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QTest>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lirvo::automation {
namespace {

namespace fs = std::filesystem;
using shelltest::BundledProject;

constexpr int kStartSeconds = 90;  // a sanitized program starts slowly

/// The bundled project's parts copied into `folder`; answers the products file.
fs::path CopyBundled(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(BundledProject().parent_path()))
    if (entry.path().stem() == BundledProject().stem()) fs::copy_file(entry.path(), folder / entry.path().filename());
  return folder / BundledProject().filename();
}

/// The bytes of every file in `folder` but the lock, by name.
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == kLockFileExt) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    contents[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return contents;
}

/// The window program on `project`, serving automation under `busName`, on
/// the Qt platform `platform`; its standard error is kept to be read.
class TWindowProgram : public test::TChildProgram {
 public:
  TWindowProgram(const std::filesystem::path& project, const QString& busName,
                 const QString& platform = QStringLiteral("offscreen"))
      : TChildProgram({QStringLiteral("--bus-name=") + busName, QString::fromStdString(project.string())},
                      QProcess::SeparateChannels, platform) {}

  /// What the program wrote to standard error so far.
  const std::string& Errors() {
    FErrors += Process().readAllStandardError().toStdString();
    return FErrors;
  }
  /// How often `text` stands in what the program wrote to standard error.
  int CountInErrors(const std::string& text) {
    int count = 0;
    for (auto at = Errors().find(text); at != std::string::npos; at = FErrors.find(text, at + text.size())) ++count;
    return count;
  }
  /// Waits until `text` stands `times` times in standard error, or the program has ended.
  bool WaitForErrors(const std::string& text, int times, int ms) {
    return QTest::qWaitFor(
               [&] { return CountInErrors(text) >= times || Process().state() == QProcess::NotRunning; }, ms) &&
           CountInErrors(text) >= times;
  }

 private:
  std::string FErrors;
};

/// A port of the loopback interface that nobody listens on now.
std::uint16_t FreePort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  std::uint16_t port = 0;
  if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(probe);
  return port;
}

/// A keyboard at the other end of a stream socket to the program's screen:
/// it types keys as the protocol of its kind (TRemoteKeyboard, TXDisplay)
/// sends them, named by their X keysyms.
class TKeyboard {
 public:
  static constexpr std::uint32_t kEscape = 0xff1b;
  static constexpr std::uint32_t kReturn = 0xff0d;
  static constexpr std::uint32_t kTab = 0xff09;
  static constexpr std::uint32_t kLeft = 0xff51;
  static constexpr std::uint32_t kControl = 0xffe3;

  virtual ~TKeyboard() {
    if (FSocket >= 0) ::close(FSocket);
  }
  TKeyboard(const TKeyboard&) = delete;
  TKeyboard& operator=(const TKeyboard&) = delete;

  /// Presses and releases `key`.
  bool Type(std::uint32_t key) { return Press(key, true) && Press(key, false); }
  /// Presses and releases `key` while `modifier` is held.
  bool Type(std::uint32_t modifier, std::uint32_t key) {
    return Press(modifier, true) && Type(key) && Press(modifier, false);
  }
  /// Types `text`: small letters and digits, whose keysyms are their codes.
  bool TypeText(const std::string& text) {
    for (const char c : text)
      if (!Type(static_cast<unsigned char>(c))) return false;
    return true;
  }

  bool Ready = false;

 protected:
  explicit TKeyboard(int socket) : FSocket(socket) {}
  virtual bool Press(std::uint32_t key, bool down) = 0;

  bool Write(const std::string& bytes) {
    return ::send(FSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  /// Reads `count` bytes, waiting at most 30 s for each part of them.
  bool Read(std::size_t count, std::string& bytes) {
    bytes.clear();
    while (bytes.size() < count) {
      pollfd ready{FSocket, POLLIN, 0};
      if (::poll(&ready, 1, 30000) != 1) return false;
      char part[1 << 16];
      const ssize_t got = ::recv(FSocket, part, std::min(sizeof part, count - bytes.size()), 0);
      if (got <= 0) return false;
      bytes.append(part, static_cast<std::size_t>(got));
    }
    return true;
  }

  int FSocket;
};

/// A viewer of the program's screen over the remote framebuffer protocol
/// (version 3.3, no authentication): it connects, takes the server's
/// greeting and description of the screen, asks for the screen's pixels
/// unconverted (32 bits, no compression), types, and reads what the screen
/// shows.
class TRemoteKeyboard final : public TKeyboard {
 public:
  /// The screen's pixels, row by row.
  using TScreen = std::vector<std::uint32_t>;

  explicit TRemoteKeyboard(std::uint16_t port) : TKeyboard(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    std::string version;
    std::string security;
    std::string screen;
    std::string name;
    if (!Read(12, version) || version.rfind("RFB 003.", 0) != 0 || !Write("RFB 003.003\n") || !Read(4, security) ||
        qFromBigEndian<std::uint32_t>(security.data()) != 1 || !Write(std::string(1, '\1')) || !Read(24, screen) ||
        !Read(qFromBigEndian<std::uint32_t>(screen.data() + 20), name))
      return;
    FWidth = qFromBigEndian<std::uint16_t>(screen.data());
    FHeight = qFromBigEndian<std::uint16_t>(screen.data() + 2);
    // SetPixelFormat: 32 bits per pixel, depth 24, little-endian, true colour,
    // 255 for each colour at the shifts 16, 8 and 0; SetEncodings: raw only.
    const std::string pixelFormat{'\0', '\0', '\0', '\0', '\x20', '\x18', '\0', '\1', '\0', '\xff', '\0', '\xff',
                                  '\0', '\xff', '\x10', '\x08', '\0', '\0', '\0', '\0'};
    const std::string encodings{'\2', '\0', '\0', '\1', '\0', '\0', '\0', '\0'};
    Ready = Write(pixelFormat) && Write(encodings);
  }

  /// What the screen shows now (all of it, asked for anew); nullopt when it
  /// cannot be read.
  std::optional<TScreen> Screen() {
    std::string request{'\3', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0'};
    qToBigEndian(FWidth, request.data() + 6);
    qToBigEndian(FHeight, request.data() + 8);
    std::string head;
    if (!Write(request) || !Read(4, head) || head[0] != 0) return std::nullopt;
    TScreen screen(std::size_t{FWidth} * FHeight);
    for (std::uint16_t rect = qFromBigEndian<std::uint16_t>(head.data() + 2); rect > 0; --rect) {
      std::string area;
      std::string pixels;
      if (!Read(12, area) || qFromBigEndian<std::int32_t>(area.data() + 8) != 0) return std::nullopt;
      const std::size_t x = qFromBigEndian<std::uint16_t>(area.data());
      const std::size_t y = qFromBigEndian<std::uint16_t>(area.data() + 2);
      const std::size_t width = qFromBigEndian<std::uint16_t>(area.data() + 4);
      const std::size_t height = qFromBigEndian<std::uint16_t>(area.data() + 6);
      if (x + width > FWidth || y + height > FHeight || !Read(width * height * 4, pixels)) return std::nullopt;
      for (std::size_t row = 0; row < height; ++row)
        std::memcpy(&screen[(y + row) * FWidth + x], pixels.data() + row * width * 4, width * 4);
    }
    return screen;
  }
  /// How many columns of the screen differ between `a` and `b`.
  std::size_t ChangedColumns(const TScreen& a, const TScreen& b) const {
    std::size_t changed = 0;
    for (std::size_t x = 0; x < FWidth; ++x)
      for (std::size_t y = 0; y < FHeight; ++y)
        if (a[y * FWidth + x] != b[y * FWidth + x]) {
          ++changed;
          break;
        }
    return changed;
  }

 private:
  bool Press(std::uint32_t key, bool down) override {
    std::string event{'\4', down ? '\1' : '\0', '\0', '\0', '\0', '\0', '\0', '\0'};
    qToBigEndian(key, event.data() + 4);
    return Write(event);
  }

  std::uint16_t FWidth = 0;
  std::uint16_t FHeight = 0;
};

/// A virtual X screen (Xvfb) for the program, on the first free display.
class TVirtualScreen {
 public:
  TVirtualScreen() {
    FServer.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("1280x800x24")});
    // The server writes its display's number once it listens.
    if (!QTest::qWaitFor([this] { return FServer.canReadLine() || FServer.state() == QProcess::NotRunning; }, 30000))
      return;
    bool number = false;
    const int display = QString::fromLatin1(FServer.readLine()).trimmed().toInt(&number);
    if (number) Display = display;
  }
  ~TVirtualScreen() {
    FServer.terminate();
    if (!FServer.waitForFinished(5000)) FServer.kill();
    FServer.waitForFinished(5000);
  }
  TVirtualScreen(const TVirtualScreen&) = delete;
  TVirtualScreen& operator=(const TVirtualScreen&) = delete;

  /// The display's number; -1 when the server did not start.
  int Display = -1;
  QString Errors() { return QString::fromLocal8Bit(FServer.readAllStandardError()); }

 private:
  QProcess FServer;
};

/// A client of the X server of display `display` on its local socket, in
/// the core protocol (little-endian, no authorisation) with the XTEST
/// extension: it finds a program's shown windows, gives one the input focus
/// and asks it to close as a window manager does, and types as the keyboard.
class TXDisplay final : public TKeyboard {
 public:
  explicit TXDisplay(int display) : TKeyboard(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", display);
    if (::connect(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    std::string setup(12, '\0');
    setup[0] = 'l';
    Put16(setup, 2, 11);
    std::string head;
    std::string data;
    if (!Write(setup) || !Read(8, head) || head[0] != 1 || !Read(Get16(head, 6) * 4u, data)) return;
    FMinKeycode = static_cast<unsigned char>(data[26]);
    const std::size_t vendor = Get16(data, 16);
    const std::size_t formats = static_cast<unsigned char>(data[21]);
    FRoot = Get32(data, 32 + Padded(vendor) + 8 * formats);
    Ready = LoadKeyboard(static_cast<unsigned char>(data[27]));
  }

  /// The top-level windows of the process `pid` that are shown, in stacking order.
  std::vector<std::uint32_t> ShownWindowsOf(qint64 pid) {
    std::vector<std::uint32_t> shown;
    const std::optional<std::string> tree = Request(Header(15, 0, 2) + Value32(FRoot));
    const std::uint32_t pidAtom = Atom("_NET_WM_PID");
    if (!tree || !pidAtom) return shown;
    for (std::size_t i = 0; i < Get16(*tree, 16); ++i) {
      const std::uint32_t window = Get32(*tree, 32 + 4 * i);
      const std::optional<std::string> attributes = Request(Header(3, 0, 2) + Value32(window));
      const std::optional<std::string> property =
          Request(Header(20, 0, 6) + Value32(window) + Value32(pidAtom) + Value32(0) + Value32(0) + Value32(1));
      const bool viewable = attributes && static_cast<unsigned char>((*attributes)[26]) == 2;
      if (viewable && property && property->size() >= 36 && Get32(*property, 32) == static_cast<std::uint32_t>(pid))
        shown.push_back(window);
    }
    return shown;
  }
  /// Gives `window` the keyboard's input.
  bool Focus(std::uint32_t window) { return Send(Header(42, 2, 3) + Value32(window) + Value32(0)) && Sync(); }
  /// Asks `window` to close as a window manager's close button does.
  bool Close(std::uint32_t window) {
    const std::uint32_t protocols = Atom("WM_PROTOCOLS");
    const std::uint32_t deleteWindow = Atom("WM_DELETE_WINDOW");
    if (!protocols || !deleteWindow) return false;
    std::string message = Header(33, 32, 0) + Value32(window) + Value32(protocols) + Value32(deleteWindow);
    message.resize(32, '\0');
    return Send(Header(25, 0, 11) + Value32(window) + Value32(0) + message) && Sync();
  }

 private:
  static std::size_t Padded(std::size_t n) { return (n + 3) / 4 * 4; }
  static std::size_t Get16(const std::string& bytes, std::size_t at) {
    return qFromLittleEndian<std::uint16_t>(bytes.data() + at);
  }
  static std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    return qFromLittleEndian<std::uint32_t>(bytes.data() + at);
  }
  static void Put16(std::string& bytes, std::size_t at, std::uint16_t value) {
    qToLittleEndian(value, bytes.data() + at);
  }
  static std::string Value32(std::uint32_t value) {
    std::string bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
  }
  /// A request's first four bytes: opcode, data byte, length in words.
  static std::string Header(std::uint8_t opcode, std::uint8_t data, std::uint16_t words) {
    std::string bytes{static_cast<char>(opcode), static_cast<char>(data), '\0', '\0'};
    Put16(bytes, 2, words);
    return bytes;
  }
  /// A request carrying `name` after a length field (InternAtom, QueryExtension).
  static std::string NamedRequest(std::uint8_t opcode, const std::string& name) {
    std::string padded = name;
    padded.resize(Padded(name.size()), '\0');
    std::string length(4, '\0');
    Put16(length, 0, static_cast<std::uint16_t>(name.size()));
    return Header(opcode, 0, static_cast<std::uint16_t>(2 + padded.size() / 4)) + length + padded;
  }

  bool Send(const std::string& request) { return Write(request); }
  /// Sends `request` and answers its reply; nullopt for an error (of it or
  /// of a request sent before it without reply). Events are passed over.
  std::optional<std::string> Request(const std::string& request) {
    if (!Write(request)) return std::nullopt;
    for (std::string reply; Read(32, reply);) {
      if (reply[0] == 0) return std::nullopt;
      if (reply[0] != 1) continue;
      std::string more;
      if (!Read(Get32(reply, 4) * 4u, more)) return std::nullopt;
      return reply + more;
    }
    return std::nullopt;
  }
  /// A round trip: the server has handled every request sent before.
  bool Sync() { return Request(Header(43, 0, 1)).has_value(); }
  std::uint32_t Atom(const std::string& name) {
    const std::optional<std::string> reply = Request(NamedRequest(16, name));
    return reply ? Get32(*reply, 8) : 0;
  }
  /// The XTEST extension and the keycode of every keysym of the keyboard.
  bool LoadKeyboard(unsigned maxKeycode) {
    const std::optional<std::string> extension = Request(NamedRequest(98, "XTEST"));
    if (!extension || (*extension)[8] != 1) return false;
    FXTest = static_cast<unsigned char>((*extension)[9]);
    const unsigned count = maxKeycode - FMinKeycode + 1;
    std::string request = Header(101, 0, 2);
    request += {static_cast<char>(FMinKeycode), static_cast<char>(count), '\0', '\0'};
    const std::optional<std::string> mapping = Request(request);
    if (!mapping) return false;
    const unsigned perKeycode = static_cast<unsigned char>((*mapping)[1]);
    for (unsigned i = 0; i < count * perKeycode; ++i)
      if (const std::uint32_t keysym = Get32(*mapping, 32 + 4 * i))
        FKeycodes.emplace(keysym, static_cast<std::uint8_t>(FMinKeycode + i / perKeycode));
    return true;
  }
  bool Press(std::uint32_t key, bool down) override {
    const auto keycode = FKeycodes.find(key);
    if (keycode == FKeycodes.end()) return false;
    std::string request = Header(FXTest, 2, 9);  // FakeInput
    request += {static_cast<char>(down ? 2 : 3), static_cast<char>(keycode->second), '\0', '\0'};
    request.resize(36, '\0');
    return Send(request) && Sync();
  }

  std::uint32_t FRoot = 0;
  unsigned FMinKeycode = 0;
  std::uint8_t FXTest = 0;
  std::map<std::uint32_t, std::uint8_t> FKeycodes;
};

/// Types `key` until `answered` holds: a key typed before the question has
/// the focus goes to the window behind it, so it is typed again while no
/// answer follows.
bool AnswerWith(TKeyboard& keyboard, std::uint32_t key, const std::function<bool()>& answered) {
  for (int attempt = 0; attempt < 6; ++attempt) {
    if (!keyboard.Type(key)) return false;
    if (QTest::qWaitFor(answered, 10000)) return true;
  }
  return false;
}

bool NameOwned(const QString& busName) {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(busName).value();
}

constexpr const char* kAsking = "lirvo: SIGTERM: asking whether to save the changes of ";
constexpr const char* kGoesOn = "lirvo: SIGTERM: cancelled; the program goes on";
constexpr const char* kDropped = " are dropped";

/// Waits until `program` serves automation under `busName` and has opened
/// the project named on its command line.
testing::AssertionResult Serving(TWindowProgram& program, const QString& busName, QDBusInterface& server) {
  if (!QTest::qWaitFor([&] { return NameOwned(busName) || program.Process().state() == QProcess::NotRunning; },
                       kStartSeconds * 1000) ||
      !NameOwned(busName)) return testing::AssertionFailure() << "not serving: " << program.Errors();
  server.setTimeout(60000);
  // The project named on the command line is open once the start-up tick ran.
  if (!QTest::qWaitFor(
          [&] { return QDBusReply<int>(server.call(QStringLiteral("GetCountProcesses"))).value() > 0; }, 30000))
    return testing::AssertionFailure() << "the project did not open: " << program.Errors();
  return testing::AssertionSuccess();
}

/// Names process `index` `name` through the program's automation.
testing::AssertionResult Rename(QDBusInterface& server, int index, const QString& name) {
  const QDBusMessage renamed = server.call(QStringLiteral("SetProcessName"), index, name);
  if (renamed.type() != QDBusMessage::ReplyMessage)
    return testing::AssertionFailure() << renamed.errorMessage().toStdString();
  if (const int code = QDBusReply<int>(server.call(QStringLiteral("GetLasterror"))).value(); code != 0)
    return testing::AssertionFailure() << "SetProcessName answered " << code;
  return testing::AssertionSuccess();
}

/// Waits until the program has answered ten calls made after the keys typed
/// so far. Each answer takes a turn of the program's event loop, in which it
/// reads and delivers what came before and follows up what that started, so
/// that what the keys opened has taken the focus and is drawn before the
/// next keys come. An answer does not prove that the keys reached their
/// field: text that a signal must find is typed by TypeIntoTheField.
testing::AssertionResult Settled(QDBusInterface& server) {
  for (int turn = 0; turn < 10; ++turn)
    if (const QDBusMessage answer = server.call(QStringLiteral("GetCountProcesses"));
        answer.type() != QDBusMessage::ReplyMessage)
      return testing::AssertionFailure() << answer.errorMessage().toStdString();
  return testing::AssertionSuccess();
}

/// Types `text` (small letters) into the field that has the focus, each
/// letter once the screen shows the one before: a program may take keys
/// later than it answers other calls, and a stop signal must find the text
/// in the field. A letter shows when more than the text cursor changed on
/// the screen: the cursor blinks as a line one pixel wide, a letter adds
/// pixels beside it.
testing::AssertionResult TypeIntoTheField(TRemoteKeyboard& keyboard, const std::string& text) {
  std::optional<TRemoteKeyboard::TScreen> shown = keyboard.Screen();
  for (const char letter : text) {
    if (!shown) return testing::AssertionFailure() << "the screen cannot be read";
    if (!keyboard.TypeText(std::string(1, letter))) return testing::AssertionFailure() << "the keys do not reach the program";
    std::optional<TRemoteKeyboard::TScreen> now;
    if (!QTest::qWaitFor([&] { return !(now = keyboard.Screen()) || keyboard.ChangedColumns(*shown, *now) >= 2; },
                         30000) ||
        !now)
      return testing::AssertionFailure() << "'" << letter << "' of '" << text << "' did not show within 30 s";
    shown = std::move(now);
  }
  return testing::AssertionSuccess();
}

/// Opens the process list (Ctrl+Z), the editor of the process listed first
/// (Return), its comment page (Left from the page tabs, which have the
/// focus) and puts the cursor into the domestic comment (Tab past the font,
/// its size and its colour).
testing::AssertionResult OpenTheCommentOfTheFirstProcess(TKeyboard& keyboard, QDBusInterface& server) {
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> keys = {
      {TKeyboard::kControl, 'z'}, {0, TKeyboard::kReturn}, {0, TKeyboard::kLeft},
      {0, TKeyboard::kTab},       {0, TKeyboard::kTab},    {0, TKeyboard::kTab},
      {0, TKeyboard::kTab}};
  for (const auto& [modifier, key] : keys) {
    if (!(modifier ? keyboard.Type(modifier, key) : keyboard.Type(key)))
      return testing::AssertionFailure() << "the keys do not reach the program";
    if (testing::AssertionResult settled = Settled(server); !settled) return settled;
  }
  return testing::AssertionSuccess();
}

/// The domestic comments of the processes saved in `project`, read as the
/// program reads them.
std::vector<std::string> SavedProcessComments(const fs::path& project, const fs::path& folder) {
  shelltest::TScopedEnv env;
  env.Set("XDG_CONFIG_HOME", (folder / "config").c_str());
  env.Set("XDG_DATA_HOME", (folder / "data").c_str());
  const shelltest::TStartedShell shell("de_DE.UTF-8", {"--noreg"});
  std::vector<std::string> comments;
  std::string failure;
  if (shell.Failure || !LoadProject(project.string(), true, &failure)) {
    ADD_FAILURE() << failure;
    return comments;
  }
  const TProcessCollection& processes = *ProjectProcesses();
  for (int i = 0; i < processes.Count(); ++i) comments.push_back(processes.Process(i)->CommentDom());
  return comments;
}

TEST(WindowProgram, TheFirstStopSignalAsksAboutUnsavedChangesAndTheSecondEndsIt) {
  test::TTempFolder folder;
  const fs::path project = CopyBundled(folder.Path());
  const QString busName = QStringLiteral("de.sarnwerk.Lirvo.Window.p%1").arg(::getpid());
  TWindowProgram program(project, busName);
  QDBusInterface server(busName, QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterfaceName));
  ASSERT_TRUE(Serving(program, busName, server));
  ASSERT_TRUE(Rename(server, 0, QStringLiteral("Geändert")));
  const auto saved = FolderContents(folder.Path());

  // The first request asks (nobody answers here): the program goes on.
  ASSERT_TRUE(program.Signal(SIGTERM));
  ASSERT_TRUE(program.WaitForErrors(kAsking, 1, 60000)) << program.Errors();
  EXPECT_EQ(program.Process().state(), QProcess::Running);
  // The second ends it while the question waits, naming what is dropped.
  ASSERT_TRUE(program.Signal(SIGTERM));
  ASSERT_TRUE(program.Process().waitForFinished(15000)) << "the program still runs after the second SIGTERM";
  EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.Process().exitCode(), 0);
  const std::string errors = program.Errors();
  EXPECT_NE(errors.find("lirvo: SIGTERM: the unsaved changes of "), std::string::npos) << errors;
  EXPECT_NE(errors.find("standard are dropped"), std::string::npos) << errors;
  EXPECT_EQ(program.CountInErrors(kAsking), 1) << errors;
  // Nothing was saved behind the user's back.
  EXPECT_EQ(FolderContents(folder.Path()), saved);
}

// A user cancels the question of one stop request and works on: the next
// request asks again instead of ending the program, and the answer Yes
// saves every change, those before the cancelled question and those after.
TEST(WindowProgram, AStopSignalAfterACancelledQuestionAsksAgainAndLosesNothing) {
  test::TTempFolder folder;
  const fs::path project = CopyBundled(folder.Path());
  const QString busName = QStringLiteral("de.sarnwerk.Lirvo.Again.p%1").arg(::getpid());
  const std::uint16_t port = FreePort();
  ASSERT_NE(port, 0);
  TWindowProgram program(project, busName, QStringLiteral("vnc:size=1280x800:port=%1").arg(port));
  QDBusInterface server(busName, QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterfaceName));
  ASSERT_TRUE(Serving(program, busName, server));
  TRemoteKeyboard keyboard(port);
  ASSERT_TRUE(keyboard.Ready) << "no remote framebuffer on port " << port << ": " << program.Errors();
  ASSERT_TRUE(Rename(server, 0, QStringLiteral("Vor dem Abbruch")));

  // The question comes, and its Cancel (Escape) keeps the program.
  ASSERT_TRUE(program.Signal(SIGTERM));
  ASSERT_TRUE(program.WaitForErrors(kAsking, 1, 60000)) << program.Errors();
  ASSERT_TRUE(AnswerWith(keyboard, TKeyboard::kEscape, [&] { return program.CountInErrors(kGoesOn) == 1; }))
      << program.Errors();

  // The user works on; the next request asks again and drops nothing.
  ASSERT_TRUE(Rename(server, 1, QStringLiteral("Nach dem Abbruch")));
  ASSERT_TRUE(program.Signal(SIGTERM));
  ASSERT_TRUE(program.WaitForErrors(kAsking, 2, 60000)) << program.Errors();
  EXPECT_EQ(program.Process().state(), QProcess::Running);
  // Yes (Return, the question's default) saves, and the program ends.
  ASSERT_TRUE(AnswerWith(keyboard, TKeyboard::kReturn,
                         [&] { return program.Process().state() == QProcess::NotRunning; }))
      << program.Errors();
  EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.Process().exitCode(), 0) << program.Errors();
  EXPECT_EQ(program.CountInErrors(kDropped), 0) << program.Errors();
  EXPECT_EQ(program.CountInErrors(kAsking), 2) << program.Errors();

  // Both changes are in the project's files.
  shelltest::TScopedEnv env;
  env.Set("XDG_CONFIG_HOME", (folder.Path() / "config").c_str());
  env.Set("XDG_DATA_HOME", (folder.Path() / "data").c_str());
  const shelltest::TStartedShell shell("de_DE.UTF-8", {"--noreg"});
  ASSERT_FALSE(shell.Failure);
  std::string failure;
  ASSERT_TRUE(LoadProject(project.string(), true, &failure)) << failure;
  const TProcessCollection& processes = *ProjectProcesses();
  EXPECT_EQ(processes.Process(0)->DomName(), "Vor dem Abbruch");
  EXPECT_EQ(processes.Process(1)->DomName(), "Nach dem Abbruch");
}

// A user types into a process's comment and does not leave it: the text is
// unsaved work, so the hang-up of the terminal asks (and says so, naming the
// signal) instead of ending the program; after Cancel the cursor is where it
// was, the user types on, and SIGTERM asks again; Yes saves all of it.
TEST(WindowProgram, TextTypedIntoAnEditorAndNotLeftIsAskedAboutAtAHangUpAndATermination) {
  test::TTempFolder folder;
  const fs::path project = CopyBundled(folder.Path());
  const QString busName = QStringLiteral("de.sarnwerk.Lirvo.Typed.p%1").arg(::getpid());
  const std::uint16_t port = FreePort();
  ASSERT_NE(port, 0);
  TWindowProgram program(project, busName, QStringLiteral("vnc:size=1280x800:port=%1").arg(port));
  QDBusInterface server(busName, QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterfaceName));
  ASSERT_TRUE(Serving(program, busName, server));
  TRemoteKeyboard keyboard(port);
  ASSERT_TRUE(keyboard.Ready) << "no remote framebuffer on port " << port << ": " << program.Errors();
  ASSERT_TRUE(OpenTheCommentOfTheFirstProcess(keyboard, server)) << program.Errors();
  ASSERT_TRUE(TypeIntoTheField(keyboard, "getippt")) << program.Errors();

  constexpr const char* kHangUpAsks = "lirvo: SIGHUP: asking whether to save the changes of ";
  constexpr const char* kHangUpGoesOn = "lirvo: SIGHUP: cancelled; the program goes on";
  ASSERT_TRUE(program.Signal(SIGHUP));
  ASSERT_TRUE(program.WaitForErrors(kHangUpAsks, 1, 60000)) << program.Errors();
  ASSERT_TRUE(
      AnswerWith(keyboard, TKeyboard::kEscape, [&] { return program.CountInErrors(kHangUpGoesOn) == 1; }))
      << program.Errors();

  // The screen is compared once the question is gone from it: its window's
  // end is drawn in the turns of the event loop that the calls prove.
  ASSERT_TRUE(Settled(server));
  ASSERT_TRUE(TypeIntoTheField(keyboard, "weiter")) << program.Errors();
  ASSERT_TRUE(program.Signal(SIGTERM));
  ASSERT_TRUE(program.WaitForErrors(kAsking, 1, 60000)) << program.Errors();
  ASSERT_TRUE(AnswerWith(keyboard, TKeyboard::kReturn,
                         [&] { return program.Process().state() == QProcess::NotRunning; }))
      << program.Errors();
  EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.Process().exitCode(), 0) << program.Errors();
  EXPECT_EQ(program.CountInErrors(kDropped), 0) << program.Errors();

  const std::vector<std::string> comments = SavedProcessComments(project, folder.Path());
  EXPECT_EQ(std::count_if(comments.begin(), comments.end(),
                          [](const std::string& comment) { return comment.find("getipptweiter") != std::string::npos; }),
            1);
}

// A user types into a process's comment, does not leave it and closes the
// program's window as the window manager's close button does: the question
// comes before anything goes, and Yes saves the text. The program runs on a
// virtual X screen, whose server the test speaks to as the window manager
// and the keyboard.
TEST(WindowProgram, TextTypedIntoAnEditorAndNotLeftIsAskedAboutWhenTheWindowIsClosed) {
  TVirtualScreen screen;
  ASSERT_GE(screen.Display, 0) << "no virtual X screen (Xvfb): " << screen.Errors().toStdString();
  test::TTempFolder folder;
  const fs::path project = CopyBundled(folder.Path());
  const QString busName = QStringLiteral("de.sarnwerk.Lirvo.Closed.p%1").arg(::getpid());
  shelltest::TScopedEnv env;
  env.Set("DISPLAY", (":" + std::to_string(screen.Display)).c_str());
  TWindowProgram program(project, busName, QStringLiteral("xcb"));
  QDBusInterface server(busName, QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterfaceName));
  ASSERT_TRUE(Serving(program, busName, server));
  TXDisplay display(screen.Display);
  ASSERT_TRUE(display.Ready) << "no keyboard on display " << screen.Display;
  const qint64 pid = program.Process().processId();
  std::vector<std::uint32_t> shown;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = display.ShownWindowsOf(pid)).size() == 1; }, 30000))
      << shown.size() << " windows shown";
  const std::uint32_t window = shown.front();
  ASSERT_TRUE(display.Focus(window));
  ASSERT_TRUE(OpenTheCommentOfTheFirstProcess(display, server)) << program.Errors();
  ASSERT_TRUE(display.TypeText("getippt"));
  ASSERT_TRUE(Settled(server));

  ASSERT_TRUE(display.Close(window));
  // The question is a window of its own over the program's.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return display.ShownWindowsOf(pid).size() == 2 || program.Process().state() == QProcess::NotRunning; },
      60000));
  ASSERT_EQ(display.ShownWindowsOf(pid).size(), 2u) << "no question: " << program.Errors();
  ASSERT_TRUE(AnswerWith(display, TKeyboard::kReturn,
                         [&] { return program.Process().state() == QProcess::NotRunning; }))
      << program.Errors();
  EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.Process().exitCode(), 0) << program.Errors();

  const std::vector<std::string> comments = SavedProcessComments(project, folder.Path());
  EXPECT_EQ(std::count_if(comments.begin(), comments.end(),
                          [](const std::string& comment) { return comment.find("getippt") != std::string::npos; }),
            1);
}

TEST(WindowProgram, AMessageShownWhileTheProjectLoadsDoesNotHoldTheStopSignal) {
  // A part missing: the load tells so in a message and waits for the user.
  test::TTempFolder folder;
  const fs::path project = CopyBundled(folder.Path());
  fs::path part = project;
  ASSERT_TRUE(fs::remove(part.replace_extension(".cat")));
  fs::path lock = project;
  lock.replace_extension(kLockFileExt);
  const QString busName = QStringLiteral("de.sarnwerk.Lirvo.Loading.p%1").arg(::getpid());
  TWindowProgram program(project, busName);
  // The load takes the project's lock before it reads the parts; the
  // message comes at their end and holds the load until it is answered.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return fs::exists(lock) || program.Process().state() == QProcess::NotRunning; }, kStartSeconds * 1000));
  ASSERT_TRUE(fs::exists(lock)) << program.Errors();
  ASSERT_TRUE(program.Signal(SIGTERM));
  // The message is closed, the load ends, and with nothing unsaved the
  // window closes without a question.
  ASSERT_TRUE(program.Process().waitForFinished(15000)) << "the program still runs after SIGTERM";
  EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.Process().exitCode(), 0);
  EXPECT_EQ(program.CountInErrors(kAsking), 0) << program.Errors();
}

}  // namespace
}  // namespace lirvo::automation
