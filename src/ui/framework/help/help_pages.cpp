/*
 * Resolves a widget to a help context, a context to a page name and a page name to a file, and
 * reads the contents list and search hits out of the pages themselves. HelpContextOf walks up the
 * parents, taking a context set through SetHelpContext or one from the class table; PageOf and
 * FileOf then lead to the file. The context map is filled once in the constructor, while pages are
 * read from disk on each call to Contents or Search. Within the class lookups 0 means "no
 * context", and a missing table or page leads to a fallback or an empty result, not to an
 * exception.
 */
#include "ui/framework/help/help_pages.h"

#include "core/context.h"
#include "ui/framework/base/shell_services.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <fstream>
#include <memory>
#include <typeinfo>
#include <utility>

namespace lirvo {

namespace fs = std::filesystem;

namespace {

// SetHelpContext writes and HelpContextOf reads the dynamic property of this name, so both have to
// go through this constant.
constexpr const char* kContextProperty = "lirvoHelpContext";
constexpr const char* kFallbackLanguage = "en";

/// Windows and dialogs by class, for those that don't set a context of their
/// own. A derived class not listed answers with its nearest listed base.
struct TClassContext {
  // Compared exactly with the demangled C++ name, so it has to carry the namespace.
  const char* ClassName;
  // Must not be 0, which ContextOfClass returns for a class it doesn't find.
  int Context;
};
// Several classes may share one context, as TFormTree and TFormLocations share 1041. A class name
// should stand here once, because the lookup stops at its first match.
constexpr std::array kClassContexts{
    TClassContext{"lirvo::TLirvoMainForm", 1000},
    TClassContext{"lirvo::TFormMixer", 1001},
    TClassContext{"lirvo::TDlgCapacity", 1002},
    TClassContext{"lirvo::TDlgCapacityVerkehrsmittel", 1003},
    TClassContext{"lirvo::TDlgCapacityImmat", 1004},
    TClassContext{"lirvo::TDlgCapacityMat", 1005},
    TClassContext{"lirvo::TFormMoneyService", 1006},
    TClassContext{"lirvo::TDlgCapacityMoneyService", 1006},
    TClassContext{"lirvo::TDlgCapacityPipeline", 1007},
    TClassContext{"lirvo::TDlgCurrency", 1008},
    TClassContext{"lirvo::TDlgExport", 1009},
    TClassContext{"lirvo::TDlgSources", 1010},
    TClassContext{"lirvo::TDlgNewLocation", 1011},
    TClassContext{"lirvo::TDlgNewName", 1012},
    TClassContext{"lirvo::TDlgNewProcess", 1013},
    TClassContext{"lirvo::TDlgNewProduct", 1014},
    TClassContext{"lirvo::TDlgNewScenario", 1015},
    TClassContext{"lirvo::TFormReference", 1017},
    TClassContext{"lirvo::TFormReferenceHtml", 1017},
    TClassContext{"lirvo::TDlgRename", 1019},
    TClassContext{"lirvo::TDlgReplaceLinks", 1020},
    TClassContext{"lirvo::TDlgReshandler", 1021},
    TClassContext{"lirvo::TDlgRessourceInputs", 1022},
    TClassContext{"lirvo::TDlgGraphSetColors", 1024},
    TClassContext{"lirvo::TFormGraph", 1024},
    TClassContext{"lirvo::TDlgAskGeneric", 1025},
    TClassContext{"lirvo::TDlgAskDuplicate", 1025},
    TClassContext{"lirvo::TDlgAskInverted", 1025},
    TClassContext{"lirvo::TFormUnits", 1033},
    TClassContext{"lirvo::TFormCostFactor", 1038},
    TClassContext{"lirvo::TFormGHGFactor", 1039},
    TClassContext{"lirvo::TFormExternality", 1040},
    TClassContext{"lirvo::TFormTree", 1041},
    TClassContext{"lirvo::TFormLocations", 1041},
    TClassContext{"lirvo::TFormReferenceList", 1036},
    TClassContext{"lirvo::TDlgCapacityPlant", 1002},
    TClassContext{"lirvo::TDlgCostProcess", 1048},
    TClassContext{"lirvo::TFormProcess", 1043},
    TClassContext{"lirvo::TFormScenarioList", 1042},
    TClassContext{"lirvo::TFormScenarioBasic", 1042},
    TClassContext{"lirvo::TFormRealProcess", 1043},
    TClassContext{"lirvo::TFormProcessList", 1044},
    TClassContext{"lirvo::TFormConversion", 1050},
    TClassContext{"lirvo::TFormBasicMatTransport", 1052},
    TClassContext{"lirvo::TFormImmatTransport", 1052},
    TClassContext{"lirvo::TFormMatTransport", 1052},
    TClassContext{"lirvo::TFormPipeline", 1052},
    TClassContext{"lirvo::TFormTSMixer", 1054},
    TClassContext{"lirvo::TDlgAskDispatcher", 1054},
    TClassContext{"lirvo::TFormFilter", 1055},
    TClassContext{"lirvo::TFormCombustion", 1051},
    TClassContext{"lirvo::TFormVerkehrsmittel", 1056},
    TClassContext{"lirvo::TFormResidualHandler", 1058},
    TClassContext{"lirvo::TFormEmission", 1059},
    TClassContext{"lirvo::TFormExtras", 1060},
    TClassContext{"lirvo::TFormInfo", 1068},
    TClassContext{"lirvo::TFormFuelBalance", 1071},
    TClassContext{"lirvo::TFormGas", 1078},
    TClassContext{"lirvo::TFormImmat", 1079},
    TClassContext{"lirvo::TFormNonfuel", 1079},
    TClassContext{"lirvo::TFormKEA", 1080},
    TClassContext{"lirvo::TFormList", 1081},
    TClassContext{"lirvo::TFormResidual", 1097},
    TClassContext{"lirvo::TFormRessource", 1098},
    TClassContext{"lirvo::TFormResult", 1099},
    TClassContext{"lirvo::TFormSelProcess", 1110},
    TClassContext{"lirvo::TFormSolidfuel", 1111},
    TClassContext{"lirvo::TFormSourceList", 1112},
    TClassContext{"lirvo::TFormStandard", 1113},
    TClassContext{"lirvo::TFormStoff", 1114},
    TClassContext{"lirvo::TFormChainGraphic", 1115},
    TClassContext{"lirvo::TFormTurnover", 1116},
    TClassContext{"lirvo::TFormResultAir", 1117},
    TClassContext{"lirvo::TFormResultGHG", 1118},
    TClassContext{"lirvo::TFormResultCost", 1119},
    TClassContext{"lirvo::TFormProductList", 1163},
    TClassContext{"lirvo::TFormTradeOffGraph", 1235},
};

int ContextOfClass(const QString& className) {
  for (const TClassContext& entry : kClassContexts)
    if (className == QLatin1String(entry.ClassName)) return entry.Context;
  return 0;
}

/// The most derived class of `widget`, as the compiler names it; this also
/// finds classes that don't declare themselves to Qt's meta-object system.
QString DynamicClassName(const QWidget& widget) {
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. Since QWidget is
  // polymorphic, typeid on the reference gives the class of the object itself, not QWidget.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(widget).name(), nullptr, nullptr, &status), std::free);
  // An empty name matches no table entry, so after a failed demangling ContextOfClasses simply
  // goes on with the meta-object chain.
  return status == 0 && name ? QString::fromLatin1(name.get()) : QString();
}

/// The context the classes of `widget` give: its own class first, then its
/// bases as far as Qt knows them.
int ContextOfClasses(const QWidget& widget) {
  // Has to come before the walk below: for a class without Q_OBJECT, metaObject() answers with its
  // nearest base that has one, and the class's own entry would be passed over.
  if (const int context = ContextOfClass(DynamicClassName(widget))) return context;
  for (const QMetaObject* meta = widget.metaObject(); meta; meta = meta->superClass()) {
    QString name = QString::fromLatin1(meta->className());
    // The table holds qualified names only, so a bare one gets the namespace first. Qt's own
    // classes become names such as "lirvo::QWidget", which match nothing, and the walk ends with
    // 0.
    if (!name.contains(QLatin1String("::"))) name.prepend(QLatin1String("lirvo::"));
    if (const int context = ContextOfClass(name)) return context;
  }
  return 0;
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values other than EOF, which a plain char above 127 can be;
  // hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

QString ReadText(const fs::path& file) {
  QFile in(QString::fromStdString(file.string()));
  // A file that can't be opened reads as empty text, which gives Contents no entries and Search no
  // match.
  if (!in.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(in.readAll());
}

/// The page's title and its text without markup.
std::pair<QString, QString> TitleAndText(const QString& html) {
  // The lazy group stops at the first closing tag, and the option lets a title run over several
  // lines. Both expressions are static, so they are compiled only once.
  static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  const QRegularExpressionMatch match = title.match(html);
  QString text = html;
  text.remove(tags);
  // "&amp;" has to be replaced last: "&amp;lt;" then ends as the literal "&lt;", whereas replacing
  // it first would turn it into "<".
  text.replace(QLatin1String("&lt;"), QLatin1String("<"))
      .replace(QLatin1String("&gt;"), QLatin1String(">"))
      .replace(QLatin1String("&quot;"), QLatin1String("\""))
      .replace(QLatin1String("&amp;"), QLatin1String("&"));
  QString pageTitle = match.hasMatch() ? match.captured(1).trimmed() : QString();
  pageTitle.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return {pageTitle, text};
}

}  // namespace

THelpPages::THelpPages(fs::path root) : FRoot(std::move(root)) {
  // One line a context: "<number>\t<page>"; lines starting with '#' and lines
  // that don't read as such are left out.
  std::ifstream in(FRoot / "contexts.tsv");
  std::string line;
  // If the table can't be opened the loop never runs, the map stays empty and PageOf answers every
  // context with the contents page.
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    try {
      const int context = std::stoi(line.substr(0, tab));
      std::string page = line.substr(tab + 1);
      // getline leaves the '\r' of a CR LF line ending in place where files aren't translated on
      // reading; it would otherwise become part of the file name.
      if (!page.empty() && page.back() == '\r') page.pop_back();
      // A page is a plain name: nothing in the table may lead out of the folder.
      if (page.empty() || page.find_first_of("/\\.") != std::string::npos) continue;
      // emplace keeps an existing entry, so of two lines with the same number the first one
      // counts.
      FPageOfContext.emplace(context, std::move(page));
    } catch (const std::exception&) {
      // std::stoi throws for text that is no number and for one outside the range of int; either
      // way only this line is lost.
      continue;
    }
  }
}

std::string THelpPages::PageOf(int context) const {
  if (context == 0) context = 1;
  const auto found = FPageOfContext.find(context);
  return found != FPageOfContext.end() ? found->second : std::string(kContentsHelpPage);
}

fs::path THelpPages::FileOf(const std::string& page, const std::string& code) const {
  const std::string name = page + ".htm";
  const fs::path own = FRoot / Lower(code) / name;
  std::error_code error;
  // The overload with an error code returns false instead of throwing when the folder is missing
  // or can't be read. FileOf("index", "DE") thus tries de/index.htm and otherwise gives
  // en/index.htm, whose existence is left to the caller to check.
  if (fs::is_regular_file(own, error)) return own;
  return FRoot / kFallbackLanguage / name;
}

std::vector<int> THelpPages::Contexts() const {
  std::vector<int> contexts;
  contexts.reserve(FPageOfContext.size());
  // The map is ordered by key, so the contexts come out ascending and without duplicates.
  for (const auto& [context, page] : FPageOfContext) contexts.push_back(context);
  return contexts;
}

std::vector<THelpEntry> THelpPages::Contents(const std::string& code) const {
  std::vector<THelpEntry> entries;
  // The page is parsed as XML and must be well-formed: at the first error atEnd() turns true, and
  // the entries collected up to there are returned.
  QXmlStreamReader reader(ReadText(FileOf(kContentsHelpPage, code)));
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("li")) continue;
    // Only a link that is the first child element of the list item counts. When another element
    // comes first, such as a nested list, the outer loop reads on inside it and still finds the
    // items there.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("a")) continue;
    QString href = reader.attributes().value(QLatin1String("href")).toString();
    // Moves the reader past the link, so the href has to be fetched before. Markup inside the link
    // would be an error without IncludeChildElements; with it, its text joins the title.
    const QString title = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    // Keeps links to pages of the same folder only: a path or web address contains '/', and
    // "gas.htm#top" doesn't end in ".htm". The chop below then makes "gas" of "gas.htm".
    if (!href.endsWith(QLatin1String(".htm")) || href.contains(QLatin1Char('/'))) continue;
    href.chop(4);
    entries.push_back({href.toStdString(), title.toStdString()});
  }
  return entries;
}

std::vector<THelpEntry> THelpPages::Search(const std::string& words, const std::string& code) const {
  const QStringList wanted = QString::fromStdString(words).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                   Qt::SkipEmptyParts);
  std::vector<THelpEntry> hits;
  // Needed because all_of is true for an empty list, so a blank search would otherwise report
  // every page.
  if (wanted.isEmpty()) return hits;
  std::vector<THelpEntry> pages = Contents(code);
  // The model page is searched even if the contents don't link to it. Its empty title doesn't
  // matter, since hits take theirs from the page's own title element.
  pages.push_back({kModelHelpPage, {}});
  for (const THelpEntry& entry : pages) {
    const std::pair<QString, QString> page = TitleAndText(ReadText(FileOf(entry.Page, code)));
    const QString& text = page.second;
    // Words match as parts of longer ones, so "gas" also finds "Biogas". Each word may stand
    // anywhere in the page, in any order.
    const bool all = std::all_of(wanted.begin(), wanted.end(),
                                 [&text](const QString& word) { return text.contains(word, Qt::CaseInsensitive); });
    // A page linked twice in the contents, or the model page when it is linked there too, is
    // reported once, at its first place.
    const bool listed = std::any_of(hits.begin(), hits.end(), [&](const THelpEntry& hit) { return hit.Page == entry.Page; });
    if (all && !listed) hits.push_back({entry.Page, page.first.toStdString()});
  }
  return hits;
}

fs::path InstallHelpFolder() { return Q6().InstallDataDir() / "help"; }

std::string HelpLanguageCode() { return Lower(CurrentDataLanguageCode()); }

std::vector<std::pair<std::string, int>> ClassHelpContexts() {
  std::vector<std::pair<std::string, int>> table;
  table.reserve(kClassContexts.size());
  for (const TClassContext& entry : kClassContexts) table.emplace_back(entry.ClassName, entry.Context);
  return table;
}

void SetHelpContext(QWidget* widget, int context) {
  // Setting 0 isn't the same as setting nothing: the property is then valid, ends the search in
  // HelpContextOf, and PageOf turns the 0 into 1.
  if (widget) widget->setProperty(kContextProperty, context);
}

int HelpContextOf(const QWidget* widget) {
  // At each level the widget's own property is asked before its class, and the nearest level with
  // either one wins: a listed dialog class beats a context set on the dialog's parent. A null
  // widget skips the loop and gets the main window's context.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant own = w->property(kContextProperty);
    if (own.isValid()) return own.toInt();
    if (const int context = ContextOfClasses(*w)) return context;
  }
  return kMainWindowHelpContext;
}

}  // namespace lirvo
