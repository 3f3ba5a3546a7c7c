// The info window of a model object, as the model's ShowIt asks for it.
#include "ui/framework/qt_user_interface.h"

#include "ui/framework/object_info.h"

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
