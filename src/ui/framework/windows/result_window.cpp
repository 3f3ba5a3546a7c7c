/*
 * Keeps the caption and the out-of-date bar of a result window in step with the results it shows.
 * A refill, asked for by the opener or by the bar's button, runs one of two virtual hooks, and the
 * hook's answer sets or clears the mark. A fall of the calculation state sets the mark too, but
 * refills nothing. ComposeCaption builds the caption from the title, the scenario and the mark.
 */
#include "ui/framework/windows/result_window.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "ui/framework/base/ui_text.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace lirvo {

QString CaptionWithScenario(const QString& title, const TLirvoRootObject* scenario) {
  if (!scenario) return title;
  // The name goes in by plain replacement, so a percent sign in it is not read as a format:
  // "Bilanz" and "A%d" give "Bilanz – Szenario 'A%d'".
  return title + QStringLiteral(" – ") + _("Szenario '%s'").replace(QStringLiteral("%s"), ToQString(scenario->GetName()));
}

bool TResultWindow::Refresh() { return Refilled(RefreshForCurrentScenario()); }

bool TResultWindow::Recalculate() { return Refilled(RefreshForOwnScenario()); }

bool TResultWindow::Refilled(bool current) {
  // Returns early when the mark does not change, hence the separate renewal of the caption below.
  MarkOutOfDate(!current);
  // The window may now show another scenario than before.
  RenewCaption();
  return current;
}

void TResultWindow::MarkOutOfDate(bool outOfDate) {
  if (outOfDate == FOutOfDate) return;
  FOutOfDate = outOfDate;
  RenewCaption();
  ShowOutOfDateBar(outOfDate);
}

void TResultWindow::SetTitle(const QString& title) {
  FTitle = title;
  ComposeCaption();
}

void TResultWindow::RenewCaption() {
  // A caption the window set itself meanwhile becomes its title.
  if (windowTitle() != FComposed) FTitle = windowTitle();
  ComposeCaption();
}

void TResultWindow::ComposeCaption() {
  QString caption = CaptionWithScenario(FTitle, ShownScenario());
  if (FOutOfDate) caption += QStringLiteral(" – ") + _("nicht aktuell");
  // Remembered so that RenewCaption can tell this caption from one set elsewhere; otherwise
  // scenario and mark would be appended again at each renewal.
  FComposed = caption;
  setWindowTitle(caption);
}

void TResultWindow::ShowOutOfDateBar(bool show) {
  if (!FOutOfDateBar) {
    if (!show) return;
    auto* box = qobject_cast<QBoxLayout*>(layout());
    // Without a box layout there is no place for the bar, and the mark shows in the caption alone.
    if (!box) return;
    FOutOfDateBar = new QWidget(this);
    FOutOfDateBar->setObjectName(QStringLiteral("OutOfDateBar"));
    FOutOfDateBar->setAutoFillBackground(true);
    QPalette palette = FOutOfDateBar->palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC8));
    FOutOfDateBar->setPalette(palette);
    auto* row = new QHBoxLayout(FOutOfDateBar);
    row->setContentsMargins(6, 2, 6, 2);
    auto* label = new QLabel(_("Die Ergebnisse sind nicht aktuell."), FOutOfDateBar);
    label->setObjectName(QStringLiteral("LblOutOfDate"));
    FComputeButton = new QPushButton(_("Berechnen"), FOutOfDateBar);
    FComputeButton->setObjectName(QStringLiteral("BtnCompute"));
    FComputeButton->setToolTip(_("Berechnen der Ergebnisse"));
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(FComputeButton);
    box->insertWidget(0, FOutOfDateBar);
    connect(FComputeButton, &QPushButton::clicked, this, [this] { Recalculate(); });
  }
  FOutOfDateBar->setVisible(show);
}

void TResultWindow::CalcStateChanged(TCalcState state) {
  // Only sets the mark: a state that rises again does not clear it, and a state equal to the
  // needed one changes nothing.
  if (static_cast<int>(state) < static_cast<int>(NeededCalcState())) MarkOutOfDate(true);
}

void TResultWindow::UpdateObj(const TLirvoRootObject& object) {
  if (&object == ShownScenario()) RenewCaption();
}

bool TResultWindow::RefreshForCurrentScenario() { return false; }

bool TResultWindow::RefreshForOwnScenario() { return RefreshForCurrentScenario(); }

TCalcState TResultWindow::NeededCalcState() const { return TCalcState::ResultsComputed; }

const TLirvoRootObject* TResultWindow::ShownScenario() const {
  const TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  return scenarios ? scenarios->ActObject() : nullptr;
}

}  // namespace lirvo
