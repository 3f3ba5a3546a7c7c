// Lirvo: life-cycle inventories of energy, material and transport systems.
#include "ui/framework/application.h"
#include "ui/views/view_windows.h"

int main(int argc, char** argv) {
  lirvo::RegisterViewWindows();
  return lirvo::RunLirvo(argc, argv);
}
