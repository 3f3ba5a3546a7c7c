/// The user interface the model sees during an automation call: messages and
/// questions go to a record (questions get the safe answer), progress windows
/// and dialogs stay closed, and nothing lets other events run, so no dialog
/// can block a client and no other call runs in the middle of this one. What
/// the windows must hear (changed objects, a replaced project, the
/// calculation state) still reaches the program's own user interface.
#ifndef AUTOMATION_AUTOMATION_SINK_H
#define AUTOMATION_AUTOMATION_SINK_H

#include "core/ui_services.h"

namespace lirvo::automation {

class TAutomationSink : public THeadlessUI {
 public:
  /// `shell` (borrowed) hears the notices; it must outlive the sink.
  explicit TAutomationSink(IUserInterface& shell) : FShell(shell) {}

  void SetBusy(bool busy) override { FShell.SetBusy(busy); }
  void UnitChanged(const TEinheit& unit) override { FShell.UnitChanged(unit); }
  IObjectEditor* FindEditor(const TGUID& guid) const override { return FShell.FindEditor(guid); }
  void ObjectChanged(const TLirvoRootObject& object) override { FShell.ObjectChanged(object); }
  void ObjectAdded(const TLirvoList& list, const TLirvoRootObject& object) override {
    FShell.ObjectAdded(list, object);
  }
  void ObjectRemoved(const TLirvoList& list, const TLirvoRootObject& object) override {
    FShell.ObjectRemoved(list, object);
  }
  void ObjectDestroyed(const TGUID& guid) override { FShell.ObjectDestroyed(guid); }
  void ProjectReplaced() override { FShell.ProjectReplaced(); }
  void CalcStateChanged(TCalcState state) override { FShell.CalcStateChanged(state); }

 private:
  IUserInterface& FShell;
};

}  // namespace lirvo::automation

#endif
