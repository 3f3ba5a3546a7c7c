// The chain window on the bundled project: the hard-coal blend plant's chain
// laid out around the window's middle, the mark and status line following
// the mouse, clicks walking up the chain and "Zurück" walking back, and the
// picture written as SVG, printed to PDF and copied.
#include "ui/views/chain/chain_graphic.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/ui_services.h"
#include "processes/chain_drawing.h"
#include "processes/pipeline.h"
#include "processes/process.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "ui/framework/controls/drag_object.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/reports/printing.h"
#include "ui_framework/shell_test_support.h"
#include "temp_folder.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMimeData>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QTest>

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {
namespace {

using shelltest::TStartedShell;

constexpr const char* kPlant = "Steinkohle-Kraftwerk Mischkohle";

class ChainGraphicOnBundledProject : public ::testing::Test {
 protected:
  ChainGraphicOnBundledProject() : Shell("de_DE.UTF-8", {shelltest::BundledProject().string()}) {
    Shell.Tick();
    // Shown, so that a resize reaches the picture at once.
    Shell.Form->resize(1200, 900);
    Shell.Form->show();
  }
  ~ChainGraphicOnBundledProject() override { Shell.Form->CloseAllChildWindows(); }

  TProzess& Process(const std::string& name) {
    TLirvoCollection& processes = *ProjectCollection(TCollectionSlot::Processes);
    for (int i = 0; i < processes.Count(); ++i)
      if (processes.Object(i)->GetName() == name) return *AsProzess(processes.Object(i));
    throw std::runtime_error("no process " + name);
  }
  /// A chain window of `name`'s process, shown in the main window at `size`.
  TFormTree& Open(const std::string& name, QSize size = {700, 520}) {
    TFormTree* window = ShowChainGraphic(Process(name).GetGUID());
    if (!window) throw std::runtime_error("no chain window");
    Resize(*window, size);
    return *window;
  }
  /// Resizes the window and its MDI frame.
  static void Resize(TFormTree& window, QSize size) {
    window.parentWidget()->resize(size + QSize(16, 40));
    window.resize(size);
  }
  /// The index of the label named `name` in the window's picture; -1 when none.
  static int LabelOf(const TFormTree& window, const std::string& name) {
    const auto& spots = window.View().Layout().Spots();
    for (std::size_t i = 0; i < spots.size(); ++i)
      if (spots[i].Kind == TChainSpotKind::Process && spots[i].Text == QString::fromStdString(name))
        return static_cast<int>(i);
    return -1;
  }
  std::string RootName(const TFormTree& window) { return window.RootProc() ? window.RootProc()->GetName() : ""; }
  void ClickLabel(TFormTree& window, const std::string& name) {
    const int index = LabelOf(window, name);
    ASSERT_GE(index, 0) << name << " not in the chain of " << RootName(window);
    const TChainView& view = window.View();
    QTest::mouseClick(&window.View(), Qt::LeftButton, {}, view.ViewPoint(view.Layout().Spots()[index].Centre()));
  }

  TStartedShell Shell;
};

/// The picture, as the view shows it, lies inside the view, centred, and
/// takes its whole width or height (short of the margins); its labels are
/// shown at least at their own size, or the picture at its most scale.
void ExpectTheChainFillsTheView(const TChainView& view) {
  const QRectF shown = view.ToView().mapRect(QRectF(view.Layout().Bounds()));
  const QRectF room(0, 0, view.width(), view.height());
  EXPECT_TRUE(room.contains(shown)) << "shown " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                    << shown.height() << " in " << view.width() << "x" << view.height();
  const double scale = view.ToView().m11();
  EXPECT_GE(scale, 1.0);
  const bool fillsWidth = shown.width() >= view.width() - 2 * 8 - 1;
  const bool fillsHeight = shown.height() >= view.height() - kGlyphSize - 2 * 8 - 1;
  EXPECT_TRUE(fillsWidth || fillsHeight || scale >= kMostChainScale - 1e-9)
      << "the picture of " << shown.width() << "x" << shown.height() << " leaves the view of " << view.width() << "x"
      << view.height() << " empty around it at scale " << scale;
  EXPECT_NEAR(shown.center().x(), view.width() / 2.0, 1.5);
}

TEST_F(ChainGraphicOnBundledProject, LaysTheRootOutAtTheMiddleFortyPixelsAboveTheBottom) {
  TFormTree& window = Open(kPlant);
  EXPECT_EQ(window.windowTitle().toStdString(), std::string("Prozesskette '") + kPlant + "'");
  const TChainView& view = window.View();
  const auto& spots = view.Layout().Spots();
  ASSERT_FALSE(spots.empty());
  const TChainSpot& root = spots.front();
  EXPECT_EQ(root.Text.toStdString(), kPlant);
  EXPECT_TRUE(root.IsProcess);
  // The label is centred on the middle and starts two pixels below the base line.
  EXPECT_LE(std::abs((root.X1 + root.X2) - view.width()), 1);
  EXPECT_EQ(root.Y1, view.height() - 40 + 2);
  // The blend, the Ruhr mine, the rail transport of the Colombian coal, the
  // deposit and the grid that powers the Ruhr mine.
  for (const char* name : {"Steinkohle-Mischung", "Steinkohle-Bergbau", "Kohle-Bahntransport Rotterdam–Kraftwerk",
                           "Steinkohle-Lagerstätte", "Stromnetz"})
    EXPECT_GE(LabelOf(window, name), 0) << name;
  // The electricity line leaves the plant in the colour of immaterial carriers.
  ASSERT_GE(spots.size(), 2U);
  EXPECT_EQ(spots[1].Kind, TChainSpotKind::Product);
  EXPECT_EQ(spots[1].Line, TChainLineKind::ImmaterialCarrier);
  ExpectTheChainFillsTheView(view);

  // A larger window lays the chain out anew around its new middle.
  const int widthBefore = view.width();
  Resize(window, {900, 600});
  ASSERT_GT(view.width(), widthBefore);
  const TChainSpot& moved = view.Layout().Spots().front();
  EXPECT_LE(std::abs((moved.X1 + moved.X2) - view.width()), 1);
  EXPECT_EQ(moved.Y1, view.height() - 40 + 2);
  ExpectTheChainFillsTheView(view);
  QDir().mkpath(LIRVO_SCREENSHOT_DIR);
  Resize(window, {640, 240});
  window.grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/chain_graphic.png");
  // A deep chain with loops: the grid, its mix, the plants and the grid again.
  TFormTree& grid = Open("Stromnetz", {900, 600});
  grid.grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/chain_graphic_grid.png");
}

/// A new process of kind T named `name`, added to the project's processes.
template <typename T>
T& AddProcess(const std::string& name) {
  auto process = std::make_unique<T>();
  process->FinishCreation();
  process->CreateGUID();
  process->SetDomName(name);
  process->SetEngName(name);
  return static_cast<T&>(ProjectCollection(TCollectionSlot::Processes)->AddObject(std::move(process)));
}

// The refinery's crude comes by pipeline, driven by the electricity mix as
// its compressor, from a road transport whose truck stands beside it; both
// stand one row (15 points) above their transport, 100 to the right.
TEST_F(ChainGraphicOnBundledProject, AVehicleAndACompressorStandBesideTheirTransports) {
  constexpr const char* kTruck = "Lkw <40 t> & Hänger";
  auto& pipeline = dynamic_cast<TPipeline&>(Process("Rohöl-Pipeline"));
  TProzess& field = Process("Erdöl-Förderung");
  pipeline.SetMotor(&Process("Strommix"));
  auto& truck = AddProcess<TGueterVerkehr>(kTruck);
  auto& road = AddProcess<TMatTransport>("Rohöl-Lkw");
  road.SetErzeugnis(pipeline.GetInputProduct());
  road.SetInputProcess(&field);
  road.SetEntfernung(80);
  road.SetMotor(&truck);
  pipeline.SetInputProcess(&road);

  TChainDrawing drawing;
  TSetTreeIterate all;
  all.set();
  Process("Raffinerie").FillTree(drawing, 300, 400, TQ6Align::xalNone, all);
  auto at = [&drawing](const std::string& name) -> const TChainHotSpot& {
    for (const TChainHotSpot& spot : drawing.HotSpots())
      if (spot.Kind == TChainSpotKind::Process && spot.Text == name) return spot;
    throw std::runtime_error("no box " + name);
  };
  for (const auto& [driver, transport] : {std::pair<std::string, std::string>{"Strommix", "Rohöl-Pipeline"},
                                          std::pair<std::string, std::string>{kTruck, "Rohöl-Lkw"}}) {
    SCOPED_TRACE(driver);
    EXPECT_EQ(at(driver).X, at(transport).X + 100);
    EXPECT_EQ(at(driver).Y, at(transport).Y - 15);
    EXPECT_EQ(at(driver).Align, TQ6Align::xalLeft);
  }

  TFormTree& window = Open("Raffinerie", {760, 420});
  for (const char* name : {kTruck, "Rohöl-Lkw", "Strommix", "Rohöl-Pipeline", "Erdöl-Förderung"})
    EXPECT_GE(LabelOf(window, name), 0) << name;
  ExpectTheChainFillsTheView(window.View());
  QDir().mkpath(LIRVO_SCREENSHOT_DIR);
  EXPECT_TRUE(window.grab().save(QString(LIRVO_SCREENSHOT_DIR) + "/chain_graphic_vehicle_compressor.png"));
}

TEST_F(ChainGraphicOnBundledProject, TheMarkAndTheStatusLineFollowTheMouse) {
  TFormTree& window = Open(kPlant);
  TChainView& view = window.View();
  const int blend = LabelOf(window, "Steinkohle-Mischung");
  ASSERT_GE(blend, 0);
  QTest::mouseMove(&view, view.ViewPoint(view.Layout().Spots()[blend].Centre()));
  EXPECT_EQ(view.HotSpotIndex(), blend);
  EXPECT_EQ(Shell.Form->StatusPanelText(3).toStdString(), "Steinkohle-Mischung");
  // "Bearbeiten" is offered for the object under the mouse only.
  const QPoint blendCentre = view.ViewPoint(view.Layout().Spots()[blend].Centre());
  QContextMenuEvent onBlend(QContextMenuEvent::Mouse, blendCentre, view.mapToGlobal(blendCentre));
  QCoreApplication::sendEvent(&view, &onBlend);
  EXPECT_TRUE(window.PopupMenu()->findChild<QAction*>("MnuEdit")->isEnabled());
  EXPECT_FALSE(window.PopupMenu()->findChild<QAction*>("MnuBack")->isEnabled());
  window.PopupMenu()->hide();

  // A drag from the element carries its object; from nowhere nothing.
  const std::unique_ptr<QMimeData> dragged = view.DragDataAt(blendCentre);
  ASSERT_NE(dragged, nullptr);
  const std::optional<TQ6DragObject> payload = TQ6DragObject::FromMimeData(*dragged);
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(payload->ObjectName(), "Steinkohle-Mischung");
  EXPECT_EQ(view.DragDataAt(QPoint(2, 2)), nullptr);

  // Off every element: no mark, no name.
  QTest::mouseMove(&view, QPoint(2, 2));
  EXPECT_EQ(view.HotSpotIndex(), -1);
  EXPECT_EQ(view.HotSpot(), nullptr);
  EXPECT_EQ(Shell.Form->StatusPanelText(3).toStdString().find("Steinkohle"), std::string::npos);
  QContextMenuEvent offAll(QContextMenuEvent::Mouse, QPoint(2, 2), view.mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(&view, &offAll);
  EXPECT_FALSE(window.PopupMenu()->findChild<QAction*>("MnuEdit")->isEnabled());
  window.PopupMenu()->hide();
}

TEST_F(ChainGraphicOnBundledProject, ThreeClicksUpTheChainAndThreeTimesBackThenTheFirstWindowIsSaid) {
  TFormTree& window = Open(kPlant);
  EXPECT_FALSE(window.CanUndo());
  const std::size_t said = Shell.UI().Texts().size();
  // The blend feeds the plant, the Ruhr mine the blend, the grid the mine.
  const std::vector<std::string> path = {kPlant, "Steinkohle-Mischung", "Steinkohle-Bergbau", "Stromnetz"};
  for (std::size_t step = 1; step < path.size(); ++step) {
    ClickLabel(window, path[step]);
    EXPECT_EQ(RootName(window), path[step]);
    EXPECT_EQ(window.History().size(), step);
    EXPECT_EQ(window.windowTitle().toStdString(), "Prozesskette '" + path[step] + "'");
    // The new chain is laid out for the new root.
    EXPECT_EQ(window.View().Layout().Spots().front().Text.toStdString(), path[step]);
  }
  // A click on a line or on the root itself goes nowhere.
  const auto& spots = window.View().Layout().Spots();
  QTest::mouseClick(&window.View(), Qt::LeftButton, {}, window.View().ViewPoint(spots.front().Centre()));
  EXPECT_EQ(window.History().size(), 3U);
  EXPECT_TRUE(window.CanUndo());

  for (std::size_t step = path.size() - 1; step-- > 0;) {
    window.EditUndo();
    EXPECT_EQ(RootName(window), path[step]);
    EXPECT_EQ(window.History().size(), step);
  }
  EXPECT_FALSE(window.CanUndo());
  EXPECT_EQ(Shell.UI().Texts().size(), said);
  window.EditUndo();
  ASSERT_EQ(Shell.UI().Texts().size(), said + 1);
  EXPECT_EQ(Shell.UI().Texts().back(), "Dieses ist das erste Fenster");
  EXPECT_EQ(RootName(window), kPlant);
}

TEST_F(ChainGraphicOnBundledProject, TheWrittenPictureIsAnSvgFileHoldingTheRootLabelAtTheMiddle) {
  TFormTree& window = Open(kPlant);
  const test::TTempFolder folder;
  std::vector<QString> proposals;
  const TChainFileChooser before = SetChainFileChooser([&](QWidget*, const QString& proposal) {
    proposals.push_back(proposal);
    return std::optional(folder.Path() / "kette");  // without an extension
  });
  window.WriteFile();
  SetChainFileChooser(before);
  ASSERT_EQ(proposals.size(), 1U);
  // The process's name made safe for a file name.
  EXPECT_EQ(proposals.front().toStdString(), "Steinkohle_Kraftwerk_Mischkohle.svg");
  const std::filesystem::path file = folder.Path() / "kette.svg";
  ASSERT_TRUE(std::filesystem::exists(file));

  pugi::xml_document svg;
  ASSERT_TRUE(svg.load_file(file.c_str())) << file;
  const pugi::xml_node root = svg.child("svg");
  ASSERT_TRUE(root);
  EXPECT_EQ(std::string(root.attribute("viewBox").value()), "0 0 1000 1000");
  EXPECT_EQ(std::string(root.child_value("title")), std::string("Prozesskette '") + kPlant + "'");
  // The root label: the first text, centred on x = 500 (within half its width).
  std::vector<pugi::xml_node> texts;
  for (const pugi::xpath_node& found : svg.select_nodes("//text")) texts.push_back(found.node());
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(std::string(texts.front().child_value()), kPlant);
  const double left = texts.front().attribute("x").as_double();
  EXPECT_LT(left, 500);
  EXPECT_GT(left, 500 - 200);
  const auto named = [&](const char* name) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const pugi::xml_node& t) { return t.child_value() == std::string(name); });
  };
  EXPECT_TRUE(named("Steinkohle-Mischung"));
  EXPECT_TRUE(named("Steinkohle-Lagerstätte"));

  // Cancel writes nothing.
  std::filesystem::remove(file);
  SetChainFileChooser([](QWidget*, const QString&) { return std::optional<std::filesystem::path>(); });
  window.WriteFile();
  SetChainFileChooser(before);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ChainGraphicOnBundledProject, PrintsToAPdfFileAndCopiesAsImageAndSvg) {
  TFormTree& window = Open(kPlant);
  const test::TTempFolder folder;
  const std::filesystem::path pdf = folder.Path() / "kette.pdf";
  const TPrinterChooser before = SetPrinterChooser([&](QPrinter& printer, int, int, TPrintAnswer&) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    return true;
  });
  window.PrintObject();
  SetPrinterChooser(before);
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");

  window.EditCopy();
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  ASSERT_TRUE(copied->hasImage());
  const QImage image = qvariant_cast<QImage>(copied->imageData());
  // Just the chain and its margin: narrower than the 1000 pixels of the file.
  EXPECT_GT(image.width(), 100);
  EXPECT_LT(image.width(), 1000);
  EXPECT_TRUE(copied->data("image/svg+xml").contains(kPlant));
}

TEST_F(ChainGraphicOnBundledProject, OpensNothingForAGuidOfNoProcessAndClosesWithAProjectWithoutItsProcess) {
  EXPECT_EQ(ShowChainGraphic(TGUID{}), nullptr);
  TLirvoObject* product = ProjectCollection(TCollectionSlot::Products)->Object(0);
  EXPECT_EQ(ShowChainGraphic(product->GetGUID()), nullptr);

  TFormTree& window = Open(kPlant);
  QPointer<TFormTree> guard(&window);
  window.ProjectReplaced();  // the same project: the chain stays
  EXPECT_FALSE(window.IsClosing());
  EXPECT_EQ(RootName(window), kPlant);
  const TScopedProjectCollection without(TCollectionSlot::Processes, nullptr);
  window.ProjectReplaced();
  EXPECT_TRUE(window.IsClosing());
}

}  // namespace
}  // namespace lirvo
