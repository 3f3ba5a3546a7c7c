// Pictures of windows for the build's screenshot folder, which the people
// working on the program look at after a test run.
#ifndef TESTS_UI_FRAMEWORK_SCREENSHOT_H
#define TESTS_UI_FRAMEWORK_SCREENSHOT_H

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#ifndef LIRVO_SCREENSHOT_DIR
#error "the test program names its screenshot folder in LIRVO_SCREENSHOT_DIR"
#endif

namespace lirvo::test {

/// Writes a PNG of `widget` as `file` into the screenshot folder (made when
/// missing). A picture that was not written fails the running test: an old
/// file of the name is removed first, so it cannot stand in for the new one.
inline void SaveScreenshot(QWidget& widget, const QString& file) {
  const QString folder = QStringLiteral(LIRVO_SCREENSHOT_DIR);
  QDir().mkpath(folder);
  const QString path = folder + QLatin1Char('/') + file;
  QFile::remove(path);
  EXPECT_TRUE(widget.grab().save(path, "PNG")) << "cannot write " << path.toStdString();
  EXPECT_GT(QFileInfo(path).size(), 0) << "no screenshot in " << path.toStdString();
}

/// SaveScreenshot of a window inside the main window, which is shown first:
/// a window of a hidden main window is laid out only once shown.
inline void ShowAndSaveScreenshot(QWidget& window, const QString& file) {
  if (!window.isVisible()) window.window()->show();
  QCoreApplication::processEvents();  // the layouts follow a resize only then
  SaveScreenshot(window, file);
}

}  // namespace lirvo::test

#endif
