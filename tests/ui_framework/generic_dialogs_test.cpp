// The small generic dialogs: the rule that enables OK in each of them, what
// each hands back on OK and on Cancel, the object lists they offer, and the
// unit broadcast of the dialog base.
#include "ui/framework/dialogs/generic_dialogs.h"

#include "core/context.h"
#include "core/units.h"
#include "dialog_test_support.h"
#include "project/project.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/process_factory.h"
#include "refdata/locations.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"
#include "refdata/solid_liquid_fuels.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/small_controls.h"
#include "ui/framework/shell/qt_user_interface.h"
#include "ui/framework/windows/unit_change.h"
#include "refdata/energy_carriers.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <QAbstractItemModelTester>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using dialogtest::Click;
using dialogtest::OnNextDialog;
using dialogtest::TypeInto;

// ---- OK rules ---------------------------------------------------------------------------

/// One state of a dialog's inputs and whether OK may be pressed then.
struct TRuleCase {
  const char* Name;
  // A factory instead of a finished dialog: no widget exists while the table is built, and each
  // row starts from a fresh dialog.
  std::function<std::unique_ptr<TDlgOKCancel>()> Make;
  std::function<void(TDlgOKCancel&)> Act;
  // Expected twice over: as the enabled state of the button and as the outcome of accept().
  bool OK;
};

template <typename T>
std::function<std::unique_ptr<TDlgOKCancel>()> Make() {
  // Returns the concrete dialog as a pointer to the base, so rows for different dialog classes fit
  // in one table.
  return [] { return std::make_unique<T>(); };
}

template <typename T>
std::function<void(TDlgOKCancel&)> On(std::function<void(T&)> act) {
  // The callback is captured by value because the wrapper outlives this call. The cast is to a
  // reference, so a row whose Make and On name different dialogs throws std::bad_cast instead of
  // passing unnoticed.
  return [act](TDlgOKCancel& dialog) { act(dynamic_cast<T&>(dialog)); };
}

// Types both names, the empty one too, so a case such as "domestic only" really clears the other
// field whatever it held before.
void FillRename(TDlgRename& d, const char* dom, const char* eng) {
  TypeInto(d.EditNewDomestic(), QString::fromUtf8(dom));
  TypeInto(d.EditNewEnglish(), QString::fromUtf8(eng));
}
void FillGeneric(TDlgAskGeneric& d, const char* dom, const char* eng) {
  TypeInto(d.EdtDomName(), QString::fromUtf8(dom));
  TypeInto(d.EdtEngName(), QString::fromUtf8(eng));
}
void FillDuplicate(TDlgAskDuplicate& d, const char* dom, const char* eng) {
  TypeInto(d.EdtDomName(), QString::fromUtf8(dom));
  TypeInto(d.EdtEngName(), QString::fromUtf8(eng));
}

TEST(GenericDialogs, EachEnablesOKExactlyUnderItsRule) {
  const std::vector<TRuleCase> cases{
      {"rename, nothing", Make<TDlgRename>(), On<TDlgRename>([](auto&) {}), false},
      {"rename, domestic only", Make<TDlgRename>(), On<TDlgRename>([](auto& d) { FillRename(d, "Kohle", ""); }),
       false},
      {"rename, English only", Make<TDlgRename>(), On<TDlgRename>([](auto& d) { FillRename(d, "", "Coal"); }), false},
      {"rename, both", Make<TDlgRename>(), On<TDlgRename>([](auto& d) { FillRename(d, "Kohle", "Coal"); }), true},
      {"generic, nothing", Make<TDlgAskGeneric>(), On<TDlgAskGeneric>([](auto&) {}), false},
      {"generic, both", Make<TDlgAskGeneric>(), On<TDlgAskGeneric>([](auto& d) { FillGeneric(d, "a", "b"); }), true},
      {"generic, English cleared", Make<TDlgAskGeneric>(), On<TDlgAskGeneric>([](auto& d) {
         // Both names are filled first, so OK has to go from enabled back to disabled when the
         // English one is cleared.
         FillGeneric(d, "a", "b");
         TypeInto(d.EdtEngName(), "");
       }),
       false},
      {"duplicate, nothing", Make<TDlgAskDuplicate>(), On<TDlgAskDuplicate>([](auto&) {}), false},
      {"duplicate, domestic only", Make<TDlgAskDuplicate>(),
       On<TDlgAskDuplicate>([](auto& d) { FillDuplicate(d, "a", ""); }), false},
      {"duplicate, both", Make<TDlgAskDuplicate>(), On<TDlgAskDuplicate>([](auto& d) { FillDuplicate(d, "a", "b"); }),
       true},
      {"check list, empty", Make<TDlgSelFromList>(), On<TDlgSelFromList>([](auto&) {}), false},
      {"check list, none ticked", Make<TDlgSelFromList>(),
       On<TDlgSelFromList>([](auto& d) { d.SetOptions({"CO2", "CH4", "N2O"}); }), false},
      {"check list, one ticked", Make<TDlgSelFromList>(), On<TDlgSelFromList>([](auto& d) {
         // Three entries with only the middle one ticked: a single tick at any position but the
         // first must already be enough.
         d.SetOptions({"CO2", "CH4", "N2O"});
         d.ClOptions()->item(1)->setCheckState(Qt::Checked);
       }),
       true},
      {"check list, ticked and unticked again", Make<TDlgSelFromList>(), On<TDlgSelFromList>([](auto& d) {
         // The second list sets the initial ticks. Entry 0 starts ticked and is then unticked,
         // which leaves none, so the rule has to be evaluated again after SetOptions.
         d.SetOptions({"CO2", "CH4"}, {true, false});
         d.ClOptions()->item(0)->setCheckState(Qt::Unchecked);
       }),
       false},
      {"check list, ticked by the caller", Make<TDlgSelFromList>(),
       On<TDlgSelFromList>([](auto& d) { d.SetOptions({"CO2", "CH4"}, {false, true}); }), true},
      {"select name, empty", Make<TDlgSelectName>(), On<TDlgSelectName>([](auto&) {}), true},
      {"select object, empty", Make<TDlgSelectObject>(), On<TDlgSelectObject>([](auto&) {}), true},
      {"replace links, empty", Make<TDlgReplaceLinks>(), On<TDlgReplaceLinks>([](auto&) {}), true},
  };
  for (const TRuleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TDlgOKCancel> dialog = c.Make();
    c.Act(*dialog);
    EXPECT_EQ(dialog->BtnOK()->isEnabled(), c.OK);
    // Calling accept() directly goes past the disabled button, so the rule must also hold there. A
    // QDialog starts with the result Rejected, and a refused accept() leaves it at that.
    dialog->accept();
    EXPECT_EQ(dialog->result() == QDialog::Accepted, c.OK);
  }
}

TEST(GenericDialogs, GenericDataShowsTheNamesOnlyForACopy) {
  TDlgAskGeneric dialog;
  // isVisible() is false for every child of a hidden window, so without show() the checks for
  // hidden names would prove nothing.
  dialog.show();
  EXPECT_TRUE(dialog.RbOK()->isChecked());
  EXPECT_FALSE(dialog.EdtDomName()->isVisible());
  EXPECT_FALSE(dialog.EdtEngName()->isVisible());
  Click(dialog.RbCopy());
  EXPECT_TRUE(dialog.EdtDomName()->isVisible());
  EXPECT_TRUE(dialog.EdtEngName()->isVisible());
  // Going back to the first choice must hide the names again, not just leave them as the copy
  // choice set them.
  Click(dialog.RbOK());
  EXPECT_FALSE(dialog.EdtDomName()->isVisible());
}

TEST(GenericDialogs, OKAndCancelSitSymmetricallyAboutTheMiddle) {
  TDlgAskDuplicate dialog;
  dialog.resize(500, 200);
  dialog.show();
  // Lets pending resize and layout events run before the button positions are read.
  QCoreApplication::processEvents();
  const int middle = dialog.width() / 2;
  // mapTo() gives both positions in the dialog's own coordinates, even if the buttons sit inside
  // nested widgets.
  const QPoint ok = dialog.BtnOK()->mapTo(&dialog, QPoint(0, 0));
  const QPoint cancel = dialog.BtnCancel()->mapTo(&dialog, QPoint(0, 0));
  // At a width of 500 the middle is 250, so OK ends at about 240 and Cancel begins at about 260.
  // The tolerance of one pixel absorbs rounding, for instance of an odd width.
  EXPECT_NEAR(middle - (ok.x() + dialog.BtnOK()->width()), 10, 1);
  EXPECT_NEAR(cancel.x() - middle, 10, 1);
  EXPECT_EQ(ok.y(), cancel.y());
}

// ---- Answers ----------------------------------------------------------------------------

TEST(GenericDialogs, SelectNameAnswersTheTextInTheBox) {
  const std::vector<std::string> names{"Heizöl EL", "Erdgas"};
  // Deliberately not one of the offered names: the box has to show the caller's text even when no
  // entry matches it.
  std::string name = "Diesel";
  // The handler is set up before SelectName is called, because that call does not return until the
  // dialog has been closed.
  OnNextDialog<TDlgSelectName>([](TDlgSelectName& d) {
    EXPECT_EQ(d.LblHeader()->text().toStdString(), "Vorlage");
    EXPECT_EQ(d.CbNames()->count(), 2);
    EXPECT_EQ(d.CbNames()->currentText().toStdString(), "Diesel");
    d.CbNames()->setCurrentIndex(1);
    Click(d.BtnOK());
  });
  EXPECT_TRUE(SelectName("Vorlage", &names, name));
  EXPECT_EQ(name, "Erdgas");

  // An empty text answers false even on OK.
  OnNextDialog<TDlgSelectName>([](TDlgSelectName& d) {
    // A null list of names is allowed and gives an empty box.
    EXPECT_EQ(d.CbNames()->count(), 0);
    d.CbNames()->setCurrentText("");
    Click(d.BtnOK());
  });
  EXPECT_FALSE(SelectName("Vorlage", nullptr, name));
  // The text is written back on OK even though the answer is false, so a caller cannot rely on its
  // old name surviving a false answer.
  EXPECT_EQ(name, "");

  name = "Kohle";
  OnNextDialog<TDlgSelectName>([](TDlgSelectName& d) {
    d.CbNames()->setCurrentText("Torf");
    Click(d.BtnCancel());
  });
  EXPECT_FALSE(SelectName("Vorlage", &names, name));
  // On Cancel the typed "Torf" is dropped and the variable keeps its value, unlike the empty text
  // confirmed with OK above.
  EXPECT_EQ(name, "Kohle");
}

TEST(GenericDialogs, RenameAnswersTheNewNamesAndLanguage) {
  OnNextDialog<TDlgRename>([](TDlgRename& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Umbenennung");
    EXPECT_EQ(d.LblOldDomestic()->text().toStdString(), "Steinkohle");
    EXPECT_EQ(d.LblOldEnglish()->text().toStdString(), "Hard coal");
    // The language starts as the id that was passed to AskRename.
    EXPECT_EQ(d.SelectedLocale(), 1031U);
    TypeInto(d.EditNewDomestic(), "Anthrazit");
    QComboBox& box = *d.LanguageBox();
    // The entry is found by the language id stored with it, so the test depends on neither the
    // order nor the wording of the list.
    box.setCurrentIndex(box.findData(QVariant::fromValue<quint32>(1037)));  // Hebrew
    // Choosing the language turns the direction of the domestic fields at once, the old name as
    // well as the new one, before OK is pressed.
    EXPECT_EQ(d.EditNewDomestic()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(d.LblOldDomestic()->layoutDirection(), Qt::RightToLeft);
    Click(d.BtnOK());
  });
  const auto answer = AskRename("Steinkohle", "Hard coal", 1031);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->DomName, "Anthrazit");
  // The English field was never touched, so the old name coming back shows that the new name
  // fields start out with the old names.
  EXPECT_EQ(answer->EngName, "Hard coal");
  EXPECT_EQ(answer->Language, 1037U);
}

TEST(GenericDialogs, RenameKeepsTheLanguageForAnUnknownId) {
  TDlgRename dialog;
  dialog.SetSelectedLocale(1036);
  // An id the list does not know must not clear the selection: the earlier choice stays, and both
  // ways of reading it agree.
  dialog.SetSelectedLocale(0x7777);
  EXPECT_EQ(dialog.SelectedLocale(), 1036U);
  EXPECT_EQ(dialog.LanguageBox()->LangID(), 1036U);
}

TEST(GenericDialogs, GenericDataAnswersViewOrCopy) {
  OnNextDialog<TDlgAskGeneric>([](TDlgAskGeneric& d) {
    EXPECT_EQ(d.EdtDomName()->text().toStdString(), "Strom-Mix");
    Click(d.BtnOK());
  });
  auto answer = AskGeneric("Strom-Mix", "Electricity mix");
  ASSERT_TRUE(answer);
  // Confirming without choosing the copy means viewing: there is an answer, but with EditCopy
  // false.
  EXPECT_FALSE(answer->EditCopy);

  OnNextDialog<TDlgAskGeneric>([](TDlgAskGeneric& d) {
    Click(d.RbCopy());
    TypeInto(d.EdtDomName(), "Strom-Mix (Kopie)");
    Click(d.BtnOK());
  });
  answer = AskGeneric("Strom-Mix", "Electricity mix");
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->EditCopy);
  EXPECT_EQ(answer->DomName, "Strom-Mix (Kopie)");
  // Only the domestic name was edited; the English one comes back as it was passed in.
  EXPECT_EQ(answer->EngName, "Electricity mix");

  OnNextDialog<TDlgAskGeneric>([](TDlgAskGeneric& d) { Click(d.BtnCancel()); });
  // Cancel gives no answer at all, which a caller must tell apart from an answer with EditCopy
  // false.
  EXPECT_FALSE(AskGeneric("a", "b"));
}

TEST(GenericDialogs, GenericDataSaysWhoseTheDataAreAndOffersTheCopysNames) {
  // The two rows cover a named owner, quoted in the sentence, and an empty owner, for which a
  // sentence without a name is used.
  const struct {
    const char* Owner;
    const char* Line;
  } cases[] = {
      {"Sarnwerk",
       "Der Datensatz gehört 'Sarnwerk'. Sie können ihn ansehen oder eine Kopie erstellen und diese editieren."},
      {"", "Der Datensatz gehört nicht Ihnen. Sie können ihn ansehen oder eine Kopie erstellen und diese editieren."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Owner);
    OnNextDialog<TDlgAskGeneric>([&](TDlgAskGeneric& d) {
      EXPECT_EQ(d.LblOwner()->text().toStdString(), c.Line);
      Click(d.RbCopy());
      EXPECT_EQ(d.EdtDomName()->text().toStdString(), "Kopie von 'Strom-Mix'");
      EXPECT_EQ(d.EdtEngName()->text().toStdString(), "Copy of 'Electricity mix'");
      // Only the row with a named owner saves a picture, so the second row does not overwrite it.
      // The folder is created first because saving an image does not create missing folders.
      if (*c.Owner) {
        QDir().mkpath(LIRVO_SCREENSHOT_DIR);
        EXPECT_TRUE(d.grab().save(QStringLiteral(LIRVO_SCREENSHOT_DIR "/generic-data.png")));
      }
      Click(d.BtnOK());
    });
    const auto answer = AskGeneric("Kopie von 'Strom-Mix'", "Copy of 'Electricity mix'", c.Owner);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->EngName, "Copy of 'Electricity mix'");
  }
}

TEST(GenericDialogs, TheQtInterfaceAsksGenericDataThroughTheDialog) {
  TScopedContext context;
  // The same dialog is reached here through the interface object, so the test covers the passing
  // on of arguments and answer, not the dialog's own rules.
  TQtUserInterface ui;
  OnNextDialog<TDlgAskGeneric>([](TDlgAskGeneric& d) {
    Click(d.RbCopy());
    TypeInto(d.EdtEngName(), "Copy");
    Click(d.BtnOK());
  });
  const auto answer = ui.AskGenericCopy("Kopie", "Original", "Sarnwerk");
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->EditCopy);
  EXPECT_EQ(answer->DomName, "Kopie");
  EXPECT_EQ(answer->EngName, "Copy");
}

TEST(GenericDialogs, DuplicateAnswersTheTwoNames) {
  OnNextDialog<TDlgAskDuplicate>([](TDlgAskDuplicate& d) {
    EXPECT_EQ(d.LblHeader()->text().toStdString(), "Erzeuge ein Duplikat von 'Kessel'");
    TypeInto(d.EdtDomName(), "Kessel 2");
    TypeInto(d.EdtEngName(), "Boiler 2");
    Click(d.BtnOK());
  });
  // The first argument goes into the heading; the domestic and the English name follow. The answer
  // keeps that order, domestic first.
  const auto names = AskDuplicate("Kessel", "Kessel", "Boiler");
  ASSERT_TRUE(names);
  EXPECT_EQ(names->first, "Kessel 2");
  EXPECT_EQ(names->second, "Boiler 2");
}

TEST(GenericDialogs, CheckListAnswersTheTickedEntries) {
  // Serves as input and output: it sets the initial ticks and receives the final ones.
  std::vector<bool> checked{true, false, false};
  OnNextDialog<TDlgSelFromList>([](TDlgSelFromList& d) {
    ASSERT_EQ(d.ClOptions()->count(), 3);
    // After this step nothing is ticked and OK is disabled; ticking entry 2 has to enable it again
    // before the click. The ticks go from true, false, false to false, false, true.
    d.ClOptions()->item(0)->setCheckState(Qt::Unchecked);
    d.ClOptions()->item(2)->setCheckState(Qt::Checked);
    Click(d.BtnOK());
  });
  EXPECT_TRUE(SelectFromList({"CO2", "CH4", "N2O"}, checked));
  EXPECT_EQ(checked, (std::vector<bool>{false, false, true}));

  OnNextDialog<TDlgSelFromList>([](TDlgSelFromList& d) { Click(d.BtnCancel()); });
  EXPECT_FALSE(SelectFromList({"CO2", "CH4", "N2O"}, checked));
  // Cancel leaves the caller's list as the previous call wrote it.
  EXPECT_EQ(checked, (std::vector<bool>{false, false, true}));
}

TEST(GenericDialogs, BrowseForFolderAnswersTheChosenFolder) {
  QTemporaryDir start;
  QTemporaryDir other;
  QString folder = start.path();
  OnNextDialog<QFileDialog>([&](QFileDialog& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Ordner");
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link, where the plain texts would differ.
    EXPECT_EQ(QDir(d.directory()).canonicalPath(), QDir(start.path()).canonicalPath());
    d.reject();
  });
  EXPECT_FALSE(BrowseForFolder(folder, nullptr, "Ordner"));
  // Rejecting the dialog leaves the start folder in the variable.
  EXPECT_EQ(folder, start.path());

  OnNextDialog<QFileDialog>([&](QFileDialog& d) {
    d.setDirectory(other.path());
    // QFileDialog declares accept() protected, hence the cast to the base; the call is virtual and
    // still runs the file dialog's version.
    static_cast<QDialog&>(d).accept();  // the file dialog's own accept, as its Choose button
  });
  EXPECT_TRUE(BrowseForFolder(folder, nullptr, "Ordner"));
  EXPECT_EQ(QDir(folder).canonicalPath(), QDir(other.path()).canonicalPath());
}

// ---- Object lists -----------------------------------------------------------------------

/// A product collection of the current context with three solid fuels, a
/// gas, a non-fuel and a material, in this order.
struct TProductsFixture {
  TProductsFixture() {
    RegisterAllModelClasses();
    // Kinds and names belong together by position: 1 is a solid fuel, 2 the gas, 3 the non-fuel
    // and 5 the material. The tests refer to the products by these positions, so reordering them
    // changes the expected lists.
    const int kinds[] = {1, 2, 1, 3, 1, 5};
    const char* names[] = {"Steinkohle", "Erdgas", "Braunkohle", "Strom", "Heizöl", "Stahl"};
    for (int i = 0; i < 6; ++i)
      Products.push_back(static_cast<TProdukt*>(
          &Collection.Add(CreateNewProduct(kinds[i], names[i], names[i], 1031))));
  }
  // The order of these members matters: the context is created first, and on destruction the
  // installation ends before the collection and the context go away.
  TScopedContext Context;
  TProductCollection Collection;
  TScopedProjectCollection Installed{TCollectionSlot::Products, &Collection};
  // Plain pointers for looking up by position; the collection owns the products.
  std::vector<TProdukt*> Products;
};

std::vector<std::string> ComboTexts(const QComboBox& box) {
  std::vector<std::string> texts;
  // Texts are collected in display order, so comparing the result checks the order of the entries
  // as well as their presence.
  for (int i = 0; i < box.count(); ++i) texts.push_back(box.itemText(i).toStdString());
  return texts;
}

TEST(GenericDialogs, AnObjectListOfAGivenCollectionPassesTheTester) {
  TProductsFixture products;
  TQ6ObjectListModel model;
  // Attached before the model is filled, so it also watches the changes that filling announces. In
  // fatal mode a broken model rule aborts the test program.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.FillFromList(&products.Collection,
                     [](const TLirvoRootObject& o) { return dynamic_cast<const TBrennstoff*>(&o) != nullptr; });
  // Six products less the non-fuel and the material leave four rows. Row 3 is therefore product 4,
  // because product 3 was filtered out.
  ASSERT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString().toStdString(), "Erdgas");
  EXPECT_EQ(model.ObjectAt(3), products.Products[4]);
  // Names are read live.
  products.Products[1]->SetDomName("Erdgas H");
  // Both names are changed, so the row must show the new text whichever of the two languages is
  // displayed.
  products.Products[1]->SetEngName("Erdgas H");
  EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString().toStdString(), "Erdgas H");
  // An object that left the collection is not handed out.
  const std::unique_ptr<TLirvoRootObject> gone = products.Collection.Extract(products.Products[1]);
  // The extracted object is still alive in the local pointer, so the null answer comes from its
  // having left the collection, not from its destruction.
  EXPECT_EQ(model.ObjectAt(1), nullptr);
  // A null collection is accepted and empties the model.
  model.FillFromList(nullptr);
  EXPECT_EQ(model.rowCount(), 0);
}

TEST(GenericDialogs, ReplaceLinkOffersTheFuelsOfTheSameClass) {
  TProductsFixture products;
  TProdukt* hardCoal = products.Products[0];
  OnNextDialog<TDlgReplaceLinks>([](TDlgReplaceLinks& d) {
    EXPECT_EQ(d.LblSource()->text().toStdString(), "Ersetze Verknüpfung zu 'Steinkohle' mit");
    EXPECT_TRUE(d.CbStrict()->isChecked());
    // The gas is a fuel, but not a solid one.
    EXPECT_EQ(ComboTexts(*d.CbList()), (std::vector<std::string>{"Braunkohle", "Heizöl"}));
    // The first candidate is preselected, so pressing OK at once would choose it.
    EXPECT_EQ(d.CbList()->currentIndex(), 0);
    Click(d.CbStrict());
    // Turning strict checking off does not widen the list for a product: the gas stays out. The
    // product being replaced is not offered either.
    EXPECT_EQ(ComboTexts(*d.CbList()), (std::vector<std::string>{"Braunkohle", "Heizöl"}));
    d.CbList()->setCurrentIndex(1);
    Click(d.BtnOK());
  });
  // Entry 1 of the filtered list is "Heizöl", which is product 4 in the fixture.
  EXPECT_EQ(AskReplaceLink(*hardCoal), products.Products[4]);

  OnNextDialog<TDlgReplaceLinks>([](TDlgReplaceLinks& d) {
    EXPECT_EQ(ComboTexts(*d.CbList()), (std::vector<std::string>{}));
    Click(d.BtnOK());
  });
  // With no candidate, OK still closes the dialog and the answer is null, the same as after
  // Cancel.
  EXPECT_EQ(AskReplaceLink(*products.Products[5]), nullptr);  // the only material

  OnNextDialog<TDlgReplaceLinks>([](TDlgReplaceLinks& d) { Click(d.BtnCancel()); });
  EXPECT_EQ(AskReplaceLink(*hardCoal), nullptr);
}

TEST(GenericDialogs, StrictCheckingKeepsTheProcessesOfTheSameClass) {
  // A process may be replaced by any process with its output product; strict
  // checking narrows that to processes of its own class.
  TProductsFixture products;
  TProcessCollection processes;
  // Declared after the collection it installs, so it is undone before that collection is
  // destroyed.
  const TScopedProjectCollection installed(TCollectionSlot::Processes, &processes);
  struct TMade {
    int Kind;
    const char* Name;
    // Position of the output product in the fixture's list.
    int Output;
  };
  // Measured against the first row, the second has another output, the third the same output but
  // another kind, and the fourth matches in both. Each filter therefore has something to reject.
  const TMade made[] = {{2, "Kessel", 1}, {2, "Kessel 2", 3}, {14, "Leitung", 1}, {2, "Kessel 3", 1}};
  std::vector<TProzess*> all;
  for (const TMade& m : made) {
    auto process = CreateNewProcess(m.Kind, m.Name, m.Name, 1031);
    process->SetErzeugnis(products.Products[static_cast<std::size_t>(m.Output)]);
    // The pointer is taken from what Add returns, because the local one is empty after the move.
    all.push_back(static_cast<TProzess*>(&processes.Add(std::move(process))));
  }
  OnNextDialog<TDlgReplaceLinks>([](TDlgReplaceLinks& d) {
    EXPECT_EQ(ComboTexts(*d.CbList()), (std::vector<std::string>{"Kessel 3"}));
    Click(d.CbStrict());
    EXPECT_FALSE(d.CbStrict()->isChecked());
    // Without the class check "Leitung" joins the list in collection order, while "Kessel 2" stays
    // out because of its output.
    EXPECT_EQ(ComboTexts(*d.CbList()), (std::vector<std::string>{"Leitung", "Kessel 3"}));
    d.CbList()->setCurrentIndex(0);
    Click(d.BtnOK());
  });
  // Entry 0 of the widened list is "Leitung", the third process made, which strict checking had
  // kept out.
  EXPECT_EQ(AskReplaceLink(*all[0]), all[2]);
}

TEST(GenericDialogs, ReplaceHierarchyLinkOffersTheWholeTree) {
  TScopedContext context;
  RegisterAllModelClasses();
  TQ6HierachicObject& root = LocationTree();
  TQ6HierachicObject* region = root.Child();
  ASSERT_NE(region, nullptr);
  TComboItems expected;
  // The expected entries come from the tree itself, so the test does not depend on which locations
  // it holds.
  root.FillSimpleComboBox(expected, TFillCombo::fc_Nothing, 0);
  // at() throws if the tree has fewer than three entries, instead of reading past the end.
  TQ6HierachicObject* third = expected.at(2).Object;
  OnNextDialog<TDlgReplaceLinks>([&](TDlgReplaceLinks& d) {
    // isVisibleTo() tells whether the box would show along with the dialog, so the result does not
    // depend on the dialog being on screen already.
    EXPECT_FALSE(d.CbStrict()->isVisibleTo(&d));
    ASSERT_EQ(d.CbList()->count(), static_cast<int>(expected.size()));
    // Trimmed because entry texts can carry indentation for their depth in the tree, while the
    // name does not.
    EXPECT_EQ(d.CbList()->itemText(0).trimmed().toStdString(), region->GetName());  // the node itself is offered
    d.CbList()->setCurrentIndex(2);
    Click(d.BtnOK());
  });
  EXPECT_EQ(AskReplaceHierarchyLink(*region), third);
}

TEST(GenericDialogs, SelectProductListsTheProductsOfAClass) {
  TProductsFixture products;
  // Preselects a row in the dialog and receives the choice; it starts as "Braunkohle".
  TProdukt* product = products.Products[2];
  OnNextDialog<TDlgSelectObject>([&](TDlgSelectObject& d) {
    EXPECT_EQ(d.LblSelect()->text().toStdString(), "Wähle 'Brennstoff'");
    QAbstractItemModel& model = *d.LbObjects()->model();
    ASSERT_EQ(model.rowCount(), 4);  // solid fuels and the gas
    EXPECT_EQ(d.ActiveObject(), products.Products[2]);
    // Row 1 is the gas, since the filter drops nothing before it.
    d.LbObjects()->setCurrentIndex(model.index(1, 0));
    Click(d.BtnOK());
  });
  EXPECT_TRUE(SelectProduct(ProductsOfClass<TBrennstoff>(), "Brennstoff", product));
  EXPECT_EQ(product, products.Products[1]);

  OnNextDialog<TDlgSelectObject>([&](TDlgSelectObject& d) {
    // An empty filter lists all six products, the non-fuel and the material included.
    EXPECT_EQ(d.LbObjects()->model()->rowCount(), 6);
    EXPECT_EQ(d.ActiveObject(), products.Products[1]);
    Click(d.BtnCancel());
  });
  EXPECT_FALSE(SelectProduct({}, "Produkt", product));
  // Cancel keeps the product chosen in the first round.
  EXPECT_EQ(product, products.Products[1]);
}

// ---- Units ------------------------------------------------------------------------------

/// A unit-showing control that counts the refreshes it gets.
class TCountingField : public QLineEdit, public IUnitDisplayControl {
 public:
  using QLineEdit::QLineEdit;
  // Counts calls and ignores the unit, so a field reached twice by one change shows up as a count
  // too high.
  void UpDateUnit(const TEinheit& /*unit*/) override { ++Refreshes; }
  int Refreshes = 0;
};

TEST(GenericDialogs, AUnitChangeRefreshesEveryFieldOfTheDialogOnce) {
  TDlgOKCancel dialog;
  auto* direct = new TCountingField(&dialog);
  auto* box = new QGroupBox(&dialog);
  // Two levels below the dialog, inside a plain widget in the group box, so a search of direct
  // children would miss it. The widgets made with new belong to their parents and need no delete.
  auto* inBox = new TCountingField(new QWidget(box));
  // A dialog opened over this one hears of the change itself.
  TDlgOKCancel over(&dialog);
  // The second dialog is a child of the first, so this field is also a descendant of the first and
  // must be left out of its refresh.
  auto* inOver = new TCountingField(&over);
  const TEinheit unit("kg", 1.0, TGUID{});
  dialog.UpDateUnit(unit);
  EXPECT_EQ(direct->Refreshes, 1);
  EXPECT_EQ(inBox->Refreshes, 1);
  EXPECT_EQ(inOver->Refreshes, 0);

  // The program-wide notice reaches both open dialogs, each field once.
  dialog.show();
  // Both dialogs have to be open before the notice, which is how it finds them.
  over.show();
  TellUnitChange(unit);
  EXPECT_EQ(direct->Refreshes, 2);
  EXPECT_EQ(inBox->Refreshes, 2);
  // One, not two: the second dialog heard the notice itself, and the first did not pass it on. The
  // other fields stand at two, one from the direct call and one from the notice.
  EXPECT_EQ(inOver->Refreshes, 1);
}

}  // namespace
}  // namespace lirvo
