#include "automation/lirvo_server.h"

#include "automation/automation_sink.h"
#include "automation/lirvo_automation.h"
#include "automation/member_support.h"
#include "core/context.h"
#include "core/errors.h"

#include <filesystem>
#include <ios>
#include <stdexcept>

namespace lirvo::automation {

std::string ErrorNameOf(const std::exception& e) {
  if (dynamic_cast<const EListIndexError*>(&e)) return kErrorIndexOutOfRange;
  // A file that cannot be read at all, or a file read whose content is not
  // ours to read (damaged, of another version): one kind for each cause.
  if (dynamic_cast<const EFileAccessError*>(&e)) return kErrorFile;
  if (dynamic_cast<const EFileVersionError*>(&e) || dynamic_cast<const EDamagedFileError*>(&e)) return kErrorData;
  if (dynamic_cast<const std::out_of_range*>(&e)) return kErrorRangeCheck;
  if (dynamic_cast<const EConvertError*>(&e)) return kErrorConversion;
  if (dynamic_cast<const EQ6InternalError*>(&e)) return kErrorInternal;
  if (dynamic_cast<const EFileError*>(&e) || dynamic_cast<const std::filesystem::filesystem_error*>(&e) ||
      dynamic_cast<const std::ios_base::failure*>(&e))
    return kErrorFile;
  if (dynamic_cast<const EQ6Error*>(&e)) return kErrorData;
  return kErrorFailed;
}

TLirvoServer::TLirvoServer(TServerHooks hooks) { FState.FHooks = std::move(hooks); }

TOutcome TLirvoServer::Invoke(const TMemberDescriptor& row, std::vector<TValue> args) {
  if (FState.FHooks.TakeMessages) FState.AddToStatus(FState.FHooks.TakeMessages());
  TOutcome outcome;
  TCall call{std::move(args), row.Preset};
  TAutomationSink sink(Q6().UI());
  {
    const TScopedUserInterface quiet(sink);
    try {
      try {
        row.Handler(FState, call);
      } catch (const EInvalidValue& e) {
        // A value the model refuses (nothing changed): the client hears why.
        FState.FLastLirvoError = ge_WrongParameter;
        FState.FStatus = e.what();
      } catch (const std::exception& e) {
        if (row.Kind == THandlerKind::Fails) throw;
        ApplyHandler(row, e);
      }
    } catch (const std::exception& e) {
      outcome.Fault = TFault{ErrorNameOf(e), e.what()};
    }
  }
  // What the model said during the call is the client's to read, not a dialog's.
  FState.AddToStatus(sink.Texts());
  outcome.Result = std::move(call.Result);
  return outcome;
}

void TLirvoServer::ApplyHandler(const TMemberDescriptor& row, const std::exception& e) {
  switch (row.Kind) {
    case THandlerKind::Fails:
      break;
    case THandlerKind::StatusAndCode:
      FState.FStatus = e.what() + row.Suffix;
      FState.FLastLirvoError = row.Code;
      break;
    case THandlerKind::StatusOnly:
      FState.FStatus = e.what() + row.Suffix;
      break;
    case THandlerKind::CodeOnly:
      FState.FLastLirvoError = ge_InternalError;
      break;
    case THandlerKind::MessageOnly:
      FState.FStatus = e.what();
      break;
  }
}

}  // namespace lirvo::automation
