/// Three small windows of the shell: the project info window (the loaded
/// project and the calculation settings as an HTML page), the about box, and
/// the start-up notice that shows the readme of the data language.
#ifndef UI_FRAMEWORK_WINDOWS_INFO_WINDOWS_H
#define UI_FRAMEWORK_WINDOWS_INFO_WINDOWS_H

#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/windows/child_window.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>

class QCheckBox;
class QLabel;
class QTextBrowser;
class QUrl;

namespace lirvo {

class TQ6CustomHtmlWriter;

/// Writes the info page of the loaded project (or of none) into `writer`:
/// user, project file, last user, the parts of the project with their sizes
/// and modified flags, and the parameters of the calculation.
void WriteProjectInfo(TQ6CustomHtmlWriter& writer);

/// "Info": the project and the calculation settings. Every "Info" command
/// opens one more; each rebuilds its page when a collection reports a change.
class TFormInfo : public TQ6Window {
  Q_OBJECT

 public:
  explicit TFormInfo(QWidget* parent = nullptr);

  /// Builds the page anew.
  void ShowInfo();
  /// The page's HTML as written.
  const std::string& PageText() const { return FText; }
  QTextBrowser& Viewer() const { return *InfoViewer; }
  /// A link naming an object ("…{GUID}…") shows the object; any other link
  /// says "Unknown link: " with its text. The viewer never follows a link itself.
  void HotSpotClick(const QUrl& url);

  void UpdateObj(const TLirvoRootObject& object) override;
  void ProjectReplaced() override { ShowInfo(); }

 private:
  QTextBrowser* InfoViewer;
  std::string FText;
};

/// Opens one more info window. Answers it.
TFormInfo* ShowProjectInfo();

/// The settings keys (section "links") of the about box's three addresses;
/// empty by default, and a link without an address is not shown.
inline constexpr const char* kLinksSection = "links";
inline constexpr const char* kHomepageKey = "homepage";
inline constexpr const char* kMakerHomepageKey = "makerhomepage";
inline constexpr const char* kDataMailKey = "datamail";

/// "Über LIRVO": the program's name and version, a small animation and the
/// links to the project's pages.
class TFormAbout : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kFrames = 16;
  static constexpr int kFrameSize = 52;

  explicit TFormAbout(QWidget* parent = nullptr);

  /// The animation frame shown now (0 … 15).
  int Frame() const { return imgId; }
  /// The next frame (after the last the first again), then repaints.
  void Advance();
  /// The link labels "Lirvo-Homepage", "tarno Homepage" and "Datenfragen".
  QLabel* Link(std::size_t index) const { return FLinks[index]; }
  /// Frame `index` of the animation.
  static QImage FrameImage(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int imgId = 0;
  QTimer Timer1;
  std::array<QLabel*, 3> FLinks{};
};

/// The readme of the data language: the install data folder, "q6readme",
/// the data-language code and ".htm".
std::filesystem::path ReadmeFileName();
/// The first `limit` bytes of `file`. Raises EQ6Error naming the file when it
/// cannot be read.
std::string ReadFileStart(const std::filesystem::path& file, std::size_t limit);
/// The most the notice copies of its readme.
inline constexpr std::size_t kReadmeCopyLimit = 20000;

/// The readme `html` as it reads with the project named `project` loaded
/// ("" for none): of the passages between "<!--loaded-->" and
/// "<!--/loaded-->" and between "<!--none-->" and "<!--/none-->" only the
/// one that is true stays, and "%PROJECT%" becomes the project's name.
std::string NoticeHtml(std::string html, const std::string& project);

/// "Hinweis": the readme shown at start-up, with a switch that stops it from
/// showing again. What it says of the loaded project follows the project.
class TFormDisclaimer : public TFormHtmlViewer {
  Q_OBJECT

 public:
  /// Shows `file` (the readme of the data language).
  explicit TFormDisclaimer(std::filesystem::path file, QWidget* parent = nullptr);

  /// The first 20 000 bytes of the readme file on the clipboard, as plain
  /// text and as HTML.
  void EditCopy() override;
  /// Says which project is loaded now.
  void ProjectReplaced() override;
  QCheckBox* DontShowAgain() const { return FDontShow; }
  const std::filesystem::path& File() const { return FFile; }

 private:
  std::filesystem::path FFile;
  QTimer TimerShow;
  QCheckBox* FDontShow;
};

/// Opens the notice when the settings allow it and the readme exists; never
/// for a program started by another one. Answers the window; nullptr when none.
TFormDisclaimer* ShowDisclaimerIfWanted();

}  // namespace lirvo

#endif
