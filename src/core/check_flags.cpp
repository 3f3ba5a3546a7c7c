#include "core/check_flags.h"

#include "core/html_writer.h"
#include "core/translate.h"

#include <array>

namespace lirvo {

namespace {

struct TFlagText {
  TCheckFlag flag;
  const char* text;  // German source text, translated when shown
  bool englishOnly;
};

// In the order the findings are listed.
constexpr std::array<TFlagText, 27> kFlagTexts = {{
    {TCheckFlag::MissingProduct, "Fehlendes Produkt", false},
    {TCheckFlag::MissingProcess, "Fehlender Prozess", false},
    {TCheckFlag::WrongOption, "Falsche Option", false},
    {TCheckFlag::MissingProduction, "Fehlende Erzeugung", false},
    {TCheckFlag::FaultyMixer, "Fehlerhafter Mixer", false},
    {TCheckFlag::WrongSorbent, "Kein oder falsches Sorbens", false},
    {TCheckFlag::WrongStoichiometry, "Falsche Stoechiometrie", false},
    {TCheckFlag::PointsToItself, "Zeigt auf sich selbst", false},
    {TCheckFlag::InputDiffersFromSupplier, "Eingangsprodukt stimmt nicht mit Lieferant überein", false},
    {TCheckFlag::WrongEfficiency, "Falscher Wirkungsgrad", false},
    {TCheckFlag::MissingResource, "Fehlende Ressource", false},
    {TCheckFlag::MissingLength, "Keine Längenangabe", false},
    {TCheckFlag::NoTransportSystem, "Kein Transportsystem", false},
    {TCheckFlag::MissingLocation, "Fehlender Ortsbezug", false},
    {TCheckFlag::MissingCategory, "Fehlende Kategorie", false},
    {TCheckFlag::WrongFlueGasEnergyLink, "Falsche Energieverknüpfung für Rauchgasbehandlung", false},
    {TCheckFlag::MissingStatisticalGroup, "Fehlende statistische Gruppierung", false},
    {TCheckFlag::MissingEnglishComment, "Fehlender englischer Kommentar", true},
    {TCheckFlag::MissingEnglishName, "Fehlender englischer Name", true},
    {TCheckFlag::MissingOwner, "Fehlender oder unbekannter Besitzer", false},
    {TCheckFlag::MissingSource, "Fehlende oder unbekannte Quelle", false},
    {TCheckFlag::WrongAllocationRule, "Falsche Zuordnung der Allokationsvorschrift", false},
    {TCheckFlag::FaultyOutput, "Fehlerhaft definierter Output", false},
    {TCheckFlag::UnknownFuelSource, "Unbekannte Treibstoffquelle", false},
    {TCheckFlag::WrongDrivingModeCount, "Fehlherhafte Anzahl Fahrmodi", false},
    {TCheckFlag::UnknownNaceCode, "Unbekannter Nace Code", false},
    {TCheckFlag::Repaired, "Behoben", false},
}};

}  // namespace

std::vector<std::string> CheckErrorTexts(TCheckFlags flags, bool withEnglish) {
  std::vector<std::string> texts;
  for (const auto& entry : kFlagTexts) {
    if (!HasFlag(flags, entry.flag)) continue;
    if (entry.englishOnly && !withEnglish) continue;
    texts.push_back(Tr(entry.text));
  }
  return texts;
}

void WriteCheckErrorsHtml(TCheckFlags flags, TQ6CustomHtmlWriter& writer, bool withEnglish) {
  for (const auto& text : CheckErrorTexts(flags, withEnglish)) writer.WriteTextHtmlCr(THtmlStyle::hstNone, text);
}

std::string CheckErrorsText(TCheckFlags flags, bool withEnglish) {
  std::string result;
  bool first = true;
  for (const auto& text : CheckErrorTexts(flags, withEnglish)) {
    if (!first) result += "\r\n";
    result += text;
    first = false;
  }
  return result;
}

}  // namespace lirvo
