/// The C interface between the program and a per-language name library
/// (Q6Countries<LL>.so): the four name lookups and the release of their texts.
/// Shared by the library sources (C) and the loader (C++).
#ifndef REFDATA_NAME_LIBRARY_ABI_H
#define REFDATA_NAME_LIBRARY_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
typedef char16_t TNameChar;
#else
#include <uchar.h>
typedef char16_t TNameChar;
#endif

/* Every lookup stores in *name a NUL-terminated UTF-16 text allocated by the
 * library, which the caller releases with FreeName. An unknown code gives an
 * empty text; *name is NULL only when the library ran out of memory. */

/** A country code 1101..1876 ((L1 - 64) * 30 + 1070 + (L2 - 64)); 1101 is the world. */
typedef void (*TGetCountryName)(uint16_t code, TNameChar** name);
/** A world-region id (0 = the world). */
typedef void (*TGetRegionName)(uint8_t region, TNameChar** name);
/** The four bytes of a NACE code record: marker in bits 0-7 (0 = set), division in
 *  bits 8-15, group in bits 16-23, class in bits 24-31. */
typedef void (*TGetNaceName)(uint32_t code, TNameChar** name);
/** A packed SNAP id: level-1 id << 16 + level-2 id << 8 + level-3 id. */
typedef void (*TGetSnapName)(int32_t id, TNameChar** name);
/** Releases a text returned by one of the lookups; NULL is ignored. */
typedef void (*TFreeName)(TNameChar* name);

#ifdef __cplusplus
}
#endif

#endif
