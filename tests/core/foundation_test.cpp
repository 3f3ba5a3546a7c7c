/*
 * Checks the basic services that the rest of the core builds on: GUID text and order, conversion
 * between UTF-8, CP1252 and UTF-16, error prefixes, placeholder filling, the headless user
 * interface, and the escaping of texts for HTML and XML. Most tests compare fixed inputs with
 * exact results. Those of THeadlessUI first load scripts of answers, then call the dialogs and
 * read back the records, where the order of calls matters because each dialog takes the next
 * answer of its script. Once a script is used up, the dialogs fall back to a refusing answer.
 */
#include "core/errors.h"
#include "core/guid.h"
#include "core/text_encoding.h"
#include "core/translate.h"
#include "core/context.h"
#include "core/ui_services.h"

#include <gtest/gtest.h>

namespace lirvo {
namespace {

TEST(Guid, TextFormRoundTrip) {
  // The last eight bytes are printed in the order they are stored, the first two as a group of
  // their own: CD EF gives "CDEF", the other six "0123456789AB". Lower-case digits are accepted on
  // reading, while writing gives upper case.
  TGUID g{0x0123ABCD, 0x4567, 0x89AB, {0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}};
  EXPECT_EQ(GUIDToString(g), "{0123ABCD-4567-89AB-CDEF-0123456789AB}");
  EXPECT_EQ(StringToGUID("{0123abcd-4567-89ab-cdef-0123456789ab}"), g);
  EXPECT_EQ(NullGUIDString(), "{00000000-0000-0000-0000-000000000000}");
  // The last group is one digit short here. The Try form reports this through its result, whereas
  // StringToGUID throws on bad text.
  EXPECT_FALSE(TryStringToGUID("{0123ABCD-4567-89AB-CDEF-0123456789A}"));
  EXPECT_THROW(StringToGUID("x"), EConvertError);
}

TEST(Guid, CompareUnsignedFieldByField) {
  // The first field decides although all later ones of `small` are at their maximum. Compared as
  // signed, 0x80000000 would be negative and the order would turn round.
  TGUID small{0x7FFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  TGUID big{0x80000000, 0, 0, {}};
  EXPECT_EQ(CompareGUIDs(small, big), -1);
  EXPECT_EQ(CompareGUIDs(big, small), 1);
  EXPECT_EQ(CompareGUIDs(big, big), 0);
  // The same for the byte array: 0x80 in a signed char would be -128 and sort before 0x01.
  TGUID d4a{1, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0x01}}, d4b{1, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0x80}};
  EXPECT_EQ(CompareGUIDs(d4a, d4b), -1);
}

TEST(TextEncoding, Cp1252AndUtf16RoundTrips) {
  std::string utf8 = "Grüße € – “x” Š";
  std::string cp = Utf8ToCp1252(utf8);
  // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
  // and the "e" would become part of it.
  EXPECT_EQ(cp, "Gr\xFC\xDF" "e \x80 \x96 \x93x\x94 \x8A");
  EXPECT_EQ(Cp1252ToUtf8(cp), utf8);
  // A character that CP1252 lacks becomes a question mark, so the way back loses it; FitsCp1252
  // tells beforehand.
  EXPECT_EQ(Utf8ToCp1252("Ж"), "?");
  EXPECT_FALSE(FitsCp1252("Ж"));
  std::string wide = "Ж😀ü";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(wide)), wide);
  // Four units for three characters: the emoji lies beyond U+FFFF and takes a surrogate pair, the
  // other two take one unit each.
  EXPECT_EQ(Utf8ToUtf16(wide).size(), 4u);
}

TEST(Errors, PrefixedMessages) {
  EXPECT_STREQ(EQ6Error("bad").what(), "Q6: bad");
  EXPECT_STREQ(EQ6InternalError("TValuedLinkList.SetValue").what(),
               "Q6: (internal error) TValuedLinkList.SetValue");
}

TEST(Translate, PlaceholdersAreFilledLeftToRight) {
  struct TCase {
    const char* pattern;
    std::initializer_list<std::string> args;
    std::string expected;
  };
  // In the second case the first argument is itself "%s". The search goes on behind the inserted
  // text, so "b" lands in the second placeholder of the pattern and not in the argument.
  const TCase cases[] = {
      {"Falsche Bitmapgröße (%dx%d) bei Kategorie: %s", {"30", "31", "Kohle"},
       "Falsche Bitmapgröße (30x31) bei Kategorie: Kohle"},
      {"'%s' und '%s'", {"%s", "b"}, "'%s' und 'b'"},  // an argument is never searched again
      {"%s fehlt: %d", {"a"}, "a fehlt: %d"},         // surplus placeholders stay
      {"100 % von %s", {"x", "y"}, "100 % von x"},    // a lone % is text; surplus arguments drop
      {"am Ende %", {"x"}, "am Ende %"},
  };
  for (const TCase& c : cases) EXPECT_EQ(TrFormatArgs(c.pattern, c.args), c.expected) << c.pattern;
  EXPECT_EQ(TrFormat("Es wurden %d Objekte ersetzt", "3"), "Es wurden 3 Objekte ersetzt");
}

TEST(Errors, IgnoredExceptionKeepsLineBreakAndBlank) {
  TScopedContext ctx;
  ShowIgnoredException("", EQ6Error("x"));
  // The cast holds only while a new context comes with a THeadlessUI as its interface; another
  // default would make it undefined behaviour.
  auto& ui = static_cast<THeadlessUI&>(Q6().UI());
  ASSERT_EQ(ui.Records().size(), 1u);
  EXPECT_EQ(ui.Records()[0].text, "Ignoriere schweren Ausnahmefehler\r\n Q6: x");
}

TEST(HeadlessUI, ScriptedAnswersThenSafeOnes) {
  THeadlessUI ui;
  ui.ScriptAnswers({TMsgResult::Yes, TMsgResult::OK});
  EXPECT_EQ(ui.Ask("q1", TMsgButtons::YesNo), TMsgResult::Yes);
  // The scripted OK is used up although YesNo cannot give it. That is why q3, whose buttons do
  // include OK, finds the script empty and answers Cancel.
  EXPECT_EQ(ui.Ask("q2", TMsgButtons::YesNo), TMsgResult::No) << "an answer the buttons lack is refused";
  EXPECT_EQ(ui.Ask("q3", TMsgButtons::OKCancel), TMsgResult::Cancel);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"q1", "q2", "q3"}));
  // The count is of messages: the first leaves the window running, the second cancels it, before
  // the three announced steps are reached.
  ui.CancelProgressAfter(2);
  auto p = ui.CreateProgressWindow("Laden", 3, true);
  p->SetMessage("a", true);
  EXPECT_FALSE(p->Cancelled());
  p->SetMessage("b", true);
  EXPECT_TRUE(p->Cancelled());
}

TEST(HeadlessUI, ARecordNobodyReadsStaysBounded) {
  // A server that is asked the same question on every turn of its loop for
  // days (a stop refused over and over) keeps the latest questions, not all.
  THeadlessUI ui;
  // Each record keeps at least its last 10 000 entries, never more than 20 000.
  constexpr std::size_t kKept = 10000;
  // 50017 turns, well past the upper bound of 20000 even for the lists that gain one entry a turn,
  // and no multiple of kKept.
  constexpr std::size_t kAsked = 5 * kKept + 17;
  for (std::size_t i = 0; i < kAsked; ++i) {
    ui.Ask("Speichern? " + std::to_string(i), TMsgButtons::YesNoCancel);
    // The second entry per turn in Records, which therefore ends with a question followed by this
    // message. The report and the dialogs below go to lists of their own.
    ui.ShowMessage("Meldung");
    ui.ShowHtmlReport("Bericht", "<p/>");
    ui.AskOpenFiles("Datei", "/", "*.prd");
    ui.ProjectReplaced();
    auto progress = ui.CreateProgressWindow("Laden", 1, false);
    progress->SetMessage("Schritt", false);
  }
  const auto bounded = [](std::size_t size) {
    return size >= kKept && size <= 2 * kKept;
  };
  EXPECT_TRUE(bounded(ui.Records().size())) << ui.Records().size();
  EXPECT_TRUE(bounded(ui.Reports().size())) << ui.Reports().size();
  EXPECT_TRUE(bounded(ui.DialogTitles().size())) << ui.DialogTitles().size();
  EXPECT_TRUE(bounded(ui.Starts().size())) << ui.Starts().size();
  EXPECT_TRUE(bounded(ui.Notices().size())) << ui.Notices().size();
  EXPECT_TRUE(bounded(ui.ProgressMessages().size())) << ui.ProgressMessages().size();
  // The latest entries are the ones kept, in their order.
  ASSERT_GE(ui.Records().size(), 2u);
  // The last question carries the number 50016, as counting starts at 0.
  EXPECT_EQ(ui.Records()[ui.Records().size() - 2].text, "Speichern? " + std::to_string(kAsked - 1));
  EXPECT_EQ(ui.Records().back().text, "Meldung");
}

TEST(HeadlessUI, EachNewObjectDialogAnswersFromItsOwnScriptThenCancels) {
  THeadlessUI ui;
  // An empty optional in a script stands for a scripted Cancel and uses up one turn, so the third
  // product is reached by the third AskNewProduct call.
  ui.ScriptNewProducts({TNewProductAnswer{6, "Kies", "Gravel", 1033}, std::nullopt, TNewProductAnswer{5, "Ton", "Clay", 1031}});
  ui.ScriptNewReferences({TNewReferenceAnswer{"Studie", "Study", 1031, 5}});

  // The scenario dialog has no script: Cancel, and the product script is untouched.
  EXPECT_FALSE(ui.AskNewScenario({"a", "b"}, 1));
  EXPECT_EQ(ui.AskNewProduct(4)->DomName, "Kies");
  EXPECT_EQ(ui.AskNewReference({"Text", "URL"}, 0)->TypeIndex, 5);
  EXPECT_FALSE(ui.AskNewProduct(2));  // scripted Cancel
  EXPECT_FALSE(ui.AskNewProcess(0));
  EXPECT_EQ(ui.AskNewProduct(0)->Kind, 5);
  EXPECT_FALSE(ui.AskNewProduct(0));  // the script ran out

  const std::vector<std::string> dialogs{"Neues Szenario",         "Neues Produkt einfügen", "Neue Referenz",
                                         "Neues Produkt einfügen", "Neuen Prozess einfügen", "Neues Produkt einfügen",
                                         "Neues Produkt einfügen"};
  EXPECT_EQ(ui.Texts(), dialogs);
  std::vector<TMsgResult> answers;
  for (const auto& record : ui.Records()) answers.push_back(record.answer);
  using R = TMsgResult;
  // One answer per dialog in the order of the calls, with the scripted Cancel, the dialogs without
  // a script and the exhausted script all recorded alike.
  EXPECT_EQ(answers, (std::vector<R>{R::Cancel, R::OK, R::OK, R::Cancel, R::Cancel, R::OK, R::Cancel}));
  // Requests run parallel to the dialog titles, so index 1 is AskNewProduct(4) and index 3 is
  // AskNewProduct(2). The assertion stops the test before an index could run past the end.
  ASSERT_EQ(ui.NewObjectRequests().size(), dialogs.size());
  EXPECT_EQ(ui.NewObjectRequests()[0].Choices, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ui.NewObjectRequests()[0].Preselected, 1);
  EXPECT_EQ(ui.NewObjectRequests()[1].Filter, 4);
  EXPECT_EQ(ui.NewObjectRequests()[3].Filter, 2);

  ui.ShowHtmlReport("Fehler", "<p>x</p>");
  ASSERT_EQ(ui.Reports().size(), 1u);
  EXPECT_EQ(ui.Reports()[0].Title, "Fehler");
  EXPECT_EQ(ui.Reports()[0].Html, "<p>x</p>");

  // Scripted and not used before Clear, so that a script left behind would show as an answer
  // below.
  ui.ScriptNewProcesses({TNewProcessAnswer{2, "Kessel", "Boiler", 1031}});
  ui.Clear();
  EXPECT_TRUE(ui.NewObjectRequests().empty());
  EXPECT_TRUE(ui.Reports().empty());
  EXPECT_FALSE(ui.AskNewProcess(0)) << "Clear drops the scripts too";
}

TEST(HeadlessUI, FolderAndFileDialogsAnswerFromTheirScriptsThenCancel) {
  THeadlessUI ui;
  ui.ScriptFolders({std::filesystem::path("/a"), std::nullopt});
  // Cancel is an empty list for this dialog, where the folder dialog uses an empty optional.
  ui.ScriptOpenFiles({{"/x.xml", "/y.xml"}, {}});
  EXPECT_EQ(ui.AskFolder("Ordner", "/"), std::filesystem::path("/a"));
  EXPECT_EQ(ui.AskOpenFiles("Dateien", "/", "*.xml"), (std::vector<std::filesystem::path>{"/x.xml", "/y.xml"}));
  EXPECT_FALSE(ui.AskFolder("Ordner", "/"));  // scripted Cancel
  EXPECT_TRUE(ui.AskOpenFiles("Dateien", "/", "*.xml").empty());
  EXPECT_FALSE(ui.AskFolder("Ordner", "/"));  // the script ran out
  // Titles are kept in the order of the calls across both kinds of dialog, cancelled ones
  // included.
  EXPECT_EQ(ui.DialogTitles(), (std::vector<std::string>{"Ordner", "Dateien", "Ordner", "Dateien", "Ordner"}));
  EXPECT_TRUE(ui.Texts().empty());  // dialogs are no messages
  ui.ScriptFolders({std::filesystem::path("/b")});
  ui.Clear();
  EXPECT_TRUE(ui.DialogTitles().empty());
  EXPECT_FALSE(ui.AskFolder("Ordner", "/"));
}

}  // namespace
}  // namespace lirvo

#include "core/html_escape.h"

namespace lirvo {
namespace {

TEST(HtmlEscape, DataTextsCannotInjectMarkup) {
  // Characters beyond ASCII become decimal references by code point, not by byte: the four UTF-8
  // bytes of the emoji give the single &#128512;. Of the escape sequence \x1b[0m only the control
  // character goes, and "[0m" stays as plain text.
  const std::pair<const char*, const char*> cases[] = {
      {"Grüße", "Gr&#252;&#223;e"},
      {"<script>alert(\"x\")</script>", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"},
      {"A & B", "A &amp; B"},
      {"€", "&#8364;"},
      {"😀", "&#128512;"},
      {"", ""},
      // What no HTML page may hold goes; tab, line feed and carriage return stay.
      {"a\x01" "b\x1f" "c", "abc"},
      {"Zeile\x0b\x0c" "Ende\x1b[0m", "ZeileEnde[0m"},
      {"\t\n\r", "\t\n\r"},
      {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},  // U+FFFE, U+FFFF
      {"\xEF\xBF\xBD", "&#65533;"},           // U+FFFD stays
      {"Del\x7F" "ete", "Delete"},             // DEL, a control character HTML refuses
  };
  for (auto [in, out] : cases) EXPECT_EQ(EncodeHtmlChars(in), out) << in;
}

TEST(HtmlEscape, XmlTextsKeepWhatXmlCarriesByTheSameRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"Grüße <&>", "Grüße <&>"},  // nothing to escape here: that is the writer's part
      {"a\x01" "b\x1f" "c\x7F" "d", "abcd"},
      {"\t\n\r", "\t\n\r"},
      {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},
      {"kaputt\xff", "kaputt\xEF\xBF\xBD"},  // invalid UTF-8 becomes U+FFFD
      {"", ""},
  };
  for (auto [in, out] : cases) {
    EXPECT_EQ(XmlSafeText(in), out) << in;
    // The check must say yes exactly when XmlSafeText would change the text, so a caller can skip
    // the conversion without a different result.
    EXPECT_EQ(NeedsXmlSafeText(in), std::string(in) != out) << in;
  }
}

TEST(HtmlEscape, OnlyKnownLinkSchemes) {
  EXPECT_TRUE(IsSafeHtmlLink("https://example.org"));
  // Upper case shows that the scheme is compared without regard to case.
  EXPECT_TRUE(IsSafeHtmlLink("MAILTO:a@b.c"));
  EXPECT_TRUE(IsSafeHtmlLink("obj:{00000000-0000-0000-0000-000000000000}"));
  EXPECT_FALSE(IsSafeHtmlLink("javascript:alert(1)"));
  EXPECT_FALSE(IsSafeHtmlLink("file:///etc/passwd"));
}

}  // namespace
}  // namespace lirvo
