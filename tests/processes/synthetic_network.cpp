// The synthetic process networks: generation, the demand push and the exact
// sparse solve.
#include "synthetic_network.h"

#include "core/class_registry.h"
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/push_program.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "core/ui_services.h"
#include "processes/energy_conversion.h"
#include "processes/extraction.h"
#include "processes/pipeline.h"
#include "processes/post_iteration.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "processes/transport.h"
#include "refdata/balance_products.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"
#include "synthetic_network_products.h"

#include <Eigen/Sparse>
#include <Eigen/SparseLU>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

namespace lirvo::synth {

namespace {

/// The deepest nesting of the demand push seen since the last reset.
int gMaxDepth = 0;

void NoteDepth() { gMaxDepth = std::max<int>(gMaxDepth, Q6().IterDepth); }

/// A process kind that notes the depth of the push whenever its suppliers
/// are walked.
template <typename Base>
class TProbed final : public Base {
 public:
  void IterVorleistung() override {
    NoteDepth();
    Base::IterVorleistung();
  }
  // The probe books nothing of its own: its base's program serves.
  const std::type_info& PushKind() const override { return typeid(Base); }
};

/// The kind of the roles whose classes do not exist yet (mix, vehicle): a
/// real process whose main input asks its supplier InputFactor
/// per unit of remainder and whose auxiliary lines ask their consumption.
class TSynthProcess final : public TRealProzess {
 public:
  TSynthProcess() = default;

  void AddVorleistung() override {
    TRealProzess::AddVorleistung();
    const double rest = RestMenge();
    if (TTransportLink* input = InputLink()) input->AddDemand(rest * InputFactor);
    for (int i = 1; i <= nAux; ++i)
      if (TTransportLink* link = AuxProducts().Link(i)) link->AddDemand(rest);
  }
  bool CompilePush(TPushProgram& program) override {
    if (!CompileRealProcessPushes(program)) return false;
    const TPushChain rest;
    if (TTransportLink* input = InputLink()) input->CompileDemand(program, rest.Times(InputFactor));
    for (int i = 1; i <= nAux; ++i)
      if (TTransportLink* link = AuxProducts().Link(i)) link->CompileDemand(program, rest);
    return true;
  }
  void IterVorleistung() override {
    NoteDepth();
    TRealProzess::IterVorleistung();
  }
  void SetInputProduct(TLirvoObject*) override {}  // the input product is the supplier's output
  void SetInputCost(double) override {}

  double InputFactor = 1;
};

/// Deterministic random numbers (the same network on every platform).
class TRandom {
 public:
  explicit TRandom(std::uint32_t seed) : FEngine(seed) {}
  /// Uniform in [a, b).
  double Uniform(double a, double b) { return a + (b - a) * ((FEngine() + 0.5) / 4294967296.0); }
  /// Uniform in [a, b] (integers).
  int Int(int a, int b) { return a + static_cast<int>(FEngine() % static_cast<std::uint32_t>(b - a + 1)); }
  bool Chance(double p) { return Uniform(0, 1) < p; }

 private:
  std::mt19937 FEngine;
};

enum TProductIndex : int {
  kElectricity,
  kDiesel,
  kCrude,
  kCoal,
  kGas,
  kTransportService,
  kFirstMaterial,
  kMaterialCount = 4,
  kProductCount = kFirstMaterial + kMaterialCount,
};

bool IsMaterial(int product) { return product >= kFirstMaterial; }
// Electricity and diesel are drawn as auxiliary energies by conversions.
bool IsEnergySupply(int product) { return product == kElectricity || product == kDiesel; }

struct TAuxLine {
  int Supplier;
  double Value;
  int Transport = -1;
  double Distance = 0;
};

struct TNode {
  TRole Role;
  int Product;
  int Input = -1;
  /// Input asked per unit of output: 1 / efficiency, 1 + loss for a transport.
  double InputFactor = 1;
  std::vector<TAuxLine> Aux;
  int Motor = -1;         ///< a transport's vehicle or compressor
  double Distance = 0;    ///< a transport's distance (km)
  double Effort = 0;      ///< a pipeline's compressor energy (MJ per t·km)
};

/// The environment of a network that brings its own: a context, the model
/// classes, a unit table and the two collections in their slots.
struct TOwnEnvironment {
  TOwnEnvironment() {
    RegisterObjectModelClasses();
    BuildUnitTable();
  }

  TScopedContext Context;
  TProductCollection Products;
  TProcessCollection Processes;
  TScopedProjectCollection ProductSlot{TCollectionSlot::Products, &Products};
  TScopedProjectCollection ProcessSlot{TCollectionSlot::Processes, &Processes};
};

/// Emission factors per output unit, drawn from the inventory's own stream:
/// per TJ for energy, per kg for materials.
void SetEmissionFactors(TRealProzess& process, bool material, TRole role, TRandom& random) {
  const double scale = material ? 1e-5 : 1;
  const bool burns = role == TRole::Conversion || role == TRole::Vehicle || role == TRole::Mix;
  process.SetEF(eiCO2, (burns ? random.Uniform(20000, 110000) : random.Uniform(0, 5000)) * scale);
  process.SetEF(eiSO2, random.Uniform(0, 200) * scale);
  process.SetEF(eiNOx, random.Uniform(10, 300) * scale);
  process.SetEF(eiCH4, (role == TRole::Extraction ? random.Uniform(10, 400) : random.Uniform(0, 5)) * scale);
  process.SetEF(eiCH4 + 1, random.Uniform(0, 4) * scale);
  process.SetEF(kEIResFirst, random.Uniform(0, 1000) * scale);
  process.SetEF(kEISewFirst, random.Uniform(0, 50) * scale);
}

}  // namespace

struct TSyntheticNetwork::TImpl {
  explicit TImpl(const TNetworkShape& shape)
      : Own(std::make_unique<TOwnEnvironment>()),
        ProductCollection(Own->Products),
        ProcessCollection(Own->Processes),
        Shape(shape),
        Random(shape.Seed) {
    Generate();
    Build();
  }
  TImpl(const TNetworkShape& shape, TProductCollection& products, TProcessCollection& processes)
      : ProductCollection(products), ProcessCollection(processes), Shape(shape), Random(shape.Seed) {
    Generate();
    Build();
  }

  // ---- Generation ----------------------------------------------------------------

  int Add(TRole role, int product) {
    Nodes.push_back({role, product, -1, 1, {}, -1, 0, 0});
    return static_cast<int>(Nodes.size()) - 1;
  }
  /// Makes `node` a transport of its product: hauled by a vehicle, or, for
  /// gas, a pipeline driven by electricity.
  void MakeTransport(int node) {
    TNode& transport = At(node);
    transport.Distance = Random.Uniform(50, 500);
    if (transport.Product == kGas) {
      transport.Motor = Electricity;
      transport.Effort = Random.Uniform(0.2, 0.6);
    } else {
      transport.Motor = Vehicles[static_cast<std::size_t>(Random.Int(0, static_cast<int>(Vehicles.size()) - 1))];
    }
  }
  void SetInput(int node, int supplier, double factor) {
    Nodes[static_cast<std::size_t>(node)].Input = supplier;
    Nodes[static_cast<std::size_t>(node)].InputFactor = factor;
  }
  void AddAux(int node, TAuxLine line) { Nodes[static_cast<std::size_t>(node)].Aux.push_back(line); }
  TNode& At(int node) { return Nodes[static_cast<std::size_t>(node)]; }

  void Generate() {
    if (Shape.Processes < 40) throw std::invalid_argument("a synthetic network needs at least 40 processes");
    GenerateHub();
    GenerateChains();
    GenerateCrossLinks();
    for (const auto& chain : Chains) Demands.push_back({chain.front(), Random.Uniform(0.5, 2.0)});
    Demands.push_back({Electricity, 0.1 * static_cast<double>(Chains.size())});
    Nodes.shrink_to_fit();  // they stay for the network's lifetime
  }

  // The energy system every chain draws on: the electricity mix with its
  // plants and their fuel chains, the diesel supply and a few vehicles.
  void GenerateHub() {
    Electricity = Add(TRole::Mix, kElectricity);
    Diesel = Add(TRole::Conversion, kDiesel);
    // Truck, train, ship, barge: diesel or electricity per tonne-kilometre.
    for (int v = 0; v < 4; ++v) {
      const int vehicle = Add(TRole::Vehicle, kTransportService);
      Vehicles.push_back(vehicle);
      AddAux(vehicle, {v == 1 ? Electricity : Diesel, Random.Uniform(0.5e-6, 2e-6)});
    }
    const int crudeTransport = Add(TRole::Transport, kCrude);
    const int crudeExtraction = Add(TRole::Extraction, kCrude);
    MakeTransport(crudeTransport);
    const double refineryFactor = 1 / Random.Uniform(0.88, 0.95);
    SetInput(Diesel, crudeTransport, refineryFactor);
    SetInput(crudeTransport, crudeExtraction, 1 + Random.Uniform(0, 0.02));
    // Diesel → refinery → crude transport burning diesel: the loop's gain is
    // the refinery's input factor times the transport's diesel.
    AddAux(crudeTransport, {Diesel, Shape.DieselLoopGain / refineryFactor});
    AddAux(crudeExtraction, {Electricity, 0.01});


    std::vector<double> shares;
    for (int k = 0; k < Shape.PowerPlants; ++k) shares.push_back(Random.Uniform(0.5, 1.5));
    double total = 0;
    for (double s : shares) total += s;
    for (int k = 0; k < Shape.PowerPlants; ++k) {
      const int plant = Add(TRole::Conversion, kElectricity);
      AddAux(Electricity, {plant, shares[static_cast<std::size_t>(k)] / total});
      const int fuel = k % 2 == 0 ? kCoal : kGas;
      // plant ← fuel transport ← processing ... ← extraction (mining needs power)
      double path = 1 / Random.Uniform(0.33, 0.6);
      int upper = plant;
      double upperFactor = path;
      const int depth = Random.Int(3, 6);
      for (int level = 1; level <= depth; ++level) {
        const bool last = level == depth;
        const TRole role = last ? TRole::Extraction : level == 1 ? TRole::Transport : TRole::Conversion;
        const int node = Add(role, fuel);
        SetInput(upper, node, upperFactor);
        if (role == TRole::Transport) MakeTransport(node);
        if (last) {
          // The plant's share of the hub loop: share × path × consumption.
          AddAux(node, {Electricity, Shape.HubLoopGain / path});
          break;
        }
        upperFactor = role == TRole::Transport ? 1 + Random.Uniform(0, 0.02) : 1 / Random.Uniform(0.9, 1.0);
        path *= upperFactor;
        upper = node;
      }
    }
  }

  void GenerateChains() {
    int remaining = Shape.Processes - static_cast<int>(Nodes.size());
    while (remaining > 0) {
      int length = remaining;
      if (remaining > Shape.MaxChainDepth)
        length = Random.Int(Shape.MinChainDepth, std::min(Shape.MaxChainDepth, remaining - Shape.MinChainDepth));
      GenerateChain(length);
      remaining -= length;
    }
  }

  void GenerateChain(int length) {
    // A chain refines one good: a material, coal or gas.
    const int product = Random.Chance(0.6) ? kFirstMaterial + Random.Int(0, kMaterialCount - 1)
                                           : (Random.Chance(0.5) ? kCoal : kGas);
    std::vector<int> chain;
    for (int e = 0; e < length; ++e) {
      const bool last = e == length - 1;
      const TRole role = last                          ? TRole::Extraction
                         : e > 0 && Random.Chance(0.25) ? TRole::Transport
                                                         : TRole::Conversion;
      const int node = Add(role, product);
      if (role == TRole::Transport)
        MakeTransport(node);
      else if (Random.Chance(0.85))
        AddAux(node, {Electricity, Random.Uniform(0.01, 0.1)});
      chain.push_back(node);
    }
    for (int e = 0; e + 1 < length; ++e) {
      const bool transport = At(chain[static_cast<std::size_t>(e)]).Role == TRole::Transport;
      SetInput(chain[static_cast<std::size_t>(e)], chain[static_cast<std::size_t>(e + 1)],
               transport ? 1 + Random.Uniform(0, 0.03) : 1 / Random.Uniform(0.8, 1.0));
    }
    if (length >= 4 && Random.Chance(Shape.ChainLoopShare)) {
      // A deeper process draws on an upper one of its own chain (the steel
      // works needs coke, the coke oven steel): gain = path × consumption.
      const int u = Random.Int(0, length - 3);
      const int d = Random.Int(u + 2, length - 1);
      double path = 1;
      for (int e = u; e < d; ++e) path *= At(chain[static_cast<std::size_t>(e)]).InputFactor;
      const double gain = Random.Uniform(Shape.MinLoopGain, Shape.MaxLoopGain);
      AddAux(chain[static_cast<std::size_t>(d)], {chain[static_cast<std::size_t>(u)], gain / path});
      LoopGains.push_back(gain);
    }
    Chains.push_back(std::move(chain));
  }

  // Suppliers in later chains only, so that the loops stay the designed ones.
  void GenerateCrossLinks() {
    const int chains = static_cast<int>(Chains.size());
    for (int c = 0; c + 1 < chains; ++c) {
      for (int node : Chains[static_cast<std::size_t>(c)]) {
        const int extra = Random.Int(0, 2);
        for (int k = 0; k < extra; ++k) {
          const auto& target = Chains[static_cast<std::size_t>(Random.Int(c + 1, chains - 1))];
          const int supplier = target[static_cast<std::size_t>(Random.Int(0, static_cast<int>(target.size()) - 1))];
          TAuxLine line{supplier, Random.Uniform(0.005, 0.05)};
          if (IsMaterial(At(supplier).Product) && Random.Chance(0.5)) {
            line.Transport = Vehicles[static_cast<std::size_t>(Random.Int(0, static_cast<int>(Vehicles.size()) - 1))];
            line.Distance = Random.Uniform(20, 500);
          }
          AddAux(node, line);
        }
      }
    }
  }

  // ---- The processes ----------------------------------------------------------------

  void Build() {
    Products.push_back(MakeImmaterialCarrier("Strom"));
    Products.push_back(MakeMaterialCarrier("Diesel", 23000));
    Products.push_back(MakeMaterialCarrier("Rohöl", 23000));
    Products.push_back(MakeMaterialCarrier("Steinkohle", 34000));
    Products.push_back(MakeMaterialCarrier("Erdgas", 20000));
    Products.push_back(MakeImmaterialCarrier("Transport"));
    for (int m = 0; m < kMaterialCount; ++m) Products.push_back(MakeMaterialGood("Stoff " + std::to_string(m + 1)));
    for (auto& product : Products) ProductObjects.push_back(&ProductCollection.AddObject(std::move(product)));
    Products.clear();
    if (Shape.Inventory) AddDeposits();

    // Every process is created before any joins the collection: a new
    // material transport looks through the collection for a freight vehicle
    // (there is none here), and would do so over every process added before
    // it, which grows with the square of the network.
    std::vector<std::unique_ptr<TRealProzess>> made;
    made.reserve(Nodes.size());
    Processes.reserve(Nodes.size());
    for (const TNode& node : Nodes) {
      std::unique_ptr<TRealProzess> process = MakeProcess(node);
      process->FinishCreation();
      std::string name = std::to_string(Processes.size());
      name.insert(0, 1, 'P');  // GCC 12 mistakes "P" + string for an overlapping copy at -O2
      process->SetDomName(name);
      process->SetErzeugnis(ProductObjects[static_cast<std::size_t>(node.Product)]);
      Processes.push_back(process.get());
      made.push_back(std::move(process));
    }
    for (std::unique_ptr<TRealProzess>& process : made) ProcessCollection.AddObject(std::move(process));
    Neighbours.resize(Nodes.size());
    for (std::size_t i = 0; i < Nodes.size(); ++i) Connect(i);
    if (Shape.Inventory) AddInventory();
    ProcessCollection.Update();
    // What a calculation does before it pushes: every process updated.
    Q6().ReachCalcState(TCalcState::ProductListsFiltered);
  }

  // One deposit per extracted good: fossil for crude oil, coal and gas, the
  // materials alternately renewable and secondary.
  void AddDeposits() {
    for (int product = 0; product < kProductCount; ++product) {
      if (product == kElectricity || product == kDiesel || product == kTransportService) continue;
      auto deposit = std::make_unique<TRessource>();
      deposit->FinishCreation();
      deposit->SetDomName("Lager " + ProductObjects[static_cast<std::size_t>(product)]->GetName());
      deposit->SetEngName("Deposit " + ProductObjects[static_cast<std::size_t>(product)]->GetName());
      deposit->SetKind(!IsMaterial(product)                   ? TRessourceKind::trk_fos
                       : (product - kFirstMaterial) % 2 == 0 ? TRessourceKind::trk_ren
                                                              : TRessourceKind::trk_sec);
      Deposits[product] = &static_cast<TRessource&>(ProductCollection.AddObject(std::move(deposit)));
    }
  }

  void AddInventory() {
    TRandom random(Shape.Seed ^ 0x9E3779B9u);
    for (std::size_t i = 0; i < Nodes.size(); ++i) {
      const TNode& node = Nodes[i];
      TRealProzess& process = *Processes[i];
      if (node.Role == TRole::Extraction) process.SetInputProduct(Deposits[node.Product]);
      SetEmissionFactors(process, IsMaterial(node.Product), node.Role, random);
    }
  }

  static std::unique_ptr<TRealProzess> MakeProcess(const TNode& node) {
    switch (node.Role) {
      case TRole::Conversion:
        if (IsMaterial(node.Product)) return std::make_unique<TProbed<TPUmwandlung>>();
        return std::make_unique<TProbed<TEUmwandlung>>();
      case TRole::Transport:
        if (node.Product == kGas) return std::make_unique<TProbed<TPipeline>>();
        return std::make_unique<TProbed<TMatTransport>>();
      case TRole::Extraction:
        if (IsMaterial(node.Product)) return std::make_unique<TProbed<TPPGewinnung>>();
        return std::make_unique<TProbed<TPEGewinnung>>();
      case TRole::Mix:
      case TRole::Vehicle: break;
    }
    return std::make_unique<TSynthProcess>();
  }

  TRealProzess& Process(int i) const { return *Processes[static_cast<std::size_t>(i)]; }

  // Sets the links, efficiencies and transport data of process i and notes
  // whom it may ask something of.
  void Connect(std::size_t i) {
    TRealProzess& process = *Processes[i];
    const TNode& node = Nodes[i];
    std::vector<int>& near = Neighbours[i];
    near.push_back(static_cast<int>(i));
    if (node.Input >= 0) {
      process.SetInputProcess(&Process(node.Input));
      near.push_back(node.Input);
    }
    auto* conversion = dynamic_cast<TUmwandlung*>(&process);
    auto* transport = dynamic_cast<TTransport*>(&process);
    if (conversion) {
      conversion->SetEta(1 / node.InputFactor);
    } else if (transport) {
      transport->SetEntfernung(node.Distance);
      transport->SetVerlust((node.InputFactor - 1) * 100 / node.Distance);
      transport->SetMotor(&Process(node.Motor));
      if (auto* pipeline = dynamic_cast<TPipeline*>(transport)) pipeline->SetTransportAufwand(node.Effort);
      near.push_back(node.Motor);
    } else {
      static_cast<TSynthProcess&>(process).InputFactor = node.InputFactor;
    }
    int energySlot = 0;
    int productSlot = 0;
    for (const TAuxLine& line : node.Aux) {
      TRealProzess& supplier = Process(line.Supplier);
      near.push_back(line.Supplier);
      if (conversion && IsEnergySupply(Nodes[static_cast<std::size_t>(line.Supplier)].Product) &&
          line.Transport < 0) {
        conversion->SetAESource(++energySlot, &supplier);
        conversion->SetAEVerbrauch(energySlot, line.Value);
        continue;
      }
      process.SetAPSource(++productSlot, &supplier);
      process.SetAPVerbrauch(productSlot, line.Value);
      if (line.Transport >= 0) {
        process.SetAPTransportSystem(productSlot, &Process(line.Transport));
        process.SetAPLength(productSlot, line.Distance);
        near.push_back(line.Transport);
      }
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
  }

  void ClearAll() {
    for (TRealProzess* process : Processes) process->ClearMenge();
  }

  // ---- The two calculations ------------------------------------------------------------

  TPushFigures Push(int precisionDigits) {
    TQ6InitFile& settings = GetInitFile();
    settings.SetStellen(precisionDigits);
    TQ6Context& q6 = Q6();
    const auto start = std::chrono::steady_clock::now();
    q6.IterCount = 0;
    q6.IterDepth = 0;
    gMaxDepth = 0;
    ClearAll();
    const std::pair<double, double> passes[] = {{TQ6InitFile::ShareIteration1, settings.HalfEps()},
                                                {TQ6InitFile::ShareIteration2, settings.FullEps()}};
    for (const auto& [share, eps] : passes) {
      q6.CalcEps = eps;
      for (const TFinalDemand& demand : Demands) {
        TRealProzess& process = Process(demand.Process);
        process.AddNachfrage(share * demand.Amount);
        process.BestimmeVorleistung();
      }
    }
    const auto pushed = std::chrono::steady_clock::now();
    const TPostIterationResult post = PostIterate(ProcessCollection);
    const auto stop = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(stop - start).count(), std::chrono::duration<double>(stop - pushed).count(),
            q6.IterCount, gMaxDepth, post.Negligible};
  }

  // Each process's position in the supply order: the reverse finishing
  // order of a depth-first walk from the final demands over the suppliers,
  // which puts every user before its suppliers wherever no loop forbids it.
  std::vector<int> SupplyOrder() const {
    const int n = static_cast<int>(Processes.size());
    std::vector<int> finished;
    finished.reserve(Processes.size());
    std::vector<char> seen(Processes.size(), 0);
    std::vector<std::pair<int, std::size_t>> stack;  // process, next neighbour
    const auto walk = [&](int start) {
      if (seen[static_cast<std::size_t>(start)]) return;
      seen[static_cast<std::size_t>(start)] = 1;
      stack.emplace_back(start, 0);
      while (!stack.empty()) {
        auto& [process, next] = stack.back();
        const std::vector<int>& near = Neighbours[static_cast<std::size_t>(process)];
        if (next < near.size()) {
          const int supplier = near[next++];
          if (!seen[static_cast<std::size_t>(supplier)]) {
            seen[static_cast<std::size_t>(supplier)] = 1;
            stack.emplace_back(supplier, 0);
          }
          continue;
        }
        finished.push_back(process);
        stack.pop_back();
      }
    };
    for (const TFinalDemand& demand : Demands) walk(demand.Process);
    for (int i = 0; i < n; ++i) walk(i);
    std::vector<int> position(Processes.size());
    for (int k = 0; k < n; ++k) position[static_cast<std::size_t>(finished[static_cast<std::size_t>(n - 1 - k)])] = k;
    return position;
  }

  TSolveFigures Solve(const std::vector<std::vector<TFinalDemand>>& cases) {
    TSolveFigures figures;
    const auto start = std::chrono::steady_clock::now();
    const int n = static_cast<int>(Processes.size());
    TQ6Context& q6 = Q6();
    const double savedEps = q6.CalcEps;
    // With this cut-off every step passes its remainder on and walks nobody,
    // so one step shows exactly what one unit of remainder asks of whom.
    q6.CalcEps = 1e300;
    ClearAll();
    // At most one entry per neighbour and one per diagonal: reserved once,
    // not doubled into up to twice the room.
    std::size_t bound = Processes.size();
    for (const std::vector<int>& near : Neighbours) bound += near.size();
    std::vector<Eigen::Triplet<double>> entries;
    entries.reserve(bound);
    for (int j = 0; j < n; ++j) {
      TRealProzess& process = Process(j);
      process.AddNachfrage(1);
      const double booked = process.RestMenge();
      if (booked != 0) {
        process.BestimmeVorleistung();
        for (int i : Neighbours[static_cast<std::size_t>(j)]) {
          const double asked = Processes[static_cast<std::size_t>(i)]->RestMenge();
          if (asked != 0) entries.emplace_back(i, j, asked / booked);
        }
      }
      for (int i : Neighbours[static_cast<std::size_t>(j)]) Processes[static_cast<std::size_t>(i)]->ClearMenge();
    }
    std::vector<Eigen::VectorXd> rightSides;
    for (const std::vector<TFinalDemand>& demands : cases) {
      Eigen::VectorXd b = Eigen::VectorXd::Zero(n);
      for (const TFinalDemand& demand : demands) {
        TRealProzess& process = Process(demand.Process);
        process.AddNachfrage(demand.Amount);
        b[demand.Process] += process.RestMenge();
        process.ClearMenge();
      }
      rightSides.push_back(std::move(b));
    }
    q6.CalcEps = savedEps;
    const auto probed = std::chrono::steady_clock::now();

    // Numbered users before suppliers, the system is triangular but for the
    // loops, and the decomposition in that order fills in only along them.
    const std::vector<int> position = SupplyOrder();
    for (auto& entry : entries)
      entry = {position[static_cast<std::size_t>(entry.row())], position[static_cast<std::size_t>(entry.col())],
               -entry.value()};
    for (int i = 0; i < n; ++i) entries.emplace_back(i, i, 1.0);
    Eigen::SparseMatrix<double> system(n, n);
    system.setFromTriplets(entries.begin(), entries.end());  // sums duplicates: I - A
    system.makeCompressed();
    Eigen::SparseLU<Eigen::SparseMatrix<double>, Eigen::NaturalOrdering<int>> lu;
    // I - A with A ≥ 0 and a spectral radius below 1 needs no pivoting; rows
    // swapped for large freight entries would spoil the triangular shape.
    lu.setPivotThreshold(1e-6);
    lu.analyzePattern(system);
    lu.factorize(system);
    if (lu.info() != Eigen::Success) throw std::runtime_error("the demand system is singular");
    Eigen::VectorXd ordered(n);
    for (const Eigen::VectorXd& b : rightSides) {
      for (int i = 0; i < n; ++i) ordered[position[static_cast<std::size_t>(i)]] = b[i];
      const Eigen::VectorXd inOrder = lu.solve(ordered);
      std::vector<double>& x = figures.Turnovers.emplace_back(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = inOrder[position[static_cast<std::size_t>(i)]];
    }
    const auto solved = std::chrono::steady_clock::now();

    figures.ProbeSeconds = std::chrono::duration<double>(probed - start).count();
    figures.SolveSeconds = std::chrono::duration<double>(solved - probed).count();
    figures.NonZeros = static_cast<long>(system.nonZeros()) - n;
    return figures;
  }

  /// The network's own environment; none when it is built into the caller's.
  std::unique_ptr<TOwnEnvironment> Own;
  TProductCollection& ProductCollection;
  TProcessCollection& ProcessCollection;

  TNetworkShape Shape;
  TRandom Random;
  std::vector<TNode> Nodes;
  std::vector<std::vector<int>> Chains;
  std::vector<int> Vehicles;
  std::vector<double> LoopGains;
  std::vector<TFinalDemand> Demands;
  int Electricity = -1;
  int Diesel = -1;

  std::vector<std::unique_ptr<TProdukt>> Products;
  /// The deposit of each extracted good (inventory only). Borrowed from the product collection.
  std::array<TRessource*, kProductCount> Deposits{};
  std::vector<TLirvoObject*> ProductObjects;  ///< borrowed from the product collection
  std::vector<TRealProzess*> Processes;       ///< borrowed from the process collection, in node order
  /// Per process: itself and every process one step of it may ask something of.
  std::vector<std::vector<int>> Neighbours;
};

TSyntheticNetwork::TSyntheticNetwork(const TNetworkShape& shape) : FImpl(std::make_unique<TImpl>(shape)) {}

TSyntheticNetwork::TSyntheticNetwork(const TNetworkShape& shape, TProductCollection& products,
                                     TProcessCollection& processes)
    : FImpl(std::make_unique<TImpl>(shape, products, processes)) {}

TSyntheticNetwork::~TSyntheticNetwork() = default;

int TSyntheticNetwork::Count() const { return static_cast<int>(FImpl->Processes.size()); }

TRole TSyntheticNetwork::Role(int i) const { return FImpl->Nodes.at(static_cast<std::size_t>(i)).Role; }

int TSyntheticNetwork::Demands() const { return static_cast<int>(FImpl->Demands.size()); }

const std::vector<TFinalDemand>& TSyntheticNetwork::FinalDemands() const { return FImpl->Demands; }

TRealProzess& TSyntheticNetwork::Process(int i) const { return *FImpl->Processes.at(static_cast<std::size_t>(i)); }

TPushFigures TSyntheticNetwork::Push(int precisionDigits) { return FImpl->Push(precisionDigits); }

double TSyntheticNetwork::Turnover(int i, int Opt) const {
  return FImpl->Processes.at(static_cast<std::size_t>(i))->GetUmsatz(Opt);
}

std::vector<std::string> TSyntheticNetwork::Messages() const {
  return dynamic_cast<THeadlessUI&>(Q6().UI()).Texts();
}

TSolveFigures TSyntheticNetwork::Solve() { return FImpl->Solve({FImpl->Demands}); }

TSolveFigures TSyntheticNetwork::Solve(const std::vector<std::vector<TFinalDemand>>& cases) {
  return FImpl->Solve(cases);
}

TDeviation TSyntheticNetwork::Compare(const std::vector<double>& exact, int Opt) const {
  TDeviation deviation;
  double peak = 0;
  for (double x : exact) peak = std::max(peak, std::fabs(x));
  for (int i = 0; i < Count() && i < static_cast<int>(exact.size()); ++i) {
    const double x = exact[static_cast<std::size_t>(i)];
    const double diff = std::fabs(Turnover(i, Opt) - x);
    if (peak > 0) deviation.MaxRelativeToPeak = std::max(deviation.MaxRelativeToPeak, diff / peak);
    if (x == 0) continue;
    const double relative = diff / std::fabs(x);
    if (relative > deviation.MaxRelative) {
      deviation.MaxRelative = relative;
      deviation.WorstProcess = i;
    }
    if (std::fabs(x) > TDeviation::kLargeTurnover * peak && relative > deviation.MaxRelativeOfLarge) {
      deviation.MaxRelativeOfLarge = relative;
      deviation.WorstLargeProcess = i;
    }
  }
  return deviation;
}

}  // namespace lirvo::synth
