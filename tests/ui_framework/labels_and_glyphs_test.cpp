// Chemical formulas split into the pieces they are drawn in, the label that
// draws them, the program's glyphs and pictures of the model as images; and
// a screenshot of the fields and labels on a small form.
#include "ui/framework/controls/chem_label.h"

#include "core/bitmap.h"
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/settings.h"
#include "core/units.h"
#include "processes/energy_conversion.h"
#include "processes/vehicle.h"
#include "project/em_scenario.h"
#include "project/generic_scenario.h"
#include "refdata/factor_sets.h"
#include "refdata/location_links.h"
#include "refdata/references.h"
#include "shell_test_support.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/glyphs.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/controls/result_label.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/windows/child_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace lirvo {
namespace {

/// The pieces in a short notation: "_4" a subscript, "^-" a charge, others as they are.
std::vector<std::string> Notation(const QString& formula) {
  std::vector<std::string> out;
  for (const TChemPiece& piece : SplitChemText(formula)) {
    const std::string text = piece.Text.toStdString();
    // There is no default branch: a new kind needs a case and a mark of its own here, or its
    // pieces would be missing from the result.
    switch (piece.Kind) {
      case TChemPieceKind::Normal: out.push_back(text); break;
      case TChemPieceKind::Subscript: out.push_back("_" + text); break;
      case TChemPieceKind::Charge: out.push_back("^" + text); break;
    }
  }
  return out;
}

TEST(ChemText, SplitsAFormulaIntoItsPieces) {
  struct TCase {
    const char* Formula;
    std::vector<std::string> Pieces;
  };
  // Digits right behind a letter or a closing bracket are a count, and a run such as the 10 in
  // C10H8 stays one piece. In "SO4 2-" the 4 is a count, the 2 behind the blank is normal, and the
  // minus behind it is a charge. A sign at the start, as in "-5", is normal text.
  const TCase cases[] = {
      {"H2O", {"H", "_2", "O"}},
      {"SO4 2-", {"SO", "_4", " ", "2", "^-"}},
      {"CO2", {"CO", "_2"}},
      {"Ca(OH)2", {"Ca", "(", "OH", ")", "_2"}},
      {"Fe3+", {"Fe", "_3", "^+"}},
      {"NH4+", {"NH", "_4", "^+"}},
      {"SO4--", {"SO", "_4", "^-", "^-"}},
      {"2 H2", {"2", " ", "H", "_2"}},
      {"PM2.5", {"PM", "_2", ".", "5"}},
      {"CO2, NOx", {"CO", "_2", ",", " ", "NOx"}},
      {"C10H8", {"C", "_10", "H", "_8"}},
      {"-5", {"-", "5"}},
      {"H2/O2", {"H", "_2", "/", "O", "_2"}},
      {"", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Formula);
    EXPECT_EQ(Notation(QString::fromUtf8(c.Formula)), c.Pieces);
  }
}

TEST(ChemText, TheLabelDrawsCountsAndChargesSmaller) {
  QFont font;
  // A size in pixels keeps the measurements independent of the screen's resolution.
  font.setPixelSize(20);
  TQ6ChemLabel formula("SO4 2-");
  formula.setFont(font);
  QLabel plain("SO4 2-");
  plain.setFont(font);
  const QFontMetrics metrics(font);
  // The 4 and the minus sign are drawn small; a subscript reaches below the line.
  EXPECT_LT(formula.sizeHint().width(), metrics.horizontalAdvance("SO4 2-") + formula.contentsMargins().left() +
                                           formula.contentsMargins().right());
  // The lower bound is the text without the two small pieces, all at full size. The 4 and the
  // minus must therefore add some width, though less than they would as plain text.
  EXPECT_GT(formula.sizeHint().width(), metrics.horizontalAdvance("SO 2"));
  EXPECT_GE(formula.sizeHint().height(), metrics.height());

  // Drawn in its pen colour from the left, nothing beyond the width it needs.
  formula.resize(formula.sizeHint() + QSize(40, 0));
  // The label is 40 pixels wider than it needs to be, which leaves an empty strip at the right
  // where stray drawing would show.
  const QImage picture = formula.grab().toImage();
  // The top right corner lies in the spare strip, so it gives the background colour to compare
  // with.
  const QColor background = picture.pixelColor(picture.width() - 1, 0);
  // Stays -1 if nothing is drawn, which the first check below rejects. A pixel that differs at all
  // from the background counts as ink, soft edges included.
  int rightmostInk = -1;
  for (int x = 0; x < picture.width(); ++x)
    for (int y = 0; y < picture.height(); ++y)
      if (picture.pixelColor(x, y) != background) rightmostInk = std::max(rightmostInk, x);
  EXPECT_GT(rightmostInk, 0);
  EXPECT_LE(rightmostInk, formula.sizeHint().width());
}

// ---- Glyphs -----------------------------------------------------------------------------------

TEST(Glyphs, EveryNumberHasItsOwnGlyph) {
  // Holds Qt's cache keys, which differ between separately made images and are shared by copies of
  // one image.
  std::set<qint64> seen;
  for (int number = 1; number <= glyph::kProcess; ++number) {
    SCOPED_TRACE(number);
    const QImage glyph = GlyphFor(number);
    ASSERT_FALSE(glyph.isNull());
    const bool treeLink = number == glyph::kPlus || number == glyph::kMinus;
    EXPECT_EQ(glyph.size(), treeLink ? QSize(9, 9) : QSize(24, 24));
    // insert() reports false for a key already in the set, that is, when two numbers share one
    // image object.
    EXPECT_TRUE(seen.insert(glyph.cacheKey()).second);
    EXPECT_EQ(GlyphFor(number), glyph);  // made once and shared
  }
  // Distinct pictures, not only distinct objects.
  for (int a = 1; a <= glyph::kProcess; ++a)
    for (int b = a + 1; b <= glyph::kProcess; ++b) EXPECT_NE(GlyphFor(a), GlyphFor(b)) << a << " and " << b;
  // The two numbers just outside the range, 0 and kProcess + 1, give a null image instead of
  // failing.
  EXPECT_EQ(GlyphFor(0).isNull(), true);
  EXPECT_EQ(GlyphFor(glyph::kProcess + 1).isNull(), true);
  // Transparent around the figure (a corner), coloured inside.
  EXPECT_EQ(qAlpha(GlyphFor(glyph::kOwner).pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(GlyphFor(glyph::kOwner).pixel(12, 6)), 255);
  // The tree links differ in their bar only.
  EXPECT_EQ(GlyphFor(glyph::kPlus).pixelColor(4, 2), QColor(Qt::black));
  // In a 9 by 9 picture column 4 is the middle and row 2 lies above the horizontal bar, so this
  // pixel is black in the plus and white in the minus.
  EXPECT_EQ(GlyphFor(glyph::kMinus).pixelColor(4, 2), QColor(Qt::white));
}

TEST(Glyphs, HtmlPagesNameThemByFileName) {
  TScopedContext context;
  EXPECT_EQ(GlyphForHtmlName("plus.bmp"), GlyphFor(glyph::kPlus));
  // Written in capitals to show that the case of the file name is ignored.
  EXPECT_EQ(GlyphForHtmlName("MINUS.BMP"), GlyphFor(glyph::kMinus));
  // The file name is built from the description of the reference type, so the test follows that
  // text instead of repeating it.
  const QString pdf = QString::fromStdString(RefTypeDescription(TRefType::rtPdfFile)) + ".bmp";
  // Glyphs of reference types follow each other in the order of the enum, so the type's value is
  // added to the first number.
  EXPECT_EQ(GlyphForHtmlName(pdf), GlyphFor(glyph::kFirstRefType + static_cast<int>(TRefType::rtPdfFile)));
  const QString project = QString::fromStdString(RefTypeDescription(TRefType::rtProject)) + ".bmp";
  EXPECT_EQ(GlyphForHtmlName(project), GlyphFor(glyph::kLastRefType));
  // A products glyph exists, but it has no file name for pages, so the answer is a null image.
  EXPECT_TRUE(GlyphForHtmlName("products.bmp").isNull());

  // A window answers its pages' pictures with them.
  TQ6Window window;
  // The window's answer must agree with GlyphForHtmlName, because report pages get their pictures
  // through the window.
  EXPECT_EQ(window.GetHtmlImage("plus.bmp"), GlyphFor(glyph::kPlus));
  EXPECT_EQ(window.GetHtmlImage(pdf), GlyphForHtmlName(pdf));
}

TEST(Glyphs, AnObjectOfAClassWithAGlyphShowsItInLists) {
  TScopedContext context;
  const auto same = [](const QPixmap& shown, int number) {
    // QImage calls images of different formats unequal, and a pixmap may come back in another
    // format than it was made from. Both sides are therefore converted to ARGB32 first.
    const QImage a = shown.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage b = GlyphFor(number).convertToFormat(QImage::Format_ARGB32);
    return a == b;
  };
  TReference pdf;
  pdf.SetRefType(TRefType::rtPdfFile);
  TReference project;
  project.SetRefType(TRefType::rtProject);
  TQ6Owner owner;
  EXPECT_TRUE(same(ObjectGlyph(pdf), glyph::kFirstRefType + static_cast<int>(TRefType::rtPdfFile)));
  EXPECT_TRUE(same(ObjectGlyph(project), glyph::kLastRefType));
  EXPECT_TRUE(same(ObjectGlyph(owner), glyph::kOwner));
  // The counter-check: the comparison can also fail, so the matches above mean something.
  EXPECT_FALSE(same(ObjectGlyph(pdf), glyph::kLastRefType));
}

TEST(Glyphs, EveryProcessOfTheBundledProjectShowsTheGlyphOfItsKind) {
  shelltest::TStartedShell shell("de_DE.UTF-8", {});
  ASSERT_TRUE(shell.Form->OpenProject(shelltest::BundledProject().string()));
  TLirvoCollection& processes = *Q6().ProjectCollections.Get(TCollectionSlot::Processes);
  ASSERT_GT(processes.Count(), 10);
  std::set<qint64> kinds;
  for (int i = 0; i < processes.Count(); ++i) {
    const TLirvoRootObject& process = *processes.Object(i);
    SCOPED_TRACE(process.GetName());
    // Painted on a white row as a list paints it: the figure in colour, the
    // row showing through around it; never a dark square.
    QImage row(kGlyphSize, kGlyphSize, QImage::Format_RGB32);
    // The row has no alpha channel and starts white, so what stays white is what the glyph lets
    // through.
    row.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so the row can be read right after
    // it.
    QPainter(&row).drawPixmap(0, 0, ObjectGlyph(process));
    // Each pixel falls into exactly one group: dark below lightness 40, pure white, or ink for the
    // rest.
    int dark = 0, white = 0, ink = 0;
    for (int y = 0; y < kGlyphSize; ++y)
      for (int x = 0; x < kGlyphSize; ++x) {
        const QColor c = row.pixelColor(x, y);
        if (c.lightness() < 40) ++dark;
        if (c == QColor(Qt::white)) ++white;
        if (c != QColor(Qt::white) && c.lightness() >= 40) ++ink;
      }
    // A glyph whose transparency was lost would fill the square with black; up to a quarter of
    // dark pixels is allowed for outlines.
    EXPECT_LT(dark, kGlyphSize * kGlyphSize / 4);
    EXPECT_GT(white, 0);
    EXPECT_GT(ink, 100);  // a figure in its kind's colour
    // Copies of one pixmap share their cache key, so processes shown with the same shared picture
    // add a single entry.
    kinds.insert(ObjectGlyph(process).cacheKey());
  }
  // Plants, mines, transports, mixers... are told apart.
  EXPECT_GE(kinds.size(), 4u);
}

/// Whether `shown` is pixel for pixel the program's glyph `number`.
bool IsGlyph(const QPixmap& shown, int number) {
  return shown.toImage().convertToFormat(QImage::Format_ARGB32) ==
         GlyphFor(number).convertToFormat(QImage::Format_ARGB32);
}

TEST(Glyphs, ATimeSeriesScenarioAndWhatVehiclesDeliverHaveTheirOwnGlyphs) {
  TScopedContext context;
  TEMScenario scenario;
  EXPECT_TRUE(IsGlyph(ObjectGlyph(scenario), glyph::kEnergyScenario));
  // The same object changes its glyph: the picture depends on the scenario's state, not on its
  // class alone.
  scenario.SetTimeTable(true);
  EXPECT_TRUE(IsGlyph(ObjectGlyph(scenario), glyph::kEnergyScenarioTimeTable));
  TLirvoScenario generic;
  EXPECT_TRUE(IsGlyph(ObjectGlyph(generic), glyph::kGenericScenario));

  TPersonenVerkehr car;
  TGueterVerkehr truck;
  // OutputGlyph pictures what a process delivers, while ObjectGlyph pictures the process itself.
  EXPECT_TRUE(IsGlyph(OutputGlyph(car), glyph::kPassengerTransport));
  EXPECT_TRUE(IsGlyph(OutputGlyph(truck), glyph::kFreightTransport));
  TEUmwandlung plant;  // no output product, no picture
  EXPECT_TRUE(OutputGlyph(plant).isNull());
}

// The badge of the bundled project's processes and the flag of its cost set,
// painted beside the glyph of a list row when the collection has two
// pictures per row.
TEST(Glyphs, AListRowShowsTheBadgeOrTheFlagBesideTheGlyph) {
  shelltest::TStartedShell shell("de_DE.UTF-8", {});
  ASSERT_TRUE(shell.Form->OpenProject(shelltest::BundledProject().string()));
  TLirvoCollection& processes = *Q6().ProjectCollections.Get(TCollectionSlot::Processes);
  // The cast gives null for an object of another class, and the assertion ends the test before the
  // pointer is used.
  auto* process = dynamic_cast<TProzess*>(processes.Object(0));
  ASSERT_NE(process, nullptr);
  ASSERT_NE(process->LocationLink(), nullptr) << "the bundled processes lie in Germany";
  struct TCase {
    TReviewStatus status;
    int year;
    QColor upper;
    bool yearShown;
  };
  // Each status has its own colour for the upper half. The years 1900 and 1899 mark the limit: the
  // first is written on the badge, the second is left out.
  for (const TCase& c : {TCase{TReviewStatus::rsInProgress, 2015, QColor(255, 255, 0), true},
                         TCase{TReviewStatus::rsFinished, 1900, QColor(0, 255, 0), true},
                         TCase{TReviewStatus::rsRevoked, 1899, QColor(255, 0, 0), false},
                         TCase{TReviewStatus::rsNotReviewed, 2020, QColor(255, 255, 255), true}}) {
    SCOPED_TRACE(c.year);
    process->SetReviewStatus(c.status);
    process->SetTimeRef(c.year);
    const QImage badge = ProcessBadgeImage(*process);
    ASSERT_EQ(badge.size(), QSize(24, 24));
    // The top right corner lies outside the digits of the year, so it shows the plain status
    // colour.
    EXPECT_EQ(badge.pixelColor(23, 0), c.upper);
    int dark = 0;
    // Looks for the dark digits in the upper twelve rows. Yellow, green and red have a lightness
    // of about 127 and white has 255, so none of the status colours falls below 100.
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 24; ++x) dark += badge.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_EQ(dark > 0, c.yearShown);
    // The lower half is Germany's flag tile: its frame and its letter "D".
    EXPECT_EQ(badge.pixelColor(0, 12), QColor(0x40, 0x50, 0x70));
    EXPECT_EQ(badge.pixelColor(2, 14), QColor(0xE8, 0xEE, 0xF6));
  }

  TLirvoCollection& costs = *Q6().ProjectCollections.Get(TCollectionSlot::CostFactors);
  ASSERT_EQ(costs.NumberBitmaps(), 2);
  auto* costSet = dynamic_cast<TCostFactor*>(costs.Object(0));
  ASSERT_NE(costSet, nullptr);
  const QImage flag = AdditionalGlyph(*costSet).toImage();
  ASSERT_EQ(flag.size(), QSize(24, 24));
  // The flag fills the lower half only, in the same place as on a process badge, where its frame
  // also begins in row 12.
  EXPECT_EQ(flag.pixelColor(5, 5).alpha(), 0) << "the upper half stays clear";
  EXPECT_EQ(flag.pixelColor(0, 12), QColor(0x40, 0x50, 0x70));
  // A set for the whole world, a region or none at all has no flag.
  costSet->SetLocation(TQ6LocationLink());
  // A default location link names no country, so there is nothing to draw and the pixmap is null.
  EXPECT_TRUE(AdditionalGlyph(*costSet).isNull());
  TReference reference;
  // A reference has no second picture, and AdditionalGlyph answers with a null pixmap.
  EXPECT_TRUE(AdditionalGlyph(reference).isNull());

  // The list row: the glyph at the left, the badge one slot to the right.
  process->SetReviewStatus(TReviewStatus::rsFinished);
  TQ6ObjectListModel model;
  model.FillFromList(&processes);
  // Watches the model for as long as it lives and aborts the test if rows, indexes or signals
  // contradict each other.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Looked up by GUID, because the model's order of rows need not be that of the collection.
  const int row = model.RowOf(process->GetGUID());
  ASSERT_GE(row, 0);
  // The delegate asks this function for the number of pictures per row; 2 reserves a slot for the
  // badge.
  TQ6ObjectItemDelegate delegate([] { return 2; });
  QImage painted(300, 24, QImage::Format_RGB32);
  painted.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished before the pixels are read.
    QPainter painter(&painted);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 24);
    delegate.paint(&painter, option, model.index(row));
  }
  // The second slot starts at x = 26 and the badge's last column is 23, so pixel 49 shows the
  // green of a finished review.
  EXPECT_EQ(painted.pixelColor(26 + 23, 0), QColor(0, 255, 0));
  // One picture per row: no badge.
  TQ6ObjectItemDelegate single([] { return 1; });
  // Cleared first, or the green of the previous row would still be there.
  painted.fill(Qt::white);
  {
    QPainter painter(&painted);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 24);
    single.paint(&painter, option, model.index(row));
  }
  EXPECT_NE(painted.pixelColor(26 + 23, 0), QColor(0, 255, 0));
}

// The flag tile is 24 pixels wide: a long short name ("World") gets smaller
// type instead of losing its last letters, a short one keeps the full size.
TEST(Glyphs, TheFlagTileShowsItsWholeText) {
  shelltest::TStartedShell shell("de_DE.UTF-8", {});
  for (const char* text : {"D", "NL", "World", "Welt", "Monde", "Mundo", "Svět"}) {
    SCOPED_TRACE(text);
    const QString name = QString::fromUtf8(text);
    const QFont font = FlagTileFont(name);
    // The width is measured with the chosen font itself and must stay two pixels below that of the
    // tile.
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(name), kGlyphSize - 2);
    EXPECT_GE(font.pixelSize(), 5);
  }
  // 9 pixels is the full size, kept by a name that fits; a longer one such as "World" gets less,
  // but not below 5.
  EXPECT_EQ(FlagTileFont(QStringLiteral("D")).pixelSize(), 9);
  EXPECT_LT(FlagTileFont(QStringLiteral("World")).pixelSize(), 9);
}

TEST(Glyphs, AGlyphWrittenAsBmpReadsBackAsAPictureOfTheModel) {
  TScopedContext context;
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "lirvo-glyph-test-products.bmp";
  SaveResourceBitmapToFile(glyph::kProducts, file);
  // Read back with the model's own bitmap class and not with Qt, so the file must suit both sides.
  const std::unique_ptr<TBitmap> bitmap = TBitmap::LoadFromFile(file);
  EXPECT_EQ(bitmap->Width(), 24);
  EXPECT_EQ(bitmap->Height(), 24);
  const QImage image = ImageOf(*bitmap);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(24, 24));
  // Opaque on white, the disc's colour in the middle.
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
  // rgb() leaves out the alpha value, so only the colours are compared.
  EXPECT_EQ(image.pixelColor(4, 12).rgb(), GlyphFor(glyph::kProducts).pixelColor(4, 12).rgb());
  std::filesystem::remove(file);
  EXPECT_THROW(SaveResourceBitmapToFile(99, file), EQ6InternalError);
}

// ---- Screenshot -------------------------------------------------------------------------------

TEST(FieldsScreenshot, AFormWithFieldsLabelsAndGlyphs) {
  TScopedContext context;
  Q6().NumberLocale.DecimalSeparator = ',';
  Q6().Settings().SetNachKomma(2);
  // The factors convert from the base unit: 1 MJ is 0.001 GJ or 0.2778 kWh. The fields get the
  // address of this unit, so it is declared before the form and outlives them.
  TPhysEinheit energy("MJ", "fields-screenshot-energy", -1, Q6().NewGUID(), "");
  energy.AddEntry("GJ", 0.001, Q6().NewGUID());
  energy.AddEntry("kWh", 0.2777777777777778, Q6().NewGUID());
  // Choices count from 1 with the base unit first, so 3 is kWh, as the unit label's text confirms
  // below.
  energy.SetInitialChoice(3);

  QWidget form;
  form.setWindowTitle("Felder");
  auto* grid = new QGridLayout(&form);
  int row = 0;
  // The layout hands each widget to the form, which deletes them all at its end. A null unit
  // leaves the third column empty.
  const auto addRow = [&](const QString& caption, QWidget* field, QWidget* unit) {
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(field, row, 1);
    if (unit) grid->addWidget(unit, row, 2);
    ++row;
  };
  auto* demand = new TQ6CustomEntryField;
  auto* demandUnit = new TQ6UnitLabel;
  demand->SetULabel(demandUnit);
  demand->SetEinheit(&energy);
  demand->SetExtension("/a");
  demand->SetScientific(false);
  // The value is given in the base unit: 1234.5 * 3.6 = 4444.2 MJ, which the field shows as 1234,5
  // in kWh.
  demand->SetUValue(1234.5 * 3.6);
  addRow("Nachfrage", demand, demandUnit);

  auto* upper = new TQ6CustomEntryField;
  auto* upperUnit = new TQ6UnitLabel;
  upper->SetULabel(upperUnit);
  upper->SetEinheit(&energy);
  upper->SetSizingValue(0.9);
  upper->SetUValue(3.6e6);
  addRow("Heizwert (Ho)", upper, upperUnit);

  auto* refused = new TQ6CustomEntryField;
  refused->SetUValue(0.5);
  refused->selectAll();
  // Inserted as if typed over the selected text. With the comma as decimal separator, two commas
  // make no number, so the field must refuse it.
  refused->insert("12,3,4");
  addRow("Abgelehnt", refused, nullptr);

  auto* simple = new TQ6SimpleField;
  simple->SetValue(1.2345678);
  addRow("Anteil", simple, nullptr);

  auto* result = new TQ6ResultLabel;
  result->SetValue(1234.5);
  addRow("Ergebnis", result, new QLabel("kWh"));

  QFont big;
  big.setPointSize(14);
  for (const char* formula : {"SO4 2-", "H2O", "Ca(OH)2", "NH4+"}) {
    auto* chem = new TQ6ChemLabel(formula);
    chem->setFont(big);
    addRow("Formel", chem, nullptr);
  }

  auto* strip = new QWidget;
  auto* glyphs = new QHBoxLayout(strip);
  glyphs->setSpacing(2);
  for (int number = 1; number <= 27; ++number) {
    auto* image = new QLabel;
    image->setPixmap(QPixmap::fromImage(GlyphFor(number)));
    image->setToolTip(QString::number(number));
    glyphs->addWidget(image);
  }
  grid->addWidget(strip, row, 0, 1, 3);

  // At least 420 pixels wide, while the height follows from the contents.
  form.resize(form.sizeHint().expandedTo(QSize(420, 0)));
  form.show();
  EXPECT_TRUE(refused->Refused());
  EXPECT_EQ(demandUnit->text(), "kWh /a");
  EXPECT_EQ(demand->text(), "1234,5");

  // Saving does not create directories, so the target has to exist first.
  QDir().mkpath(LIRVO_SCREENSHOT_DIR);
  EXPECT_TRUE(form.grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/entry_fields.png"));
  // The right-click menu of the demand field.
  const std::unique_ptr<QMenu> menu = demand->MakeUnitMenu();
  ASSERT_NE(menu, nullptr);
  // The menu is never popped up, so it must be given its size before it is grabbed.
  menu->adjustSize();
  EXPECT_TRUE(menu->grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/entry_field_unit_menu.png"));
}

}  // namespace
}  // namespace lirvo
