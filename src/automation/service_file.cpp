/*
 * Builds the path and text of a bus service file and puts the file on disk or takes it away.
 * Writing and removing derive the path from the same function, so both meet the same file for the
 * same data folder and bus name. A failure to create the folder or to remove the file is raised as
 * EQ6Error with the path in front.
 */
#include "automation/service_file.h"

#include "automation/lirvo_automation.h"
#include "core/errors.h"
#include "core/safe_file.h"

#include <system_error>

namespace lirvo::automation {

namespace {

/// An argument of the Exec line, quoted when it holds blanks, quotes or
/// backslashes (the bus splits the line as a shell would).
std::string Quoted(const std::string& argument) {
  if (argument.find_first_of(" \t\"'\\") == std::string::npos) return argument;
  std::string quoted = "\"";
  // Blanks need only the surrounding quotes; a quote or backslash also gets a backslash of its
  // own, so a"b becomes "a\"b".
  for (const char c : argument) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::filesystem::path ServiceFilePath(const std::filesystem::path& dataHome, const std::string& busName) {
  return dataHome / "dbus-1" / "services" / (busName + ".service");
}

std::string ServiceFileText(const std::string& busName, const std::filesystem::path& program) {
  std::string exec = Quoted(program.string()) + " --automation";
  if (busName != kServiceName) exec += " " + Quoted("--bus-name=" + busName);
  return "[D-BUS Service]\nName=" + busName + "\nExec=" + exec + "\n";
}

void WriteServiceFile(const std::filesystem::path& dataHome, const std::string& busName,
                      const std::filesystem::path& program) {
  const std::filesystem::path file = ServiceFilePath(dataHome, busName);
  std::error_code error;
  // A folder that is there already is no error, so writing again works.
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) throw EQ6Error(file.parent_path().string() + ": " + error.message());
  WriteFileAtomically(file, ServiceFileText(busName, program));
}

bool RemoveServiceFile(const std::filesystem::path& dataHome, const std::string& busName) {
  std::error_code error;
  // A missing file gives false and leaves the error code clear; only a real failure raises.
  const bool removed = std::filesystem::remove(ServiceFilePath(dataHome, busName), error);
  if (error) throw EQ6Error(ServiceFilePath(dataHome, busName).string() + ": " + error.message());
  return removed;
}

}  // namespace lirvo::automation
