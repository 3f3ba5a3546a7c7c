// Writes the object workbook templates, every kind in every language, into
// the folder given as the only argument.
#include "core/context.h"
#include "exchange/workbook/workbook.h"
#include "exchange/workbook/workbook_templates.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lirvo_make_workbook_templates FOLDER\n";
    return 2;
  }
  try {
    // The templates get the program's own sheet password, not the builder's setting.
    ::setenv("XDG_CONFIG_HOME", "/nonexistent/lirvo-template-build", 1);
    lirvo::TScopedContext context;
    const std::string password = lirvo::SheetPassword();
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const lirvo::TTemplateKind& kind : lirvo::TemplateKinds()) {
      for (std::string_view code : lirvo::TemplateLanguageCodes()) {
        lirvo::BuildTemplate(kind, code, password)
            .Save(folder / lirvo::TemplateFileName(kind, code));
      }
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
