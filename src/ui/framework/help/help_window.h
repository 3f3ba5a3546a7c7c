/// The help window (contents and search beside the page) and the help desk
/// that opens it: for F1 on any window or dialog, for the contents, the
/// search and the model documentation.
#ifndef UI_FRAMEWORK_HELP_HELP_WINDOW_H
#define UI_FRAMEWORK_HELP_HELP_WINDOW_H

#include "ui/framework/help/help_pages.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <string>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;

namespace lirvo {

/// A window of help pages of one language.
class TFormHelp : public QWidget {
  Q_OBJECT

 public:
  TFormHelp(const THelpPages& pages, std::string languageCode, QWidget* parent = nullptr);

  /// Shows `page`; false (after the message naming the missing file) when
  /// the language and English both lack it.
  bool ShowPage(const std::string& page);
  /// Turns to the search page with the cursor in the search field.
  void ShowSearch();
  /// Lists the pages holding every word of `words` and shows the first.
  void Search(const QString& words);

  QTextBrowser& Viewer() const { return *FViewer; }
  QListWidget& ContentsList() const { return *FContents; }
  QListWidget& SearchHits() const { return *FHits; }
  QLineEdit& SearchField() const { return *FSearchField; }
  /// The page shown, "" before the first.
  const std::string& CurrentPage() const { return FCurrentPage; }

 private:
  void FillContents();
  void FollowLink(const QUrl& url);

  const THelpPages& FPages;
  std::string FLanguage;
  std::string FCurrentPage;
  QTabWidget* FTabs = nullptr;
  QListWidget* FContents = nullptr;
  QLineEdit* FSearchField = nullptr;
  QListWidget* FHits = nullptr;
  QTextBrowser* FViewer = nullptr;
};

/// Opens help for the program: one shared help window, or one of its own
/// for a modal dialog (a modal dialog blocks every other window).
class THelpDesk : public QObject {
  Q_OBJECT

 public:
  /// Catches F1 for the whole application while it lives.
  explicit THelpDesk(QWidget* mainWindow);
  ~THelpDesk() override;

  /// The page answering `context`.
  bool ShowContext(int context);
  /// The page of the window or dialog that holds the focus.
  bool ShowForFocus();
  bool ShowContents();
  bool ShowModelDocumentation();
  void ShowSearch();
  /// The shared window; nullptr before help was first opened. Borrowed.
  TFormHelp* Window() const { return FWindow; }
  const THelpPages& Pages() const { return FPages; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TFormHelp& WindowFor();

  QWidget* FMainWindow;
  THelpPages FPages;
  QPointer<TFormHelp> FWindow;
};

}  // namespace lirvo

#endif
