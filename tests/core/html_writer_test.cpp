/*
 * Compares generated HTML, mostly byte for byte, for a memory writer, a file writer, a document
 * class with a stack of open tags and a table class. Data texts take the escaping calls and
 * ready-made tags the markup calls; both turn characters outside ASCII into numeric references.
 * Tables and documents write their closing tags on Close or destruction, so the tests keep them in
 * an inner block and look at the result after it. Messages are collected by the headless UI of the
 * current context, which is why tests that read them hold a TScopedContext.
 */
#include "core/html_writer.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/safe_file.h"
#include "core/settings.h"
#include "core/units.h"
#include "core/ui_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <tuple>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

// Text that would act as a tag if it were written unescaped. It is passed as title, link text,
// caption and cell, so each of these paths has to escape it.
constexpr const char* kHostile = "<img src=x onerror=alert(1)>";
constexpr const char* kHostileEscaped = "&lt;img src=x onerror=alert(1)&gt;";

// The cast is unchecked, so the current context must have a THeadlessUI as its UI.
THeadlessUI& Ui() { return static_cast<THeadlessUI&>(Q6().UI()); }

// Where char is signed, the bytes of a UTF-8 umlaut are negative and would pass a plain comparison
// with 128, hence the conversion to unsigned char.
bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
}

// Removes what an earlier run left behind, so that a later check for existence speaks about the
// current test. The folder is shared, so each test needs its own file names.
fs::path ScratchFile(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / "html_writer_test";
  fs::create_directories(dir);
  fs::path p = dir / name;
  fs::remove(p);
  return p;
}

// ---------------------------------------------------------------------------
// Writer basics

TEST(HtmlWriter, DataTextsEscapedMarkupKept) {
  TQ6HtmlMemoryWriter wr;
  wr.WriteMarkup("abc");
  EXPECT_EQ(wr.GetText(), "abc");
  EXPECT_EQ(wr.GetText().size(), 3u);
  wr.Clear();

  wr.WriteText(kHostile);
  wr.Writeln();
  // The ampersand and quotes become named entities, other non-ASCII characters their decimal code
  // point: ü is 252 and gives &#252;.
  wr.WritelnText("Grüße & \"Anführung\"");
  // Markup keeps its tags but still has its non-ASCII characters replaced, such as the dash by
  // &#8211;.
  wr.WritelnMarkup("CO<sub>2</sub> – Maß");
  EXPECT_EQ(wr.GetText(), std::string(kHostileEscaped) +
                              "\r\n"
                              "Gr&#252;&#223;e &amp; &quot;Anf&#252;hrung&quot;\r\n"
                              "CO<sub>2</sub> &#8211; Ma&#223;\r\n");
  EXPECT_TRUE(IsAscii(wr.GetText()));
}

TEST(HtmlWriter, DocumentFrameEscapesTheTitle) {
  TQ6HtmlMemoryWriter wr;
  // The frame declares iso-8859-1, yet the output is plain ASCII with references, so it reads the
  // same whatever encoding the source text had.
  wr.WriteHTMLHeader("Bericht <Kraftwerk> ä");
  wr.WriteHTMLFooter();
  EXPECT_EQ(wr.GetText(),
            "<!DOCTYPE HTML>\r\n<html>\r\n<head>\r\n"
            "<meta http-equiv=\"Content-Type\"\r\n"
            "content=\"text/html; charset=iso-8859-1\">\r\n"
            "<title>Bericht &lt;Kraftwerk&gt; &#228;</title>\r\n"
            "</head>\r\n<body>\r\n"
            "</body>\r\n</html>\r\n");
}

TEST(HtmlWriter, HeadlinesAndStyledLines) {
  struct Case {
    THtmlStyle style;
    const char* headline;
    const char* line;
  };
  // The two calls differ in more than the style: Headline writes lower-case tags and no break,
  // WriteTextHtmlCr upper-case tags followed by a break. The styles none and simple add no tag in
  // either.
  const Case cases[] = {
      {THtmlStyle::hstNone, "a&amp;b\r\n", "a&amp;b<BR>\r\n"},
      {THtmlStyle::hstSimple, "a&amp;b\r\n", "a&amp;b<BR>\r\n"},
      {THtmlStyle::hstBold, "<b>a&amp;b</b>\r\n", "<B>a&amp;b</B><BR>\r\n"},
      {THtmlStyle::hstHeader1, "<h1>a&amp;b</h1>\r\n", "<H1>a&amp;b</H1><BR>\r\n"},
      {THtmlStyle::hstHeader2, "<h2>a&amp;b</h2>\r\n", "<H2>a&amp;b</H2><BR>\r\n"},
      {THtmlStyle::hstHeader3, "<h3>a&amp;b</h3>\r\n", "<H3>a&amp;b</H3><BR>\r\n"},
      {THtmlStyle::hstHeader4, "<h4>a&amp;b</h4>\r\n", "<H4>a&amp;b</H4><BR>\r\n"},
  };
  for (const auto& c : cases) {
    TQ6HtmlMemoryWriter h, l;
    h.Headline(c.style, "a&b");
    l.WriteTextHtmlCr(c.style, "a&b");
    EXPECT_EQ(h.GetText(), c.headline) << static_cast<int>(c.style);
    EXPECT_EQ(l.GetText(), c.line) << static_cast<int>(c.style);
  }
  TQ6HtmlMemoryWriter wr;
  // The markup variants wrap the text in the same way but leave the tags inside it alone.
  wr.HeadlineMarkup(THtmlStyle::hstHeader2, "CO<sub>2</sub>");
  wr.WriteMarkupHtmlCr(THtmlStyle::hstBold, "CO<sub>2</sub>");
  wr.WriteHtmlCr();
  EXPECT_EQ(wr.GetText(), "<h2>CO<sub>2</sub></h2>\r\n<B>CO<sub>2</sub></B><BR>\r\n<BR>\r\n");
}

TEST(HtmlWriter, AttributesAndLinks) {
  // Each attribute brings its own leading blank, so the result can be appended directly to a tag
  // name.
  EXPECT_EQ(HtmlAttributes({{"title", "say \"hi\" <now>"}, {"data-x", "ü"}}),
            " title=\"say &quot;hi&quot; &lt;now&gt;\" data-x=\"&#252;\"");
  // Values are escaped, but names are not: a name with blanks, quotes or an equals sign, or an
  // empty one, throws.
  EXPECT_THROW(HtmlAttributes({{"onclick=\"x\" a", "1"}}), EQ6InternalError);
  EXPECT_THROW(HtmlAttributes({{"", "1"}}), EQ6InternalError);

  struct Case {
    const char* url;
    const char* html;
  };
  // The web and mail schemes become links, in upper case too. For the other addresses here,
  // including the empty one and one with a leading blank, just the escaped text remains and no
  // error is raised.
  const Case cases[] = {
      {"https://example.org/a?b=1&c=\"2\"",
       "<a href=\"https://example.org/a?b=1&amp;c=&quot;2&quot;\">M&#252;ller &lt;x&gt;</a>"},
      {"HTTP://example.org", "<a href=\"HTTP://example.org\">M&#252;ller &lt;x&gt;</a>"},
      {"mailto:a@b.de", "<a href=\"mailto:a@b.de\">M&#252;ller &lt;x&gt;</a>"},
      {"javascript:alert(1)", "M&#252;ller &lt;x&gt;"},
      {" javascript:alert(1)", "M&#252;ller &lt;x&gt;"},
      {"file:///etc/passwd", "M&#252;ller &lt;x&gt;"},
      {"data:text/html,<script>", "M&#252;ller &lt;x&gt;"},
      {"", "M&#252;ller &lt;x&gt;"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlLink("Müller <x>", c.url), c.html) << c.url;
  // The target is escaped like other attribute values, so its quote cannot end the attribute
  // early.
  EXPECT_EQ(HtmlLink("a", "http://x", "_blank\"x"), "<a href=\"http://x\" target=\"_blank&quot;x\">a</a>");
  // Links between a report's own pages have no scheme, so they go through a separate call that
  // takes a relative name with its fragment.
  EXPECT_EQ(HtmlOwnLink("Seite 2", "p0002.htm#top"), "<a href=\"p0002.htm#top\">Seite 2</a>");
}

TEST(HtmlWriter, MemoryWriterFillsTheClipboard) {
  TScopedContext ctx;
  TQ6HtmlMemoryWriter wr;
  wr.WriteHTMLHeader("x");
  // The HTML comes from the writer's buffer; the plain text is whatever the caller passes and is
  // not derived from it.
  wr.CopyToClipboard("plain");
  EXPECT_EQ(Ui().ClipboardHtml(), wr.GetText());
  EXPECT_EQ(Ui().ClipboardText(), "plain");
}

// ---------------------------------------------------------------------------
// Files

TEST(HtmlFileWriter, WritesTheFileAtClose) {
  TScopedContext ctx;
  fs::path p = ScratchFile("plain.htm");
  {
    TQ6HtmlFileWriter wr(p);
    wr.WritelnText("ä");
    EXPECT_FALSE(fs::exists(p));  // nothing half-written in place while writing
    wr.Close();
    EXPECT_TRUE(wr.Closed());
    EXPECT_THROW(wr.WriteText("late"), EQ6InternalError);
  }
  // The destructor has run after the explicit Close by now and added nothing to the file.
  EXPECT_EQ(ReadWholeFile(p), "&#228;\r\n");
}

TEST(HtmlFileWriter, EmptyNameGivesATemporaryFile) {
  TScopedContext ctx;
  fs::path name;
  {
    TQ6HtmlFileWriter wr;
    // The name is made up by the writer, so it has to be fetched while the writer still exists.
    name = wr.FileName();
    wr.WriteMarkup("<p>");
  }  // closed by destruction
  EXPECT_EQ(name.extension(), ".htm");
  EXPECT_EQ(name.filename().string().substr(0, 2), "q6");
  // The expected folder follows the environment: TMPDIR if it is set, otherwise /tmp.
  EXPECT_EQ(name.parent_path(), fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp"));
  EXPECT_EQ(ReadWholeFile(name), "<p>");
  fs::remove(name);
}

TEST(HtmlFileWriter, FailedReportLeavesNoHalfFile) {
  TScopedContext ctx;
  fs::path fresh = ScratchFile("failed.htm");
  fs::path existing = ScratchFile("existing.htm");
  // Gives the second path old content, to show that a failed report leaves an existing file as it
  // was.
  WriteFileAtomically(existing, "old report");
  // The document is destroyed by unwinding here. At the normal end of a block destruction
  // completes the file, so the destructor has to tell the two cases apart.
  auto failingReport = [](const fs::path& p) {
    TQ6Html doc(p);
    doc.Head("Bericht");
    throw EQ6Error("report failed");
  };
  EXPECT_THROW(failingReport(fresh), EQ6Error);
  EXPECT_THROW(failingReport(existing), EQ6Error);
  fs::path temporary;
  auto failingTempReport = [&temporary] {
    TQ6HtmlFileWriter wr;
    // Kept outside the lambda because the writer is gone once the exception has left it.
    temporary = wr.FileName();
    wr.WriteText("half");
    throw EQ6Error("report failed");
  };
  EXPECT_THROW(failingTempReport(), EQ6Error);
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(ReadWholeFile(existing), "old report");
  // No temporary files stay behind either.
  for (const auto& entry : fs::directory_iterator(fresh.parent_path()))
    EXPECT_EQ(entry.path().filename().string().find(".failed"), std::string::npos) << entry.path();
}

TEST(HtmlFileWriter, UnwritableFolderIsAnError) {
  TScopedContext ctx;
  // The constructor itself throws, so a report with a bad target fails before any of its content
  // is produced.
  EXPECT_THROW(TQ6HtmlFileWriter(fs::temp_directory_path() / "no such folder" / "x.htm"), EQ6Error);
}

// ---------------------------------------------------------------------------
// Documents with a tag stack

TEST(Html, DocumentWithNestedTags) {
  TScopedContext ctx;
  fs::path p = ScratchFile("doc.htm");
  {
    TQ6Html doc(p);
    EXPECT_EQ(doc.TagList(), std::vector<std::string>{"html"});
    // Head opens and closes its own tags, as Header does for its heading, so neither shows up in
    // the tag list checked further down.
    doc.Head(kHostile);
    doc.Body();
    doc.Header(2, "Müller & Söhne");
    doc.Tag(TQ6Tag::htPre);
    doc.WriteText("a < b");
    doc.UnTag();
    doc.Tag("div", {{"title", "\"quoted\""}});
    // The attributes are passed on as written, but just the name "p" goes on the stack, because
    // that is what the closing tag needs.
    doc.TagMarkup("p class=\"x\"");
    EXPECT_EQ(doc.TagList(), (std::vector<std::string>{"html", "body", "div", "p"}));
    // A size of 0 leaves its attribute out: 24 and 0 give a width alone, and without sizes there
    // is neither.
    doc.InlineImage("chart 1.png", 24, 0);
    doc.InlineImage("a\"b.png", 24, 16);
    doc.InlineImage("c.png");
    doc.WriteLink(kHostile, "https://example.org/?q=<x>", "_blank");
    doc.WriteLink("lokal", "file:///etc/passwd");
    doc.WriteOwnLink("Seite 2", "p2.htm");
    doc.WriteMarkup("<hr>");
  }  // destruction closes p, div, body, html in that order
  // Tags are indented by one blank for each tag open around them, while texts start at the left
  // margin, so the text in the pre element gains no blanks.
  EXPECT_EQ(ReadWholeFile(p),
            "<html>\r\n"
            " <head>\r\n"
            "  <meta name=\"GENERATOR\" content=\"Lirvo 2.43\">\r\n"
            "  <title>\r\n" +
                std::string(kHostileEscaped) +
                "\r\n"
                "  </title>\r\n"
                " </head>\r\n"
                " <body>\r\n"
                "  <h2>\r\n"
                "M&#252;ller &amp; S&#246;hne\r\n"
                "  </h2>\r\n"
                "  <pre>\r\n"
                "a &lt; b\r\n"
                "  </pre>\r\n"
                "  <div title=\"&quot;quoted&quot;\">\r\n"
                "   <p class=\"x\">\r\n"
                "<img src=\"chart 1.png\" width=\"24\">\r\n"
                "<img src=\"a&quot;b.png\" width=\"24\" height=\"16\">\r\n"
                "<img src=\"c.png\">\r\n"
                "<a href=\"https://example.org/?q=&lt;x&gt;\" target=\"_blank\">\r\n" +
                kHostileEscaped +
                "\r\n"
                "</a>\r\n"
                "lokal\r\n"
                "<a href=\"p2.htm\">\r\nSeite 2\r\n</a>\r\n"
                "<hr>\r\n"
                "   </p>\r\n"
                "  </div>\r\n"
                " </body>\r\n"
                "</html>\r\n");
}

TEST(Html, UnbalancedClosesAreRefused) {
  TScopedContext ctx;
  fs::path p = ScratchFile("unbalanced.htm");
  TQ6Html doc(p);
  doc.UnTag();  // closes "html"
  EXPECT_TRUE(doc.TagList().empty());
  // Caught by hand because the message is checked as well as the type.
  try {
    doc.UnTag();
    FAIL() << "no exception";
  } catch (const EAbort& e) {
    EXPECT_STREQ(e.what(), "unmatched html tag");
  }
  // Tag names are the program's own; anything else is a programming error.
  EXPECT_THROW(doc.Tag("img src=x onerror=alert(1)"), EQ6InternalError);
  EXPECT_THROW(doc.Tag("<b"), EQ6InternalError);
  // TagMarkup takes the name from the start of the text, so a leading blank leaves it without one.
  EXPECT_THROW(doc.TagMarkup(" x"), EQ6InternalError);
  // HTML headings run from 1 to 6. None of the refused calls leaves a trace: the finished file
  // holds the html pair alone.
  EXPECT_THROW(doc.Header(7, "x"), EQ6InternalError);
  doc.Close();  // nothing open: closes the file without complaint
  // A document without a head carries no generator line: it belongs in the head.
  EXPECT_EQ(ReadWholeFile(p), "<html>\r\n</html>\r\n");
}

TEST(Html, BodyColourIsWrittenAsRgb) {
  TScopedContext ctx;
  fs::path p = ScratchFile("body.htm");
  {
    TQ6Html doc(p);
    // The lowest byte is red, so the bytes are written in reverse: 00 80 FF becomes FF8000.
    doc.Body(0x0080FF);  // $BBGGRR: orange
  }
  std::string text = ReadWholeFile(p);
  EXPECT_NE(text.find(" <body bgcolor=\"#FF8000\">\r\n"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Tables

TEST(HtmlTable, RowsAndCells) {
  TScopedContext ctx;
  TQ6HtmlMemoryWriter wr;
  {
    // After the writer come the switches for exponents as HTML and for links, then border and
    // width.
    TQ6HtmlTable table(wr, false, true, 1, 0);
    EXPECT_TRUE(table.ShowLinks());
    EXPECT_FALSE(table.UseExpHtml());
    table.NewLine();
    // An empty text becomes a non-breaking space, so the cell is not left without content.
    table.Field("");
    table.Field(kHostile, TQ6Align::xalCenter, true);
    table.Field(42, TQ6Align::xalRight);
    table.Field("Straße", TQ6Align::xalLeft);
    // Starting a new row closes the previous one, so no explicit call is needed between rows.
    table.NewLine();
    table.ColSpan("a<b", 2);
    table.ColSpanMarkup("CO<sub>2</sub>", 3);
    // The link is finished markup; Field would escape its tags and show them as text.
    table.FieldMarkup(HtmlLink("Müller", "mailto:m@x.de"));
    table.FieldUnknown();
    // Ends the row ahead of the table. The destructor must notice this, since the expected text
    // has one closing tag for the row.
    table.LineReady();
  }
  EXPECT_EQ(wr.GetText(),
            "<table cellpadding=\"3\" border=\"1\">\r\n"
            "<tr>\r\n"
            "<td>&nbsp;</td>\r\n"
            "<td align=\"center\"><B>" +
                std::string(kHostileEscaped) +
                "</B></td>\r\n"
                "<td align=\"right\">42</td>\r\n"
                "<td>Stra&#223;e</td>\r\n"
                "</tr>\r\n"
                "<tr>\r\n"
                "<td colspan=\"2\">a&lt;b</td>\r\n"
                "<td colspan=\"3\">CO<sub>2</sub></td>\r\n"
                "<td><a href=\"mailto:m@x.de\">M&#252;ller</a></td>\r\n"
                "<td>Unbekannt</td>\r\n"
                "</tr>\r\n"
                "</table>\r\n");
  EXPECT_TRUE(Ui().Records().empty());
}

// Each table sits in its own block, so its closing tag is written before the comparison. A border
// or width of 0 is left out, the padding is not.
TEST(HtmlTable, BorderAndWidthOnlyWhenSet) {
  TScopedContext ctx;
  TQ6HtmlMemoryWriter a, b;
  { TQ6HtmlTable t(a); }
  { TQ6HtmlTable t(b, false, false, 0, 100); }
  EXPECT_EQ(a.GetText(), "<table cellpadding=\"3\">\r\n</table>\r\n");
  EXPECT_EQ(b.GetText(), "<table cellpadding=\"3\" width=\"100\">\r\n</table>\r\n");
}

/// The texts of the rows a table wrote, in order (the first cell of each row).
std::vector<std::string> FirstCells(const std::string& html) {
  std::vector<std::string> cells;
  // Rows from the sort buffer have the row and cell tags side by side, whereas direct rows have a
  // line break between them. The search therefore skips rows written before StartSort or after
  // Sort.
  for (std::size_t pos = 0; (pos = html.find("<tr><td>", pos)) != std::string::npos;) {
    // Skips the 8 characters of the two tags, so that pos stands on the cell's text.
    pos += 8;
    cells.push_back(html.substr(pos, html.find("</td>", pos) - pos));
  }
  return cells;
}

TEST(HtmlTable, SortedRowsLargestFirst) {
  TScopedContext ctx;
  TQ6HtmlMemoryWriter wr;
  {
    TQ6HtmlTable table(wr);
    table.NewLine();
    table.Field("head");
    // From here on rows are held back until Sort writes them in descending order of their values.
    table.StartSort();
    // NaN compares false with every number, so it needs a fixed place in the order: its row comes
    // last.
    for (auto [name, value] : {std::pair{"one", 1.0}, {"three", 3.0}, {"nan", NAN}, {"two", 2.0}}) {
      table.NewLine();
      table.Field(name);
      table.SetLineValue(value);
    }
    table.Sort();
    EXPECT_FALSE(table.Sorting());
    table.NewLine();
    table.Field("foot");
  }
  EXPECT_EQ(FirstCells(wr.GetText()), (std::vector<std::string>{"three", "two", "one", "nan"}));
  const std::string head = "<table cellpadding=\"3\">\r\n<tr>\r\n<td>head</td>\r\n</tr>\r\n";
  EXPECT_EQ(wr.GetText().substr(0, head.size()), head);
  EXPECT_TRUE(wr.GetText().ends_with("</tr>\r\n<tr>\r\n<td>foot</td>\r\n</tr>\r\n</table>\r\n")) << wr.GetText();
  EXPECT_TRUE(Ui().Records().empty());
}

TEST(HtmlTable, MissingLineValueIsReportedAndCountsAsZero) {
  TScopedContext ctx;
  TQ6HtmlMemoryWriter wr;
  {
    TQ6HtmlTable table(wr);
    table.StartSort();
    table.NewLine();
    table.Field("minus");
    table.SetLineValue(-1);
    table.NewLine();
    table.Field("none");
    table.NewLine();
    // An unknown cell supplies the value 0 itself, so this row causes no message, unlike the one
    // before it.
    table.FieldUnknown();  // counts as having a value: 0
    table.NewLine();
    table.Field("plus");
    table.SetLineValue(5);
    table.Sort();
  }
  ASSERT_EQ(Ui().Texts(), std::vector<std::string>{"Missing Line Value: \"<tr><td>none</td>\r\n</tr>\""});
  // The rows "none" and "Unbekannt" both count as 0 and keep the order in which they were written,
  // between 5 and -1.
  EXPECT_EQ(FirstCells(wr.GetText()), (std::vector<std::string>{"plus", "none", "Unbekannt", "minus"}));
}

TEST(HtmlTable, SortingMisuseIsReported) {
  TScopedContext ctx;
  TQ6HtmlMemoryWriter wr;
  {
    TQ6HtmlTable table(wr);
    table.Sort();  // not sorting: only a message
    table.StartSort();
    table.NewLine();
    table.Field("a");
    table.SetLineValue(1);
    // A second start is reported and otherwise ignored, so row "a" is still in the buffer when "b"
    // joins it.
    table.StartSort();  // already sorting: the rows so far stay buffered
    table.NewLine();
    table.Field("b");
    table.SetLineValue(2);
    table.LineReady();
    EXPECT_TRUE(table.Sorting());
  }  // closed while sorting: the rows are written as buffered, not lost
  EXPECT_EQ(Ui().Texts(),
            (std::vector<std::string>{"Cannot sort this table", "Cannot start sorting this table", "Table not sorted"}));
  // A sort would have put "b" with its value 2 first; the rows come out in the order they were
  // written.
  EXPECT_EQ(wr.GetText(),
            "<table cellpadding=\"3\">\r\n<tr><td>a</td>\r\n</tr>\r\n<tr><td>b</td>\r\n</tr>\r\n</table>\r\n");
}

TEST(HtmlTable, ClosedTableRefusesRowsAndUnwindingWritesNothing) {
  TScopedContext ctx;
  TQ6HtmlMemoryWriter wr;
  TQ6HtmlTable table(wr);
  table.Close();
  // Closing twice is allowed and writes the closing tag once.
  table.Close();
  EXPECT_THROW(table.NewLine(), EQ6InternalError);
  EXPECT_EQ(wr.GetText(), "<table cellpadding=\"3\">\r\n</table>\r\n");

  TQ6HtmlMemoryWriter wr2;
  try {
    TQ6HtmlTable t(wr2);
    t.NewLine();
    t.Field("x");
    throw EQ6Error("failed");
  } catch (const EQ6Error&) {
  }
  // The table and row tags went out at once, but the cell "x" was still held back when the
  // exception came. Unwinding writes neither the cell nor the closing tags.
  EXPECT_EQ(wr2.GetText(), "<table cellpadding=\"3\">\r\n<tr>\r\n");
}

// ---------------------------------------------------------------------------
// Numbers and units

TEST(HtmlWriter, ValueLinesInStyles) {
  TScopedContext ctx;
  ctx->NumberLocale.DecimalSeparator = ',';
  TSimpleUnit kg("kg", 1, NullGUID);
  TSimpleUnit cubic("m³", 1, NullGUID);
  TQ6HtmlMemoryWriter wr;
  // The plain calls separate caption, number and unit by tabs, the HTML calls by blanks. A caption
  // alone gets no colon.
  wr.Writeln({"Summe", 1234.5, kg});
  wr.Write({"<Summe>", 2.0, cubic});
  wr.Writeln();
  wr.WriteHtmlCr(THtmlStyle::hstBold, {"Summe", 1234.5, kg});
  wr.WriteHtmlCr(THtmlStyle::hstHeader1, {kHostile});
  EXPECT_EQ(wr.GetText(),
            "Summe :\t1234,50\tkg\r\n"
            "&lt;Summe&gt; :\t2,00\tm&#179;\r\n"
            "<B>Summe : 1234,50 kg</B><BR>\r\n"
            "<H1>" +
                std::string(kHostileEscaped) + "</H1><BR>\r\n");

  // A zero value with its unit is hidden unless zero values are shown: the
  // line disappears, a report line keeps its break.
  wr.Clear();
  wr.Writeln({"Null", 0.0, kg});
  wr.Write({"Null", 0.0, kg});
  // Of the three hidden lines this one leaves the break seen below; the two plain calls leave
  // nothing, not even a line end.
  wr.WriteHtmlCr(THtmlStyle::hstNone, {"Null", 0.0, kg});
  EXPECT_EQ(wr.GetText(), "<BR>\r\n");
  ctx->Settings().SetZeroOn(true);
  wr.Clear();
  wr.Writeln({"Null", 0.0, kg});
  EXPECT_EQ(wr.GetText(), "Null :\t0,00\tkg\r\n");
}

TEST(HtmlTable, NumberCellsWithUnits) {
  TScopedContext ctx;
  TSimpleUnit gj("GJ", 1000, NullGUID);
  TSimpleUnit t("t", 0.001, NullGUID);
  TSimpleUnit year("a", 1, NullGUID);
  TSimpleUnit cubic("m³", 1, NullGUID);
  TQ6HtmlMemoryWriter wr;
  {
    TQ6HtmlTable table(wr);
    table.NewLine();
    table.Field(1234.5, TQ6Align::xalRight);
    // Numbers here fill nine characters besides the sign, and the exponents are multiples of
    // three, so -0.00012345 becomes -123.45E-6.
    table.Field(-0.00012345, TQ6Align::xalNone, true, 9);
    // The value is multiplied by the unit's factor, 2.5 * 1000 = 2500, and shares one cell with
    // the unit's name. Fields below uses two cells instead.
    table.Field(2.5, gj);
    table.Field(3.0, cubic, true);
    table.NewLine();
    table.Fields(12.5, year);
    table.Fields(2000.0, t, gj);           // 2000 kg/TJ = 0.002 t/GJ
    table.Fields(4.0e6, t, gj, year);      // 4e6 * 0.001 / (1000 * 1)
    // A property of value 0 produces no row at all. The next one does, with 0.25 * 1000 = 250, and
    // opens the row itself.
    table.PropertyLine("Leistung", 0.0, gj);
    table.PropertyLine("Wärme <th>", 0.25, gj);
  }
  EXPECT_EQ(wr.GetText(),
            "<table cellpadding=\"3\">\r\n"
            "<tr>\r\n"
            "<td align=\"right\">1.23450E3</td>\r\n"
            "<td><B>-123.45E-6</B></td>\r\n"
            "<td align=\"right\">2.50000E3GJ</td>\r\n"
            "<td align=\"right\"><B>3.0000000m&#179;</B></td>\r\n"
            "</tr>\r\n"
            "<tr>\r\n"
            "<td align=\"right\">12.500000</td>\r\n"
            "<td>a</td>\r\n"
            "<td align=\"right\">2.0000E-3</td>\r\n"
            "<td>t/GJ</td>\r\n"
            "<td align=\"right\">4.0000000</td>\r\n"
            "<td>t/(GJ*a)</td>\r\n"
            "</tr>\r\n"
            "<tr>\r\n"
            "<td>W&#228;rme &lt;th&gt;</td>\r\n"
            "<td align=\"right\">250.00000</td>\r\n"
            "<td>GJ</td>\r\n"
            "</tr>\r\n"
            "</table>\r\n");
}

TEST(HtmlTable, ExponentsAsHtmlAndLocaleSeparator) {
  TScopedContext ctx;
  ctx->NumberLocale.DecimalSeparator = ',';
  TQ6HtmlMemoryWriter wr;
  {
    TQ6HtmlTable table(wr, true);
    table.NewLine();
    // Just the number that needs an exponent shows the raised form; 12.5 fits without one and
    // merely takes the decimal comma.
    table.Field(1234.5, TQ6Align::xalNone);
    table.Field(12.5, TQ6Align::xalNone);
  }
  EXPECT_NE(wr.GetText().find("<td>1,23450*10<sup>3</sup></td>\r\n<td>12,500000</td>"), std::string::npos)
      << wr.GetText();
}

TEST(HtmlTable, FirstNumberCellGivesTheSortValue) {
  TScopedContext ctx;
  TSimpleUnit gj("GJ", 1000, NullGUID);
  TQ6HtmlMemoryWriter wr;
  {
    TQ6HtmlTable table(wr);
    table.StartSort();
    // The second numbers would order the rows a, c, b, so the expected b, c, a shows that the
    // first plain number counts.
    for (auto [name, first, second] : {std::tuple{"a", 1.0, 9.0}, {"b", 3.0, 0.0}, {"c", 2.0, 5.0}}) {
      table.NewLine();
      table.Field(name);
      table.Field(100.0, gj);  // a number with its unit is no sort value
      table.Field(first, TQ6Align::xalRight);
      table.Field(second, TQ6Align::xalRight);
    }
    table.NewLine();
    table.Field("set");
    // 2.5 puts this row between b with 3 and c with 2. If the later 99 counted, it would come
    // first.
    table.SetLineValue(2.5);
    table.Field(99.0, TQ6Align::xalRight);  // the row has its value already
    table.Sort();
  }
  EXPECT_EQ(FirstCells(wr.GetText()), (std::vector<std::string>{"b", "set", "c", "a"}));
  // No row is reported as lacking a value, although just one of them called SetLineValue.
  EXPECT_TRUE(Ui().Records().empty());
}

}  // namespace
}  // namespace lirvo
