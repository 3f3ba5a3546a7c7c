// The program's own clipboard formats on the Qt clipboard, through the Qt
// user interface: bytes come back exactly, other formats stay unless the
// copy empties the clipboard first, and only a clipboard holding one of the
// named formats is emptied at the end.
#include "ui/framework/reports/clipboard.h"

#include "core/context.h"
#include "core/ui_services.h"
#include "ui/framework/shell/qt_user_interface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <string>

namespace lirvo {
namespace {

// Puts blocks on the system clipboard through a TQtUserInterface and reads them back, both through
// that interface and through Qt's own clipboard. Named formats travel as raw bytes beside HTML and
// text. The clipboard outlives each test, so every test first puts there what it depends on, or
// empties the clipboard as part of its copy. The flag given to PutClipboardBlocks decides whether
// earlier content survives.
TEST(OwnClipboardFormats, BytesComeBackExactlyBesideHtmlAndText) {
  TScopedContext context;
  TQtUserInterface ui;
  EXPECT_EQ(OwnClipboardMimeType("Q6Object"), QStringLiteral("application/x-lirvo-q6object"));
  // The length 13 counts five raw bytes, the seven characters of " record" and the literal's
  // closing NUL; without it the string would end before the \x00, after one byte.
  const std::string record("\x01\x00\xff\xfe\x80 record", 13);
  TClipboardBlocks blocks;
  blocks.Html = "<p>Erdgas</p>";
  blocks.Text = "{GUID}";
  blocks.Own = {{"Q6Object", record}, {"Q6ListType", std::string("\x2b\x53", 2)}};
  ASSERT_TRUE(ui.PutClipboardBlocks(blocks, true));
  EXPECT_EQ(ui.ClipboardBlock("Q6Object"), record);
  EXPECT_EQ(ui.ClipboardBlock("Q6ListType"), std::string("\x2b\x53", 2));
  EXPECT_FALSE(ui.ClipboardBlock("Q6Other").has_value());
  EXPECT_EQ(ui.ClipboardText(), "{GUID}");
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->html().contains(QStringLiteral("Erdgas")));
  EXPECT_TRUE(data->data(kHtmlFormatMimeType).startsWith("Version:0.9\r\n"));
}

TEST(OwnClipboardFormats, OnlyAnEmptyFirstCopyDropsWhatTheClipboardHeld) {
  TScopedContext context;
  TQtUserInterface ui;
  for (const bool clearFirst : {false, true}) {
    SCOPED_TRACE(clearFirst);
    // Set anew in each pass, so the second does not depend on what the first left.
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    TClipboardBlocks blocks;
    blocks.Own = {{"Q6ListType", std::string("\x01\x00", 2)}};
    ASSERT_TRUE(ui.PutClipboardBlocks(blocks, clearFirst));
    EXPECT_EQ(ui.ClipboardText(), clearFirst ? "" : "vorher");
    EXPECT_TRUE(ui.ClipboardBlock("Q6ListType").has_value());
  }
}

TEST(OwnClipboardFormats, TheEndEmptiesOnlyAClipboardHoldingANamedFormat) {
  TScopedContext context;
  TQtUserInterface ui;
  QApplication::clipboard()->setText(QStringLiteral("fremd"));
  // Neither named format is present, so the foreign text must survive.
  ui.ClearClipboardIfHolding({"Q6Object", "Q6ListType"});
  EXPECT_EQ(ui.ClipboardText(), "fremd");

  TClipboardBlocks blocks;
  blocks.Text = "{GUID}";
  blocks.Own = {{"Q6Object", "x"}};
  ASSERT_TRUE(ui.PutClipboardBlocks(blocks, true));
  // One named format is enough: the whole clipboard goes, including the text copied with it.
  ui.ClearClipboardIfHolding({"Q6Object", "Q6ListType"});
  EXPECT_FALSE(ui.ClipboardBlock("Q6Object").has_value());
  EXPECT_EQ(ui.ClipboardText(), "");
}

}  // namespace
}  // namespace lirvo
