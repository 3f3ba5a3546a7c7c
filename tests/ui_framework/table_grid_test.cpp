// The table grids: cell texts, the grid model under QAbstractItemModelTester,
// edit rights, sum rows and active lines, the table clipboard (copy, paste,
// damaged blocks), and the screenshot of a typed grid beside a one-column grid.
#include "ui/framework/grids/table_grid.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/grids/table_cells.h"
#include "ui/framework/grids/table_clipboard.h"
#include "ui/framework/shell/application.h"
#include "cell_store_model.h"
#include "dialog_test_support.h"
#include "heading_fit.h"
#include "ui/framework/dialogs/generic_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QMimeData>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

/// A context with a headless user interface and a point as decimal separator.
class TableTest : public ::testing::Test {
 protected:
  // The number format is pinned here because the tests compare whole strings such as
  // "1.23450000E3"; a test that needs the decimal comma sets it itself afterwards. The clipboard
  // belongs to the whole process, so it is cleared before and after each test, or a block copied
  // by one test would still be there for the next.
  TableTest() : FInstalled(FUI) {
    Q6().NumberLocale.DecimalSeparator = '.';
    Q6().Settings().SetNachKomma(2);
    QApplication::clipboard()->clear();
  }
  ~TableTest() override { QApplication::clipboard()->clear(); }

  THeadlessUI& UI() { return FUI; }
  /// The messages shown (not questions), in order.
  std::vector<THeadlessUI::TRecord> Messages() const {
    // The records are copied, so a result taken here stays valid after UI().Clear(). Together with
    // Questions() it splits the same record list in two: a record counts either as a message or as
    // a question.
    std::vector<THeadlessUI::TRecord> result;
    for (const auto& record : FUI.Records())
      if (!record.question) result.push_back(record);
    return result;
  }
  int Questions() const {
    return static_cast<int>(std::count_if(FUI.Records().begin(), FUI.Records().end(),
                                          [](const auto& record) { return record.question; }));
  }

 private:
  // The order of these members matters: the context is built before the interface and its
  // installation, and the body of the constructor then works on Q6() with all three in place.
  // Destruction runs backwards, so the interface is uninstalled before the object it refers to
  // goes away.
  TScopedContext FContext;
  THeadlessUI FUI;
  TScopedUserInterface FInstalled;
};

using test::TCellStoreModel;
using test::TStoreTable;

/// A one-column model over values an owner keeps (base units): rows named
/// "Produkt n", edits logged, one row that may be hidden.
class TStoredValuesModel : public TOneColGridModel {
 public:
  // Only a reference to the vector is kept, so the vector must be declared before the table that
  // owns this model and must outlive it. It needs one entry for each data row, since the row
  // accesses below check no bounds.
  explicit TStoredValuesModel(std::vector<double>& stored) : FStored(stored) {}

  std::vector<std::pair<int, double>> Written;
  int HiddenRow = 0;  ///< 0: none

 protected:
  QString Name(int row) const override { return QStringLiteral("Produkt %1").arg(row); }
  // Data rows count from 1 because row 0 is the heading, so row 1 reads stored[0]. The value is
  // handed out in base units and the table scales it: 0.002 shows as 2 under a unit of factor
  // 1000.
  double Value(int row) const override { return FStored[row - 1]; }
  // The value arrives already converted back to base units, so 5 typed under a factor of 1000 is
  // logged and stored as 0.005. Returning true reports the edit as taken.
  bool SetValue(int row, double value) override {
    Written.emplace_back(row, value);
    FStored[row - 1] = value;
    return true;
  }
  // The right passed in is handed on unchanged for the other rows, so the base's decision stands
  // unless the row is the hidden one. Data rows start at 1, which is why a HiddenRow of 0 matches
  // none of them.
  TCanEdit ValueEditRight(int row, TCanEdit edit) const override {
    return row == HiddenRow ? TCanEdit::ce_Hidden : edit;
  }

 private:
  std::vector<double>& FStored;
};

/// An auxiliary-inputs model with the base's rows that keeps the amount stored last.
class TAmountLogModel : public TAuxGridModel {
 public:
  TAmountLogModel() : TAuxGridModel(true) {}
  // Starts at a value that no edit in the test produces, so that an amount that was not stored
  // cannot pass for the expected 0.002.
  double Stored = -1;

 protected:
  // Keeps the amount in base units, whatever unit the column shows, and ignores the row. The
  // amounts the grid displays still come from the base model, so an edit here does not change what
  // is shown.
  bool StoreLineAmount(int /*row*/, double value) override {
    Stored = value;
    return true;
  }
};

TEST_F(TableTest, CellStringsByType) {
  struct TCase {
    TQ6CellInfo cell;
    const char* text;
  };
  TQ6CellInfo check;
  check.ct = TColType::ct_CheckBox;
  check.ciChecked = true;
  TQ6CellInfo unchecked = check;
  unchecked.ciChecked = false;
  TQ6CellInfo integer;
  integer.ct = TColType::ct_Long;
  integer.ciLong = -42;
  // The index cell keeps the -42 of the integer cell it is copied from. Its empty text therefore
  // comes from the type alone, and AsVariant must still give the number.
  TQ6CellInfo index = integer;
  index.ct = TColType::ct_Index;
  TQ6CellInfo wide;
  wide.ct = TColType::ct_Wide;
  wide.ciWide = QStringLiteral("Brüssel");
  // Numbers are written in engineering notation, with an exponent that is a multiple of three:
  // 1234.5 becomes 1.2345 with E3, and 0.5 becomes 500 with E-3. For 5 the exponent would be zero
  // and is left out, and the digits fill the room instead.
  const TCase cases[] = {
      {TQ6CellInfo::Number(1234.5), "1.23450000E3"},
      {TQ6CellInfo::Number(0.5, TColType::ct_Fix), "500.00000E-3"},
      {TQ6CellInfo::Number(5), "5.0000000000"},
      {TQ6CellInfo::String(QStringLiteral("Strom")), "Strom"},
      {check, "ja"},
      {unchecked, "nein"},
      {integer, "-42"},
      {index, ""},
      {wide, "Brüssel"},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.cell.GetCellString(), QString::fromUtf8(c.text)) << c.text;
  EXPECT_EQ(index.AsVariant(), QVariant(-42));
  EXPECT_EQ(check.AsVariant(), QVariant(true));
  EXPECT_EQ(TQ6CellInfo::Number(2.5).AsVariant(), QVariant(2.5));
}

TEST_F(TableTest, TypedTableModelPassesTheTesterAndReadsTheOwnerLive) {
  TStoreTable<> table;
  TCellStoreModel& owner = table.Store();
  table.SetColCount(6);
  table.SetActiveLines(3);
  // The store counts the heading row, so three active lines need four rows. A cell's number is 100
  // * column + row plus the last argument, and floating-point cells add 0.25: column 1, row 1
  // holds 101.25 and column 2, row 1 holds 201.
  owner.Fill(6, 4, 0);
  // In fatal mode the tester ends the run at the first breach of the model contract. It is
  // attached before the later shape changes, because it can only check signals sent while it
  // listens.
  QAbstractItemModelTester tester(&table.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  TTypedGridModel& model = table.Model();
  // The model leaves out the heading row but keeps the name column. Model row 0 is therefore grid
  // row 1, while the column numbers agree. The argument order differs too: index() takes row then
  // column, the grid's own calls take column then row.
  ASSERT_EQ(model.rowCount(), 3);
  ASSERT_EQ(model.columnCount(), 6);
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Spalte 2"));
  EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Zeile 1"));
  EXPECT_EQ(model.index(0, 1).data(TGridModel::RawValueRole).toDouble(), 101.25);
  EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("201"));
  // The combo cell holds an item number: 301 % 3 = 1, so the display role gives the second item's
  // text and the edit role gives 1.
  EXPECT_EQ(model.index(0, 3).data().toString(), owner.Items[301 % 3]);
  EXPECT_EQ(model.index(0, 3).data(Qt::EditRole).toInt(), 301 % 3);
  EXPECT_EQ(model.index(1, 4).data(Qt::CheckStateRole).toInt(), Qt::Checked);  // 402 is even
  // Nothing is copied: a change in the owner shows at once.
  owner.At(1, 1).ciFloat = 7;
  EXPECT_EQ(model.index(0, 1).data(TGridModel::RawValueRole).toDouble(), 7.0);
  // Shape changes go through the model's reset, which the tester checks.
  table.SetActiveLines(5);
  table.SetColCount(8);
  EXPECT_EQ(model.rowCount(), 5);
  EXPECT_EQ(model.columnCount(), 8);
}

/// A typed model of the base's rules that, once Marked, hides cell (2, 2)
/// and paints cell (1, 1), as an owner's model hides and marks cells.
class TMarkedCellsModel : public TTypedGridModel {
 public:
  bool Marked = false;

  // Column and row are grid coordinates here, with headings in row 0 and names in column 0. While
  // Marked is false both overrides fall through to the base, which lets one table show the default
  // rules first and the changed ones afterwards.
  TCanEdit EditRight(int col, int row) const override {
    if (Marked && col == 2 && row == 2) return TCanEdit::ce_Hidden;
    return TTypedGridModel::EditRight(col, row);
  }
  std::optional<QColor> Background(int col, int row, TCanEdit edit) const override {
    if (Marked && col == 1 && row == 1) return QColor(0xff, 0x80, 0x80);
    return TTypedGridModel::Background(col, row, edit);
  }
};

// The heading row and the name column are read-only, and the other cells can be written. The flags
// of the model must say the same, since Qt's views decide by them whether an editor opens at all.
TEST_F(TableTest, DefaultEditRightsAndColours) {
  TStoreTable<TMarkedCellsModel> table;
  table.SetColCount(3);
  table.SetActiveLines(2);
  TTypedGridModel& model = table.Model();
  EXPECT_EQ(table.CellEditRight(0, 0), TCanEdit::ce_ReadOnly);
  EXPECT_EQ(table.CellEditRight(1, 0), TCanEdit::ce_ReadOnly);
  EXPECT_EQ(table.CellEditRight(0, 1), TCanEdit::ce_ReadOnly);
  EXPECT_EQ(table.CellEditRight(2, 2), TCanEdit::ce_ReadWrite);
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  const QColor face = QApplication::palette().color(QPalette::Button);
  EXPECT_EQ(model.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), face);
  // The model hides a cell and paints another; the grid shows it at once.
  table.Store().Marked = true;
  // Marked was set directly on the model without any reset or signal, so these reads succeed only
  // because the model asks its overrides at each call. Model index (0, 1) is the painted grid cell
  // (1, 1), and (1, 2) is the hidden cell (2, 2).
  EXPECT_EQ(model.index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xff, 0x80, 0x80));
  EXPECT_FALSE(model.index(1, 2).data().isValid());
  EXPECT_EQ(model.index(1, 2).data(TGridModel::CanEditRole).toInt(), int(TCanEdit::ce_Hidden));
  EXPECT_EQ(table.CellInfo(2, 2), TQ6CellInfo());  // an empty text cell
  // The flags are compared as a whole: a hidden cell stays enabled but can be neither selected nor
  // edited.
  EXPECT_EQ(model.flags(model.index(1, 2)), Qt::ItemIsEnabled);
}

TEST_F(TableTest, HeaderLinesAreHeldBetweenOneAndFour) {
  TQ6Table table(std::make_unique<TTypedGridModel>());
  // The height is 16 per line plus 3: one line gives 19, two give 35, four give 67. Counts below
  // one are treated as one and counts above four as four, so -3 gives 19 and 6 gives 67.
  const std::pair<int, int> cases[] = {{0, 19}, {1, 19}, {2, 35}, {4, 67}, {6, 67}, {-3, 19}};
  for (const auto& [lines, height] : cases) {
    table.SetHeaderLines(lines);
    EXPECT_EQ(table.horizontalHeader()->height(), height) << lines;
  }
}

TEST_F(TableTest, EditsAreValidatedNeverTurnedIntoZero) {
  TStoreTable<> table;
  TCellStoreModel& owner = table.Store();
  table.SetColCount(4);
  table.SetActiveLines(2);
  owner.Fill(4, 3, 0);
  TTypedGridModel& model = table.Model();
  struct TCase {
    int col;
    QVariant value;
    bool taken;
  };
  // Column 1 takes floating-point numbers, column 2 whole numbers and column 3 the number of one
  // of three combo items, so there only 0 to 2 are valid. The cases run in order on the same
  // cells, and the values checked after the loop are the last ones taken: 1500, 17 and item 2.
  const TCase cases[] = {
      {1, QStringLiteral("abc"), false}, {1, QStringLiteral(""), false},  {1, QStringLiteral("1.5E3"), true},
      {1, QStringLiteral("1,5"), false}, {2, QStringLiteral("12x"), false}, {2, QStringLiteral(" 17 "), true},
      {3, 5, false},                     {3, -1, false},                  {3, 2, true},
  };
  for (const TCase& c : cases) {
    // The whole cell is copied before the edit, so a refused value must leave the text, the type
    // and the number as they were, not just the field that the column shows.
    const TQ6CellInfo before = owner.At(c.col, 1);
    EXPECT_EQ(model.setData(model.index(0, c.col), c.value), c.taken) << c.col << " " << c.value.toString().toStdString();
    if (!c.taken) {
      EXPECT_EQ(owner.At(c.col, 1), before);
    }
  }
  EXPECT_EQ(owner.At(1, 1).ciFloat, 1500.0);
  EXPECT_EQ(owner.At(2, 1).ciLong, 17);
  EXPECT_EQ(owner.At(3, 1).ciName, QStringLiteral("Öl"));
  // Under a decimal comma the comma is the separator and the point is refused.
  Q6().NumberLocale.DecimalSeparator = ',';
  // This edit goes to model row 1, which is grid row 2. The refused "3.5" after it must leave 2.5
  // in place; reading the point as a thousands separator would have stored 35.
  EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("2,5")));
  EXPECT_EQ(owner.At(1, 2).ciFloat, 2.5);
  EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("3.5")));
  EXPECT_EQ(owner.At(1, 2).ciFloat, 2.5);
  // Read-only cells take nothing.
  EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("neu")));
}

TEST_F(TableTest, CellEditorsOfTheDelegateRefuseWhatDoesNotParse) {
  TStoreTable<> table;
  TCellStoreModel& owner = table.Store();
  table.SetColCount(4);
  table.SetActiveLines(1);
  owner.Fill(4, 2, 0);
  Q6().NumberLocale.DecimalSeparator = ',';
  QAbstractItemDelegate& delegate = *table.itemDelegate();
  const QModelIndex number = table.Model().index(0, 1);
  // The test plays the view's part and calls the delegate directly. The viewport is the editor's
  // parent, but the unique_ptr deletes the editor first, since it is declared after the table; a
  // deleted child removes itself from its parent.
  std::unique_ptr<QWidget> editor(delegate.createEditor(table.viewport(), QStyleOptionViewItem(), number));
  auto* line = qobject_cast<QLineEdit*>(editor.get());
  ASSERT_NE(line, nullptr);
  delegate.setEditorData(line, number);
  EXPECT_EQ(line->text(), QStringLiteral("101,25"));  // 101.25 in engineering notation, the user's comma
  struct TCase {
    const char* typed;
    double stored;
    const char* told;  // the message about a refused text; nullptr: none
  };
  // Each case starts from what the one before it left: the first two refusals keep 101.25, then
  // "2,5E3" stores 2500, so the refusal of "7.5" must name 2,5E3 as the value still valid.
  // Reordering the cases changes the expected numbers and messages.
  const TCase cases[] = {
      {"abc", 101.25, "Keine gültige Zahl.\nDie Eingabe wurde nicht übernommen; es gilt weiter 101,25."},
      {"", 101.25, "Keine gültige Zahl.\nDie Eingabe wurde nicht übernommen; es gilt weiter 101,25."},
      {"2,5E3", 2500, nullptr},
      {"7.5", 2500, "Keine gültige Zahl.\nDie Eingabe wurde nicht übernommen; es gilt weiter 2,5E3."},
      {"-0,125", -0.125, nullptr}};
  for (const TCase& c : cases) {
    // Clearing the records for each case makes the message count below that of this case alone, so
    // a valid entry that still showed a message would be noticed.
    UI().Clear();
    line->setText(QString::fromUtf8(c.typed));
    delegate.setModelData(line, &table.Model(), number);
    EXPECT_EQ(owner.At(1, 1).ciFloat, c.stored) << c.typed;
    const std::vector<THeadlessUI::TRecord> told = Messages();
    ASSERT_EQ(told.size(), c.told ? 1u : 0u) << c.typed;
    if (c.told) {
      EXPECT_EQ(told[0].text, c.told);
    }
  }
  // The combo box offers the owner's items and stores the chosen one's number.
  const QModelIndex combo = table.Model().index(0, 3);
  std::unique_ptr<QWidget> boxEditor(delegate.createEditor(table.viewport(), QStyleOptionViewItem(), combo));
  auto* box = qobject_cast<QComboBox*>(boxEditor.get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->count(), 3);
  delegate.setEditorData(box, combo);
  EXPECT_EQ(box->currentIndex(), 301 % 3);
  // The first item is chosen because the cell holds item 1 until now, so the store must really
  // change. Both the number and the text of the stored cell have to follow the choice.
  box->setCurrentIndex(0);
  delegate.setModelData(box, &table.Model(), combo);
  EXPECT_EQ(owner.At(3, 1).ciLong, 0);
  EXPECT_EQ(owner.At(3, 1).ciName, QStringLiteral("Kohle"));
}

TEST_F(TableTest, OneColTableShowsValuesInItsUnitAndSums) {
  std::vector<double> stored{0.002, 0.001, 0.003};
  auto owned = std::make_unique<TStoredValuesModel>(stored);
  // The reference is taken before the model is moved into the table. The table then owns the
  // model, so the reference is good for as long as the table lives.
  TStoredValuesModel& values = *owned;
  TQ6OneColTable table(std::move(owned));
  QAbstractItemModelTester tester(&table.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  TSimpleUnit gram("g", 1000, TGUID());
  table.SetShowSum(true);
  table.SetActiveLines(3);
  table.SetEinheit(gram);
  // Five rows are the heading, three data rows and the sum row, which is therefore grid row 4 and
  // model row 3.
  EXPECT_EQ(table.RowLimit(), 5);
  EXPECT_EQ(table.GetColName(1), QStringLiteral("[g]"));
  EXPECT_EQ(table.GetRowName(2), QStringLiteral("Produkt 2"));
  EXPECT_DOUBLE_EQ(table.CellInfo(1, 1).ciFloat, 2.0);
  EXPECT_DOUBLE_EQ(table.CellInfo(1, 4).ciFloat, 6.0);  // 2 + 1 + 3 g
  EXPECT_EQ(table.GetRowName(4), QStringLiteral("Summe"));
  EXPECT_EQ(table.CellEditRight(1, 4), TCanEdit::ce_ReadOnly);
  EXPECT_EQ(table.CellEditRight(0, 1), TCanEdit::ce_ReadOnly);
  EXPECT_EQ(table.CellEditRight(1, 1), TCanEdit::ce_ReadWrite);
  TGridModel& model = table.Model();
  // Model row 1 is grid row 2, so the second stored value changes. The 5 typed in grams is divided
  // by the factor 1000 and reaches the owner as 0.005. The sum is worked out anew from the stored
  // values, and 2 + 5 + 3 gives 10.
  EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("5")));
  ASSERT_EQ(values.Written.size(), 1u);
  EXPECT_EQ(values.Written[0].first, 2);
  EXPECT_DOUBLE_EQ(values.Written[0].second, 0.005);
  EXPECT_FALSE(model.setData(model.index(3, 1), QStringLiteral("1")));  // the sum row
  EXPECT_DOUBLE_EQ(table.CellInfo(1, 4).ciFloat, 10.0);
  // A protected row hides its value in the button colour.
  values.HiddenRow = 3;
  const QColor face = QApplication::palette().color(QPalette::Button);
  EXPECT_EQ(model.index(2, 1).data(Qt::ForegroundRole).value<QColor>(), face);
  EXPECT_EQ(model.index(2, 1).data(Qt::BackgroundRole).value<QColor>(), face);
}

TEST_F(TableTest, OneColTableOfTheBaseModelShowsRowNumbers) {
  // The base model gives each row its own number as value, so row 2 holds 2 and the sum of three
  // rows is 1 + 2 + 3 = 6.
  TQ6OneColTable table(std::make_unique<TOneColGridModel>());
  table.SetShowSum(true);
  table.SetActiveLines(3);
  EXPECT_EQ(table.GetRowName(2), QStringLiteral("Name 2"));
  EXPECT_DOUBLE_EQ(table.CellInfo(1, 2).ciFloat, 2.0);
  EXPECT_DOUBLE_EQ(table.CellInfo(1, 4).ciFloat, 6.0);
  table.resize(10, 200);
  // The requested width of 10 does not hold: the table keeps 360 plus room for a scroll bar. That
  // extent is read from the style, because it differs from one style to another.
  EXPECT_EQ(table.width(), 280 + 80 + table.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// The row limit counts the heading and, if shown, the sum row; the active lines count neither.
// With a sum row a limit of 6 means 6 - 2 = 4 lines and the sum in row 5; without it the same
// limit means 5 lines. Setting the lines changes the limit accordingly, and a negative count is
// held at zero.
TEST_F(TableTest, ActiveLinesAndSumRow) {
  TQ6OneColTable table(std::make_unique<TOneColGridModel>());
  table.SetShowSum(true);
  table.SetRowLimit(6);
  EXPECT_EQ(table.ActiveLines(), 4);
  EXPECT_TRUE(table.IsSumRow(5));
  EXPECT_FALSE(table.IsSumRow(4));
  table.SetActiveLines(4);
  EXPECT_EQ(table.RowLimit(), 6);
  // Switching the sum row off keeps the rows: the sum row becomes a data row.
  table.SetShowSum(false);
  EXPECT_EQ(table.RowLimit(), 6);
  EXPECT_EQ(table.ActiveLines(), 5);
  EXPECT_FALSE(table.IsSumRow(5));
  table.SetActiveLines(2);
  EXPECT_EQ(table.RowLimit(), 3);
  table.SetActiveLines(-4);
  EXPECT_EQ(table.ActiveLines(), 0);
}

TEST_F(TableTest, AuxTableOfTheBaseRowsAndItsSumRow) {
  auto owned = std::make_unique<TAmountLogModel>();
  TAmountLogModel& aux = *owned;
  TQ6BasicTable table(std::move(owned));
  QAbstractItemModelTester tester(&table.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  table.SetShowSum(true);
  table.SetActiveLines(3);
  EXPECT_EQ(table.CellInfo(0, 1).ciName, QStringLiteral("Source 1"));
  EXPECT_EQ(table.CellInfo(1, 1).ciName, QStringLiteral("Product 1"));
  EXPECT_EQ(table.CellInfo(3, 1).ciName, QStringLiteral("Transport 1"));
  EXPECT_EQ(table.CellInfo(0, 1).ct, TColType::ct_String);
  EXPECT_EQ(table.GetRowName(2), QStringLiteral("2"));
  EXPECT_DOUBLE_EQ(table.CellInfo(2, 1).ciFloat, 1.0);
  EXPECT_DOUBLE_EQ(table.CellInfo(4, 1).ciFloat, 1.0);
  // Row 4 follows the three data rows, and its amount is 1 + 2 + 3 = 6. Only the amount in column
  // 2 is summed; column 4 of the sum row stays an empty cell, although its data rows hold numbers
  // too.
  const TQ6CellInfo sum = table.CellInfo(2, 4);
  EXPECT_EQ(sum.ct, TColType::ct_Double);
  EXPECT_DOUBLE_EQ(sum.ciFloat, 6.0);
  EXPECT_EQ(table.CellInfo(0, 4).ciName, QStringLiteral("Summe"));
  EXPECT_EQ(table.CellInfo(4, 4), TQ6CellInfo());
  EXPECT_EQ(table.CellEditRight(2, 1), TCanEdit::ce_ReadWrite);
  EXPECT_EQ(table.CellEditRight(4, 2), TCanEdit::ce_ReadWrite);
  EXPECT_EQ(table.CellEditRight(2, 4), TCanEdit::ce_ReadOnly);
  EXPECT_EQ(table.CellEditRight(3, 1), TCanEdit::ce_ReadOnly);
  // Edits go back in base units: 2 in a unit of factor 1000 is 0.002.
  TSimpleUnit thousand("t", 1000, TGUID());
  aux.SetEinheitMenge(thousand);
  // Model index (0, 2) is the amount in column 2 of the first data row. The edit is accepted only
  // because the model above stores it, and the value it keeps shows the conversion.
  EXPECT_TRUE(table.Model().setData(table.Model().index(0, 2), QStringLiteral("2")));
  EXPECT_DOUBLE_EQ(aux.Stored, 0.002);
  EXPECT_EQ(table.GetColName(2), QStringLiteral("Menge [t]"));
}

/// Amounts of ten significant digits, as a plant's residues have them.
class TLongAmountsModel : public TAuxGridModel {
 public:
  TLongAmountsModel() : TAuxGridModel(true) {}
  double First = 9645.322951;

 protected:
  // Only the first row follows First, so the test can change one figure after the table has been
  // laid out, while the other rows stay as they are.
  double LineAmount(int row) const override { return row == 1 ? First : -0.001234567891; }
};

TEST_F(TableTest, FiguresAreWrittenWholeInTheirColumn) {
  auto owned = std::make_unique<TLongAmountsModel>();
  TLongAmountsModel& amounts = *owned;
  TQ6BasicTable table(std::move(owned));
  table.SetActiveLines(3);
  table.resize(900, 200);
  EXPECT_EQ(table.Model().index(0, 2).data().toString(), QStringLiteral("9.64532295E3"));
  // ClippedFigures must find no figure cut off by its column. The table is made wide beforehand,
  // so the check is about the widths of the columns and not about a lack of room.
  EXPECT_EQ(test::ClippedFigures(table), std::vector<std::string>{});
  // A longer figure later (the user typed it, the plant changed) widens its column.
  amounts.First = -96453.22951;
  // First is a plain field, so assigning it tells the view nothing. The model has to be asked to
  // repaint before the column can be expected to fit the new figure.
  amounts.Repaint();
  EXPECT_EQ(table.Model().index(0, 2).data().toString(), QStringLiteral("-96.45323E3"));
  EXPECT_EQ(test::ClippedFigures(table), std::vector<std::string>{});
}

TEST_F(TableTest, CopiedTextHasOneLinePerRowWithCrLf) {
  TStoreTable<> table;
  TCellStoreModel& owner = table.Store();
  table.SetColCount(3);
  table.SetRowLimit(5);
  owner.Fill(3, 5, 0);
  // Replaces the 102.25 that Fill put there, so that the copied line shows a number in the
  // notation of the grid: 500.00000E-3. The neighbour in column 2 keeps its 202.
  owner.At(1, 2) = TQ6CellInfo::Number(0.5);
  for (int row = 1; row < 5; ++row)
    owner.RowNames[row] = row == 3 ? QStringLiteral("zwei\r\nZeilen") : QStringLiteral("R%1").arg(row);
  // The name of row 3 holds a line break of its own. Copied as it is, it would split the row in
  // two and give seven parts below instead of six, so the copy has to turn the break into a space.
  // The two tabs per line separate the three columns.
  table.CopyToClipboard();
  const QString text = QApplication::clipboard()->text();
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 6);  // five rows and the empty rest after the last CR LF
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[i].count(QLatin1Char('\t')), 2) << i;
  EXPECT_EQ(lines[0], QStringLiteral("Spalte 0\tSpalte 1\tSpalte 2"));
  EXPECT_EQ(lines[2], QStringLiteral("R2\t500.00000E-3\t202"));
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("zwei Zeilen\t")));
  EXPECT_TRUE(ClipboardHasTable());
}

TEST_F(TableTest, TheEndTakesOffOnlyTheTableBlockThisProgramPutThere) {
  QClipboard& clipboard = *QApplication::clipboard();
  TStoreTable<> table;
  TCellStoreModel& owner = table.Store();
  table.SetColCount(2);
  table.SetRowLimit(2);
  owner.Fill(2, 2, 0);
  struct TCase {
    const char* Name;
    bool Copied;        ///< the table was copied
    bool ThenOther;     ///< then another program put a text there
    bool ForeignBlock;  ///< a table block this program did not put there
    bool Emptied;
  };
  // The foreign block has the same MIME type as the program's own, so the type alone cannot decide
  // what is cleared. In the second case the program did copy, but another text has replaced its
  // block since, and that text must survive.
  const TCase cases[] = {
      {"copied from a table", true, false, false, true},
      {"copied, then another text", true, true, false, false},
      {"a block of another program", false, false, true, false},
      {"a plain text", false, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    clipboard.clear();
    if (c.Copied) table.CopyToClipboard();
    if (c.ForeignBlock) {
      auto* foreign = new QMimeData;
      foreign->setText(QStringLiteral("fremd"));
      foreign->setData(kSarnTableMimeType, QByteArray("fremd"));
      clipboard.setMimeData(foreign);  // the clipboard takes it
    }
    if (c.ThenOther) clipboard.setText(QStringLiteral("später"));
    const bool heldTable = ClipboardHasTable();
    if (c.Copied && !c.ThenOther) {
      EXPECT_TRUE(heldTable);
    }
    ClearProgramClipboard();
    const QMimeData* held = clipboard.mimeData();
    // A clipboard without anything may give no data object at all or one without formats, so both
    // count as empty.
    const bool empty = held == nullptr || held->formats().isEmpty();
    EXPECT_EQ(empty, c.Emptied);
    if (!c.Emptied) {
      // The foreign content has to be left as it was. What ClipboardHasTable() said before the
      // call is compared with what it says now, so the check holds whether or not the content
      // counts as a table.
      EXPECT_EQ(ClipboardHasTable(), heldTable);
    }
  }
}

TEST_F(TableTest, WideTablesCarryOnlyTheirSlotsInTheBlock) {
  TStoreTable<> table;
  TCellStoreModel& owner = table.Store();
  table.SetColCount(40);
  table.SetRowLimit(120);
  owner.Fill(40, 120, 0);
  table.CopyToClipboard();
  // The text carries the full table: 39 tabs separate 40 columns, and each of the 120 rows ends
  // with a line break. Only the block's cells are limited.
  const QString text = QApplication::clipboard()->text();
  EXPECT_EQ(text.split(QStringLiteral("\r\n")).first().count(QLatin1Char('\t')), 39);
  EXPECT_EQ(text.count(QStringLiteral("\r\n")), 120);
  const TTableBlock block = ParseTableBlock(QApplication::clipboard()->mimeData()->data(kSarnTableMimeType));
  EXPECT_EQ(block.LastCol, 39);
  EXPECT_EQ(block.LastRow, 119);
  // The block names the true last column and row, 39 and 119, but has cells only for columns 0 to
  // 30 and rows 0 to 100. The last cell it carries holds 100 * 30 + 100 + 0.25 = 3100.25; one
  // column or one row further, Slot() gives nullptr, which a caller must expect.
  EXPECT_EQ(block.SlotColumns(), 31);
  EXPECT_EQ(block.SlotRows(), 101);
  ASSERT_NE(block.Slot(30, 100), nullptr);
  EXPECT_EQ(block.Slot(30, 100)->ciFloat, 100 * 30 + 100 + 0.25);
  EXPECT_EQ(block.Slot(31, 0), nullptr);
  EXPECT_EQ(block.Slot(0, 101), nullptr);
}

TEST_F(TableTest, CopyPasteRoundTripBetweenTwoGrids) {
  TStoreTable<> source, target;
  TCellStoreModel& from = source.Store();
  TCellStoreModel& to = target.Store();
  for (TQ6Table* table : {&source, &target}) {
    table->SetColCount(6);
    table->SetActiveLines(4);
  }
  from.Fill(6, 5, 0);
  // The offset of 7 makes the target's numbers differ from the source's, so that equal cells
  // afterwards can only come from the paste.
  to.Fill(6, 5, 7);
  target.SetCanPaste(true);
  source.CopyToClipboard();
  UI().ScriptAnswers({TMsgResult::Yes});
  target.PasteFromClipboard();
  ASSERT_EQ(UI().Records().size(), 1u);
  // The question counts the data cells without the heading row and the name column: five rows and
  // six columns make 4 and 5.
  EXPECT_EQ(UI().Records()[0].text, "Einfügen von\r\nZeilen  = 4\r\nSpalten = 5");
  for (int col = 1; col < 6; ++col)
    for (int row = 1; row < 5; ++row) EXPECT_EQ(to.At(col, row), from.At(col, row)) << col << "," << row;
  // Headings and names are read-only: the target keeps its own.
  EXPECT_EQ(target.CellInfo(0, 1).ciName, QStringLiteral("Zeile 1"));
  EXPECT_TRUE(std::all_of(to.Writes.begin(), to.Writes.end(), [](auto at) { return at.first >= 1 && at.second >= 1; }));
}

TEST_F(TableTest, PasteAnsweredNoChangesNothing) {
  TStoreTable<> source, target;
  TCellStoreModel& from = source.Store();
  TCellStoreModel& to = target.Store();
  from.Fill(2, 3, 0);
  to.Fill(2, 3, 5);
  source.SetActiveLines(2);
  target.SetActiveLines(2);
  source.CopyToClipboard();
  UI().ScriptAnswers({TMsgResult::No});
  target.PasteFromClipboard();
  EXPECT_EQ(Questions(), 1);
  // Filling the store is not logged as a write, so an empty log means that the paste itself
  // touched no cell.
  EXPECT_TRUE(to.Writes.empty());
}

TEST_F(TableTest, PastedBlockLargerThanTargetIsClipped) {
  TStoreTable<> source, target;
  TCellStoreModel& from = source.Store();
  TCellStoreModel& to = target.Store();
  source.SetColCount(8);
  source.SetActiveLines(10);
  from.Fill(8, 11, 0);
  target.SetColCount(3);
  target.SetActiveLines(2);
  source.CopyToClipboard();
  UI().ScriptAnswers({TMsgResult::Yes});
  target.PasteFromClipboard();
  // The question gives the size of the copied block, 10 by 7, and not the part that fits into the
  // target.
  EXPECT_EQ(UI().Records().at(0).text, "Einfügen von\r\nZeilen  = 10\r\nSpalten = 7");
  // Only columns 1..2 and rows 1..2 of the target take cells.
  std::vector<std::pair<int, int>> writes = to.Writes;
  // The order in which a paste writes its cells is no rule, so the writes are sorted before they
  // are compared.
  std::sort(writes.begin(), writes.end());
  const std::vector<std::pair<int, int>> expected{{1, 1}, {1, 2}, {2, 1}, {2, 2}};
  EXPECT_EQ(writes, expected);
  EXPECT_EQ(to.At(2, 2), from.At(2, 2));
  // The target's store was not filled, so it holds just the four pasted cells; a fifth would mean
  // that a write went past the edge of the grid.
  EXPECT_EQ(to.Cells.size(), 4u);
}

TEST_F(TableTest, PasteSkipsCellsOfAnotherTypeAndUnknownComboItems) {
  TStoreTable<> source, target;
  TCellStoreModel& from = source.Store();
  TCellStoreModel& to = target.Store();
  source.SetColCount(4);
  target.SetColCount(4);
  source.SetActiveLines(1);
  target.SetActiveLines(1);
  from.Fill(4, 2, 0);
  // The target's column 2 holds numbers, its combo box offers other items.
  to.Types[2] = TColType::ct_Double;
  to.Items = {QStringLiteral("Wind")};
  source.CopyToClipboard();
  UI().ScriptAnswers({TMsgResult::Yes});
  target.PasteFromClipboard();
  // Of the three data cells only column 1 has the same type on both sides. Column 2 brings a whole
  // number to a floating-point column, and the combo item of column 3 is not among the target's
  // items; both are left out without stopping the paste.
  const std::vector<std::pair<int, int>> expected{{1, 1}};
  EXPECT_EQ(to.Writes, expected);
}

/// The bytes of a sound block of 2 columns and 2 rows: texts in column 0,
/// numbers in column 1.
QByteArray SoundBlock() {
  TTableBlock block;
  block.LastCol = 1;
  block.LastRow = 1;
  // The slots run column by column: both rows of column 0, then both rows of column 1. The damaged
  // blocks below rely on two things here: the first slot is a text of four bytes, and the last
  // slot is a number, so the block ends with its eight bytes.
  block.Slots = {TQ6CellInfo::String(QStringLiteral("Kopf")), TQ6CellInfo::String(QStringLiteral("Zeile")),
                 TQ6CellInfo::String(QStringLiteral("Wert")), TQ6CellInfo::Number(3.5)};
  return SerialiseTableBlock(block);
}

TEST(TableBlock, RoundTripOfEveryCellType) {
  TTableBlock block;
  // One column for each cell type: the last column must be one less than the number of slots the
  // loop adds, as a block whose count does not fit its size is refused.
  block.LastCol = 7;
  block.LastRow = 0;
  for (int type = 0; type <= kLastColType; ++type) {
    TQ6CellInfo cell;
    cell.ct = static_cast<TColType>(type);
    // So small a number survives only as a double; a float would make it zero. The signs in the
    // two texts below lie outside Latin-1, so a conversion to that character set would lose them.
    cell.ciFloat = -1.25e-300;
    cell.ciLong = -7 - type;
    cell.ciChecked = true;
    cell.ciName = QStringLiteral("Name €");
    cell.ciWide = QStringLiteral("Wide ő");
    block.Slots.push_back(cell);
  }
  const TTableBlock read = ParseTableBlock(SerialiseTableBlock(block));
  ASSERT_EQ(read.Slots.size(), block.Slots.size());
  for (std::size_t i = 0; i < block.Slots.size(); ++i) EXPECT_EQ(read.Slots[i], block.Slots[i]) << i;
  EXPECT_NO_THROW(ParseTableBlock(SoundBlock()));
}

/// Little-endian bytes of a 32-bit value.
QByteArray U32(std::uint32_t v) {
  QByteArray b(4, '\0');
  // The lowest byte comes first: 5 becomes 05 00 00 00. The mask keeps a single byte of the
  // shifted value before it is narrowed to char.
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xff);
  return b;
}

TEST_F(TableTest, DamagedBlocksAreRefusedWithAMessage) {
  const QByteArray sound = SoundBlock();
  // Offsets: signature 0..8, version 9, last column 10, last row 14, count 18, slots from 22.
  const QByteArray header = sound.left(22);
  // A text slot is one byte for the type, four for the length and then the text. The first slot
  // thus takes 1 + 4 + 4 = 9 bytes: type at 22, length from 23, text from 27, next slot from 31.
  // The cases cut and replace at these offsets.
  const QByteArray firstSlotText = QByteArray(1, char(0)) + U32(4) + "Kopf";
  struct TCase {
    const char* name;
    QByteArray bytes;
  };
  // Each case alters the sound block in one respect. Its true count is 2 * 2 = 4, so 5 and 3 are
  // both refused. The huge length must not be added to an offset in 32 bits: 27 + 0xfffffff0 would
  // wrap round to 11 and seem to fit. The text that is not UTF-8 is written as two literals
  // because the f would otherwise be read as part of the hex escape.
  const TCase cases[] = {
      {"empty", QByteArray()},
      {"truncated in the header", sound.left(12)},
      {"truncated in a text", sound.left(26)},
      {"truncated in a number", sound.left(sound.size() - 3)},
      {"bytes after the last slot", sound + "x"},
      {"wrong signature", QByteArray("SarnTabel") + sound.mid(9)},
      {"unknown version", sound.left(9) + char(2) + sound.mid(10)},
      {"negative last column", sound.left(10) + U32(0xffffffffu) + sound.mid(14)},
      {"last row beyond the limit", sound.left(14) + U32(0x7fffffff) + sound.mid(18)},
      {"slot count too high", sound.left(18) + U32(5) + sound.mid(22)},
      {"slot count too low", sound.left(18) + U32(3) + sound.mid(22)},
      {"cell type 8", header + char(8) + sound.mid(23)},
      {"cell type 255", header + char(char(255)) + sound.mid(23)},
      {"huge text length", header + char(0) + U32(0xfffffff0u) + sound.mid(27)},
      {"text length beyond the data", header + char(0) + U32(1000) + sound.mid(27)},
      {"text not UTF-8", header + char(0) + U32(4) + "K\xff\xfe" "f" + sound.mid(31)},
      {"number not finite", sound.left(sound.size() - 8) + QByteArray::fromHex("000000000000f07f")},
      {"check mark 2", header + firstSlotText + firstSlotText + QByteArray(1, char(0)) + U32(4) + "Wert" +
                           char(int(TColType::ct_CheckBox)) + char(2)},
  };
  // If the layout of a block changes, this stops the test at once; otherwise the cases could be
  // refused for other reasons than the ones they name.
  ASSERT_EQ(QByteArray(header + firstSlotText + sound.mid(31)), sound);  // the offsets above are right
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(ParseTableBlock(c.bytes), EQ6Error);
    // Pasted, the block is refused with one message before anything is asked or written.
    TStoreTable<> target;
    TCellStoreModel& owner = target.Store();
    target.SetActiveLines(1);
    auto data = std::make_unique<QMimeData>();
    data->setData(kSarnTableMimeType, c.bytes);
    // The clipboard takes ownership of the data, hence the release().
    QApplication::clipboard()->setMimeData(data.release());
    UI().Clear();
    // A Yes is ready although no question may come: should the paste ask after all, it would go on
    // and write, and the checks on questions and writes would both show it.
    UI().ScriptAnswers({TMsgResult::Yes});
    target.PasteFromClipboard();
    EXPECT_EQ(Questions(), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].kind, TMsgKind::Error);
    EXPECT_NE(Messages()[0].text.find("beschädigt"), std::string::npos) << Messages()[0].text;
    EXPECT_TRUE(owner.Writes.empty());
  }
}

TEST_F(TableTest, PopupMenuFollowsTheCommandsAndTheClipboard) {
  TQ6Table table(std::make_unique<TTypedGridModel>());
  // Copying is offered from the start, while pasting gets its item only once the table allows it.
  EXPECT_NE(table.FindMenuAction(QStringLiteral("MenuCopyTable")), nullptr);
  EXPECT_EQ(table.FindMenuAction(QStringLiteral("MenuPaste")), nullptr);
  // The owner's explanation is added before the table renews its own items,
  // which leaves it in place.
  QPoint explained(-1, -1);
  table.AddExplainMenuItem([&](int col, int row) { explained = QPoint(col, row); });
  // A point no cell can have, so that a command that did not run is told apart from one that ran.
  QPoint deleted(-1, -1);
  table.OnDoDelete = [&](int col, int row) { deleted = QPoint(col, row); };
  table.SetCanPaste(true);
  table.SetColCount(3);
  table.SetActiveLines(2);
  // Showing the menu is what renews the table's own items, so the names are read after it. The
  // menu is hidden again at once, as only its actions are of interest.
  table.ShowPopupMenu(QPoint(0, 0));
  table.PopupMenu()->hide();
  QStringList names;
  for (const QAction* action : table.PopupMenu()->actions()) names << action->objectName();
  EXPECT_EQ(names, (QStringList{QStringLiteral("MenuCopyTable"), QStringLiteral("MenuExplain"),
                                QStringLiteral("MenuPaste"), QStringLiteral("MenuDelete")}))
      << names.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(table.FindMenuAction(QStringLiteral("MenuCopyTable"))->text(), QStringLiteral("Tabelle kopieren"));
  EXPECT_FALSE(table.FindMenuAction(QStringLiteral("MenuPaste"))->isEnabled());  // no table on the clipboard
  table.CopyToClipboard();
  table.ShowPopupMenu(QPoint(0, 0));
  table.PopupMenu()->hide();
  EXPECT_TRUE(table.FindMenuAction(QStringLiteral("MenuPaste"))->isEnabled());
  // Model index (1, 2) is row 1, column 2, which is the grid cell in column 2, row 2. The commands
  // get the current cell in grid coordinates, with the heading row counted, hence (2, 2) for both.
  table.setCurrentIndex(table.Model().index(1, 2));
  table.FindMenuAction(QStringLiteral("MenuExplain"))->trigger();
  EXPECT_EQ(explained, QPoint(2, 2));
  table.FindMenuAction(QStringLiteral("MenuDelete"))->trigger();
  EXPECT_EQ(deleted, QPoint(2, 2));
  // A command taken away takes its item with it; the explanation stays.
  table.OnDoDelete = nullptr;
  // Clearing the callback alone does not touch the menu; the item goes when the menu is next
  // shown.
  table.ShowPopupMenu(QPoint(0, 0));
  table.PopupMenu()->hide();
  EXPECT_EQ(table.FindMenuAction(QStringLiteral("MenuDelete")), nullptr);
  EXPECT_NE(table.FindMenuAction(QStringLiteral("MenuExplain")), nullptr);
  EXPECT_EQ(table.toolTip(), QStringLiteral("Drücken sie die rechte Maustaste, um Elemente einzufügen oder zu löschen"));
  // Until here the table still allows insertion, so the hint speaks of inserting and deleting even
  // though the delete command is gone. Without insertion it speaks of the export only.
  table.SetCanInsert(false);
  EXPECT_EQ(table.toolTip(), QStringLiteral("Drücken sie die rechte Maustaste, um die Tabelle zu exportieren"));
}

TEST_F(TableTest, ImportIsNotImplementedAndSaysSo) {
  TQ6Table table(std::make_unique<TTypedGridModel>());
  table.ImportFromExcel();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "This function is not (jet) implemented: ImportTableFromExcel");
}

// The workbook export asks for its file through the user interface, as every
// file dialog of the shell (a scripted interface answers it, nothing blocks),
// gives a name without extension the workbook's, and writes the sheet chosen.
TEST_F(TableTest, TheWorkbookExportAsksForItsFileThroughTheUserInterface) {
  // The export functions are installed for the whole program, so the earlier ones are kept here to
  // be put back at the end.
  const TTableWorkbookExport previous = TableWorkbookExport();
  std::vector<std::string> written;
  TTableWorkbookExport exporter;
  exporter.SheetChoices = [](const std::filesystem::path&) { return std::vector<std::string>{"Alt", "Lirvo Export"}; };
  exporter.Write = [&](const TQ6BasicTable&, const std::filesystem::path& file, const std::string& sheet) {
    written.push_back(file.filename().string() + " " + sheet);
  };
  InstallTableWorkbookExport(exporter);
  TQ6Table table(std::make_unique<TTypedGridModel>());
  // Cancelled: nothing written, and the dialog had the export's title.
  table.ExportToExcel();
  // No file has been scripted yet, so the file dialog is answered as cancelled; its title is
  // recorded all the same.
  ASSERT_EQ(UI().DialogTitles().size(), 1u);
  EXPECT_EQ(UI().DialogTitles()[0], "Export in Excel Datei");
  EXPECT_TRUE(written.empty());
  const QDir folder(QDir::temp());
  UI().ScriptOpenFiles({{folder.filePath(QStringLiteral("tabelle")).toStdString()},
                        {folder.filePath(QStringLiteral("bilanz.xlsx")).toStdString()}});
  for (int i = 0; i < 2; ++i) {
    // The handler has to be set before the export starts, since the sheet dialog opens and is
    // answered inside that call. It serves one dialog, so it is set anew in each round. Accepting
    // without a choice takes the sheet already selected, here "Lirvo Export", though it is second
    // in the list.
    dialogtest::OnNextDialog<TDlgSelectName>([](TDlgSelectName& dialog) { dialog.accept(); });
    table.ExportToExcel();
  }
  EXPECT_EQ(written, (std::vector<std::string>{"tabelle.xlsx Lirvo Export", "bilanz.xlsx Lirvo Export"}));
  // The writer installed above refers to the local list, so it must not stay installed once the
  // test has ended.
  InstallTableWorkbookExport(previous);
}

/// The amounts of the screenshot's plants, the second row in yellow.
class TPlantAmountsModel : public TOneColGridModel {
 protected:
  QString Name(int row) const override {
    static const char* names[] = {"Kraftwerk Nord", "Heizkraftwerk Mitte", "Spitzenlast Süd"};
    // The names and amounts cover rows 1 to 3 and no more, so the grid that uses this model must
    // be given exactly as many active lines or fewer.
    return QString::fromUtf8(names[row - 1]);
  }
  double Value(int row) const override {
    static const double amounts[] = {12.5, 7.25, 0.5};
    return amounts[row - 1];
  }
  QColor ValueColour(int row) const override {
    return row == 2 ? QColor(0xff, 0xff, 0xa0) : TOneColGridModel::ValueColour(row);
  }
  int NameWidth() const override { return 160; }
};

/// The plants of the screenshot's typed grid: share, full-load hours, fuel
/// and whether active; two shares painted, the last plant's hours read-only.
class TPlantsGridModel : public TTypedGridModel {
 public:
  TColType ColType(int col) const override {
    static const TColType types[] = {TColType::ct_String, TColType::ct_Fix, TColType::ct_Long,
                                     TColType::ct_ComboBox, TColType::ct_CheckBox};
    return types[col];
  }
  QString ColName(int col) const override {
    static const char* names[] = {"Anlage", "Anteil [-]", "Volllast- stunden [h]", "Brennstoff", "aktiv"};
    return QString::fromUtf8(names[col]);
  }
  QString RowName(int row) const override { return QString::fromUtf8(kRows[row - 1].name); }
  TCanEdit EditRight(int col, int row) const override {
    if (col == 0) return TCanEdit::ce_ReadOnly;
    if (row == 3 && col == 2) return TCanEdit::ce_ReadOnly;
    return TCanEdit::ce_ReadWrite;
  }
  std::optional<QColor> Background(int col, int row, TCanEdit edit) const override {
    if (col == 1 && row == 1) return QColor(0xff, 0x80, 0x80);
    if (col == 1 && row == 2) return QColor(0x80, 0x80, 0xff);
    return TTypedGridModel::Background(col, row, edit);
  }
  QStringList ComboItems(int /*col*/, int /*row*/) const override {
    return {QStringLiteral("Steinkohle"), QStringLiteral("Erdgas"), QStringLiteral("Heizöl EL")};
  }
  /// Narrow value columns, so that the grid fits beside the sums without scrolling.
  int ColWidth(int col) const override { return col == 0 ? 200 : 80; }

 protected:
  void FillCell(int col, int row, TQ6CellInfo& cell) const override {
    // All fields are filled whatever the column, and the column's type decides which one is shown.
    // ciLong serves two columns: the hours in column 2 and otherwise the fuel, a position in
    // ComboItems, so that 1 stands for "Erdgas". Rows start at 1, as the heading is not asked for
    // here.
    const TRow& r = kRows[row - 1];
    cell.ciFloat = r.share;
    cell.ciLong = col == 2 ? r.hours : r.fuel;
    cell.ciChecked = r.active;
  }

 private:
  struct TRow {
    const char* name;
    double share;
    int hours;
    int fuel;
    bool active;
  };
  static constexpr TRow kRows[] = {{"Kraftwerk Nord", 0.425, 6200, 0, true},
                                   {"Heizkraftwerk Mitte", 0.31, 4100, 1, true},
                                   {"Spitzenlast Süd", 0.0125, 350, 2, false}};
};

TEST_F(TableTest, ScreenshotOfATypedGridWithSumRowAndColours) {
  Q6().NumberLocale.DecimalSeparator = ',';
  Q6().Settings().SetNachKomma(2);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Tabellen"));
  auto* layout = new QHBoxLayout(&window);  // the window owns its layout and children
  auto* table = new TQ6Table(std::make_unique<TPlantsGridModel>(), &window);
  // The model's column tables have five entries and kRows three, so these two counts must not be
  // raised without extending them.
  table->SetColCount(5);
  table->SetActiveLines(3);
  table->SetHeaderLines(2);
  auto* sums = new TQ6OneColTable(std::make_unique<TPlantAmountsModel>(), &window);
  sums->SetShowSum(true);
  sums->SetActiveLines(3);
  sums->SetHeaderLeft(QStringLiteral("Produkt"));
  sums->SetScientific(false);
  layout->addWidget(table, 1);
  layout->addWidget(sums);
  window.resize(880, 170);
  window.show();
  // Showing only queues the layout and painting. Handling the events first gives the grids their
  // final sizes before the window is grabbed.
  QApplication::processEvents();
  // The sum 12.5 + 7.25 + 0.5 can be compared exactly because all three amounts have exact binary
  // forms.
  EXPECT_EQ(sums->CellInfo(1, 4).ciFloat, 20.25);
  const QString dir = QStringLiteral(LIRVO_SCREENSHOT_DIR);
  // Saving a picture does not create missing folders, so the folder is made first; one that exists
  // already is no error.
  QDir().mkpath(dir);
  EXPECT_TRUE(window.grab().save(dir + QStringLiteral("/table-grid.png")));
}

}  // namespace
}  // namespace lirvo
