/*
 * Converts between RTF text and a QTextDocument in both directions. For reading, ScanRtf sends
 * groups, control words and text as events to a builder, which keeps character attributes on a
 * stack with one state per group and paragraph attributes outside it, inserts text at a cursor and
 * formats each block when its paragraph ends. For writing, the body is built first, because its
 * runs fill the font and colour tables that the header in front of it then lists. LoadComment
 * chooses between the reader and plain text. The two directions must agree on the units, the
 * bullet groups and the empty first colour entry.
 */
#include "ui/framework/richtext/rtf_document.h"

#include "core/rich_text.h"
#include "core/rtf_scanner.h"
#include "core/text_encoding.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace lirvo {

namespace {

// ---- Reading --------------------------------------------------------------------------------

/// Where the text of a group goes.
enum class TDestination { Body, FontTable, ColourTable, Skipped };

/// What a group carries; a new group starts as a copy of its parent's.
struct TGroupState {
  // The destination is part of the group's state, so closing a skipped or table group brings back
  // the parent's destination by itself.
  TDestination Destination = TDestination::Body;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int HalfPoints = 0;  ///< 0: the document's size
  int Colour = 0;      ///< index into the colour table; 0: automatic
  int Font = -1;       ///< font number; -1: the document's font
  bool Optional = false;  ///< "\*" was read: an unknown destination word skips the group
};

/// The paragraph's attributes; "\pard" resets them.
struct TParagraph {
  Qt::Alignment Alignment = Qt::AlignLeft;
  // Twips are twentieths of a point. The first line counts from the left indent, so a negative
  // value makes a hanging first line.
  int LeftTwips = 0;
  int RightTwips = 0;
  int FirstTwips = 0;
  bool Bullet = false;
};

// Destinations whose content is never shown.
constexpr std::array<std::string_view, 27> kSkippedDestinations = {
    "stylesheet", "info",      "pict",    "object",    "header",    "headerl",  "headerr",
    "headerf",    "footer",    "footerl", "footerr",   "footerf",   "fldinst",  "generator",
    "listtable",  "listoverridetable",    "rsidtbl",   "themedata", "filetbl",  "revtbl",
    "latentstyles", "datastore", "xmlnstbl", "pntext",  "pntxtb",    "pntxta",   "footnote",
};

// Each entry yields one UTF-16 unit, so a character beyond U+FFFF would not fit. "line" becomes
// U+2028, which Qt shows as a line break inside the same block and AppendEscapedText writes as
// "\line" again.
struct TSpecialWord {
  std::string_view Word;
  char16_t Character;
};

// Control words that stand for one character.
constexpr std::array<TSpecialWord, 10> kSpecialWords = {{
    {"tab", u'\t'},
    {"line", u'\u2028'},
    {"emdash", u'\u2014'},
    {"endash", u'\u2013'},
    {"bullet", u'\u2022'},
    {"lquote", u'\u2018'},
    {"rquote", u'\u2019'},
    {"ldblquote", u'\u201C'},
    {"rdblquote", u'\u201D'},
    {"emspace", u'\u2003'},
}};

// 720 twips are 36 points; PointsToTwips is the way back.
double TwipsToPoints(int twips) { return twips / 20.0; }

// Builds the document from the scanner's events. Fonts and colours are looked up when text is
// inserted, so the tables have to come before the text that uses them, as they do in an RTF
// header.
class TRtfDocumentBuilder : public IRtfEvents {
 public:
  explicit TRtfDocumentBuilder(QTextDocument& document) : FDocument(document), FCursor(&document) {
    FDocument.clear();
    FCursor = QTextCursor(&FDocument);
    // The document's own state. GroupClose never removes it, so State() always has an element to
    // return.
    FStack.emplace_back();
  }

  // The last paragraph has no "\par" after it, so its attributes are applied here. Call it once,
  // after the whole input was scanned.
  void Finish() { FinishParagraph(); }

  // The argument lies inside the vector that may grow; push_back is required to cope with that.
  void GroupOpen() override { FStack.push_back(State()); }

  // A surplus closing brace in damaged input is ignored. Paragraph attributes are not restored
  // here, which lets a bullet group mark the paragraph around it.
  void GroupClose() override {
    if (FStack.size() > 1) FStack.pop_back();
  }

  void ControlSymbol(char symbol) override {
    if (symbol == '*') State().Optional = true;
  }

  // The text of one font entry may arrive in several calls, so the table branches keep their
  // progress in members rather than in locals.
  void Text(std::string_view utf8) override {
    switch (State().Destination) {
      case TDestination::Body:
        InsertText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
        break;
      case TDestination::FontTable:
        FontNameText(utf8);
        break;
      case TDestination::ColourTable:
        // Each ";" ends an entry; an entry without components is "automatic".
        for (const char c : utf8)
          if (c == ';') EndColour();
        break;
      case TDestination::Skipped:
        break;
    }
  }

  void ControlWord(std::string_view word, std::optional<std::int32_t> param) override {
    TGroupState& state = State();
    if (state.Destination == TDestination::Skipped) return;
    // The mark counts for the next control word alone, so it is taken and cleared at once.
    const bool optional = std::exchange(state.Optional, false);
    // Tried before the table branches, so that an optional group inside a font entry, such as
    // "{\*\falt ...}", is skipped and does not add to the font name.
    if (DestinationWord(word, optional)) return;
    if (state.Destination == TDestination::FontTable) {
      // Inside the font table "\f" names the entry being defined; in the body it selects a font.
      if (word == "f" && param) FFontNumber = *param;
      return;
    }
    if (state.Destination == TDestination::ColourTable) {
      ColourComponent(word, param.value_or(0));
      return;
    }
    if (CharacterWord(word, param)) return;
    if (ParagraphWord(word, param)) return;
    for (const TSpecialWord& special : kSpecialWords)
      if (word == special.Word) {
        // Only body text gets this far, as the other destinations have returned above.
        InsertText(QString(QChar(special.Character)));
        return;
      }
    // Everything else (document settings, words we don't know) is skipped.
  }

 private:
  TGroupState& State() { return FStack.back(); }

  /// Handles words that begin a destination; true when `word` was one.
  bool DestinationWord(std::string_view word, bool optional) {
    TGroupState& state = State();
    if (word == "fonttbl") {
      state.Destination = TDestination::FontTable;
      return true;
    }
    if (word == "colortbl") {
      state.Destination = TDestination::ColourTable;
      return true;
    }
    // Tested before the optional mark, since the numbering usually comes as "{\*\pn" and would
    // otherwise be skipped without setting the bullet.
    if (word == "pn" || word == "pntext") {
      // The paragraph numbering, or its text for older readers: a bullet here.
      FParagraph.Bullet = true;
      // The group's own text, a bullet character and a tab, must not appear, because the list
      // draws its own bullet. The flag set above outlives the group and lasts until "\pard".
      state.Destination = TDestination::Skipped;
      return true;
    }
    if (optional || std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) !=
                        kSkippedDestinations.end()) {
      state.Destination = TDestination::Skipped;
      return true;
    }
    return false;
  }

  // A switch without a number turns on and with 0 turns off: "\b" is bold, "\b0" is not. "\fs"
  // counts half-points and defaults to 24, which is 12 points.
  bool CharacterWord(std::string_view word, std::optional<std::int32_t> param) {
    TGroupState& state = State();
    const bool on = param.value_or(1) != 0;
    if (word == "plain") {
      // "\plain" resets the character attributes, but where the group's text goes is not one of
      // them.
      const TDestination destination = state.Destination;
      state = TGroupState();
      state.Destination = destination;
    } else if (word == "b") {
      state.Bold = on;
    } else if (word == "i") {
      state.Italic = on;
    } else if (word == "ul") {
      state.Underline = on;
    } else if (word == "ulnone") {
      state.Underline = false;
    } else if (word == "fs") {
      // Sizes beyond what any text uses are kept within reason.
      state.HalfPoints = std::clamp(param.value_or(24), 0, 3276);
    } else if (word == "cf") {
      // A negative index becomes 0, the automatic colour.
      state.Colour = std::max(param.value_or(0), 0);
    } else if (word == "f") {
      state.Font = param.value_or(-1);
    } else {
      return false;
    }
    return true;
  }

  bool ParagraphWord(std::string_view word, std::optional<std::int32_t> param) {
    // Indents beyond a metre of paper are damaged input.
    const auto twips = [&] { return std::clamp(param.value_or(0), -32767, 32767); };
    if (word == "par") {
      // The block is formatted when it ends, since its attributes may change up to that point.
      // FParagraph is kept, so the next paragraph has the same attributes unless "\pard" comes
      // first.
      FinishParagraph();
      // Empty formats keep the new block from inheriting the previous block's format and list.
      FCursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    } else if (word == "pard") {
      FParagraph = TParagraph();
    } else if (word == "ql") {
      FParagraph.Alignment = Qt::AlignLeft;
    } else if (word == "qc") {
      FParagraph.Alignment = Qt::AlignHCenter;
    } else if (word == "qr") {
      FParagraph.Alignment = Qt::AlignRight;
    } else if (word == "qj") {
      FParagraph.Alignment = Qt::AlignJustify;
    } else if (word == "li") {
      FParagraph.LeftTwips = twips();
    } else if (word == "ri") {
      FParagraph.RightTwips = twips();
    } else if (word == "fi") {
      FParagraph.FirstTwips = twips();
    } else if (word == "pnlvlblt") {
      FParagraph.Bullet = true;
    } else {
      return false;
    }
    return true;
  }

  // Collects a name until ";": after "\f1", the text "Arial;" stores Arial under 1. Bytes beyond
  // kRtfMaxFontName are dropped, and an empty name stores nothing.
  void FontNameText(std::string_view utf8) {
    for (const char c : utf8) {
      if (c == ';') {
        if (FFonts.size() < kRtfMaxFonts && !FFontName.empty())
          FFonts[FFontNumber] = QString::fromUtf8(FFontName.data(), static_cast<qsizetype>(FFontName.size())).trimmed();
        FFontName.clear();
      } else if (FFontName.size() < kRtfMaxFontName) {
        FFontName += c;
      }
    }
  }

  void ColourComponent(std::string_view word, int value) {
    const int component = std::clamp(value, 0, 255);
    if (word == "red") {
      FColour.setRed(component);
    } else if (word == "green") {
      FColour.setGreen(component);
    } else if (word == "blue") {
      FColour.setBlue(component);
    } else {
      return;
    }
    // Set for a zero component too, so an explicit black differs from an entry without components.
    // Other words leave the entry automatic.
    FColourSet = true;
  }

  void EndColour() {
    // Automatic entries take a place as well, or the later indexes would shift: in
    // ";\red255\green0\blue0;" entry 0 is empty and "\cf1" is red.
    if (FColours.size() < kRtfMaxColours) FColours.push_back(FColourSet ? std::optional<QColor>(FColour) : std::nullopt);
    FColour = QColor(0, 0, 0);
    FColourSet = false;
  }

  // Sets only what the group asks for; everything left unset falls back to the document's
  // defaults.
  QTextCharFormat CharFormat() const {
    const TGroupState& state = FStack.back();
    QTextCharFormat format;
    if (state.Bold) format.setFontWeight(QFont::Bold);
    if (state.Italic) format.setFontItalic(true);
    if (state.Underline) format.setFontUnderline(true);
    if (state.HalfPoints > 0) format.setFontPointSize(state.HalfPoints / 2.0);
    // An index past the table, as in damaged input or beyond kRtfMaxColours, gives no colour of
    // its own.
    if (state.Colour > 0 && static_cast<std::size_t>(state.Colour) < FColours.size())
      if (const std::optional<QColor>& colour = FColours[static_cast<std::size_t>(state.Colour)]) format.setForeground(*colour);
    // An unknown font number, including -1, keeps the document's font.
    if (const auto font = FFonts.find(state.Font); font != FFonts.end())
      format.setFontFamilies(QStringList{font->second});
    return format;
  }

  void InsertText(const QString& text) {
    if (text.isEmpty()) return;
    FCursor.insertText(text, CharFormat());
  }

  /// Gives the block the cursor is in the paragraph's attributes; a bullet
  /// paragraph joins the list of the bullet paragraph before it.
  void FinishParagraph() {
    QTextBlockFormat format;
    format.setAlignment(FParagraph.Alignment);
    format.setLeftMargin(TwipsToPoints(FParagraph.LeftTwips));
    format.setRightMargin(TwipsToPoints(FParagraph.RightTwips));
    format.setTextIndent(TwipsToPoints(FParagraph.FirstTwips));
    // Must come before the list step: it replaces the whole block format, and that is where Qt
    // records list membership.
    FCursor.setBlockFormat(format);
    if (!FParagraph.Bullet) {
      // A paragraph without a bullet ends the list, so later bullets start a new one.
      FList = nullptr;
      return;
    }
    if (FList) {
      FList->add(FCursor.block());
    } else {
      QTextListFormat listFormat;
      listFormat.setStyle(QTextListFormat::ListDisc);
      FList = FCursor.createList(listFormat);
    }
  }

  QTextDocument& FDocument;
  QTextCursor FCursor;
  /// One state per open group (the scanner bounds the depth), the document's first.
  std::vector<TGroupState> FStack;
  // Kept outside the stack: braces do not restore it.
  TParagraph FParagraph;
  std::map<int, QString> FFonts;
  // The number from the latest "\f" in the font table, under which the next name is stored.
  int FFontNumber = 0;
  std::string FFontName;
  // Indexed by the number in "\cf"; nullopt stands for the automatic colour.
  std::vector<std::optional<QColor>> FColours;
  QColor FColour{0, 0, 0};
  bool FColourSet = false;
  /// The list of the bullet paragraph just finished; nullptr after any other.
  QTextList* FList = nullptr;
};

// ---- Writing --------------------------------------------------------------------------------

/// The Windows-1252 byte of each character from 128 on that the code page has.
const std::map<char32_t, unsigned char>& Cp1252Bytes() {
  // Built once, on first use, by decoding each high byte, so that the writer agrees with
  // Cp1252ToUtf8. The euro sign, for example, maps to 0x80.
  static const std::map<char32_t, unsigned char> bytes = [] {
    std::map<char32_t, unsigned char> map;
    for (int b = 0x80; b <= 0xFF; ++b) {
      const char byte = static_cast<char>(b);
      const std::string utf8 = Cp1252ToUtf8(std::string_view(&byte, 1));
      std::size_t pos = 0;
      map.emplace(NextCodePoint(utf8, pos), static_cast<unsigned char>(b));
    }
    return map;
  }();
  return bytes;
}

// Writes two lower-case digits, the high half first: 0xE4 becomes "\'e4".
void AppendHexEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\'";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

void AppendEscapedText(std::string& out, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\\' || c == u'{' || c == u'}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == u'\t') {
      out += "\\tab ";
    } else if (c == u'\u2028' || c == u'\n') {
      out += "\\line ";
    } else if (c == QChar::ObjectReplacementCharacter || c == u'\r') {
      // Embedded objects have no place in a comment.
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const auto found = Cp1252Bytes().find(c); found != Cp1252Bytes().end()) {
      AppendHexEscape(out, found->second);
    } else {
      // One "\uN" per UTF-16 code unit, negative above 32767, with "?" as
      // the fallback of readers without Unicode (\uc1).
      out += "\\u" + std::to_string(static_cast<std::int16_t>(c)) + "?";
    }
  }
}

/// Numbers fonts and colours in the order of first use.
class TRtfTables {
 public:
  // The default family takes number 0, which the header's "\deff0" refers to.
  explicit TRtfTables(const QString& defaultFamily) { FontIndex(defaultFamily); }

  int FontIndex(const QString& family) {
    const auto found = std::find(FFonts.begin(), FFonts.end(), family);
    if (found != FFonts.end()) return static_cast<int>(found - FFonts.begin());
    FFonts.push_back(family);
    return static_cast<int>(FFonts.size()) - 1;
  }
  /// 1 and up; 0 is the automatic colour.
  int ColourIndex(const QColor& colour) {
    // rgb() leaves out transparency, so colours that differ only in alpha share an entry.
    const QRgb rgb = colour.rgb();
    const auto found = std::find(FColours.begin(), FColours.end(), rgb);
    // One is added because the table in the header starts with the empty automatic entry.
    if (found != FColours.end()) return static_cast<int>(found - FColours.begin()) + 1;
    FColours.push_back(rgb);
    return static_cast<int>(FColours.size());
  }

  std::string Header() const {
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (std::size_t i = 0; i < FFonts.size(); ++i) {
      out += "{\\f" + std::to_string(i) + "\\fnil ";
      AppendEscapedText(out, FFonts[i]);
      out += ";}";
    }
    out += "}\r\n{\\colortbl ;";
    for (const QRgb rgb : FColours)
      out += "\\red" + std::to_string(qRed(rgb)) + "\\green" + std::to_string(qGreen(rgb)) + "\\blue" +
             std::to_string(qBlue(rgb)) + ";";
    out += "}\r\n\\viewkind4\\uc1";
    return out;
  }

 private:
  std::vector<QString> FFonts;
  std::vector<QRgb> FColours;
};

int PointsToTwips(double points) { return static_cast<int>(std::lround(points * 20.0)); }

// Starts with "\pard" because a reader carries attributes over from the paragraph before. Left
// alignment and zero indents are what it resets to, so they get no word.
std::string ParagraphWords(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  std::string out = "\\pard";
  // Drops the vertical flags, which have no paragraph word here.
  const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
  if (alignment & Qt::AlignHCenter)
    out += "\\qc";
  else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
    out += "\\qr";
  else if (alignment & Qt::AlignJustify)
    out += "\\qj";
  // A margin of 36 points gives "\li720".
  if (const int li = PointsToTwips(format.leftMargin())) out += "\\li" + std::to_string(li);
  if (const int ri = PointsToTwips(format.rightMargin())) out += "\\ri" + std::to_string(ri);
  if (const int fi = PointsToTwips(format.textIndent())) out += "\\fi" + std::to_string(fi);
  // No blank after the groups: it would be text. The character words that
  // follow begin with a backslash.
  if (block.textList()) out += "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}";
  return out;
}

// Each run starts with "\plain" and names all its attributes, so nothing carries over from the run
// before. Only the first font family is written, and weights below QFont::Bold count as normal.
std::string CharacterWords(const QTextCharFormat& format, TRtfTables& tables) {
  std::string out = "\\plain";
  const QStringList families = format.fontFamilies().toStringList();
  if (format.hasProperty(QTextFormat::FontFamilies) && !families.isEmpty())
    out += "\\f" + std::to_string(tables.FontIndex(families.front()));
  if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
    out += "\\fs" + std::to_string(std::lround(format.fontPointSize() * 2));
  if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
    out += "\\cf" + std::to_string(tables.ColourIndex(format.foreground().color()));
  if (format.fontWeight() >= QFont::Bold) out += "\\b";
  if (format.fontItalic()) out += "\\i";
  if (format.fontUnderline()) out += "\\ul";
  // Ends the last control word; without it, text starting with a letter or digit would be read as
  // part of that word.
  out += ' ';
  return out;
}

}  // namespace

void ReadRtf(QTextDocument& document, std::string_view rtf) {
  TRtfDocumentBuilder builder(document);
  ScanRtf(rtf, builder);
  builder.Finish();
}

std::string WriteRtf(const QTextDocument& document) {
  TRtfTables tables(document.defaultFont().family());
  std::string body;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // "\par" stands between blocks, not after the last one, or reading the text back would add an
    // empty paragraph.
    if (block != document.begin()) body += "\\par\r\n";
    body += ParagraphWords(block);
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      const QTextFragment part = fragment.fragment();
      if (!part.isValid()) continue;
      body += CharacterWords(part.charFormat(), tables);
      AppendEscapedText(body, part.text());
    }
  }
  // The line break after the header also ends its last control word.
  return tables.Header() + "\r\n" + body + "\r\n}";
}

void LoadComment(QTextDocument& document, std::string_view text) {
  // Should there be no brace, min() turns npos into the text's size, and substr gives an empty
  // view rather than throwing.
  if (IsRichText(text)) {
    // White space in front of the document would be read as its text.
    ReadRtf(document, text.substr(std::min(text.find('{'), text.size())));
    return;
  }
  document.setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace lirvo
