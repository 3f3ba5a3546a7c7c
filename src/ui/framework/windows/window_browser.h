/// The HTML view inside a child window (report, info and list windows).
#ifndef UI_FRAMEWORK_WINDOWS_WINDOW_BROWSER_H
#define UI_FRAMEWORK_WINDOWS_WINDOW_BROWSER_H

#include "ui/framework/base/html_view_font.h"

#include <QTextBrowser>

namespace lirvo {

class TQ6Window;

/// A QTextBrowser that takes the pictures its pages name from its window
/// (GetHtmlImage) and never reads anything from files: a page from data
/// can't make it load a local file. A new view takes HtmlViewFont.
class TQ6WindowBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  /// `window` answers the pictures; `parent` holds the view (the window
  /// itself when null).
  explicit TQ6WindowBrowser(TQ6Window& window, QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  TQ6Window& FWindow;
};

}  // namespace lirvo

#endif
