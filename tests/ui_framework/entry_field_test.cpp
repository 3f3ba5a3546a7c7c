// The numeric entry fields: values held in the base unit and shown in the
// display unit, the user's decimal separator both ways, refused input that
// keeps the value, limits, the unit label and the right-click unit switch;
// the result label and the unit value of a window.
#include "ui/framework/controls/entry_field.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "ui/framework/controls/result_label.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"
#include "ui/framework/windows/child_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

/// A context with a headless user interface, the user's decimal separator
/// and 2 decimal places, and a mass family kg (base), t (0.001 per kg), g
/// (1000 per kg) showing g.
class EntryFieldTest : public ::testing::Test {
 protected:
  EntryFieldTest() : FInstalled(FUI) {
    Q6().Settings().SetNachKomma(2);
    Mass = std::make_unique<TPhysEinheit>("kg", "entry-field-test-mass", -1, Q6().NewGUID(), "");
    Mass->AddEntry("t", 0.001, Q6().NewGUID());
    Mass->AddEntry("g", 1000, Q6().NewGUID());
    Mass->SetInitialChoice(3);
    Single = std::make_unique<TPhysEinheit>("h", "entry-field-test-single", -1, Q6().NewGUID(), "");
  }
  ~EntryFieldTest() override {
    // The families save their choice into the context's settings: they go first.
    Single.reset();
    Mass.reset();
  }

  static void SetSeparator(char separator) { Q6().NumberLocale.DecimalSeparator = separator; }

  /// Replaces the field's text as the user would: select all, paste.
  static void Type(QLineEdit& field, const QString& text) {
    field.selectAll();
    if (text.isEmpty()) return QTest::keyClick(&field, Qt::Key_Delete);
    QApplication::clipboard()->setText(text);
    field.paste();
  }
  /// Replaces the field's text key by key: every step is an edit of its own.
  static void KeyIn(QLineEdit& field, const QString& text) {
    field.selectAll();
    QTest::keyClicks(&field, text);
  }
  static void Leave(QWidget& field) {
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&field, &leave);
  }

  TScopedContext FContext;
  THeadlessUI FUI;
  TScopedUserInterface FInstalled;
  std::unique_ptr<TPhysEinheit> Mass;
  std::unique_ptr<TPhysEinheit> Single;
};

// ---- What a field shows for a stored value --------------------------------------------------

struct TShowCase {
  const char* Name;
  bool WithUnit;  // the mass family in g (1000 per kg)
  double Sizing;
  bool Scientific;
  char Separator;
  double Stored;
  const char* Shown;
};

TEST_F(EntryFieldTest, ShowsTheStoredValueInTheDisplayUnit) {
  const TShowCase cases[] = {
      {"factor 1000", true, 1, true, '.', 0.002, "2"},
      {"no unit", false, 1, true, '.', 0.25, "250E-3"},
      {"sizing divides", false, 2, true, '.', 10, "5"},
      {"fixed under a comma", false, 1, false, ',', 1234.5, "1234,5"},
      {"fixed drops what rounds away", false, 1, false, ',', 0.00001, "0"},
      {"fixed keeps integer zeros", false, 1, false, ',', 1200, "1200"},
      {"fixed rounds to the decimals", false, 1, false, ',', 2.345678, "2,35"},
      {"fixed too long falls back", false, 1, false, '.', 1e20, "100E18"},
      {"scientific below one", false, 1, true, ',', 0.5, "500E-3"},
      {"scientific above 1000", false, 1, true, ',', 1234.5, "1,2345E3"},
      {"scientific with a point", false, 1, true, '.', 1234.5, "1.2345E3"},
      {"scientific negative", true, 1, true, '.', -0.0034, "-3.4"},
  };
  for (const TShowCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetSeparator(c.Separator);
    TQ6CustomEntryField field;
    if (c.WithUnit) field.SetEinheit(Mass.get());
    field.SetSizingValue(c.Sizing);
    field.SetScientific(c.Scientific);
    field.SetUValue(c.Stored);
    EXPECT_EQ(field.text().toStdString(), c.Shown);
    EXPECT_EQ(field.UValue(), c.Stored);  // showing never rounds what is held
    EXPECT_FALSE(field.Refused());
  }
}

TEST_F(EntryFieldTest, ScientificSwitchAndTheDecimalsOfTheSettings) {
  SetSeparator(',');
  TQ6CustomEntryField field;
  EXPECT_TRUE(field.Scientific());  // the default
  field.SetUValue(1.23456);
  EXPECT_EQ(field.text(), "1,23456");
  field.SetScientific(false);
  EXPECT_EQ(field.text(), "1,23");
  Q6().Settings().SetNachKomma(4);
  field.ShowValue();
  EXPECT_EQ(field.text(), "1,2346");
  field.SetUValue(0.5);
  EXPECT_EQ(field.text(), "0,5");
  field.SetScientific(true);
  EXPECT_EQ(field.text(), "500E-3");

  // A switch of notation shows the value held, in the unit's current entry.
  TQ6CustomEntryField mass;
  mass.SetEinheit(Mass.get());
  mass.SetUValue(0.002);
  Mass->SetNo(1);  // kg, chosen elsewhere
  mass.SetScientific(false);
  EXPECT_EQ(mass.text(), "0,002");  // kg, in the four decimals set above
  mass.SetScientific(true);
  EXPECT_EQ(mass.text(), "2E-3");
}

// ---- Reading a typed text ----------------------------------------------------------------------

TEST_F(EntryFieldTest, ATypedTextIsReadWithTheUsersSeparatorOnly) {
  struct TCase {
    char Separator;
    const char* Text;
    std::optional<double> Number;
  };
  const TCase cases[] = {
      {'.', "5", 5},        {'.', "+5", 5},         {'.', "-0.25", -0.25}, {'.', ".5", 0.5},
      {'.', "5.", 5},       {'.', "1e3", 1000},     {'.', "2E-3", 0.002},  {',', "2,5", 2.5},
      {',', ",5", 0.5},     {',', "1,5E+2", 150},   {'.', "", {}},         {'.', "-", {}},
      {'.', "2,5", {}},     {',', "2.5", {}},       {',', "1.234,5", {}},  {'.', "0x10", {}},
      {'.', "inf", {}},     {'.', "1e400", {}},     {'.', "1 000", {}},    {'.', "5kg", {}},
      {'.', "++5", {}},     {'.', "e5", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    SetSeparator(c.Separator);
    EXPECT_EQ(ParseFieldText(c.Text), c.Number);
  }
  // What more typing may complete is not yet wrong.
  SetSeparator(',');
  for (const char* text : {"", "-", "1,", "2E", "2E-", ",", "+"}) EXPECT_TRUE(IsNumberPrefix(text)) << text;
  for (const char* text : {"a", "1.", "1,,", "2E-3-", "1 2"}) EXPECT_FALSE(IsNumberPrefix(text)) << text;
}

// ---- What typing stores ----------------------------------------------------------------------

struct TTypeCase {
  const char* Name;
  bool WithUnit;
  double Sizing;
  char Separator;
  const char* Typed;
  double Stored;
};

TEST_F(EntryFieldTest, TypingStoresInTheBaseUnit) {
  const TTypeCase cases[] = {
      {"factor 1000", true, 1, '.', "5", 0.005},
      {"exactly what was typed", false, 1, '.', "0.123456789", 0.123456789},
      {"decimal comma", false, 1, ',', "1234,5", 1234.5},
      {"comma and exponent", false, 1, ',', "1,5E-3", 0.0015},
      {"sizing multiplies", false, 2, '.', "5", 10},
      {"blanks around", false, 1, '.', " 7 ", 7},
      {"negative with a unit", true, 1, '.', "-2", -0.002},
  };
  for (const TTypeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetSeparator(c.Separator);
    TQ6CustomEntryField field;
    if (c.WithUnit) field.SetEinheit(Mass.get());
    field.SetSizingValue(c.Sizing);
    QSignalSpy changes(&field, &TQ6CustomEntryField::OnChange);
    KeyIn(field, c.Typed);
    EXPECT_DOUBLE_EQ(field.UValue(), c.Stored);
    EXPECT_GE(changes.count(), 1);
    EXPECT_FALSE(field.Refused());
  }
}

TEST_F(EntryFieldTest, ShowingAValueEmitsNoChange) {
  TQ6CustomEntryField field;
  QSignalSpy changes(&field, &TQ6CustomEntryField::OnChange);
  field.SetEinheit(Mass.get());
  field.SetUValue(3);
  field.UpdateEntryField();
  EXPECT_EQ(changes.count(), 0);
}

// ---- Refused input ----------------------------------------------------------------------------

struct TRefusedCase {
  const char* Name;
  char Separator;
  const char* Typed;
  bool MarkedAtOnce;  // false: half a number, marked when the user leaves
};

TEST_F(EntryFieldTest, TextThatIsNoNumberIsRefusedAndTheValueStays) {
  const TRefusedCase cases[] = {
      {"letters", '.', "abc", true},
      {"two separators", ',', "1,2,3", true},
      {"a point under a comma", ',', "1.5", true},
      {"a double sign", '.', "--1", true},
      {"not a number", '.', "nan", true},
      {"beyond double", '.', "1E400", true},
      {"a blank inside", '.', "1 5", true},
      {"empty", '.', "", false},
      {"half an exponent", ',', "2E", false},
      {"a sign alone", '.', "-", false},
  };
  for (const TRefusedCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetSeparator(c.Separator);
    TQ6CustomEntryField field;
    field.SetEinheit(Mass.get());
    field.SetUValue(0.004);
    field.setToolTip("Masse");
    double model = 0.004;  // what a window would write on every change
    QObject::connect(&field, &TQ6CustomEntryField::OnChange, [&] { model = field.UValue(); });
    QSignalSpy changes(&field, &TQ6CustomEntryField::OnChange);
    QSignalSpy exits(&field, &TQ6CustomEntryField::OnExit);

    Type(field, c.Typed);
    EXPECT_EQ(field.Refused(), c.MarkedAtOnce);
    Leave(field);
    EXPECT_TRUE(field.Refused());
    EXPECT_TRUE(field.property("refused").toBool());
    EXPECT_TRUE(field.toolTip().endsWith("es gilt weiter 4.")) << field.toolTip().toStdString();
    EXPECT_FALSE(field.hasAcceptableInput());
    EXPECT_EQ(field.UValue(), 0.004);
    EXPECT_EQ(model, 0.004);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(exits.count(), 0);  // leaving with refused input writes nothing either
    EXPECT_EQ(field.text(), c.Typed);  // the user can mend the typo

    // The next valid input takes the value and clears the mark.
    Type(field, "6");
    EXPECT_FALSE(field.Refused());
    EXPECT_FALSE(field.property("refused").toBool());
    EXPECT_EQ(field.toolTip(), "Masse");
    EXPECT_DOUBLE_EQ(model, 0.006);
    Leave(field);
    EXPECT_EQ(exits.count(), 1);
  }
}

TEST_F(EntryFieldTest, ReturnMarksHalfANumber) {
  TQ6CustomEntryField field;
  KeyIn(field, "1E");
  EXPECT_FALSE(field.Refused());
  QTest::keyClick(&field, Qt::Key_Return);
  EXPECT_TRUE(field.Refused());
  field.SetUValue(2);  // a value shown by the window replaces the refused text
  EXPECT_FALSE(field.Refused());
  EXPECT_EQ(field.text(), "2");
}

TEST_F(EntryFieldTest, TheToolTipSaysWhatWasRefusedAndWhichValueStays) {
  TQ6CustomEntryField field;
  field.SetUValue(3);
  Type(field, "x");
  EXPECT_EQ(field.toolTip(),
            "Keine gültige Zahl. Der Wert darf nicht kleiner als 0 sein.\n"
            "Die Eingabe wurde nicht übernommen; es gilt weiter 3.");
  Type(field, "-1");
  EXPECT_EQ(field.toolTip(),
            "Der Wert darf nicht kleiner als 0 sein.\nDie Eingabe wurde nicht übernommen; es gilt weiter 3.");
}

// ---- An entry refused on the way: typed key by key ------------------------------------------

struct TWayCase {
  const char* Name;
  const char* Typed;  // key by key, as a user types
  const char* Why;    // the first line of the message
};

TEST_F(EntryFieldTest, AnEntryRefusedOnTheWayKeepsTheValueFromBeforeItAndSaysWhy) {
  // A gross efficiency as the design-data dialog has it: a fraction shown
  // in % (100 per unit), limited to 0..100 as a fraction, so 0..10000 in the field.
  TSimpleUnit percent("%", 100, Q6().NewGUID());
  const char* range = "Der Wert muss zwischen 0 und 10000 liegen.";
  const TWayCase cases[] = {
      {"above the limit, passing 2000", "20000", range},
      {"above the limit, passing 9999", "99999", range},
      {"beyond double, passing 10000", "1e400", "Keine gültige Zahl. Der Wert muss zwischen 0 und 10000 liegen."},
      {"letters", "abc", "Keine gültige Zahl. Der Wert muss zwischen 0 und 10000 liegen."},
      {"below the limit", "-5", range},
  };
  for (const TWayCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FUI.Clear();
    QWidget form;
    auto* field = new TQ6CustomEntryField(&form);
    field->SetLowRange(0);
    field->SetHighRange(100);
    field->SetEinheit(&percent);
    field->SetScientific(false);
    field->SetUValue(0.38);
    form.show();
    double model = 0.38;  // what a window following every change holds
    QObject::connect(field, &TQ6CustomEntryField::OnChange, [&] { model = field->UValue(); });
    QSignalSpy exits(field, &TQ6CustomEntryField::OnExit);

    KeyIn(*field, c.Typed);
    Leave(*field);
    QCoreApplication::sendPostedEvents();  // the message comes once the focus has moved

    EXPECT_TRUE(field->Refused());
    EXPECT_DOUBLE_EQ(field->UValue(), 0.38);
    EXPECT_DOUBLE_EQ(model, 0.38);
    EXPECT_EQ(exits.count(), 0);
    EXPECT_EQ(field->text(), c.Typed);  // the typo stays to be mended
    ASSERT_EQ(FUI.Texts().size(), 1u);
    EXPECT_EQ(FUI.Texts()[0], std::string(c.Why) + "\nDie Eingabe wurde nicht übernommen; es gilt weiter 38.");

    // Leaving again with the same text does not repeat the message; a value in range is taken.
    Leave(*field);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(FUI.Texts().size(), 1u);
    KeyIn(*field, "45");
    Leave(*field);
    EXPECT_DOUBLE_EQ(model, 0.45);
    EXPECT_EQ(exits.count(), 1);
  }
}

TEST_F(EntryFieldTest, ReturnOnARefusedEntryTellsAtOnceAndStaysInTheField) {
  QWidget form;
  auto* field = new TQ6SimpleField(&form);
  auto* label = new QLabel("&Faktor:", &form);
  label->setBuddy(field);
  field->SetRangeHi(10);
  field->SetValue(2);
  form.show();
  KeyIn(*field, "15");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(field, &enter);
  EXPECT_TRUE(enter.isAccepted());  // a dialog's OK does not hear of it
  ASSERT_EQ(FUI.Texts().size(), 1u);
  EXPECT_EQ(FUI.Texts()[0],
            "Faktor: Der Wert muss zwischen 0 und 10 liegen.\nDie Eingabe wurde nicht übernommen; es gilt weiter 2.");
  EXPECT_EQ(field->Value(), 2);
  // After a confirmed entry, a refused one falls back to it.
  KeyIn(*field, "7");
  QTest::keyClick(field, Qt::Key_Return);
  KeyIn(*field, "77");
  EXPECT_TRUE(field->Refused());
  EXPECT_EQ(field->Value(), 7);
}

TEST_F(EntryFieldTest, ADialogClosesWithOKOnlyWithoutRefusedEntries) {
  TDlgOKCancel dialog;
  auto* field = new TQ6CustomEntryField(&dialog);
  field->SetHighRange(100);
  field->SetUValue(5);
  dialog.show();
  QSignalSpy accepted(&dialog, &QDialog::accepted);

  KeyIn(*field, "500");
  QTest::mouseClick(dialog.BtnOK(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(accepted.count(), 0);
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(FUI.Texts().size(), 1u);  // one message, though the field lost the focus to OK as well
  EXPECT_EQ(FUI.Texts()[0],
            "Der Wert muss zwischen 0 und 100 liegen.\nDie Eingabe wurde nicht übernommen; es gilt weiter 5.");
  EXPECT_EQ(field->UValue(), 5);

  KeyIn(*field, "50");
  QTest::mouseClick(dialog.BtnOK(), Qt::LeftButton);
  EXPECT_EQ(accepted.count(), 1);
  EXPECT_EQ(field->UValue(), 50);
}

// ---- Limits -----------------------------------------------------------------------------------

TEST_F(EntryFieldTest, NegativeInputNeedsAUnitWithAFactorOrALowLimit) {
  TQ6CustomEntryField plain;
  Type(plain, "-1");
  EXPECT_TRUE(plain.Refused());
  EXPECT_EQ(plain.UValue(), 0);

  TQ6CustomEntryField withUnit;
  withUnit.SetEinheit(Mass.get());  // g: 1000 per kg
  Type(withUnit, "-1");
  EXPECT_FALSE(withUnit.Refused());
  EXPECT_DOUBLE_EQ(withUnit.UValue(), -0.001);

  TQ6CustomEntryField limited;
  limited.SetLowRange(-5);
  Type(limited, "-5");
  EXPECT_DOUBLE_EQ(limited.UValue(), -5);
  Leave(limited);
  Type(limited, "-5.5");
  EXPECT_TRUE(limited.Refused());
  EXPECT_DOUBLE_EQ(limited.UValue(), -5);
}

TEST_F(EntryFieldTest, LimitsInTheBaseUnitFollowTheDisplayUnit) {
  TQ6CustomEntryField field;
  field.SetEinheit(Mass.get());
  field.SetLowRange(0);
  field.SetHighRange(0.01);  // 10 g
  struct TStep {
    const char* Typed;
    bool Refused;
    double Stored;
  };
  for (const TStep& step : {TStep{"10", false, 0.01}, TStep{"11", true, 0.01}, TStep{"0", false, 0},
                            TStep{"-1", true, 0}, TStep{"9.5", false, 0.0095}}) {
    SCOPED_TRACE(step.Typed);
    Type(field, step.Typed);
    EXPECT_EQ(field.Refused(), step.Refused);
    EXPECT_DOUBLE_EQ(field.UValue(), step.Stored);
    Leave(field);  // each entry is finished before the next
  }
  Type(field, "11");
  EXPECT_TRUE(field.toolTip().startsWith("Der Wert muss zwischen 0 und 10 liegen.")) << field.toolTip().toStdString();

  field.ChooseUnitAlternative(1);  // kg: the same limit reads 0.01
  Type(field, "0.011");
  EXPECT_TRUE(field.Refused());
  Type(field, "0.01");
  EXPECT_FALSE(field.Refused());
  EXPECT_DOUBLE_EQ(field.UValue(), 0.01);
}

TEST_F(EntryFieldTest, TheLimitsNamedAreTextsTheFieldTakesAndWhatItStoresStaysWithinThem) {
  // Limits that the field's two decimals cannot show are named with the
  // decimals they need, or where no text the field holds is the limit, by
  // the nearest text inside. Typed as named, they are taken, and the value
  // stored stays within the limits as set in the base unit (those the model
  // checks), also where turning the typed text into the base unit rounds
  // beyond them.
  SetSeparator('.');
  TSimpleUnit percent("%", 100, Q6().NewGUID());
  TSimpleUnit micro("ppm", 1e-6, Q6().NewGUID());
  struct TCase {
    const char* Name;
    TSimpleUnit* Unit;
    double Sizing;
    double Low;
    double High;
    const char* Range;  ///< the sentence, where it is known by hand
  };
  const TCase cases[] = {
      {"a millionth in per cent", &percent, 1, 1e-6, 1000, "Der Wert muss zwischen 0.0001 und 100000 liegen."},
      {"sized by a heating-value factor", &percent, 0.96, 1e-6, 1000, nullptr},
      {"0.001 ppm is a rounding step above 1000", &micro, 1, 0, 1000, "Der Wert muss zwischen 0 und 0.001 liegen."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QWidget form;
    auto* field = new TQ6CustomEntryField(&form);
    field->SetLowRange(c.Low);
    field->SetHighRange(c.High);
    field->SetEinheit(c.Unit);
    field->SetScientific(false);
    if (c.Sizing != 1) field->SetSizingValue(c.Sizing);
    field->SetUValue(c.High / 2);
    Type(*field, "-1");
    ASSERT_TRUE(field->Refused());
    const QString range = field->toolTip().section(QLatin1Char('\n'), 0, 0);
    if (c.Range) {
      EXPECT_EQ(range, QString::fromUtf8(c.Range));
    }
    const QRegularExpressionMatch limits =
        QRegularExpression(QStringLiteral("zwischen (\\S+) und (\\S+) liegen")).match(range);
    ASSERT_TRUE(limits.hasMatch()) << range.toStdString();
    for (const double limit : {c.Low, c.High}) {
      const QString typed = limits.captured(limit == c.Low ? 1 : 2);
      SCOPED_TRACE(typed.toStdString());
      EXPECT_LE(typed.size(), field->maxLength());
      Type(*field, typed);
      EXPECT_FALSE(field->Refused());
      EXPECT_GE(field->UValue(), c.Low);
      EXPECT_LE(field->UValue(), c.High);
      EXPECT_NEAR(field->UValue(), limit, std::fabs(limit) * 1e-6);
    }
  }
}

TEST_F(EntryFieldTest, AFieldThatTakesZeroBesidesItsLimitsSaysSo) {
  // An efficiency: 0 stands for one not entered yet, any other value lies
  // within the limits.
  SetSeparator('.');
  TSimpleUnit percent("%", 100, Q6().NewGUID());
  QWidget form;
  auto* field = new TQ6CustomEntryField(&form);
  field->SetLowRange(1e-6);
  field->SetHighRange(1000);
  field->SetEinheit(&percent);
  field->SetScientific(false);
  field->SetZeroTaken(true);
  field->SetUValue(0.38);
  const char* range = "Der Wert muss 0 sein oder zwischen 0.0001 und 100000 liegen.";
  for (const char* typed : {"0.00000001", "-1", "100001"}) {
    SCOPED_TRACE(typed);
    Type(*field, typed);
    EXPECT_TRUE(field->Refused());
    EXPECT_EQ(field->toolTip().section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(range));
    EXPECT_DOUBLE_EQ(field->UValue(), 0.38);
  }
  Type(*field, "0");
  EXPECT_FALSE(field->Refused());
  EXPECT_EQ(field->UValue(), 0);
}

TEST_F(EntryFieldTest, AHighLimitAbove1e5SwitchesToScientific) {
  TQ6CustomEntryField field;
  field.SetScientific(false);
  field.SetHighRange(1e5);
  EXPECT_FALSE(field.Scientific());
  field.SetHighRange(100.0001e3);
  EXPECT_TRUE(field.Scientific());

  TQ6CustomEntryField withUnit;
  withUnit.SetScientific(false);
  withUnit.SetEinheit(Mass.get());  // the default limit 1e100, scaled
  EXPECT_TRUE(withUnit.Scientific());
}

// ---- Heating-value colour ---------------------------------------------------------------------

TEST_F(EntryFieldTest, ASizingValuePaintsTheFieldInTheHeatingValueColour) {
  Q6().Settings().SetHhvColor(0x00FF80);  // $BBGGRR: red 0x80, green 0xFF, blue 0
  TQ6CustomEntryField field;
  EXPECT_TRUE(field.styleSheet().isEmpty());
  field.SetSizingValue(2);
  EXPECT_TRUE(field.styleSheet().contains("#80ff00")) << field.styleSheet().toStdString();
  Type(field, "x");  // a refusal shows over the colour ...
  EXPECT_TRUE(field.styleSheet().contains("#c00000"));
  Type(field, "1");  // ... and gives it back
  EXPECT_TRUE(field.styleSheet().contains("#80ff00"));
  field.SetSizingValue(1);
  EXPECT_TRUE(field.styleSheet().isEmpty());
  EXPECT_THROW(field.SetSizingValue(0), EQ6InternalError);
}

// ---- Unit label -------------------------------------------------------------------------------

TEST_F(EntryFieldTest, TheUnitLabelNamesTheUnitBesideTheField) {
  QWidget form;
  auto* field = new TQ6CustomEntryField(&form);
  field->setGeometry(10, 20, 94, 21);
  EXPECT_EQ(field->ULabel(), nullptr);  // no unit, no label
  field->SetEinheit(Mass.get());
  ASSERT_NE(field->ULabel(), nullptr);
  EXPECT_EQ(field->ULabel()->text(), "g");
  EXPECT_EQ(field->ULabel()->parentWidget(), &form);
  EXPECT_EQ(field->ULabel()->pos(), QPoint(10 + 94 + 4, 24));
  field->SetExtension("/a");
  EXPECT_EQ(field->ULabel()->text(), "g /a");

  form.show();
  EXPECT_TRUE(field->ULabel()->isVisible());
  field->move(30, 40);
  EXPECT_EQ(field->ULabel()->pos(), QPoint(30 + 94 + 4, 44));
  field->hide();
  EXPECT_FALSE(field->ULabel()->isVisible());
  field->show();
  EXPECT_TRUE(field->ULabel()->isVisible());

  EXPECT_THROW(field->SetULabel(new TQ6UnitLabel(&form)), EQ6InternalError);
  QPointer<TQ6UnitLabel> own = field->ULabel();
  delete field;
  EXPECT_TRUE(own.isNull());  // the field's own label goes with it
}

TEST_F(EntryFieldTest, AFieldTakesALabelPlacedByTheWindow) {
  QWidget form;
  TQ6UnitLabel label(&form);
  EXPECT_EQ(label.text(), "[-]");
  auto* field = new TQ6CustomEntryField(&form);
  field->SetULabel(&label);
  field->SetEinheit(Mass.get());
  EXPECT_EQ(field->ULabel(), &label);
  EXPECT_EQ(label.text(), "g");
  delete field;
  EXPECT_EQ(label.text(), "g");  // borrowed: it stays

  TQ6CustomEntryField noLabel(&form);
  noLabel.SetHasLabel(false);
  noLabel.SetEinheit(Mass.get());
  EXPECT_EQ(noLabel.ULabel(), nullptr);
  EXPECT_EQ(noLabel.UnitText(), "g");
}

// ---- Right click: the unit's alternatives ---------------------------------------------------

/// Right-clicks `field`; `choose` picks an action of the menu (or none).
void RightClick(TQ6CustomEntryField& field, const std::function<QAction*(QMenu&)>& choose, int* shown = nullptr) {
  const TUnitMenuRunner previous = TQ6CustomEntryField::SetUnitMenuRunner([&](QMenu& menu, const QPoint&) {
    if (shown) ++*shown;
    return choose(menu);
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&field, &event);
  TQ6CustomEntryField::SetUnitMenuRunner(previous);
}

std::vector<QAction*> Choices(QMenu& menu) {
  std::vector<QAction*> choices;
  for (QAction* action : menu.actions())
    if (action->isCheckable()) choices.push_back(action);
  return choices;
}

TEST_F(EntryFieldTest, TheUnitMenuListsTheValueInEveryAlternative) {
  SetSeparator(',');
  TQ6CustomEntryField field;
  field.SetEinheit(Mass.get());
  field.SetUValue(0.002);
  const std::unique_ptr<QMenu> menu = field.MakeUnitMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "Ändere Einheit");
  EXPECT_EQ(menu->actions().front()->text(), "Ändere Einheit: Neuer Wert");
  std::vector<std::string> texts;
  std::vector<int> numbers;
  int checked = 0;
  for (QAction* action : Choices(*menu)) {
    texts.push_back(action->text().toStdString());
    numbers.push_back(action->data().toInt());
    if (action->isChecked()) checked = action->data().toInt();
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"2,000000000E-3 kg", "2,000000000E-6 t", "2,000000000000 g"}));
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(checked, 3);
}

TEST_F(EntryFieldTest, ChoosingAnAlternativeSwitchesTheUnitProgramWide) {
  QWidget form;
  auto* field = new TQ6CustomEntryField(&form);
  auto* sibling = new TQ6CustomEntryField(&form);  // another window's field on the same unit
  field->SetEinheit(Mass.get());
  sibling->SetEinheit(Mass.get());
  field->SetUValue(0.002);
  sibling->SetUValue(3);
  QSignalSpy changes(field, &TQ6CustomEntryField::OnChange);

  RightClick(*field, [](QMenu& menu) { return Choices(menu).at(1); });  // t
  EXPECT_EQ(Mass->No(), 2);
  ASSERT_EQ(FUI.ChangedUnits().size(), 1u);
  EXPECT_EQ(FUI.ChangedUnits().front(), Mass.get());
  EXPECT_EQ(field->text(), "2E-6");
  EXPECT_EQ(field->ULabel()->text(), "t");
  EXPECT_EQ(field->UValue(), 0.002);
  EXPECT_EQ(changes.count(), 0);  // the value did not change

  // The broadcast reaches the sibling through its window.
  EXPECT_EQ(sibling->text(), "3E3");
  sibling->RefreshUnit(Mass.get());
  EXPECT_EQ(sibling->text(), "3E-3");
  EXPECT_EQ(sibling->ULabel()->text(), "t");

  // Cancelling the menu changes nothing.
  RightClick(*field, [](QMenu&) { return nullptr; });
  EXPECT_EQ(Mass->No(), 2);
  EXPECT_EQ(FUI.ChangedUnits().size(), 1u);
}

TEST_F(EntryFieldTest, RightClickOnASingleAlternativeDoesNothing) {
  TQ6CustomEntryField field;
  field.SetEinheit(Single.get());
  field.SetUValue(8);
  int shown = 0;
  RightClick(field, [](QMenu& menu) { return menu.actions().value(0); }, &shown);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(field.MakeUnitMenu(), nullptr);
  EXPECT_TRUE(FUI.ChangedUnits().empty());
  EXPECT_EQ(field.text(), "8");
}

TEST_F(EntryFieldTest, ARefreshForAnotherUnitKeepsWhatIsBeingTyped) {
  TQ6CustomEntryField field;
  field.SetEinheit(Mass.get());
  Type(field, "12");
  Type(field, "1E");  // half typed
  field.RefreshUnit(Single.get());
  EXPECT_EQ(field.text(), "1E");
  field.RefreshUnit(nullptr);  // any unit: shows again
  EXPECT_EQ(field.text(), "12");
}

// ---- The plain number field -----------------------------------------------------------------

TEST_F(EntryFieldTest, TheSimpleFieldShowsFiveDecimalsInTenCharacters) {
  SetSeparator(',');
  TQ6SimpleField field;
  EXPECT_FALSE(field.Scientific());
  EXPECT_EQ(field.maxLength(), 10);
  field.SetValue(1.2345678);
  EXPECT_EQ(field.text(), "1,23457");
  field.SetValue(123456789.5);  // 15 characters fixed: engineering instead
  EXPECT_EQ(field.text(), "123,4568E6");
  field.SetScientific(true);
  field.SetValue(0.5);
  EXPECT_EQ(field.text(), "500E-3");

  QSignalSpy changes(&field, &TQ6SimpleField::OnChange);
  Type(field, "2,5");
  EXPECT_EQ(field.Value(), 2.5);
  Leave(field);
  Type(field, "-1");  // lower limit 0
  EXPECT_TRUE(field.Refused());
  EXPECT_EQ(field.Value(), 2.5);
  field.SetRangeLo(-10);
  field.SetRangeHi(10);
  Type(field, "-1");
  EXPECT_EQ(field.Value(), -1);
  Leave(field);
  changes.clear();
  Type(field, "11");
  EXPECT_EQ(field.Value(), -1);
  EXPECT_EQ(changes.count(), 0);
}

// A minus sign needs a character beyond the digits: the figure gives up a
// digit for it and keeps its exponent, whole and read back as the value.
TEST_F(EntryFieldTest, ANegativeFigureKeepsItsExponentWithinItsLength) {
  struct TCase {
    double Value;
    bool Scientific;
    int MaxLength;
    const char* Shown;
  };
  const TCase cases[] = {
      {9645.322951, true, 12, "9.64532295E3"},    {-96453.22951, true, 12, "-96.45323E3"},
      {-0.001234567891, true, 12, "-1.234568E-3"}, {-123456789.5, false, 10, "-123.457E6"},
      {-0.5, true, 12, "-500E-3"},
  };
  SetSeparator('.');
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shown);
    TFieldFormat format;
    format.Scientific = c.Scientific;
    format.MaxLength = c.MaxLength;
    const QString shown = FieldText(c.Value, format);
    EXPECT_EQ(shown.toStdString(), c.Shown);
    const std::optional<double> read = ParseFieldText(shown);
    ASSERT_TRUE(read.has_value());
    EXPECT_NEAR(*read, c.Value, 1e-5 * std::fabs(c.Value));
  }
}

// ---- Result label and the unit value of a window --------------------------------------------

TEST_F(EntryFieldTest, TheResultLabelShowsItsValueInItsCharacterBudget) {
  struct TCase {
    int Decimals;
    char Separator;
    double Value;
    const char* Shown;
  };
  const TCase cases[] = {
      {10, '.', 1234.5, "1.23450 E3"}, {10, ',', 1234.5, "1,23450 E3"}, {10, '.', 0.5, "500.00 E-3"},
      {10, '.', 2, "2.00000000"},     {6, '.', 1234.5, "1.2 E3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shown);
    SetSeparator(c.Separator);
    TQ6ResultLabel label;
    EXPECT_EQ(label.Decimals(), 10);
    label.SetDecimals(c.Decimals);
    label.SetValue(c.Value);
    EXPECT_EQ(label.text().toStdString(), c.Shown);
  }
  TQ6ResultLabel label;
  EXPECT_THROW(label.SetDecimals(128), EQ6InternalError);
  EXPECT_THROW(label.SetDecimals(0), EQ6InternalError);
  EXPECT_EQ(label.Decimals(), 10);
}

TEST_F(EntryFieldTest, AWindowShowsAUnitValueWithItsUnitName) {
  TQ6ResultLabel value;
  QLabel unit;
  TQ6Window::ShowUnitValue(value, &unit, "/a", *Mass, 0.002);  // in g
  EXPECT_DOUBLE_EQ(value.Value(), 2);
  EXPECT_EQ(value.text(), "2.00000000");
  EXPECT_EQ(unit.text(), "g/a");
  TQ6Window::ShowUnitValue(value, nullptr, "", *Single, 5);
  EXPECT_EQ(value.Value(), 5);
  EXPECT_EQ(unit.text(), "g/a");
}

}  // namespace
}  // namespace lirvo
