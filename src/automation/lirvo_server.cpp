#include "automation/lirvo_server.h"

#include "automation/automation_sink.h"
#include "automation/lirvo_automation.h"
#include "automation/member_support.h"
#include "core/context.h"
#include "core/errors.h"

#include <filesystem>
#include <ios>
#include <optional>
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

namespace {

/// What follows a handled failure's message: the row's suffix, or one
/// naming the member, so that every status says which call it is of.
std::string SuffixOf(const TMemberDescriptor& row) { return row.Suffix.empty() ? " at " + row.Name : row.Suffix; }

/// The code of a failure that is the client's own mistake: a position or
/// numbered slot outside its range (ge_IndexOutOfRange), a text that is no
/// GUID or number (ge_WrongParameter). Nothing for any other failure.
std::optional<std::int32_t> ClientMistakeCode(const std::exception& e) {
  if (dynamic_cast<const std::out_of_range*>(&e)) return ge_IndexOutOfRange;
  if (dynamic_cast<const EConvertError*>(&e) || dynamic_cast<const EInvalidValue*>(&e)) return ge_WrongParameter;
  return std::nullopt;
}

}  // namespace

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
        FState.FFailedInCall = false;
        row.Handler(FState, call);
        // A member's own failure says why; the frame adds whose call it was.
        if (FState.FFailedInCall && FState.FStatus.find(SuffixOf(row)) == std::string::npos)
          FState.FStatus += SuffixOf(row);
      } catch (const EInvalidValue& e) {
        // A value the model refuses (nothing changed): the client hears why.
        FState.Fail(ge_WrongParameter, e.what() + SuffixOf(row));
      } catch (const std::exception& e) {
        if (row.Kind == THandlerKind::Fails) throw;
        ApplyHandler(row, e);
      }
    } catch (const std::exception& e) {
      outcome.Fault = TFault{ErrorNameOf(e), e.what()};
      // A client that reads the code after an error reply learns the same:
      // the code the member chose before it gave up, or the failure's own.
      if (!FState.FFailedInCall)
        FState.Fail(ClientMistakeCode(e).value_or(row.Code), e.what());
      if (FState.FStatus.find(SuffixOf(row)) == std::string::npos) FState.FStatus += SuffixOf(row);
    }
  }
  // What the model said during the call is the client's to read, not a dialog's.
  FState.AddToStatus(sink.Texts());
  outcome.Result = std::move(call.Result);
  return outcome;
}

void TLirvoServer::ApplyHandler(const TMemberDescriptor& row, const std::exception& e) {
  // Every handled failure leaves a code and a status saying why: the
  // client's own mistakes their own codes, anything else the row's.
  const std::int32_t code =
      ClientMistakeCode(e).value_or(row.Kind == THandlerKind::StatusAndCode ? row.Code : ge_InternalError);
  FState.Fail(code, e.what() + (row.Kind == THandlerKind::MessageOnly ? std::string() : SuffixOf(row)));
}

}  // namespace lirvo::automation
