/*
 * Builds messages for damaged files and ignored exceptions, keeping the "Q6: " and file prefixes
 * from doubling when an error is told again.
 */
#include "core/errors.h"

#include "core/context.h"
#include "core/translate.h"
#include "core/ui_services.h"

namespace lirvo {

// For file "a.dat", "Q6: 'a.dat': bad header" becomes "bad header"; another file's name stays in
// the text.
std::string EDamagedFileError::Cause(const std::string& file, const std::string& text) {
  std::string cause = text.rfind("Q6: ", 0) == 0 ? text.substr(4) : text;
  const std::string named = "'" + file + "': ";
  if (!file.empty() && cause.rfind(named, 0) == 0) cause.erase(0, named.size());
  return cause;
}

// Raw is used because the prefix is already in the message.
EDamagedFileError::EDamagedFileError(const std::string& file, const std::string& text)
    : EQ6Error(Raw{}, file.empty() ? "Q6: " + Cause(file, text) : "Q6: '" + file + "': " + Cause(file, text)) {}

std::string IgnoredExceptionText(const std::string& context, const std::exception& e) {
  return Tr("Ignoriere schweren Ausnahmefehler") + "\r\n" + context + " " + e.what();
}

void ShowIgnoredException(const std::string& context, const std::exception& e) {
  Q6().UI().ShowMessage(IgnoredExceptionText(context, e), TMsgKind::Error);
}

}  // namespace lirvo
