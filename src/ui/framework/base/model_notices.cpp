#include "ui/framework/base/model_notices.h"

#include "core/context.h"

namespace lirvo {

namespace {

/// The notice hub's place in the context.
struct TNoticesPart : TContextPart {
  static constexpr TLayer kLayer = TLayer::Shell;
  TModelNotices Hub;
};

}  // namespace

TModelNotices& ModelNotices() { return Q6().Part<TNoticesPart>().Hub; }

TModelNotices* ModelNoticesIfAny() {
  TNoticesPart* part = Q6().FindPart<TNoticesPart>();
  return part ? &part->Hub : nullptr;
}

}  // namespace lirvo
