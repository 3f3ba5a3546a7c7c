// The object clipboard over the headless user interface: a copied object
// comes back with the same record, the list tag as the signed value copied,
// and a damaged record is refused with an error naming the clipboard.
#include "exchange/clipboard/object_clipboard.h"

#include "core/class_tags.h"
#include "core/context.h"
#include "core/enums.h"
#include "core/errors.h"
#include "core/lirvo_object.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "project/project.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

// Takes a model object through the clipboard of a headless user interface and back, and checks
// what pasting does with blocks it cannot use. Copying puts a record block, a list tag block, text
// and HTML into the shared interface; pasting builds a separate object from the record block. The
// tests of refused or short data put handmade blocks there directly instead of copying. The
// interface has to be installed in Q6() before a test touches the clipboard, which SetUp does for
// each test.
class ObjectClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllModelClasses();
    Q6().SetUI(&UI);
    Source = TQ6Source::CreateName("Statistik");
    Source->SetNames("Statistik", "Statistics", 1031);
    Source->SetCommentDom("Zeile 1\r\nZeile 2");
    Source->SetDataQuality(TDataQuality::dqModerate);
  }
  // UI dies with the fixture, so the pointer is taken out of Q6() first; otherwise it would go on
  // pointing at a destroyed object.
  void TearDown() override { Q6().SetUI(nullptr); }

  // Declared first and therefore destroyed last, after Source and UI.
  TScopedContext Context;
  THeadlessUI UI;
  std::unique_ptr<TQ6Source> Source;
};

TEST_F(ObjectClipboard, ACopiedObjectComesBackWithItsRecordAndTheListTag) {
  // Negative tags and both limits show a lost sign: -1 is stored as the bytes FF FF, which an
  // unsigned reading would turn into 65535.
  for (const std::int16_t tag : {std::int16_t{1}, std::int16_t{-1}, kTagTSourceCollection,
                                 std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()}) {
    SCOPED_TRACE(tag);
    ASSERT_TRUE(CopyObjectToClipboard(Source.get(), tag, true));
    EXPECT_EQ(GetClipboardListType(), tag);
    std::unique_ptr<TLirvoObject> pasted = PasteObjectFromClipboard();
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted.get(), Source.get());
    EXPECT_NE(dynamic_cast<TQ6Source*>(pasted.get()), nullptr);
    // Comparing the record bytes covers whatever the record stores, not just the fields named
    // here.
    EXPECT_EQ(ObjectRecordBlock(*pasted), ObjectRecordBlock(*Source));
    EXPECT_EQ(pasted->GetGUID(), Source->GetGUID());
    EXPECT_EQ(pasted->CommentDom(), "Zeile 1\r\nZeile 2");
  }
  // For other programs: the GUID as text and the property page.
  EXPECT_EQ(UI.ClipboardText(), Source->GUIDString());
  EXPECT_NE(UI.ClipboardHtml().find("Statistik"), std::string::npos);
}

TEST_F(ObjectClipboard, WithoutObjectOrListTagTheClipboardStaysAsItWas) {
  // The text put there beforehand makes a wrongful clear visible, since both refused copies ask to
  // clear first.
  UI.SetClipboardHtml({}, "vorher");
  EXPECT_FALSE(CopyObjectToClipboard(Source.get(), 0, true));
  EXPECT_FALSE(CopyObjectToClipboard(nullptr, kTagTSourceCollection, true));
  EXPECT_EQ(UI.ClipboardText(), "vorher");
  EXPECT_EQ(GetClipboardListType(), 0);
  EXPECT_EQ(PasteObjectFromClipboard(), nullptr);
}

TEST_F(ObjectClipboard, OnlyTheEmptyFirstCopyDropsTheOtherFormats) {
  // With false the block "Fremd" survives beside the copied object, with true it is gone.
  for (const bool clearFirst : {false, true}) {
    SCOPED_TRACE(clearFirst);
    TClipboardBlocks other;
    other.Own.emplace_back("Fremd", "abc");
    ASSERT_TRUE(UI.PutClipboardBlocks(other, true));
    ASSERT_TRUE(CopyObjectToClipboard(Source.get(), 5, clearFirst));
    EXPECT_EQ(UI.ClipboardBlock("Fremd").has_value(), !clearFirst);
    EXPECT_EQ(GetClipboardListType(), 5);
  }
}

TEST_F(ObjectClipboard, ADamagedRecordIsRefusedNamingTheClipboard) {
  const std::string good = ObjectRecordBlock(*Source);
  // Puts a chosen tag before a record, low byte first: 0x7FF0 becomes F0 7F. Callers pass
  // good.substr(2), the record without its own two tag bytes.
  const auto tagged = [](std::int16_t tag, const std::string& rest) {
    const auto bits = static_cast<std::uint16_t>(tag);
    return std::string{static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)} + rest;
  };
  struct TCase {
    const char* What;
    std::string Block;
  };
  const std::vector<TCase> cases{
      {"empty", ""},
      {"half a tag", good.substr(0, 1)},
      {"a tag no class has", tagged(0x7FF0, good.substr(2))},
      {"a collection's tag", tagged(kTagTSourceCollection, good.substr(2))},
      {"a tag of no model object of a list", tagged(kTagTQ6Owner, good.substr(2))},
      {"the record cut short", good.substr(0, good.size() - 1)},
      {"bytes after the record", good + "x"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TClipboardBlocks blocks;
    blocks.Own.emplace_back(kObjectClipboardFormat, c.Block);
    // A valid list tag, so that the refusal can only come from the object block.
    blocks.Own.emplace_back(kListTypeClipboardFormat, ListTypeBlock(kTagTSourceCollection));
    ASSERT_TRUE(UI.PutClipboardBlocks(blocks, true));
    try {
      (void)PasteObjectFromClipboard();
      ADD_FAILURE() << "no error";
    } catch (const EQ6Error& error) {
      EXPECT_NE(std::string(error.what()).find("clipboard"), std::string::npos) << error.what();
    }
  }
  // The tag "no object" is no damage: there is simply nothing to paste.
  TClipboardBlocks none;
  // Two zero bytes and nothing more give null, while a block of no bytes at all is refused above.
  none.Own.emplace_back(kObjectClipboardFormat, tagged(0, ""));
  ASSERT_TRUE(UI.PutClipboardBlocks(none, true));
  EXPECT_EQ(PasteObjectFromClipboard(), nullptr);
}

TEST_F(ObjectClipboard, AListTagBlockShorterThanTwoBytesReadsAsNone) {
  TClipboardBlocks blocks;
  // Padding the single byte 07 with a zero could give 7; the expected answer is 0.
  blocks.Own.emplace_back(kListTypeClipboardFormat, std::string(1, '\x07'));
  ASSERT_TRUE(UI.PutClipboardBlocks(blocks, true));
  EXPECT_EQ(GetClipboardListType(), 0);
}

TEST_F(ObjectClipboard, AtTheEndACopiedObjectLeavesTheClipboardButOthersDataStays) {
  UI.SetClipboardHtml({}, "fremder Text");
  // Nothing of this program has been copied yet, so the call has to leave the text alone.
  ClearObjectClipboard();
  EXPECT_EQ(UI.ClipboardText(), "fremder Text");

  ASSERT_TRUE(CopyObjectToClipboard(Source.get(), 5, true));
  ClearObjectClipboard();
  EXPECT_FALSE(UI.ClipboardBlock(kObjectClipboardFormat).has_value());
  EXPECT_EQ(GetClipboardListType(), 0);
  EXPECT_TRUE(UI.ClipboardText().empty());
}

}  // namespace
}  // namespace lirvo
