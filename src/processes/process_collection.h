/// The project's process collection as the calculation needs it: its class
/// answers, the check of all processes before a balance, and the look-ups the
/// calculation uses.
#ifndef PROCESSES_PROCESS_COLLECTION_H
#define PROCESSES_PROCESS_COLLECTION_H

#include "core/check_flags.h"
#include "core/lirvo_collection.h"

#include <string>
#include <vector>

namespace lirvo {

class TLirvoObject;
class TProzess;

/// The first process whose check flags (warning bits masked unless a full
/// check) are not 0, with those flags; none and 0 when every process is fine.
struct TProcessCheck {
  TCheckFlags Flags = 0;
  TProzess* Process = nullptr;  ///< borrowed
};

/// The processes of a project (tag 21129, ".prz" or ".prc", table "processes").
/// Update (prepare every process for a calculation) and ClearCollection
/// (clear every process's results) are the base collection's.
class TProcessCollection : public TLirvoCollection {
  LIRVO_CLASS_NAME(TProcessCollection)
  LIRVO_CLASS_TAG(kTagTProcessCollection)

  /// Table "processes", "Prozesse", HTML folder "prc", 2 bitmaps; links of
  /// processes may be re-pointed.
  TProcessCollection();

  /// The check bits that count as warnings for a balance: missing English
  /// comment (17), missing English name (18), unknown NACE code (25).
  static constexpr TCheckFlags kWarningFlags = 0x20000 | 0x40000 | 0x2000000;

  /// ProcessFileExt(): ".prc" while the old extensions are in use, else ".prz".
  std::string DefaultExt() const override;

  /// The process at `index`; nullptr when that object is no process.
  /// ERangeError out of range. Borrowed. The class of each object is asked
  /// once and kept until the collection changes, so that the passes of a
  /// balance over every process don't pay a cast per process.
  TProzess* Process(int index) const;
  /// Calls `visit` with every process of the collection, in collection order
  /// (objects that are no process are passed over).
  template <typename TVisit>
  void ForEachProcess(TVisit&& visit) const {
    for (int i = 0; i < Count(); ++i)
      if (TProzess* process = Process(i)) visit(*process);
  }
  /// Update on every object in collection order (processes found through
  /// Process); an exception is shown ("Updating data ") and ends the loop.
  void Update() override;
  /// Runs Check on every process in collection order until one answers
  /// flags; without `FullCheck` the warning bits are removed from each answer.
  TProcessCheck Check(bool FullCheck);
  /// The first process whose output product is `product`; nullptr when none
  /// (and for none). Borrowed.
  TProzess* FirstSourceFor(const TLirvoObject* product) const;

  /// A new process of the kind the new-process dialog chose; nullptr on Cancel
  /// or for a kind that cannot be created.
  [[nodiscard]] std::unique_ptr<TLirvoSimpleObject> MakeNewLirvoObject(int filter) override;
  /// The first process (or scenario) that links to `object`; nullptr when none.
  TLirvoObject* WirdGebraucht(const TLirvoRootObject* object) const override;
  /// Imports one process workbook (ImportProcessWorkbookFromList).
  void ImportFromExcel(const std::string& fileName) override;
  /// Re-points the links of processes and scenarios; the number replaced.
  int ChangeAllObjects(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) override;
  /// The tables of the processes (and scenarios) that link to `object`.
  void ListInUse(const TLirvoRootObject* object, bool directOnly, TQ6CustomHtmlWriter& writer) const override;
  /// Turns old negative auxiliary products into credits; the number converted.
  int UpdateCreditLinks();
  /// Rewrites old transport input links; the number rewritten.
  int ReplaceTransportInputLinks();

  /// A class test of the class registry (TObjectClass::IsInstance).
  using TInstanceTest = bool (*)(const TLirvoRootObject& object);
  /// The first process in collection order that passes `isInstance`;
  /// nullptr when none does. The answer for the last test asked is kept and
  /// follows additions, removals and moves, so that asking it for every new
  /// process stays cheap. Borrowed.
  TProzess* FirstProcessOfClass(TInstanceTest isInstance) const;

 protected:
  void ObjectInserted(const TLirvoRootObject& object, int index) override;
  void ObjectRemoved(const TLirvoRootObject& object) override;
  void OrderChanged() override;

 private:
  /// An object of the collection and what it is as a process.
  struct TProcessSlot {
    const TLirvoRootObject* Object;
    TProzess* Process;  ///< nullptr when the object is no process
  };
  /// Fills FSlots for every object from scratch.
  void AskEveryClass() const;

  /// Per index, kept while no object is inserted, removed or moved (an
  /// object appended at the end extends it); empty when nothing is kept.
  mutable std::vector<TProcessSlot> FSlots;
  /// The test FFirstOfClass answers; nullptr when nothing is kept.
  mutable TInstanceTest FFirstOfClassTest = nullptr;
  mutable TProzess* FFirstOfClass = nullptr;
};

/// The project's process collection; nullptr while none is loaded. Borrowed.
TProcessCollection* ProjectProcesses();

/// Registers TProcessCollection in the collection class registry.
void RegisterProcessCollectionClass();

}  // namespace lirvo

#endif
