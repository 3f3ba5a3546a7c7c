/// The file by which the session bus starts the program when a client calls
/// a name nobody owns: "<name>.service" in the bus's folder of the user's
/// data folder ($XDG_DATA_HOME/dbus-1/services).
#ifndef AUTOMATION_SERVICE_FILE_H
#define AUTOMATION_SERVICE_FILE_H

#include <filesystem>
#include <string>

namespace lirvo::automation {

/// Where the service file of `busName` lies for the user whose data folder
/// is `dataHome`.
std::filesystem::path ServiceFilePath(const std::filesystem::path& dataHome, const std::string& busName);

/// The file's text: the name and the command that starts `program` as an
/// automation server owning that name (a name other than the service's own
/// is passed on with --bus-name).
std::string ServiceFileText(const std::string& busName, const std::filesystem::path& program);

/// Writes the service file (replacing an older one); raises EQ6Error naming
/// the file when it cannot be written.
void WriteServiceFile(const std::filesystem::path& dataHome, const std::string& busName,
                      const std::filesystem::path& program);
/// Removes the service file; false when there was none.
bool RemoveServiceFile(const std::filesystem::path& dataHome, const std::string& busName);

}  // namespace lirvo::automation

#endif
