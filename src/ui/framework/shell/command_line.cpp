/*
 * Sorts the arguments into a plain record and derives the start plan from it, without opening a
 * file or starting anything. ParseCommandLine takes the first test that fits each argument and
 * does not judge combinations; what goes together is settled afterwards by the caller and by
 * PlanStartup. PlanStartup takes the cases in order of precedence, automation first, and leaves a
 * plan's defaults standing wherever it returns early.
 */
#include "ui/framework/shell/command_line.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace lirvo {

namespace {

constexpr std::string_view kLangOption = "--lang=";
constexpr std::string_view kBusNameOption = "--bus-name=";

std::string LowerCase(std::string text) {
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // the bytes of a UTF-8 name are where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine result;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    // After "--" even "--help" is a project. An empty argument has no dash and lands here too.
    if (optionsEnded || !arg.starts_with("-")) {
      result.Projects.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-Embedding" || arg == "--automation") {
      result.Automation = true;
    } else if (arg == "--noreg") {
      result.NoReg = true;
    } else if (arg == "--register-automation") {
      result.RegisterAutomation = true;
    } else if (arg == "--unregister-automation") {
      // The size test lets a bare "--bus-name=" fall through to Unknown instead of storing an
      // empty name. Given twice, the last name wins.
      result.UnregisterAutomation = true;
    } else if (arg.starts_with(kBusNameOption) && arg.size() > kBusNameOption.size()) {
      result.BusName = arg.substr(kBusNameOption.size());
    } else if (arg == "--help") {
      result.Help = true;
    } else if (arg.starts_with(kLangOption) && arg.size() > kLangOption.size()) {
      // "--lang=English" gives "en"; "--lang=d" gives "d", since substr stops at the end of the
      // text.
      result.Language = LowerCase(arg.substr(kLangOption.size(), 2));
    } else if (arg.starts_with("--")) {
      result.Unknown.push_back(arg);
    } else {
      // A single dash begins a file name; "-embedding" is one.
      result.Projects.push_back(arg);
    }
  }
  return result;
}

std::string UsageText() {
  return "usage: lirvo [--lang=xx] [--noreg] [--automation] [--bus-name=NAME] [PROJECT.prd]\n"
         "       lirvo --register-automation | --unregister-automation [--bus-name=NAME]\n"
         "  --lang=xx       user-interface language (de, en, fr, es, cs, pt)\n"
         "  --noreg         do not offer the automation service on the session bus\n"
         "  --automation    started by another program (also -Embedding); ends when\n"
         "                  every calling client has left the bus\n"
         "  --bus-name=NAME offer the automation service as NAME (default de.sarnwerk.Lirvo)\n"
         "  --register-automation    let the session bus start the program for clients\n"
         "  --unregister-automation  undo that\n"
         "  PROJECT         the project to open; its extension becomes .prd\n";
}

std::string ProductsFileOf(const std::string& name) {
  // A products file named in capitals ("DEMO.PRD", as copied from a system
  // that ignores case) is the file named: here "DEMO.prd" is another file.
  if (LowerCase(std::filesystem::path(name).extension().string()) == ".prd") return name;
  // Just the part after the last dot is exchanged: "plant.v2" becomes "plant.prd".
  return std::filesystem::path(name).replace_extension(".prd").string();
}

TStartPlan PlanStartup(const TCommandLine& commandLine, int systemLanguage) {
  TStartPlan plan;
  // This case comes first, so a language or any number of projects on the same command line leaves
  // no trace in the plan.
  if (commandLine.Automation) {
    plan.TimerEnabled = false;
    plan.Minimised = true;
    return plan;
  }
  // Returning before the language is looked at leaves Item empty, even with "--lang=fr".
  if (commandLine.Projects.size() > 1) {
    plan.TooManyProjects = true;
    return plan;
  }
  if (commandLine.Language) {
    plan.TranslationCode = *commandLine.Language;
    plan.Item = LanguageItemOfCode(*commandLine.Language);
  } else {
    plan.Item = LanguageItemOfPrimaryLanguage(systemLanguage);
  }
  if (commandLine.Projects.size() == 1) plan.ProjectFile = ProductsFileOf(commandLine.Projects.front());
  return plan;
}

}  // namespace lirvo
