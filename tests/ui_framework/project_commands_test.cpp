// The project commands: every road that replaces the project (what it asks,
// that it closes the windows, what it does to the recently used list and the
// file name), drops, the recently used list, templates, save and save as, and
// the view state that follows the project.
#include "ui/framework/shell/project_commands.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/part_file.h"
#include "core/project_lock.h"
#include "core/safe_file.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "project/project.h"
#include "project/project_io.h"
#include "refdata/locations.h"
#include "shell_test_support.h"
#include "ui/framework/base/project_store.h"
#include "ui/framework/base/shell_services.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using test::TTempFolder;

namespace fs = std::filesystem;
using shelltest::BundledProject;
using shelltest::TScopedEnv;
using shelltest::TStartedShell;

constexpr const char* kQuestion = "Die Datenänderungen wurden bisher nicht gespeichert.";
constexpr const char* kSection = "TProductCollection";

/// Copies every part of the bundled project into `folder` under the base name
/// `base`; the products file gets `productsExt`. Answers the products file.
std::string CopyBundled(const fs::path& folder, const std::string& base, const std::string& productsExt = ".prd") {
  const fs::path bundled = BundledProject();
  for (const auto& entry : fs::directory_iterator(bundled.parent_path())) {
    if (entry.path().stem() != bundled.stem()) continue;
    const std::string ext = entry.path().extension().string();
    fs::copy_file(entry.path(), folder / (base + (ext == ".prd" ? productsExt : ext)));
  }
  return (folder / (base + productsExt)).string();
}

/// The products file of the current project; "" without one or without name.
std::string CurrentFile() {
  const TProject* project = FindCurrentProject();
  const TLirvoCollection* products = project ? project->Collection(TCollectionSlot::Products) : nullptr;
  return products && !products->FileName().empty() ? products->DirName() + products->FileName() : std::string();
}

void MarkProductsChanged() { CurrentProject().Collection(TCollectionSlot::Products)->SetModified(true); }

/// A started program with the project commands, whose dialogs and window
/// closing are answered here, and two copies of the bundled project.
struct TRig {
  TStartedShell Shell{"de_DE.UTF-8", {}};
  TTempFolder Folder, UserData;
  std::string Alpha = CopyBundled(Folder.Path(), "alpha");
  std::string Beta = [this] {
    fs::create_directory(Folder.Path() / "b");
    return CopyBundled(Folder.Path() / "b", "beta");
  }();
  int Closes = 0;
  bool Refuse = false;
  QString OpenAnswer, SaveAnswer;
  std::optional<int> TemplateAnswer = 0;
  int OpenAsked = 0, SaveAsked = 0, TemplateAsked = 0;
  QStringList TemplateNames;
  QString OpenFilterSeen, SaveStartSeen;
  TProjectCommands Commands{Shell.Form.get(), [this] {
                              ++Closes;
                              return !Refuse;
                            }};

  TRig() {
    Shell.Env().Set("XDG_DATA_HOME", UserData.Path().c_str());
    Commands.Dialogs().OpenFile = [this](const QString&, const QString&, const QString& filter) {
      ++OpenAsked;
      OpenFilterSeen = filter;
      return OpenAnswer;
    };
    Commands.Dialogs().SaveFile = [this](const QString&, const QString& start, const QString&) {
      ++SaveAsked;
      SaveStartSeen = start;
      return SaveAnswer;
    };
    Commands.Dialogs().ChooseTemplate = [this](const QStringList& names) {
      ++TemplateAsked;
      TemplateNames = names;
      return TemplateAnswer;
    };
  }

  THeadlessUI& UI() { return Shell.UI(); }
  /// How often the question about unsaved changes came.
  int Questions() {
    const auto& records = Shell.UI().Records();
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const THeadlessUI::TRecord& r) {
      return r.question && r.text.rfind(kQuestion, 0) == 0;
    }));
  }
  bool Said(const std::string& text) {
    const std::vector<std::string> texts = UI().Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  /// The user's template file naming `file` for German and English.
  void WriteUserTemplates(const std::string& file) {
    fs::create_directories(UserData.Path() / "lirvo");
    std::ofstream(UserData.Path() / "lirvo" / "lirvodata.ini") << "[de]\nMeine Vorlage=" << file << "\n";
  }
  /// Alpha loaded and changed, the records and counters cleared.
  void StartChanged() {
    ASSERT_TRUE(Commands.OpenProject(Alpha, false));
    MarkProductsChanged();
    UI().Clear();
    Closes = OpenAsked = SaveAsked = TemplateAsked = 0;
  }
};

std::unique_ptr<QMimeData> UrlDrop(const std::vector<std::string>& files) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const std::string& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file));
  data->setUrls(urls);
  return data;
}

enum class TRoad { Dialog, Recent, Drop, CommandLine, Template };

/// Takes `road` to the project Beta (the template road: Beta as the user's template).
bool Take(TRig& rig, TRoad road) {
  switch (road) {
    case TRoad::Dialog:
      rig.OpenAnswer = QString::fromStdString(rig.Beta);
      return rig.Commands.OpenFromDialog();
    case TRoad::Recent:
      return rig.Commands.OpenRecent(rig.Beta);
    case TRoad::Drop: {
      return rig.Commands.OpenDropped(*UrlDrop({rig.Beta}));
    }
    case TRoad::CommandLine:
      return rig.Commands.OpenFromCommandLine(rig.Beta);
    case TRoad::Template:
      rig.WriteUserTemplates(rig.Beta);
      return rig.Commands.NewFromTemplate();
  }
  return false;
}

// ---- The roads ---------------------------------------------------------------------------

TEST(ProjectCommands, EveryRoadClosesTheWindowsAndAsksKeepsListsAndNamesAsItShould) {
  struct TCase {
    TRoad road;
    const char* name;
    bool asks;
    bool onTopOfRecent;
    bool keepsFileName;
  };
  const TCase cases[] = {
      {TRoad::Dialog, "open dialog", true, true, true},
      {TRoad::Recent, "recent entry", true, true, true},
      {TRoad::Drop, "dropped file", true, true, true},
      {TRoad::CommandLine, "command line", false, true, true},
      {TRoad::Template, "template", true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRig rig;
    rig.Commands.Recent().Add(rig.Beta);
    rig.Commands.Recent().Add("/nowhere/other.prd");
    rig.StartChanged();
    rig.UI().ScriptAnswers({TMsgResult::No});

    ASSERT_TRUE(Take(rig, c.road));
    EXPECT_EQ(rig.Questions(), c.asks ? 1 : 0);
    EXPECT_EQ(rig.Closes, 1);
    ASSERT_FALSE(rig.Commands.Recent().Entries().empty());
    EXPECT_EQ(rig.Commands.Recent().Entries().front() == rig.Beta, c.onTopOfRecent);
    EXPECT_EQ(CurrentFile(), c.keepsFileName ? rig.Beta : std::string());
    EXPECT_TRUE(CurrentProjectFacts().Loaded);
    EXPECT_FALSE(CurrentProject().HasUnsavedChanges());
    // The list keeps both entries, whatever the road.
    EXPECT_EQ(rig.Commands.Recent().Entries().size(), 2u);
  }
}

TEST(ProjectCommands, CancelOnTheQuestionKeepsProjectWindowsAndList) {
  for (TRoad road : {TRoad::Dialog, TRoad::Recent, TRoad::Drop, TRoad::Template}) {
    SCOPED_TRACE(static_cast<int>(road));
    TRig rig;
    rig.Commands.Recent().Add(rig.Beta);
    rig.Commands.Recent().Add("/nowhere/other.prd");
    rig.StartChanged();
    rig.UI().ScriptAnswers({TMsgResult::Cancel});

    EXPECT_FALSE(Take(rig, road));
    EXPECT_EQ(rig.Questions(), 1);
    EXPECT_EQ(rig.Closes, 0);
    EXPECT_EQ(rig.TemplateAsked, 0);
    EXPECT_EQ(CurrentFile(), rig.Alpha);
    EXPECT_TRUE(CurrentProject().HasUnsavedChanges());
    EXPECT_EQ(rig.Commands.Recent().Entries(), (std::vector<std::string>{"/nowhere/other.prd", rig.Beta}));
  }
}

TEST(ProjectCommands, AWindowThatRefusesToCloseStopsTheRoadAndSaysSo) {
  for (TRoad road : {TRoad::Dialog, TRoad::Recent, TRoad::Drop, TRoad::CommandLine, TRoad::Template}) {
    SCOPED_TRACE(static_cast<int>(road));
    TRig rig;
    rig.StartChanged();
    rig.UI().ScriptAnswers({TMsgResult::No});
    rig.Refuse = true;
    EXPECT_FALSE(Take(rig, road));
    EXPECT_EQ(rig.Closes, 1);
    EXPECT_TRUE(rig.Said("Ein Fenster lässt sich nicht schließen; das geladene Projekt bleibt."));
    EXPECT_EQ(CurrentFile(), rig.Alpha);
    EXPECT_EQ(rig.TemplateAsked, 0);
  }
}

TEST(ProjectCommands, TheQuestionCoversSourcesAndLocationsToo) {
  struct TCase {
    const char* name;
    void (*change)();
    bool asks;
  };
  const TCase cases[] = {
      {"nothing", [] {}, false},
      {"products", [] { MarkProductsChanged(); }, true},
      {"sources", [] { CurrentProject().Collection(TCollectionSlot::Sources)->SetModified(true); }, true},
      {"locations", [] { CurrentProject().LocationTree()->SetModified(true); }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRig rig;
    ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
    rig.UI().Clear();
    c.change();
    rig.UI().ScriptAnswers({TMsgResult::Cancel});
    rig.OpenAnswer = QString::fromStdString(rig.Beta);
    EXPECT_EQ(rig.Commands.OpenFromDialog(), !c.asks);
    EXPECT_EQ(rig.Questions(), c.asks ? 1 : 0);
    // The close query asks the same.
    rig.UI().ScriptAnswers({TMsgResult::Cancel});
    if (c.asks) {
      EXPECT_FALSE(rig.Commands.QueryClose());
    }
  }
}

// ---- Drops ---------------------------------------------------------------------------------

TEST(ProjectCommands, OnlyOneLocalProjectFileIsTakenFromADrop) {
  struct TCase {
    const char* name;
    std::function<void(QMimeData&)> fill;
    std::optional<std::string> expected;
  };
  const TCase cases[] = {
      {"one .prd", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/tmp/x/demo.prd")}); }, "/tmp/x/demo.prd"},
      {"capitals", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/tmp/x/DEMO.PRD")}); }, "/tmp/x/DEMO.PRD"},
      {"mixed case", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/tmp/x/demo.Prd")}); }, "/tmp/x/demo.Prd"},
      {"two files",
       [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/tmp/a.prd"), QUrl::fromLocalFile("/tmp/b.prd")}); },
       std::nullopt},
      {"other extension", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/tmp/x/demo.prz")}); }, std::nullopt},
      {"backup", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/tmp/x/demo.~prd")}); }, std::nullopt},
      {"five characters", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("a.prd")}); }, std::nullopt},
      {"remote", [](QMimeData& d) { d.setUrls({QUrl("https://example.org/demo.prd")}); }, std::nullopt},
      {"text only", [](QMimeData& d) { d.setText("/tmp/x/demo.prd"); }, std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    QMimeData data;
    c.fill(data);
    EXPECT_EQ(TProjectCommands::DroppedProject(data), c.expected);
  }
}

TEST(ProjectCommands, DroppingTwoFilesDoesNothingAndACapitalPrdOpens) {
  TRig rig;
  rig.StartChanged();
  EXPECT_FALSE(rig.Commands.OpenDropped(*UrlDrop({rig.Beta, rig.Alpha})));
  EXPECT_EQ(rig.Questions(), 0);
  EXPECT_EQ(rig.Closes, 0);
  EXPECT_EQ(CurrentFile(), rig.Alpha);

  // Through the window: a drop on the main window opens once the drop ended.
  fs::create_directory(rig.Folder.Path() / "c");
  const std::string gamma = CopyBundled(rig.Folder.Path() / "c", "GAMMA", ".PRD");
  rig.Commands.AcceptDropsOn(*rig.Shell.Form);
  EXPECT_TRUE(rig.Shell.Form->acceptDrops());
  rig.UI().ScriptAnswers({TMsgResult::No});
  const std::unique_ptr<QMimeData> one = UrlDrop({gamma});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, one.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(rig.Shell.Form.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, one.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(rig.Shell.Form.get(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(CurrentFile(), rig.Alpha);  // not inside the drop
  QCoreApplication::processEvents();
  EXPECT_EQ(CurrentFile(), gamma);
  EXPECT_EQ(rig.Questions(), 1);
  EXPECT_EQ(rig.Closes, 1);
  ASSERT_FALSE(rig.Commands.Recent().Entries().empty());
  EXPECT_EQ(rig.Commands.Recent().Entries().front(), gamma);
}

// ---- Recently used list ----------------------------------------------------------------------

TEST(ProjectCommands, TheRecentListKeepsSixNewestFirstInTheSettings) {
  TScopedContext context;
  TRecentProjects recent;
  recent.Load();
  EXPECT_TRUE(recent.Entries().empty());
  for (int i = 1; i <= 8; ++i) recent.Add("/p/" + std::to_string(i) + ".prd");
  recent.Add("/p/5.prd");  // moves up, is not repeated
  const std::vector<std::string> expected{"/p/5.prd", "/p/8.prd", "/p/7.prd", "/p/6.prd", "/p/4.prd", "/p/3.prd"};
  EXPECT_EQ(recent.Entries(), expected);
  EXPECT_EQ(Q6().Settings().ReadString("MRU", "File1", ""), "/p/5.prd");
  EXPECT_EQ(Q6().Settings().ReadString("MRU", "File6", ""), "/p/3.prd");
  EXPECT_EQ(Q6().Settings().ReadString("MRU", "File7", "none"), "none");

  TRecentProjects again;
  again.Load();
  EXPECT_EQ(again.Entries(), expected);
  again.Remove("/p/7.prd");
  again.Remove("/p/absent.prd");
  recent.Load();
  EXPECT_EQ(recent.Entries(),
            (std::vector<std::string>{"/p/5.prd", "/p/8.prd", "/p/6.prd", "/p/4.prd", "/p/3.prd"}));
}

TEST(ProjectCommands, AVanishedRecentEntryIsRemovedAloneWithAMessage) {
  TRig rig;
  const std::string gone = (rig.Folder.Path() / "gone.prd").string();
  rig.Commands.Recent().Add(rig.Alpha);
  rig.Commands.Recent().Add(gone);
  rig.Commands.Recent().Add(rig.Beta);
  rig.StartChanged();

  EXPECT_FALSE(rig.Commands.OpenRecent(gone));
  EXPECT_TRUE(rig.Said("Projekt: '" + gone + "' wurde zwischenzeitlich gelöscht/verschoben."));
  EXPECT_EQ(rig.Questions(), 0);
  EXPECT_EQ(rig.Closes, 0);
  EXPECT_EQ(rig.Commands.Recent().Entries(), (std::vector<std::string>{rig.Beta, rig.Alpha}));
  TRecentProjects stored;
  stored.Load();
  EXPECT_EQ(stored.Entries(), (std::vector<std::string>{rig.Beta, rig.Alpha}));
  EXPECT_EQ(CurrentFile(), rig.Alpha);
}

TEST(ProjectCommands, TheFileMenuShowsTheRecentEntriesAfterExit) {
  TRig rig;
  QMenu* file = rig.Shell.Form->FindMenu("MnuTopFile");
  QAction* exit = rig.Shell.Form->FindAction("ActExit");
  rig.Commands.Recent().Add(rig.Alpha);
  rig.Commands.ShowRecentIn(*file, exit);
  const auto entries = [&] {
    std::vector<std::string> names;
    const QList<QAction*> actions = file->actions();
    for (qsizetype i = actions.indexOf(exit) + 1; i < actions.size(); ++i)
      if (!actions[i]->isSeparator()) names.push_back(actions[i]->objectName().toStdString());
    return names;
  };
  EXPECT_EQ(entries(), (std::vector<std::string>{"MnuMRU1"}));

  ASSERT_TRUE(rig.Commands.OpenFromCommandLine(rig.Beta));
  EXPECT_EQ(entries(), (std::vector<std::string>{"MnuMRU1", "MnuMRU2"}));
  QAction* second = nullptr;
  for (QAction* action : file->actions())
    if (action->objectName() == QLatin1String("MnuMRU2")) second = action;
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->text().endsWith(QString::fromStdString(rig.Alpha)));
  EXPECT_EQ(second->statusTip().toStdString(), "Wähle eines der zuletzt geöffneten Projekte");
  second->trigger();
  EXPECT_EQ(CurrentFile(), rig.Alpha);
  ASSERT_FALSE(rig.Commands.Recent().Entries().empty());
  EXPECT_EQ(rig.Commands.Recent().Entries().front(), rig.Alpha);
}

// ---- Templates -----------------------------------------------------------------------------

TEST(ProjectCommands, TemplatesComeFromTheLanguageSectionElseEnglish) {
  TTempFolder folder;
  const fs::path ini = folder.Path() / "lirvodata.ini";
  std::ofstream(ini) << "[installation]\nmaker=0\n[de]\nZweite=/abs/zwei.prd\nErste=vorlagen/eins.prd\n"
                        "[en]\nFirst=one.prd\n[fr]\n";
  struct TCase {
    const char* code;
    std::vector<std::string> names;
  };
  const TCase cases[] = {{"de", {"Zweite", "Erste"}}, {"DE", {"Zweite", "Erste"}}, {"en", {"First"}},
                         {"fr", {"First"}},           {"cs", {"First"}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<std::string> names;
    for (const TProjectTemplate& entry : TProjectCommands::ReadTemplates(ini, c.code)) names.push_back(entry.Name);
    EXPECT_EQ(names, c.names);
  }
  const auto german = TProjectCommands::ReadTemplates(ini, "de");
  EXPECT_EQ(german[0].File, "/abs/zwei.prd");
  EXPECT_EQ(german[1].File, (folder.Path() / "vorlagen" / "eins.prd").string());
  EXPECT_TRUE(TProjectCommands::ReadTemplates(folder.Path() / "missing.ini", "de").empty());
}

TEST(ProjectCommands, TheUsersTemplatesComeFirstThenTheBundledOne) {
  TRig rig;
  rig.WriteUserTemplates(rig.Beta);
  const std::vector<TProjectTemplate> templates = TProjectCommands::Templates();
  ASSERT_EQ(templates.size(), 2u);
  EXPECT_EQ(templates[0].Name, "Meine Vorlage");
  EXPECT_EQ(templates[1].Name, "Standardprojekt");
  EXPECT_EQ(fs::path(templates[1].File), BundledProject().lexically_normal());
}

TEST(ProjectCommands, WithoutTemplatesNewEndsSilentlyAfterTheWindowsClosed) {
  TRig rig;
  TTempFolder emptyInstall;
  rig.StartChanged();
  {
    TScopedEnv env;
    env.Set("LIRVO_DATA_DIR", emptyInstall.Path().c_str());
    rig.UI().ScriptAnswers({TMsgResult::No});
    EXPECT_FALSE(rig.Commands.NewFromTemplate());
    EXPECT_EQ(rig.Closes, 1);
    EXPECT_EQ(rig.TemplateAsked, 0);
    EXPECT_EQ(CurrentFile(), rig.Alpha);
  }
}

TEST(ProjectCommands, AProjectFromATemplateIsSavedUnderANewNameOnly) {
  TRig rig;
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
  const std::string lastProject = Q6().Settings().ProjectFN();
  ASSERT_FALSE(lastProject.empty());
  Q6().Settings().SetCreateBackup(true);
  const std::string templateBytes = ReadWholeFile(rig.Beta);
  rig.WriteUserTemplates(rig.Beta);
  rig.TemplateAnswer = 0;
  ASSERT_TRUE(rig.Commands.NewFromTemplate());
  EXPECT_EQ(rig.TemplateNames, (QStringList{"Meine Vorlage", "Standardprojekt"}));
  EXPECT_TRUE(rig.Said("Bitte speichern sie das Projekt unter einem neuen Names ab"));
  EXPECT_TRUE(Q6().Settings().CreateBackup());
  EXPECT_FALSE(fs::exists(fs::path(rig.Beta).replace_extension(".~prd")));  // no backup beside the template
  EXPECT_EQ(Q6().Settings().ProjectFN(), lastProject);
  EXPECT_TRUE(ProjectStore().XMLFileName().empty());
  EXPECT_EQ(MainWindowCaption(), "Unbenanntes Projekt - LIRVO");

  // "Speichern" asks for a name; Cancel writes nothing.
  MarkProductsChanged();
  EXPECT_FALSE(rig.Commands.Save());
  EXPECT_EQ(rig.SaveAsked, 1);
  EXPECT_EQ(CurrentFile(), "");

  const std::string mine = (rig.Folder.Path() / "mine.prd").string();
  rig.SaveAnswer = QString::fromStdString(mine);
  ProjectStore().SetFilterWord(kSection, "Kohle");
  ASSERT_TRUE(rig.Commands.Save());
  EXPECT_EQ(rig.SaveAsked, 2);
  EXPECT_EQ(CurrentFile(), mine);
  EXPECT_TRUE(fs::exists(mine));
  EXPECT_EQ(ReadWholeFile(rig.Beta), templateBytes);
  EXPECT_FALSE(fs::exists(fs::path(rig.Beta).replace_extension(".xml")));
  EXPECT_TRUE(fs::exists(fs::path(mine).replace_extension(".xml")));

  // From now on it is the user's project: saved in place.
  rig.UI().ScriptAnswers({TMsgResult::OK});  // the products file exists
  ASSERT_TRUE(rig.Commands.Save());
  EXPECT_EQ(rig.SaveAsked, 2);
}

// ---- Save and save as ------------------------------------------------------------------------

TEST(ProjectCommands, SavingWithoutProjectSaysSo) {
  TRig rig;
  EXPECT_FALSE(rig.Commands.Save());
  EXPECT_FALSE(rig.Commands.SaveAs());
  EXPECT_FALSE(rig.Commands.Append());
  EXPECT_EQ(rig.UI().Texts(), (std::vector<std::string>(3, "Kein Projekt geladen")));
  EXPECT_EQ(rig.SaveAsked, 0);
}

TEST(ProjectCommands, TheBundledProjectIsNeverSavedAmongTheProgramsFiles) {
  TRig rig;
  ASSERT_TRUE(rig.Commands.OpenProject(BundledProject().string(), false));
  const std::string bytes = ReadWholeFile(BundledProject());
  MarkProductsChanged();
  const std::string inside = (BundledProject().parent_path() / "copy.prd").string();
  rig.SaveAnswer = QString::fromStdString(inside);
  EXPECT_FALSE(rig.Commands.Save());
  EXPECT_EQ(rig.SaveAsked, 1);
  EXPECT_TRUE(rig.Said("Die Projekte des Programms werden nicht überschrieben; bitte wählen Sie einen anderen Ordner."));
  EXPECT_FALSE(fs::exists(inside));
  EXPECT_EQ(ReadWholeFile(BundledProject()), bytes);
  EXPECT_EQ(CurrentFile(), BundledProject().string());
}

TEST(ProjectCommands, SaveAsGivesTheNewProjectItsOwnViewStateAndPutsItOnTopOfTheList) {
  TRig rig;
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, true));
  ProjectStore().SetFilterWord(kSection, "Kohle");
  const std::string gamma = (rig.Folder.Path() / "gamma").string();
  rig.SaveAnswer = QString::fromStdString(gamma);  // the extension is added
  ASSERT_TRUE(rig.Commands.SaveAs());
  EXPECT_EQ(CurrentFile(), gamma + ".prd");
  EXPECT_TRUE(fs::exists(gamma + ".prd"));
  EXPECT_EQ(Q6().Settings().ProjectFN(), gamma);
  EXPECT_EQ(ProjectStore().XMLFileName(), fs::path(gamma + ".xml"));
  EXPECT_FALSE(fs::exists(fs::path(rig.Alpha).replace_extension(".xml")));
  TQ6ProjectStore written;
  written.SetXMLFileName(gamma + ".xml");
  written.Open();
  EXPECT_EQ(written.GetFilterWord(kSection), "Kohle");
  // The project now lives under the new name: it heads the list, as an opened one does.
  EXPECT_EQ(rig.Commands.Recent().Entries(), (std::vector<std::string>{gamma + ".prd", rig.Alpha}));
  TRecentProjects stored;
  stored.Load();
  EXPECT_EQ(stored.Entries(), rig.Commands.Recent().Entries());
}

TEST(ProjectCommands, AProjectAnotherProgramHasOpenIsOpenedReadOnlyAndSavedUnderAnotherName) {
  TRig rig;
  // Another program holds Alpha (here: a lock of its own, as the other program's would be).
  const std::string base = fs::path(rig.Alpha).replace_extension().string();
  TLockAttempt other = TryLockProject(base + kLockFileExt);
  ASSERT_TRUE(other.Lock);
  const std::string alphaBytes = ReadWholeFile(rig.Alpha);
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
  const std::string holder = "Prozess " + std::to_string(::getpid());
  const auto saidWith = [&](const std::string& start) {
    const std::vector<std::string> texts = rig.UI().Texts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
      return text.starts_with(start) && text.find(holder) != std::string::npos;
    });
  };
  EXPECT_TRUE(saidWith("Das Projekt '" + base + "' ist bereits von lirvo ("));
  EXPECT_EQ(MainWindowCaption(), base + " (schreibgeschützt) - LIRVO");
  MarkProductsChanged();
  rig.UI().Clear();
  // "Speichern" says who has it, and asks for another name.
  const std::string gamma = (rig.Folder.Path() / "gamma.prd").string();
  rig.SaveAnswer = QString::fromStdString(gamma);
  ASSERT_TRUE(rig.Commands.Save());
  EXPECT_TRUE(saidWith("Das Projekt '" + base + "' wird nicht gespeichert: lirvo ("));
  EXPECT_EQ(rig.SaveAsked, 1);
  EXPECT_EQ(CurrentFile(), gamma);
  EXPECT_EQ(ReadWholeFile(rig.Alpha), alphaBytes);
  EXPECT_EQ(MainWindowCaption(), fs::path(gamma).replace_extension().string() + " - LIRVO");
  // Under its new name the project is this program's: saved in place without asking.
  ASSERT_TRUE(rig.Commands.Save());
  EXPECT_EQ(rig.SaveAsked, 1);
}

TEST(ProjectCommands, AProjectWithoutALockToBeHadStaysReadOnlyWhenTheLockCanBeHadLater) {
  TRig rig;
  // Something that is no lock file lies under the lock's name when Alpha is opened.
  const std::string base = fs::path(rig.Alpha).replace_extension().string();
  const std::string lockFile = base + kLockFileExt;
  ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0);
  const std::string alphaBytes = ReadWholeFile(rig.Alpha);
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
  EXPECT_EQ(MainWindowCaption(), base + " (schreibgeschützt) - LIRVO");
  // It goes; the project stays read-only all the same: another program may
  // have opened and saved it since.
  fs::remove(lockFile);
  MarkProductsChanged();
  EXPECT_EQ(MainWindowCaption(), base + " (schreibgeschützt) - LIRVO");
  rig.UI().Clear();
  // "Speichern" says why and asks for another name; no name, nothing written.
  EXPECT_FALSE(rig.Commands.Save());
  const std::vector<std::string> texts = rig.UI().Texts();
  const std::string refused = "Das Projekt '" + base + "' wurde schreibgeschützt geöffnet und wird nicht gespeichert";
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
    return text.starts_with(refused) && text.find("'" + lockFile + "'") != std::string::npos;
  })) << (texts.empty() ? std::string() : texts.back());
  EXPECT_EQ(rig.SaveAsked, 1);
  EXPECT_TRUE(ReadWholeFile(rig.Alpha) == alphaBytes) << "Alpha was written";
  EXPECT_FALSE(fs::exists(lockFile));
  EXPECT_EQ(MainWindowCaption(), base + " (schreibgeschützt) - LIRVO");
  // "Speichern unter" its own name is refused as well.
  rig.SaveAnswer = QString::fromStdString(rig.Alpha);
  EXPECT_FALSE(rig.Commands.SaveAs());
  EXPECT_TRUE(ReadWholeFile(rig.Alpha) == alphaBytes) << "Alpha was written";
  EXPECT_EQ(CurrentFile(), rig.Alpha);
  // Under another name it is this program's.
  const std::string gamma = (rig.Folder.Path() / "gamma.prd").string();
  rig.SaveAnswer = QString::fromStdString(gamma);
  ASSERT_TRUE(rig.Commands.Save());
  EXPECT_EQ(CurrentFile(), gamma);
  EXPECT_EQ(MainWindowCaption(), fs::path(gamma).replace_extension().string() + " - LIRVO");
  EXPECT_TRUE(ReadWholeFile(rig.Alpha) == alphaBytes) << "Alpha was written";
  MarkProductsChanged();
  ASSERT_TRUE(rig.Commands.Save());
  EXPECT_EQ(rig.SaveAsked, 3);
}

TEST(ProjectCommands, AProjectWhoseFilesChangedSinceTheLoadIsNotSavedOverAndAsksForAnotherName) {
  TRig rig;
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
  const std::string base = fs::path(rig.Alpha).replace_extension().string();
  // Another program saved the processes meanwhile, after the lock file was removed by hand.
  fs::remove(base + kLockFileExt);
  const std::string processes = base + ".prz";
  std::string bytes = ReadWholeFile(processes);
  bytes.back() ^= 1;
  WriteFileAtomically(processes, bytes);
  MarkProductsChanged();
  rig.UI().Clear();
  // "Speichern" names the file and asks for another name.
  const std::string gamma = (rig.Folder.Path() / "gamma.prd").string();
  rig.SaveAnswer = QString::fromStdString(gamma);
  ASSERT_TRUE(rig.Commands.Save());
  const std::vector<std::string> texts = rig.UI().Texts();
  const std::string refused = "Das Projekt '" + base + "' wird nicht gespeichert: seine Datei '" + processes + "'";
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
    return text.starts_with(refused);
  })) << (texts.empty() ? std::string() : texts.front());
  EXPECT_EQ(rig.SaveAsked, 1);
  EXPECT_EQ(CurrentFile(), gamma);
  EXPECT_TRUE(ReadWholeFile(processes) == bytes) << "the other program's processes were saved over";
}

/// Stops a save before its rename `at` as a program that dies there would:
/// its journal and the temporary files still to be renamed stay.
class TDieAtRename final : public IPartWriteObserver {
 public:
  explicit TDieAtRename(std::size_t at) : FAt(at) {}
  void PartWritten(const fs::path&) override {}
  void BeforeRename(const fs::path&, std::size_t index) override {
    if (index == FAt) throw std::runtime_error("the program dies here");
  }

 private:
  std::size_t FAt;
};

/// The regular files of `folder` whose names start with `prefix`, by name with their bytes.
std::map<std::string, std::string> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.starts_with(prefix)) files[name] = ReadWholeFile(entry.path());
  }
  return files;
}

/// Alpha opened in the window and backed up whole, then a save of changes
/// in every part that dies at its fifth rename, one byte of the processes it
/// had still to put in place changed: the next open refuses its journal.
struct TRefusedJournal {
  fs::path Folder;
  std::string Base, Backup, Creator;
  std::map<std::string, std::string> Whole;    ///< the parts as opened
  std::map<std::string, std::string> Backups;  ///< the backup copies the open made
  std::map<std::string, std::string> Temps;    ///< the temporary files of the save, the changed one included
  std::string Journal;                         ///< the journal's bytes
  std::string PendingProcesses;                ///< the name of the changed temporary file

  /// `ownSave`: Alpha is saved by the program first, so that its parts, and
  /// the backups the open makes of them, hold what a save of them writes.
  explicit TRefusedJournal(TRig& rig, bool ownSave = false) : Folder(rig.Folder.Path()) {
    Q6().Settings().SetCreateBackup(true);
    if (ownSave) {
      EXPECT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
      MarkProductsChanged();
      EXPECT_TRUE(rig.Commands.Save());
    }
    Base = fs::path(rig.Alpha).replace_extension().string();
    Backup = Base + ".~prd";
    Whole = FilesStartingWith(Folder, "alpha.");
    rig.OpenAnswer = QString::fromStdString(rig.Alpha);
    EXPECT_TRUE(rig.Commands.OpenFromDialog());
    Creator = CurrentProject().Creator;
    Backups = FilesStartingWith(Folder, "alpha.~");
    Q6().Settings().SetUserName("Neuer Bearbeiter");
    MarkProductsChanged();
    InstallPartWriteObserver(std::make_unique<TDieAtRename>(4));
    EXPECT_FALSE(rig.Commands.Save());
    InstallPartWriteObserver(nullptr);
    Journal = ReadWholeFile(Base + ".q6j");
    const std::map<std::string, std::string> temps = FilesStartingWith(Folder, ".alpha.");
    const auto pending = std::find_if(temps.begin(), temps.end(), [](const auto& temp) {
      return temp.first.starts_with(".alpha.prz.");
    });
    if (pending == temps.end()) throw std::runtime_error("no processes left to put in place");
    PendingProcesses = pending->first;
    std::string spoiled = pending->second;
    spoiled[spoiled.size() / 2] ^= 1;
    WriteFileAtomically(Folder / PendingProcesses, spoiled);
    Temps = FilesStartingWith(Folder, ".alpha.");
  }
};

/// One of the texts `rig` showed starts with `start` and holds each of `parts`.
bool SaidWith(TRig& rig, const std::string& start, const std::vector<std::string>& parts) {
  const std::vector<std::string> texts = rig.UI().Texts();
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
    return text.starts_with(start) && std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
             return text.find(part) != std::string::npos;
           });
  });
}

std::string LastText(TRig& rig) { return rig.UI().Texts().empty() ? std::string() : rig.UI().Texts().back(); }

TEST(ProjectCommands, TheWayOutOfARefusedJournalKeepsTheBackupsOfTheLastWholeProject) {
  TRig rig;
  const TRefusedJournal refused(rig);
  const std::string& base = refused.Base;
  // Opened in the window, the project was backed up whole.
  ASSERT_TRUE(refused.Backups.contains("alpha.~prd"));
  for (const auto& [name, bytes] : refused.Backups) {
    const std::string part = "alpha." + name.substr(std::string("alpha.~").size());
    ASSERT_TRUE(refused.Whole.contains(part)) << name;
    EXPECT_TRUE(bytes == refused.Whole.at(part)) << name << " is no copy of " << part;
  }
  // The next open refuses the journal and opens the files of two saves
  // read-only, naming the way back first and what removing the journal and
  // the temporary files would do.
  rig.UI().Clear();
  rig.UI().ScriptAnswers({TMsgResult::No});  // the changes the save did not write are dropped
  ASSERT_TRUE(rig.Commands.OpenFromDialog());
  EXPECT_EQ(MainWindowCaption(), base + " (schreibgeschützt) - LIRVO");
  const std::string lastWhole =
      "Die letzte vollständige Fassung des Projekts ist seine Sicherungskopie '" + refused.Backup + "'. Der Weg zurück";
  const std::string keepThem = "Entfernen Sie das Speicherprotokoll und die temporären Dateien nicht, bevor das "
                               "Projekt wiederhergestellt ist";
  const std::string readOnly = "Das Projekt '" + base + "' wird schreibgeschützt geöffnet: sein Speicherprotokoll";
  EXPECT_TRUE(SaidWith(rig, readOnly + " '" + base + ".q6j' wurde nicht ausgeführt", {lastWhole, keepThem}))
      << LastText(rig);
  EXPECT_FALSE(SaidWith(rig, "", {"entfernen Sie sie selbst"})) << "no removal is suggested before the restore";
  EXPECT_EQ(FilesStartingWith(refused.Folder, "alpha.~"), refused.Backups);

  // Should the user remove the journal all the same, the files are still of
  // two saves, and the backups stay the whole project while the temporary
  // files lie there; the notice tells apart what it can.
  fs::remove(base + ".q6j");
  rig.UI().Clear();
  ASSERT_TRUE(rig.Commands.OpenFromDialog());
  EXPECT_TRUE(FilesStartingWith(refused.Folder, "alpha.~") == refused.Backups)
      << "the backups were replaced by files of two saves";
  EXPECT_TRUE(SaidWith(rig, "Vom Projekt '" + base + "' werden keine Sicherungskopien angelegt",
                       {refused.PendingProcesses, "aber kein Speicherprotokoll",
                        "Seine Sicherungskopie '" + refused.Backup + "' ist das Projekt, wie es vor jenem Speichern",
                        "Entfernen Sie die temporären Dateien erst, wenn Sie wissen"}))
      << LastText(rig);
  EXPECT_FALSE(SaidWith(rig, "", {"letzte vollständige Fassung"})) << LastText(rig);
  EXPECT_TRUE(FilesStartingWith(refused.Folder, ".alpha.") == refused.Temps) << "the temporary files are the user's";

  // The backup project the message names is the whole project as it was.
  rig.OpenAnswer = QString::fromStdString(refused.Backup);
  ASSERT_TRUE(rig.Commands.OpenFromDialog());
  EXPECT_EQ(CurrentProject().Creator, refused.Creator);
}

TEST(ProjectCommands, TheBackupCopyOpenedAndSavedBesideARefusedJournalRestoresTheProjectAndSetsTheJournalAside) {
  TRig rig;
  const TRefusedJournal refused(rig);
  const std::string& base = refused.Base;
  rig.UI().ScriptAnswers({TMsgResult::No});  // the changes the save did not write are dropped
  ASSERT_TRUE(rig.Commands.OpenFromDialog());
  ASSERT_EQ(MainWindowCaption(), base + " (schreibgeschützt) - LIRVO");

  // The backup copy the message names opens for writing, and says what its save does.
  rig.UI().Clear();
  rig.OpenAnswer = QString::fromStdString(refused.Backup);
  ASSERT_TRUE(rig.Commands.OpenFromDialog());
  EXPECT_EQ(MainWindowCaption(), "Sicherungskopie des Projekts " + base + " - LIRVO");
  // The refusal's cause ends its sentence before the backup copy's begins.
  EXPECT_TRUE(SaidWith(rig, "Das Speicherprotokoll '" + base + ".q6j' wird nicht ausgeführt",
                       {"' schrieb. Geöffnet ist die Sicherungskopie des Projekts '" + base + "'"}))
      << LastText(rig);
  // Saved by the first user again, over the project's files after the question.
  Q6().Settings().SetUserName(refused.Creator);
  MarkProductsChanged();
  rig.UI().Clear();
  rig.UI().ScriptAnswers({TMsgResult::OK});
  ASSERT_TRUE(rig.Commands.Save()) << LastText(rig);
  EXPECT_EQ(rig.SaveAsked, 0) << "the project's own name was refused";
  EXPECT_EQ(MainWindowCaption(), base + " - LIRVO");
  const fs::path aside = base + ".unfinished-save";
  EXPECT_TRUE(SaidWith(rig, "Das Speicherprotokoll und die temporären Dateien eines Speicherns des Projekts '" + base,
                       {"'" + aside.string() + "'"}))
      << LastText(rig);
  // The journal and the temporary files are aside with their bytes, where no load takes them.
  EXPECT_FALSE(fs::exists(base + ".q6j"));
  EXPECT_TRUE(FilesStartingWith(refused.Folder, ".alpha.").empty());
  std::map<std::string, std::string> setAside = refused.Temps;
  setAside["alpha.q6j"] = refused.Journal;
  EXPECT_TRUE(FilesStartingWith(aside, "") == setAside) << "the set-aside files are not the journal and its temps";
  // Every part was written by this save, none is left of the save that did not end.
  for (const auto& [name, bytes] : refused.Backups) {
    const std::string part = "alpha." + name.substr(std::string("alpha.~").size());
    EXPECT_EQ(TQ6BinaryFileReader(refused.Folder / part).Creator(), refused.Creator) << part;
  }

  // The project now opens for writing and makes its backups as usual.
  rig.UI().Clear();
  rig.OpenAnswer = QString::fromStdString(rig.Alpha);
  ASSERT_TRUE(rig.Commands.OpenFromDialog());
  EXPECT_EQ(MainWindowCaption(), base + " - LIRVO");
  EXPECT_TRUE(rig.UI().Texts().empty()) << LastText(rig);
  EXPECT_FALSE(BackupIsDue(rig.Alpha));
  const std::map<std::string, std::string> restored = FilesStartingWith(refused.Folder, "alpha.");
  for (const auto& [name, bytes] : refused.Backups) {
    const std::string part = "alpha." + name.substr(std::string("alpha.~").size());
    EXPECT_TRUE(restored.at(name) == restored.at(part)) << name << " is no copy of " << part;
  }
  MarkProductsChanged();
  ASSERT_TRUE(rig.Commands.Save());
  EXPECT_EQ(rig.SaveAsked, 0);
  EXPECT_FALSE(fs::exists(base + ".q6j"));

  // What the restore wrote is the backup copy: the backup project saved under another name writes the same.
  rig.OpenAnswer = QString::fromStdString(refused.Backup);
  ASSERT_TRUE(rig.Commands.OpenFromDialog());
  const fs::path gamma = refused.Folder / "gamma.prd";
  rig.SaveAnswer = QString::fromStdString(gamma.string());
  ASSERT_TRUE(rig.Commands.SaveAs());
  for (const auto& [name, bytes] : refused.Backups) {
    const std::string ext = name.substr(std::string("alpha.~").size());
    EXPECT_TRUE(ReadWholeFile(refused.Folder / ("gamma." + ext)) == restored.at("alpha." + ext)) << ext;
  }
}

TEST(ProjectCommands, AMissingPartKeepsItsBackupAndTheWarningLeadsBackToIt) {
  for (const std::string part : {"prz", "szn"}) {
    SCOPED_TRACE(part);
    TRig rig;
    Q6().Settings().SetCreateBackup(true);
    const fs::path folder = rig.Folder.Path();
    const std::string base = fs::path(rig.Alpha).replace_extension().string();
    rig.OpenAnswer = QString::fromStdString(rig.Alpha);
    ASSERT_TRUE(rig.Commands.OpenFromDialog());
    const int processes = CurrentProject().Collection(TCollectionSlot::Processes)->Count();
    const int scenarios = CurrentProject().Collection(TCollectionSlot::Scenarios)->Count();
    const std::map<std::string, std::string> backups = FilesStartingWith(folder, "alpha.~");
    ASSERT_TRUE(backups.contains("alpha.~" + part));
    // The part goes (a copy or a sync that missed it, a removal by mistake);
    // the project opens with that part empty, its backups as they were.
    fs::rename(base + "." + part, folder / ("moved." + part));
    rig.UI().Clear();
    ASSERT_TRUE(rig.Commands.OpenFromDialog());
    EXPECT_TRUE(FilesStartingWith(folder, "alpha.~") == backups) << "a backup copy changed";
    EXPECT_TRUE(SaidWith(rig, "Diese Projektdateien fehlen, ihre Daten sind leer: alpha." + part,
                         {"alpha.~" + part, "öffnen Sie die Sicherungskopie '" + base + ".~prd'",
                          "\"Lirvo-Backup-Projekt\"", "schreibt das diese Dateien leer"}))
        << LastText(rig);
    // The way the warning names brings the part back.
    rig.OpenAnswer = QString::fromStdString(base + ".~prd");
    ASSERT_TRUE(rig.Commands.OpenFromDialog());
    rig.UI().ScriptAnswers({TMsgResult::OK});
    ASSERT_TRUE(rig.Commands.Save()) << LastText(rig);
    rig.OpenAnswer = QString::fromStdString(rig.Alpha);
    ASSERT_TRUE(rig.Commands.OpenFromDialog());
    EXPECT_EQ(CurrentProject().Collection(TCollectionSlot::Processes)->Count(), processes);
    EXPECT_EQ(CurrentProject().Collection(TCollectionSlot::Scenarios)->Count(), scenarios);
  }
}

/// The questions `rig` asked, in order.
std::vector<std::string> Questions(TRig& rig) {
  std::vector<std::string> questions;
  for (const THeadlessUI::TRecord& record : rig.UI().Records())
    if (record.question) questions.push_back(record.text);
  return questions;
}

/// How a save is stopped: killed (as `kill -9` or a power cut would, in a
/// child process) or failing (as a full disk would, in the window's save).
enum class TStop { Kill, Fail };

/// Stops a save at its step `at`, counting in turn the steps of setting
/// aside what a save that did not end left, its journal taking its name,
/// its renames and the removal of its journal at the end; or an open at
/// step `at` of the backup copies it makes.
class TStopAtStep final : public IPartWriteObserver {
 public:
  TStopAtStep(std::size_t at, TStop how, std::size_t* steps = nullptr) : FAt(at), FHow(how), FSteps(steps) {}
  void PartWritten(const fs::path&) override {}
  void BeforeSetAsideStep(const fs::path&, std::size_t) override { Step(); }
  void BeforeJournalInPlace(const fs::path&) override { Step(); }
  void BeforeRename(const fs::path&, std::size_t) override { Step(); }
  void BeforeBackupStep(const fs::path&, std::size_t) override { Step(); }

 private:
  void Step() {
    const std::size_t step = FStep++;
    if (FSteps) *FSteps = FStep;
    if (step != FAt) return;
    if (FHow == TStop::Kill) std::raise(SIGKILL);
    throw std::runtime_error("No space left on device");
  }
  std::size_t FAt, FStep = 0;
  TStop FHow;
  std::size_t* FSteps;
};

/// The files of Alpha in `folder` with their bytes, backups included, but
/// for its lock and its view state.
std::map<std::string, std::string> AlphaFiles(const fs::path& folder) {
  std::map<std::string, std::string> files = FilesStartingWith(folder, "alpha.");
  std::erase_if(files, [](const auto& file) {
    return file.first.ends_with(kLockFileExt) || file.first.ends_with(".xml");
  });
  return files;
}

/// Alpha opened in the window (its backups made), then `part` moved away and
/// Alpha opened again: the project holds that part empty, its backup copy
/// holds it still.
struct TMissingPart {
  fs::path Folder;
  std::string Base, Part, Backup;
  std::map<std::string, std::string> Files;  ///< "alpha." files after the second open, backups included
  int Processes = 0;                          ///< the processes the whole project has

  TMissingPart(TRig& rig, const std::string& ext) : Folder(rig.Folder.Path()) {
    Q6().Settings().SetCreateBackup(true);
    Base = fs::path(rig.Alpha).replace_extension().string();
    Part = Base + "." + ext;
    Backup = Base + ".~" + ext;
    EXPECT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
    Processes = CurrentProject().Collection(TCollectionSlot::Processes)->Count();
    fs::rename(Part, Folder / ("moved." + ext));
    EXPECT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
    Files = AlphaFiles(Folder);
  }
  std::string Question() const {
    return "Dem Projekt '" + Base + "' fehlen diese Dateien: " + Part +
           ". Ihre Sicherungskopien halten ihre Daten noch: " + Backup + ".";
  }
};

TEST(ProjectCommands, APartMissingAtTheOpenIsSavedEmptyOverItsBackupCopyOnlyWhenTheUserChoosesIt) {
  for (const std::string ext : {"prz", "szn"}) {
    SCOPED_TRACE(ext);
    TRig rig;
    const TMissingPart missing(rig, ext);
    ASSERT_TRUE(missing.Files.contains("alpha.~" + ext));
    // "Speichern" asks, naming the part and its backup copy and the ways
    // that keep them; Cancel writes nothing.
    MarkProductsChanged();
    rig.UI().Clear();
    rig.UI().ScriptAnswers({TMsgResult::Cancel});
    EXPECT_FALSE(rig.Commands.Save());
    ASSERT_EQ(Questions(rig).size(), 1u);
    const std::string question = Questions(rig).front();
    EXPECT_TRUE(question.starts_with(missing.Question())) << question;
    EXPECT_NE(question.find("öffnen Sie die Sicherungskopie '" + missing.Base + ".~prd'"), std::string::npos);
    EXPECT_NE(question.find("Mit \"Speichern unter\" und einem anderen Namen bleiben"), std::string::npos);
    EXPECT_TRUE(AlphaFiles(missing.Folder) == missing.Files) << "a file of the project changed";
    EXPECT_TRUE(FilesStartingWith(missing.Folder, ".alpha").empty());

    // Saved under another name, nothing is asked and the project stays as it is.
    rig.SaveAnswer = QString::fromStdString((missing.Folder / "gamma.prd").string());
    rig.UI().Clear();
    ASSERT_TRUE(rig.Commands.SaveAs()) << LastText(rig);
    EXPECT_TRUE(Questions(rig).empty()) << Questions(rig).front();
    EXPECT_TRUE(AlphaFiles(missing.Folder) == missing.Files) << "a file of the project changed";

    // Chosen: the part is written as the project holds it (empty), the
    // backups stay; the next open replaces them, as the question said.
    ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
    MarkProductsChanged();
    rig.UI().Clear();
    rig.UI().ScriptAnswers({TMsgResult::OK});
    ASSERT_TRUE(rig.Commands.Save()) << LastText(rig);
    EXPECT_EQ(Questions(rig).size(), 1u);
    EXPECT_TRUE(fs::exists(missing.Part));
    EXPECT_EQ(ReadWholeFile(missing.Backup), missing.Files.at("alpha.~" + ext));
    MarkProductsChanged();
    rig.UI().Clear();
    ASSERT_TRUE(rig.Commands.Save());
    EXPECT_TRUE(Questions(rig).empty()) << "asked again once the part is there";
  }
}

/// Puts project alpha's files in `folder` back to `files`: every file and
/// folder of alpha (its lock aside) removed, then `files` written anew.
void PutAlphaBack(const fs::path& folder, const std::map<std::string, std::string>& files) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if ((name.starts_with("alpha.") || name.starts_with(".alpha.")) && !name.ends_with(kLockFileExt))
      fs::remove_all(entry.path());
  }
  for (const auto& [name, bytes] : files) WriteFileAtomically(folder / name, bytes);
}

/// Runs `act` (a save, or an open that makes backup copies) in a child
/// process killed at its step `at` (TStopAtStep), the user answering
/// `answers`; true when the child was killed. `steps`, where given, gets the
/// number of steps an act that ran through counted.
bool KilledInChild(TRig& rig, std::initializer_list<TMsgResult> answers, const std::function<bool()>& act,
                   std::size_t at, std::size_t* steps) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::size_t counted = 0;
    InstallPartWriteObserver(std::make_unique<TStopAtStep>(at, TStop::Kill, &counted));
    rig.UI().ScriptAnswers(answers);
    ::_exit(act() ? static_cast<int>(counted) : 255);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  if (steps && WIFEXITED(status)) *steps = static_cast<std::size_t>(WEXITSTATUS(status));
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

/// `act`, a save or an open, stopped at each of its steps (TStopAtStep), killed
/// in a child process (`act` there) or failing in the window (`act` here):
/// `reset` puts the folder back before each, `after` looks at what is left,
/// told how `act` was stopped and what it answered in the window (false
/// when killed).
void StopAtEveryStep(TRig& rig, const std::function<void()>& reset, std::initializer_list<TMsgResult> answers,
                     const std::function<bool()>& act, const std::function<void(TStop, bool)>& after) {
  std::size_t steps = 0;
  reset();
  ASSERT_FALSE(KilledInChild(rig, answers, act, static_cast<std::size_t>(-1), &steps));
  ASSERT_GT(steps, 10u);
  for (const TStop how : {TStop::Kill, TStop::Fail}) {
    for (std::size_t at = 0; at < steps; ++at) {
      SCOPED_TRACE((how == TStop::Kill ? "killed at step " : "failing at step ") + std::to_string(at));
      reset();
      bool done = false;
      if (how == TStop::Kill) {
        ASSERT_TRUE(KilledInChild(rig, answers, act, at, nullptr)) << "not killed";
      } else {
        InstallPartWriteObserver(std::make_unique<TStopAtStep>(at, TStop::Fail));
        rig.UI().ScriptAnswers(answers);
        done = act();
        InstallPartWriteObserver(nullptr);
      }
      after(how, done);
    }
  }
}

TEST(ProjectCommands, ASaveOfAMissingPartStoppedOrFailingAtAnyStepKeepsItsBackupCopy) {
  TRig rig;
  const TMissingPart missing(rig, "prz");
  const std::map<std::string, std::string> backups = FilesStartingWith(missing.Folder, "alpha.~");
  // Puts the folder back as the second open left it, Alpha open and changed.
  const auto reset = [&] {
    ASSERT_TRUE(rig.Commands.OpenProject(rig.Beta, false));
    PutAlphaBack(missing.Folder, missing.Files);
    ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
    MarkProductsChanged();
    rig.UI().Clear();
  };
  // The save's steps: its journal put in place, its renames, its journal removed.
  const auto saveInChild = [&rig](std::size_t at, std::size_t* steps) {
    return KilledInChild(rig, {TMsgResult::OK}, [] { return SaveProject(false); }, at, steps);
  };
  std::size_t steps = 0;
  reset();
  ASSERT_FALSE(saveInChild(static_cast<std::size_t>(-1), &steps));
  ASSERT_GT(steps, 10u);
  for (const TStop how : {TStop::Kill, TStop::Fail}) {
    for (std::size_t at = 0; at < steps; ++at) {
      SCOPED_TRACE((how == TStop::Kill ? "killed at step " : "failing at step ") + std::to_string(at));
      reset();
      if (how == TStop::Kill) {
        ASSERT_TRUE(saveInChild(at, nullptr)) << "the save was not killed";
      } else {
        InstallPartWriteObserver(std::make_unique<TStopAtStep>(at, TStop::Fail));
        rig.UI().ScriptAnswers({TMsgResult::OK});
        EXPECT_FALSE(rig.Commands.Save());
        InstallPartWriteObserver(nullptr);
        EXPECT_EQ(Questions(rig).size(), 1u);
      }
      // The save touches no backup copy; the part is missing still, or the
      // save's journal took over and the next open writes it as chosen.
      EXPECT_TRUE(FilesStartingWith(missing.Folder, "alpha.~") == backups) << "a backup copy changed";
      rig.UI().Clear();
      ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
      if (!fs::exists(missing.Part)) {
        EXPECT_TRUE(FilesStartingWith(missing.Folder, "alpha.~") == backups) << "a backup copy changed";
        EXPECT_TRUE(SaidWith(rig, "Diese Projektdateien fehlen, ihre Daten sind leer: alpha.prz", {"alpha.~prz"}))
            << LastText(rig);
      } else {
        EXPECT_EQ(CurrentProject().Collection(TCollectionSlot::Processes)->Count(), 0);
      }
    }
  }
}

TEST(ProjectCommands, AWayBackWhoseBackupSetLacksAPartReadsItFromTheProjectAndNeverWritesItEmpty) {
  // The bundled standards part holds S > 0 standards; the way back must
  // bring them back as S, not write "alpha.std" empty (header and an empty
  // collection, 265 bytes).
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "a folder of the user's under alpha.~std" : "no alpha.~std");
    TRig rig;
    Q6().Settings().SetCreateBackup(true);
    const std::string base = fs::path(rig.Alpha).replace_extension().string();
    const fs::path blocked = base + ".~std";
    if (folder) {
      fs::create_directory(blocked);
      std::ofstream(blocked / "notes.txt") << "mine";
    }
    rig.OpenAnswer = QString::fromStdString(rig.Alpha);
    ASSERT_TRUE(rig.Commands.OpenFromDialog());
    const int standards = CurrentProject().Collection(TCollectionSlot::Standards)->Count();
    ASSERT_GT(standards, 0);
    ASSERT_TRUE(fs::exists(base + ".~prd"));
    if (folder) {
      EXPECT_TRUE(SaidWith(rig, "Diese Sicherungskopien des Projekts '" + base + "' werden nicht angelegt",
                           {blocked.string(), "Die Sicherungskopie '" + base + ".~prd' stellt nur die anderen "
                                                                               "Dateien wieder her"}))
          << LastText(rig);
    } else {
      fs::remove(blocked);
    }
    // The way back opens, with the project's standards, and says so.
    rig.UI().Clear();
    rig.OpenAnswer = QString::fromStdString(base + ".~prd");
    ASSERT_TRUE(rig.Commands.OpenFromDialog()) << LastText(rig);
    EXPECT_EQ(CurrentProject().Collection(TCollectionSlot::Standards)->Count(), standards);
    EXPECT_TRUE(SaidWith(rig, "Der Sicherungskopie '" + base + ".~prd' fehlen Dateien",
                         {"wie sie jetzt sind: alpha.std."}))
        << LastText(rig);
    rig.UI().ScriptAnswers({TMsgResult::OK});
    ASSERT_TRUE(rig.Commands.Save()) << LastText(rig);
    rig.OpenAnswer = QString::fromStdString(rig.Alpha);
    ASSERT_TRUE(rig.Commands.OpenFromDialog());
    EXPECT_EQ(CurrentProject().Collection(TCollectionSlot::Standards)->Count(), standards);
    if (folder) {
      EXPECT_EQ(ReadWholeFile(blocked / "notes.txt"), "mine");
    }
  }
}

TEST(ProjectCommands, SaveAsOfABackupCopyOffersAndKeepsTheNameOfItsProject) {
  for (const std::string answer : {"alpha.prd", "alpha.~prd"}) {
    SCOPED_TRACE(answer);
    TRig rig;
    Q6().Settings().SetCreateBackup(true);
    const std::string base = fs::path(rig.Alpha).replace_extension().string();
    rig.OpenAnswer = QString::fromStdString(rig.Alpha);
    ASSERT_TRUE(rig.Commands.OpenFromDialog());
    rig.OpenAnswer = QString::fromStdString(base + ".~prd");
    ASSERT_TRUE(rig.Commands.OpenFromDialog());
    rig.SaveAnswer = QString::fromStdString((rig.Folder.Path() / answer).string());
    rig.UI().ScriptAnswers({TMsgResult::OK});  // the copy replaces its project
    ASSERT_TRUE(rig.Commands.SaveAs()) << LastText(rig);
    EXPECT_EQ(rig.SaveStartSeen.toStdString(), rig.Alpha);
    EXPECT_EQ(CurrentFile(), rig.Alpha);
    EXPECT_EQ(rig.Commands.Recent().Entries(), std::vector<std::string>{rig.Alpha});
    EXPECT_EQ(MainWindowCaption(), base + " - LIRVO");
  }
}

TEST(ProjectCommands, ABackupCopySaysSoUntilSavedOverItsProjectWhichThenTakesItsPlace) {
  enum class TSave { Save, SaveAsTheProject };
  for (const TSave road : {TSave::Save, TSave::SaveAsTheProject}) {
    SCOPED_TRACE(road == TSave::Save ? "Speichern" : "Speichern unter the project's name");
    TRig rig;
    Q6().Settings().SetCreateBackup(true);
    const std::string base = fs::path(rig.Alpha).replace_extension().string();
    const std::string backup = base + ".~prd";
    rig.OpenAnswer = QString::fromStdString(rig.Alpha);
    ASSERT_TRUE(rig.Commands.OpenFromDialog());
    ASSERT_TRUE(fs::exists(backup));
    const std::string creator = CurrentProject().Creator;
    // Work saved in the project after its backup copy was made (by another user).
    Q6().Settings().SetUserName("Neuer Bearbeiter");
    MarkProductsChanged();
    ASSERT_TRUE(rig.Commands.Save());
    const std::string saved = ReadWholeFile(rig.Alpha);
    ASSERT_NE(saved, ReadWholeFile(backup));

    rig.OpenAnswer = QString::fromStdString(backup);
    ASSERT_TRUE(rig.Commands.OpenFromDialog());
    EXPECT_EQ(MainWindowCaption(), "Sicherungskopie des Projekts " + base + " - LIRVO");
    // Its save asks whether it is to replace the project and that work, and Cancel keeps them.
    const auto save = [&] {
      rig.SaveAnswer = QString::fromStdString(rig.Alpha);
      return road == TSave::Save ? rig.Commands.Save() : rig.Commands.SaveAs();
    };
    MarkProductsChanged();
    rig.UI().Clear();
    rig.UI().ScriptAnswers({TMsgResult::Cancel});
    EXPECT_FALSE(save());
    const std::string question = "Geöffnet ist die Sicherungskopie '" + backup + "' des Projekts '" + base +
                                 "'. Gespeichert ersetzt sie die Dateien des Projekts und mit ihnen alles, was seit "
                                 "dem Anlegen der Sicherungskopie im Projekt gespeichert wurde.";
    ASSERT_EQ(Questions(rig).size(), 1u);
    EXPECT_TRUE(Questions(rig).front().starts_with(question)) << Questions(rig).front();
    EXPECT_TRUE(ReadWholeFile(rig.Alpha) == saved) << "the project's work was written over";
    EXPECT_EQ(MainWindowCaption(), "Sicherungskopie des Projekts " + base + " - LIRVO");

    // Agreed, the copy is saved, and from then on the program holds the project:
    // its name, the title, the head of the recently used list in the copy's place.
    Q6().Settings().SetUserName(creator);
    rig.UI().Clear();
    rig.UI().ScriptAnswers({TMsgResult::OK});
    ASSERT_TRUE(save()) << LastText(rig);
    EXPECT_EQ(Questions(rig).size(), 1u);
    EXPECT_EQ(TQ6BinaryFileReader(rig.Alpha).Creator(), creator);
    EXPECT_EQ(CurrentFile(), rig.Alpha);
    EXPECT_EQ(LastProjectFile(), rig.Alpha);
    EXPECT_EQ(MainWindowCaption(), base + " - LIRVO");
    EXPECT_EQ(rig.Commands.Recent().Entries(), std::vector<std::string>{rig.Alpha});
    TRecentProjects stored;
    stored.Load();
    EXPECT_EQ(stored.Entries(), rig.Commands.Recent().Entries());
    // Saved again, it is the project's own save: no question.
    MarkProductsChanged();
    rig.UI().Clear();
    ASSERT_TRUE(rig.Commands.Save());
    EXPECT_TRUE(Questions(rig).empty()) << Questions(rig).front();
    EXPECT_EQ(rig.SaveAsked, road == TSave::Save ? 0 : 2);
  }
}

TEST(ProjectCommands, ABackupCopyAsksAlsoWhenOnlyOtherFilesOfItsProjectAreLeft) {
  TRig rig;
  Q6().Settings().SetCreateBackup(true);
  const std::string base = fs::path(rig.Alpha).replace_extension().string();
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
  ASSERT_TRUE(fs::exists(base + ".~prd"));
  fs::remove(rig.Alpha);
  const std::string processes = ReadWholeFile(base + ".prz");
  ASSERT_TRUE(rig.Commands.OpenProject(base + ".~prd", false));
  rig.UI().Clear();
  rig.UI().ScriptAnswers({TMsgResult::Cancel});
  EXPECT_FALSE(rig.Commands.Save());
  ASSERT_EQ(Questions(rig).size(), 1u);
  EXPECT_TRUE(Questions(rig).front().starts_with("Geöffnet ist die Sicherungskopie '" + base + ".~prd'"));
  EXPECT_FALSE(fs::exists(rig.Alpha));
  EXPECT_TRUE(ReadWholeFile(base + ".prz") == processes) << "the project's processes were written over";
}

TEST(ProjectCommands, ABackupCopyOpenedReadOnlySaysBoth) {
  TRig rig;
  const std::string base = fs::path(rig.Alpha).replace_extension().string();
  ASSERT_TRUE(CopyFileTo(rig.Alpha, base + ".~prd", false));
  TLockAttempt other = TryLockProject(base + kLockFileExt);
  ASSERT_TRUE(other.Lock);
  ASSERT_TRUE(rig.Commands.OpenProject(base + ".~prd", false));
  EXPECT_EQ(MainWindowCaption(), "Sicherungskopie des Projekts " + base + " (schreibgeschützt) - LIRVO");
}

TEST(ProjectCommands, TheOpenDialogsNameTakesTheExtensionOfTheFileTypeChosen) {
  struct TCase {
    const char* Name;
    bool Backup;
    const char* Expected;
  };
  const TCase cases[] = {
      {"p.prd", true, "p.~prd"},   {"P.PRD", true, "P.~PRD"},     {"p.~prd", false, "p.prd"},
      {"p.~PRD", false, "p.PRD"},  {"p.~prd", true, "p.~prd"},    {"p.prd", false, "p.prd"},
      {"p", true, "p"},            {"p.xml", true, "p.xml"},      {"p.~xml", false, "p.~xml"},
      {"a.b/p", true, "a.b/p"},    {"a.prd/p", true, "a.prd/p"},  {"", true, ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TProjectCommands::NameForFileType(c.Name, c.Backup).toStdString(), c.Expected)
        << c.Name << (c.Backup ? " as backup" : " as project");
}

TEST(ProjectCommands, SwitchingTheOpenDialogsFileTypeSwitchesTheNameInItsNameBox) {
  TRig rig;
  const std::string backup = fs::path(rig.Alpha).replace_extension(".~prd").string();
  ASSERT_TRUE(CopyFileTo(rig.Alpha, backup, false));
  const std::unique_ptr<QFileDialog> dialog = TProjectCommands::CreateOpenDialog(
      nullptr, QStringLiteral("Öffne Projekt"), QString::fromStdString(rig.Alpha), TProjectCommands::OpenFilter());
  dialog->show();
  QCoreApplication::processEvents();
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_TRUE(name && types) << "no name box or file type list: not Qt's own dialog";
  ASSERT_EQ(name->text().toStdString(), "alpha.prd");
  const auto chosen = [&] { return dialog->selectedFiles().value(0).toStdString(); };
  // The user picks the backup type in the list, and back.
  types->setFocus();
  QTest::keyClick(types, Qt::Key_Down);
  QCoreApplication::processEvents();
  ASSERT_EQ(types->currentIndex(), 1);
  EXPECT_EQ(name->text().toStdString(), "alpha.~prd");
  EXPECT_EQ(chosen(), backup);
  QTest::keyClick(types, Qt::Key_Up);
  QCoreApplication::processEvents();
  EXPECT_EQ(name->text().toStdString(), "alpha.prd");
  EXPECT_EQ(chosen(), rig.Alpha);
  // A name typed without extension opens a file of the chosen type.
  name->setText(QStringLiteral("alpha"));
  QTest::keyClick(types, Qt::Key_Down);
  QCoreApplication::processEvents();
  EXPECT_EQ(chosen(), backup);
  dialog->reject();
}

/// Everything in `folder` whose name starts with `prefix`: files with their
/// bytes, folders as "<name>/" with the files they hold as "<name>/<file>".
std::map<std::string, std::string> EntriesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    if (!entry.is_directory()) {
      entries[name] = ReadWholeFile(entry.path());
      continue;
    }
    entries[name + "/"] = "";
    for (const auto& [file, bytes] : FilesStartingWith(entry.path(), "")) entries[name + "/" + file] = bytes;
  }
  return entries;
}

/// The refused journal and its temporary files with their bytes, at their
/// names beside the project or in a folder of its set-aside name.
bool JournalOfTwoSavesKept(const TRefusedJournal& refused) {
  std::map<std::string, std::string> journalAndTemps = refused.Temps;
  journalAndTemps["alpha.q6j"] = refused.Journal;
  const auto keptIn = [&](const fs::path& folder) {
    const std::map<std::string, std::string> files = FilesStartingWith(folder, "");
    return std::all_of(journalAndTemps.begin(), journalAndTemps.end(), [&](const auto& file) {
      return files.contains(file.first) && files.at(file.first) == file.second;
    });
  };
  if (keptIn(refused.Folder)) return true;
  for (const auto& entry : fs::directory_iterator(refused.Folder))
    if (entry.is_directory() && entry.path().filename().string().starts_with("alpha.unfinished-save") &&
        keptIn(entry.path()))
      return true;
  return false;
}

TEST(ProjectCommands, ARestoreStoppedOrFailingAtAnyStepLeavesTheProjectRefusedWithTheWayBackOpenOrRestored) {
  TRig rig;
  const TRefusedJournal refused(rig, true);
  const std::string& base = refused.Base;
  std::map<std::string, std::string> refusedState = FilesStartingWith(refused.Folder, "");
  std::erase_if(refusedState, [](const auto& file) { return file.first.ends_with(kLockFileExt); });
  // Puts the folder back as the save that did not end left it, the backup
  // project open in the window, changed by the first user again.
  const auto openBackupBesideTheRefusedJournal = [&] {
    ASSERT_TRUE(rig.Commands.OpenProject(rig.Beta, false));
    for (const auto& entry : fs::directory_iterator(refused.Folder))
      if (entry.path().filename().string().find("alpha") != std::string::npos) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : refusedState) WriteFileAtomically(refused.Folder / name, bytes);
    rig.OpenAnswer = QString::fromStdString(refused.Backup);
    ASSERT_TRUE(rig.Commands.OpenFromDialog());
    Q6().Settings().SetUserName(refused.Creator);
    MarkProductsChanged();
    rig.UI().Clear();
  };
  const auto saveInChild = [&rig](std::size_t at, std::size_t* steps) {
    return KilledInChild(rig, {}, [] { return SaveProject(true); }, at, steps);
  };
  // The steps of the restore: each leftover (seven temporary files and the
  // journal) kept aside, the folder named, the journal put in place, then
  // the renames and the journal's removal.
  std::size_t steps = 0;
  openBackupBesideTheRefusedJournal();
  ASSERT_FALSE(saveInChild(static_cast<std::size_t>(-1), &steps));
  const std::size_t journalStep = refused.Temps.size() + 2;
  ASSERT_GT(steps, journalStep + 10);

  struct TCase {
    TStop How;
    std::size_t At;
  };
  std::vector<TCase> cases;
  for (std::size_t at = 0; at < steps; ++at) cases.push_back({TStop::Kill, at});
  // Failing: at the first and the last leftover kept aside, at the folder's
  // name, at the journal (a full disk), and after it took over.
  for (const std::size_t at : {std::size_t{0}, journalStep - 2, journalStep - 1, journalStep, journalStep + 1})
    cases.push_back({TStop::Fail, at});
  for (const TCase& c : cases) {
    SCOPED_TRACE((c.How == TStop::Kill ? "killed at step " : "failing at step ") + std::to_string(c.At));
    openBackupBesideTheRefusedJournal();
    if (c.How == TStop::Kill) {
      ASSERT_TRUE(saveInChild(c.At, nullptr)) << "the save was not killed";
    } else {
      InstallPartWriteObserver(std::make_unique<TStopAtStep>(c.At, TStop::Fail));
      rig.UI().ScriptAnswers({TMsgResult::OK});
      EXPECT_FALSE(rig.Commands.Save());
      InstallPartWriteObserver(nullptr);
      // The user hears where the leftovers are: beside the project still, or aside.
      const std::string where = c.At <= journalStep ? "liegen weiter unverändert neben dem Projekt"
                                                   : "liegen nun unverändert im Ordner '" + base + ".unfinished-save'";
      EXPECT_TRUE(SaidWith(rig, "Das Speicherprotokoll und die temporären Dateien eines Speicherns", {where}))
          << LastText(rig);
      // A save that failed before its journal took over takes back the folder it made.
      for (const auto& [name, bytes] : EntriesStartingWith(refused.Folder, ""))
        EXPECT_TRUE(name.find("unfinished-save") == std::string::npos || c.At > journalStep) << name;
    }
    EXPECT_TRUE(JournalOfTwoSavesKept(refused)) << "the journal of two saves or a file of it is lost";
    EXPECT_TRUE(FilesStartingWith(refused.Folder, "alpha.~") == refused.Backups) << "the backups changed";

    // The project opened in the window: refused, or restored by the journal that took over.
    const bool tookOver = c.At > journalStep;
    std::map<std::string, std::string> stopped = EntriesStartingWith(refused.Folder, "");
    std::erase_if(stopped, [](const auto& entry) { return entry.first.ends_with(kLockFileExt); });
    rig.UI().ScriptAnswers({TMsgResult::No});  // the backup project's changes are dropped
    rig.OpenAnswer = QString::fromStdString(rig.Alpha);
    ASSERT_TRUE(rig.Commands.OpenFromDialog());
    if (!tookOver) {
      ASSERT_EQ(MainWindowCaption(), base + " (schreibgeschützt) - LIRVO");
      EXPECT_EQ(ReadWholeFile(base + ".q6j"), refused.Journal);
      // An open that ends read-only changes nothing beside the project: what
      // the stopped save made goes with the way back, which opens for writing.
      std::map<std::string, std::string> opened = EntriesStartingWith(refused.Folder, "");
      std::erase_if(opened, [](const auto& entry) { return entry.first.ends_with(kLockFileExt); });
      EXPECT_TRUE(opened == stopped) << "the read-only open changed what lies beside the project";
      EXPECT_TRUE(SaidWith(rig, "Das Projekt '" + base + "' wird schreibgeschützt geöffnet",
                           {"Die letzte vollständige Fassung des Projekts ist seine Sicherungskopie"}))
          << LastText(rig);
      EXPECT_TRUE(FilesStartingWith(refused.Folder, "alpha.~") == refused.Backups) << "the backups changed";
      // The way back: the backup copy opened and saved.
      rig.OpenAnswer = QString::fromStdString(refused.Backup);
      ASSERT_TRUE(rig.Commands.OpenFromDialog());
      Q6().Settings().SetUserName(refused.Creator);
      MarkProductsChanged();
      rig.UI().ScriptAnswers({TMsgResult::OK});
      ASSERT_TRUE(rig.Commands.Save()) << LastText(rig);
      rig.OpenAnswer = QString::fromStdString(rig.Alpha);
      ASSERT_TRUE(rig.Commands.OpenFromDialog());
    }
    EXPECT_EQ(MainWindowCaption(), base + " - LIRVO");
    EXPECT_FALSE(fs::exists(base + ".q6j"));
    // Every part is its backup copy, and the backups are as they were.
    EXPECT_TRUE(FilesStartingWith(refused.Folder, "alpha.~") == refused.Backups) << "the backups changed";
    for (const auto& [name, bytes] : refused.Backups) {
      const std::string part = "alpha." + name.substr(std::string("alpha.~").size());
      EXPECT_TRUE(ReadWholeFile(refused.Folder / part) == bytes) << part << " is not its backup copy";
    }
    // The journal and its temporary files are in one folder, and nothing the
    // program made to get there is left beside the project.
    EXPECT_TRUE(EntriesStartingWith(refused.Folder, ".alpha").empty())
        << EntriesStartingWith(refused.Folder, ".alpha").begin()->first;
    const std::map<std::string, std::string> aside = EntriesStartingWith(refused.Folder, "alpha.unfinished");
    EXPECT_TRUE(aside.contains("alpha.unfinished-save/") && !aside.contains("alpha.unfinished-save-2/"))
        << aside.rbegin()->first;
    EXPECT_TRUE(JournalOfTwoSavesKept(refused));
  }
}

/// Runs `act` before step `at` of setting aside what a save that did not end left.
class TActAtSetAsideStep final : public IPartWriteObserver {
 public:
  TActAtSetAsideStep(std::size_t at, std::function<void(const fs::path&)> act) : FAt(at), FAct(std::move(act)) {}
  void PartWritten(const fs::path&) override {}
  void BeforeSetAsideStep(const fs::path& file, std::size_t index) override {
    if (index == FAt) FAct(file);
  }

 private:
  std::size_t FAt;
  std::function<void(const fs::path&)> FAct;
};

TEST(ProjectCommands, ARestoreThatCannotSetTheJournalAsideSaysWhatHappenedAndThatNothingMoved) {
  TRig rig;
  const TRefusedJournal refused(rig);
  const std::string& base = refused.Base;
  const fs::path stash = refused.Folder / "stash";
  const fs::path usersFolder = base + ".unfinished-save";
  const struct {
    const char* Name;
    std::size_t At;
    std::function<void(const fs::path&)> Act;
    std::function<void()> Undo;
    std::string Said;
  } cases[] = {
      {"a temporary file gone when it is to be kept aside", 0, [&](const fs::path& file) { fs::rename(file, stash); },
       [&] { fs::rename(stash, refused.Folder / refused.Temps.begin()->first); },
       "Die Datei '" + (refused.Folder / refused.Temps.begin()->first).string() + "' kann nicht in den Ordner '"},
      {"a folder of the user's made under the set-aside name meanwhile", refused.Temps.size() + 1,
       [&](const fs::path&) {
         fs::create_directory(usersFolder);
         std::ofstream(usersFolder / "notes.txt") << "mine";
       },
       [] {}, "Der Ordner '" + usersFolder.string() + "' kann nicht angelegt werden: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    rig.UI().ScriptAnswers({TMsgResult::No});  // the changes the save did not write are dropped
    rig.OpenAnswer = QString::fromStdString(refused.Backup);
    ASSERT_TRUE(rig.Commands.OpenFromDialog());
    const std::map<std::string, std::string> before = EntriesStartingWith(refused.Folder, "");
    MarkProductsChanged();
    rig.UI().Clear();
    rig.UI().ScriptAnswers({TMsgResult::OK});
    InstallPartWriteObserver(std::make_unique<TActAtSetAsideStep>(c.At, c.Act));
    EXPECT_FALSE(rig.Commands.Save());
    InstallPartWriteObserver(nullptr);
    c.Undo();
    // What happened, with the system's cause; then that the journal and the temporary files are where they were.
    EXPECT_TRUE(SaidWith(rig, "Schreibfehler", {c.Said})) << rig.UI().Texts().front();
    EXPECT_FALSE(SaidWith(rig, "", {"Success"}) || SaidWith(rig, "", {"kann nicht ersetzt werden"}))
        << rig.UI().Texts().front();
    EXPECT_EQ(LastText(rig), "Das Speicherprotokoll und die temporären Dateien eines Speicherns des Projekts '" + base +
                                 "', das nicht zu Ende kam, liegen weiter unverändert neben dem Projekt; nichts davon "
                                 "wurde beiseitegelegt.");
    std::map<std::string, std::string> after = EntriesStartingWith(refused.Folder, "");
    EXPECT_EQ(after.erase("alpha.unfinished-save/notes.txt") + after.erase("alpha.unfinished-save/"),
              fs::exists(usersFolder) ? 2u : 0u);
    std::string changed;
    for (const auto& [name, bytes] : after)
      if (!before.contains(name) || before.at(name) != bytes) changed += " " + name;
    for (const auto& [name, bytes] : before)
      if (!after.contains(name)) changed += " -" + name;
    EXPECT_EQ(changed, "") << "the save left or took something";
    fs::remove_all(usersFolder);
  }
}

TEST(ProjectCommands, ABundledProjectIsOfferedForSavingInTheDocumentsFolderUnderItsOwnName) {
  TRig rig;
  ASSERT_TRUE(rig.Commands.OpenProject(BundledProject().string(), false));
  MarkProductsChanged();
  QString offered;
  rig.Commands.Dialogs().SaveFile = [&](const QString&, const QString& start, const QString&) {
    offered = start;
    return QString();
  };
  EXPECT_FALSE(rig.Commands.Save());
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  EXPECT_EQ(offered, QDir(documents).filePath(QStringLiteral("standard.prd")));
  EXPECT_FALSE(offered.startsWith(QString::fromStdString(BundledProject().parent_path().string())));
  // Without HOME the documents folder is still the one in the home folder
  // the user database gives the real user.
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/') {
    TTempFolder config;
    WriteFileAtomically(config.Path() / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    TScopedEnv env;
    env.Set("XDG_CONFIG_HOME", config.Path().c_str());
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
      SCOPED_TRACE(value ? "HOME empty" : "HOME unset");
      env.Set("HOME", value);
      EXPECT_FALSE(rig.Commands.Save());
      EXPECT_EQ(offered.toStdString(), (fs::path(user->pw_dir) / "Dokumente" / "standard.prd").string());
    }
  }

  // The user's own project is offered where it lies.
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
  EXPECT_FALSE(rig.Commands.SaveAs());
  EXPECT_EQ(offered, QString::fromStdString(rig.Alpha));
}

TEST(ProjectCommands, OnlyAnotherProjectsFileIsQuestionedBeforeItIsOverwritten) {
  struct TCase {
    const char* What;
    bool SaveAs;
    bool OtherProject;  // the name chosen is the other copy's
    bool Asked;
  };
  const TCase cases[] = {
      {"Speichern", false, false, false},
      {"Speichern unter, its own name", true, false, false},
      {"Speichern unter, another project's name", true, true, true},
      {"Speichern, now under that name", false, false, false},
  };
  TRig rig;
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    MarkProductsChanged();
    rig.UI().Clear();
    rig.UI().ScriptAnswers({TMsgResult::Yes});
    const std::string target = c.OtherProject ? rig.Beta : CurrentFile();
    rig.SaveAnswer = QString::fromStdString(target);
    ASSERT_TRUE(c.SaveAs ? rig.Commands.SaveAs() : rig.Commands.Save());
    EXPECT_EQ(CurrentFile(), target);
    // One question names every file of the other project that the save replaces.
    const auto& records = rig.UI().Records();
    const bool asked = std::any_of(records.begin(), records.end(), [&](const THeadlessUI::TRecord& r) {
      return r.question && r.text.find("liegen schon Dateien") != std::string::npos &&
             r.text.find(fs::path(target).filename().string()) != std::string::npos;
    });
    EXPECT_EQ(asked, c.Asked);
  }
}

TEST(ProjectCommands, AFailedSaveAsLeavesTheProjectNamedAsBefore) {
  TRig rig;
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
  const std::string lastProject = Q6().Settings().ProjectFN();
  rig.SaveAnswer = QString::fromStdString((rig.Folder.Path() / "no-such-folder" / "x.prd").string());
  EXPECT_FALSE(rig.Commands.SaveAs());
  EXPECT_EQ(CurrentFile(), rig.Alpha);
  EXPECT_EQ(Q6().Settings().ProjectFN(), lastProject);
  EXPECT_EQ(ProjectStore().XMLFileName(), fs::path(rig.Alpha).replace_extension(".xml"));

  // No on the question before the other project's files are replaced: the same.
  rig.SaveAnswer = QString::fromStdString(rig.Beta);
  rig.UI().ScriptAnswers({TMsgResult::No});
  EXPECT_FALSE(rig.Commands.SaveAs());
  EXPECT_EQ(CurrentFile(), rig.Alpha);
}

// ---- The files of another name -------------------------------------------------------------

/// The entries of `folder`, folders below it included, by path from it: a
/// file with its bytes, a folder as "<folder>".
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    entries[name] = entry.is_directory() ? std::string("<folder>") : ReadWholeFile(entry.path());
  }
  return entries;
}

/// The user's own files beside Alpha under the name "notes": a save of a
/// project there would take them for its parts, its turnover cache and its journal.
std::map<std::string, std::string> WriteUsersNotes(const fs::path& folder) {
  std::map<std::string, std::string> notes;
  for (const char* ext : {".ref", ".std", ".cat", ".ext", ".cst", ".ggr", ".q6to", ".q6j"}) {
    const std::string name = std::string("notes") + ext;
    notes[name] = "the user's own " + name + "\n";
    WriteFileAtomically(folder / name, notes[name]);
  }
  return notes;
}

TEST(ProjectCommands, SaveAsOverTheUsersFilesOfThatNameAsksNamingEachAndReplacesThemOnlyOnYes) {
  TRig rig;
  const fs::path folder = rig.Folder.Path();
  const std::map<std::string, std::string> notes = WriteUsersNotes(folder);
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
  const int processes = CurrentProject().Collection(TCollectionSlot::Processes)->Count();
  MarkProductsChanged();
  const std::map<std::string, std::string> before = FolderContents(folder);
  const std::string notesBase = (folder / "notes").string();
  rig.SaveAnswer = QString::fromStdString(notesBase);

  // No, and the headless answer without a script: nothing is written, moved or removed.
  for (const bool scripted : {true, false}) {
    SCOPED_TRACE(scripted ? "No" : "the safe answer");
    rig.UI().Clear();
    if (scripted) rig.UI().ScriptAnswers({TMsgResult::No});
    EXPECT_FALSE(rig.Commands.SaveAs());
    ASSERT_EQ(Questions(rig).size(), 1u);
    const std::string question = Questions(rig).front();
    EXPECT_TRUE(question.starts_with("Unter dem Namen '" + notesBase + "' liegen schon Dateien. Das Speichern "
                                     "ersetzt oder entfernt diese: "))
        << question;
    for (const auto& [name, bytes] : notes) EXPECT_NE(question.find(name), std::string::npos) << name;
    EXPECT_TRUE(FolderContents(folder) == before) << "a file changed";
    EXPECT_EQ(CurrentFile(), rig.Alpha);
  }

  // Yes: the project's parts replace them; the file under the journal's
  // name is no journal of the program's: neither carried out nor set aside.
  rig.UI().Clear();
  rig.UI().ScriptAnswers({TMsgResult::Yes});
  ASSERT_TRUE(rig.Commands.SaveAs()) << LastText(rig);
  EXPECT_EQ(Questions(rig).size(), 1u);
  EXPECT_EQ(CurrentFile(), notesBase + ".prd");
  for (const char* ext : {".ref", ".std", ".cat", ".ext", ".cst", ".ggr"}) {
    const std::string part = ReadWholeFile(notesBase + ext);
    EXPECT_NE(part, notes.at(std::string("notes") + ext)) << ext;
    EXPECT_TRUE(part.starts_with("Lirvo File: ")) << ext;
  }
  EXPECT_FALSE(fs::exists(notesBase + ".q6to")) << "the project holds no turnover caches";
  EXPECT_FALSE(fs::exists(notesBase + ".q6j"));
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find("notes.unfinished-save"), std::string::npos) << entry.path();
  for (const std::string& text : rig.UI().Texts())
    EXPECT_EQ(text.find("Speicherprotokoll"), std::string::npos) << text;
  // The project saved there opens whole and for writing.
  rig.UI().Clear();
  ASSERT_TRUE(rig.Commands.OpenProject(notesBase + ".prd", false));
  EXPECT_EQ(CurrentProject().Collection(TCollectionSlot::Processes)->Count(), processes);
  EXPECT_FALSE(ProjectSaveRefusal()) << ProjectSaveRefusal()->Text;
}

TEST(ProjectCommands, EveryFileOfTheNameIsNamedBeforeASaveAsAndNoKeepsIt) {
  struct TCase {
    const char* What;
    std::string Name;  ///< under the name "notes"
    bool Folder;
    bool Asked;
  };
  const TCase cases[] = {
      {"a backup copy", "notes.~prd", false, true},
      {"the backup copy of a part", "notes.~prz", false, true},
      {"a part in its old form", "notes.prc", false, true},
      {"the journal's name", "notes.q6j", false, true},
      {"a temporary file of a part", ".notes.prz.abc123", false, true},
      {"a folder of leftovers", "notes.unfinished-save", true, true},
      {"the products file spelled otherwise", "notes.PRD", false, true},
      {"a file of another kind", "notes.txt", false, false},
      {"a file of another name", "notesbook.prz", false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRig rig;
    const fs::path folder = rig.Folder.Path();
    if (c.Folder) {
      fs::create_directory(folder / c.Name);
      WriteFileAtomically(folder / c.Name / "notes.q6j", "the user's own journal");
    } else {
      WriteFileAtomically(folder / c.Name, "the user's own " + c.Name);
    }
    ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
    MarkProductsChanged();
    const std::map<std::string, std::string> before = FolderContents(folder);
    rig.SaveAnswer = QString::fromStdString((folder / "notes").string());
    rig.UI().Clear();
    rig.UI().ScriptAnswers({TMsgResult::No});
    EXPECT_EQ(rig.Commands.SaveAs(), !c.Asked);
    ASSERT_EQ(Questions(rig).size(), c.Asked ? 1u : 0u);
    if (!c.Asked) {
      EXPECT_EQ(ReadWholeFile(folder / c.Name), "the user's own " + c.Name);
      continue;
    }
    EXPECT_NE(Questions(rig).front().find(c.Name), std::string::npos) << Questions(rig).front();
    EXPECT_TRUE(FolderContents(folder) == before) << "a file changed";
  }
}

/// Alpha opened in the window (its backups made); "Speichern unter"
/// "alpha.PRD" names a products file of its own where the file system
/// tells case apart.
struct TOtherSpelling {
  fs::path Folder;
  std::string Base, Lower, Upper;
  std::map<std::string, std::string> Files;  ///< Alpha's files as opened, backups included
  explicit TOtherSpelling(TRig& rig)
      : Folder(rig.Folder.Path()), Base(fs::path(rig.Alpha).replace_extension().string()), Lower(Base + ".prd"),
        Upper(Base + ".PRD") {
    Q6().Settings().SetCreateBackup(true);
    EXPECT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
    Files = AlphaFiles(Folder);
    TellsCaseApart = !fs::exists(Upper);
  }
  /// As the folder was found: files written under the other spelling since do not change it.
  bool CaseToldApart() const { return TellsCaseApart; }
  bool TellsCaseApart = false;
  void OpenChanged(TRig& rig) const {
    EXPECT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
    MarkProductsChanged();
    rig.SaveAnswer = QString::fromStdString(Upper);
    rig.UI().Clear();
  }
};

/// `save` of Alpha as `saved` beside the other spelling `gone` (answered
/// `answers`), stopped or failing at each step (StopAtEveryStep), Alpha's
/// files put back to `before` and `openChanged` before each: before its
/// journal took its name the save changed nothing; after, the open of
/// `saved` completes it, and `gone`, which would name the saved parts with
/// its own products, goes with it.
void StopASaveBesideTheOtherSpellingAtEveryStep(TRig& rig, const TOtherSpelling& spelling,
                                                const std::map<std::string, std::string>& before,
                                                const std::function<void()>& openChanged,
                                                std::initializer_list<TMsgResult> answers,
                                                const std::function<bool()>& save, const std::string& saved,
                                                const std::string& gone) {
  const auto reset = [&] {
    ASSERT_TRUE(rig.Commands.OpenProject(rig.Beta, false));
    PutAlphaBack(spelling.Folder, before);
    openChanged();
  };
  const fs::path journal = spelling.Base + kSaveJournalExt;
  StopAtEveryStep(rig, reset, answers, save, [&](TStop, bool done) {
    EXPECT_FALSE(done);
    if (!fs::exists(journal) && fs::exists(gone)) {
      EXPECT_TRUE(AlphaFiles(spelling.Folder) == before) << "a file changed";
      return;
    }
    rig.UI().Clear();
    ASSERT_TRUE(rig.Commands.OpenProject(saved, false)) << LastText(rig);
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(fs::exists(gone)) << "two products files name the parts of one save";
    EXPECT_FALSE(ProjectSaveRefusal());
  });
}

TEST(ProjectCommands, SaveAsUnderANameDifferingOnlyInCaseLeavesNoProjectOfTwoSaves) {
  TRig rig;
  const TOtherSpelling spelling(rig);
  if (!spelling.CaseToldApart()) GTEST_SKIP() << "the file system does not tell case apart";
  // The other parts are those of "alpha.prd": the question names them and
  // "alpha.prd", and No leaves every file as it was.
  spelling.OpenChanged(rig);
  rig.UI().ScriptAnswers({TMsgResult::No});
  EXPECT_FALSE(rig.Commands.SaveAs());
  ASSERT_EQ(Questions(rig).size(), 1u);
  const std::string question = Questions(rig).front();
  for (const char* name : {"alpha.prd", "alpha.prz", "alpha.szn", "alpha.q6s", "alpha.~prd"})
    EXPECT_NE(question.find(name), std::string::npos) << name << ": " << question;
  EXPECT_TRUE(AlphaFiles(spelling.Folder) == spelling.Files) << "a file changed";
  EXPECT_FALSE(fs::exists(spelling.Upper));
  EXPECT_EQ(CurrentFile(), spelling.Lower);

  // Yes: the parts written are those of "alpha.PRD"; "alpha.prd", which would
  // name them with the products of the save before, is gone.
  rig.UI().ScriptAnswers({TMsgResult::Yes});
  ASSERT_TRUE(rig.Commands.SaveAs()) << LastText(rig);
  EXPECT_EQ(CurrentFile(), spelling.Upper);
  EXPECT_FALSE(fs::exists(spelling.Lower)) << "a products file of the save before names the new parts";
  ASSERT_TRUE(rig.Commands.OpenProject(spelling.Upper, false));
  EXPECT_FALSE(ProjectSaveRefusal());

  // "alpha.prd" put back beside it (a copy of the save before): the next
  // "Speichern" of "alpha.PRD" asks about it too, and No keeps it.
  WriteFileAtomically(spelling.Lower, spelling.Files.at("alpha.prd"));
  MarkProductsChanged();
  rig.UI().Clear();
  rig.UI().ScriptAnswers({TMsgResult::No});
  EXPECT_FALSE(rig.Commands.Save());
  ASSERT_EQ(Questions(rig).size(), 1u);
  EXPECT_NE(Questions(rig).front().find("alpha.prd"), std::string::npos) << Questions(rig).front();
  EXPECT_EQ(ReadWholeFile(spelling.Lower), spelling.Files.at("alpha.prd"));
  rig.UI().Clear();
  rig.UI().ScriptAnswers({TMsgResult::Yes});
  ASSERT_TRUE(rig.Commands.Save()) << LastText(rig);
  EXPECT_FALSE(fs::exists(spelling.Lower));
}

TEST(ProjectCommands, ASaveAsUnderANameDifferingOnlyInCaseStoppedOrFailingAtAnyStepLeavesOneProject) {
  TRig rig;
  const TOtherSpelling spelling(rig);
  if (!spelling.CaseToldApart()) GTEST_SKIP() << "the file system does not tell case apart";
  StopASaveBesideTheOtherSpellingAtEveryStep(
      rig, spelling, spelling.Files, [&] { spelling.OpenChanged(rig); }, {TMsgResult::Yes},
      [&rig] { return rig.Commands.SaveAs(); }, spelling.Upper, spelling.Lower);
}

/// The way back (Alpha's backup copy opened and saved over it) beside
/// "alpha.PRD", another project's products file, which would name the
/// restored parts with its own products.
struct TWayBackBesideAnotherSpelling : TOtherSpelling {
  std::string Backup = Base + ".~prd";
  std::map<std::string, std::string> Before;  ///< Alpha's files with "alpha.PRD"
  explicit TWayBackBesideAnotherSpelling(TRig& rig) : TOtherSpelling(rig) {
    WriteFileAtomically(Upper, ReadWholeFile(rig.Beta));
    Before = AlphaFiles(Folder);
  }
  void OpenChanged(TRig& rig) const {
    EXPECT_TRUE(rig.Commands.OpenProject(Backup, false));
    MarkProductsChanged();
    rig.UI().Clear();
  }
  std::string Question() const {
    return "Unter dem Namen '" + Base + "' liegen schon Dateien. Das Speichern ersetzt oder entfernt diese: "
           "alpha.PRD. Soll das Projekt trotzdem unter diesem Namen gespeichert werden ?";
  }
};

TEST(ProjectCommands, TheWayBackAsksAboutAProductsFileSpelledOtherwiseAndRemovesItOnlyOnYes) {
  TRig rig;
  const TWayBackBesideAnotherSpelling way(rig);
  if (!way.CaseToldApart()) GTEST_SKIP() << "the file system does not tell case apart";
  // No, and the safe answer without a script: the question names it, and
  // nothing is written or removed.
  for (const bool scripted : {true, false}) {
    SCOPED_TRACE(scripted ? "No" : "the safe answer");
    way.OpenChanged(rig);
    if (scripted) rig.UI().ScriptAnswers({TMsgResult::No});
    EXPECT_FALSE(rig.Commands.Save());
    ASSERT_EQ(Questions(rig).size(), 1u);
    EXPECT_EQ(Questions(rig).front(), way.Question());
    EXPECT_TRUE(AlphaFiles(way.Folder) == way.Before) << "a file changed";
  }
  // Yes, then OK to restoring the project: the project is back, and
  // "alpha.PRD" went with the save.
  way.OpenChanged(rig);
  rig.UI().ScriptAnswers({TMsgResult::Yes, TMsgResult::OK});
  ASSERT_TRUE(rig.Commands.Save()) << LastText(rig);
  ASSERT_EQ(Questions(rig).size(), 2u);
  EXPECT_EQ(Questions(rig).front(), way.Question());
  EXPECT_TRUE(Questions(rig).back().starts_with("Geöffnet ist die Sicherungskopie '" + way.Backup + "'"))
      << Questions(rig).back();
  EXPECT_FALSE(fs::exists(way.Upper)) << "a products file of another save names the restored parts";
  EXPECT_EQ(CurrentFile(), way.Lower);
  ASSERT_TRUE(rig.Commands.OpenProject(way.Lower, false));
  EXPECT_FALSE(ProjectSaveRefusal());
}

TEST(ProjectCommands, TheWayBackBesideAProductsFileSpelledOtherwiseStoppedOrFailingAtAnyStepLeavesOneProject) {
  TRig rig;
  const TWayBackBesideAnotherSpelling way(rig);
  if (!way.CaseToldApart()) GTEST_SKIP() << "the file system does not tell case apart";
  StopASaveBesideTheOtherSpellingAtEveryStep(
      rig, way, way.Before, [&] { way.OpenChanged(rig); }, {TMsgResult::Yes, TMsgResult::OK},
      [&rig] { return rig.Commands.Save(); }, way.Lower, way.Upper);
}

/// `a` and `b` are the same name but for the case of their letters.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

/// Alpha saved as "alpha.PRD" beside "alpha.prd" (Yes): its parts are the
/// save's, "alpha.~prd" and the other backup copies those of the open before.
struct TSavedAsOtherSpelling : TOtherSpelling {
  std::string Question;
  std::map<std::string, std::string> Saved;  ///< Alpha's files after the save
  explicit TSavedAsOtherSpelling(TRig& rig) : TOtherSpelling(rig) {
    if (!CaseToldApart()) return;
    Q6().Settings().SetUserName("Neuer Bearbeiter");  // every part's header differs from its backup copy
    OpenChanged(rig);
    rig.UI().ScriptAnswers({TMsgResult::Yes});
    EXPECT_TRUE(rig.Commands.SaveAs()) << LastText(rig);
    EXPECT_EQ(Questions(rig).size(), 1u);
    if (!Questions(rig).empty()) Question = Questions(rig).front();
    Saved = AlphaFiles(Folder);
  }
  /// Each products backup there ("alpha.~prd", "alpha.~PRD") names backup
  /// copies of its own save only: of the parts as saved before, or as they are.
  void ExpectNoBackupSetOfTwoSaves() const {
    const std::map<std::string, std::string> now = AlphaFiles(Folder);
    for (const auto& [products, ofTheSaveBefore] : {std::pair{"alpha.~prd", true}, std::pair{"alpha.~PRD", false}}) {
      if (!now.contains(products)) continue;
      for (const auto& [name, bytes] : now) {
        if (!name.starts_with("alpha.~") || (name != products && EqualsIgnoringCase(name, products))) continue;
        // "alpha.~prz" is the copy of "alpha.prz".
        const std::string part = "alpha." + name.substr(std::string("alpha.~").size());
        const std::string expected = ofTheSaveBefore ? Files.at(name) : now.at(part);
        EXPECT_TRUE(bytes == expected) << products << " names " << name << ", a copy of another save";
      }
    }
  }
};

TEST(ProjectCommands, AfterASaveAsUnderANameDifferingOnlyInCaseTheNextOpenBacksUpOneSaveAndSaysSoBefore) {
  TRig rig;
  const TSavedAsOtherSpelling saved(rig);
  if (!saved.CaseToldApart()) GTEST_SKIP() << "the file system does not tell case apart";
  // The question said what the next open does to the backup copies left, "alpha.~prd" among them.
  const std::string kept = "Sicherungskopien unter ihnen ersetzt oder entfernt das nächste Öffnen: ";
  ASSERT_NE(saved.Question.find(kept), std::string::npos) << saved.Question;
  EXPECT_NE(saved.Question.find("alpha.~prd", saved.Question.find(kept)), std::string::npos) << saved.Question;
  // Until then the backup copies are those of the open before, whole.
  saved.ExpectNoBackupSetOfTwoSaves();
  // The next open backs up "alpha.PRD" and its parts, and the products
  // backup of the save before, which would name them, goes.
  ASSERT_TRUE(rig.Commands.OpenProject(saved.Upper, false)) << LastText(rig);
  EXPECT_FALSE(fs::exists(saved.Base + ".~prd")) << "the products of the save before name the new backups";
  ASSERT_TRUE(fs::exists(saved.Base + ".~PRD"));
  saved.ExpectNoBackupSetOfTwoSaves();
  EXPECT_FALSE(BackupIsDue(saved.Upper));
}

TEST(ProjectCommands, TheBackupsOfANameDifferingOnlyInCaseStoppedOrFailingAtAnyStepPairNoTwoSaves) {
  TRig rig;
  const TSavedAsOtherSpelling saved(rig);
  if (!saved.CaseToldApart()) GTEST_SKIP() << "the file system does not tell case apart";
  const auto reset = [&] {
    ASSERT_TRUE(rig.Commands.OpenProject(rig.Beta, false));
    PutAlphaBack(saved.Folder, saved.Saved);
    rig.UI().Clear();
  };
  StopAtEveryStep(rig, reset, {}, [&] { return rig.Commands.OpenProject(saved.Upper, false); },
                  [&](TStop how, bool opened) {
                    // Backup copies that fail are said; the project opens all the same.
                    EXPECT_EQ(opened, how == TStop::Fail);
                    if (how == TStop::Fail) {
                      EXPECT_TRUE(SaidWith(rig, "Die Sicherungskopien des Projekts '" + saved.Base +
                                                    "' wurden nicht vollständig angelegt",
                                           {"No space left on device"}))
                          << LastText(rig);
                    }
                    saved.ExpectNoBackupSetOfTwoSaves();
                    // The next open makes the set whole, the products of the save before gone.
                    EXPECT_TRUE(BackupIsDue(saved.Upper));
                    ASSERT_TRUE(rig.Commands.OpenProject(saved.Upper, false)) << LastText(rig);
                    EXPECT_FALSE(fs::exists(saved.Base + ".~prd"));
                    ASSERT_TRUE(fs::exists(saved.Base + ".~PRD"));
                    saved.ExpectNoBackupSetOfTwoSaves();
                  });
}

// ---- View state, exit, append ----------------------------------------------------------------

TEST(ProjectCommands, TheViewStateFollowsTheProject) {
  TRig rig;
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
  EXPECT_EQ(ProjectStore().XMLFileName(), fs::path(rig.Alpha).replace_extension(".xml"));
  ProjectStore().SetFilterWord(kSection, "Kohle");

  // A load that fails keeps the project and its view state.
  EXPECT_FALSE(rig.Commands.OpenProject((rig.Folder.Path() / "none.prd").string(), false));
  EXPECT_EQ(ProjectStore().GetFilterWord(kSection), "Kohle");

  ASSERT_TRUE(rig.Commands.OpenProject(rig.Beta, false));
  EXPECT_TRUE(fs::exists(fs::path(rig.Alpha).replace_extension(".xml")));
  EXPECT_EQ(ProjectStore().GetFilterWord(kSection), "");
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
  EXPECT_EQ(ProjectStore().GetFilterWord(kSection), "Kohle");
  // Opened again without a change: the file is not written again.
  EXPECT_FALSE(fs::exists(fs::path(rig.Beta).replace_extension(".xml")));

  // The bundled project keeps its view state in memory only.
  ASSERT_TRUE(rig.Commands.OpenProject(BundledProject().string(), false));
  ProjectStore().SetFilterWord(kSection, "Gas");
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
  EXPECT_FALSE(fs::exists(fs::path(BundledProject()).replace_extension(".xml")));
}

TEST(ProjectCommands, ExitClosesTheWindowsThenWritesTheViewState) {
  TRig rig;
  ASSERT_TRUE(rig.Commands.OpenProject(rig.Alpha, false));
  ProjectStore().SetFilterWord(kSection, "Kohle");
  const fs::path xml = fs::path(rig.Alpha).replace_extension(".xml");
  rig.Refuse = true;
  EXPECT_FALSE(rig.Commands.PrepareExit());
  EXPECT_FALSE(fs::exists(xml));
  rig.Refuse = false;
  EXPECT_TRUE(rig.Commands.PrepareExit());
  EXPECT_TRUE(fs::exists(xml));

  MarkProductsChanged();
  rig.UI().ScriptAnswers({TMsgResult::Cancel, TMsgResult::No});
  EXPECT_FALSE(rig.Commands.QueryClose());
  EXPECT_TRUE(rig.Commands.QueryClose());
}

TEST(ProjectCommands, AppendingAsksNothingAndLeavesTheWindowsOpen) {
  TRig rig;
  rig.StartChanged();
  rig.OpenAnswer = QString::fromStdString(rig.Beta);
  EXPECT_TRUE(rig.Commands.Append());
  EXPECT_EQ(rig.OpenAsked, 1);
  EXPECT_EQ(rig.Questions(), 0);
  EXPECT_EQ(rig.Closes, 0);
  EXPECT_EQ(CurrentFile(), rig.Alpha);
  EXPECT_TRUE(rig.OpenFilterSeen.contains("*.prd *.PRD"));
}

}  // namespace
}  // namespace lirvo
