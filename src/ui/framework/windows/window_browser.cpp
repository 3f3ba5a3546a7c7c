#include "ui/framework/windows/window_browser.h"

#include "core/context.h"
#include "core/settings.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/child_window.h"

#include <QTextDocument>

namespace lirvo {

TQ6WindowBrowser::TQ6WindowBrowser(TQ6Window& window, QWidget* parent)
    : QTextBrowser(parent ? parent : &window), FWindow(window) {
  document()->setDefaultFont(HtmlViewFont());
}

QVariant TQ6WindowBrowser::loadResource(int type, const QUrl& name) {
  // Any answer that is no null variant, an empty picture included, keeps the
  // document from reading the name as a file of its own accord.
  if (type != QTextDocument::ImageResource) return QString();
  return FWindow.GetHtmlImage(name.toString());
}

}  // namespace lirvo
