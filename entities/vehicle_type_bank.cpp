/*
 * Creates entity types on demand, finds them again through a hash map, and holds unused ones in
 * three lists by age until memory is wanted. New returns the mapped type, taking it out of the
 * cache if it was there, or has one created and maps it. OnFrame moves the lists on by one age,
 * and FreeOneItem deletes from the oldest list that has an entry. The lists, the cumulative counts
 * and sizes, and the stamp in each type describe the same cache, so they have to change together.
 */
#include "entities/vehicle_type_bank.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/app_links.h"
#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/global_alive.h"
#include "core/memory/free_on_demand.h"
#include "core/strings/c_string.h"
#include "entities/entity_type_links.h"
#include "entities/type_creation.h"
#include "models/binarized/shape_ref_loadable.h"
#include "models/shape_bank.h"
#include "objects/object_keys.h"

const char* const kTypeRootNames[kTypeRootCount] = {"CfgVehicles", "CfgAmmo", "CfgNonAIVehicles", "CfgWeapons",
                                                    "CfgMagazines"};

const char* EntityTypeKeyTraits::GetKey(const LLink<EntityType>& link) {
  const EntityType* const type = link.Get();
  return type != nullptr ? type->bankKey_.CStr() : nullptr;
}

uint32_t EntityTypeKeyTraits::CalculateHashValue(const char* key) {
  uint32_t hash = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(key); *c != 0; ++c) {
    // Without the separator, "ab" with "c" and "a" with "bc" get the same hash; Equal still tells
    // them apart, because it compares the whole key.
    if (*c == static_cast<unsigned char>(kSeparator)) continue;
    // Case is folded because Equal ignores it, and equal keys must hash alike. "Ab" gives 97 * 33
    // + 98 = 3299, the same as "ab".
    const unsigned char folded = *c >= 'A' && *c <= 'Z' ? static_cast<unsigned char>(*c - 'A' + 'a') : *c;
    hash = hash * 33 + folded;
  }
  return hash;
}

bool EntityTypeKeyTraits::Equal(const char* a, const char* b) { return StrICmp(a, b) == 0; }

RString MakeEntityTypeKey(const char* className, const char* shapeName) {
  const char separator[2] = {EntityTypeKeyTraits::kSeparator, 0};
  const RString head = RString::Concat(className, separator);
  return RString::Concat(head.CStr(), shapeName != nullptr ? shapeName : "");
}

RString MakeClassNameFromModel(const char* prefix, const char* modelPath) {
  constexpr size_t kMaxClassName = 511;
  const char* const slash = std::strrchr(modelPath, '\\');
  const char* const file = slash != nullptr ? slash + 1 : modelPath;
  const char* const dot = std::strchr(file, '.');
  const size_t fileLength = dot != nullptr ? static_cast<size_t>(dot - file) : std::strlen(file);
  const size_t prefixLength = std::strlen(prefix);
  if (prefixLength + fileLength > kMaxClassName) {
    // A cut name could name another class.
    LstF("Model %s: its class name would pass %zu characters", modelPath, kMaxClassName);
    return RString();
  }
  // With the prefix "Land_", the path "data\my house.p3d" gives 5 + 8 = 13 characters:
  // "Land_my_house".
  RString name;
  char* const out = name.CreateBuffer(prefixLength + fileLength);
  std::memcpy(out, prefix, prefixLength);
  for (size_t i = 0; i < fileLength; ++i) out[prefixLength + i] = file[i] == ' ' ? '_' : file[i];
  out[prefixLength + fileLength] = 0;
  return name;
}

RString MakeLandClassName(const char* modelPath) { return MakeClassNameFromModel("Land_", modelPath); }

// The start value matters little: ages are differences between this counter and the stamps taken
// from it, and OnFrame alone advances it.
VehicleTypeBank::VehicleTypeBank(bool registerFreeOnDemand) : cacheFrame_(FreeOnDemandFrameNumber()) {
  if (registerFreeOnDemand) {
    RegisterFreeOnDemand(this);
    registered_ = true;
  }
}

VehicleTypeBank::~VehicleTypeBank() {
  // The types go first, while the map and the lists are still usable: freeing a cached type
  // unlinks it and removes its map entry.
  DropAllTypes();
  for (TListBidirHead& list : lists_) list.Forget();
  for (ParamEntryPtr& root : roots_) root.Free();
  map_.Clear();
}

ParamClass& VehicleTypeBank::Config() const { return config_ != nullptr ? *config_ : GlobalConfig(); }

// Leaving the cache protects the found type from FreeOneItem. It may then have no reference at all
// until the caller takes one.
EntityType* VehicleTypeBank::Find(const char* key, uint32_t hash) {
  const LLink<EntityType>& link = map_.GetHashed(key, hash);
  EntityType* const type = link.Get();
  if (type != nullptr && type->InCache()) RemoveFromCache(*type);
  return type;
}

EntityType* VehicleTypeBank::New(const char* className, const char* shapeName) {
  if (className == nullptr || className[0] == 0) return nullptr;
  // The key text is put together on the stack: a lookup of a cached type
  // allocates nothing.
  const size_t classLength = std::strlen(className);
  const size_t shapeLength = shapeName != nullptr ? std::strlen(shapeName) : 0;
  char local[256];
  std::string heap;
  char* key = local;
  // The 2 covers the separator and the terminator. Names of 200 and 54 characters need exactly 256
  // bytes and stay on the stack; one character more moves the key to the heap.
  if (classLength + shapeLength + 2 > sizeof local) {
    heap.resize(classLength + shapeLength + 2);
    key = heap.data();
  }
  std::memcpy(key, className, classLength);
  key[classLength] = EntityTypeKeyTraits::kSeparator;
  if (shapeLength > 0) std::memcpy(key + classLength + 1, shapeName, shapeLength);
  key[classLength + 1 + shapeLength] = 0;
  const uint32_t hash = EntityTypeKeyTraits::CalculateHashValue(key);
  if (EntityType* const found = Find(key, hash)) return found;
  EntityType* const made = CreateEntityType(*this, className, shapeName != nullptr ? shapeName : "");
  if (made == nullptr) return nullptr;
  // Must be set before the type enters the map, which reads its key through GetKey, and
  // FreeOneItem later finds the bucket from the same text. The names are those the type itself
  // reports.
  made->bankKey_ = MakeEntityTypeKey(made->GetClassName().CStr(), made->GetShapeName().CStr());
  map_.Add(LLink<EntityType>(made));
  return made;
}

// Goes through New, so a type may be created here and not just found.
EntityType* VehicleTypeBank::FindShapeDirect(const char* modelPath) {
  const RString name = MakeLandClassName(modelPath);
  return name.IsEmpty() ? nullptr : New(name.CStr(), "");
}

// When no class is named after the model, this scans the whole map. The scan sees only types
// already made, with a scope above 0, and takes the first match in map order.
template <class Match>
EntityType* VehicleTypeBank::FindByModel(const char* modelPath, Match&& match) {
  if (EntityType* const direct = FindShapeDirect(modelPath)) return direct;
  EntityType* found = nullptr;
  map_.ForEach([&](const LLink<EntityType>& link) {
    EntityType* const type = link.Get();
    // The callback cannot end the walk, so the calls after a hit return at once.
    if (found != nullptr || type == nullptr) return;
    if (type->GetScope() > 0 && StrICmp(type->GetModelName().CStr(), modelPath) == 0 && match(*type)) found = type;
  });
  // As in Find, a type that is handed out must not stay where FreeOneItem could delete it.
  if (found != nullptr && found->InCache()) RemoveFromCache(*found);
  return found;
}

EntityType* VehicleTypeBank::FindShape(const char* modelPath) {
  return FindByModel(modelPath, [](const EntityType&) { return true; });
}

EntityType* VehicleTypeBank::FindShapeAndSimulation(const char* modelPath, const char* simulation) {
  return FindByModel(modelPath, [&](const EntityType& type) {
    return StrICmp(type.GetSimulationName().CStr(), simulation) == 0;
  });
}

bool VehicleTypeBank::IsShapeWithoutType(const char* modelPath, int32_t flags) {
  char lowered[256];
  size_t n = 0;
  for (; n < 255 && modelPath[n] != 0; ++n) {
    const char c = modelPath[n];
    lowered[n] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  lowered[n] = 0;
  const LODShape* const model = GShapeBank().FindLoadedByText(lowered, flags);
  // A model that is not loaded gives no grounds to skip the type, so the answer is the same as for
  // one that needs it.
  if (model == nullptr) return false;
  const RString simulation = model->GeometryProperty("class");
  if (simulation.IsEmpty()) return true;
  for (const char* word : {"bushhard", "bushsoft", "treehard", "treesoft"}) {
    if (StrICmp(simulation.CStr(), word) == 0) return true;
  }
  return false;
}

// The first root that has the class decides. A class found in no root answers true, since there is
// nothing to wait for; names starting with # are answered without touching the configuration.
bool VehicleTypeBank::Request(const char* className) {
  if (className[0] == '#') return true;
  CacheConfigClasses();
  for (ParamEntryPtr& root : roots_) {
    ParamClass* const cls = root ? root->GetClassInterface() : nullptr;
    if (cls == nullptr || !cls->FindEntry(className)) continue;
    return cls->RequestLoad(className, true);
  }
  return true;
}

bool VehicleTypeBank::RequestLandShape(const char* modelPath) {
  const RString name = MakeLandClassName(modelPath);
  return name.IsEmpty() || Request(name.CStr());
}

void VehicleTypeBank::CacheConfigClasses() {
  // The first root stands for all five: once it is set, the fetch is skipped. Clear frees the
  // roots, so the next call fetches them again.
  if (roots_[kCfgVehicles]) return;
  ParamClass& config = Config();
  for (int i = 0; i < kTypeRootCount; ++i) roots_[i] = config.FindEntryNoInheritance(kTypeRootNames[i]);
  for (int i = 0; i < kTypeRootCount; ++i) {
    ParamClass* const cls = roots_[i] ? roots_[i]->GetClassInterface() : nullptr;
    // Roots that are absent, empty or already indexed need no work and no warning.
    if (cls == nullptr || cls->GetEntryCount() == 0 || cls->GetMemberIndex() != nullptr) continue;
    LstF("Warning: %s missing in PreloadConfig - may slow down vehicle creation", kTypeRootNames[i]);
    cls->OptimizeFind();
  }
}

void VehicleTypeBank::PreloadTypes() {
  CacheConfigClasses();
  ParamClass& config = Config();
  for (const char* rootName : kTypeRootNames) {
    const ParamEntryPtr root = config.FindEntryNoInheritance(rootName);
    if (!root || !root->IsClass()) continue;
    for (int i = 0; i < root->GetEntryCount(); ++i) {
      GlobalAlive();
      CurrentEntityHostLinks().RefreshProgress();
      const ParamEntryPtr member = root->GetEntryByIndex(i);
      if (!member || !member->IsClass()) continue;
      if (const ParamEntryPtr category = member->FindEntry("vehicleClass")) {
        const RString text = category->GetValueString();
        if (StrICmp(text.CStr(), "Sounds") == 0 || StrICmp(text.CStr(), "Mines") == 0) continue;
      }
      const ParamEntryPtr scope = member->FindEntry("scope");
      // Classes with a scope above 0 are left to be made on first use; a class without a scope
      // entry is made here.
      if (scope && scope->GetInt() > 0) continue;
      // Taking a reference and dropping it at the end of the loop body is what sends the type to
      // the cache. A bare New would leave it outside, unreferenced.
      Ref<EntityType> type(New(member->GetName().CStr(), ""));
    }
  }
  // Compacting the sound cache belongs to the sound system; this server has none.
}

// Aims at about one bucket per 16 items, at a power of two less one, and at no fewer than 15. For
// 1000 items, k is 62, 63.5 rounds to 64, and the target is 63; for 100 items, 7.5 rounds to 8,
// and the resulting 7 is raised to 15. A table already at or below the target is left alone.
void VehicleTypeBank::Optimize() {
  const int k = map_.NItems() / 16;
  int m = static_cast<int>(std::nearbyint(static_cast<float>(k + 1) + 0.5f));
  if (m < 1) m = 1;
  int target = 1;
  while (target < m) target *= 2;
  target -= 1;
  if (target < 15) target = 15;
  if (map_.NBuckets() > target) map_.Rehash(target);
}

// Loops on the lists and not on the returned size, which is also 0 for a type that reported no
// memory. Testing them afresh also catches parent types that enter the cache as their children are
// deleted.
void VehicleTypeBank::ReleaseCache() {
  while (!lists_[0].Empty() || !lists_[1].Empty() || !lists_[2].Empty()) FreeOneItem();
}

void VehicleTypeBank::DropAllTypes() {
  // Cached types are owned by the cache alone: they go with it. So do types
  // made, or revived from the cache, by a lookup that kept no reference:
  // they sit outside the cache, and once out of the map nothing would free
  // them.
  ReleaseCache();
  // Collected first and deleted after the map is cleared, so that the walk does not run over
  // entries whose types are being destroyed.
  AutoArray<EntityType*> unreferenced;
  map_.ForEach([&](const LLink<EntityType>& link) {
    if (EntityType* const type = link.Get(); type != nullptr && type->RefCounter() == 0) unreferenced.Add(type);
  });
  map_.Clear(true);
  for (EntityType* const type : unreferenced) delete type;
  // The parent types those held went to the cache as they were let go.
  ReleaseCache();
}

void VehicleTypeBank::Clear() {
  DropAllTypes();
  for (ParamEntryPtr& root : roots_) root.Free();
}

// A new entry has age 0, and as the counts are cumulative it belongs in all three. The size is
// stored in the type, so that removal subtracts exactly what was added even if GetMemorySize has
// changed since.
void VehicleTypeBank::AddToCache(EntityType& type) {
  const uint64_t size = type.GetMemorySize();
  lists_[0].Append(type);
  for (int i = 0; i < 3; ++i) {
    sizes_[i] += size;
    counts_[i] += 1;
  }
  type.cacheSize_ = size;
  type.cacheStamp_ = cacheFrame_;
}

uint64_t VehicleTypeBank::RemoveFromCache(EntityType& type) {
  if (!type.InCache()) return 0;
  int64_t age = static_cast<int64_t>(cacheFrame_) - type.cacheStamp_;
  // The last list gathers everything of age 2 or more, hence the cap.
  if (age > 2) age = 2;
  if (age < 0) age = 0;
  const uint64_t size = type.cacheSize_;
  // Undoes only the totals that cover this age. A type stamped 10 and removed at frame 11 has age
  // 1: it leaves indexes 1 and 2, while index 0 no longer counts it.
  for (int64_t i = age; i <= 2; ++i) {
    counts_[i] -= 1;
    sizes_[i] -= size;
  }
  type.cacheStamp_ = EntityType::kNotCached;
  type.cacheSize_ = 0;
  type.Unlink();
  return size;
}

void VehicleTypeBank::OnFrame() {
  // The older list must move first; otherwise entries of age 0 would pass through to age 2 in a
  // single frame.
  lists_[1].SpliceTo(lists_[2]);
  lists_[0].SpliceTo(lists_[1]);
  // What was of age 0 is now all there is up to age 1, and the total at index 2 does not change.
  // Counts of 3, 5 and 9 become 0, 3 and 9.
  counts_[1] = counts_[0];
  sizes_[1] = sizes_[0];
  counts_[0] = 0;
  sizes_[0] = 0;
  ++cacheFrame_;
}

size_t VehicleTypeBank::FreeOneItem() {
  TLinkBidir* node = lists_[2].First();
  if (node == nullptr) node = lists_[1].First();
  if (node == nullptr) node = lists_[0].First();
  if (node == nullptr) return 0;
  EntityType* const type = static_cast<EntityType*>(node);
  // Leaves the cache and the map before the delete, because both steps read the type: its stamp
  // and size here, its key for the hash below.
  const uint64_t size = RemoveFromCache(*type);
  // The bank knows the type by identity: no key comparison.
  map_.RemoveMatching(EntityTypeKeyTraits::CalculateHashValue(type->bankKey_.CStr()),
                      [&](const LLink<EntityType>& link) { return link.Get() == type; });
  delete type;
  return static_cast<size_t>(size);
}

// Recounts the lists and compares running sums, since index i covers the lists 0 to i.
bool VehicleTypeBank::CacheConsistent() const {
  int32_t listed[3] = {0, 0, 0};
  uint64_t bytes[3] = {0, 0, 0};
  for (int age = 0; age < 3; ++age) {
    for (const TLinkBidir* node = lists_[age].First(); node != nullptr; node = lists_[age].After(node)) {
      ++listed[age];
      bytes[age] += static_cast<const EntityType*>(node)->CacheSize();
    }
  }
  return counts_[0] == listed[0] && counts_[1] == listed[0] + listed[1] &&
         counts_[2] == listed[0] + listed[1] + listed[2] && sizes_[0] == bytes[0] &&
         sizes_[1] == bytes[0] + bytes[1] && sizes_[2] == bytes[0] + bytes[1] + bytes[2];
}

VehicleTypeBank& GVehicleTypeBank() {
  static VehicleTypeBank bank(true);
  return bank;
}

void InstallVehicleTypeBankLifetime() {
  // The callbacks fetch the bank when they run, so it need not exist yet when they are installed.
  InstallVehicleTypesLifetime([] { GVehicleTypeBank().PreloadTypes(); },
                              [] {
                                VehicleTypeBank& bank = GVehicleTypeBank();
                                bank.ReleaseCache();
                                bank.Clear();
                              });
}
