// Helpers of the process dialog tests: the bundled project opened in a
// started program with the Qt user interface installed over it (messages to a
// record), its processes found by name, processes of kinds it lacks added,
// and a call that shows a dialog run with actions on that dialog.
#ifndef TESTS_UI_EDITORS_PROCESS_DIALOG_TEST_SUPPORT_H
#define TESTS_UI_EDITORS_PROCESS_DIALOG_TEST_SUPPORT_H

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "processes/process.h"
#include "processes/process_factory.h"
#include "ui/editors/editor_windows.h"
#include "ui_framework/screenshot.h"
#include "ui_framework/dialog_test_support.h"
#include "ui_framework/shell_test_support.h"
#include "ui_framework/window_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace lirvo::dialogtest {

/// The recording Qt interface that also counts the change notices per object.
class TCountingQtUI : public windowtest::TRecordingQtUI {
 public:
  void ObjectChanged(const TLirvoRootObject& object) override {
    Notices.push_back(object.GetGUID());
    TRecordingQtUI::ObjectChanged(object);
  }
  int NoticesOf(const TLirvoRootObject& object) const {
    return static_cast<int>(std::count(Notices.begin(), Notices.end(), object.GetGUID()));
  }
  /// The GUIDs of the changed objects, one per notice.
  std::vector<TGUID> Notices;
};

/// Opens the editor of `object` through the model's road (its Edit) and
/// returns it as a `W`; throws when no editor of that class opened.
template <class W>
W& OpenEditorOf(TLirvoObject& object) {
  object.Edit();
  auto* window = dynamic_cast<W*>(Q6().UI().FindEditor(object.GetGUID()));
  if (!window) throw std::runtime_error("no editor of the expected class for " + object.DomName());
  return *window;
}

/// The counting interface with scripted process and product choices: each
/// process choice is kept as it was asked.
class TScriptedChoiceUI : public TCountingQtUI {
 public:
  TChoiceResult SelectProcess(TProcessChoice& choice) override {
    Asked.push_back(choice);
    ++ProcessChoices;
    return OnSelectProcess ? OnSelectProcess(choice) : TChoiceResult::Cancel;
  }
  bool SelectProduct(const TProductFilter& filter, const std::string& /*caption*/, TLirvoObject*& product) override {
    if (!OnSelectProduct) return false;
    product = OnSelectProduct();
    return product && (!filter || filter(*product));
  }
  std::function<TChoiceResult(TProcessChoice&)> OnSelectProcess;
  std::function<TLirvoObject*()> OnSelectProduct;
  std::vector<TProcessChoice> Asked;
  int ProcessChoices = 0;
};

class ProcessDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Shell.Failure);
    ASSERT_TRUE(Shell.Form->OpenProject(shelltest::BundledProject().string()));
    Processes = Q6().ProjectCollections.Get(TCollectionSlot::Processes);
    Products = Q6().ProjectCollections.Get(TCollectionSlot::Products);
    ASSERT_NE(Processes, nullptr);
    ASSERT_NE(Products, nullptr);
    RegisterEditorWindows();
    Installed.emplace(UI);
  }
  void TearDown() override {
    Installed.reset();
    Shell.Form->CloseAllChildWindows();
    windowtest::FlushDeletes();
  }

  /// The process of class T named `domName` in the bundled project.
  template <class T>
  T& Process(const std::string& domName) const {
    for (int i = 0; i < Processes->Count(); ++i)
      if (auto* process = dynamic_cast<T*>(Processes->GetObject(i)); process && process->DomName() == domName)
        return *process;
    throw std::runtime_error("no process " + domName);
  }
  /// The product named `domName`.
  template <class T>
  T& Product(const std::string& domName) const {
    for (int i = 0; i < Products->Count(); ++i)
      if (auto* product = dynamic_cast<T*>(Products->GetObject(i)); product && product->DomName() == domName)
        return *product;
    throw std::runtime_error("no product " + domName);
  }
  /// A new process of the new-process dialog's `kind`, added to the project.
  template <class T>
  T& AddProcess(TNewProcessKind kind, const std::string& name) {
    std::unique_ptr<TProzess> made = CreateNewProcess(static_cast<int>(kind), name, name, 0);
    auto& added = Processes->AddObject(std::move(made));
    return dynamic_cast<T&>(added);
  }

  /// Arms `act` for the dialog of class D that `call` shows, then makes the call.
  template <class D>
  void WithDialog(const std::function<void()>& call, std::function<void(D&)> act) {
    bool ran = false;
    UI.Notices.clear();  // only the dialog's notices count
    OnNextDialog<D>([&ran, act = std::move(act)](D& dialog) {
      ran = true;
      act(dialog);
      if (dialog.isVisible()) dialog.reject();  // a refused OK leaves it open
    });
    call();
    EXPECT_TRUE(ran) << "no dialog opened";
  }

  /// `text` with the user's decimal separator in place of '.'.
  static QString Num(const char* text) { return QString::fromLatin1(text).replace('.', QLocale().decimalPoint()); }

  static void SaveScreenshot(QWidget& widget, const QString& file) { test::SaveScreenshot(widget, file); }

  shelltest::TStartedShell Shell{"de_DE.UTF-8", {}};
  TCountingQtUI UI;
  std::optional<TScopedUserInterface> Installed;
  TLirvoCollection* Processes = nullptr;
  TLirvoCollection* Products = nullptr;
};

}  // namespace lirvo::dialogtest

#endif
