#include "ui/framework/windows/window_browser.h"

#include "core/context.h"
#include "core/settings.h"
#include "ui/framework/shell/ui_text.h"
#include "ui/framework/windows/child_window.h"

#include <QTextDocument>

namespace lirvo {

QFont HtmlViewFont() {
  QFont font(QStringLiteral("Tahoma"), 10);
  if (!Q6().HasSettings()) return font;
  TQ6InitFile& settings = Q6().Settings();
  font.setFamily(ToQString(settings.HtmlFontName()));
  if (const int size = settings.HtmlFontSize(); size > 0) font.setPointSize(size);
  return font;
}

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
