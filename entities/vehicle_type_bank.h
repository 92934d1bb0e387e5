#pragma once
// The program's bank of entity types: one type per (class name, model
// name), made on first use from the configuration, found again by a hash
// lookup, and kept in a cache of unused types when nothing refers to it any
// more. The cache ages by frames and gives memory back, oldest first, when
// the free-on-demand system asks. Main thread only.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/map_string_to_class.h"
#include "core/links/llink.h"
#include "core/links/tlink_bidir.h"
#include "core/memory/memory_free_on_demand.h"
#include "entities/entity_type.h"

// The bank key of a type: its class name, a unit separator and its model
// name. The separator is never hashed, so the hash runs over the class name
// and then the model name with nothing between them, A to Z lowered; two
// keys are equal when both names are, ignoring case.
struct EntityTypeKeyTraits {
  static constexpr char kSeparator = '\x1f';
  static const char* GetKey(const LLink<EntityType>& link);
  static uint32_t CalculateHashValue(const char* key);
  static bool Equal(const char* a, const char* b);
};
// The key text of a pair of names.
RString MakeEntityTypeKey(const char* className, const char* shapeName);

// The five configuration roots types are read from, in lookup order.
enum TypeRoot { kCfgVehicles, kCfgAmmo, kCfgNonAIVehicles, kCfgWeapons, kCfgMagazines, kTypeRootCount };
extern const char* const kTypeRootNames[kTypeRootCount];

// The prefix and the model's file name (behind the last backslash, cut at
// its first dot, blanks as underscores). A result that would pass 511
// characters is refused: one report line and an empty name.
RString MakeClassNameFromModel(const char* prefix, const char* modelPath);
RString MakeLandClassName(const char* modelPath);

class ParamClass;

class VehicleTypeBank : public MemoryFreeOnDemandHelper {
 public:
  using TypeMap = MapStringToClass<LLink<EntityType>, LLinkArray<EntityType>, EntityTypeKeyTraits>;

  // With register, the bank joins the program's free-on-demand list.
  explicit VehicleTypeBank(bool registerFreeOnDemand = false);
  ~VehicleTypeBank() override;
  VehicleTypeBank(const VehicleTypeBank&) = delete;
  VehicleTypeBank& operator=(const VehicleTypeBank&) = delete;

  // The type of the class (and model), made on first use; null for an
  // empty name or a class no root has. No reference is taken for the caller.
  EntityType* New(const char* className, const char* shapeName = "");
  EntityType* FindShapeDirect(const char* modelPath);
  EntityType* FindShape(const char* modelPath);
  EntityType* FindShapeAndSimulation(const char* modelPath, const char* simulation);
  // Whether the loaded model (no load is started) needs no type: its
  // simulation class is empty or one of the four vegetation classes.
  static bool IsShapeWithoutType(const char* modelPath, int32_t flags);

  // Whether the class's configuration is available now, asking for it when not.
  bool Request(const char* className);
  bool RequestLandShape(const char* modelPath);

  // The configuration roots, fetched once from the configuration (or the
  // one given), each indexed for fast lookup when it is not yet.
  void CacheConfigClasses();
  void SetConfig(ParamClass* config) { config_ = config; }
  ParamClass& Config() const;
  const ParamEntryPtr& Root(TypeRoot root) const { return roots_[root]; }
  // Leaves every private class of the five roots in the cache.
  void PreloadTypes();
  // Shrinks the bucket table to the item count.
  void Optimize();
  void ReleaseCache();
  // Frees every type no one holds (cached or not) and forgets the rest.
  void Clear();

  // The cache of unused types.
  void AddToCache(EntityType& type);
  uint64_t RemoveFromCache(EntityType& type);
  int32_t CacheFrame() const { return cacheFrame_; }
  // Cumulative over the ages: index i covers every cached type of age at most i.
  int32_t CacheCount(int age) const { return counts_[age]; }
  uint64_t CacheSize(int age) const { return sizes_[age]; }
  const TListBidirHead& CacheList(int age) const { return lists_[age]; }

  // The free-on-demand operations (releasing an amount and everything
  // repeat FreeOneItem).
  float Priority() const override { return 0.02f; }
  void GetName(RString& out) const override { out = "VehTypes"; }
  size_t MemoryControlled() const override { return static_cast<size_t>(sizes_[2]); }
  size_t MemoryControlledRecent() const override { return static_cast<size_t>(sizes_[1]); }
  void OnFrame() override;
  size_t FreeOneItem() override;

  const TypeMap& Map() const { return map_; }
  // Whether the counts and sizes agree with the lists.
  bool CacheConsistent() const;

 private:
  EntityType* Find(const char* key, uint32_t hash);
  void DropAllTypes();
  template <class Match>
  EntityType* FindByModel(const char* modelPath, Match&& match);

  TypeMap map_;
  ParamClass* config_ = nullptr;
  ParamEntryPtr roots_[kTypeRootCount];
  TListBidirHead lists_[3];
  int32_t counts_[3] = {0, 0, 0};
  uint64_t sizes_[3] = {0, 0, 0};
  int32_t cacheFrame_ = 0;
  bool registered_ = false;
};

// The program's bank.
VehicleTypeBank& GVehicleTypeBank();
// Makes the program's bank the application's: the world start-up preloads
// it, the shutdown releases its cache and clears it.
void InstallVehicleTypeBankLifetime();
