/*
 * Turns a dragged object into MIME data and back, and acts on it at the drop. FromMimeData undoes
 * what ToMimeData writes, so the payload layout must change in both together. Edit and Show look
 * the object up by GUID on each call.
 */
#include "ui/framework/controls/drag_object.h"

#include "core/context.h"
#include "core/ui_services.h"
#include "project/project.h"
#include "ui/framework/base/ui_text.h"

#include <QMimeData>

namespace lirvo {

namespace {

/// More than a GUID and any name a collection holds: a larger payload is no drag of ours.
constexpr qsizetype kMaxPayload = 1 << 20;

}  // namespace

TQ6DragObject::TQ6DragObject(const TGUID& guid, std::string name) : FGUID(guid), FName(std::move(name)) {}

std::unique_ptr<QMimeData> TQ6DragObject::ToMimeData() const {
  auto data = std::make_unique<QMimeData>();
  const std::string payload = GUIDToString(FGUID) + '\n' + FName;
  data->setData(kMimeType, QByteArray::fromStdString(payload));
  data->setText(ToQString(FName));
  return data;
}

std::optional<TQ6DragObject> TQ6DragObject::FromMimeData(const QMimeData& data) {
  if (!data.hasFormat(kMimeType)) return std::nullopt;
  const QByteArray payload = data.data(kMimeType);
  if (payload.size() > kMaxPayload) return std::nullopt;
  // The first line feed ends the GUID, so a name that contains line feeds itself comes back whole.
  // An empty name is accepted; a missing line feed is not.
  const qsizetype lineEnd = payload.indexOf('\n');
  if (lineEnd < 0) return std::nullopt;
  const std::optional<TGUID> guid = TryStringToGUID(payload.left(lineEnd).toStdString());
  if (!guid) return std::nullopt;
  return TQ6DragObject(*guid, payload.mid(lineEnd + 1).toStdString());
}

TEditResult TQ6DragObject::Edit() const {
  TLirvoObject* object = FindObjectByGuid(FGUID);
  if (object && object->CanEdit()) return object->Edit();
  // The message uses the name carried along, because there may be no object left to ask.
  Q6().UI().ShowMessage(_("Cannot edit ").toStdString() + FName);
  return {};
}

void TQ6DragObject::Show() const {
  if (TLirvoObject* object = FindObjectByGuid(FGUID)) object->ShowIt();
}

}  // namespace lirvo
