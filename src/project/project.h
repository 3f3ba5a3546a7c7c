/// The project: one object that owns the collections of a data set and its
/// location tree, the context's current project that the model reaches
/// through the collection slots, and the lookups, repairs and checks that work
/// across all collections of a project.
#ifndef PROJECT_PROJECT_H
#define PROJECT_PROJECT_H

#include "core/file_state.h"
#include "core/guid.h"
#include "core/project_lock.h"
#include "core/project_slots.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace lirvo {

class TCategoryCollection;
class TCostCollection;
class TExternalitiesCollection;
class TGHGCollection;
class TLirvoCollection;
class TLirvoObject;
class TLirvoSimpleObject;
class TProcessCollection;
class TProductCollection;
class TQ6Context;
class TQ6Location;
class TReferenceCollection;
class TScenarioCollection;
class TSourceCollection;
class TStandardCollection;

/// The class tag of the collection class that belongs in `slot`.
std::int16_t CollectionTagOfSlot(TCollectionSlot slot);

/// One data set: a collection per slot and the location tree.
///
/// The project owns its collections and its tree. While it is the current
/// project of a context (SetCurrentProject) its collections stand in that
/// context's slots, so links of its objects resolve in its own collections,
/// and its tree is that context's location tree (it is held there meanwhile);
/// a project that is not current keeps its tree itself. A collection or tree
/// replaced in a current project is replaced in the slots of its context too,
/// whichever context is current at the time; its tree is reached only while
/// its own context is the current one (EQ6InternalError otherwise).
class TProject {
 public:
  /// A project without collections and without location tree.
  TProject();
  /// Leaves the slots and the program-wide tree first when it is current, then
  /// frees its collections in the order of the program end: externalities,
  /// cost factors, greenhouse-gas factors, scenarios, processes, products,
  /// categories, standards, references, sources, location tree.
  ~TProject();
  TProject(const TProject&) = delete;
  TProject& operator=(const TProject&) = delete;

  /// A project with an empty collection of the registered class of every slot
  /// (slots whose class is not registered stay empty) and a freshly built
  /// location tree.
  [[nodiscard]] static std::unique_ptr<TProject> CreateEmpty();

  // ---- Contents --------------------------------------------------------------------

  /// The collection of `slot`; nullptr when the project has none. Borrowed.
  TLirvoCollection* Collection(TCollectionSlot slot) const;
  /// Takes `collection` (may be nullptr) into `slot` and hands the previous one
  /// to the caller.
  [[nodiscard]] std::unique_ptr<TLirvoCollection> SetCollection(TCollectionSlot slot,
                                                                std::unique_ptr<TLirvoCollection> collection);
  /// The location tree; nullptr when the project has none. Borrowed.
  TQ6Location* LocationTree() const;
  /// Takes `tree` (may be nullptr) and hands the previous one to the caller.
  [[nodiscard]] std::unique_ptr<TQ6Location> SetLocationTree(std::unique_ptr<TQ6Location> tree);

  /// Typed views of the slots; nullptr when the project has none (or the slot
  /// holds a collection of another class). Borrowed.
  TProductCollection* Products() const;
  TSourceCollection* Sources() const;
  TCategoryCollection* Categories() const;
  TReferenceCollection* References() const;
  TGHGCollection* GHGFactors() const;
  TCostCollection* CostFactors() const;
  TExternalitiesCollection* Externalities() const;
  TProcessCollection* Processes() const;
  TScenarioCollection* Scenarios() const;
  TStandardCollection* Standards() const;

  /// True while this project stands in the slots of a context.
  bool IsCurrent() const { return FContext != nullptr; }
  /// True when the products collection holds at least one object.
  bool IsLoaded() const;
  /// Folder and base file name (no extension) of the products collection's
  /// file; empty while the products collection is missing or empty.
  std::string BaseName() const;

  // ---- Facts of the files it was read from -------------------------------------------

  /// A number no other project of this run has (from 1): whoever keeps
  /// results of a project tells by it that another one was loaded since.
  std::uint64_t Serial() const { return FSerial; }

  /// Folder and base file name of the files the project was read from (not
  /// from a backup) or last saved to; empty for none. Saving there again
  /// overwrites them without asking.
  std::string OwnFilesBase;
  /// The extension of the products file among those files, as that file
  /// spells it (".prd", ".PRD"): where the file system tells case apart, a
  /// products file spelled otherwise beside it is another project's.
  std::string OwnProductsExt;
  /// The products file's format version (0: not read from files).
  std::int16_t FileVersion = 0;
  /// The creator line of the products file's header.
  std::string Creator;
  /// The processes file was found in its old form (".prc"), the scenarios file
  /// in its old form (".scn"). Saving writes the current forms and clears them.
  bool OldProcessFile = false;
  bool OldScenarioFile = false;

  // ---- Who may write its files ---------------------------------------------------------

  /// The lock of the files under OwnFilesBase while this program has them
  /// open for writing (shared with a project read from the same files again
  /// in this program); nullptr when it holds none.
  std::shared_ptr<TProjectLock> WriteLock;
  /// Another program had the files open for writing when they were read:
  /// the project is open read-only, its own files are not saved over.
  std::optional<TLockHolder> HeldElsewhere;
  /// Why the project is open read-only when no other program held it (as
  /// for HeldElsewhere): no lock could be taken for the files when they were
  /// read (the cause), or the journal of an interrupted save beside them was
  /// not carried out, so that they may be of two saves.
  std::string ReadOnlyReason;
  /// The base of the files the project was opened read-only from (for
  /// HeldElsewhere or ReadOnlyReason; a backup read names its regular files,
  /// which its save writes): they are not saved over while the project is
  /// open, even once their lock is free. Empty when it was opened for
  /// writing, and once it is saved under another name.
  std::string ReadOnlyBase;
  /// The base whose backup copies the project was read from (a backup
  /// project); empty otherwise. Saved over that base, it restores the last
  /// whole copy: what a save there that did not end left beside the files
  /// (its journal, its temporary files) is set aside first.
  std::string BackupOfBase;
  /// What this program found in each file a save of OwnFilesBase writes or
  /// removes, keyed by its extension (".prz"), as the load found it before
  /// reading or as its last save left it: the files are saved over only
  /// while each holds still what was found (another program may have saved
  /// them meanwhile, their lock removed by hand). Empty without own files.
  std::map<std::string, TFileRecord> OwnFilesFound;

  // ---- Unsaved changes -----------------------------------------------------------------

  /// True when a collection of any slot (sources included) has its modified
  /// flag set or the location tree differs from what was last read or saved.
  bool HasUnsavedChanges() const;
  /// True when the location tree differs from what was last read or saved (or
  /// its root was marked modified).
  bool LocationsModified() const;
  /// Clears the modified flags of the collections and the tree and remembers
  /// the tree as saved.
  void MarkSaved();

  // ---- Lookups and repairs ------------------------------------------------------------

  /// The object with `guid`, searched in products, processes, greenhouse-gas
  /// factors, standards, categories, references, cost factors, externalities,
  /// scenarios and sources (first hit); locations and owners are not searched.
  /// nullptr when none has it. A failure is shown with " @FindQ6Object" and
  /// answers nullptr. Borrowed.
  TLirvoObject* FindObjectByGuid(const TGUID& guid) const;
  /// The target of an HTML hot-spot link text "<kind>{GUID}": every collection
  /// (in the order of FindObjectByGuid) whose HTML folder name occurs in the
  /// kind makes the result its object with the GUID (a later match replaces an
  /// earlier one, also by none); "loc" in the kind makes it the location node.
  /// A text that cannot be read is shown with " @GetQ6Object" and answers what
  /// was found before (none). Borrowed.
  TLirvoSimpleObject* GetObjectFromLinkText(const std::string& text) const;
  /// FixUp of products, processes, scenarios, categories, references,
  /// externalities, greenhouse-gas factors, cost factors, standards, sources
  /// and last the location tree; missing ones are skipped and none runs after
  /// the first that failed. True when all that ran succeeded.
  bool FixUpAllCollections();
  /// Gives every later holder of a GUID already held by an earlier object (in
  /// the order of the slots, objects in list order; locations are not walked)
  /// a new GUID, showing "Fixing duplicate GUID @" + its name, and after any
  /// repair "Please save data using new filename". Links keep the objects they
  /// meant (see the implementation). True when no duplicate was found.
  bool FixDuplicateGUIDs();
  /// True, after the message "Sie arbeiten mit einem veralteten
  /// Lirvo-Datensatz" CR "Ein Merging der Daten mit anderen Lirvo-Projekten ist
  /// nicht möglich !", when processes exist and neither of the two processes
  /// that mark the standard data is among them; otherwise false and silent.
  bool CheckOutdatedData() const;

 private:
  friend std::unique_ptr<TProject> SetCurrentProject(std::unique_ptr<TProject> project);

  /// Puts the collections into the current context's slots and the tree into
  /// its place, and remembers the context. EQ6InternalError when the project
  /// is current already.
  void Attach();
  /// Empties the slots of its context that hold this project's collections
  /// and takes the tree back.
  void Detach();
  /// EQ6InternalError naming `routine` unless the project's context is the current one.
  void RequireOwnContext(const char* routine) const;
  /// Rewrites every collection from its own records (in memory), so that every
  /// link stores the GUID of the object it resolved to.
  void RereadCollections();
  /// The bytes the location part would hold now (empty without tree).
  std::string LocationRecords() const;

  std::array<std::unique_ptr<TLirvoCollection>, kCollectionSlotCount> FCollections;
  /// The tree while the project is not current; while it is, the tree is held
  /// by its context (refdata's LocationTree).
  std::unique_ptr<TQ6Location> FLocationTree;
  /// The context whose slots hold the collections; nullptr while not current.
  TQ6Context* FContext = nullptr;
  std::string FSavedLocations;
  std::uint64_t FSerial;
};

// ---- The current project -----------------------------------------------------------------

/// The current context's project. EQ6InternalError while none is installed
/// (reading never installs one). Borrowed.
TProject& CurrentProject();
/// The current context's project; nullptr while none is installed. Borrowed.
TProject* FindCurrentProject();
/// True while the current context has a project installed.
bool HasCurrentProject();
/// Makes `project` (may be nullptr) the current context's project and hands the previous
/// one to the caller (no longer current); the user interface hears
/// ProjectReplaced (unless a project is loading: the load tells at its end).
[[nodiscard]] std::unique_ptr<TProject> SetCurrentProject(std::unique_ptr<TProject> project);
/// Installs in the current context what the lower layers ask of the project
/// layer: the base name of the part files (the current project's BaseName),
/// whether a sublocation is in use (a process of the current project lies in
/// it) and the filters of the result views (the result evaluators). The
/// project layer's registration (RegisterScenarioClasses) calls it.
void InstallProjectAnswers();

// ---- The program-wide operations (on the current project) -----------------------------

/// True when the products slot holds at least one product; otherwise the
/// message "Kein Projekt geladen" and false.
bool CheckProjectLoaded();
/// CurrentProject().FindObjectByGuid; nullptr without a project.
TLirvoObject* FindObjectByGuid(const TGUID& guid);
/// CurrentProject().GetObjectFromLinkText; nullptr without a project.
TLirvoSimpleObject* GetObjectFromLinkText(const std::string& text);
/// CurrentProject().FixUpAllCollections; true without a project.
bool FixUpAllCollections();
/// CurrentProject().FixDuplicateGUIDs; true without a project.
bool FixDuplicateGUIDs();
/// CurrentProject().CheckOutdatedData; false without a project.
bool CheckOutdatedData();
/// Frees the current project (program end).
void FreeGlobalCollections();

/// Registers every persistent class of the model in the order of start-up.
/// Groups already registered in the current registries are skipped, so it may
/// be called more than once.
void RegisterAllModelClasses();

}  // namespace lirvo

#endif
