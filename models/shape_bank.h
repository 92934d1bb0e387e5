#pragma once
// The program's one bank of models. Every user gets a model through
// ShapeBank::New with its file name and flags: the bank answers the model
// already loaded under the same lower-case name and flags, or loads it once
// and enters it in its name table. A model whose last reference goes waits
// in the "LODShapes" cache, where a new request finds it unchanged, until the
// free-on-demand passes destroy it, oldest first.
//
// Model names come from data files (world files, configurations, proxies):
// they resolve only inside the mounted banks and the data root, so an
// absolute path, a drive letter or a ".." element is refused like a file
// that does not open.
//
// The bank takes no lock: it is used on the main thread.

#include <cstdint>
#include <vector>

#include "core/containers/framed_idle_list.h"
#include "core/links/llink.h"
#include "core/memory/memory_free_on_demand.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "models/binarized/shape_ref_loadable.h"
#include "models/lod_shape.h"
#include "models/shape_bank_hooks.h"

class LODShape;
class Shape;
class ShapeRef;
class ShapeRefManaged;

// Flag bits of ShapeBank::New; every bit takes part in the key.
namespace shape_bank_flags {
constexpr int32_t kReversed = 1;
constexpr int32_t kShadow = 2;
constexpr int32_t kNoAnimation = 16;
}  // namespace shape_bank_flags

// Models by (interned lower-case name, flags) in buckets by the name's hash
// h = h * 33 + c; the table grows past 16 entries a bucket on average. It
// holds weak links: a model that dies without leaving reads as null.
class ShapeNameTable {
 public:
  static constexpr int32_t kInitialBuckets = 15;

  LODShape* Find(const InternedString& name, int32_t flags) const;
  // Replaces the link of an entry with the same key, or appends one.
  void Add(LODShape* model);
  // Removes the entry of that key pointing at the model (or at nothing).
  bool Remove(const InternedString& name, int32_t flags, const LODShape* model);
  void Rehash(int32_t buckets);
  void Clear();
  // After a world load: fewer buckets when entries went.
  void Compact();

  int32_t BucketCount() const { return bucketCount_; }
  int32_t EntryCount() const { return entryCount_; }
  template <class Visit>
  void ForEachModel(Visit&& visit) const {
    for (const Bucket& bucket : buckets_) {
      for (const Entry& entry : bucket) {
        if (LODShape* const model = entry.link.Get()) visit(*model);
      }
    }
  }

  static uint32_t Hash(const char* text);

 private:
  // The key is kept beside the link, so that a lookup compares it without
  // reaching into models that do not match.
  struct Entry {
    InternedString name;
    int32_t flags = 0;
    LLink<LODShape> link;
  };
  using Bucket = std::vector<Entry>;
  Bucket& BucketOf(const InternedString& name) {
    return buckets_[Hash(name.CStr()) % static_cast<uint32_t>(bucketCount_)];
  }

  std::vector<Bucket> buckets_;
  int32_t bucketCount_ = kInitialBuckets;
  int32_t entryCount_ = 0;
};

// Idle objects of one kind, aged by frames; the free-on-demand passes
// release them oldest first.
template <class T>
class AgedCache : public MemoryFreeOnDemandHelper {
 public:
  AgedCache(const char* name, float priority);

  void Enter(T& object, uint64_t size) { list_.Enter(object, size); }
  uint64_t Leave(T& object) { return list_.Leave(object); }
  static bool Contains(const T& object) { return FramedIdleList<T>::Contains(object); }
  const FramedIdleList<T>& List() const { return list_; }

  float Priority() const override { return priority_; }
  void GetName(RString& out) const override { out = name_; }
  size_t MemoryControlled() const override { return list_.Bytes(2); }
  size_t MemoryControlledRecent() const override { return list_.Bytes(1); }
  void OnFrame() override { list_.NextFrame(); }

 protected:
  FramedIdleList<T> list_;

 private:
  const char* name_;
  float priority_;
};

// Levels that can be read again from their file, whose geometry nobody
// holds: releasing one frees its vertices and faces.
class GeometryCache final : public AgedCache<Shape> {
 public:
  GeometryCache() : AgedCache("Geometries", 0.3f) {}
  size_t FreeOneItem() override;
};

// Level references nobody holds locked: releasing one unloads its level.
class LevelCache final : public AgedCache<ShapeRefManaged> {
 public:
  explicit LevelCache(GeometryCache& geometries) : AgedCache("ShapeLevels", 0.4f), geometries_(geometries) {}
  size_t FreeOneItem() override;

 private:
  GeometryCache& geometries_;
};

// Released models waiting to be asked for again: releasing one destroys it.
class ModelCache final : public AgedCache<LODShape> {
 public:
  ModelCache() : AgedCache("LODShapes", 0.06f) {}

  void Enter(LODShape& model);
  size_t FreeOneItem() override;

  // The bytes a model is counted with.
  static uint64_t MemoryEstimate(const LODShape& model);
};

class ShapeBank final : public ShapeBankHooks {
 public:
  // Registers the caches and installs the bank as the models' hooks.
  ShapeBank();
  ShapeBank(const ShapeBank&) = delete;
  ShapeBank& operator=(const ShapeBank&) = delete;
  ~ShapeBank() override;

  // The model of the file under those flags (null only for a null name).
  LODShape* New(const char* name, int32_t flags);
  // The model entered under the key, or null; with `reuse` it leaves the
  // "LODShapes" cache.
  LODShape* FindLoaded(const InternedString& name, int32_t flags, bool reuse);
  // The text is taken as it is: callers lower-case first.
  LODShape* FindLoadedByText(const char* text, int32_t flags);
  // True when out holds the model (loaded now when its file was ready or
  // does not exist); false while the file is still being fetched.
  bool Preload(int32_t priority, const char* name, int32_t flags, Ref<LODShape>& out);

  // Bracket every use of the vertex or face data of a level that has a
  // load source: the first lock takes it out of "Geometries" or reads what
  // is missing; the last unlock parks it there (and answers true).
  void LockLevel(Shape& level, ShapeRef* reference) override;
  bool UnlockLevel(Shape& level) override;
  // Right after the level's data was copied elsewhere: an idle level's
  // geometry is freed now.
  void ReleaseCachedGeometry(Shape& level) override;

  // After a world load: compacts the table and chooses each model's vertex
  // buffer kind from its animation type.
  void Optimize();
  // Releases every idle geometry, then every idle level, then every cached
  // model (shutdown).
  void ClearCaches();
  // Forgets every name (shutdown).
  void ClearNames() { names_.Clear(); }

  const ShapeNameTable& Names() const { return names_; }
  ShapeNameTable& Names() { return names_; }
  ModelCache& Models() { return models_; }
  LevelCache& Levels() { return levels_; }
  GeometryCache& Geometries() { return geometries_; }

  // The models' hooks.
  void ReleaseNamedModel(LODShape* model) override;
  void RemoveFromNameMap(LODShape& model) override;
  void LevelRefLocked(ShapeRefManaged& reference) override;
  void LevelRefUnlocked(ShapeRefManaged& reference) override;
  void RemoveLevelRef(ShapeRefManaged& reference) override;
  void RemoveGeometry(Shape& level) override;

 private:
  // A fresh model's loaded levels and their geometry become releasable.
  void ParkLoadedLevels(LODShape& model);

  ShapeNameTable names_;
  // Destroyed in reverse: at exit the caches let their objects go unlisted,
  // models first.
  GeometryCache geometries_;
  LevelCache levels_{geometries_};
  ModelCache models_;
  ShapeBankHooks* replacedHooks_ = nullptr;
};

// The program's bank, made on first use.
ShapeBank& GShapeBank();

// Whether a model name stays inside the banks and the data root: no
// absolute path, drive letter or ".." element.
bool IsContainedModelName(const char* name);
