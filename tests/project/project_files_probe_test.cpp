// What an outside probe found in loading and saving projects: devices and
// FIFOs behind part names, silent partial loads, load errors of several
// kinds for one cause and without the file, and saves that were atomic per
// file but not per project (a save killed at each of its renames).
#include "project/project_io.h"

#include "core/checksum.h"
#include "core/errors.h"
#include "core/part_file.h"
#include "core/project_lock.h"
#include "core/settings.h"
#include "project_test_support.h"
#include "../read_only_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {
namespace {

using namespace projtest;

class ProjectProbe : public ::testing::Test {
 public:
  TFileSet SaveSample(const std::string& name) {
    MakeSampleProject(Env.Base(name));
    EXPECT_TRUE(SaveProject(true));
    Headless().Clear();
    return ReadFolder(Env.Dir);
  }
  fs::path File(const std::string& name) const { return Env.Dir / name; }
  void Restore(const TFileSet& files) const {
    for (const auto& entry : fs::directory_iterator(Env.Dir)) fs::remove(entry.path());
    for (const auto& [name, bytes] : files) WriteFileAtomically(File(name), bytes);
  }

  TProjectEnv Env;
};

/// What is put in place of a file: a FIFO without writer, or a device behind a symbolic link.
struct TUnusable {
  const char* Kind;
  std::function<void(const fs::path&)> Make;
};
const TUnusable kUnusable[] = {
    {"eine benannte Pipe (FIFO)", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
    {"ein zeichenorientiertes Gerät", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
    {"ein zeichenorientiertes Gerät", [](const fs::path& file) { fs::create_symlink("/dev/urandom", file); }},
};

TEST_F(ProjectProbe, DevicesAndFifosBehindPartNamesAreRefusedNamingTheFile) {
  const TFileSet saved = SaveSample("a");
  for (const TUnusable& unusable : kUnusable) {
    for (const char* part : {"a.prd", "a.prz", "a.szn", "a.cat"}) {
      SCOPED_TRACE(std::string(part) + " is " + unusable.Kind);
      Restore(saved);
      fs::remove(File(part));
      unusable.Make(File(part));
      TProject* before = &CurrentProject();
      TLoadReport report;
      if (std::string(part) == "a.prd") {
        // The products file is opened before anything changes: the failure passes out.
        try {
          (void)LoadProject(File(part).string(), true, report);
          ADD_FAILURE() << "loaded";
        } catch (const EFileAccessError& e) {
          report.Failure = e.what();
        }
      } else {
        EXPECT_FALSE(LoadProject(File("a.prd").string(), true, report));
        EXPECT_THROW(std::rethrow_exception(report.Error), EFileAccessError);
      }
      EXPECT_NE(report.Failure.find("'" + File(part).string() + "'"), std::string::npos) << report.Failure;
      EXPECT_NE(report.Failure.find(unusable.Kind), std::string::npos) << report.Failure;
      EXPECT_EQ(&CurrentProject(), before) << "the previous project stays";
    }
  }
}

TEST_F(ProjectProbe, MissingPartsAreNamedInTheReportAndTheMessage) {
  const TFileSet saved = SaveSample("a");
  const struct {
    std::vector<const char*> removed;
    std::vector<std::string> named;
  } cases[] = {
      {{}, {}},
      {{"a.prz"}, {"a.prz"}},
      {{"a.prz", "a.szn"}, {"a.prz", "a.szn"}},
      {{"a.std", "a.q6s", "a.ext"}, {"a.q6s", "a.ext", "a.std"}},  // in load order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named.size());
    Restore(saved);
    for (const char* part : c.removed) fs::remove(File(part));
    TLoadReport report;
    ASSERT_TRUE(LoadProject(File("a.prd").string(), true, report)) << report.Failure;
    EXPECT_EQ(report.MissingParts, c.named);
    // The program's own load says so too.
    Headless().Clear();
    ASSERT_TRUE(LoadProject(File("a.prd").string(), false, report)) << report.Failure;
    std::string joined;
    for (const std::string& name : c.named) joined += (joined.empty() ? "" : ", ") + name;
    EXPECT_EQ(Shown("Diese Projektdateien fehlen, ihre Daten sind leer: " + joined), !c.named.empty()) << joined;
  }
}

TEST_F(ProjectProbe, EveryLoadErrorNamesTheFileAndHasOneKindPerCause) {
  const TFileSet saved = SaveSample("a");
  // Damage of the same kind in each part: the same kind of error, naming that part.
  for (const auto& [name, bytes] : saved) {
    if (name == "a.prd") continue;
    for (const auto& [damage, damaged] : std::vector<std::pair<std::string, std::string>>{
             {"cut short", bytes.substr(0, kQ6FileHeaderSize + 9)},
             {"unknown class", bytes.substr(0, kQ6FileHeaderSize + 8) + std::string("\x34\x53", 2) + bytes.substr(kQ6FileHeaderSize + 10)},
             {"newer version", MakeFileHeader(244, "x") + bytes.substr(kQ6FileHeaderSize)}}) {
      SCOPED_TRACE(name + ": " + damage);
      // The locations part holds records, not a collection of tagged objects.
      if (name == "a.ggr" && damage == "unknown class") continue;
      Restore(saved);
      WriteFileAtomically(File(name), damaged);
      TLoadReport report;
      EXPECT_FALSE(LoadProject(File("a.prd").string(), true, report));
      ASSERT_TRUE(report.Error);
      EXPECT_NE(report.Failure.find(File(name).string()), std::string::npos) << report.Failure;
      if (damage == "newer version") {
        EXPECT_THROW(std::rethrow_exception(report.Error), EFileVersionError);
      } else {
        EXPECT_THROW(std::rethrow_exception(report.Error), EDamagedFileError) << report.Failure;
      }
    }
  }
  // The products file alike: its records in the report, its header out of LoadProject.
  Restore(saved);
  WriteFileAtomically(File("a.prd"), saved.at("a.prd").substr(0, kQ6FileHeaderSize + 9));
  TLoadReport report;
  EXPECT_FALSE(LoadProject(File("a.prd").string(), true, report));
  EXPECT_THROW(std::rethrow_exception(report.Error), EDamagedFileError);
  EXPECT_NE(report.Failure.find(File("a.prd").string()), std::string::npos) << report.Failure;
  WriteFileAtomically(File("a.prd"), saved.at("a.prd").substr(0, 100));
  try {
    (void)LoadProject(File("a.prd").string(), true);
    ADD_FAILURE() << "loaded";
  } catch (const EDamagedFileError& e) {
    EXPECT_NE(std::string(e.what()).find(File("a.prd").string() + "': header cut short"), std::string::npos)
        << e.what();
  }
}

// ---- A save killed at each of its renames ------------------------------------------------------

/// Kills the process (as a power cut or `kill -9` would) before rename `at`.
class TKillAtRename final : public IPartWriteObserver {
 public:
  explicit TKillAtRename(std::size_t at) : FAt(at) {}
  void PartWritten(const fs::path&) override {}
  void BeforeRename(const fs::path&, std::size_t index) override {
    if (index == FAt) std::raise(SIGKILL);
  }

 private:
  std::size_t FAt;
};

/// Saves in a child process that is killed before rename `at` (never: the
/// save ends); answers whether the child died by the kill.
bool SaveInChildKilledAt(std::size_t at) {
  const pid_t child = ::fork();
  if (child == 0) {
    InstallPartWriteObserver(std::make_unique<TKillAtRename>(at));
    const bool saved = SaveProject(true);
    ::_exit(saved ? 0 : 1);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGKILL;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed";
  return false;
}

constexpr int kLockTaken = 0;

/// Tries in another process to take the lock `lockFile`, as another program
/// opening the project does, and gives it up again: kLockTaken, 5 when
/// someone holds it, 4 when no lock can be had.
int LockTakenInChild(const fs::path& lockFile) {
  const pid_t child = ::fork();
  if (child == 0) {
    TLockAttempt attempt = TryLockProject(lockFile);
    const int taken = attempt.Lock ? kLockTaken : attempt.Holder ? 5 : 4;
    attempt.Lock.reset();
    ::_exit(taken);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// The project files of a folder (the parts, without the backup copies).
TFileSet Parts(const TFileSet& files) {
  TFileSet parts;
  for (const auto& [name, bytes] : files)
    if (name.find('~') == std::string::npos) parts[name] = bytes;
  return parts;
}

TEST_F(ProjectProbe, ASaveKilledAtEachRenameLoadsAsEntirelyOldOrNew) {
  const TFileSet oldFiles = SaveSample("a");
  // The new state differs in every part: the creator line of each header.
  Q6().Settings().SetUserName("Neuer Bearbeiter");
  ASSERT_FALSE(SaveInChildKilledAt(1000));
  const TFileSet newFiles = ReadFolder(Env.Dir);
  for (const auto& [name, bytes] : newFiles) {
    ASSERT_TRUE(oldFiles.contains(name)) << name;
    EXPECT_NE(bytes, oldFiles.at(name)) << name;
  }
  // Twelve parts were written, the turnover cache is none: 11 renames, then the journal goes.
  for (std::size_t at = 0; at <= oldFiles.size(); ++at) {
    SCOPED_TRACE(at);
    // The old files put back are read again: a save writes only over the files the program read.
    Restore(oldFiles);
    ASSERT_TRUE(LoadProject(File("a.prd").string(), true));
    ASSERT_TRUE(SaveInChildKilledAt(at)) << "the child was not killed";
    EXPECT_TRUE(fs::exists(File("a.q6j"))) << "the journal lists the renames";
    const TFileSet killed = ReadFolder(Env.Dir);
    std::size_t renamed = 0;
    for (const auto& [name, bytes] : newFiles) renamed += killed.at(name) == bytes ? 1 : 0;
    EXPECT_EQ(renamed, std::min(at, newFiles.size())) << "a kill at rename " << at;
    // The next load completes the save before it reads.
    ASSERT_TRUE(LoadProject(File("a.prd").string(), true));
    EXPECT_EQ(Parts(ReadFolder(Env.Dir)), newFiles);
    EXPECT_EQ(CurrentProject().Creator, "Neuer Bearbeiter");
  }
}

TEST_F(ProjectProbe, AKilledSaveOfAProjectOpenedByAnExtensionInCapitalsIsCompletedByItsNextLoad) {
  SaveSample("a");
  fs::rename(File("a.prd"), File("a.PRD"));
  ASSERT_TRUE(LoadProject(File("a.PRD").string(), true));
  const TFileSet oldFiles = ReadFolder(Env.Dir);
  // Killed after the products were renamed, and with them still to be renamed.
  for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{6}}) {
    SCOPED_TRACE(at);
    // The old files put back are read again: a save writes only over the files the program read.
    Restore(oldFiles);
    ASSERT_TRUE(LoadProject(File("a.PRD").string(), true));
    Q6().Settings().SetUserName("Neuer Bearbeiter");
    ASSERT_TRUE(SaveInChildKilledAt(at)) << "the child was not killed";
    TLoadReport report;
    ASSERT_TRUE(LoadProject(File("a.PRD").string(), true, report)) << report.Failure;
    EXPECT_EQ(report.JournalNotice, "");
    EXPECT_EQ(CurrentProject().Creator, "Neuer Bearbeiter");
    const TFileSet parts = ReadFolder(Env.Dir);
    EXPECT_EQ(Names(parts), Names(oldFiles)) << "no journal, no temporary file, no second products file";
    for (const auto& [name, bytes] : parts) EXPECT_NE(bytes, oldFiles.at(name)) << name;
  }
}

TEST_F(ProjectProbe, ASaveKilledBeforeItsRenamesLeavesTheOldStateAndTheNextSaveIsWhole) {
  const TFileSet oldFiles = SaveSample("a");
  Q6().Settings().SetUserName("Neuer Bearbeiter");
  // Killed while the parts are written: their temporary files stay behind.
  class TKillAtPart final : public IPartWriteObserver {
   public:
    void PartWritten(const fs::path& target) override {
      if (target.extension() == ".prz") std::raise(SIGKILL);
    }
  };
  const pid_t child = ::fork();
  if (child == 0) {
    InstallPartWriteObserver(std::make_unique<TKillAtPart>());
    ::_exit(SaveProject(true) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const TFileSet killed = ReadFolder(Env.Dir);
  EXPECT_GT(killed.size(), oldFiles.size()) << "temporary files of the parts written";
  for (const auto& [name, bytes] : oldFiles) EXPECT_EQ(killed.at(name), bytes) << name;
  ASSERT_TRUE(LoadProject(File("a.prd").string(), true));
  EXPECT_NE(CurrentProject().Creator, "Neuer Bearbeiter");
  // No journal names them: the next save leaves them (a name of their form
  // may be a user's own file) and puts its own parts in place.
  ASSERT_TRUE(SaveProject(true));
  const TFileSet saved = ReadFolder(Env.Dir);
  EXPECT_EQ(Names(saved), Names(killed));
  for (const auto& [name, bytes] : killed) {
    if (name.starts_with(".")) {
      EXPECT_EQ(saved.at(name), bytes) << name;
    }
  }
  ASSERT_TRUE(LoadProject(File("a.prd").string(), true));
  EXPECT_EQ(CurrentProject().Creator, "Neuer Bearbeiter");
}

// ---- A journal that is not the project's own -----------------------------------------------------

/// The head of a save journal.
constexpr const char* kJournalHead = "Lirvo save journal 2\n";

/// The checksum of `bytes` as a journal writes it.
std::string SumOf(const std::string& bytes) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016" PRIx64, Checksum64(bytes));
  return digits;
}

/// A journal's rename of `temp` (holding `bytes` as the save wrote them)
/// onto `target`, which held `found` ("" for nothing) when the save began.
std::string RenameEntry(const std::string& temp, const std::string& bytes, const std::string& target,
                        const std::optional<std::string>& found) {
  return "R " + std::to_string(bytes.size()) + " " + SumOf(bytes) + "\n" + std::to_string(temp.size()) + " " + temp +
         "\n" + std::to_string(target.size()) + " " + target + "\n" +
         (found ? "W " + std::to_string(found->size()) + " " + SumOf(*found) + "\n" : std::string("W -\n"));
}


TEST_F(ProjectProbe, AJournalThatCameWithTheFolderIsRefusedTheProjectOpensAndNothingIsTouched) {
  const TFileSet saved = SaveSample("a");
  const struct {
    const char* name;
    std::string entries;
  } cases[] = {
      {"removes a file of the folder", "D\n10 thesis.odt\nW -\n"},
      {"overwrites a file of the folder", RenameEntry("notes.txt", "twenty-seven bytes of notes", "thesis.odt", {})},
      {"a rename rolled back would remove its temporary file",
       RenameEntry("notes.txt", "twenty-seven bytes of notes", "a.prd", saved.at("a.prd"))},
  };
  for (const bool quiet : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (quiet ? ", quiet" : ""));
      Restore(saved);
      WriteFileAtomically(File("thesis.odt"), "four years of work");
      WriteFileAtomically(File("notes.txt"), "twenty-seven bytes of notes");
      WriteFileAtomically(File("a.q6j"), kJournalHead + c.entries + "E\n");
      const TFileSet before = ReadFolder(Env.Dir);
      Headless().Clear();
      TLoadReport report;
      ASSERT_TRUE(LoadProject(File("a.prd").string(), quiet, report)) << report.Failure;
      // (The program's own load makes its backup copies beside.)
      EXPECT_EQ(Parts(ReadFolder(Env.Dir)), Parts(before)) << "nothing is touched, the journal stays";
      EXPECT_NE(report.JournalNotice.find("'" + File("a.q6j").string() + "'"), std::string::npos)
          << report.JournalNotice;
      EXPECT_EQ(Shown(report.JournalNotice), !quiet);
    }
  }
  // The project is read-only: its files are not saved over and the journal
  // stays for the user to decide on; under another name it is saved.
  const TFileSet before = ReadFolder(Env.Dir);
  std::string failure;
  EXPECT_FALSE(SaveProject(true, &failure));
  EXPECT_NE(failure.find("'" + File("a.q6j").string() + "'"), std::string::npos) << failure;
  EXPECT_EQ(ReadFolder(Env.Dir), before);
  SetProjectFileName(File("b.prd").string());
  ASSERT_TRUE(SaveProject(true));
  EXPECT_TRUE(fs::exists(File("a.q6j")));
  EXPECT_EQ(ReadWholeFile(File("thesis.odt")), "four years of work");
}

/// A file under the journal's name, and what else it needs beside it.
struct TCraftedJournal {
  const char* Name;
  std::function<void(const fs::path& journal, const fs::path& folder)> Make;
};

void WriteJournal(const fs::path& journal, const std::string& entries) {
  WriteFileAtomically(journal, kJournalHead + entries + "E\n");
}

/// The bytes of a part of the folder: what a save found there.
std::string PartIn(const fs::path& folder, const char* name) { return ReadWholeFile(folder / name); }

// Each would be a whole journal of a save, with the checksums of the files it names as they are.
const TCraftedJournal kCraftedJournals[] = {
    {"removes the processes part", [](const fs::path& j, const fs::path&) { WriteJournal(j, "D\n5 a.prz\nW -\n"); }},
    {"removes the products part", [](const fs::path& j, const fs::path&) { WriteJournal(j, "D\n5 a.prd\nW -\n"); }},
    {"puts a 27-byte text in place of the scenarios",
     [](const fs::path& j, const fs::path& folder) {
       WriteFileAtomically(folder / ".a.szn.abc123", "twenty-seven bytes of text.");
       WriteJournal(j, RenameEntry(".a.szn.abc123", "twenty-seven bytes of text.", "a.szn", PartIn(folder, "a.szn")));
     }},
    {"puts a whole part of another kind in place of the scenarios",
     [](const fs::path& j, const fs::path& folder) {
       fs::copy_file(folder / "a.cat", folder / ".a.szn.Cat123");
       WriteJournal(j, RenameEntry(".a.szn.Cat123", PartIn(folder, "a.cat"), "a.szn", PartIn(folder, "a.szn")));
     }},
    {"a rename rolled back would remove the user's .a.prz.keepme",
     [](const fs::path& j, const fs::path& folder) {
       WriteFileAtomically(folder / ".a.prz.keepme", "the user's own file");
       WriteJournal(j, RenameEntry(".a.prz.keepme", std::string(999, 'x'), "a.prz", PartIn(folder, "a.prz")));
     }},
    {"renames after one whose temporary file is gone",
     [](const fs::path& j, const fs::path& folder) {
       WriteFileAtomically(folder / ".a.prz.keepme", "the user's own file");
       WriteJournal(j, RenameEntry(".a.cat.gone12", "a cat", "a.cat", PartIn(folder, "a.cat")) +
                           RenameEntry(".a.prz.keepme", "the user's own file", "a.prz", PartIn(folder, "a.prz")));
     }},
    {"garbage", [](const fs::path& j, const fs::path&) { WriteFileAtomically(j, std::string(300, '\xff')); }},
    {"a FIFO", [](const fs::path& j, const fs::path&) { ASSERT_EQ(::mkfifo(j.c_str(), 0600), 0); }},
    {"a symbolic link to a journal elsewhere",
     [](const fs::path& j, const fs::path& folder) {
       WriteJournal(folder / "sub" / "a.q6j", "D\n6 a.q6to\nW -\n");
       fs::create_symlink(folder / "sub" / "a.q6j", j);
     }},
    {"2 MiB", [](const fs::path& j, const fs::path&) { WriteFileAtomically(j, std::string(2 << 20, 'D')); }},
    {"a folder", [](const fs::path& j, const fs::path&) { fs::create_directory(j); }},
};

TEST_F(ProjectProbe, AJournalNamingTheProjectsOwnPartsIsCarriedOutOnlyWhenASaveWroteIt) {
  const TFileSet saved = SaveSample("a");
  for (const bool quiet : {true, false}) {
    for (const TCraftedJournal& c : kCraftedJournals) {
      SCOPED_TRACE(std::string(c.Name) + (quiet ? ", quiet" : ""));
      Restore(saved);
      fs::create_directory(File("sub"));
      c.Make(File("a.q6j"), Env.Dir);
      std::error_code ec;
      const auto journalType = fs::symlink_status(File("a.q6j"), ec).type();
      const TFileSet before = ReadFolder(Env.Dir);
      Headless().Clear();
      TLoadReport report;
      bool loaded = false;
      try {
        loaded = LoadProject(File("a.prd").string(), quiet, report);
      } catch (const std::exception& e) {
        report.Failure = e.what();  // the products file is gone: one case fails, the others run
      }
      EXPECT_TRUE(loaded) << report.Failure;
      EXPECT_EQ(Parts(ReadFolder(Env.Dir)), Parts(before)) << "nothing is touched";
      EXPECT_EQ(fs::symlink_status(File("a.q6j"), ec).type(), journalType) << "the journal stays as it is";
      EXPECT_EQ(CurrentProject().Processes() ? CurrentProject().Processes()->Count() : -1, 2);
      EXPECT_EQ(CurrentProject().Scenarios() ? CurrentProject().Scenarios()->Count() : -1, 1);
      EXPECT_NE(report.JournalNotice.find("'" + File("a.q6j").string() + "'"), std::string::npos)
          << report.JournalNotice;
      EXPECT_EQ(Shown(report.JournalNotice), !quiet);
      fs::remove_all(File("a.q6j"));
      fs::remove_all(File("sub"));
    }
  }
}

TEST_F(ProjectProbe, APartThatIsALinkOutOfTheProjectsFolderIsRefused) {
  const TFileSet saved = SaveSample("a");
  const fs::path outside = MakeTempFile("outside", ".prz");
  fs::copy_file(File("a.prz"), outside, fs::copy_options::overwrite_existing);
  // A link inside the folder is the project's own file.
  fs::rename(File("a.cat"), File("a-categories.cat"));
  fs::create_symlink("a-categories.cat", File("a.cat"));
  ASSERT_TRUE(LoadProject(File("a.prd").string(), true));
  fs::remove(File("a.prz"));
  fs::create_symlink(outside, File("a.prz"));
  TProject* before = &CurrentProject();
  TLoadReport report;
  const bool loaded = LoadProject(File("a.prd").string(), true, report);
  fs::remove(outside);
  ASSERT_FALSE(loaded) << "the processes came from outside the folder";
  EXPECT_THROW(std::rethrow_exception(report.Error), EFileAccessError);
  EXPECT_NE(report.Failure.find("'" + File("a.prz").string() + "'"), std::string::npos) << report.Failure;
  EXPECT_EQ(&CurrentProject(), before) << "the previous project stays";
}

TEST_F(ProjectProbe, AProjectOnReadOnlyMediaWithTheJournalOfAnInterruptedSaveOpens) {
  const TFileSet oldFiles = SaveSample("a");
  Q6().Settings().SetUserName("Neuer Bearbeiter");
  ASSERT_TRUE(SaveInChildKilledAt(3)) << "the child was not killed: three parts renamed, eight due";
  ASSERT_TRUE(fs::exists(File("a.q6j")));
  const TFileSet killed = ReadFolder(Env.Dir);
  EXPECT_EQ(test::RunWithReadOnlyFolder(Env.Dir, [&]() -> std::string {
              TLoadReport report;
              if (!LoadProject(File("a.prd").string(), true, report)) return "not loaded: " + report.Failure;
              if (report.JournalNotice.find("'" + File("a.q6j").string() + "'") == std::string::npos)
                return "notice: " + report.JournalNotice;
              if (ReadFolder(Env.Dir) != killed) return "the folder changed";
              return {};
            }),
            "");
  // Back on writable media, the save is completed.
  TLoadReport report;
  ASSERT_TRUE(LoadProject(File("a.prd").string(), true, report)) << report.Failure;
  EXPECT_EQ(report.JournalNotice, "");
  EXPECT_FALSE(fs::exists(File("a.q6j")));
  EXPECT_EQ(CurrentProject().Creator, "Neuer Bearbeiter");
}

TEST_F(ProjectProbe, ASaveRemovesNoFileOfTheTemporaryFormThatNoJournalNamed) {
  const TFileSet saved = SaveSample("a");
  // A user's own files under names of the form of a save's temporary files,
  // and what a save killed while it wrote its journal leaves.
  const std::vector<std::string> names = {".a.prz.keepme", ".a.szn.backup", ".a.prd.ABC123", ".a.q6j.Xy12Ab",
                                          ".a.q6to.copy01"};
  for (const std::string& name : names) WriteFileAtomically(File(name), "the user's own " + name);
  // A save; the load that completes the journal of a save killed at a
  // rename; and a save that completes the journal of the program's own save
  // whose rename failed (a failed rename leaves the journal as a kill does).
  ASSERT_TRUE(SaveProject(true));
  Q6().Settings().SetUserName("Neuer Bearbeiter");
  ASSERT_TRUE(SaveInChildKilledAt(2));
  ASSERT_TRUE(LoadProject(File("a.prd").string(), true));
  EXPECT_FALSE(fs::exists(File("a.q6j")));
  Q6().Settings().SetUserName("Dritter Bearbeiter");
  class TFailAtRename final : public IPartWriteObserver {
   public:
    void PartWritten(const fs::path&) override {}
    void BeforeRename(const fs::path& target, std::size_t index) override {
      if (index == 2) throw EFileAccessError("'" + target.string() + "' kann nicht ersetzt werden");
    }
  };
  InstallPartWriteObserver(std::make_unique<TFailAtRename>());
  ASSERT_FALSE(SaveProject(true));
  InstallPartWriteObserver(nullptr);
  ASSERT_TRUE(fs::exists(File("a.q6j")));
  std::string failure;
  ASSERT_TRUE(SaveProject(true, &failure)) << "the files its own save put in place count as changed: " << failure;
  EXPECT_FALSE(fs::exists(File("a.q6j")));
  EXPECT_EQ(TQ6BinaryFileReader(File("a.szn")).Creator(), "Dritter Bearbeiter");
  for (const std::string& name : names) EXPECT_EQ(ReadWholeFile(File(name)), "the user's own " + name) << name;
  std::vector<std::string> left;
  for (const auto& [name, bytes] : ReadFolder(Env.Dir))
    if (name.starts_with(".")) left.push_back(name);
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected) << "the save's own temporary files are gone";
}

// ---- One project, one spelling -----------------------------------------------------------------

/// Runs in another working folder for its lifetime.
class TWorkingFolder {
 public:
  explicit TWorkingFolder(const fs::path& folder) : FPrevious(fs::current_path()) { fs::current_path(folder); }
  ~TWorkingFolder() { fs::current_path(FPrevious); }
  TWorkingFolder(const TWorkingFolder&) = delete;
  TWorkingFolder& operator=(const TWorkingFolder&) = delete;

 private:
  fs::path FPrevious;
};

TEST_F(ProjectProbe, AKilledSaveOfAProjectLoadedUnderAnySpellingIsCompletedAndItKeepsWriteAccess) {
  const TFileSet oldFiles = SaveSample("a");
  Q6().Settings().SetUserName("Neuer Bearbeiter");
  ASSERT_FALSE(SaveInChildKilledAt(1000));
  const TFileSet newFiles = ReadFolder(Env.Dir);
  const fs::path link = Env.Dir.string() + "-link";
  fs::create_directory_symlink(Env.Dir, link);
  const struct {
    const char* name;
    fs::path workingFolder;  // empty: the test's own
    std::string spelling;
  } cases[] = {
      {"a bare name from the project's folder", Env.Dir, "a.prd"},
      {"a bare name without extension", Env.Dir, "a"},
      {"dir/./", {}, (Env.Dir / "." / "a.prd").string()},
      {"dir/../dir/", {}, (Env.Dir / ".." / Env.Dir.filename() / "a.prd").string()},
      {"a linked folder", {}, (link / "a.prd").string()},
      {"a relative name through a linked folder", link.parent_path(), (link.filename() / "a.prd").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restore(oldFiles);
    std::optional<TWorkingFolder> folder;
    if (!c.workingFolder.empty()) folder.emplace(c.workingFolder);
    // Loaded under this spelling, changed, saved and killed at the fourth rename.
    TLoadReport report;
    ASSERT_TRUE(LoadProject(c.spelling, true, report)) << report.Failure;
    EXPECT_FALSE(report.HeldBy);
    ASSERT_TRUE(SaveInChildKilledAt(3)) << "the child was not killed";
    ASSERT_TRUE(fs::exists(File("a.q6j")));
    // The next load under the same spelling completes the save: one save's whole.
    ASSERT_TRUE(LoadProject(c.spelling, true, report)) << report.Failure;
    EXPECT_EQ(report.JournalNotice, "");
    EXPECT_FALSE(report.HeldBy) << "locked by itself";
    EXPECT_EQ(Parts(ReadFolder(Env.Dir)), newFiles);
    EXPECT_EQ(CurrentProject().Creator, "Neuer Bearbeiter");
    // Read again under the plain spelling, the project stays this program's to write.
    ASSERT_TRUE(LoadProject(File("a.prd").string(), true, report)) << report.Failure;
    EXPECT_FALSE(report.HeldBy) << "locked by itself";
    EXPECT_EQ(MainCaption().find("schreibgeschützt"), std::string::npos) << MainCaption();
    ASSERT_TRUE(LoadProject(c.spelling, true, report)) << report.Failure;
    EXPECT_FALSE(report.HeldBy) << "locked by itself";
    EXPECT_EQ(MainCaption().find("schreibgeschützt"), std::string::npos) << MainCaption();
    EXPECT_FALSE(ProjectSaveRefusal());
    std::string failure;
    EXPECT_TRUE(SaveProject(true, &failure)) << failure;
    EXPECT_EQ(CurrentProject().BaseName(), (fs::canonical(Env.Dir) / "a").string());
  }
  fs::remove(link);
}

// ---- A journal whose temporary file is cut short ---------------------------------------------------

TEST_F(ProjectProbe, AJournalWhoseTemporaryFileIsACutCopyOfThePartIsRefusedAndNothingIsTouched) {
  const TFileSet saved = SaveSample("a");
  // The first 258 bytes: the header and the collection's class tag, nothing of its objects.
  for (const char* part : {"a.prz", "a.szn", "a.prd", "a.ggr", "a.cat"}) {
    for (const std::size_t cut : {std::size_t{258}, saved.at(part).size() - 1}) {
      SCOPED_TRACE(std::string(part) + " cut to " + std::to_string(cut));
      Restore(saved);
      const std::string temp = "." + std::string(part) + ".abc123";
      WriteFileAtomically(File(temp), saved.at(part).substr(0, cut));
      WriteJournal(File("a.q6j"), RenameEntry(temp, saved.at(part).substr(0, cut), part, saved.at(part)));
      const TFileSet before = ReadFolder(Env.Dir);
      TLoadReport report;
      ASSERT_TRUE(LoadProject(File("a.prd").string(), true, report)) << report.Failure;
      EXPECT_EQ(ReadFolder(Env.Dir), before) << "nothing is touched, the journal stays";
      EXPECT_NE(report.JournalNotice.find("'" + File("a.q6j").string() + "'"), std::string::npos)
          << report.JournalNotice;
      EXPECT_NE(report.JournalNotice.find(temp), std::string::npos) << report.JournalNotice;
      EXPECT_EQ(CurrentProject().Processes()->Count(), 2);
      EXPECT_EQ(CurrentProject().Scenarios()->Count(), 1);
      // The whole part under the same name is carried out.
      WriteFileAtomically(File(temp), saved.at(part));
      WriteJournal(File("a.q6j"), RenameEntry(temp, saved.at(part), part, saved.at(part)));
      ASSERT_TRUE(LoadProject(File("a.prd").string(), true, report)) << report.Failure;
      EXPECT_EQ(report.JournalNotice, "");
      EXPECT_FALSE(fs::exists(File("a.q6j")));
      EXPECT_FALSE(fs::exists(File(temp)));
    }
  }
}

// ---- A journal carried out only on the bytes its save wrote ----------------------------------------

/// What the tests below change and read back: the name of product 0, the
/// name of process 0 and the demand of option 1 of the sample.
struct TSampleValues {
  std::string Product, Process;
  double Demand = 0;
  bool operator==(const TSampleValues&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TSampleValues& values) {
  return out << values.Product << " / " << values.Process << " / " << values.Demand;
}

/// The first demand of option 1 of the sample's scenario (its group and value).
TLirvoScenarioOption& OptionOne() {
  auto* scenario = dynamic_cast<TScenario*>(CurrentProject().Scenarios()->Object(0));
  auto* option = scenario ? dynamic_cast<TLirvoScenarioOption*>(scenario->GetOption(1)) : nullptr;
  if (!option) throw EQ6InternalError("the sample has no option 1");
  return *option;
}
TLirvoDemand DemandGroup(const TLirvoScenarioOption& option) {
  for (int g = 0; g < 6; ++g)
    if (option.GetCountDemands(static_cast<TLirvoDemand>(g)) > 0) return static_cast<TLirvoDemand>(g);
  throw EQ6InternalError("option 1 has no demand");
}

TSampleValues LoadedValues() {
  TProject& project = CurrentProject();
  const TLirvoScenarioOption& option = OptionOne();
  return {project.Products()->Object(0)->DomName(),
          project.Processes()->Object(0)->DomName(),
          option.GetDemand(DemandGroup(option), 0)};
}

void SetValues(const TSampleValues& values) {
  TProject& project = CurrentProject();
  project.Products()->Object(0)->SetDomName(values.Product);
  project.Processes()->Object(0)->SetDomName(values.Process);
  TLirvoScenarioOption& option = OptionOne();
  option.SetDemand(DemandGroup(option), 0, values.Demand);
}

/// The journal and the temporary files a killed save left in the folder.
TFileSet LeftBehind(const TFileSet& files) {
  TFileSet left;
  for (const auto& [name, bytes] : files)
    if (name.starts_with(".") || name == "a.q6j") left[name] = bytes;
  return left;
}

TEST_F(ProjectProbe, AJournalPutBackAfterLaterSavesIsRefusedAndTheLaterSaveStaysWhole) {
  (void)SaveSample("a");
  const TSampleValues older{"Strom alt", "Walzwerk alt", 7}, newer{"Strom neu", "Walzwerk neu", 11};
  // A save killed at its sixth rename: products, locations, sources and two
  // factor sets are in place; processes and scenarios wait in temporary files.
  SetValues(older);
  ASSERT_TRUE(SaveInChildKilledAt(5)) << "the child was not killed";
  const TFileSet killed = LeftBehind(ReadFolder(Env.Dir));
  ASSERT_TRUE(killed.contains("a.q6j"));
  ASSERT_EQ(killed.size(), 7u) << "the journal and six temporary files";
  // The next load completes it; then newer values are saved.
  TLoadReport report;
  ASSERT_TRUE(LoadProject(File("a.prd").string(), true, report)) << report.Failure;
  ASSERT_EQ(report.JournalNotice, "");
  ASSERT_EQ(LoadedValues(), older);
  SetValues(newer);
  ASSERT_TRUE(SaveProject(true));
  const TFileSet newerFiles = Parts(ReadFolder(Env.Dir));
  // A restore that skips the files there puts the old journal and its temporary files back.
  for (const auto& [name, bytes] : killed) {
    ASSERT_FALSE(fs::exists(File(name))) << name;
    WriteFileAtomically(File(name), bytes);
  }
  const TFileSet before = ReadFolder(Env.Dir);
  Headless().Clear();
  ASSERT_TRUE(LoadProject(File("a.prd").string(), true, report)) << report.Failure;
  EXPECT_NE(report.JournalNotice.find("'" + File("a.q6j").string() + "'"), std::string::npos)
      << report.JournalNotice;
  // The products file, renamed by the killed save, holds the newer save's bytes now.
  EXPECT_NE(report.JournalNotice.find("'a.prd'"), std::string::npos) << report.JournalNotice;
  const TFileSet after = ReadFolder(Env.Dir);
  EXPECT_EQ(after, before) << "nothing is touched, the journal stays";
  for (const auto& [name, bytes] : newerFiles) EXPECT_EQ(after.at(name), bytes) << name << " of the newer save";
  EXPECT_EQ(LoadedValues(), newer);
}

TEST_F(ProjectProbe, ATemporaryFileOfTheRightSizeWithOneByteChangedIsRefusedAndNothingIsTouched) {
  const TFileSet oldFiles = SaveSample("a");
  SetValues({"Strom neu", "Walzwerk neu", 11});
  ASSERT_FALSE(SaveInChildKilledAt(1000));
  const TFileSet newFiles = ReadFolder(Env.Dir);
  Restore(oldFiles);
  ASSERT_TRUE(SaveInChildKilledAt(3)) << "the child was not killed";
  // One letter of the process's name in the processes' temporary file: the
  // file still reads as a whole part, of the size the journal names.
  std::string temp;
  for (const auto& [name, bytes] : ReadFolder(Env.Dir))
    if (name.starts_with(".a.prz.")) temp = name;
  ASSERT_FALSE(temp.empty());
  const std::string written = ReadWholeFile(File(temp));
  std::string changed = written;
  std::string name;  // as the part holds it: UTF-16LE
  for (const char c : std::string("Walzwerk neu")) name += {c, '\0'};
  const std::size_t at = changed.find(name);
  ASSERT_NE(at, std::string::npos);
  changed[at + 2 * 9] = 'N';
  WriteFileAtomically(File(temp), changed);
  const TFileSet before = ReadFolder(Env.Dir);
  TLoadReport report;
  ASSERT_TRUE(LoadProject(File("a.prd").string(), true, report)) << report.Failure;
  EXPECT_EQ(ReadFolder(Env.Dir), before) << "nothing is touched, the journal stays";
  EXPECT_NE(report.JournalNotice.find("'" + File("a.q6j").string() + "'"), std::string::npos)
      << report.JournalNotice;
  EXPECT_NE(report.JournalNotice.find("'" + temp + "'"), std::string::npos) << report.JournalNotice;
  EXPECT_EQ(LoadedValues().Process, "Walzwerk") << "the processes part the save found";
  // With the bytes as the save wrote them, the save is completed.
  WriteFileAtomically(File(temp), written);
  ASSERT_TRUE(LoadProject(File("a.prd").string(), true, report)) << report.Failure;
  EXPECT_EQ(report.JournalNotice, "");
  EXPECT_EQ(Parts(ReadFolder(Env.Dir)), newFiles);
  EXPECT_EQ(LoadedValues(), (TSampleValues{"Strom neu", "Walzwerk neu", 11}));
}

// ---- A load reads each part once ----------------------------------------------------------------

/// Counts, by file name, how often the files of a folder are opened (as the
/// kernel tells through inotify) from its making on.
class TOpenCounter {
 public:
  explicit TOpenCounter(const fs::path& folder) : FFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(FFd, 0);
    EXPECT_GE(::inotify_add_watch(FFd, folder.c_str(), IN_OPEN), 0);
  }
  ~TOpenCounter() { ::close(FFd); }
  TOpenCounter(const TOpenCounter&) = delete;
  TOpenCounter& operator=(const TOpenCounter&) = delete;

  /// The opens counted since the last call.
  std::map<std::string, int> Opens() {
    std::map<std::string, int> opens;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(FFd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) ++opens[event->name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

 private:
  int FFd;
};

TEST_F(ProjectProbe, ALoadOpensEachPartFileOnce) {
  const TFileSet files = SaveSample("a");
  // A turnover cache, which a load does not read, is looked at once all the same.
  WriteFileAtomically(File("a.q6to"), std::string(4, '\0'));
  TOpenCounter counter(Env.Dir);
  ASSERT_TRUE(LoadProject(File("a.prd").string(), true));
  std::map<std::string, int> opens = counter.Opens();
  opens.erase("a.q6lock");
  std::map<std::string, int> once;
  for (const auto& [name, bytes] : files) once[name] = 1;
  once["a.q6to"] = 1;
  EXPECT_EQ(opens, once);
}

/// A headless user interface that runs `Step` when the load opens its
/// progress window: after the products file is read, before the other parts are.
class TStepAtProgress final : public THeadlessUI {
 public:
  std::function<void()> Step;
  std::unique_ptr<IProgress> CreateProgressWindow(const std::string& caption, int steps, bool cancellable) override {
    if (Step) std::exchange(Step, nullptr)();
    return THeadlessUI::CreateProgressWindow(caption, steps, cancellable);
  }
};

TEST_F(ProjectProbe, WhatTheStaleSaveCheckRecordsOfAPartIsWhatTheLoadReadOfIt) {
  const TFileSet older = SaveSample("a");
  SetValues({"Strom neu", "Walzwerk neu", 11});
  ASSERT_TRUE(SaveProject(true));
  const std::string newerProcesses = ReadWholeFile(File("a.prz"));
  Restore(older);
  // Another program saves the processes while the load reads the products.
  TStepAtProgress ui;
  ui.Step = [&] { WriteFileAtomically(File("a.prz"), newerProcesses); };
  Q6().SetUI(&ui);
  const bool loaded = LoadProject(File("a.prd").string(), false);
  Q6().SetUI(nullptr);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(LoadedValues().Process, "Walzwerk neu") << "the load read the processes before they were saved";
  // The files hold what was loaded: a save goes ahead.
  const std::optional<TSaveRefusal> unchanged = ProjectSaveRefusal();
  EXPECT_FALSE(unchanged) << unchanged->Text;
  // The processes as they were before are not what was loaded: a save over them is refused.
  WriteFileAtomically(File("a.prz"), older.at("a.prz"));
  const std::optional<TSaveRefusal> changed = ProjectSaveRefusal();
  ASSERT_TRUE(changed) << "the processes the load never read would be saved over";
  EXPECT_EQ(changed->Changed, File("a.prz"));
}

// ---- A journal that is not carried out ----------------------------------------------------------

/// The temporary files a killed save left in `folder`, by name.
std::vector<std::string> TempNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path().filename().string());
  return names;
}

/// How the journal of a save killed at its fifth rename comes to be one the
/// load does not carry out.
struct TSpoiledJournal {
  const char* Name;
  std::function<void(const fs::path& folder)> Spoil;
};
const TSpoiledJournal kSpoiledJournals[] = {
    {"one byte of the pending processes changed",
     [](const fs::path& folder) {
       for (const std::string& name : TempNames(folder)) {
         if (!name.starts_with(".a.prz.")) continue;
         std::string bytes = ReadWholeFile(folder / name);
         bytes[bytes.size() / 2] ^= 1;
         WriteFileAtomically(folder / name, bytes);
       }
     }},
    {"written by an earlier version",
     [](const fs::path& folder) {
       // Names and sizes only, as journals were before they recorded checksums.
       std::string text = "Lirvo save journal 1\n";
       for (const std::string& temp : TempNames(folder)) {
         const std::string target = temp.substr(1, temp.rfind('.') - 1);
         text += "R " + std::to_string(fs::file_size(folder / temp)) + "\n" + std::to_string(temp.size()) + " " +
                 temp + "\n" + std::to_string(target.size()) + " " + target + "\n";
       }
       WriteFileAtomically(folder / "a.q6j", text + "E\n");
     }},
};

TEST_F(ProjectProbe, AProjectWhoseJournalIsNotCarriedOutOpensReadOnlyAndKeepsItsBackupsJournalAndTemporaryFiles) {
  const TFileSet saved = SaveSample("a");
  Q6().Settings().SetCreateBackup(true);
  for (const TSpoiledJournal& c : kSpoiledJournals) {
    SCOPED_TRACE(c.Name);
    Restore(saved);
    // The program opens the project and backs it up; a save of new values is
    // killed at its fifth rename: products, locations, sources and
    // greenhouse-gas factors are in place, the processes wait.
    ASSERT_TRUE(LoadProject(File("a.prd").string(), false));
    ASSERT_TRUE(fs::exists(File("a.~prd")));
    SetValues({"Strom neu", "Walzwerk neu", 11});
    ASSERT_TRUE(SaveInChildKilledAt(4)) << "the child was not killed";
    c.Spoil(Env.Dir);
    const TFileSet before = ReadFolder(Env.Dir);
    ASSERT_EQ(LeftBehind(before).size(), 8u) << "the journal and seven temporary files";

    // The next load reads the files as they are, of two saves, read-only.
    Headless().Clear();
    TLoadReport report;
    ASSERT_TRUE(LoadProject(File("a.prd").string(), false, report)) << report.Failure;
    EXPECT_NE(report.JournalNotice.find("'" + File("a.q6j").string() + "'"), std::string::npos)
        << report.JournalNotice;
    EXPECT_EQ(LoadedValues().Product, "Strom neu");
    EXPECT_EQ(LoadedValues().Process, "Walzwerk");
    EXPECT_EQ(ReadFolder(Env.Dir), before) << "the backups were replaced, or the journal was touched";
    EXPECT_NE(report.InUseNotice.find("schreibgeschützt"), std::string::npos) << report.InUseNotice;
    EXPECT_NE(report.InUseNotice.find("'" + File("a.q6j").string() + "'"), std::string::npos) << report.InUseNotice;
    EXPECT_TRUE(Shown(report.InUseNotice));
    EXPECT_NE(MainCaption().find("schreibgeschützt"), std::string::npos) << MainCaption();
    // The lock went with the refusal: another program takes the project at once.
    EXPECT_FALSE(fs::exists(File("a.q6lock")));
    EXPECT_EQ(LockTakenInChild(File("a.q6lock")), kLockTaken) << "0 taken, 5 held by this program, 4 no lock";

    // Neither a save nor a part saved alone writes over them.
    const std::optional<TSaveRefusal> refusal = ProjectSaveRefusal();
    ASSERT_TRUE(refusal) << "the window and the automation would save";
    EXPECT_NE(refusal->Problem.find("'" + File("a.q6j").string() + "'"), std::string::npos) << refusal->Problem;
    std::string failure;
    EXPECT_FALSE(SaveProject(false, &failure)) << "the mixed files were saved";
    EXPECT_EQ(failure, refusal->Text);
    EXPECT_FALSE(SaveLocationsPart());
    EXPECT_EQ(ReadFolder(Env.Dir), before);

    // Under another name the project is saved; the journal stays for the user to decide on.
    SetProjectFileName(File("b.prd").string());
    ASSERT_TRUE(SaveProject(false, &failure)) << failure;
    TFileSet after = ReadFolder(Env.Dir);
    std::erase_if(after, [](const auto& file) { return file.first.starts_with("b."); });
    EXPECT_EQ(after, before);
    EXPECT_EQ(MainCaption().find("schreibgeschützt"), std::string::npos) << MainCaption();
  }
}

}  // namespace
}  // namespace lirvo
