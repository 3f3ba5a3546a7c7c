#include "ui/framework/help/help_window.h"

#include "core/context.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/child_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <utility>

namespace lirvo {

namespace {

constexpr int kPageRole = Qt::UserRole;

void AddEntry(QListWidget& list, const THelpEntry& entry) {
  auto* item = new QListWidgetItem(QString::fromStdString(entry.Title), &list);
  item->setData(kPageRole, QString::fromStdString(entry.Page));
}

}  // namespace

TFormHelp::TFormHelp(const THelpPages& pages, std::string languageCode, QWidget* parent)
    : QWidget(parent, Qt::Window), FPages(pages), FLanguage(std::move(languageCode)) {
  setObjectName(QStringLiteral("FormHelp"));
  setWindowTitle(_("LIRVO Hilfe"));
  resize(900, 620);

  FContents = new QListWidget;
  FContents->setObjectName(QStringLiteral("lbContents"));
  FSearchField = new QLineEdit;
  FSearchField->setObjectName(QStringLiteral("edSearch"));
  FSearchField->setPlaceholderText(_("Suchbegriff"));
  auto* searchButton = new QPushButton(_("Suchen"));
  FHits = new QListWidget;
  FHits->setObjectName(QStringLiteral("lbHits"));
  auto* searchPage = new QWidget;
  auto* searchLayout = new QVBoxLayout(searchPage);
  searchLayout->addWidget(FSearchField);
  searchLayout->addWidget(searchButton);
  searchLayout->addWidget(FHits, 1);

  FTabs = new QTabWidget;
  FTabs->addTab(FContents, _("Inhalt"));
  FTabs->addTab(searchPage, _("Suchen"));

  FViewer = new QTextBrowser;
  FViewer->setObjectName(QStringLiteral("hvHelp"));
  // Links are followed here, so that a link between pages keeps the language
  // and a link out of the help goes to the system's browser.
  FViewer->setOpenLinks(false);
  auto* splitter = new QSplitter;
  splitter->addWidget(FTabs);
  splitter->addWidget(FViewer);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({300, 600});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);

  FillContents();
  const auto open = [this](QListWidgetItem* item) {
    if (item) ShowPage(item->data(kPageRole).toString().toStdString());
  };
  connect(FContents, &QListWidget::itemActivated, this, open);
  connect(FContents, &QListWidget::itemClicked, this, open);
  connect(FHits, &QListWidget::itemActivated, this, open);
  connect(FHits, &QListWidget::itemClicked, this, open);
  connect(FSearchField, &QLineEdit::returnPressed, this, [this] { Search(FSearchField->text()); });
  connect(searchButton, &QPushButton::clicked, this, [this] { Search(FSearchField->text()); });
  connect(FViewer, &QTextBrowser::anchorClicked, this, &TFormHelp::FollowLink);
}

void TFormHelp::FillContents() {
  for (const THelpEntry& entry : FPages.Contents(FLanguage)) AddEntry(*FContents, entry);
}

bool TFormHelp::ShowPage(const std::string& page) {
  const std::filesystem::path file = FPages.FileOf(page, FLanguage);
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    Q6().UI().ShowMessage(Tr("Hilfedatei nicht gefunden: \r\n") + file.string(), TMsgKind::Error);
    return false;
  }
  FViewer->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
  FCurrentPage = page;
  // The entry of the page shown is marked; a page without one (the contents)
  // leaves none marked rather than the one shown before.
  int shown = -1;
  for (int row = 0; row < FContents->count() && shown < 0; ++row)
    if (FContents->item(row)->data(kPageRole).toString().toStdString() == page) shown = row;
  FContents->setCurrentRow(shown);
  if (shown < 0) FContents->clearSelection();
  return true;
}

void TFormHelp::ShowSearch() {
  FTabs->setCurrentIndex(1);
  FSearchField->setFocus();
}

void TFormHelp::Search(const QString& words) {
  FSearchField->setText(words);
  FHits->clear();
  const std::vector<THelpEntry> hits = FPages.Search(words.toStdString(), FLanguage);
  for (const THelpEntry& hit : hits) AddEntry(*FHits, hit);
  if (hits.empty()) {
    auto* none = new QListWidgetItem(_("Keine Seite gefunden"), FHits);
    none->setFlags(Qt::NoItemFlags);
    return;
  }
  ShowPage(hits.front().Page);
}

void TFormHelp::FollowLink(const QUrl& url) {
  const QUrl target = FViewer->source().resolved(url);
  if (!target.isLocalFile()) {
    QDesktopServices::openUrl(target);
    return;
  }
  // A link to another page names the page; its file comes from the language
  // folder again, with the fallback.
  const QString name = QFileInfo(target.toLocalFile()).completeBaseName();
  ShowPage(name.toStdString());
}

THelpDesk::THelpDesk(QWidget* mainWindow)
    : QObject(mainWindow), FMainWindow(mainWindow), FPages(InstallHelpFolder()) {
  qApp->installEventFilter(this);
}

THelpDesk::~THelpDesk() {
  qApp->removeEventFilter(this);
  delete FWindow.data();
}

TFormHelp& THelpDesk::WindowFor() {
  // A modal dialog blocks every window but its own children: its help opens
  // as a child of the dialog and goes with it.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != FWindow) {
    auto* own = new TFormHelp(FPages, HelpLanguageCode(), modal);
    own->setAttribute(Qt::WA_DeleteOnClose);
    FitIntoRoom(*own);
    return *own;
  }
  if (!FWindow) {
    FWindow = new TFormHelp(FPages, HelpLanguageCode(), FMainWindow);
    // Over the main window and inside the screen, however small the screen.
    FitIntoRoom(*FWindow);
  }
  return *FWindow;
}

bool THelpDesk::ShowContext(int context) {
  TFormHelp& window = WindowFor();
  if (!window.ShowPage(FPages.PageOf(context))) {
    if (window.testAttribute(Qt::WA_DeleteOnClose)) window.deleteLater();
    return false;
  }
  window.show();
  window.raise();
  window.activateWindow();
  return true;
}

bool THelpDesk::ShowForFocus() {
  const QWidget* from = QApplication::focusWidget();
  if (!from) from = QApplication::activeModalWidget();
  if (!from) from = QApplication::activeWindow();
  return ShowContext(HelpContextOf(from));
}

bool THelpDesk::ShowContents() { return ShowContext(1); }

bool THelpDesk::ShowModelDocumentation() {
  TFormHelp& window = WindowFor();
  if (!window.ShowPage(kModelHelpPage)) return false;
  window.show();
  window.raise();
  return true;
}

void THelpDesk::ShowSearch() {
  TFormHelp& window = WindowFor();
  if (window.CurrentPage().empty()) window.ShowPage(kContentsHelpPage);
  window.ShowSearch();
  window.show();
  window.raise();
}

bool THelpDesk::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
      watched->isWidgetType()) {
    // Inside the help window F1 stays on the page shown.
    auto* widget = static_cast<QWidget*>(watched);
    if (FWindow && (widget == FWindow || FWindow->isAncestorOf(widget))) return true;
    // Key presses reach the widget with the focus, so the one watched is the
    // one the user works in.
    ShowContext(HelpContextOf(widget));
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lirvo
