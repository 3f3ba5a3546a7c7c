/// The project's scenario collection (part file ".szn", older ".scn"): its
/// class-level answers, the creation of new scenarios through the
/// new-scenario dialog, the reading of a scenarios part, and the registration
/// of the scenario classes.
#ifndef PROJECT_SCENARIO_COLLECTION_H
#define PROJECT_SCENARIO_COLLECTION_H

#include "core/lirvo_collection.h"

#include <cstdint>
#include <memory>

namespace lirvo {

class TQ6BinaryReader;
class TScenario;

/// The kinds the new-scenario dialog offers, in its order.
enum class TNewScenarioKind : std::uint8_t { EnergySystem, Generic };

/// The project's scenarios (tag 21090, table "scenarios", "Szenarien", HTML
/// folder "scn", 1 bitmap, new objects TLirvoScenario).
class TScenarioCollection : public TLirvoCollection {
  LIRVO_CLASS_NAME(TScenarioCollection)
  LIRVO_CLASS_TAG(kTagTScenarioCollection)

  TScenarioCollection();

  /// ".szn", or ".scn" while OldFileExtensions is set.
  std::string DefaultExt() const override;

  /// The scenario at `index`; nullptr when that object is no scenario.
  /// ERangeError out of range. Borrowed.
  TScenario* Scenario(int index) const;

  /// Asks the user interface's new-scenario dialog with the kinds "Nur Energie (Arbeit und
  /// Leistung)" and "Variantenvergleich (detailliert)", the second chosen. On
  /// OK a new scenario (not added) of the chosen kind: the second entry a
  /// generic scenario, any other an energy-system scenario (the class
  /// registered under its tag; EQ6InternalError while none is). It gets the
  /// two names, the chosen language as locale and its first option. nullptr on
  /// Cancel. `filter` is not used.
  std::unique_ptr<TLirvoSimpleObject> MakeNewLirvoObject(int filter) override;
  /// Imports a scenario from the workbook `fileName` through the installed
  /// workbook format; the base's message while none is installed.
  void ImportFromExcel(const std::string& fileName) override;
};

/// The scenario import of the workbook format, which installs it when it
/// registers (the model does not know the format).
using TScenarioWorkbookImport = void (*)(TScenarioCollection& scenarios, const std::string& fileName);
void InstallScenarioWorkbookImport(TScenarioWorkbookImport import);

/// Reads a scenarios part from `reader` (positioned after the header): a new
/// collection holding the scenarios, its file name the reader's. A collection
/// of another class, or an object that is no scenario, raises EQ6Error naming
/// the source; the collection reader's errors pass on. The active object is
/// not checked. The caller owns the collection.
[[nodiscard]] std::unique_ptr<TScenarioCollection> ReadScenarioCollection(TQ6BinaryReader& reader);

/// Registers TLirvoScenarioOption, TLirvoScenario and TScenarioCollection,
/// and installs the project layer's answers to the layers below
/// (InstallProjectAnswers).
void RegisterScenarioClasses();

}  // namespace lirvo

#endif
