#include "core/errors.h"

#include "core/context.h"
#include "core/translate.h"
#include "core/ui_services.h"

namespace lirvo {

std::string IgnoredExceptionText(const std::string& context, const std::exception& e) {
  return Tr("Ignoriere schweren Ausnahmefehler") + "\r\n" + context + " " + e.what();
}

void ShowIgnoredException(const std::string& context, const std::exception& e) {
  Q6().UI().ShowMessage(IgnoredExceptionText(context, e), TMsgKind::Error);
}

}  // namespace lirvo
