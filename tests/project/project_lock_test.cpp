// Two programs with one project: the first to open it holds its lock and
// saves; the second reads it read-only, and its save is refused naming the
// first. Real processes (fork) that stop each other at the steps of a save.
#include "project/project_io.h"

#include "core/folders.h"
#include "core/part_file.h"
#include "core/simple_object.h"
#include "core/project_lock.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "project_test_support.h"
#include "../read_only_folder.h"
#include "../scoped_env.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using namespace projtest;

/// One end of a pipe pair between the test and a child: the child tells
/// where it stands with one letter and waits for a letter back. A child that
/// ends closes its ends, so the test never waits on a child that is gone.
class TChannel {
 public:
  TChannel() {
    EXPECT_EQ(::pipe(FToTest), 0);
    EXPECT_EQ(::pipe(FToChild), 0);
  }
  ~TChannel() {
    for (int fd : {FToTest[0], FToTest[1], FToChild[0], FToChild[1]})
      if (fd >= 0) ::close(fd);
  }
  TChannel(const TChannel&) = delete;
  TChannel& operator=(const TChannel&) = delete;

  /// In the child: tells `letter` and waits for the test's go.
  void Stop(char letter) {
    Tell(letter);
    char go = 0;
    if (::read(FToChild[0], &go, 1) != 1) ::_exit(3);
  }
  void Tell(char letter) {
    if (::write(FToTest[1], &letter, 1) != 1) ::_exit(3);
  }
  /// In the test: the child's next letter; 'E' when it ended without one.
  char Next() {
    char letter = 0;
    return ::read(FToTest[0], &letter, 1) == 1 ? letter : 'E';
  }
  void Go() { EXPECT_EQ(::write(FToChild[1], "g", 1), 1); }
  /// After the fork: each side closes the ends it does not use.
  void InChild() { CloseEnds(FToTest[0], FToChild[1]); }
  void InTest() { CloseEnds(FToTest[1], FToChild[0]); }

 private:
  static void CloseEnds(int& a, int& b) {
    ::close(a);
    ::close(b);
    a = b = -1;
  }
  int FToTest[2] = {-1, -1};
  int FToChild[2] = {-1, -1};
};

/// Stops a save where the test says: after its first part is written (the
/// letter 'P'), before rename `renameStop` ('R').
class TStopSave final : public IPartWriteObserver {
 public:
  TStopSave(TChannel& channel, std::size_t renameStop) : FChannel(channel), FRenameStop(renameStop) {}
  void PartWritten(const fs::path&) override {
    if (!FWritten) FChannel.Stop('P');
    FWritten = true;
  }
  void BeforeRename(const fs::path&, std::size_t index) override {
    if (index == FRenameStop) FChannel.Stop('R');
  }

 private:
  TChannel& FChannel;
  std::size_t FRenameStop;
  bool FWritten = false;
};

/// The names of the files that one of `a` and `b` has and the other has not, or with other bytes.
std::vector<std::string> Differing(const TFileSet& a, const TFileSet& b) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : a)
    if (!b.contains(name) || b.at(name) != bytes) names.push_back(name);
  for (const auto& [name, bytes] : b)
    if (!a.contains(name)) names.push_back(name);
  return names;
}

TLirvoSimpleObject& FirstProduct() {
  return dynamic_cast<TLirvoSimpleObject&>(*CurrentProject().Products()->GetObject(0));
}

TLirvoObject& FirstProcess() { return dynamic_cast<TLirvoObject&>(*CurrentProject().Processes()->GetObject(0)); }

class ProjectLock : public ::testing::Test {
 public:
  fs::path File(const std::string& name) const { return Env.Dir / name; }

  /// A child that opens the project, makes it its own (its user name is in
  /// the header of every part it writes) and saves it, stopping as
  /// TStopSave does; it tells 'S' when saved, 'F' when refused.
  pid_t StartWriter(TChannel& channel, const std::string& writer, std::size_t renameStop) {
    const pid_t child = ::fork();
    if (child != 0) {
      channel.InTest();
      return child;
    }
    channel.InChild();
    TLoadReport report;
    if (!LoadProject(File("a.prd").string(), true, report)) ::_exit(2);
    Q6().Settings().SetUserName(writer);
    FirstProduct().SetDomName("Produkt von " + writer);
    FirstProcess().SetDomName("Prozess von " + writer);
    InstallPartWriteObserver(std::make_unique<TStopSave>(channel, renameStop));
    std::string failure;
    const bool saved = SaveProject(true, &failure);
    channel.Tell(saved ? 'S' : 'F');
    // What the refusal named, for the test: the holder's process id.
    const std::string pid = report.HeldBy ? std::to_string(report.HeldBy->Pid) : "";
    const bool namesHolder = !pid.empty() && failure.find("Prozess " + pid) != std::string::npos;
    ::_exit(saved ? 0 : (namesHolder ? 10 : 11));
  }

  /// The creator line of every part file in the folder (the turnover cache aside: there is none).
  std::set<std::string> Writers() const {
    std::set<std::string> writers;
    for (const char* ext : {".prd", ".q6s", ".ggr", ".cat", ".ref", ".ghg", ".cst", ".ext", ".prz", ".szn", ".std"})
      writers.insert(TQ6BinaryFileReader(File(std::string("a") + ext)).Creator());
    return writers;
  }

  /// Files a save left behind: temporary files, the journal.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Env.Dir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".") || name == "a.q6j") left.push_back(name);
    }
    return left;
  }

  static int ExitCode(pid_t child) {
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  /// Forks a program that opens `file` for writing (it must get the lock and
  /// find the files as a save left them), names process 0 `name`, saves and
  /// ends: exit code 0 when it saved.
  static pid_t StartOtherWriter(const fs::path& file, const std::string& name) {
    const pid_t other = ::fork();
    if (other == 0) {
      TLoadReport own;
      if (!LoadProject(file.string(), true, own) || own.HeldBy || !own.LockProblem.empty() ||
          !own.JournalNotice.empty())
        ::_exit(2);
      FirstProcess().SetDomName(name);
      ::_exit(SaveProject(true) ? 0 : 3);
    }
    return other;
  }

  /// How a second program's load went, as its exit code tells (3 stays the
  /// channel's own failure).
  static constexpr int kOpenedFree = 0, kNotLoaded = 2, kOpenedHeld = 5, kNoLockToBeHad = 4;
  /// Forks a second program that stops at 'W' until the channel's go, then
  /// opens `file` quietly and ends with how that went.
  static pid_t StartSecondLoad(TChannel& channel, const fs::path& file) {
    const pid_t second = ::fork();
    if (second == 0) {
      channel.InChild();
      channel.Stop('W');
      TLoadReport other;
      const bool loaded = LoadProject(file.string(), true, other);
      ::_exit(!loaded ? kNotLoaded
              : other.HeldBy ? kOpenedHeld
              : !other.LockProblem.empty() ? kNoLockToBeHad
              : kOpenedFree);
    }
    channel.InTest();
    return second;
  }

  TProjectEnv Env;
};

TEST_F(ProjectLock, ASecondProgramSavingTheSameProjectIsRefusedAndEveryLoadIsOneWritersWhole) {
  MakeSampleProject(Env.Base("a"));
  ASSERT_TRUE(SaveProject(true));
  // The test itself lets the project go: the two writers are the only programs with it.
  (void)SetCurrentProject(nullptr);
  ASSERT_FALSE(fs::exists(File("a.q6lock")));

  // A opens the project and stops after writing its first part.
  TChannel a, b;
  const pid_t writerA = StartWriter(a, "Schreiber A", 5);
  ASSERT_EQ(a.Next(), 'P');
  // B opens it meanwhile and saves: it must not write beside A.
  const pid_t writerB = StartWriter(b, "Schreiber B", std::size_t(-1));
  const char seenB = b.Next();
  // A goes on to the middle of its renames; B, had it started a save, goes on to its end.
  a.Go();
  const char stopA = a.Next();
  if (seenB == 'P') {
    b.Go();
    (void)b.Next();
  }
  if (stopA == 'R') a.Go();
  const char endA = stopA == 'R' ? a.Next() : stopA;

  EXPECT_EQ(seenB, 'F') << "B saved beside A";
  EXPECT_EQ(ExitCode(writerB), 10) << "B's refusal names A's process";
  EXPECT_EQ(endA, 'S');
  EXPECT_EQ(ExitCode(writerA), 0);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "temporary files or a journal left behind";
  EXPECT_EQ(Writers(), std::set<std::string>{"Schreiber A"}) << "the parts are of one writer";
  // A ended without letting go of its lock (as a killed program does): the
  // next program takes the stale lock over and loads A's project whole.
  ASSERT_TRUE(fs::exists(File("a.q6lock")));
  TLoadReport report;
  ASSERT_TRUE(LoadProject(File("a.prd").string(), true, report)) << report.Failure;
  EXPECT_FALSE(report.HeldBy);
  EXPECT_EQ(CurrentProject().Creator, "Schreiber A");
  EXPECT_EQ(FirstProduct().DomName(), "Produkt von Schreiber A");
  EXPECT_TRUE(SaveProject(true));
}

TEST_F(ProjectLock, AProjectAnotherProgramHoldsOpensReadOnlyAndItsSaveIsRefusedNamingTheHolder) {
  MakeSampleProject(Env.Base("a"));
  ASSERT_TRUE(SaveProject(true));
  (void)SetCurrentProject(nullptr);
  // The holder: a child that opened the project and waits.
  TChannel holder;
  const pid_t child = ::fork();
  if (child == 0) {
    holder.InChild();
    SetLockProgramName("lirvo --automation --bus-name=de.sarnwerk.Lirvo.Halter");
    if (!LoadProject(File("a.prd").string(), true)) ::_exit(2);
    holder.Stop('L');
    ::_exit(0);
  }
  holder.InTest();
  ASSERT_EQ(holder.Next(), 'L');
  const TFileSet saved = ReadFolder(Env.Dir);

  for (const bool quiet : {true, false}) {
    SCOPED_TRACE(quiet);
    Headless().Clear();
    TLoadReport report;
    ASSERT_TRUE(LoadProject(File("a.prd").string(), quiet, report)) << report.Failure;
    ASSERT_TRUE(report.HeldBy);
    EXPECT_EQ(report.HeldBy->Pid, child);
    EXPECT_EQ(report.HeldBy->Program, "lirvo --automation --bus-name=de.sarnwerk.Lirvo.Halter");
    EXPECT_NE(report.InUseNotice.find("Prozess " + std::to_string(child)), std::string::npos) << report.InUseNotice;
    EXPECT_EQ(Shown(report.InUseNotice), !quiet);
    EXPECT_NE(MainCaption().find("schreibgeschützt"), std::string::npos) << MainCaption();
    const std::optional<TSaveRefusal> refusal = ProjectSaveRefusal();
    ASSERT_TRUE(refusal && refusal->Holder);
    EXPECT_EQ(refusal->Holder->Pid, child);
    std::string failure;
    EXPECT_FALSE(SaveProject(true, &failure));
    EXPECT_NE(failure.find("Prozess " + std::to_string(child)), std::string::npos) << failure;
    EXPECT_EQ(ReadFolder(Env.Dir), saved) << "nothing written";
  }
  // Under another name the project is this program's.
  SetProjectFileName(File("b.prd").string());
  EXPECT_FALSE(ProjectSaveRefusal());
  EXPECT_TRUE(SaveProject(true));
  EXPECT_TRUE(fs::exists(File("b.q6lock")));

  holder.Go();
  EXPECT_EQ(ExitCode(child), 0);
}

TEST_F(ProjectLock, TheLockGoesWithTheProjectAndALockOfAProcessThatIsGoneIsTakenOver) {
  MakeSampleProject(Env.Base("a"));
  ASSERT_TRUE(SaveProject(true));
  ASSERT_TRUE(fs::exists(File("a.q6lock")));
  // Another project: the lock of the first goes.
  MakeSampleProject(Env.Base("b"));
  ASSERT_TRUE(SaveProject(true));
  ASSERT_TRUE(LoadProject(File("b.prd").string(), true));
  EXPECT_FALSE(fs::exists(File("a.q6lock")));
  EXPECT_TRUE(fs::exists(File("b.q6lock")));
  // The lock file a program left that is gone, on this host, without a lock held on it.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(ExitCode(gone), 0);
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  WriteFileAtomically(File("a.q6lock"), "Lirvo project lock 1\nprogram=lirvo\npid=" + std::to_string(gone) +
                                            "\nuser=anna\nhost=" + host + "\n");
  TLoadReport report;
  ASSERT_TRUE(LoadProject(File("a.prd").string(), true, report));
  EXPECT_FALSE(report.HeldBy);
  EXPECT_NE(ReadWholeFile(File("a.q6lock")).find("pid=" + std::to_string(::getpid()) + "\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(File("b.q6lock")));
  (void)SetCurrentProject(nullptr);
  EXPECT_FALSE(fs::exists(File("a.q6lock")));
}

/// What may lie under the lock's name instead of a lock file.
struct TNoLockFile {
  const char* Name;
  std::function<void(const fs::path&)> Make;
};
const TNoLockFile kNoLockFiles[] = {
    {"a symbolic link", [](const fs::path& lock) { fs::create_symlink(lock.parent_path() / "a.prd", lock); }},
    {"a FIFO", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
    {"a folder", [](const fs::path& lock) { fs::create_directory(lock); }},
    {"a file over 4 KiB",
     [](const fs::path& lock) { WriteFileAtomically(lock, "Lirvo project lock 1\n" + std::string(4096, 'x')); }},
};

TEST_F(ProjectLock, WhatIsNoLockFileUnderTheLocksNameOpensTheProjectReadOnlySayingWhy) {
  MakeSampleProject(Env.Base("a"));
  ASSERT_TRUE(SaveProject(true));
  (void)SetCurrentProject(nullptr);
  for (const TNoLockFile& c : kNoLockFiles) {
    for (const bool quiet : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (quiet ? ", quiet" : ""));
      c.Make(File("a.q6lock"));
      Headless().Clear();
      TLoadReport report;
      ASSERT_TRUE(LoadProject(File("a.prd").string(), quiet, report)) << report.Failure;
      const TFileSet before = ReadFolder(Env.Dir);
      EXPECT_FALSE(report.HeldBy);
      EXPECT_NE(report.LockProblem.find("'" + File("a.q6lock").string() + "'"), std::string::npos)
          << report.LockProblem;
      EXPECT_NE(report.InUseNotice.find("schreibgeschützt"), std::string::npos) << report.InUseNotice;
      EXPECT_NE(report.InUseNotice.find(report.LockProblem), std::string::npos) << report.InUseNotice;
      EXPECT_EQ(Shown(report.InUseNotice), !quiet);
      EXPECT_NE(MainCaption().find("schreibgeschützt"), std::string::npos) << MainCaption();
      // The save is refused as the load said; nothing is written, nothing followed through the name.
      std::string failure;
      EXPECT_FALSE(SaveProject(true, &failure));
      EXPECT_NE(failure.find("'" + File("a.q6lock").string() + "'"), std::string::npos) << failure;
      EXPECT_EQ(ReadFolder(Env.Dir), before);
      (void)SetCurrentProject(nullptr);
      fs::remove_all(File("a.q6lock"));
    }
  }
  // With the name free again the project is this program's.
  TLoadReport report;
  ASSERT_TRUE(LoadProject(File("a.prd").string(), true, report)) << report.Failure;
  EXPECT_EQ(report.LockProblem, "");
  EXPECT_EQ(report.InUseNotice, "");
  EXPECT_TRUE(SaveProject(true));
}

/// What kept this program from taking a project's lock when it opened it.
struct TReadOnlyCase {
  const char* Name;
  /// The thing under the lock's name (kNoLockFiles); nullptr: another program holds the project.
  const TNoLockFile* NoLockFile;
  /// The project is opened from its backup copies (which are saved to its regular files).
  bool Backup;
};

TEST_F(ProjectLock, AProjectOpenedReadOnlyStaysSoWhileItIsOpenAndAnotherProgramsLaterSaveIsKept) {
  MakeSampleProject(Env.Base("a"));
  ASSERT_TRUE(SaveProject(true));
  (void)SetCurrentProject(nullptr);
  for (const char* ext : {".prd", ".q6s", ".ggr", ".cat", ".ref", ".ghg", ".cst", ".ext", ".prz", ".szn", ".std"})
    ASSERT_TRUE(CopyFileTo(File(std::string("a") + ext).string(), BackupFileName(Env.Base("a"), ext), false));
  const TFileSet start = ReadFolder(Env.Dir);
  const TNoLockFile& fifo = kNoLockFiles[1];
  std::vector<TReadOnlyCase> cases;
  for (const TNoLockFile& c : kNoLockFiles) cases.push_back({c.Name, &c, false});
  cases.push_back({"a FIFO, the backup opened", &fifo, true});
  cases.push_back({"another program", nullptr, false});
  cases.push_back({"another program, the backup opened", nullptr, true});

  for (const TReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    (void)SetCurrentProject(nullptr);
    for (const auto& entry : fs::directory_iterator(Env.Dir)) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : start) WriteFileAtomically(File(name), bytes);

    // Program A opens the project read-only: something else lies under the
    // lock's name, or program C has the project open.
    TChannel holder;
    pid_t holderPid = -1;
    if (c.NoLockFile) {
      c.NoLockFile->Make(File("a.q6lock"));
    } else {
      holderPid = ::fork();
      if (holderPid == 0) {
        holder.InChild();
        if (!LoadProject(File("a.prd").string(), true)) ::_exit(2);
        holder.Stop('L');
        ::_exit(0);
      }
      holder.InTest();
      ASSERT_EQ(holder.Next(), 'L');
    }
    TLoadReport report;
    ASSERT_TRUE(LoadProject(File(c.Backup ? "a.~prd" : "a.prd").string(), true, report)) << report.Failure;
    ASSERT_TRUE(report.HeldBy || !report.LockProblem.empty());
    EXPECT_NE(MainCaption().find("schreibgeschützt"), std::string::npos) << MainCaption();

    // What kept it read-only goes: the thing is removed, C ends.
    if (c.NoLockFile) {
      fs::remove_all(File("a.q6lock"));
    } else {
      holder.Go();
      ASSERT_EQ(ExitCode(holderPid), 0);
    }
    // Program B opens the project for writing, changes process 0, saves and ends.
    ASSERT_EQ(ExitCode(StartOtherWriter(File("a.prd"), "saved by B")), 0);
    const TFileSet savedByB = ReadFolder(Env.Dir);

    // A changes process 0 and saves: refused, saying why; B's work stays.
    FirstProcess().SetDomName("changed by A");
    EXPECT_NE(MainCaption().find("schreibgeschützt"), std::string::npos) << MainCaption();
    const std::optional<TSaveRefusal> refusal = ProjectSaveRefusal();
    ASSERT_TRUE(refusal) << "the window and the automation would save";
    if (c.NoLockFile) {
      EXPECT_FALSE(refusal->Holder);
      EXPECT_EQ(refusal->Problem, report.LockProblem);
    } else {
      ASSERT_TRUE(refusal->Holder);
      EXPECT_EQ(refusal->Holder->Pid, holderPid);
    }
    Headless().Clear();
    std::string failure;
    EXPECT_FALSE(SaveProject(true, &failure)) << "A saved over B's work";
    if (c.NoLockFile) {
      EXPECT_NE(failure.find("'" + File("a.q6lock").string() + "'"), std::string::npos) << failure;
    } else {
      EXPECT_NE(failure.find("Prozess " + std::to_string(holderPid)), std::string::npos) << failure;
    }
    EXPECT_TRUE(Shown(failure)) << failure;
    EXPECT_EQ(failure, refusal->Text);
    EXPECT_EQ(Differing(ReadFolder(Env.Dir), savedByB), std::vector<std::string>{});

    // Under another name the project is A's, and stays so.
    SetProjectFileName(File("b.prd").string());
    std::string savedAs;
    ASSERT_TRUE(SaveProject(true, &savedAs)) << savedAs;
    EXPECT_TRUE(fs::exists(File("b.q6lock")));
    EXPECT_EQ(MainCaption().find("schreibgeschützt"), std::string::npos) << MainCaption();
    EXPECT_FALSE(ProjectSaveRefusal());
    FirstProcess().SetDomName("changed by A again");
    EXPECT_TRUE(SaveProject(true));

    // On disk: B's project whole under its name, A's under the other.
    ASSERT_TRUE(LoadProject(File("a.prd").string(), true));
    EXPECT_EQ(FirstProcess().DomName(), "saved by B");
    ASSERT_TRUE(LoadProject(File("b.prd").string(), true));
    EXPECT_EQ(FirstProcess().DomName(), "changed by A again");
  }
}

TEST_F(ProjectLock, ASaveOverFilesAnotherProgramSavedAfterTheirLockWasRemovedIsRefusedNamingTheFile) {
  MakeSampleProject(Env.Base("a"));
  ASSERT_TRUE(SaveProject(true));
  (void)SetCurrentProject(nullptr);
  const TFileSet start = ReadFolder(Env.Dir);
  // What A knows of its files: what its load found, or what its own save left.
  for (const bool savedByA : {false, true}) {
    SCOPED_TRACE(savedByA ? "A saved since its load" : "as A loaded the files");
    (void)SetCurrentProject(nullptr);
    for (const auto& entry : fs::directory_iterator(Env.Dir)) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : start) WriteFileAtomically(File(name), bytes);

    // Program A opens the project for writing and holds its lock.
    TLoadReport report;
    ASSERT_TRUE(LoadProject(File("a.prd").string(), true, report)) << report.Failure;
    ASSERT_TRUE(!report.HeldBy && report.LockProblem.empty());
    if (savedByA) {
      FirstProduct().SetDomName("saved by A");
      ASSERT_TRUE(SaveProject(true));
    }
    const TFileSet foundByA = ReadFolder(Env.Dir);
    // Someone removes the lock file; program B opens the project for writing,
    // renames process 0, saves and ends.
    ASSERT_TRUE(fs::remove(File("a.q6lock")));
    ASSERT_EQ(ExitCode(StartOtherWriter(File("a.prd"), "B-work")), 0);
    const TFileSet savedByB = ReadFolder(Env.Dir);

    // A changes process 1 and saves: refused, naming the one file whose
    // bytes B changed (B wrote every part anew, the others as they were).
    CurrentProject().Processes()->Object(1)->SetDomName("A-work");
    const std::optional<TSaveRefusal> refusal = ProjectSaveRefusal();
    ASSERT_TRUE(refusal) << "the window and the automation would save";
    EXPECT_FALSE(refusal->Holder);
    EXPECT_EQ(refusal->Changed, File("a.prz"));
    Headless().Clear();
    std::string failure;
    EXPECT_FALSE(SaveProject(true, &failure)) << "A saved over B's work";
    EXPECT_EQ(failure, refusal->Text);
    EXPECT_NE(failure.find("'" + File("a.prz").string() + "'"), std::string::npos) << failure;
    EXPECT_TRUE(Shown(failure)) << failure;
    EXPECT_FALSE(SaveLocationsPart()) << "a part saved alone over B's save";
    EXPECT_EQ(Differing(ReadFolder(Env.Dir), savedByB), std::vector<std::string>{});

    // The files as A found them, copied back: A's to save over again.
    for (const auto& [name, bytes] : foundByA) WriteFileAtomically(File(name), bytes);
    EXPECT_FALSE(ProjectSaveRefusal());
    ASSERT_TRUE(SaveProject(true, &failure)) << failure;
    // A part that was not there when A last saved counts as a change as well.
    WriteFileAtomically(File("a.q6to"), "a turnover cache another program wrote");
    const std::optional<TSaveRefusal> appeared = ProjectSaveRefusal();
    ASSERT_TRUE(appeared);
    EXPECT_EQ(appeared->Changed, File("a.q6to"));
    EXPECT_FALSE(SaveProject(true));
    EXPECT_EQ(ReadWholeFile(File("a.q6to")), "a turnover cache another program wrote");
  }
}

/// A change another program makes to one file of a project behind the back
/// of the program that loaded it: `Change` alters `Changed` in the folder of
/// the project opened by its products file `OpenedAs`.
struct TChangeBehind {
  const char* Name;
  const char* OpenedAs;
  const char* Changed;
  void (*Change)(const fs::path& file);
};

/// The bytes of `file` with one byte in their middle changed.
std::string WithMiddleByteChanged(const fs::path& file) {
  std::string bytes = ReadWholeFile(file);
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
  return bytes;
}

/// Writes `bytes` over `file` where it lies (its inode stays) and gives it
/// the modification time `modified`.
void RewriteInPlace(const fs::path& file, const std::string& bytes, const timespec& modified) {
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const timespec times[2] = {{0, UTIME_OMIT}, modified};
  const bool timed = ::futimens(fd, times) == 0;
  ::close(fd);
  ASSERT_TRUE(written && timed);
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino) << "not rewritten in place";
}

timespec ModifiedTime(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  return st.st_mtim;
}

const TChangeBehind kChangesBehind[] = {
    {"the products file of a project opened by an extension in capitals, saved anew", "a.PRD", "a.PRD",
     [](const fs::path& file) { WriteFileAtomically(file, WithMiddleByteChanged(file)); }},
    {"a part rewritten in place to other bytes of its length, its modification time set back an hour", "a.prd",
     "a.prz",
     [](const fs::path& file) {
       timespec earlier = ModifiedTime(file);
       earlier.tv_sec -= 3600;
       RewriteInPlace(file, WithMiddleByteChanged(file), earlier);
     }},
    {"a part rewritten in place one byte longer, its modification time put back as it was", "a.prd", "a.ggr",
     [](const fs::path& file) { RewriteInPlace(file, ReadWholeFile(file) + "x", ModifiedTime(file)); }},
    {"a part deleted", "a.prd", "a.cat", [](const fs::path& file) { ASSERT_TRUE(fs::remove(file)); }},
};

// Whatever another program did to one of the files since this program loaded
// them, a save over them would destroy it or put the project together from
// two states: it is refused naming that file, and nothing is written.
TEST_F(ProjectLock, ASaveOverAFileThatChangedInAnyWaySinceTheLoadIsRefusedNamingIt) {
  MakeSampleProject(Env.Base("a"));
  ASSERT_TRUE(SaveProject(true));
  (void)SetCurrentProject(nullptr);
  const TFileSet start = ReadFolder(Env.Dir);
  for (const TChangeBehind& c : kChangesBehind) {
    SCOPED_TRACE(c.Name);
    (void)SetCurrentProject(nullptr);
    for (const auto& entry : fs::directory_iterator(Env.Dir)) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : start) WriteFileAtomically(File(name == "a.prd" ? c.OpenedAs : name), bytes);
    TLoadReport report;
    ASSERT_TRUE(LoadProject(File(c.OpenedAs).string(), true, report)) << report.Failure;
    ASSERT_TRUE(!report.HeldBy && report.LockProblem.empty());

    c.Change(File(c.Changed));
    const TFileSet changed = ReadFolder(Env.Dir);
    CurrentProject().Processes()->Object(1)->SetDomName("A-work");
    const std::optional<TSaveRefusal> refusal = ProjectSaveRefusal();
    ASSERT_TRUE(refusal) << "the window and the automation would save";
    EXPECT_EQ(refusal->Changed, File(c.Changed));
    Headless().Clear();
    std::string failure;
    EXPECT_FALSE(SaveProject(true, &failure)) << "saved over the changed file";
    EXPECT_EQ(failure, refusal->Text);
    EXPECT_NE(failure.find("'" + File(c.Changed).string() + "'"), std::string::npos) << failure;
    EXPECT_TRUE(Shown(failure)) << failure;
    EXPECT_EQ(Differing(ReadFolder(Env.Dir), changed), std::vector<std::string>{});
  }
}

TEST_F(ProjectLock, OneFolderUnderTwoNamesHoldsTheSameProjectsFiles) {
  // "view" shows the folder "bd" (a bind mount, a share mounted twice): the
  // names of the project's files differ, the files do not.
  fs::create_directory(File("bd"));
  fs::create_directory(File("view"));
  MakeSampleProject((File("bd") / "a").string());
  ASSERT_TRUE(SaveProject(true));
  (void)SetCurrentProject(nullptr);
  const fs::path bd = File("bd") / "a.prd", view = File("view") / "a.prd";
  const std::string failure = test::RunWithFolderBoundTo(File("bd"), File("view"), [&]() -> std::string {
    std::string found;
    const auto check = [&found](bool holds, const std::string& what) {
      if (!holds && found.empty()) found = what;
    };
    const auto asked = [] {
      const auto& records = Headless().Records();
      return std::any_of(records.begin(), records.end(), [](const auto& r) { return r.question; });
    };
    // A save; a question about overwriting another project's files is answered as scripted.
    const auto save = [](std::string& failure) {
      try {
        return SaveProject(false, &failure);
      } catch (const EAbort&) {
        failure = "the question whether to overwrite another project's files was cancelled";
        return false;
      }
    };
    const auto otherWriter = [](const fs::path& file, const std::string& name) {
      int status = 0;
      return ::waitpid(StartOtherWriter(file, name), &status, 0) > 0 && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0;
    };
    // Program R opens the project read-only (something else lies under the
    // lock's name); that goes, and program B saves the project.
    check(::mkfifo((File("bd") / "a.q6lock").c_str(), 0600) == 0, "mkfifo");
    TLoadReport report;
    check(LoadProject(bd.string(), true, report) && !report.LockProblem.empty(), "R is not read-only");
    fs::remove(File("bd") / "a.q6lock");
    check(otherWriter(bd, "saved by B"), "B did not save");
    TFileSet savedByB = ReadFolder(File("bd"));
    // R saves under the other name of its files: refused as under their own,
    // without the question for another project's files.
    Headless().Clear();
    Headless().ScriptAnswers({TMsgResult::OK});
    SetProjectFileName(view.string());
    std::string refusal;
    check(!save(refusal), "R saved over B's work under the other name");
    check(refusal.find(report.LockProblem) != std::string::npos, "R's refusal: " + refusal);
    check(!asked(), "R was asked whether to overwrite another project's files");
    check(ReadFolder(File("bd")) == savedByB, "R wrote the files");

    // Program W opens it for writing; its lock is removed and B saves through
    // the other name; W saves under that name: refused, naming the file.
    check(LoadProject(bd.string(), true, report) && !report.HeldBy && report.LockProblem.empty(),
          "W is read-only");
    fs::remove(File("bd") / "a.q6lock");
    check(otherWriter(view, "saved by B again"), "B did not save again");
    savedByB = ReadFolder(File("bd"));
    Headless().Clear();
    Headless().ScriptAnswers({TMsgResult::OK});
    SetProjectFileName(view.string());
    check(!save(refusal), "W saved over B's work under the other name");
    check(refusal.find("'" + (File("view") / "a.prz").string() + "'") != std::string::npos, "W's refusal: " + refusal);
    check(!asked(), "W was asked whether to overwrite another project's files");
    check(ReadFolder(File("bd")) == savedByB, "W wrote the files");

    // Unchanged since the load, its files under their other name are saved as its own: without the question.
    check(LoadProject(bd.string(), true, report), "not loaded: " + report.Failure);
    SetProjectFileName(view.string());
    Headless().Clear();
    check(save(refusal), "not saved under the other name: " + refusal);
    check(!asked(), "asked whether to overwrite its own files");
    return found;
  });
  if (failure.starts_with(test::kNoBindMount)) GTEST_SKIP() << failure;
  EXPECT_EQ(failure, "");
}

TEST_F(ProjectLock, TheProgramsOwnProjectIsNotLockedWhenItsFolderIsNamedThroughALink) {
  // The installation: "install/data/standard.*", reached as "install" and
  // through the link "linked" (as a data folder named by LIRVO_DATA_DIR or a
  // "share/lirvo" that is a link).
  const fs::path install = File("install");
  fs::create_directories(install / "data");
  fs::create_directory_symlink(install, File("linked"));
  MakeSampleProject((install / "data" / "standard").string());
  ASSERT_TRUE(SaveProject(true));
  (void)SetCurrentProject(nullptr);
  ASSERT_FALSE(fs::exists(install / "data" / "standard.q6lock"));
  const TFileSet shipped = ReadFolder(install / "data");
  Q6().Settings().SetCreateBackup(true);

  struct TCase {
    const char* Name;
    fs::path DataDir;        ///< LIRVO_DATA_DIR
    fs::path ProgramFolder;  ///< the install prefix
    fs::path Open;
  };
  const fs::path linked = File("linked");
  const TCase cases[] = {
      {"the data folder as it is", install, {}, install / "data" / "standard.prd"},
      {"the data folder through the link", linked, {}, install / "data" / "standard.prd"},
      {"the data folder through the link, opened through it", linked, {}, linked / "data" / "standard.prd"},
      {"the data folder through the link, with a trailing slash", linked.string() + "/", {},
       linked / "data" / "standard"},
      {"the data folder through the link and '..'", linked / "data" / "..", {}, install / "data" / "standard.prd"},
      {"the install prefix through the link", File("elsewhere"), linked, install / "data" / "standard.prd"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TScopedEnv dataDir("LIRVO_DATA_DIR", c.DataDir.c_str());
    SetProgramFilesPath(c.ProgramFolder.string());
    for (const bool quiet : {true, false}) {
      SCOPED_TRACE(quiet ? "quiet" : "in the window");
      // A second program, started before this one opens the project, opens it after.
      TChannel channel;
      const pid_t second = StartSecondLoad(channel, c.Open);
      ASSERT_EQ(channel.Next(), 'W');
      Headless().Clear();
      TLoadReport report;
      const bool loaded = LoadProject(c.Open.string(), quiet, report);
      channel.Go();
      // It opens it as this one did: nobody holds it.
      EXPECT_EQ(ExitCode(second), kOpenedFree) << "2: not loaded, 5: held by the first, 4: no lock to be had";
      ASSERT_TRUE(loaded) << report.Failure;
      // The program's own file: no lock, no backup copies, nothing read-only.
      EXPECT_FALSE(fs::exists(install / "data" / "standard.q6lock"));
      EXPECT_EQ(Differing(ReadFolder(install / "data"), shipped), std::vector<std::string>{})
          << "backup copies or other files written";
      EXPECT_FALSE(report.HeldBy);
      EXPECT_EQ(report.LockProblem, "");
      EXPECT_EQ(report.InUseNotice, "");
      EXPECT_EQ(MainCaption().find("schreibgeschützt"), std::string::npos) << MainCaption();
      (void)SetCurrentProject(nullptr);
    }
  }
  SetProgramFilesPath({});
}

TEST_F(ProjectLock, AProgramInstalledAboveTheUsersFilesTakesNoneOfThemForItsOwn) {
  // The user's project in the home folder, saved before any program folder is known.
  const fs::path home = File("home");
  fs::create_directories(home / "projects");
  fs::create_directory_symlink(home, File("home link"));
  const fs::path project = home / "projects" / "a.prd";
  MakeSampleProject((home / "projects" / "a").string());
  ASSERT_TRUE(SaveProject(true));
  (void)SetCurrentProject(nullptr);
  ASSERT_FALSE(fs::exists(File("home/projects/a.q6lock")));
  Q6().Settings().SetCreateBackup(true);
  // Install trees hold their data in "share/lirvo"; a "bin" folder alone is no install tree.
  for (const char* tree : {"home/share", "home/.local/share", "usr/share", "opt/lirvo/share", "build/share"})
    fs::create_directories(File(tree) / "lirvo");

  struct TCase {
    const char* Name;
    fs::path Home;           ///< HOME
    fs::path ProgramFolder;  ///< the folder of the program file
    fs::path DataDir;        ///< the install data folder (LIRVO_DATA_DIR)
    std::vector<fs::path> Own;
    std::vector<fs::path> Users;
  };
  const fs::path data = File("elsewhere/share/lirvo");
  const TCase cases[] = {
      {"installed in the home folder (~/bin, ~/share/lirvo)", home, home / "bin", home / "share/lirvo",
       {home / "bin/b.prd", home / "share/lirvo/data/b.prd"}, {home / "b.prd"}},
      {"in ~/bin, the home folder named through a link", File("home link"), home / "bin", home / "share/lirvo",
       {home / "bin/b.prd"}, {File("home link/b.prd")}},
      {"in the home folder itself", home, home, data, {}, {home / "bin/b.prd"}},
      {"in the root folder", home, "/", data, {}, {File("b.prd")}},
      {"in /bin", home, "/bin", data, {"/bin/b.prd"}, {}},
      {"in the 'bin' of a folder of projects", home, home / "projects/bin", data, {home / "projects/bin/b.prd"},
       {home / "projects/b.prd"}},
      {"in the 'bin' of a folder of projects outside the home folder", home, File("work/bin"), data,
       {File("work/bin/b.prd")}, {File("work/b.prd")}},
      {"in ~/.local", home, home / ".local/bin", home / ".local/share/lirvo",
       {home / ".local/lib/b.prd", home / ".local/bin/b.prd"}, {home / "Documents/b.prd"}},
      {"in a /usr tree", home, File("usr/bin"), File("usr/share/lirvo"),
       {File("usr/lib/lirvo/b.prd"), File("usr/share/lirvo/data/standard.prd")}, {File("b.prd")}},
      {"in an /opt tree", home, File("opt/lirvo/bin"), File("opt/lirvo/share/lirvo"),
       {File("opt/lirvo/lib/b.prd"), File("opt/lirvo/share/lirvo/data/standard.prd")}, {File("opt/b.prd")}},
      {"in the build tree", home, File("build/app"), File("build/share/lirvo"),
       {File("build/app/b.prd"), File("build/share/lirvo/data/standard.prd")}, {File("build/b.prd")}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TScopedEnv homeValue("HOME", c.Home.c_str());
    const TScopedEnv dataDir("LIRVO_DATA_DIR", c.DataDir.c_str());
    SetProgramFilesPath(ProgramFilesFolder(c.ProgramFolder).string());
    SCOPED_TRACE("program files: '" + ProgramFilesPath() + "'");
    // The data folder's projects stay the program's own, and so does what is installed beside the program.
    EXPECT_TRUE(IsProgramsOwnFile((c.DataDir / "data" / "standard.prd").string()));
    for (const fs::path& own : c.Own) EXPECT_TRUE(IsProgramsOwnFile(own.string())) << own;
    for (const fs::path& users : c.Users) EXPECT_FALSE(IsProgramsOwnFile(users.string())) << users;
    EXPECT_FALSE(IsProgramsOwnFile(project.string()));
    EXPECT_FALSE(IsProgramsOwnFile("/etc/b.prd"));

    // The user's project opens as any: locked (a second program, started
    // before this one opens it, finds it held) and backed up.
    TChannel channel;
    const pid_t second = StartSecondLoad(channel, project);
    ASSERT_EQ(channel.Next(), 'W');
    Headless().Clear();
    TLoadReport report;
    const bool loaded = LoadProject(project.string(), false, report);
    channel.Go();
    EXPECT_EQ(ExitCode(second), kOpenedHeld) << "2: not loaded, 0: not held by this program, 4: no lock to be had";
    ASSERT_TRUE(loaded) << report.Failure;
    EXPECT_TRUE(fs::exists(home / "projects" / "a.q6lock"));
    EXPECT_TRUE(fs::exists(home / "projects" / "a.~prd"));
    EXPECT_FALSE(ProjectSaveRefusal());
    (void)SetCurrentProject(nullptr);
    for (const auto& entry : fs::directory_iterator(home / "projects"))
      if (entry.path().extension().string().starts_with(".~")) fs::remove(entry.path());
  }
  SetProgramFilesPath({});
}

TEST_F(ProjectLock, WithoutHOMEAProgramInTheUsersHomeFolderStillTakesNoneOfTheUsersProjectsForItsOwn) {
  // The home folder the user database gives the real user, read here through
  // the other call of the C library; the user's projects lie below it.
  const passwd* user = ::getpwuid(::getuid());
  if (!user || !user->pw_dir || user->pw_dir[0] != '/' || fs::path(user->pw_dir) == "/")
    GTEST_SKIP() << "the user database gives no home folder below the root";
  const fs::path home = user->pw_dir;
  const fs::path project = home / "Projekte" / "a.prd";
  Q6().Settings().SetCreateBackup(true);
  struct TCase {
    const char* Name;
    fs::path ProgramFolder;  ///< the folder of the program file
    fs::path DataDir;        ///< the install data folder (LIRVO_DATA_DIR)
  };
  const TCase cases[] = {
      {"the program file in the home folder itself", home, File("elsewhere/share/lirvo")},
      {"the data folder named as the home folder", File("elsewhere/bin"), home},
  };
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    const TScopedEnv noHome("HOME", value);
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (value ? ", HOME empty" : ", HOME unset"));
      const TScopedEnv dataDir("LIRVO_DATA_DIR", c.DataDir.c_str());
      SetProgramFilesPath(ProgramFilesFolder(c.ProgramFolder).string());
      SCOPED_TRACE("program files: '" + ProgramFilesPath() + "'");
      EXPECT_FALSE(IsProgramsOwnFile(project.string())) << "no lock, no backups, no save in place";
      EXPECT_TRUE(BackupAllowed(project.string(), false));
    }
  }
  SetProgramFilesPath({});
}

/// Runs `act` the first time a load waits for the holder's renames; the
/// load waits on while `act` answers true.
class TOnWaiting final : public IPartWriteObserver {
 public:
  explicit TOnWaiting(std::function<bool()> act) : FAct(std::move(act)) {}
  void PartWritten(const fs::path&) override {}
  bool WaitingForHolder() override {
    ++Calls;
    return Calls > 1 || FAct();
  }
  int Calls = 0;

 private:
  std::function<bool()> FAct;
};

TEST_F(ProjectLock, ALoadWhileTheHolderIsBetweenItsRenamesLeavesTheJournalToItAndReadsOneSavesWhole) {
  MakeSampleProject(Env.Base("a"));
  ASSERT_TRUE(SaveProject(true));
  const TFileSet saved = ReadFolder(Env.Dir);
  enum class THolder { EndsItsSave, Dies, StaysStopped };
  for (const THolder holder : {THolder::EndsItsSave, THolder::Dies, THolder::StaysStopped}) {
    SCOPED_TRACE(static_cast<int>(holder));
    (void)SetCurrentProject(nullptr);
    for (const auto& entry : fs::directory_iterator(Env.Dir)) fs::remove(entry.path());
    for (const auto& [name, bytes] : saved) WriteFileAtomically(File(name), bytes);
    // The holder opens the project, saves, and stops before its fourth rename.
    TChannel writer;
    const pid_t child = StartWriter(writer, "Schreiber A", 3);
    ASSERT_EQ(writer.Next(), 'P');
    writer.Go();
    ASSERT_EQ(writer.Next(), 'R');
    ASSERT_TRUE(fs::exists(File("a.q6j")));
    const TFileSet between = ReadFolder(Env.Dir);

    // This program's load finds the journal and waits; meanwhile the holder
    // goes on, or dies, or stays where it is until the wait is over.
    auto waiting = std::make_unique<TOnWaiting>([&] {
      switch (holder) {
        case THolder::EndsItsSave:
          writer.Go();
          return true;
        case THolder::Dies: {
          EXPECT_EQ(::kill(child, SIGKILL), 0);
          int status = 0;
          EXPECT_EQ(::waitpid(child, &status, 0), child);
          return true;
        }
        case THolder::StaysStopped:
          break;
      }
      return false;
    });
    const TOnWaiting& observed = *waiting;
    InstallPartWriteObserver(std::move(waiting));
    TLoadReport report;
    const bool loaded = LoadProject(File("a.prd").string(), true, report);
    const int waits = observed.Calls;
    InstallPartWriteObserver(nullptr);
    if (waits == 0 && holder != THolder::StaysStopped) {
      // A load that did not wait leaves the holder stopped: it is let go for the checks below.
      ADD_FAILURE() << "the load did not wait for the holder";
      if (holder == THolder::Dies) {
        ::kill(child, SIGKILL);
        (void)ExitCode(child);
      } else {
        writer.Go();
      }
    }
    ASSERT_TRUE(loaded) << report.Failure;
    EXPECT_GE(waits, 1);
    if (holder == THolder::StaysStopped) {
      // Read as the files are, and said so; the journal and the holder's temporary files are the holder's.
      ASSERT_TRUE(report.HeldBy);
      EXPECT_EQ(report.HeldBy->Pid, child);
      EXPECT_NE(report.JournalNotice.find("'" + File("a.q6j").string() + "'"), std::string::npos)
          << report.JournalNotice;
      EXPECT_NE(report.JournalNotice.find("Prozess " + std::to_string(child)), std::string::npos)
          << report.JournalNotice;
      EXPECT_EQ(ReadFolder(Env.Dir), between);
      writer.Go();
    } else {
      EXPECT_EQ(report.JournalNotice, "");
      // What was read is one save's whole: all of the holder's save, none of the parts before it.
      EXPECT_EQ(CurrentProject().Creator, "Schreiber A");
      EXPECT_EQ(FirstProduct().DomName(), "Produkt von Schreiber A");
      EXPECT_EQ(FirstProcess().DomName(), "Prozess von Schreiber A") << "the processes of the save before";
    }
    if (holder == THolder::Dies) {
      EXPECT_FALSE(report.HeldBy) << "the lock of the program that died is this program's";
    } else {
      // (A holder that ended its save ends soon after; its lock may have gone before the load looked again.)
      // The journal was the holder's to carry out: its save ends as it would have alone.
      EXPECT_EQ(writer.Next(), 'S');
      EXPECT_EQ(ExitCode(child), 0);
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    EXPECT_EQ(Writers(), std::set<std::string>{"Schreiber A"});
  }
}

}  // namespace
}  // namespace lirvo
