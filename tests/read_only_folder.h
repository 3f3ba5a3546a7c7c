// Runs a piece of a test in a child process that sees one folder read-only,
// as on read-only media: the folder is bound read-only onto itself in a mount
// namespace of the child's own (as root, whom permissions do not stop), or
// its permissions are taken away (as anyone else). Or in a child that sees
// one folder under a second name, as a bind mount or a share mounted twice
// shows it. Nothing changes for the test process or anyone else.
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

/// Binds `folder` onto `view` in a mount namespace of this process's own;
/// the failure's text, empty on success.
inline std::string BindPrivately(const std::filesystem::path& folder, const std::filesystem::path& view) {
  if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("mount private: ") + std::strerror(errno);
  if (::mount(folder.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return std::string("mount bind: ") + std::strerror(errno);
  return {};
}

/// Makes `folder` read-only for this process; the failure's text, empty on success.
inline std::string MakeReadOnly(const std::filesystem::path& folder) {
  if (::geteuid() != 0) {
    if (::chmod(folder.c_str(), 0555) != 0) return std::string("chmod: ") + std::strerror(errno);
    return {};
  }
  if (std::string failure = BindPrivately(folder, folder); !failure.empty()) return failure;
  if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    return std::string("mount read-only: ") + std::strerror(errno);
  return {};
}

/// Runs `body` in a child process after `prepare`; answers what went wrong
/// in either (`body` is not run when `prepare` failed), empty when nothing did.
inline std::string RunInChild(const std::function<std::string()>& prepare, const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return std::string("pipe: ") + std::strerror(errno);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string failure;
    // Whatever happens, the child ends here: it never goes on with the test program.
    try {
      failure = prepare();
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
  if (!WIFEXITED(status)) return "the child died: " + failure;
  return failure;
}

}  // namespace read_only_detail

/// Runs `body` in a child process in which `folder` is read-only (a write
/// into it fails there). `body` answers what went wrong, empty when nothing
/// did; so does this function, for the test to check. The folder's
/// permissions are given back afterwards.
inline std::string RunWithReadOnlyFolder(const std::filesystem::path& folder,
                                         const std::function<std::string()>& body) {
  const auto perms = std::filesystem::status(folder).permissions();
  std::string failure = read_only_detail::RunInChild(
      [&]() -> std::string {
        std::string failure = read_only_detail::MakeReadOnly(folder);
        if (failure.empty() && ::access(folder.c_str(), W_OK) == 0) failure = "the folder is still writable";
        return failure;
      },
      body);
  std::filesystem::permissions(folder, perms);
  return failure;
}

/// What RunWithFolderBoundTo answers (at the start) when no folder can be
/// bound here (not root, or a system that allows no mount namespace).
inline constexpr const char* kNoBindMount = "no bind mount: ";

/// Runs `body` in a child process in which the folder `view` shows `folder`
/// (one folder under two names); answers as RunWithReadOnlyFolder does.
inline std::string RunWithFolderBoundTo(const std::filesystem::path& folder, const std::filesystem::path& view,
                                        const std::function<std::string()>& body) {
  return read_only_detail::RunInChild(
      [&]() -> std::string {
        if (::geteuid() != 0) return std::string(kNoBindMount) + "not root";
        if (std::string failure = read_only_detail::BindPrivately(folder, view); !failure.empty())
          return kNoBindMount + failure;
        return {};
      },
      body);
}

}  // namespace lirvo::test

#endif
