/*
 * Checks the binary reader and writer against each other and against fixed byte strings, using
 * their in-memory variants. Most tests are tables of lambdas: a loop gives each case its own
 * writer or reader, runs the lambda through the base class reference and then checks the state
 * left behind. Values outside a length limit must throw, while reads beyond the data must return
 * zeros or empty text and set a flag. Text is UTF-8 on the caller's side and Windows-1252 or
 * UTF-16 in the stream, so expected sizes often differ from the size of the source string.
 */
#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lirvo {
namespace {

using namespace std::string_literals;

// Every byte differs from its neighbours, so a swapped order shows. In the expected record the
// first three fields are little-endian (0x0123ABCD becomes CD AB 23 01), while the last eight
// bytes keep their order.
const TGUID kGuid{0x0123ABCD, 0x4567, 0x89AB, {0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}};

struct PrimitiveCase {
  const char* name;
  // Takes the base class, so a case can use only what that interface offers; the loop supplies the
  // memory writer.
  std::function<void(TQ6BinaryWriter&)> write;
  std::string bytes;
  // Holds its own expectations, because the type of the value read differs from case to case.
  std::function<void(TQ6BinaryReader&)> readBack;
};

// Every primitive with its bytes as they stand in files, written and read back.
TEST(BinaryIO, PrimitivesHaveTheirExactBytesAndReadBack) {
  // The s suffix on the byte strings is needed: it keeps embedded zeros, where a plain literal
  // would end at the first one and "\x00" would become empty. A literal is split where a hex
  // escape is followed by a hex digit, as in "\xDF" "e", since the escape would otherwise swallow
  // the letter.
  const PrimitiveCase cases[] = {
      {"Boolean true", [](auto& w) { w.WriteBoolean(true); }, "\x01"s,
       [](auto& r) { EXPECT_TRUE(r.ReadBoolean()); }},
      {"Boolean false", [](auto& w) { w.WriteBoolean(false); }, "\x00"s,
       [](auto& r) { EXPECT_FALSE(r.ReadBoolean()); }},
      {"Byte", [](auto& w) { w.WriteByte(200); }, "\xC8"s, [](auto& r) { EXPECT_EQ(r.ReadByte(), 200); }},
      {"Int8", [](auto& w) { w.WriteInt8(-2); }, "\xFE"s, [](auto& r) { EXPECT_EQ(r.ReadInt8(), -2); }},
      {"Word", [](auto& w) { w.WriteWord(0xBEEF); }, "\xEF\xBE"s,
       [](auto& r) { EXPECT_EQ(r.ReadWord(), 0xBEEF); }},
      {"Int16", [](auto& w) { w.WriteInt16(-2); }, "\xFE\xFF"s, [](auto& r) { EXPECT_EQ(r.ReadInt16(), -2); }},
      {"Int32", [](auto& w) { w.WriteInt32(-123456789); }, "\xEB\x32\xA4\xF8"s,
       [](auto& r) { EXPECT_EQ(r.ReadInt32(), -123456789); }},
      {"Double 1", [](auto& w) { w.WriteDouble(1.0); }, "\0\0\0\0\0\0\xF0\x3F"s,
       [](auto& r) { EXPECT_EQ(r.ReadDouble(), 1.0); }},
      {"Double -2.5", [](auto& w) { w.WriteDouble(-2.5); }, "\0\0\0\0\0\0\x04\xC0"s,
       [](auto& r) { EXPECT_EQ(r.ReadDouble(), -2.5); }},
      {"ShortString", [](auto& w) { w.WriteShortString("Grüße"); }, "\x05Gr\xFC\xDF" "e"s,
       [](auto& r) { EXPECT_EQ(r.ReadShortString(), "Grüße"); }},
      {"ShortString empty", [](auto& w) { w.WriteShortString(""); }, "\x00"s,
       [](auto& r) { EXPECT_EQ(r.ReadShortString(), ""); }},
      {"AnsiString", [](auto& w) { w.WriteAnsiString("€uro"); }, "\x04\x00\x80uro"s,
       [](auto& r) { EXPECT_EQ(r.ReadAnsiString(), "€uro"); }},
      {"AnsiString empty", [](auto& w) { w.WriteAnsiString(""); }, "\x00\x00"s,
       [](auto& r) { EXPECT_EQ(r.ReadAnsiString(), ""); }},
      {"AnsiString outside the code page", [](auto& w) { w.WriteAnsiString("Ж"); }, "\x01\x00?"s,
       [](auto& r) { EXPECT_EQ(r.ReadAnsiString(), "?"); }},
      {"WideString", [](auto& w) { w.WriteWideString("Aé😀"); }, "\x04\x00" "A\x00\xE9\x00\x3D\xD8\x00\xDE"s,
       [](auto& r) { EXPECT_EQ(r.ReadString(), "Aé😀"); }},
      {"WideString empty", [](auto& w) { w.WriteWideString(""); }, "\x00\x00"s,
       [](auto& r) { EXPECT_EQ(r.ReadString(), ""); }},
      {"GUID", [](auto& w) { w.WriteGUID(kGuid); },
       "\xCD\xAB\x23\x01\x67\x45\xAB\x89\xCD\xEF\x01\x23\x45\x67\x89\xAB"s,
       [](auto& r) { EXPECT_EQ(r.ReadGUID(), kGuid); }},
      {"Tag", [](auto& w) { w.WriteTag(); }, "\x00\x00"s, [](auto& r) { EXPECT_TRUE(r.ReadTag()); }},
      {"class tag", [](auto& w) { w.WriteInt16(21070); }, "\x4E\x52"s,
       [](auto& r) { EXPECT_FALSE(r.ReadTag()); }},
      {"raw bytes", [](auto& w) { w.Write("x\0z"s); }, "x\0z"s,
       [](auto& r) {
         char buffer[3];
         EXPECT_EQ(r.Read(buffer, 3), 3u);
         EXPECT_EQ(std::string(buffer, 3), "x\0z"s);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TQ6MemoryBinaryWriter w;
    c.write(w);
    EXPECT_EQ(w.Data(), c.bytes);
    EXPECT_EQ(w.BytesWritten(), c.bytes.size());
    // Reads from the expected bytes, not from the writer's output, so an error made alike in
    // writer and reader cannot cancel itself out.
    TQ6MemoryReader r(c.bytes);
    c.readBack(r);
    // Nothing may be left over: a reader that returned the right value but consumed too few bytes
    // would put every later field of a record out of step.
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_FALSE(r.ReadPastEnd());
  }
}

TEST(BinaryIO, ShortStringCutAtZeroByteButFullyConsumed) {
  // Length 5 covers a, b, zero, c, d. The text ends at the zero, yet all five bytes must be
  // consumed, or the next read would return 'c' instead of the 7 that follows.
  TQ6MemoryReader r("\x05" "ab\0cd" "\x07"s);
  EXPECT_EQ(r.ReadShortString(), "ab");
  EXPECT_EQ(r.ReadByte(), 7);
  EXPECT_FALSE(r.ReadPastEnd());
}

// A text too long for its length prefix is refused before any of its bytes is
// written; the limits count encoded bytes or UTF-16 units, not UTF-8 bytes.
TEST(BinaryIO, TooLongTextsAreRefusedBeforeWriting) {
  struct Case {
    const char* name;
    std::function<void(TQ6BinaryWriter&)> write;
    bool refused;
    // Includes the prefix: 200 umlauts take 1 + 200 bytes although they are 400 bytes of UTF-8,
    // and 65535 wide units take 2 + 2 * 65535 = 131072.
    std::size_t size;  // bytes of the record when written
  };
  // As pairs, 32768 of these make 65536 units, one more than a 16-bit prefix can hold, so that
  // case is refused with only half as many characters as the limit.
  std::string emoji = "😀";  // two UTF-16 units, one '?' in Windows-1252
  auto repeat = [](const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  const Case cases[] = {
      {"ShortString 255", [](auto& w) { w.WriteShortString(std::string(255, 'a')); }, false, 256},
      {"ShortString 256", [](auto& w) { w.WriteShortString(std::string(256, 'a')); }, true, 0},
      {"ShortString 200 umlauts", [&](auto& w) { w.WriteShortString(repeat("ü", 200)); }, false, 201},
      {"AnsiString 65535", [](auto& w) { w.WriteAnsiString(std::string(65535, 'a')); }, false, 65537},
      {"AnsiString 65536", [](auto& w) { w.WriteAnsiString(std::string(65536, 'a')); }, true, 0},
      {"AnsiString 40000 umlauts", [&](auto& w) { w.WriteAnsiString(repeat("ü", 40000)); }, false, 40002},
      {"WideString 65535", [](auto& w) { w.WriteWideString(std::string(65535, 'a')); }, false, 131072},
      {"WideString 65536", [](auto& w) { w.WriteWideString(std::string(65536, 'a')); }, true, 0},
      {"WideString 32768 surrogate pairs", [&](auto& w) { w.WriteWideString(repeat(emoji, 32768)); }, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TQ6MemoryBinaryWriter w;
    // A marker already in the stream: after a refusal it must be the only byte there, which shows
    // that not even the length prefix got out.
    w.WriteByte(0x55);
    if (c.refused) {
      EXPECT_THROW(c.write(w), ERangeError);
      EXPECT_EQ(w.Data(), "\x55");
    } else {
      c.write(w);
      EXPECT_EQ(w.Data().size(), 1 + c.size);
    }
  }
}

TEST(BinaryIO, CutShortStringKeepsWholeCharacters) {
  std::string umlauts;
  for (int i = 0; i < 300; ++i) umlauts += "ä";
  std::string cut = CutShortString(umlauts);
  // 255 characters fit a one-byte length, and each "ä" is two bytes in UTF-8, hence 510. Written
  // out, they shrink to 255 bytes plus the prefix, 256 in all.
  EXPECT_EQ(cut.size(), 510u);
  TQ6MemoryBinaryWriter w;
  w.WriteShortString(cut);
  EXPECT_EQ(w.Data().size(), 256u);
  EXPECT_EQ(CutShortString("short"), "short");
}

// Reads past the end yield zero, stop at the end of the data and set the flag;
// a length prefix larger than the rest consumes the rest and yields "".
TEST(BinaryIO, ReadsPastTheEndYieldZeroAndSetTheFlag) {
  struct Case {
    const char* name;
    std::string data;
    std::function<void(TQ6BinaryReader&)> read;
  };
  // Partial values are filled with FF or other nonzero bytes, so a reader that passed on the bytes
  // it did get would not return zero. "Tag" gives true for the same reason: the incomplete word
  // counts as zero.
  const Case cases[] = {
      {"Boolean", "", [](auto& r) { EXPECT_FALSE(r.ReadBoolean()); }},
      {"Byte", "", [](auto& r) { EXPECT_EQ(r.ReadByte(), 0); }},
      {"Int8", "", [](auto& r) { EXPECT_EQ(r.ReadInt8(), 0); }},
      {"Word", "\xFF", [](auto& r) { EXPECT_EQ(r.ReadWord(), 0); }},
      {"Int16", "\xFF", [](auto& r) { EXPECT_EQ(r.ReadInt16(), 0); }},
      {"Int32", "\xFF\xFF\xFF", [](auto& r) { EXPECT_EQ(r.ReadInt32(), 0); }},
      {"Double", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF", [](auto& r) { EXPECT_EQ(r.ReadDouble(), 0.0); }},
      {"GUID", std::string(15, '\x11'), [](auto& r) { EXPECT_EQ(r.ReadGUID(), NullGUID); }},
      {"Tag", "\x01", [](auto& r) { EXPECT_TRUE(r.ReadTag()); }},
      {"ShortString length only", "", [](auto& r) { EXPECT_EQ(r.ReadShortString(), ""); }},
      {"ShortString 5 of 2", "\x05" "ab", [](auto& r) { EXPECT_EQ(r.ReadShortString(), ""); }},
      {"AnsiString half a length", "\x03", [](auto& r) { EXPECT_EQ(r.ReadAnsiString(), ""); }},
      {"AnsiString 10 of 3", "\x0A\x00" "abc"s, [](auto& r) { EXPECT_EQ(r.ReadAnsiString(), ""); }},
      {"AnsiString 65535 of 1", "\xFF\xFF" "a", [](auto& r) { EXPECT_EQ(r.ReadAnsiString(), ""); }},
      {"WideString 3 units of 5 bytes", "\x03\x00" "a\0b\0c"s, [](auto& r) { EXPECT_EQ(r.ReadString(), ""); }},
      {"Doubles 2 of 1.5", std::string("\0\0\0\0\0\0\xF0\x3F", 8) + "\x01\x02\x03\x04",
       [](auto& r) {
         // The start values differ from both expected results, so the 0.0 must come from the
         // reader. Twelve bytes hold one whole double and half of another; the half is not used.
         double values[2] = {-1, -1};
         r.ReadDoubles(values, 2);
         EXPECT_EQ(values[0], 1.0);
         EXPECT_EQ(values[1], 0.0);
       }},
      {"raw 4 of 2", "xy",
       [](auto& r) {
         char buffer[4] = {'-', '-', '-', '-'};
         // The return value counts only the bytes really present, while the rest of the buffer is
         // zeroed.
         EXPECT_EQ(r.Read(buffer, 4), 2u);
         EXPECT_EQ(std::string(buffer, 4), "xy\0\0"s);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TQ6MemoryReader r(c.data);
    c.read(r);
    EXPECT_TRUE(r.ReadPastEnd());
    // The incomplete remainder is consumed as well, so a later read cannot pick up stray bytes
    // from the middle of a value.
    EXPECT_EQ(r.Position(), r.Size());
  }
}

TEST(BinaryIO, WideStringsOfAnyMixReadBack) {
  // Plain ASCII is read several code units at a time: the first unit that is
  // not ASCII may stand anywhere, also at the end of such a group.
  const std::string texts[] = {"",         "a",          "abc",        "abcd",       "Prozess 12345 (en)",
                               "\u00e9",   "abc\u00e9",  "abcd\u00e9",  "Kraftw\u00e4rme", "12345678\u20ac",
                               "\u20acabcd", "ab\u00ffcdefg\u0100"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    TQ6MemoryBinaryWriter w;
    w.WriteWideString(text);
    // A byte after the text reveals a group read that goes too far or stops short, since the next
    // read would then miss 0x7A.
    w.WriteByte(0x7A);
    TQ6MemoryReader r(w.Data());
    EXPECT_EQ(r.ReadString(), text);
    EXPECT_EQ(r.ReadByte(), 0x7A);
    EXPECT_FALSE(r.ReadPastEnd());
  }
}

TEST(BinaryIO, MemoryBlockRoundTripAtVersion243) {
  TQ6MemoryBinaryWriter empty;
  // Without any data there is no block, so callers must test the result before dereferencing it.
  EXPECT_FALSE(empty.MakeHandle().has_value());

  TQ6MemoryBinaryWriter w;
  w.WriteInt16(21070);
  w.WriteWideString("Kohlekraftwerk Süd");
  w.WriteDouble(0.1);
  auto block = w.MakeHandle();
  // ASSERT rather than EXPECT, because the block is dereferenced below and the test must stop here
  // if there is none.
  ASSERT_TRUE(block.has_value());

  TQ6MemoryReader r;
  EXPECT_EQ(r.Size(), 0u);
  r.LoadFromHandle(*block);
  // The block is loaded without any version being passed in; the reader reports 243 and an empty
  // file name.
  EXPECT_EQ(r.Version(), 243);
  EXPECT_EQ(r.FileName(), "");
  EXPECT_EQ(r.ReadInt16(), 21070);
  EXPECT_EQ(r.ReadString(), "Kohlekraftwerk Süd");
  EXPECT_EQ(r.ReadDouble(), 0.1);
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_FALSE(r.ReadPastEnd());
  // At the end, a further tag reads as "no object" and the flag tells why.
  EXPECT_TRUE(r.ReadTag());
  EXPECT_TRUE(r.ReadPastEnd());
  // Loading again starts afresh.
  r.LoadFromHandle(*block);
  EXPECT_FALSE(r.ReadPastEnd());
  EXPECT_EQ(r.ReadInt16(), 21070);
}

}  // namespace
}  // namespace lirvo
