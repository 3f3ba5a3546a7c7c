/*
 * Pins down how a set of check flags becomes German finding texts: as a list, as one string joined
 * by CR LF, or as HTML lines. A separate argument decides whether the findings about missing
 * English texts take part. The tests that write HTML or switch the language open a TScopedContext
 * first. The last test builds a small gettext catalogue, switches the user interface to it and
 * back, and so shows that a text is looked up when it is asked for.
 */
#include "core/check_flags.h"

#include "core/context.h"
#include "core/html_writer.h"
#include "core/translate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace lirvo {
namespace {

TEST(CheckFlags, FlagsBecomeTheirTextsInBitOrder) {
  struct Case {
    TCheckFlags flags;
    bool withEnglish;
    const char* text;
  };
  // The rows also mark bits without a finding: 0x38000000 and 0x80000000 give nothing, so the text
  // for 0x3C000000 comes from 0x04000000 alone. That leaves 32 - 4 = 28 bits with a text.
  const Case cases[] = {
      {0, true, ""},
      {0x40004000, false, "Fehlende Kategorie\r\nBehoben"},
      {0x60000, false, ""},
      {0x60000, true, "Fehlender englischer Kommentar\r\nFehlender englischer Name"},
      {0x3C000000, true, "Die Rauchgasbehandlung braucht mehr Strom, als die Anlage erzeugt"},
      {0x38000000, true, ""},
      {0x80000000, true, ""},
      {0x1 | 0x2000000, false, "Fehlendes Produkt\r\nUnbekannter Nace Code"},
      {0x1000000, false, "Fehlherhafte Anzahl Fahrmodi"},
      {0x100 | 0x8000, false,
       "Eingangsprodukt stimmt nicht mit Lieferant überein\r\n"
       "Falsche Energieverknüpfung für Rauchgasbehandlung"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckErrorsText(c.flags, c.withEnglish), c.text) << std::hex << c.flags << " " << c.withEnglish;

  // Every meaningful bit has its own finding, none of the others has one.
  EXPECT_EQ(CheckErrorTexts(0xFFFFFFFF, true).size(), 28u);
  // Without English the two bits of 0x60000 drop out: 28 - 2 = 26.
  EXPECT_EQ(CheckErrorTexts(0xFFFFFFFF, false).size(), 26u);
  EXPECT_EQ(CheckErrorTexts(TCheckFlag::MissingCategory | TCheckFlag::Repaired, false),
            (std::vector<std::string>{"Fehlende Kategorie", "Behoben"}));
}

TEST(CheckFlags, FlagSetHelpers) {
  TCheckFlags set = 0;
  set |= TCheckFlag::MissingOwner;
  set |= TCheckFlag::Repaired;
  EXPECT_EQ(set, 0x40080000u);
  EXPECT_TRUE(HasFlag(set, TCheckFlag::MissingOwner));
  EXPECT_FALSE(HasFlag(set, TCheckFlag::MissingSource));
}

TEST(CheckFlags, HtmlLinesAreEscapedAndEndWithBreak) {
  TScopedContext ctx;
  TQ6HtmlMemoryWriter wr;
  WriteCheckErrorsHtml(TCheckFlag::MissingLength | TCheckFlag::Repaired, wr, false);
  EXPECT_EQ(wr.GetText(), "Keine L&#228;ngenangabe<BR>\r\nBehoben<BR>\r\n");
  // The writer appends, so the earlier lines must go before the next comparison.
  wr.Clear();
  WriteCheckErrorsHtml(0x60000, wr, false);
  EXPECT_EQ(wr.GetText(), "");
  WriteCheckErrorsHtml(0x60000, wr, true);
  EXPECT_EQ(wr.GetText(), "Fehlender englischer Kommentar<BR>\r\nFehlender englischer Name<BR>\r\n");
}

TEST(CheckFlags, TextsFollowTheUserInterfaceLanguage) {
  namespace fs = std::filesystem;
  TScopedContext ctx;
  fs::path dir = fs::temp_directory_path() / "check_flags_locale";
  fs::create_directories(dir / "en" / "LC_MESSAGES");
  {
    std::ofstream po(dir / "en.po");
    // The entry with the empty msgid is the catalogue's header; its charset tells gettext that the
    // umlaut in the second key is UTF-8.
    po << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
          "msgid \"Fehlende Kategorie\"\nmsgstr \"Missing category\"\n\n"
          "msgid \"Keine Längenangabe\"\nmsgstr \"No <length>\"\n\n"
          "msgid \"Behoben\"\nmsgstr \"Fixed\"\n";
  }
  std::string cmd = "msgfmt -o '" + (dir / "en" / "LC_MESSAGES" / "default.mo").string() + "' '" +
                    (dir / "en.po").string() + "'";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "msgfmt not available";

  SetupTranslation(dir.string(), "en");
  // Both results are taken while English is set and compared after the switch back. The order
  // follows the bits, not the expression: MissingProduct is 0x1 and leads although it is named
  // last.
  std::string text = CheckErrorsText(TCheckFlag::MissingCategory | TCheckFlag::Repaired | TCheckFlag::MissingProduct,
                                     false);
  TQ6HtmlMemoryWriter wr;
  WriteCheckErrorsHtml(AsFlags(TCheckFlag::MissingLength), wr, false);
  SetupTranslation(dir.string(), "de");

  // Texts the catalogue lacks stay German.
  EXPECT_EQ(text, "Fehlendes Produkt\r\nMissing category\r\nFixed");
  // A translation is data like any other text: escaped on its way into HTML.
  EXPECT_EQ(wr.GetText(), "No &lt;length&gt;<BR>\r\n");
  EXPECT_EQ(CheckErrorsText(AsFlags(TCheckFlag::Repaired), false), "Behoben");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lirvo
