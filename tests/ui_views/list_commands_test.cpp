// The list window commands on the bundled project: the No/All question of
// owner, source and colour, copying the GUID, replacing links only in the
// objects the user may edit, the question before a collection file is
// replaced, HTML pages of same-named objects under names of their own, and
// the one workbook folder the list shares with the workbook dialogs.

#include "ui/views/lists/list_commands.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "core/part_file.h"
#include "core/safe_file.h"
#include "core/sources.h"
#include "core/translate.h"
#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/object_workbooks.h"
#include "refdata/categories.h"
#include "ui/framework/base/workbook_folder.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/reports/report_services.h"
#include "ui/framework/richtext/format_bar.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"

#include <gtest/gtest.h>

#include <QTextEdit>

#include <algorithm>
#include <cstring>
#include <regex>
#include <set>

namespace lirvo {
namespace {

using dialogtest::OnNextDialog;
using shelltest::BundledProject;
using shelltest::TStartedShell;

// Copies two bytes out of the buffer with memcpy, so the offset needs no alignment. The value is
// taken in the byte order of the machine. There is no bounds check: the caller must have made sure
// that offset + 2 lies within the string, as the file test does with its size assertion.
std::int16_t Int16At(const std::string& bytes, std::size_t offset) {
  std::int16_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

/// The bundled project with three products visible, the second active.
class ListCommandsTest : public ::testing::Test {
 protected:
  // A failed assertion here ends SetUp and keeps the test body from running, so the tests may use
  // References, Visible and Selection without checking them again. The project must be open before
  // its product collection can be fetched.
  void SetUp() override {
    ASSERT_FALSE(Shell.Failure);
    ASSERT_TRUE(Shell.Form->OpenProject(BundledProject().string()));
    References = Q6().ProjectCollections.Get(TCollectionSlot::Products);
    ASSERT_NE(References, nullptr);
    // Three objects become the visible ones. The fourth, Object(3), is needed as an object that is
    // in the collection but not in the list.
    ASSERT_GE(References->Count(), 4);
    for (int i = 0; i < 3; ++i) Visible.push_back(References->Object(i));
    Selection.List = References;
    for (TLirvoObject* object : Visible) Selection.Visible.push_back(object->GetGUID());
    Selection.Active = Visible[1]->GetGUID();
    // The process id keeps test processes running at the same time out of each other's folder.
    // Since an id can come round again, whatever is left under that name is removed before the
    // folder is created.
    Folder = std::filesystem::temp_directory_path() / ("lirvo_listcmds_" + std::to_string(::getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    // Forgets whatever was recorded while the project opened, so that the tests count and compare
    // only messages of their own.
    Shell.UI().Clear();
  }
  void TearDown() override {
    // Two tests switch maker mode on and leave it on. It belongs to the shared context and not to
    // the fixture, so it is reset here even when a test ended early.
    Q6().MakerMode = false;
    std::filesystem::remove_all(Folder);
  }

  // Finds the command by name and runs it on Selection without asking Enabled first, so a test can
  // also run a command that is disabled. A failed lookup leaves only this helper; the calling test
  // goes on.
  void Run(const char* name) {
    const TListCommand* command = FindListCommand(name);
    ASSERT_NE(command, nullptr) << name;
    command->Run(Selection);
  }

  // Declared first and therefore destroyed last, after the members that refer to objects of the
  // project opened through it.
  TStartedShell Shell{"de_DE.UTF-8", {}};
  TLirvoCollection* References = nullptr;
  // Plain pointers to the three products, while Selection.Visible holds their GUIDs. The commands
  // see only Selection, so clearing this vector does not change what they act on.
  std::vector<TLirvoObject*> Visible;
  TListSelection Selection;
  std::filesystem::path Folder;
};

TEST_F(ListCommandsTest, CopyGUIDPutsTheActiveObjectsGUIDInBracesOnTheClipboard) {
  Run("ActCopyGUID");
  const std::string text = Shell.UI().ClipboardText();
  // The match covers the whole text: 32 upper-case hex digits, four hyphens and two braces, 38
  // characters with nothing before or after them.
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")))
      << text;
  EXPECT_EQ(StringToGUID(text), Visible[1]->GetGUID());

  // Without an active object (or one gone) the clipboard stays as it was.
  Selection.Active = TGUID{};
  // A known text is placed first, so that a command that wrote even an empty string would be
  // noticed. Run does not look at Enabled, so this also checks what the command itself does
  // without an active object.
  Shell.UI().SetClipboardHtml({}, "before");
  EXPECT_FALSE(FindListCommand("ActCopyGUID")->Enabled(Selection));
  Run("ActCopyGUID");
  EXPECT_EQ(Shell.UI().ClipboardText(), "before");
}

TEST_F(ListCommandsTest, SetOwnerSourceAndColourActOnTheActiveOrEveryVisibleObject) {
  TQ6Ownerlist* owners = OwnerList();
  ASSERT_NE(owners, nullptr);
  ASSERT_GE(owners->Count(), 2);
  TQ6Owner& owner = owners->Owner(owners->Count() - 1);
  TLirvoCollection* sources = Q6().ProjectCollections.Get(TCollectionSlot::Sources);
  ASSERT_NE(sources, nullptr);
  TLirvoObject& source = sources->AddObject(TQ6Source::CreateName("Testquelle"));
  // Stands in the same collection but not in Selection.Visible, so it shows that the answer All
  // reaches the visible objects and not the whole collection.
  TLirvoObject* outside = References->Object(3);

  struct TCase {
    const char* Command;
    // No limits the change to the active object, All extends it to the visible ones, and Cancel
    // changes nothing. With the second of three objects active, No gives {false, true, false}.
    TMsgResult Answer;
    std::vector<bool> Changed;  // per visible object
  };
  const std::vector<TCase> cases{
      {"ActSetOwner", TMsgResult::No, {false, true, false}},
      {"ActSetOwner", TMsgResult::All, {true, true, true}},
      {"ActSetOwner", TMsgResult::Cancel, {false, false, false}},
      {"ActSetSource", TMsgResult::No, {false, true, false}},
      {"ActSetSource", TMsgResult::All, {true, true, true}},
      {"ActColor", TMsgResult::No, {false, true, false}},
      {"ActColor", TMsgResult::All, {true, true, true}},
      {"ActColor", TMsgResult::Cancel, {false, false, false}},
  };
  // Replaces the colour dialog by a fixed choice. The chooser is not part of the fixture, so the
  // previous one is kept and put back after the loop. The loop itself uses only EXPECT checks, so
  // a failed one cannot skip that step.
  const TColorChooser previous = SetColorChooser([](TColor) { return std::optional<TColor>(0x0000FF); });
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Command) + " answer " + std::to_string(static_cast<int>(c.Answer)));
    // The cases share the same objects, so each starts from a clean state. Without this reset the
    // changes of an All case would still be there in the Cancel case after it and look like its
    // work.
    outside->SetOwnerGUID(TGUID{});
    for (TLirvoObject* object : Visible) {
      object->SetOwnerGUID(TGUID{});
      object->SetSource(sources->Object(0));
      object->SetProtected(false, 0);
    }
    const std::string command = c.Command;
    // The handler has to be in place before Run, because the selection dialog opens inside the
    // command. The colour cases need none, as their choice comes from the replaced chooser.
    if (command == "ActSetOwner")
      OnNextDialog<TDlgSelectObject>([&](TDlgSelectObject& dialog) {
        dialog.LbObjects()->SetActObject(&owner);
        dialog.accept();
      });
    if (command == "ActSetSource")
      OnNextDialog<TDlgSelectObject>([&](TDlgSelectObject& dialog) {
        dialog.LbObjects()->SetActObject(&source);
        dialog.accept();
      });
    // Scripted before the command runs, since the question comes up and is answered within Run.
    Shell.UI().ScriptAnswers({c.Answer});
    Run(c.Command);
    for (std::size_t i = 0; i < Visible.size(); ++i) {
      bool changed = false;
      if (command == "ActSetOwner") changed = Visible[i]->OwnerGUID() == owner.GetGUID();
      if (command == "ActSetSource") changed = Visible[i]->GetSource() == &source;
      // Both parts count: the system flag must be set and the colour must be the chosen one. The
      // reset above left the flag off and the colour at 0, so neither can be a leftover.
      if (command == "ActColor") changed = Visible[i]->SystemDaten() && Visible[i]->GetColor() == 0x0000FF;
      EXPECT_EQ(changed, c.Changed[i]) << "object " << i;
    }
    // Its owner was reset to the empty GUID at the start of the case, so finding the chosen owner
    // here would mean that the command went beyond the visible objects.
    EXPECT_NE(outside->OwnerGUID(), owner.GetGUID());
  }
  SetColorChooser(previous);
}

TEST_F(ListCommandsTest, ColourBlackClearsTheSystemFlag) {
  // Flag and colour are both set beforehand, so that the command has something to clear in each
  // object.
  for (TLirvoObject* object : Visible) object->SetProtected(true, 0x00FF00);
  const TColorChooser previous = SetColorChooser([](TColor preset) {
    EXPECT_EQ(preset, 0);  // the dialog starts at black
    // An optional that holds 0 is a choice of black, unlike an empty optional, which holds no
    // choice at all. Black is the value that turns the command into a reset.
    return std::optional<TColor>(0);
  });
  Shell.UI().ScriptAnswers({TMsgResult::All});
  Run("ActColor");
  SetColorChooser(previous);
  // Guards the call of back() in the next check, which must not be made on an empty list.
  ASSERT_FALSE(Shell.UI().Records().empty());
  EXPECT_EQ(Shell.UI().Records().back().text, "Reset color/system flag for all visible objects?");
  for (TLirvoObject* object : Visible) {
    EXPECT_FALSE(object->SystemDaten());
    EXPECT_EQ(object->GetColor(), 0);
  }
}

TEST_F(ListCommandsTest, ReplaceLinksSkipsObjectsTheUserMayNotEditAndNamesThem) {
  TLirvoCollection* sources = Q6().ProjectCollections.Get(TCollectionSlot::Sources);
  ASSERT_NE(sources, nullptr);
  TLirvoObject& oldSource = sources->AddObject(TQ6Source::CreateName("Alte Quelle"));
  TLirvoObject& newSource = sources->AddObject(TQ6Source::CreateName("Neue Quelle"));
  TLirvoObject& own = *Visible[0];
  TLirvoObject& foreign = *Visible[1];
  own.SetOwnerGUID(GuestOwnerGUID);
  own.SetProtected(false, 0);
  foreign.SetOwnerGUID(StringToGUID("{12345678-1234-1234-1234-123456789ABC}"));
  foreign.SetProtected(false, 0);
  own.SetSource(&oldSource);
  foreign.SetSource(&oldSource);
  // The two products are alike in protection and source and differ in their owner. These
  // assertions make sure that this alone makes one editable and the other not, for the rest of the
  // test depends on it.
  ASSERT_TRUE(own.CanEdit());
  ASSERT_FALSE(foreign.CanEdit());

  // The selection names the source and not the products linked to it. The replacement has to find
  // those products by itself, outside the list it was called from.
  TListSelection selection{sources, {oldSource.GetGUID()}, oldSource.GetGUID(), nullptr};
  struct TCase {
    TMsgResult Answer;
    int Count;
    bool OwnReplaced;
  };
  // Cancel returns -1, which sets it apart from a run that replaced nothing. It comes first, so
  // that the old link is still there for the OK round, which returns 1 because just one of the two
  // products may be edited.
  for (const TCase& c : {TCase{TMsgResult::Cancel, -1, false}, TCase{TMsgResult::OK, 1, true}}) {
    Shell.UI().Clear();
    Shell.UI().ScriptAnswers({c.Answer});
    EXPECT_EQ(ReplaceLinksOfActive(selection, newSource), c.Count);
    EXPECT_EQ(own.GetSource() == &newSource, c.OwnReplaced);
    EXPECT_EQ(foreign.GetSource(), &oldSource);  // never the foreign one
  }
  // Each round clears the messages first, so these are those of the OK round alone: the question,
  // the number of links replaced, and the names of the objects skipped.
  const std::vector<std::string> texts = Shell.UI().Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Soll 'Alte Quelle' durch 'Neue Quelle' ersetzt werden?");
  EXPECT_EQ(texts[1], "Es wurden 1 Verknüpfungen ersetzt.");
  EXPECT_NE(texts[2].find(foreign.GetName()), std::string::npos) << texts[2];
  EXPECT_EQ(texts[2].find(own.GetName()), std::string::npos) << texts[2];

  // In maker mode every object may be edited: nothing is skipped.
  Q6().MakerMode = true;
  Shell.UI().Clear();
  Shell.UI().ScriptAnswers({TMsgResult::OK});
  // The count is 1 again and not 2, because the user's own product already links to the new source
  // and only the foreign one still has the old link.
  EXPECT_EQ(ReplaceLinksOfActive(selection, newSource), 1);
  EXPECT_EQ(foreign.GetSource(), &newSource);
  // Just the question and the count: with nothing skipped, the third message is not shown.
  EXPECT_EQ(Shell.UI().Texts().size(), 2u);
}

TEST_F(ListCommandsTest, WritingOverAnExistingFileAsksFirst) {
  const std::filesystem::path file = Folder / "liste.ref";
  struct TCase {
    TMsgResult Answer;
    bool Written;
  };
  for (const TCase& c : {TCase{TMsgResult::Cancel, false}, TCase{TMsgResult::OK, true}}) {
    // Written anew in each round, so both answers meet an existing file with known content. After
    // Cancel that content must still be there byte for byte.
    WriteFileAtomically(file, "old");
    Shell.UI().Clear();
    Shell.UI().ScriptAnswers({c.Answer});
    EXPECT_EQ(WriteCollectionFile(Selection, file), c.Written);
    // The question is the only record in both rounds, so a successful write adds no message of its
    // own.
    ASSERT_EQ(Shell.UI().Records().size(), 1u);
    EXPECT_TRUE(Shell.UI().Records()[0].question);
    const std::string bytes = ReadWholeFile(file);
    if (!c.Written) {
      EXPECT_EQ(bytes, "old");
      continue;
    }
    // The body: the collection's tag, 3, 3, 3 div 2, then the objects.
    ASSERT_GT(bytes.size(), kQ6FileHeaderSize + 8);
    // Four 16-bit values follow the header at offsets 0, 2, 4 and 6, which makes the 8 bytes
    // asserted above and keeps these reads inside the string. With three objects the last value is
    // 3 / 2 = 1 in whole numbers.
    EXPECT_EQ(Int16At(bytes, kQ6FileHeaderSize), References->RegID());
    EXPECT_EQ(Int16At(bytes, kQ6FileHeaderSize + 2), 3);
    EXPECT_EQ(Int16At(bytes, kQ6FileHeaderSize + 4), 3);
    EXPECT_EQ(Int16At(bytes, kQ6FileHeaderSize + 6), 1);
    EXPECT_EQ(bytes.back(), '\0');
  }
}

TEST_F(ListCommandsTest, WrittenFileReadsBackIntoTheCollection) {
  const std::filesystem::path file = Folder / ("drei" + References->DefaultExt());
  // The folder is fresh and holds no file of this name, so no question comes up and no answer has
  // to be scripted.
  ASSERT_TRUE(WriteCollectionFile(Selection, file));
  // Remove the three and read them back: exactly they return.
  Q6().MakerMode = true;
  for (TLirvoObject* object : Visible) (void)References->Extract(object);
  // The pointers are dropped along with the objects they stood for, so that nothing later in the
  // test reaches an extracted object through them.
  Visible.clear();
  // Counted after the three were taken out, so before + 3 means that exactly as many came back as
  // were removed.
  const int before = References->Count();
  TListFileDialogs dialogs;
  // Stands in for the file dialog and returns the file just written. It holds the path by
  // reference, so the previous dialogs are put back before the test ends.
  dialogs.ChooseOpenFile = [&](QWidget*, const QString&, const QString&) { return std::optional(file); };
  const TListFileDialogs previous = SetListFileDialogs(dialogs);
  Shell.UI().Clear();
  Run("ActImport");
  SetListFileDialogs(previous);
  EXPECT_EQ(References->Count(), before + 3);
  ASSERT_FALSE(Shell.UI().Texts().empty());
  EXPECT_EQ(Shell.UI().Texts().back(), "3 records imported");
}

TEST(UniqueFileStem, SameNamesGetNumbersWhateverTheirCase) {
  std::set<std::string> used;
  // The rows share one set of used names, so their order matters. Case is ignored in the
  // comparison but kept in the result, hence "strom (3)". "Gas/Öl" and "Gas:Öl" both become
  // "Gas_OEl", so the clash is found on the cleaned name and the second gets a number.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Strom", "Strom"},     {"Strom", "Strom (2)"}, {"strom", "strom (3)"},
      {"Gas/Öl", "Gas_OEl"}, {"Gas:Öl", "Gas_OEl (2)"}, {"Strom", "Strom (4)"},
  };
  for (const auto& [name, stem] : cases) EXPECT_EQ(UniqueFileStem(name, used), stem) << name;
}

TEST_F(ListCommandsTest, HtmlPagesOfSameNamedObjectsAreAllWrittenAndCounted) {
  // Both languages get the same name, so the file names clash whichever language they are taken
  // from. The object between the two keeps its own name.
  Visible[0]->SetDomName("Gleich");
  Visible[0]->SetEngName("Gleich");
  Visible[2]->SetDomName("Gleich");
  Visible[2]->SetEngName("Gleich");
  EXPECT_EQ(WriteHtmlPages(Selection, Folder), 3);
  // Counts the files really present. Had the second page of the same name replaced the first, the
  // returned number could still be 3 while only two files existed.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 3);
  EXPECT_TRUE(std::filesystem::exists(Folder / "Gleich.htm"));
  EXPECT_TRUE(std::filesystem::exists(Folder / "Gleich (2).htm"));

  // Through the command: the folder chosen, then the count reported.
  TListFileDialogs dialogs;
  dialogs.ChooseFolder = [&](QWidget*, const QString&, const std::filesystem::path&) {
    return std::optional(Folder);
  };
  const TListFileDialogs previous = SetListFileDialogs(dialogs);
  Shell.UI().Clear();
  // The folder still holds the three pages of the direct call, and the command reports 3 all the
  // same.
  Run("ActWriteHtml");
  SetListFileDialogs(previous);
  ASSERT_FALSE(Shell.UI().Texts().empty());
  EXPECT_EQ(Shell.UI().Texts().back(), "Es wurden 3 HTML-Dateien geschrieben.");
}

TEST_F(ListCommandsTest, HtmlPagesStopAtCancelAndCountOnlyThoseWritten) {
  // Progress is cancelled after the second step, so with three visible objects the result must be
  // the two pages written and not the number requested.
  Shell.UI().CancelProgressAfter(2);
  EXPECT_EQ(WriteHtmlPages(Selection, Folder), 2);
}

TEST_F(ListCommandsTest, MakerCommandsAndWorkbookMessages) {
  // Counted over the whole command table, so adding or removing a command for makers means
  // changing the expected number as well.
  int maker = 0;
  for (const TListCommand& command : ListCommands()) {
    EXPECT_NE(command.Caption, nullptr);
    maker += command.MakerOnly ? 1 : 0;
  }
  EXPECT_EQ(maker, 12);
}

TEST_F(ListCommandsTest, WithoutALoadedRasterTheWorkbookExportSaysSoOnceAndAsksNothing) {
  InstallObjectWorkbooks();
  // Drops any raster that may be loaded already, so that the export really starts without one.
  ClearDataRasterLinks();
  TListFileDialogs dialogs;
  // Set only if the folder dialog is reached. It has to stay false, as the missing raster must be
  // reported before the user is asked to choose anything.
  bool asked = false;
  dialogs.ChooseFolder = [&](QWidget*, const QString&, const std::filesystem::path&) {
    asked = true;
    return std::optional(Folder);
  };
  const TListFileDialogs previous = SetListFileDialogs(dialogs);
  Run("ActExportExcelAll");
  SetListFileDialogs(previous);
  EXPECT_FALSE(asked);
  const std::vector<std::string> texts = Shell.UI().Texts();
  // One message, which starts with the request and goes on to say how.
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& text) { return text.rfind(Tr("Bitte zunächst Datenraster laden"), 0) == 0; }),
            1);
  for (const auto& entry : std::filesystem::directory_iterator(Folder)) EXPECT_NE(entry.path().extension(), ".xlsx");
}

TEST_F(ListCommandsTest, TheListsWorkbookExportAndTheWorkbookDialogsKeepOneFolder) {
  InstallObjectWorkbooks();
  // The export needs a loaded raster to get as far as the folder dialog; without one it stops at a
  // message and no folder would be offered.
  LoadDataRaster(NewDataRasterWorkbook(), "l-dataraster_en.xlsx");
  const std::filesystem::path written = Folder / "written";
  const std::filesystem::path all = Folder / "all";
  std::filesystem::create_directories(written);
  std::filesystem::create_directories(all);
  EXPECT_TRUE(LastWorkbookFolder().empty()) << "a new session knows no workbook folder yet";
  // One workbook written: the list's export of all starts where it went ...
  RememberWorkbookFolder(written / "one.xlsx");
  Selection.Visible.clear();  // only the folders count here
  std::filesystem::path offered;
  TListFileDialogs dialogs;
  dialogs.ChooseFolder = [&](QWidget*, const QString&, const std::filesystem::path& start) {
    offered = start;
    // A folder other than the one offered is chosen, so the last checks can tell the new choice
    // from the folder remembered before.
    return std::optional(all);
  };
  const TListFileDialogs previous = SetListFileDialogs(dialogs);
  Run("ActExportExcelAll");
  SetListFileDialogs(previous);
  EXPECT_EQ(offered, written);
  // ... and the next workbook dialog opens where the list's workbooks went.
  EXPECT_EQ(WorkbookFolder().toStdString(), all.string());
  EXPECT_EQ(ExcelSaveDialogSettings().Folder.toStdString(), all.string());
  ClearDataRasterLinks();
}

TEST_F(ListCommandsTest, WorkbooksOfSameNamedObjectsAreAllWrittenAndCounted) {
  InstallObjectWorkbooks();
  LoadDataRaster(NewDataRasterWorkbook(), "l-dataraster_en.xlsx");
  Visible[0]->SetDomName("Gleich");
  Visible[0]->SetEngName("Gleich");
  Visible[2]->SetDomName("Gleich");
  Visible[2]->SetEngName("Gleich");
  TListFileDialogs dialogs;
  QString title;
  // The caption is only stored here and compared after the run, so that the title of the dialog is
  // covered too.
  dialogs.ChooseFolder = [&](QWidget*, const QString& caption, const std::filesystem::path&) {
    title = caption;
    return std::optional(Folder);
  };
  const TListFileDialogs previous = SetListFileDialogs(dialogs);
  Run("ActExportExcelAll");
  SetListFileDialogs(previous);
  EXPECT_EQ(title, QStringLiteral("Wähle Verzeichnis (vorhandene Dateien werdenen überschrieben)"));
  std::set<std::string> files;
  // Only names ending in .xlsx are collected, so anything else in the folder cannot make up for a
  // missing workbook.
  for (const auto& entry : std::filesystem::directory_iterator(Folder))
    if (entry.path().extension() == ".xlsx") files.insert(entry.path().filename().string());
  EXPECT_EQ(files.size(), 3u);
  EXPECT_TRUE(files.contains("Gleich.xlsx"));
  EXPECT_TRUE(files.contains("Gleich (2).xlsx"));
  ASSERT_FALSE(Shell.UI().Texts().empty());
  EXPECT_EQ(Shell.UI().Texts().back(), "3  Objects exported to Excel");
  // Each workbook holds its own object.
  std::set<std::string> guids;
  // Reads the GUID from the meta sheet of each file. Three different values show that no object
  // was exported twice under two names, which the file names alone would not reveal.
  for (const std::string& file : files)
    guids.insert(std::get<std::string>(TWorkbook::Open(Folder / file).FindSheet("meta")->Cell(1, 3).Value));
  EXPECT_EQ(guids.size(), 3u);
  ClearDataRasterLinks();
}


TEST_F(ListCommandsTest, SetCategoryGivesTheChosenCategoryToTheVisibleProductsItAdmits) {
  TLirvoCollection* categories = Q6().ProjectCollections.Get(TCollectionSlot::Categories);
  ASSERT_NE(categories, nullptr);
  TCategory* chosen = nullptr;
  // Stops at the first category that is not a process category, since the objects it will be given
  // to are products.
  for (int i = 0; i < categories->Count() && chosen == nullptr; ++i)
    if (auto* category = dynamic_cast<TCategory*>(categories->Object(i)); category && !category->IsProcessCategory())
      chosen = category;
  ASSERT_NE(chosen, nullptr);
  std::vector<TLirvoObject*> before;
  // Products that the category does not admit must keep what they had, so their old categories are
  // noted before the command runs.
  for (TLirvoObject* product : Visible) before.push_back(product->GetCategory());
  // Cleared just before the command, so that the flag checked at the end tells of this command
  // alone.
  References->SetModified(false);
  OnNextDialog<TDlgSelectObject>([&](TDlgSelectObject& dialog) {
    dialog.LbObjects()->SetActObject(chosen);
    dialog.accept();
  });
  Run("ActSetProductCategory");
  bool any = false;
  for (std::size_t i = 0; i < Visible.size(); ++i) {
    const bool admitted = chosen->Matches(*Visible[i]);
    EXPECT_EQ(Visible[i]->GetCategory(), admitted ? chosen : before[i]) << Visible[i]->GetName();
    // A change counts only where the category is admitted and differs from the old one. If every
    // admitted product had it already, the collection must stay unmodified.
    any = any || (admitted && before[i] != chosen);
  }
  EXPECT_EQ(References->Modified(), any);
}

}  // namespace
}  // namespace lirvo
