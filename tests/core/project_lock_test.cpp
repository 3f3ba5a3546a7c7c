// The lock file of a project: who holds it, when it is stale, and what is no lock file.
#include "core/project_lock.h"

#include "core/context.h"
#include "core/safe_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

class ProjectLockFile : public ::testing::Test {
 protected:
  ProjectLockFile() {
    fs::remove(FDir);
    fs::create_directories(FDir);
  }
  ~ProjectLockFile() override {
    std::error_code ec;
    fs::remove_all(FDir, ec);
  }
  fs::path Path(const std::string& name) const { return FDir / name; }

  TScopedContext FContext;
  fs::path FDir = MakeTempFile("lock");
};

TEST_F(ProjectLockFile, TheHolderIsNamedAndTheLockGoesWithIt) {
  SetLockProgramName("lirvo --automation --bus-name=de.sarnwerk.Lirvo.A");
  TLockAttempt first = TryLockProject(Path("a.q6lock"));
  ASSERT_TRUE(first.Lock) << first.Problem;
  // Another open of the file, as another program's would be, finds it held.
  const TLockAttempt second = TryLockProject(Path("a.q6lock"));
  EXPECT_FALSE(second.Lock);
  ASSERT_TRUE(second.Holder);
  EXPECT_EQ(second.Holder->Program, "lirvo --automation --bus-name=de.sarnwerk.Lirvo.A");
  EXPECT_EQ(second.Holder->Pid, ::getpid());
  ASSERT_TRUE(ReadLockHolder(Path("a.q6lock")));
  EXPECT_EQ(ReadLockHolder(Path("a.q6lock"))->Pid, ::getpid());
  EXPECT_NE(second.Holder->Describe().find(std::to_string(::getpid())), std::string::npos);
  // Nothing but the lock file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(FDir), fs::directory_iterator()), 1);
  first.Lock.reset();
  EXPECT_FALSE(fs::exists(Path("a.q6lock")));
  EXPECT_FALSE(ReadLockHolder(Path("a.q6lock")));
  EXPECT_TRUE(TryLockProject(Path("a.q6lock")).Lock);
}

TEST_F(ProjectLockFile, ALockFileNobodyHoldsIsTakenOverAndWhatIsNoLockFileIsLeftAlone) {
  // Left by a program that died: the text is there, its lock is not.
  WriteFileAtomically(Path("a.q6lock"), "Lirvo project lock 1\nprogram=lirvo\npid=1\nuser=anna\nhost=elsewhere\n");
  EXPECT_FALSE(ReadLockHolder(Path("a.q6lock")));
  TLockAttempt taken = TryLockProject(Path("a.q6lock"));
  ASSERT_TRUE(taken.Lock) << taken.Problem;
  EXPECT_NE(ReadWholeFile(Path("a.q6lock")).find("pid=" + std::to_string(::getpid()) + "\n"), std::string::npos);
  taken.Lock.reset();

  // A link under the lock's name leads nowhere: nothing is taken, nothing written through it.
  WriteFileAtomically(Path("target"), "the user's file");
  fs::create_symlink(Path("target"), Path("b.q6lock"));
  const TLockAttempt link = TryLockProject(Path("b.q6lock"));
  EXPECT_FALSE(link.Lock);
  EXPECT_FALSE(link.Holder);
  EXPECT_NE(link.Problem.find("'" + Path("b.q6lock").string() + "'"), std::string::npos) << link.Problem;
  EXPECT_TRUE(fs::is_symlink(Path("b.q6lock")));
  EXPECT_EQ(ReadWholeFile(Path("target")), "the user's file");
  EXPECT_EQ(std::distance(fs::directory_iterator(FDir), fs::directory_iterator()), 2);
}

TEST_F(ProjectLockFile, AHoldersTextGoesIntoMessagesWithoutControlCharactersAndCutShort) {
  // A lock file another program holds (an open of its own with the lock on it) whose values carry
  // terminal sequences, a bell and 3 000 characters.
  const std::string esc = "\x1b]0;owned\x07\x1b[2J";
  WriteFileAtomically(Path("a.q6lock"), "Lirvo project lock 1\nprogram=lirvo" + esc + std::string(3000, 'x') +
                                            "\npid=4711\nuser=an\rna\tb" + esc + "\nhost=h\xc3\xa4st\x7f\n");
  const int fd = ::open(Path("a.q6lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  flock lock{};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
  const TLockAttempt attempt = TryLockProject(Path("a.q6lock"));
  ::close(fd);
  ASSERT_TRUE(attempt.Holder);
  const TLockHolder& holder = *attempt.Holder;
  EXPECT_EQ(holder.Pid, 4711);
  EXPECT_EQ(holder.User, "an na b]0;owned[2J");
  EXPECT_EQ(holder.Host, "h\xc3\xa4st");
  EXPECT_TRUE(holder.Program.starts_with("lirvo]0;owned[2Jxxx")) << holder.Program;
  EXPECT_LE(holder.Program.size(), 210u);
  EXPECT_TRUE(holder.Program.ends_with("x\u2026")) << holder.Program;
  const std::string shown = holder.Describe();
  EXPECT_LT(shown.size(), 400u);
  for (const char c : shown) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << shown;
}

}  // namespace
}  // namespace lirvo
