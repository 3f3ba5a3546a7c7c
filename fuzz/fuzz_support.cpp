#include "fuzz_support.h"

#include "processes/chp.h"
#include "processes/energy_conversion.h"
#include "processes/mixed_fuels.h"
#include "processes/mixer.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "project/em_scenario.h"
#include "project/project.h"
#include "refdata/categories.h"
#include "refdata/energy_carriers.h"
#include "refdata/locations.h"
#include "refdata/product_collection.h"
#include "refdata/references.h"
#include "refdata/standards.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/bitmap.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/link_lists.h"
#include "core/links.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "core/owning_cast.h"
#include "core/part_file.h"
#include "core/safe_file.h"
#include "core/sources.h"
#include "core/ui_services.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace lirvo::fuzz {

namespace {

/// A progress window nobody sees; never cancelled.
class TQuietProgress : public IProgress {
 public:
  void SetMessage(const std::string&, bool) override {}
  void SetMaxCounter(int) override {}
  void SetItem(int) override {}
  void IncCounter() override {}
  void IncPosition() override {}
  void ResetPosition() override {}
  bool Cancelled() const override { return false; }
};

/// Drops every message and gives the safe answer, so that millions of inputs
/// collect nothing.
class TQuietUI : public IUserInterface {
 public:
  void ShowMessage(const std::string&, TMsgKind) override {}
  TMsgResult Ask(const std::string&, TMsgButtons buttons, TMsgKind) override { return SafeAnswer(buttons); }
  std::unique_ptr<IProgress> CreateProgressWindow(const std::string&, int, bool) override {
    return std::make_unique<TQuietProgress>();
  }
};

/// Answers every question for a new name with the same names: the seed
/// writer builds records that only a dialog would otherwise name.
class TNamingUI : public TQuietUI {
 public:
  std::optional<TNewNameAnswer> AskNewName(const std::string&, bool, std::uint32_t language) override {
    return TNewNameAnswer{"Saatgut", "seed", language};
  }
};

/// While it lasts: an empty current project and the naming answers, so that
/// seed objects are made as the program makes them; the user interface
/// before it and no current project after.
class TSeedProject {
 public:
  TSeedProject() : FPrevious(Q6().UI()) {
    (void)SetCurrentProject(TProject::CreateEmpty());
    Q6().SetUI(&FNaming);
  }
  ~TSeedProject() {
    Q6().SetUI(&FPrevious);
    (void)SetCurrentProject(nullptr);
  }
  TSeedProject(const TSeedProject&) = delete;
  TSeedProject& operator=(const TSeedProject&) = delete;

 private:
  TNamingUI FNaming;
  IUserInterface& FPrevious;
};

/// A new object of class T, finished and named `name` in both languages.
template <typename T>
std::unique_ptr<T> NewNamed(const char* name) {
  auto object = std::make_unique<T>();
  object->FinishCreation();
  object->SetDomName(name);
  object->SetEngName(name);
  return object;
}

/// A new object of class T named `name`, added to `collection` (which owns it).
template <typename T>
T& AddNamed(TLirvoCollection& collection, const char* name) {
  return static_cast<T&>(collection.AddObject(NewNamed<T>(name)));
}

/// Runs `read`; the program's own exceptions are the expected end of bad data.
template <typename F>
void Expecting(F&& read) {
  try {
    read();
  } catch (const EQ6Error&) {
  } catch (const EAbort&) {
  } catch (const ERangeError&) {
  } catch (const EConvertError&) {
  }
}

struct TFuzzState {
  std::unique_ptr<TScopedContext> Context;
  TQuietUI UI;
  std::filesystem::path Folder;
  std::filesystem::path File;
};

TFuzzState& State() {
  static TFuzzState state;
  return state;
}

void WriteInputFile(const std::filesystem::path& file, std::string_view bytes) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

/// Walks the body with the binary reader's primitives, each chosen by the next
/// byte, until the data ends.
void ReadPrimitives(TQ6BinaryReader& reader) {
  while (!reader.ReadPastEnd() && reader.Remaining() > 0) {
    switch (reader.ReadByte() % 12) {
      case 0: reader.ReadBoolean(); break;
      case 1: reader.ReadWord(); break;
      case 2: reader.ReadInt8(); break;
      case 3: reader.ReadInt16(); break;
      case 4: reader.ReadInt32(); break;
      case 5: reader.ReadDouble(); break;
      case 6: reader.ReadShortString(); break;
      case 7: reader.ReadAnsiString(); break;
      case 8: reader.ReadString(); break;
      case 9: reader.ReadGUID(); break;
      case 10: reader.ReadTag(); break;
      default: {
        char buffer[7];
        reader.Read(buffer, sizeof buffer);
      }
    }
  }
}

/// A model object whose record embeds every kind of link reference and link
/// list, so that whole part files reach the link readers the way process and
/// scenario records will. Registered under a tag of its own in the fuzz
/// program only.
class TLinkRecordObject : public TLirvoObject {
  LIRVO_CLASS_NAME(TLinkRecordObject)
  LIRVO_CLASS_TAG(21250)

  void Store(TQ6BinaryWriter& writer) const override {
    TLirvoObject::Store(writer);
    WriteLinkRef(Process.get(), writer);
    WriteLinkRef(Product.get(), writer);
    WriteTransportLink(Transport.get(), writer);
    WriteValuedLinkList(Air.get(), writer, 0);
    WriteValuedLinkList(Inputs.get(), writer, kTagScenarioDemandItem);
    Credits.Store(writer);
    WriteTransLinkCollection(Materials.get(), writer);
    WriteResLinkCollection(Residues.get(), writer);
  }

  void Load(TQ6BinaryReader& reader) override {
    TLirvoObject::Load(reader);
    ReadProcessLink(Process, reader);
    ReadProductLink(Product, reader);
    ReadTransportLink(Transport, reader, true);
    ReadValuedLinkList(Air, reader, &MakeValuedLink<TAirEmissionLink>);
    ReadIOCollection(Inputs, reader);
    Credits.Load(reader);
    ReadTransLinkCollection(Materials, reader);
    ReadResLinkCollection(Residues, reader);
  }

  bool FixUp() override {
    bool ok = TLirvoObject::FixUp();
    for (TLinkList* list : {static_cast<TLinkList*>(Air.get()), static_cast<TLinkList*>(Inputs.get()),
                            static_cast<TLinkList*>(&Credits), static_cast<TLinkList*>(Materials.get()),
                            static_cast<TLinkList*>(Residues.get())}) {
      if (!list) continue;
      for (int i = 0; i < list->Count(); ++i) {
        list->GetName(i);
        list->InUse(this);
      }
    }
    if (Transport) {
      Transport->GetTransportName();
      Transport->LinkInUse(this);
    }
    if (Residues)
      for (int i = 0; i < Residues->Count(); ++i) Residues->GetResidualLink(i)->GetResidualName();
    return ok;
  }

  std::unique_ptr<TProcessLink> Process;
  std::unique_ptr<TProductLink> Product;
  std::unique_ptr<TTransportLink> Transport;
  std::unique_ptr<TValuedLinkList> Air;
  std::unique_ptr<TQ6IOCollection> Inputs;
  TQ6CreditCollection Credits;
  std::unique_ptr<TTransLinkCollection> Materials;
  std::unique_ptr<TResLinkCollection> Residues;
};

/// The collection body as written from memory (without the end byte's meaning).
std::string BodyBytes(const TLirvoCollection& collection) {
  TQ6MemoryBinaryWriter writer;
  collection.StoreBody(writer, nullptr);
  return writer.Data();
}

[[noreturn]] void Finding(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "%s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

/// Reads `written` (bytes a collection wrote from memory) back and requires
/// that the copy writes the same bytes: whatever a collection holds, its own
/// record must read back to itself. `when` names the step in the report.
void RequireRoundTrip(const std::string& written, const char* when) {
  TQ6MemoryReader again(written);
  std::unique_ptr<TLirvoCollection> copy;
  try {
    copy = ReadCollection(again, nullptr);
  } catch (const std::exception& e) {
    Finding(when, std::string("the bytes written cannot be read back: ") + e.what());
  }
  const std::string rewritten = BodyBytes(*copy);
  if (rewritten != written) {
    const auto at = std::mismatch(written.begin(), written.end(), rewritten.begin(), rewritten.end());
    Finding(when, "the bytes written read back to an object that writes other bytes (first difference at byte " +
                      std::to_string(at.first - written.begin()) + " of " + std::to_string(written.size()) + " and " +
                      std::to_string(rewritten.size()) + ")");
  }
}

/// Reads the body as a part file of the class its tag names. Reading may
/// normalise (clamped values, repaired records, old layouts), so the identity
/// required is that of what was read: write(read(x)) == write(read(write(read(x)))).
/// Then, with the collection in every project slot (links of every kind resolve
/// in it, whatever class they expect), its links are resolved and the same
/// identity is required of the resolved collection.
void ReadWholeCollection(TQ6BinaryReader& reader) {
  TQuietProgress progress;
  std::unique_ptr<TLirvoCollection> collection = ReadCollection(reader, &progress);
  RequireRoundTrip(BodyBytes(*collection), "a collection as read");
  std::vector<std::unique_ptr<TScopedProjectCollection>> slots;
  for (TCollectionSlot slot : kAllCollectionSlots)
    slots.push_back(std::make_unique<TScopedProjectCollection>(slot, collection.get()));
  collection->FixUp();
  RequireRoundTrip(BodyBytes(*collection), "a collection after FixUp");
}

/// The slot whose collection class has the collection's tag; none for the
/// classes no project slot holds (the base collection, regulations).
std::optional<TCollectionSlot> SlotOf(const TLirvoCollection& collection) {
  for (TCollectionSlot slot : kAllCollectionSlots)
    if (CollectionTagOfSlot(slot) == collection.RegID()) return slot;
  return std::nullopt;
}

/// The part file bodies of the project the program ships, read once: the
/// collection bodies by slot and, after them, the location records (empty
/// where the install data folder holds none). The rest of the project a
/// fuzzed part is put into.
const std::array<std::string, kCollectionSlotCount + 1>& BundledBodies() {
  static const std::array<std::string, kCollectionSlotCount + 1> bodies = [] {
    std::array<std::string, kCollectionSlotCount + 1> result;
    std::error_code ec;
    for (const auto& file : std::filesystem::directory_iterator(Q6().InstallDataDir() / "data", ec)) {
      if (!file.is_regular_file(ec) || file.path().stem() != "standard") continue;
      const std::string bytes = ReadWholeFile(file.path());
      const std::string body = bytes.substr(kQ6FileHeaderSize);
      if (file.path().extension() == kLocationFileExt) {
        result[kCollectionSlotCount] = body;
        continue;
      }
      TQ6MemoryReader probe(body);
      if (std::optional<TCollectionSlot> slot = SlotOf(*ReadCollection(probe, nullptr)))
        result[static_cast<std::size_t>(*slot)] = body;
    }
    return result;
  }();
  return bodies;
}

/// A new collection of the class registered under `tag`; nullptr when none is.
std::unique_ptr<TLirvoCollection> NewCollection(std::int16_t tag) {
  return OwningCastOrNull<TLirvoCollection>(CollectionClasses().Create(tag));
}

/// The bundled project, read from its collection bodies; slots it has no body
/// for get an empty collection of their class. The caller owns it.
std::unique_ptr<TProject> BundledProject() {
  auto project = std::make_unique<TProject>();
  for (TCollectionSlot slot : kAllCollectionSlots) {
    const std::string& body = BundledBodies()[static_cast<std::size_t>(slot)];
    if (body.empty()) {
      (void)project->SetCollection(slot, NewCollection(CollectionTagOfSlot(slot)));
      continue;
    }
    TQ6MemoryReader reader(body);
    (void)project->SetCollection(slot, ReadCollection(reader, nullptr));
  }
  std::unique_ptr<TQ6Location> tree = BuildLocationTree();
  TQ6MemoryReader locations(BundledBodies()[kCollectionSlotCount]);
  tree->AppendFrom(locations);
  (void)project->SetLocationTree(std::move(tree));
  return project;
}

/// Puts the body into the bundled project, in the collection of the class
/// its tag names, either as the part a project loads (the collection read
/// replaces the bundled one) or as data imported into the project (its objects
/// are appended with AppendFrom, which takes any collection tag; objects
/// already present are dropped). The fourth Int16 of the collection header,
/// which readers skip, chooses: odd loads, even imports. Then runs what
/// loading a project runs: the processes' Update, the fixed categories and
/// products of files up to version 225, the sources' check and order, the
/// repair of duplicate GUIDs (which rewrites every collection from its own
/// records) and the FixUp of every collection; the collection must still
/// round-trip. A tag of a class no
/// project holds appends into an empty collection of that class.
void PutIntoProject(const std::string& body, std::int16_t version, const std::string& fileName) {
  TQ6VersionedReader header(body.substr(0, 8), version);
  const std::int16_t tag = header.ReadInt16();
  header.ReadInt16();
  header.ReadInt16();
  const bool load = (header.ReadInt16() & 1) != 0;
  std::unique_ptr<TLirvoCollection> target = NewCollection(tag);
  if (!target) target = NewCollection(kTagTLirvoCollection);
  const std::optional<TCollectionSlot> slot = SlotOf(*target);
  TQ6VersionedReader reader(body, version, fileName);
  TQuietProgress progress;
  if (!slot) {
    target->AppendFrom(reader, 0, &progress);
    RequireRoundTrip(BodyBytes(*target), "a collection appended to");
    return;
  }
  // The project goes when the input is done, however its reading ends, so
  // that no input sees what an earlier one left in the slots.
  struct TInputProject {
    TInputProject() { (void)SetCurrentProject(BundledProject()); }
    ~TInputProject() { (void)SetCurrentProject(nullptr); }
    TInputProject(const TInputProject&) = delete;
    TInputProject& operator=(const TInputProject&) = delete;
  } current;
  TProject& project = CurrentProject();
  if (load)
    (void)project.SetCollection(*slot, ReadCollection(reader, &progress));  // the bundled one is freed
  else
    project.Collection(*slot)->AppendFrom(reader, 0, &progress);
  if (TLirvoCollection* processes = project.Collection(TCollectionSlot::Processes)) processes->Update();
  if (version <= 225) {
    if (TCategoryCollection* categories = project.Categories()) categories->CreateFixedItems();
    if (TProductCollection* products = project.Products()) products->CreateFixedItems();
  }
  if (TSourceCollection* sources = project.Sources()) {
    if (sources->IsEmpty()) CheckSourcesOfAllCollections();
    sources->ReSort();
  }
  project.FixDuplicateGUIDs();
  project.FixUpAllCollections();
  RequireRoundTrip(BodyBytes(*project.Collection(*slot)), "a project collection after loading or importing");
}

/// The bytes of the location part file of `root`'s tree.
std::string LocationBytes(const TQ6Location& root) {
  TQ6MemoryBinaryWriter writer;
  if (const auto* first = AsLocation(root.Child())) first->ExportToStream(writer);
  return writer.Data();
}

/// Runs `use` on a fresh location tree installed in the context (a node
/// reaches its root through it) and puts the previous tree back after, also
/// when `use` throws.
template <typename F>
void WithFreshLocationTree(F use) {
  std::unique_ptr<TQ6Location> previous = SetLocationTree(BuildLocationTree());
  try {
    use(LocationTree());
  } catch (...) {
    (void)SetLocationTree(std::move(previous));
    throw;
  }
  (void)SetLocationTree(std::move(previous));
}

/// Reads the body as the location part file (".ggr") into a fresh tree, the
/// way a project loads it, and requires the same identity as for collections.
void ReadLocationTree(TQ6BinaryReader& reader) {
  std::string first;
  WithFreshLocationTree([&](TQ6Location& tree) {
    tree.AppendFrom(reader);
    first = LocationBytes(tree);
  });
  WithFreshLocationTree([&](TQ6Location& tree) {
    TQ6MemoryReader again(first);
    try {
      tree.AppendFrom(again);
    } catch (const std::exception& e) {
      Finding("a location tree", std::string("the bytes written cannot be read back: ") + e.what());
    }
    if (LocationBytes(tree) != first)
      Finding("a location tree", "the bytes written read back to a tree that writes other bytes");
  });
}

/// Reads `file` as an owner file when its body starts with the owner list's
/// tag (the fuzzer chooses by that tag), and requires the same identity as for
/// collections of what was read. `folder` holds the files written meanwhile.
void ReadOwnerFile(const std::filesystem::path& file, const std::string& body, const std::filesystem::path& folder) {
  if (TQ6MemoryReader(body.substr(0, 2)).ReadInt16() != kTagTQ6Ownerlist) return;
  TQ6Ownerlist owners;
  owners.LoadFromFile(file);
  const std::filesystem::path first = folder / "first.q6o", second = folder / "second.q6o";
  owners.StoreToFile(first);
  TQ6Ownerlist copy;
  try {
    copy.LoadFromFile(first);
  } catch (const std::exception& e) {
    Finding("an owner file", std::string("the bytes written cannot be read back: ") + e.what());
  }
  copy.StoreToFile(second);
  if (ReadWholeFile(second) != ReadWholeFile(first))
    Finding("an owner file", "the bytes written read back to owners that write other bytes");
}

/// One reader of the body: a name for messages and the routine.
struct TBodyRead {
  const char* Name;
  std::function<void(TQ6BinaryReader&)> Run;
};

const std::vector<TBodyRead>& BodyReads() {
  static const std::vector<TBodyRead> reads = {
      {"primitives", ReadPrimitives},
      {"collection", ReadWholeCollection},
      {"location tree", ReadLocationTree},
      {"input collection",
       [](TQ6BinaryReader& r) {
         std::unique_ptr<TQ6IOCollection> list;
         ReadIOCollection(list, r);
       }},
      {"valued link list",
       [](TQ6BinaryReader& r) {
         std::unique_ptr<TValuedLinkList> list;
         ReadValuedLinkList(list, r, &MakeValuedLink<TSewageLink>);
       }},
      {"credit collection",
       [](TQ6BinaryReader& r) {
         TQ6CreditCollection list;
         list.Load(r);
       }},
      {"transport link collection",
       [](TQ6BinaryReader& r) {
         std::unique_ptr<TTransLinkCollection> list;
         ReadTransLinkCollection(list, r);
       }},
      {"residual link collection",
       [](TQ6BinaryReader& r) {
         std::unique_ptr<TResLinkCollection> list;
         ReadResLinkCollection(list, r);
       }},
  };
  return reads;
}

/// Header plus body, for seeds.
std::string PartFile(int version, const std::string& body) {
  return MakeFileHeader(version, "fuzz seed") + body;
}

using TSeeds = std::vector<std::pair<std::string, std::string>>;

/// The body of `collection` under the header of this version and of each of
/// `older`, as seeds named "<name>-<version>".
void AddVersionSeeds(TSeeds& seeds, const std::string& name, const TLirvoCollection& collection,
                     std::initializer_list<int> older) {
  const std::string body = BodyBytes(collection);
  const auto add = [&](int version) {
    seeds.emplace_back(name + "-" + std::to_string(version), PartFile(version, body));
  };
  add(static_cast<int>(kQ6FileVersion));
  for (int version : older) add(version);
}

/// One seed per registered class: every collection class empty, and every
/// object class as a freshly created object in the collection of the current
/// project it belongs to (the base collection for classes that belong to
/// none), so that the fuzzer starts from a valid record of each class.
void AddModelClassSeeds(TSeeds& seeds) {
  const TSeedProject project;
  for (const TCollectionClass& entry : CollectionClasses().Entries()) {
    std::unique_ptr<TLirvoList> list = entry.Create();
    auto* collection = dynamic_cast<TLirvoCollection*>(list.get());
    if (!collection) continue;
    // Also under the header of version 225, whose projects get fixed items on loading.
    AddVersionSeeds(seeds, "empty-" + std::string(entry.ClassName), *collection, {225});
  }
  for (const TObjectClass& entry : ObjectClasses().Entries()) {
    std::unique_ptr<TLirvoRootObject> created = entry.Create();
    auto* object = dynamic_cast<TLirvoSimpleObject*>(created.get());
    if (!object) continue;
    object->FinishCreation();
    object->SetDomName("Saatgut " + std::string(entry.ClassName));
    object->SetEngName("seed");
    // What a fresh object lacks and a reader must take apart: rules, pictures.
    if (auto* standard = dynamic_cast<TStandard*>(object)) {
      const int index = standard->NewRegulation();
      if (TRegulation* regulation = standard->GetRegulation(index))
        for (int i = 0; i < 2; ++i) regulation->NewRule(i).SetValue(50.0 * (i + 1));
    } else if (auto* reference = dynamic_cast<TReference*>(object)) {
      reference->SetRefType(TRefType::rtJpg);
      reference->SetRefData(TBitmap::MakeBlank(2, 3));
    } else if (auto* category = dynamic_cast<TCategory*>(object)) {
      category->SetBitmap(TBitmap::MakeBlank(3, 2));
    }
    const auto* own = dynamic_cast<const TLirvoCollection*>(object->OwnCollection());
    std::unique_ptr<TLirvoList> made = CollectionClasses().Create(own ? own->RegID() : kTagTLirvoCollection);
    auto* collection = dynamic_cast<TLirvoCollection*>(made.get());
    if (!collection) continue;
    collection->Add(std::move(created));
    seeds.emplace_back("class-" + std::string(entry.ClassName), PartFile(kQ6FileVersion, BodyBytes(*collection)));
  }
  // A location tree with sublocations, one below another.
  WithFreshLocationTree([&](TQ6Location& tree) {
    TQ6Location* town = tree.CreateChildLocation(LettersToCountryCode("DE"), "Leipzig");
    if (town) town->CreateChildLocation(LettersToCountryCode("DE"), "Connewitz");
    tree.CreateChildLocation(LettersToCountryCode("FR"), "Lyon");
    tree.FixUp();
    seeds.emplace_back("locations", PartFile(kQ6FileVersion, LocationBytes(tree)));
  });
}

/// Mixers with inputs (one carried, one from another mixer, one without
/// supplier) and the mixed fuels of an energy mixer, under the header of
/// this version and of the versions before the energy mixer's fields (235)
/// and the mixers' NACE code (233).
void AddMixerSeeds(TSeeds& seeds) {
  const TSeedProject project;
  TLirvoCollection processes;
  TLirvoCollection products;
  auto& energy = AddNamed<TEDispatcher>(processes, "Strommix");
  auto& material = AddNamed<TPDispatcher>(processes, "Kiesmix");
  auto& vehicles = AddNamed<TVDispatcher>(processes, "Flotte");
  auto& fuels = AddNamed<TFuelMixer>(processes, "Kohlemix");
  energy.AddEingang(&material, &vehicles, 0.75);
  energy.SetTransportLength(0, 120);
  energy.AddEingang(&fuels, nullptr, 0.25);
  material.SetProzentBezug(false);
  material.AddEingang(&energy, nullptr, 3);
  material.AddEingang(nullptr, nullptr, 2);
  vehicles.AddEingang(&vehicles, nullptr, 1);
  fuels.AddEingang(&energy, nullptr, 0.5);
  fuels.AddEingang(&material, &vehicles, 0.5);
  fuels.SetNaceCode(TNaceCode{0, 40, 1, 2});
  // The energy mixer's inputs deliver one coal, so its mixed fuel is solid;
  // the gas mixture belongs to a mixer without inputs.
  auto& coal = AddNamed<TFBrennstoff>(products, "Kohle");
  material.SetErzeugnis(&coal);
  fuels.SetErzeugnis(&coal);
  auto& gasMixer = AddNamed<TEDispatcher>(processes, "Gasmix");
  auto solid = NewNamed<TSolidFuelMix>("Kohlemischung");
  auto gas = NewNamed<TGasFuelMix>("Gasmischung");
  solid->SetMixer(&energy);
  gas->SetMixer(&gasMixer);
  products.AddObject(std::move(solid));
  products.AddObject(std::move(gas));
  AddVersionSeeds(seeds, "mixers", processes, {235, 232});
  AddVersionSeeds(seeds, "mixed-fuels", products, {235, 232});
}

/// Vehicles: a freight vehicle with three driving modes and two fuels, the
/// second with its own supplier and transport, and a passenger vehicle
/// without main input, under the header of this version and of the layouts
/// before the freight flag (241), the fuel supplies (240) and the second and
/// third fuels (239).
void AddVehicleSeeds(TSeeds& seeds) {
  const TSeedProject project;
  TLirvoCollection processes;
  TLirvoCollection products;
  auto& diesel = AddNamed<TFBrennstoff>(products, "Diesel");
  auto& gas = AddNamed<TFBrennstoff>(products, "Erdgas");
  auto& truck = AddNamed<TGueterVerkehr>(processes, "Lkw");
  auto& car = AddNamed<TPersonenVerkehr>(processes, "Pkw");
  truck.SetFuel(1, &diesel);
  truck.SetFuel(2, &gas);
  truck.SetFuelSource(2, &car);
  truck.SetFuelTransport(2, &truck);
  truck.SetFuelTransportLength(2, 80);
  truck.SetCountModes(3);
  for (int m = 1; m <= 3; ++m) {
    truck.SetFahrLeistung(m, 2, 500.0 * m);
    truck.SetSpezVerbrauch(m, 1, 8 + m);
    truck.SetSpezVerbrauch(m, 2, 9 + m);
  }
  truck.SetBeladung(18);
  truck.SetIsDoubleWay(true);
  car.SetLastModified(46000);
  AddVersionSeeds(seeds, "vehicles", processes, {241, 240, 239});
}

/// Combined heat and power plants: one on a steam network with heat as its
/// main output and one extraction-condensing plant, under the header of this
/// version and of the layout before the main-output flag (242).
void AddCHPSeeds(TSeeds& seeds) {
  const TSeedProject project;
  TLirvoCollection processes;
  TLirvoCollection products;
  auto& power = AddNamed<TImmateriellerET>(products, "Strom");
  auto& heat = AddNamed<TImmateriellerET>(products, "Fernwärme");
  auto& steam = AddNamed<TQ6CHPProcess>(processes, "Heizkraftwerk");
  steam.SetErzeugnis(&heat);
  steam.SetCreditProduct(0, &power);
  steam.SetFW309(TQ6Fw309::Q6FW309Dampf);
  steam.SetMainOutputIsElectricity(false);
  steam.SetLeistung(50);
  steam.SetPElCHP(40);
  steam.SetPTh(60);
  steam.SetHoursOfUseCHP(3000);
  auto& condensing = AddNamed<TQ6CHPProcess>(processes, "Entnahmekraftwerk");
  condensing.SetFW309(TQ6Fw309::Q6FW309Stromverlust);
  condensing.SetInputProcess(&steam);
  AddVersionSeeds(seeds, "chp", processes, {242});
}

/// Services and a residual handler: a money service with two resource links
/// (one to a resource of the products, one to none), a service without links
/// and a handler whose record names an output product, under the header of
/// this version, of a layout without the consumption amount (233), of the
/// oldest with a resource list (227) and of one without (226).
void AddServiceSeeds(TSeeds& seeds) {
  const TSeedProject project;
  TLirvoCollection processes;
  TLirvoCollection products;
  auto& coal = AddNamed<TRessource>(products, "Kohle");
  auto& gravel = AddNamed<TMaterial>(products, "Kies");
  auto& consultancy = AddNamed<TMoneyService>(processes, "Beratung");
  consultancy.AddRessource(&coal, 0);
  consultancy.SetResShareKEA(0, 0.5);
  consultancy.SetResShareKEV(0, 0.4);
  consultancy.SetResShareKSA(0, 3);
  consultancy.AddRessource(&coal, 1);
  consultancy.SetRessource(1, nullptr);
  consultancy.SetResShareKSA(1, 7);
  AddNamed<TMoneyService>(processes, "Versicherung");
  auto& dump = AddNamed<TResidualHandler>(processes, "Deponie");
  dump.SetErzeugnis(&gravel);
  AddVersionSeeds(seeds, "services", processes, {233, 227, 226});
}

/// An energy-system scenario of two years (a time series): plants with unit
/// counts and hours, a line, an electric grid and demands, under the header of
/// this version and of the layouts with 16-bit unit counts (210), 16-bit hours
/// (208) and six plants without transport (204).
void AddEnergySystemSeeds(TSeeds& seeds) {
  const TSeedProject project;
  TLirvoCollection processes;
  TLirvoCollection scenarios;
  auto& coal = AddNamed<TEUmwandlung>(processes, "Kohlekraftwerk");
  auto& gas = AddNamed<TEUmwandlung>(processes, "Gaskraftwerk");
  auto& line = AddNamed<TImmatTransport>(processes, "Leitung");
  auto& scenario = AddNamed<TEMScenario>(scenarios, "Stromsystem");
  scenario.SetTimeTable(true);
  scenario.SetStartYear(2025);
  scenario.SetStepYear(5);
  for (int opt = 1; opt <= 2; ++opt) {
    auto* option = dynamic_cast<TEMScenarioOption*>(scenario.InsertOption(opt));
    if (!option) continue;
    option->InsertPP(1, &coal);
    option->InsertPP(2, &gas);
    option->SetPPCount(2, opt + 1);
    option->SetPPHours(1, 4000.0 + 500 * opt);
    option->InsertTD(1, &line);
    option->SetTDLength(1, 40);
    option->SetTDShare(1, 0.5);
    option->SetGridEl(&gas);
    option->SetDemand(TDemandTyp::dtMWEl, 300);
    option->SetDemand(TDemandTyp::dtTJEl, 4000.0 * opt);
  }
  AddVersionSeeds(seeds, "energy-system", scenarios, {210, 208, 204});
}

/// The part files of the project the program ships, when the install data
/// folder holds it: real records with links between every kind of object.
/// Then each of its collections once more, loaded (PutIntoProject) with a
/// second copy of its first object and with a copy of the first product
/// appended: GUIDs held twice, which loading repairs.
void AddBundledProjectSeeds(TSeeds& seeds) {
  const std::filesystem::path folder = Q6().InstallDataDir() / "data";
  std::error_code ec;
  for (const auto& file : std::filesystem::directory_iterator(folder, ec)) {
    if (!file.is_regular_file(ec) || file.path().stem() != "standard") continue;
    seeds.emplace_back("bundled" + file.path().extension().string(), ReadWholeFile(file.path()));
  }
  if (const std::filesystem::path owners = Q6().InstallDataDir() / "lirvo.q6o"; std::filesystem::exists(owners, ec))
    seeds.emplace_back("bundled-owners", ReadWholeFile(owners));
  const auto& bodies = BundledBodies();
  // The same bodies under the headers of older versions whose records
  // differ from the newest in a few fields: a start for the older layouts.
  for (int version : {240, 233, 226})
    for (TCollectionSlot slot : kAllCollectionSlots)
      if (const std::string& body = bodies[static_cast<std::size_t>(slot)]; !body.empty())
        seeds.emplace_back("bundled-" + std::to_string(static_cast<int>(slot)) + "-" + std::to_string(version),
                           PartFile(version, body));
  const std::string& products = bodies[static_cast<std::size_t>(TCollectionSlot::Products)];
  for (TCollectionSlot slot : kAllCollectionSlots) {
    const std::string& body = bodies[static_cast<std::size_t>(slot)];
    if (body.empty() || products.empty()) continue;
    TQ6MemoryReader reader(body), again(body), product(products);
    std::unique_ptr<TLirvoCollection> collection = ReadCollection(reader, nullptr);
    std::unique_ptr<TLirvoCollection> copy = ReadCollection(again, nullptr);
    std::unique_ptr<TLirvoCollection> productCopy = ReadCollection(product, nullptr);
    if (copy->IsEmpty() || productCopy->IsEmpty()) continue;
    collection->Add(copy->Extract(0));
    collection->Add(productCopy->Extract(0));
    std::string bytes = BodyBytes(*collection);
    bytes[6] = 1;  // the fourth Int16: odd loads
    bytes[7] = 0;
    seeds.emplace_back("bundled-duplicates-" + std::string(collection->ClassName()), PartFile(kQ6FileVersion, bytes));
  }
}

}  // namespace

void SetUpOnce() {
  TFuzzState& state = State();
  if (state.Context) return;
  state.Context = std::make_unique<TScopedContext>();
  Q6().SetUI(&state.UI);
  // Every model class, so that part files of every collection kind reach
  // their readers.
  RegisterAllModelClasses();
  RegisterObjectClass<TLinkRecordObject>();
  BundledBodies();
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "lirvo-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  state.Folder = pattern;
  state.File = state.Folder / "input.q6x";
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(State().Folder, ignored);
    State().Context.reset();
  });
}

void ReadPartFile(std::string_view bytes) {
  TFuzzState& state = State();
  WriteInputFile(state.File, bytes);
  std::unique_ptr<TQ6BinaryFileReader> file;
  Expecting([&] { file = TQ6BinaryFileReader::Open(state.File); });
  if (!file) return;
  std::string body(bytes.substr(kQ6FileHeaderSize));
  // Reading location links adds the countries and unknown places they name
  // to the context's tree: every input gets a fresh one, so that no input
  // sees what an earlier one left.
  (void)SetLocationTree(BuildLocationTree());
  for (const TBodyRead& read : BodyReads()) {
    TQ6VersionedReader reader(body, file->Version(), file->FileName());
    Expecting([&] { read.Run(reader); });
  }
  Expecting([&] { PutIntoProject(body, file->Version(), file->FileName()); });
  Expecting([&] { ReadOwnerFile(state.File, body, state.Folder); });
}

std::vector<std::pair<std::string, std::string>> MakeSeeds() {
  std::vector<std::pair<std::string, std::string>> seeds;
  auto add = [&seeds](const std::string& name, int version, const std::string& body) {
    seeds.emplace_back(name + "-" + std::to_string(version), PartFile(version, body));
  };

  // A collection whose first object links to itself and to the second one
  // through every kind of link and list.
  TLirvoCollection collection;
  auto plain = std::make_unique<TLirvoObject>();
  plain->FinishCreation();
  plain->SetDomName("Kohle");
  plain->SetEngName("coal");
  const TGUID other = plain->GetGUID();
  auto record = std::make_unique<TLinkRecordObject>();
  record->FinishCreation();
  record->SetDomName("Kraftwerk");
  const TGUID self = record->GetGUID();
  record->Process = std::make_unique<TProcessLink>();
  record->Process->SetGUID(other);
  record->Product = std::make_unique<TProductLink>();
  record->Product->SetGUID(other);
  record->Transport = std::make_unique<TTransportLink>();
  record->Transport->SetGUID(other);
  record->Transport->SetValue(2);
  record->Transport->SetTransLength(100);
  record->Transport->SetTransportGUID(self);
  record->Air = std::make_unique<TValuedLinkList>(&MakeValuedLink<TAirEmissionLink>);
  record->Inputs = std::make_unique<TQ6IOCollection>();
  record->Materials = std::make_unique<TTransLinkCollection>();
  record->Residues = std::make_unique<TResLinkCollection>();
  for (int i = 0; i < 2; ++i) {
    auto air = std::make_unique<TAirEmissionLink>();
    air->SetGUID(other);
    air->SetValue(0.5 + i);
    record->Air->Add(std::move(air));
    auto input = std::make_unique<TIOLink>();
    input->SetGUID(i ? self : other);
    input->SetValue(1);
    record->Inputs->Add(std::move(input));
    auto credit = std::make_unique<TCreditLink>();
    credit->SetGUID(other);
    credit->SetValue(0.25);
    record->Credits.Add(std::move(credit));
    auto material = std::make_unique<TTransportLink>();
    material->SetGUID(other);
    material->SetTransportGUID(self);
    material->SetTransLength(10);
    record->Materials->Add(std::move(material));
    auto residue = std::make_unique<TResidualLink>();
    residue->SetGUID(self);
    if (i) residue->SetResidualIndex(37);
    record->Residues->Add(std::move(residue));
  }
  record->Materials->Add(std::make_unique<TResidualLink>());
  collection.AddObject(std::move(plain));
  collection.AddObject(std::move(record));
  add("link-records", 243, BodyBytes(collection));

  TSourceCollection sources;
  sources.UnknownSource();
  add("sources", 243, BodyBytes(sources));

  // The list records alone, newest form.
  TQ6MemoryBinaryWriter lists;
  WriteValuedLinkList(collection.ObjectAs<TLinkRecordObject>(1)->Air.get(), lists, 0);
  add("valued-list", 243, lists.Data());
  TQ6MemoryBinaryWriter transports;
  WriteTransLinkCollection(collection.ObjectAs<TLinkRecordObject>(1)->Materials.get(), transports);
  add("transport-list", 243, transports.Data());
  TQ6MemoryBinaryWriter residues;
  WriteResLinkCollection(collection.ObjectAs<TLinkRecordObject>(1)->Residues.get(), residues);
  add("residual-list", 243, residues.Data());
  TQ6MemoryBinaryWriter credits;
  collection.ObjectAs<TLinkRecordObject>(1)->Credits.Store(credits);
  add("credit-list", 243, credits.Data());

  // Older layouts, by hand: names instead of GUIDs, the transport fields of 222.
  auto shortString = [](const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; };
  auto int16 = [](int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; };
  auto dbl = [](double v) {
    TQ6MemoryBinaryWriter w;
    w.WriteDouble(v);
    return w.Data();
  };
  const std::string input222 = int16(21114) + int16(1) + int16(1) + int16(0) + int16(21070) + shortString("coal") + dbl(1.5);
  const std::string trans222 = int16(21201) + int16(1) + int16(1) + int16(0) + int16(21158) + shortString("coal") +
                               dbl(2) + dbl(50) + shortString("truck");
  const std::string res222 = int16(21205) + int16(1) + int16(21204) + shortString("landfill") + dbl(0.1) + dbl(5) +
                             shortString("") + std::string(1, '\x24') + std::string(16, '\0');
  for (int version : {222, 221, 200}) {
    add("input-list", version, input222);
    add("transport-list", version, trans222);
    add("residual-list", version, res222);
  }
  // A category of version 216: the object record of its time (names instead
  // of GUIDs, three references and the source by name) and its picture as a
  // device-independent bitmap record.
  const std::string blank = TBitmap::MakeBlank(2, 2)->Bytes();
  const std::string dib = blank.substr(14, 40);  // the info header, no colour table
  const std::string pixels = blank.substr(54);
  TQ6MemoryBinaryWriter old;
  old.WriteInt16(kTagTCategoryCollection);
  for (int word : {1, 1, 0}) old.WriteInt16(static_cast<std::int16_t>(word));
  old.WriteInt16(kTagTCategory);
  old.WriteShortString("Kraftwerke");
  old.WriteAnsiString("alt");
  old.WriteBoolean(false);
  old.WriteInt32(0);
  for (int i = 0; i < 3; ++i) old.WriteShortString(i ? "" : "Handbuch");
  old.WriteShortString("tarno");
  old.WriteByte(1);
  old.WriteByte(0);                 // class
  old.Write("kw.bmp\0\0\0", 9);  // the old fixed-length file name
  for (int i = 0; i < nSelectable; ++i) old.WriteBoolean(i % 2 == 0);
  old.WriteInt16(kCategoryBitmapMarker);
  old.WriteWord(0);  // colours
  old.WriteWord(static_cast<std::uint16_t>(dib.size()));
  old.Write(dib.data(), dib.size());
  old.WriteInt32(static_cast<std::int32_t>(pixels.size()));
  old.Write(pixels.data(), pixels.size());
  for (int i = 0; i < 3; ++i) old.WriteBoolean(false);
  old.WriteByte(0);
  add("category-picture", 216, old.Data());
  add("empty", 130, "");
  AddModelClassSeeds(seeds);
  AddMixerSeeds(seeds);
  AddVehicleSeeds(seeds);
  AddCHPSeeds(seeds);
  AddServiceSeeds(seeds);
  AddEnergySystemSeeds(seeds);
  AddBundledProjectSeeds(seeds);
  return seeds;
}

}  // namespace lirvo::fuzz
