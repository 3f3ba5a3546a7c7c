/* The generated name tables of one data language: entries sorted by key. */
#ifndef NAMES_NAME_TABLES_H
#define NAMES_NAME_TABLES_H

#include <stddef.h>
#include <stdint.h>
#include <uchar.h>

struct TNameEntry {
  int32_t Key;
  const char16_t* Text;
};

/* Keys: the country code; the region id; division << 16 | group << 8 | class;
 * the packed SNAP id. */
extern const struct TNameEntry kCountryNames[];
extern const size_t kCountryNamesCount;
extern const struct TNameEntry kRegionNames[];
extern const size_t kRegionNamesCount;
extern const struct TNameEntry kNaceNames[];
extern const size_t kNaceNamesCount;
extern const struct TNameEntry kSnapNames[];
extern const size_t kSnapNamesCount;

#endif
