/* The exports of a name library: lookups in the generated tables of its data
 * language, texts handed out as UTF-16 copies that the caller frees with
 * FreeName (see refdata/name_library_abi.h). */
#include "name_tables.h"
#include "refdata/name_library_abi.h"

#include <stdlib.h>
#include <string.h>

#define NAME_EXPORT __attribute__((visibility("default")))

NAME_EXPORT void GetCountryName(uint16_t code, TNameChar** name);
NAME_EXPORT void GetRegionName(uint8_t region, TNameChar** name);
NAME_EXPORT void GetNaceName(uint32_t code, TNameChar** name);
NAME_EXPORT void GetSnapName(int32_t id, TNameChar** name);
NAME_EXPORT void FreeName(TNameChar* name);

static const char16_t* Find(const struct TNameEntry* table, size_t count, int32_t key) {
  size_t lo = 0, hi = count;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (table[mid].Key == key) return table[mid].Text;
    if (table[mid].Key < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return NULL;
}

/* A heap copy of text (NULL = empty); NULL when memory runs out. */
static TNameChar* Copy(const char16_t* text) {
  size_t length = 0;
  if (text)
    while (text[length]) ++length;
  TNameChar* copy = malloc((length + 1) * sizeof(TNameChar));
  if (!copy) return NULL;
  if (length) memcpy(copy, text, length * sizeof(TNameChar));
  copy[length] = 0;
  return copy;
}

void GetCountryName(uint16_t code, TNameChar** name) {
  if (!name) return;
  const char16_t* text = Find(kCountryNames, kCountryNamesCount, code);
  if (text || code < 1101 || code > 1876) {
    *name = Copy(text);
    return;
  }
  /* A code without a name of its own shows its two letters when it has any. */
  char16_t letters[3] = {(char16_t)((code - 1070) / 30 + 64), (char16_t)((code - 1070) % 30 + 64), 0};
  int valid = letters[0] >= 'A' && letters[0] <= 'Z' && letters[1] >= 'A' && letters[1] <= 'Z';
  *name = Copy(valid ? letters : NULL);
}

void GetRegionName(uint8_t region, TNameChar** name) {
  if (!name) return;
  *name = Copy(Find(kRegionNames, kRegionNamesCount, region));
}

void GetNaceName(uint32_t code, TNameChar** name) {
  if (!name) return;
  if ((code & 0xFF) != 0) { /* the marker of "no code" */
    *name = Copy(NULL);
    return;
  }
  int32_t key = (int32_t)(((code >> 8) & 0xFF) << 16 | ((code >> 16) & 0xFF) << 8 | ((code >> 24) & 0xFF));
  *name = Copy(Find(kNaceNames, kNaceNamesCount, key));
}

void GetSnapName(int32_t id, TNameChar** name) {
  if (!name) return;
  *name = Copy(Find(kSnapNames, kSnapNamesCount, id));
}

void FreeName(TNameChar* name) { free(name); }
