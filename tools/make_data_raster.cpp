// Writes the data raster of the bundled default project, one workbook per
// language of the interface, so that the workbook exports and imports work
// from a fresh installation. Each raster names what the program itself names
// (the guest, the review states) in its language, as the program shows them
// to a user of that language. Arguments: the project's products file, the
// installation's owner file, the folder of the translation catalogues, the
// folder the rasters go to, the language codes.
#include "core/context.h"
#include "core/owners.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "exchange/workbook/data_raster.h"
#include "project/project.h"
#include "project/project_io.h"
#include "refdata/nace.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  if (argc < 6) {
    std::cerr << "usage: " << argv[0] << " PRODUCTS-FILE OWNER-FILE LOCALE-FOLDER FOLDER LANGUAGE...\n";
    return 2;
  }
  try {
    // The rasters do not depend on the builder's own settings.
    ::setenv("XDG_CONFIG_HOME", "/nonexistent/lirvo-raster-build", 1);
    ::setenv("XDG_DATA_HOME", "/nonexistent/lirvo-raster-build", 1);
    lirvo::TScopedContext context;
    lirvo::BuildUnitTable();
    lirvo::RegisterAllModelClasses();
    lirvo::LoadOwnerList({{}, argv[2]});
    const std::string localeFolder = argv[3];
    const std::filesystem::path folder = argv[4];
    std::filesystem::create_directories(folder);
    for (int i = 5; i < argc; ++i) {
      const std::string code = argv[i];
      lirvo::SetupTranslation(localeFolder, code);
      lirvo::ChangeDataLanguage(code);
      std::string failure;
      if (!lirvo::LoadProject(argv[1], true, &failure)) throw std::runtime_error(failure);
      const std::filesystem::path file = folder / ("l-dataraster_" + code + ".xlsx");
      std::filesystem::remove(file);
      lirvo::UpdateDataRaster(file);
    }
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
