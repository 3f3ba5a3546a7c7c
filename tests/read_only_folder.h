// Runs a piece of a test in a child process that sees one folder read-only,
// as on read-only media: the folder is bound read-only onto itself in a mount
// namespace of the child's own (as root, whom permissions do not stop), or
// its permissions are taken away (as anyone else). Nothing changes for the
// test process or anyone else.
#ifndef TESTS_READ_ONLY_FOLDER_H
#define TESTS_READ_ONLY_FOLDER_H

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

namespace lirvo::test {

namespace read_only_detail {

/// Makes `folder` read-only for this process; the failure's text, empty on success.
inline std::string MakeReadOnly(const std::filesystem::path& folder) {
  if (::geteuid() != 0) {
    if (::chmod(folder.c_str(), 0555) != 0) return std::string("chmod: ") + std::strerror(errno);
    return {};
  }
  if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("mount private: ") + std::strerror(errno);
  if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return std::string("mount bind: ") + std::strerror(errno);
  if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    return std::string("mount read-only: ") + std::strerror(errno);
  return {};
}

}  // namespace read_only_detail

/// Runs `body` in a child process in which `folder` is read-only (a write
/// into it fails there). `body` answers what went wrong, empty when nothing
/// did; so does this function, for the test to check. The folder's
/// permissions are given back afterwards.
inline std::string RunWithReadOnlyFolder(const std::filesystem::path& folder,
                                         const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return std::string("pipe: ") + std::strerror(errno);
  const auto perms = std::filesystem::status(folder).permissions();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string failure = read_only_detail::MakeReadOnly(folder);
    if (failure.empty() && ::access(folder.c_str(), W_OK) == 0) failure = "the folder is still writable";
    // Whatever happens, the child ends here: it never goes on with the test program.
    try {
      if (failure.empty()) failure = body();
    } catch (const std::exception& e) {
      failure = std::string("raised: ") + e.what();
    } catch (...) {
      failure = "raised";
    }
    for (std::size_t done = 0; done < failure.size();) {
      const ssize_t n = ::write(channel[1], failure.data() + done, failure.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string failure;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::filesystem::permissions(folder, perms);
  if (!WIFEXITED(status)) return "the child died: " + failure;
  return failure;
}

}  // namespace lirvo::test

#endif
