// The child-window base: minimum size, capability flags, the messages of the
// edit commands a window does not support, and printing the window's image.
#include "ui/framework/windows/child_window.h"

#include "core/context.h"
#include "core/ui_services.h"
#include "ui/framework/reports/printing.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QPrinter>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <string>

namespace lirvo {
namespace {

using windowtest::TWindowTestBed;

/// A window whose minimum is 300 × 200.
class TLargeMinimum : public TQ6Window {
 public:
  int GetMinWidth() const override { return 300; }
  int GetMinHeight() const override { return 200; }
};

TEST(ChildWindow, IsWidenedToItsMinimumAtCreationAndAfterResize) {
  TWindowTestBed bed;
  struct TCase {
    QSize Start;
    QSize Expected;
  };
  const TCase cases[] = {
      {{100, 80}, {300, 200}},   // both too small
      {{400, 80}, {400, 200}},   // only too low
      {{120, 500}, {300, 500}},  // only too narrow
      {{640, 480}, {640, 480}},  // larger: keeps its size
  };
  for (const TCase& c : cases) {
    auto* window = new TLargeMinimum;
    window->resize(c.Start);
    ShowChildWindow(window);
    EXPECT_EQ(window->size(), c.Expected) << c.Start.width() << "x" << c.Start.height();
    // Made smaller afterwards (by the user or a layout), it stays at its minimum.
    window->resize(10, 10);
    EXPECT_EQ(window->size(), QSize(300, 200));
    window->parentWidget()->resize(20, 20);
    EXPECT_GE(window->width(), 300);
    EXPECT_GE(window->height(), 200);
  }
  // The base's own minimum is 50 × 50 (the frame's title bar may ask for
  // more width).
  auto* plain = new TQ6Window;
  plain->resize(10, 10);
  ShowChildWindow(plain);
  EXPECT_EQ(plain->height(), 50);
  EXPECT_GE(plain->width(), 50);
  // Outside an MDI area the window keeps its own frame.
  TQ6Window top;
  top.resize(10, 10);
  top.show();
  EXPECT_EQ(top.size(), QSize(50, 50));
  top.resize(70, 20);
  EXPECT_EQ(top.size(), QSize(70, 50));
}

/// A window that overrides only the copy and delete flags.
class TFlagWindow : public TQ6Window {
 public:
  TFlagWindow(bool copy, bool del) : FCopy(copy), FDelete(del) {}

 protected:
  bool GetCanCopy() const override { return FCopy; }
  bool GetCanDelete() const override { return FDelete; }

 private:
  bool FCopy, FDelete;
};

TEST(ChildWindow, CanCutNeedsCopyAndDeleteOfTheDescendant) {
  struct TCase {
    bool Copy, Delete, Cut;
  };
  for (const TCase c : {TCase{false, false, false}, TCase{true, false, false}, TCase{false, true, false},
                        TCase{true, true, true}}) {
    TFlagWindow window(c.Copy, c.Delete);
    EXPECT_EQ(window.CanCut(), c.Cut) << c.Copy << c.Delete;
    EXPECT_EQ(window.CanCopy(), c.Copy);
    EXPECT_EQ(window.CanDelete(), c.Delete);
    // The other flags stay off.
    EXPECT_FALSE(window.CanNew() || window.CanPaste() || window.CanRename() || window.CanSearch() ||
                 window.CanUndo() || window.CanWrite());
  }
}

TEST(ChildWindow, EditCommandsItDoesNotSupportSaySoAndChangeNothing) {
  TScopedContext context;
  const struct {
    void (TQ6Window::*Command)();
    const char* Message;
  } cases[] = {
      {&TQ6Window::EditCopy, "Hier kann nichts kopiert werden."},
      {&TQ6Window::EditCut, "Hier kann nichts ausgeschnitten werden."},
      {&TQ6Window::EditDelete, "Hier kann nichts gelöscht werden."},
      {&TQ6Window::EditNew, "Hier kann kein neues Objekt eingefügt werden"},
      {&TQ6Window::EditPaste, "Hier kann nichts eingefügt werden."},
      {&TQ6Window::EditRename, "Hier kann nichts umbenannt werden."},
      {&TQ6Window::EditUndo, "Kann letzte Aktion nicht rückgängig machen."},
  };
  for (const auto& c : cases) {
    THeadlessUI ui;
    TScopedUserInterface installed(ui);
    TQ6Window window;
    window.setWindowTitle(QStringLiteral("Liste"));
    (window.*c.Command)();
    ASSERT_EQ(ui.Texts().size(), 1u) << c.Message;
    EXPECT_EQ(ui.Texts()[0], c.Message);
    EXPECT_FALSE(ui.Records()[0].question);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Liste"));
  }
}

/// Prints into a PDF file of a temporary folder instead of asking for a printer.
class TPdfPrinter {
 public:
  TPdfPrinter()
      : File(Folder.filePath(QStringLiteral("fenster.pdf")).toStdString()),
        FPrevious(SetPrinterChooser([this](QPrinter& printer, int, int, TPrintAnswer&) {
          ++Chosen;
          printer.setOutputFormat(QPrinter::PdfFormat);
          printer.setOutputFileName(QString::fromStdString(File));
          return true;
        })) {}
  ~TPdfPrinter() { SetPrinterChooser(FPrevious); }
  TPdfPrinter(const TPdfPrinter&) = delete;
  TPdfPrinter& operator=(const TPdfPrinter&) = delete;

  QTemporaryDir Folder;
  std::string File;
  int Chosen = 0;

 private:
  TPrinterChooser FPrevious;
};

TEST(ChildWindow, PrintsItsImageOnlyWhenTheAnswerIsYes) {
  TWindowTestBed bed;
  TPdfPrinter pdf;
  auto* window = new TQ6Window;
  window->resize(200, 120);
  ShowChildWindow(window);

  bed.UI.Log.ScriptAnswers({TMsgResult::No});
  window->PrintObject();
  EXPECT_EQ(bed.UI.Texts().back(), "Soll das Fenster als Grafik gedruckt werden ?");
  EXPECT_EQ(pdf.Chosen, 0);
  EXPECT_FALSE(std::filesystem::exists(pdf.File));

  bed.UI.Log.ScriptAnswers({TMsgResult::Yes});
  window->PrintObject();
  EXPECT_EQ(pdf.Chosen, 1);
  ASSERT_TRUE(std::filesystem::exists(pdf.File));
  EXPECT_GT(std::filesystem::file_size(pdf.File), 0u);
}

TEST(ChildWindow, ClosingForcedOrAllowedLeavesTheListOfChildWindows) {
  TWindowTestBed bed;
  auto* window = new TQ6Window;
  ShowChildWindow(window);
  int closings = 0;
  QObject::connect(window, &TQ6Window::Closing, [&closings] { ++closings; });
  ASSERT_EQ(bed.OpenWindows(), 1);
  window->CloseWithoutAsking();
  EXPECT_TRUE(window->IsClosing());
  EXPECT_EQ(closings, 1);
  // Gone from the list at once, though Qt deletes it later.
  EXPECT_EQ(bed.OpenWindows(), 0);
  windowtest::FlushDeletes();
  EXPECT_TRUE(bed.Area.subWindowList().isEmpty());
}

}  // namespace
}  // namespace lirvo
