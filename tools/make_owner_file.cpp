// Writes the default owner file that the program ships in its install data
// folder. The file is written by the program's own owner-list writer, in maker
// mode with a settings file of its own, so its bytes are exactly those the
// program writes for the default entries.
#include "core/context.h"
#include "core/owners.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " OWNER-FILE\n";
    return 2;
  }
  try {
    lirvo::TScopedContext context;
    context->MakerMode = true;  // the header names the maker as creator, not a user
    lirvo::TQ6Ownerlist list;
    list.AddDefaultEntries();
    list.StoreToFile(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
