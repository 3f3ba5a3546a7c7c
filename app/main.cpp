// Lirvo: life-cycle inventories of energy, material and transport systems.
#include "ui/framework/application.h"

int main(int argc, char** argv) { return lirvo::RunLirvo(argc, argv); }
