/// What a drag of a model object carries: its GUID and its name, as MIME
/// data of the program's own type, and what a drop on the main window does
/// with it.
#ifndef UI_FRAMEWORK_CONTROLS_DRAG_OBJECT_H
#define UI_FRAMEWORK_CONTROLS_DRAG_OBJECT_H

#include "core/guid.h"
#include "core/lirvo_object.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

class QMimeData;

namespace lirvo {

/// A model object on its way from a list to a drop target. It keeps the GUID
/// and looks the object up when dropped, so a drag outliving its object
/// (or project) finds nothing rather than a freed object.
class TQ6DragObject {
 public:
  /// The MIME type of the payload: the GUID text, a line feed, the name (UTF-8).
  static constexpr const char* kMimeType = "application/x-lirvo-object";

  TQ6DragObject(const TGUID& guid, std::string name);

  const TGUID& Id() const { return FGUID; }
  const std::string& ObjectName() const { return FName; }

  /// The drag data of the object (the caller, usually a QDrag, owns it).
  [[nodiscard]] std::unique_ptr<QMimeData> ToMimeData() const;
  /// The drag object `data` carries; nullopt when it carries none of ours or
  /// the payload cannot be read (data from outside is never trusted).
  static std::optional<TQ6DragObject> FromMimeData(const QMimeData& data);

  /// Opens the object's editor when it is found in the project and the user
  /// may edit it; otherwise shows "Cannot edit " and the name. Whatever Edit
  /// made (a copy to keep alive) goes to the caller.
  TEditResult Edit() const;
  /// Shows the object (its info window) when it is found.
  void Show() const;

 private:
  TGUID FGUID;
  std::string FName;
};

}  // namespace lirvo

#endif
