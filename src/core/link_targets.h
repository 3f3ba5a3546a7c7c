/// What links need of the objects they point at when those live in higher
/// layers: the demand push into supplying and transport processes, a process's
/// output product and a product's specific weight. Processes and products
/// implement these interfaces; a link casts its resolved target to them.
#ifndef CORE_LINK_TARGETS_H
#define CORE_LINK_TARGETS_H

#include <memory>
#include <string>

namespace lirvo {

class TLirvoObject;

/// A process as input, transport and residual links see it.
class ILinkedProcess {
 public:
  virtual ~ILinkedProcess() = default;

  /// Books `Zusaetzlich` more demand on the process (in its output units); a
  /// vehicle divides by its load factor first.
  virtual void AddNachfrage(double Zusaetzlich) = 0;
  /// Runs one demand step of the process: it passes what it received on to its
  /// own suppliers and walks them while the amounts are not negligible.
  virtual void BestimmeVorleistung() = 0;
  /// The process's output product; nullptr when it has none. Borrowed.
  virtual TLirvoObject* GetErzeugnis() const = 0;
  /// The model object behind the interface, so that the layer that
  /// implements it finds its own class without a cast; nullptr for a
  /// stand-in that is none. Borrowed.
  virtual TLirvoObject* ModelObject() { return nullptr; }

 protected:
  ILinkedProcess() = default;
  ILinkedProcess(const ILinkedProcess&) = default;
  ILinkedProcess& operator=(const ILinkedProcess&) = default;
};

/// A product as links see it.
class ILinkedProduct {
 public:
  virtual ~ILinkedProduct() = default;

  /// Mass per unit of the product (kg per base unit: kg/TJ for energy
  /// carriers, 1 for materials, 0 for the plain product).
  virtual double GetSpecWeight() const = 0;

 protected:
  ILinkedProduct() = default;
  ILinkedProduct(const ILinkedProduct&) = default;
  ILinkedProduct& operator=(const ILinkedProduct&) = default;
};

/// The catalogue names of the built-in emission indices (35..39 are the
/// residue kinds). Core cannot reach the emission catalogue: refdata installs
/// its catalogue here when it registers its product classes.
class IEmissionNames {
 public:
  virtual ~IEmissionNames() = default;
  /// The catalogue name of index `ei` ("Asche" for 35).
  virtual std::string EmissionName(int ei) const = 0;
};
/// Installs the emission names of the current context (nullptr removes them).
void InstallEmissionNames(std::unique_ptr<IEmissionNames> names);
/// The catalogue name of index `ei`; while no names are installed the text
/// "EI " followed by the number.
std::string LinkEmissionName(int ei);

}  // namespace lirvo

#endif
