/// The program's command line, `lirvo [--lang=xx] [--noreg] [--automation]
/// [--bus-name=NAME] [--register-automation | --unregister-automation]
/// [PROJECT]`, read into a plain record, and what the start-up makes of it.
#ifndef UI_FRAMEWORK_SHELL_COMMAND_LINE_H
#define UI_FRAMEWORK_SHELL_COMMAND_LINE_H

#include "ui/framework/base/languages.h"

#include <optional>
#include <string>
#include <vector>

namespace lirvo {

/// The arguments as the program understood them.
struct TCommandLine {
  /// The user-interface language of "--lang=xx": its first two characters, lower-cased.
  std::optional<std::string> Language;
  /// "--noreg": the automation service is not offered.
  bool NoReg = false;
  /// "--automation", or "-Embedding" exactly as written (another program starts us).
  bool Automation = false;
  /// "--bus-name=NAME": the automation service owns NAME instead of its own name.
  std::optional<std::string> BusName;
  /// "--register-automation" / "--unregister-automation": the program writes
  /// or removes the file by which the session bus starts it for a client, and ends.
  bool RegisterAutomation = false;
  bool UnregisterAutomation = false;
  /// "--help".
  bool Help = false;
  /// The other arguments: project files (after "--" every argument is one).
  std::vector<std::string> Projects;
  /// Options the program does not know ("--foo", "--lang=" without a code).
  std::vector<std::string> Unknown;
};

/// Reads the arguments (without the program's own name). An argument that
/// begins with a single "-" is a file name, except "-Embedding" (compared
/// case-sensitively), so "-embedding" names the project "-embedding.prd".
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

/// The usage text printed for "--help" and for unknown options.
std::string UsageText();

/// What the main window does with the command line.
struct TStartPlan {
  /// The one-shot start-up tick runs (off for an automation start).
  bool TimerEnabled = true;
  /// The main window starts minimised, without restoring its position.
  bool Minimised = false;
  /// The language item the tick switches to; none: the tick keeps the language.
  std::optional<TLanguageItem> Item;
  /// The user-interface language the tick sets with it; none: the language
  /// chosen when the program started stays.
  std::optional<std::string> TranslationCode;
  /// The products file the tick opens after the language switch.
  std::optional<std::string> ProjectFile;
  /// More than one project was named: the tick opens none and switches nothing.
  bool TooManyProjects = false;
};

/// The plan for a command line on a system whose primary language id is
/// `systemLanguage` (7 German, 9 English, ...):
/// - an automation start runs no tick and starts minimised;
/// - two or more projects: the tick does nothing;
/// - "--lang=xx" sets the translation code xx and checks the Czech, German,
///   Spanish or French item for cs, de, es, fr, the English item for any
///   other code;
/// - otherwise the item follows the system's language in the same way and the
///   translation code stays;
/// - one project is opened afterwards, its products file (ProductsFileOf).
TStartPlan PlanStartup(const TCommandLine& commandLine, int systemLanguage);

/// The products file of a project named on the command line: the name with
/// its extension replaced by ".prd", or ".prd" appended when it has none; a
/// name whose extension is ".prd" in any case ("DEMO.PRD") stays as it is.
std::string ProductsFileOf(const std::string& name);

}  // namespace lirvo

#endif
