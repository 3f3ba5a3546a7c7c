// Rich-text comments in a text document: what the formatting bars produce
// survives writing and reading back, foreign RTF is read as far as we know it,
// damaged RTF never harms, and plain text stays plain.
#include "ui/framework/richtext/rtf_document.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <string>
#include <vector>

namespace lirvo {
namespace {

/// One run of text with the attributes the formatting bars set.
struct TRun {
  // Every member has a default, so the tests name only the attributes that differ from plain text.
  std::string Text{};
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  QColor Colour{};  ///< invalid: automatic
  // 0 means that no size is set: FormatOf then leaves the property out, and Read keeps 0 when a
  // fragment has none.
  double Points = 0;
  QString Family{};
  // Doubles are compared exactly, so test values must survive the units of RTF: sizes in half
  // points, as 10.5 pt is 21, and indents in twentieths of a point, as 18 is 360.
  bool operator==(const TRun&) const = default;
};

/// One paragraph: its attributes and runs.
struct TPara {
  Qt::Alignment Alignment = Qt::AlignLeft;
  // First is relative to Left and may be negative, which gives a hanging first line.
  double Left = 0, Right = 0, First = 0;
  bool Bullet = false;
  std::vector<TRun> Runs{};
  bool operator==(const TPara&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when it prints a failed comparison, so it
// must stay in the namespace of TRun.
std::ostream& operator<<(std::ostream& out, const TRun& run) {
  return out << "'" << run.Text << "' b" << run.Bold << " i" << run.Italic << " u" << run.Underline << " c"
             << run.Colour.name().toStdString() << " " << run.Points << "pt " << run.Family.toStdString();
}
std::ostream& operator<<(std::ostream& out, const TPara& para) {
  out << "[align " << int(para.Alignment) << " li " << para.Left << " ri " << para.Right << " fi " << para.First
      << (para.Bullet ? " bullet" : "") << ":";
  for (const TRun& run : para.Runs) out << " (" << run << ")";
  return out << "]";
}

// Sets only what differs from the defaults. Read asks whether a property is present, so writing a
// default here, such as a size of 0, would make the run read back differently.
QTextCharFormat FormatOf(const TRun& run) {
  QTextCharFormat format;
  if (run.Bold) format.setFontWeight(QFont::Bold);
  if (run.Italic) format.setFontItalic(true);
  if (run.Underline) format.setFontUnderline(true);
  if (run.Colour.isValid()) format.setForeground(run.Colour);
  if (run.Points > 0) format.setFontPointSize(run.Points);
  if (!run.Family.isEmpty()) format.setFontFamilies(QStringList{run.Family});
  return format;
}

/// Builds the paragraphs into `document` as an editor would.
void Build(QTextDocument& document, const std::vector<TPara>& paras) {
  document.clear();
  QTextCursor cursor(&document);
  QTextList* list = nullptr;
  for (std::size_t i = 0; i < paras.size(); ++i) {
    // A cleared document already has one empty block, which takes the first paragraph. Later
    // blocks start from fresh formats, because otherwise they would inherit the margins and the
    // list of the block before.
    if (i > 0) cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextBlockFormat block;
    block.setAlignment(paras[i].Alignment);
    block.setLeftMargin(paras[i].Left);
    block.setRightMargin(paras[i].Right);
    block.setTextIndent(paras[i].First);
    // Must come before the list step: membership of a list is part of the block format, and
    // setting the format afterwards would take the block out of its list.
    cursor.setBlockFormat(block);
    if (paras[i].Bullet) {
      if (list)
        list->add(cursor.block());
      else
        list = cursor.createList(QTextListFormat::ListDisc);
    } else {
      // Neighbouring bullets share one list, and a plain paragraph ends it, so the next bullet
      // creates a new one.
      list = nullptr;
    }
    for (const TRun& run : paras[i].Runs) cursor.insertText(QString::fromStdString(run.Text), FormatOf(run));
  }
}

/// What the document holds, in the same terms.
std::vector<TPara> Read(const QTextDocument& document) {
  std::vector<TPara> paras;
  // Even an empty document has one block, so the result holds at least one paragraph, possibly
  // without runs.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    TPara para;
    const QTextBlockFormat format = block.blockFormat();
    // Vertical flags are masked out, so that the value compares equal to a plain Qt::AlignLeft and
    // the like.
    para.Alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    para.Left = format.leftMargin();
    para.Right = format.rightMargin();
    para.First = format.textIndent();
    para.Bullet = block.textList() != nullptr;
    // Qt joins neighbouring text of equal format into one fragment. Expected runs must therefore
    // differ from their neighbours, or two of them would be read back as one.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat f = fragment.charFormat();
      TRun run;
      run.Text = fragment.text().toStdString();
      run.Bold = f.fontWeight() >= QFont::Bold;
      run.Italic = f.fontItalic();
      run.Underline = f.fontUnderline();
      // Asking for the property keeps an unset colour invalid; the default brush would give black,
      // which is not equal to automatic.
      if (f.hasProperty(QTextFormat::ForegroundBrush)) run.Colour = f.foreground().color();
      if (f.hasProperty(QTextFormat::FontPointSize)) run.Points = f.fontPointSize();
      // Only the first family counts; an empty list gives an empty name.
      if (f.hasProperty(QTextFormat::FontFamilies)) run.Family = f.fontFamilies().toStringList().value(0);
      para.Runs.push_back(run);
    }
    paras.push_back(para);
  }
  return paras;
}

bool IsAscii(const std::string& text) {
  // The cast matters where plain char is signed: bytes from 0x80 on would be negative there and
  // pass as ASCII.
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

TEST(RtfDocument, WhatTheEditorWritesReadsBackToTheSameDocument) {
  const QColor red(255, 0, 0), blue(0, 0, 200);
  // Six paragraphs at first; the insertion below puts "Zwischen" at index 5 and moves the last
  // bullet to 6, the block number used in the list checks.
  std::vector<TPara> paras(6);
  paras[0].Runs = {{.Text = "Fett", .Bold = true},
                   {.Text = " kursiv", .Italic = true},
                   {.Text = " rot", .Colour = red},
                   {.Text = " Grüße, 5 € für Жук"}};
  paras[1] = {.Bullet = true, .Runs = {{.Text = "Punkt eins", .Underline = true, .Colour = blue}}};
  // Braces and the backslash are syntax in RTF, so they come back only if the writer escapes them.
  paras[2] = {.Bullet = true, .Runs = {{.Text = "Punkt zwei {mit} \\ Klammern", .Points = 10.5}}};
  paras[3] = {.Alignment = Qt::AlignHCenter,
              .Left = 18,
              .Right = 6,
              .First = -9,
              .Runs = {{.Text = "Mitte\tTab", .Bold = true, .Italic = true, .Points = 12, .Family = "Tahoma"}}};
  // The emoji lies outside the 16-bit range and takes two UTF-16 units, while œ has a byte in code
  // page 1252.
  paras[4] = {.Alignment = Qt::AlignRight, .Runs = {{.Text = "rechts 😀 œ"}}};
  paras[5] = {.Bullet = true, .Runs = {{.Text = "neue Liste nach Absatz"}}};
  // The last list is not the first one: a plain paragraph separates them.
  paras.insert(paras.begin() + 5, TPara{.Runs = {{.Text = "Zwischen"}}});

  QTextDocument original;
  Build(original, paras);
  ASSERT_EQ(Read(original), paras);  // the test builds what it means to

  const std::string rtf = WriteRtf(original);
  EXPECT_TRUE(IsAscii(rtf)) << rtf;
  // rfind with position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(rtf.find("\\'80"), std::string::npos) << "the euro sign is a byte of the code page";
  // 1046 is U+0416, the letter Ж, in decimal; the question mark is the substitute for readers
  // without Unicode.
  EXPECT_NE(rtf.find("\\u1046?"), std::string::npos) << "Cyrillic has no byte there";

  QTextDocument copy;
  ReadRtf(copy, rtf);
  const std::vector<TPara> back = Read(copy);
  // Has to stop the test here, since the loop below indexes `back` by the size of `paras`.
  ASSERT_EQ(back.size(), paras.size());
  for (std::size_t i = 0; i < paras.size(); ++i) EXPECT_EQ(back[i], paras[i]) << "paragraph " << i;
  // The two lists stay two lists.
  EXPECT_NE(copy.findBlockByNumber(1).textList(), nullptr);
  EXPECT_EQ(copy.findBlockByNumber(1).textList(), copy.findBlockByNumber(2).textList());
  // List objects are compared by address within one document: blocks 1 and 2 share theirs, and
  // block 6 has its own because block 5 is plain.
  EXPECT_NE(copy.findBlockByNumber(6).textList(), copy.findBlockByNumber(1).textList());
  // Writing the copy gives the same text again.
  EXPECT_EQ(WriteRtf(copy), rtf);
}

TEST(RtfDocument, ReadsForeignRtfAndSkipsWhatItDoesNotKnow) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n{\\colortbl ;\\red0\\green128\\blue0;}\r\n"
      "{\\*\\generator Riched20 10.0.19041}{\\*\\unknowndest geheim}{\\stylesheet{\\s0 Normal;}}"
      "{\\info{\\author Jemand}}\\viewkind4\\uc1 \r\n"
      "\\pard\\sa200\\sl276\\slmult1\\f0\\fs20\\lang7 Hallo \\b Welt\\b0 , \\cf1 gr\\'fcn\\cf0\\par\r\n"
      "{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720 Punkt\\par\r\n"
      "\\pard\\qc\\frobnicate42 Ende\\par\r\n}\r\n";
  QTextDocument document;
  ReadRtf(document, rtf);
  // Font names, colours, the generator, the unknown group, the author and the bullet character of
  // the \pntext group leave no text. The blank after \frobnicate42 ends that word and is not text
  // either. The last \par opens an empty paragraph, hence the newline at the end and the four
  // paragraphs below.
  EXPECT_EQ(document.toPlainText().toStdString(), "Hallo Welt, grün\nPunkt\nEnde\n");
  const std::vector<TPara> paras = Read(document);
  ASSERT_EQ(paras.size(), 4u);
  // The four runs are "Hallo ", "Welt", ", " and "grün": \b, \b0 and \cf1 each start a new one.
  ASSERT_EQ(paras[0].Runs.size(), 4u);
  // \fs20 counts half points, so the size is 10.
  EXPECT_EQ(paras[0].Runs[1], (TRun{.Text = "Welt", .Bold = true, .Points = 10, .Family = "Arial"}));
  // The colour table starts with an empty entry 0 before its first semicolon, so \cf1 is the green
  // one.
  EXPECT_EQ(paras[0].Runs[3].Colour, QColor(0, 128, 0));
  EXPECT_TRUE(paras[1].Bullet);
  // Twentieths of a point: 720 / 20 = 36, and \fi-360 gives -18.
  EXPECT_EQ(paras[1].Left, 36);
  EXPECT_EQ(paras[1].First, -18);
  EXPECT_FALSE(paras[2].Bullet) << "\\pard ends the list";
  EXPECT_EQ(paras[2].Alignment, Qt::AlignHCenter);
}

TEST(RtfDocument, DamagedRtfIsReadAsFarAsItGoes) {
  const struct {
    std::string Rtf;
    std::string Plain;
  } cases[] = {
      {"{\\rtf1 {\\b fett} normal", "fett normal"},
      {"{\\rtf1 a}}}} b", "a b"},
      {"{\\rtf1 x\\'8", "x"},
      {"{\\rtf1 x\\u99999999999999?y}", "x\uFFFDy"},
      {"{\\rtf1 \\fs999999999 gross\\li-999999999\\cf999999 z}", "grossz"},
      {"{\\rtf1{\\colortbl" + std::string(5000, ';') + "}\\cf4000 farbig}", "farbig"},
      {"{\\rtf1{\\fonttbl{\\f0 " + std::string(100000, 'A') + ";}}\\f0 lang}", "lang"},
      {"{\\rtf1 " + std::string(200000, '{') + "tief" + std::string(100, '}'), "tief"},
  };
  for (const auto& c : cases) {
    QTextDocument document;
    ReadRtf(document, c.Rtf);
    // Only the first 60 characters are printed, as some inputs run to 100000 and more.
    EXPECT_EQ(document.toPlainText().toStdString(), c.Plain) << c.Rtf.substr(0, 60);
  }
}

// Only a text that starts with the RTF header, after optional white space, is read as RTF. In the
// first row \rtf and a group stand in the middle, so every character is kept; in the last one
// blanks and a line break precede the header, and only "rich" remains.
TEST(RtfDocument, PlainTextStaysPlain) {
  const struct {
    const char* Stored;
    const char* Plain;
  } cases[] = {
      {"Zeile mit {\\b Klammern} und \\rtf im Text", "Zeile mit {\\b Klammern} und \\rtf im Text"},
      {"Grüße\nzweite Zeile", "Grüße\nzweite Zeile"},
      {"", ""},
      {"  \r\n{\\rtf1\\ansi rich}", "rich"},
  };
  for (const auto& c : cases) {
    QTextDocument document;
    LoadComment(document, c.Stored);
    EXPECT_EQ(document.toPlainText().toStdString(), c.Plain) << c.Stored;
  }
}

}  // namespace
}  // namespace lirvo
