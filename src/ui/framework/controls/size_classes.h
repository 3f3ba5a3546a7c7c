/// The capacity ranges by which the process browser and the process
/// selection dialog narrow their lists. A capacity means power, mass
/// throughput, mileage or money depending on the kind of process, so the
/// kinds fall into seven size classes, each with its unit family and one
/// program-wide current range (not saved): a range typed in one window is
/// offered again in the other.
#ifndef UI_FRAMEWORK_CONTROLS_SIZE_CLASSES_H
#define UI_FRAMEWORK_CONTROLS_SIZE_CLASSES_H

namespace lirvo {

class TPhysEinheit;

/// The kind of supplier a process selection asks for.
enum class TSelProcess {
  spcEnergy,
  spcMaterial,
  spcPerson,
  spcGoods,
  spcFuel,
  spcImmat,
  spcMatOrEnergy,
  spcEnergyTranport,
  spcResiduals,
  spcMoney,
};

inline constexpr int kSizeClassCount = 7;

/// The unit family of a size class (0 to 6); nullptr for class 0 and for a
/// number outside the classes. Borrowed from the program's unit table.
TPhysEinheit* SizeClassUnit(int sizeClass);
/// The size class of a kind of supplier.
int SizeClassOfKind(TSelProcess kind);
/// The current lower end of the class, in the family's base unit; 0 for class 0.
double GetSizeFrom(int sizeClass);
/// The current upper end; 1E99 for class 0 whatever was stored.
double GetSizeTo(int sizeClass);
/// Stores the lower end of the class; class 0 and unknown classes ignore it.
void SetSizeFrom(int sizeClass, double value);
/// Stores the upper end of the class; class 0 and unknown classes ignore it.
void SetSizeTo(int sizeClass, double value);
/// Every class back to its default range.
void ResetSizeRanges();

}  // namespace lirvo

#endif
