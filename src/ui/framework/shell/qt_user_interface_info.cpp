// The info window of a model object, as the model's ShowIt asks for it.
#include "ui/framework/shell/qt_user_interface.h"

#include "ui/framework/windows/object_info.h"

namespace lirvo {

bool TQtUserInterface::ShowObjectInfo(TLirvoObject& object) {
  TFormObjectInfo::CreateFromObj(object);
  return true;
}

bool TQtUserInterface::ShowObjectComment(TLirvoObject& object) {
  const TCommentWindowOpener& opener = CommentWindowOpener();
  if (!opener) return false;
  opener(object);
  return true;
}

}  // namespace lirvo
