/// The program's help: HTML pages in the install data folder, one folder a
/// language (help/de, help/en, ...), and the table that says which page
/// answers the help context a window or dialog carries.
#ifndef UI_FRAMEWORK_HELP_HELP_PAGES_H
#define UI_FRAMEWORK_HELP_HELP_PAGES_H

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace lirvo {

/// The help context of the main window; also the answer for a widget that
/// carries none.
inline constexpr int kMainWindowHelpContext = 1000;
/// The page of the model documentation.
inline constexpr const char* kModelHelpPage = "model";
/// The contents page.
inline constexpr const char* kContentsHelpPage = "index";

/// One page of a contents list or a search answer.
struct THelpEntry {
  std::string Page;   ///< the page's name, without folder and ".htm"
  std::string Title;  ///< its title in the language asked for
};

/// The pages below one help folder.
class THelpPages {
 public:
  /// `root` holds contexts.tsv and one folder a language.
  explicit THelpPages(std::filesystem::path root);

  /// The page answering `context`; 0 counts as 1, and a context without a
  /// page of its own gets the contents.
  std::string PageOf(int context) const;
  /// The file of `page` in the language `code` (two letters, either case);
  /// a language without that page falls back to English. The path is
  /// returned even when no file exists, so that a message can name it.
  std::filesystem::path FileOf(const std::string& page, const std::string& code) const;
  /// Every help context the table knows.
  std::vector<int> Contexts() const;
  /// The contents: the pages the contents page links to, in its order.
  std::vector<THelpEntry> Contents(const std::string& code) const;
  /// The pages of the contents whose text holds every word of `words`
  /// (case-insensitive), in contents order; nothing for no words.
  std::vector<THelpEntry> Search(const std::string& words, const std::string& code) const;

 private:
  std::filesystem::path FRoot;
  std::map<int, std::string> FPageOfContext;
};

/// The help folder of the install data folder.
std::filesystem::path InstallHelpFolder();
/// The language code the help pages are chosen by: the data language, lower case.
std::string HelpLanguageCode();

/// The help context of each window and dialog class the program knows by
/// its class ("lirvo::TFormList"), in the table's order.
std::vector<std::pair<std::string, int>> ClassHelpContexts();

/// Gives `widget` (a window, a dialog or a page of one) its help context.
void SetHelpContext(QWidget* widget, int context);
/// The help context that answers for `widget`: the nearest own context up
/// the parent chain, else that of the nearest window class the program
/// knows, else the main window's.
int HelpContextOf(const QWidget* widget);

}  // namespace lirvo

#endif
