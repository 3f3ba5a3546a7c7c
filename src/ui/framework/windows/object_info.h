/// The object info window: one model object's property page, with links to
/// the objects it refers to, and its two comments, read-only. Every call
/// opens a new window.
#ifndef UI_FRAMEWORK_WINDOWS_OBJECT_INFO_H
#define UI_FRAMEWORK_WINDOWS_OBJECT_INFO_H

#include "core/guid.h"
#include "ui/framework/windows/child_window.h"
#include "ui/framework/windows/window_browser.h"


#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTabWidget;
class QTextEdit;
class QUrl;

namespace lirvo {

class TFormObjectInfo;
class TLirvoObject;
class TLirvoRootObject;
class TObjectHandle;
class TEnumExclude;
class TQ6CustomHtmlWriter;
class TQ6HtmlMemoryWriter;

/// The property-page flags (property_flags) that fold the parts `exclude`
/// names: the references and the metadata.
int InfoPageFlags(const TEnumExclude& exclude);

/// Writes the info page of `object`: a complete HTML document around the
/// model's own property page (TLirvoObject::EnumProperties) with its
/// expand/collapse switches, the parts the settings exclude folded. Not
/// const: a process computes its results for the page.
void WriteObjectInfoPage(TLirvoObject& object, TQ6CustomHtmlWriter& writer);

/// The image tag of a process's badge for a page of the program's own
/// windows (the picture is painted when the window asks for it); empty for
/// any other object.
std::string ProcessBadgeMarkup(const TLirvoRootObject& object);
/// The badge a page's image source from ProcessBadgeMarkup names; a null
/// image for any other source or a process that has gone.
QImage ProcessBadgeOfLink(const QString& name);

/// The info window of one model object.
class TFormObjectInfo : public TQ6Window {
  Q_OBJECT

 public:
  /// Makes the window for `object` and builds its page; the caller shows it
  /// (CreateFromObj does both).
  explicit TFormObjectInfo(TLirvoObject& object, QWidget* parent = nullptr);
  ~TFormObjectInfo() override;

  /// Opens a new info window for `object` in the MDI area and answers it
  /// (owned by the area; deleted when it closes).
  static TFormObjectInfo* CreateFromObj(TLirvoObject& object);

  /// The object shown; nullptr once it is gone. Borrowed.
  TLirvoObject* Object() const;
  /// The HTML of the page shown now.
  const std::string& PageHtml() const;
  /// Builds the page again (also what a change of display unit does).
  void BuildPage();
  void SetUnitData() override;
  void ShowUnitData() override;
  /// The picture of an object image ("ext:{GUID}") or the base's.
  QImage GetHtmlImage(const QString& name) const override;
  /// A click on a link: an object link shows that object, a switch link
  /// ("t…") toggles that part of the page in the settings and rebuilds it,
  /// anything else goes to the desktop (a beep when nothing opens it).
  void FollowLink(const QUrl& url);
  /// The window's hint for the link under the mouse.
  QString LinkHint(const QUrl& url) const;

  QTabWidget* PageControl;
  TQ6WindowBrowser* hvInfo;
  QTextEdit* reDom;
  QTextEdit* reEng;

 private:
  std::unique_ptr<TObjectHandle> FObj;
  std::unique_ptr<TQ6HtmlMemoryWriter> FHtmlWriter;
};

/// Makes the report windows open the info window of an object link
/// ("obj:{GUID}") through the object's ShowIt.
void RegisterObjectLinks();

/// The object a link of a page names ("obj:{GUID}", "<kind>{GUID}", or an
/// image source "ext:{GUID}"); nullptr when none is found. Borrowed.
TLirvoObject* ObjectOfLink(const QString& link);

/// Opens the comment window of an object; the editors install it.
using TCommentWindowOpener = std::function<void(TLirvoObject&)>;
/// Installs `opener` (an empty one removes it) and answers the one before.
TCommentWindowOpener SetCommentWindowOpener(TCommentWindowOpener opener);
/// The opener installed; an empty one when none is.
const TCommentWindowOpener& CommentWindowOpener();

}  // namespace lirvo

#endif
