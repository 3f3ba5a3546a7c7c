/*
 * Checks the text of the errors that stop the demand push on a number that is not finite. The
 * tests go from a single number as text, to a whole message with process name and numbers filled
 * into a German pattern, to the same message in English and French. They change the numeric locale
 * and the message language, and leave the former locale or German in place when done.
 */
#include "core/demand_errors.h"

#include "core/context.h"
#include "core/translate.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

namespace lirvo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DemandErrors, NumbersHaveSixDigitsAndAPointWhateverTheLocale) {
  struct TCase {
    double Value;
    const char* Text;
  };
  // The texts are those of printf's %g: 123456789 is rounded to six significant digits and needs
  // an exponent, while 100000 just fits without one.
  const TCase cases[] = {
      {1.5, "1.5"},      {-0.25, "-0.25"}, {123456789, "1.23457e+08"}, {1e20, "1e+20"}, {1e-7, "1e-07"},
      {100000, "100000"}, {0, "0"},       {kNaN, "nan"},               {kInf, "inf"}, {-kInf, "-inf"},
  };
  // A German numeric locale, where the machine has one, must not turn the point into a comma.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale returns null and changes nothing if the machine lacks this locale; the cases then
  // run under the current one. The old name is held as a string because a later setlocale call may
  // overwrite the buffer it came from.
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(DemandNumberText(c.Value), c.Text);
  }
  if (german) std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(DemandErrors, TheMessageNamesTheProcessAndTheNumbersInTheirPlaces) {
  struct TCase {
    EQ6Error Error;
    const char* Message;
  };
  // Numbers fill the %g places in their order and the name fills %s, whichever comes first. The
  // percent sign inside the name "100% Wind" is not read as a placeholder.
  const TCase cases[] = {
      {NonFiniteDemandError("Die Nachfrage %g an Prozess '%s' ist keine endliche Zahl", "Kessel", {kNaN}),
       "Q6: Nachfrageweitergabe angehalten: Die Nachfrage nan an Prozess 'Kessel' ist keine endliche Zahl"},
      {NonFiniteDemandError(
           "Prozess '%s' gibt %g über seine Reststoffzeile mit der Menge %g weiter, die keine endliche Zahl ist",
           "Werk", {2.5, -kInf}),
       "Q6: Nachfrageweitergabe angehalten: Prozess 'Werk' gibt 2.5 über seine Reststoffzeile mit der Menge -inf "
       "weiter, die keine endliche Zahl ist"},
      {NonFiniteDemandError("Der Umsatz von Prozess '%s' ist keine endliche Zahl", "100% Wind"),
       "Q6: Nachfrageweitergabe angehalten: Der Umsatz von Prozess '100% Wind' ist keine endliche Zahl"},
      // A placeholder without a value, and a lone percent sign, stay as they are.
      {NonFiniteDemandError("%g von %s bei 5%", "A"), "Q6: Nachfrageweitergabe angehalten: %g von A bei 5%"},
  };
  for (const TCase& c : cases) EXPECT_EQ(std::string(c.Error.what()), c.Message);
}

TEST(DemandErrors, TheMessageFollowsTheUserInterfaceLanguage) {
  namespace fs = std::filesystem;
  const char* data = std::getenv("LIRVO_DATA_DIR");
  const fs::path locale = data ? fs::path(data) / "locale" : fs::path();
  if (!data || !fs::exists(locale / "en" / "LC_MESSAGES" / "default.mo"))
    GTEST_SKIP() << "the program's catalogues are not built";
  TScopedContext ctx;
  // Builds the error anew on each call so that it picks up the language set just before, and
  // copies the text because the exception is a temporary.
  auto message = [] {
    return std::string(
        NonFiniteDemandError("Die Nachfrage %g an Prozess '%s' ist keine endliche Zahl", "Kessel", {kNaN}).what());
  };
  SetupTranslation(locale.string(), "en");
  const std::string english = message();
  SetupTranslation(locale.string(), "fr");
  const std::string french = message();
  // Set before the comparisons, so the last message is built in German and the language stays the
  // one the table above expects.
  SetupTranslation(locale.string(), "de");
  EXPECT_EQ(english, "Q6: Demand push stopped: the demand nan for process 'Kessel' is not a finite number");
  EXPECT_EQ(french,
            "Q6: Propagation de la demande arrêtée : la demande nan adressée au processus 'Kessel' n'est pas un "
            "nombre fini");
  EXPECT_EQ(message(),
            "Q6: Nachfrageweitergabe angehalten: Die Nachfrage nan an Prozess 'Kessel' ist keine endliche Zahl");
}

}  // namespace
}  // namespace lirvo
