/* A name library that lacks three of its exports: the loader must refuse it. */
#include <stdint.h>
#include <stdlib.h>

__attribute__((visibility("default"))) void GetCountryName(uint16_t code, uint16_t** name) {
  (void)code;
  *name = calloc(1, sizeof(uint16_t));
}

__attribute__((visibility("default"))) void FreeName(uint16_t* name) { free(name); }
