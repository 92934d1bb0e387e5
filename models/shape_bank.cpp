/*
 * Keeps loaded models findable by lower-case name and flags, and keeps what nobody uses in memory
 * until it is needed again or freed on demand. ShapeBank::New looks in the name table before it
 * constructs a model. Three idle lists hold whole models, level references and level geometry: the
 * last unlock or release enters an item, the next lock or lookup takes it out, and FreeOneItem
 * gives up the oldest. An item must leave its list before it is unloaded or deleted. An idle model
 * stays in the name table, so a later request can revive it.
 */
#include "models/shape_bank.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/diagnostics.h"
#include "core/global_alive.h"
#include "core/memory/free_on_demand.h"
#include "core/profiler/profiler.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_ref.h"
#include "models/binarized/shape_ref_loadable.h"

// Each step multiplies by 33 and adds the byte, wrapping at 32 bits: "ab" gives 97 * 33 + 98 =
// 3299, which is bucket 13 of 31. Null hashes like the empty text. Case matters here, so callers
// lower the name first.
uint32_t ShapeNameTable::Hash(const char* text) {
  uint32_t h = 0;
  if (text == nullptr) return h;
  for (const char* c = text; *c != '\0'; ++c) h = h * 33u + static_cast<unsigned char>(*c);
  return h;
}

LODShape* ShapeNameTable::Find(const InternedString& name, int32_t flags) const {
  if (entryCount_ == 0 || buckets_.empty()) return nullptr;
  const Bucket& bucket = buckets_[Hash(name.CStr()) % static_cast<uint32_t>(bucketCount_)];
  for (const Entry& entry : bucket) {
    if (!(entry.name == name) || entry.flags != flags) continue;
    LODShape* const model = entry.link.Get();
    if (model == nullptr) {
      ErrF("Null shape in the hash table");
      continue;
    }
    return model;
  }
  return nullptr;
}

void ShapeNameTable::Add(LODShape* model) {
  if (model == nullptr) return;
  if (!buckets_.empty()) {
    for (Entry& entry : BucketOf(model->bankName)) {
      // Only a live entry of the same key is pointed at the new model; the count then stays as it
      // is.
      if (entry.name == model->bankName && entry.flags == model->bankFlags && entry.link.Get() != nullptr) {
        entry.link = model;
        return;
      }
    }
  }
  // The table grows beyond 16 entries a bucket, to a power of two less one. With 15 buckets the
  // 241st entry doubles 16 to 32, and 31 buckets hold up to 496.
  if (entryCount_ + 1 > 16 * bucketCount_) {
    int32_t grown = bucketCount_ + 1;
    do {
      grown *= 2;
    } while (16 * grown - 16 < entryCount_ + 1);
    Rehash(grown - 1);
  }
  if (bucketCount_ <= 0) return;
  if (buckets_.empty()) buckets_.resize(static_cast<size_t>(bucketCount_));
  BucketOf(model->bankName).push_back(Entry{model->bankName, model->bankFlags, LLink<LODShape>(model)});
  ++entryCount_;
}

bool ShapeNameTable::Remove(const InternedString& name, int32_t flags, const LODShape* model) {
  if (buckets_.empty()) return false;
  Bucket& bucket = BucketOf(name);
  const auto found = std::find_if(bucket.begin(), bucket.end(), [&](const Entry& entry) {
    // The model must match as well, so that removing one model leaves another entered under the
    // same key alone.
    return entry.name == name && entry.flags == flags && entry.link.Get() == model;
  });
  if (found == bucket.end()) return false;
  bucket.erase(found);
  if (--entryCount_ == 0) Clear();
  return true;
}

void ShapeNameTable::Rehash(int32_t buckets) {
  if (buckets <= 0) return;
  std::vector<Bucket> rehashed(static_cast<size_t>(buckets));
  for (Bucket& bucket : buckets_) {
    for (Entry& entry : bucket) {
      rehashed[Hash(entry.name.CStr()) % static_cast<uint32_t>(buckets)].push_back(std::move(entry));
    }
  }
  // The bucket vector and its count change together, since the count is the modulus of every
  // lookup. The entry count is unaffected.
  buckets_ = std::move(rehashed);
  bucketCount_ = buckets;
}

void ShapeNameTable::Clear() {
  buckets_.clear();
  buckets_.shrink_to_fit();
  entryCount_ = 0;
  bucketCount_ = kInitialBuckets;
}

// Only ever shrinks the table. 100 entries give k = 7, rounded up to 8, so the target is 7
// buckets, or the initial number if that is larger.
void ShapeNameTable::Compact() {
  const int32_t k = entryCount_ / 16 + 1;
  const int32_t wanted = k % 2 == 0 ? k : k + 1;
  int32_t power = 1;
  while (power < wanted) power *= 2;
  const int32_t target = std::max(power - 1, kInitialBuckets);
  if (bucketCount_ > target) Rehash(target);
}

template <class T>
AgedCache<T>::AgedCache(const char* name, float priority)
    : list_(static_cast<typename FramedIdleList<T>::Stamp>(FreeOnDemandFrameNumber())),
      name_(name),
      priority_(priority) {}

// The constructor template is defined in this source file, so each cached type needs its
// instantiation here to link elsewhere.
template class AgedCache<Shape>;
template class AgedCache<ShapeRefManaged>;
template class AgedCache<LODShape>;

size_t GeometryCache::FreeOneItem() {
  Shape* const level = list_.Oldest();
  if (level == nullptr) return 0;
  const size_t size = list_.Leave(*level);
  level->UnloadGeometry();
  return size;
}

size_t LevelCache::FreeOneItem() {
  while (ShapeRefManaged* const reference = list_.Oldest()) {
    Shape* const level = reference->GetShape();
    // A reference holding no level has nothing to give; it goes and the
    // pass goes on with the next.
    if (level == nullptr) {
      list_.Leave(*reference);
      continue;
    }
    // The geometry has a list of its own and must leave it before Unload, or that list would go on
    // naming a level the reference has given up.
    if (GeometryCache::Contains(*level)) geometries_.Leave(*level);
    const size_t size = list_.Leave(*reference);
    reference->Unload();
    return size;
  }
  return 0;
}

uint64_t ModelCache::MemoryEstimate(const LODShape& model) {
  uint64_t bytes = sizeof(LODShape);
  for (int32_t i = 0; i < model.levelCount; ++i) {
    const ShapeRef* const reference = model.levels[i].Get();
    if (reference == nullptr || reference->GetShape() == nullptr) continue;
    // Levels behind managed references are counted by the level cache when they go idle; adding
    // them here would count them twice.
    if (const_cast<ShapeRef*>(reference)->AsManaged() != nullptr) continue;
    bytes += reference->GetShape()->MemoryUsed(true);
  }
  // The component sets, a set shared by several roles once, and the view
  // geometry's outline.
  const ConvexComponents* const sets[] = {model.geometryComponents.Get(),  model.viewComponents.Get(),
                                          model.fireComponents.Get(),      model.viewPilotComponents.Get(),
                                          model.viewGunnerComponents.Get(), model.viewCargoComponents.Get()};
  for (size_t i = 0; i < std::size(sets); ++i) {
    // Skips a set that already occurred earlier in the array: if entries 0 and 2 are the same set,
    // the search at i = 2 stops at 0.
    if (sets[i] == nullptr || std::find(sets, sets + i, sets[i]) != sets + i) continue;
    bytes += static_cast<uint64_t>(sets[i]->MemorySize());
  }
  bytes += sizeof(OccluderEdge) * static_cast<uint64_t>(model.viewOccluders.MaxSize());
  return bytes;
}

void ModelCache::Enter(LODShape& model) { list_.Enter(model, MemoryEstimate(model)); }

size_t ModelCache::FreeOneItem() {
  LODShape* const model = list_.Oldest();
  if (model == nullptr) return 0;
  const size_t size = list_.Leave(*model);
  // An idle model belongs to this cache, so this ends its life.
  delete model;
  return size;
}

ShapeBank::ShapeBank() {
  RegisterFreeOnDemand(&geometries_);
  RegisterFreeOnDemand(&levels_);
  RegisterFreeOnDemand(&models_);
  // The hooks found in place are kept so that the destructor can put them back.
  replacedHooks_ = InstallShapeBankHooks(this);
}

ShapeBank::~ShapeBank() {
  InstallShapeBankHooks(replacedHooks_);
  // At exit the cached models are let go unlisted (their list forgets
  // them), as the rest of the program may be gone already.
  names_.Clear();
}

// Accepts relative names without a colon or a parent step: "a/../b" is refused, "a..b/c" passes,
// and so does the empty name.
bool IsContainedModelName(const char* name) {
  if (name == nullptr) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (std::strchr(name, ':') != nullptr) return false;
  const char* element = name;
  // The terminator ends an element like a separator does, so a trailing ".." is caught too.
  for (const char* c = name;; ++c) {
    if (*c == '/' || *c == '\\' || *c == '\0') {
      if (c - element == 2 && element[0] == '.' && element[1] == '.') return false;
      if (*c == '\0') return true;
      element = c + 1;
    }
  }
}

LODShape* ShapeBank::New(const char* name, int32_t flags) {
  if (name == nullptr) return nullptr;
  std::string lowered(name);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const InternedString interned(lowered.c_str());
  // With reuse set, an idle model leaves the model cache, which would otherwise still be free to
  // delete it.
  if (LODShape* const found = FindLoaded(interned, flags, true)) return found;

  ProfilerScope scope("ShapeBank_New", "ShapeBank::New");
  LODShape* const model = new LODShape(lowered.c_str(), (flags & shape_bank_flags::kReversed) != 0, 0, 0, 0);
  if ((flags & shape_bank_flags::kShadow) == 0) model->AddBankSpecialFlag();
  if ((flags & shape_bank_flags::kNoAnimation) != 0) model->animationType = 0;
  // A name the model refused (too long) keeps it out of the table: it is
  // destroyed with its last reference and leaves nothing behind.
  if (model->name.IsEmpty()) return model;
  // The table files the model under these two fields and RemoveFromNameMap looks it up by them, so
  // they are set before Add and must not change while it is listed.
  model->bankName = interned;
  model->bankFlags = flags;
  names_.Add(model);
  ParkLoadedLevels(*model);
  return model;
}

// Locking and unlocking once puts freshly loaded geometry on the idle list; until then no free
// pass could find it. Geometry locked elsewhere stays in use.
void ShapeBank::ParkLoadedLevels(LODShape& model) {
  for (int32_t i = 0; i < model.levelCount; ++i) {
    ShapeRef* const reference = model.LevelRef(i);
    if (reference == nullptr || !reference->IsLoaded()) continue;
    reference->Lock();
    if (Shape* const level = reference->GetShape(); level != nullptr && level->loadSource) {
      LockLevel(*level, reference);
      UnlockLevel(*level);
    }
    reference->Unlock();
  }
}

// True means the request is settled, also for a null name, which leaves out empty. False means the
// file is not ready and the caller has to ask again.
bool ShapeBank::Preload(int32_t priority, const char* name, int32_t flags, Ref<LODShape>& out) {
  ProfilerScope scope("sbPre", "ShapeBank::Preload");
  out.Free();
  if (name == nullptr) return true;
  std::string lowered(name);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  {
    ProfilerScope find("sbFnd", "ShapeBank::Preload find");
    out = FindLoaded(InternedString(lowered.c_str()), flags, true);
  }
  if (out) return true;
  bool ready = false;
  {
    ProfilerScope file("sbShP", "LODShape::Preload");
    ready = LODShape::Preload(priority, lowered.c_str());
  }
  if (!ready) return false;
  out = New(lowered.c_str(), flags);
  return true;
}

// Only the first lock acts: idle geometry is still in memory and just leaves its list, anything
// else is loaded.
void ShapeBank::LockLevel(Shape& level, ShapeRef* reference) {
  if (!level.LockGeometry()) return;
  if (GeometryCache::Contains(level)) {
    geometries_.Leave(level);
    return;
  }
  level.LoadGeometry(reference);
}

bool ShapeBank::UnlockLevel(Shape& level) {
  if (!level.UnlockGeometry()) return false;
  // The lock is taken again so that the geometry counts as in use while it is measured and listed;
  // the final unlock then leaves it idle.
  level.LockGeometry();
  geometries_.Enter(level, level.GeometryCacheSize());
  return level.UnlockGeometry();
}

// Geometry in use is not listed and stays untouched.
void ShapeBank::ReleaseCachedGeometry(Shape& level) {
  if (!GeometryCache::Contains(level)) return;
  geometries_.Leave(level);
  level.UnloadGeometry();
}

void ShapeBank::LevelRefLocked(ShapeRefManaged& reference) {
  if (LevelCache::Contains(reference)) {
    levels_.Leave(reference);
    return;
  }
  if (!reference.IsLoaded()) reference.DoLoad();
}

// The level stays loaded while its reference is idle, so LevelRefLocked can take it back without
// loading.
void ShapeBank::LevelRefUnlocked(ShapeRefManaged& reference) { levels_.Enter(reference, reference.MemoryUsed()); }

void ShapeBank::RemoveLevelRef(ShapeRefManaged& reference) {
  if (LevelCache::Contains(reference)) levels_.Leave(reference);
}

// Unlists without unloading, unlike ReleaseCachedGeometry.
void ShapeBank::RemoveGeometry(Shape& level) {
  if (GeometryCache::Contains(level)) geometries_.Leave(level);
}

// Without reuse an idle model stays listed and a later free pass may delete it, so such a result
// is not to be kept.
LODShape* ShapeBank::FindLoaded(const InternedString& name, int32_t flags, bool reuse) {
  ProfilerScope scope("shFnd", "ShapeBank::FindLoaded");
  LODShape* const model = names_.Find(name, flags);
  if (model != nullptr && reuse && ModelCache::Contains(*model)) models_.Leave(*model);
  return model;
}

// The text is looked up as given, while New enters names in lower case.
LODShape* ShapeBank::FindLoadedByText(const char* text, int32_t flags) {
  const InternedString interned(text != nullptr ? text : "");
  return FindLoaded(interned, flags, false);
}

void ShapeBank::Optimize() {
  names_.Compact();
  names_.ForEachModel([](LODShape& model) {
    GlobalAlive();
    // Animation type 1 takes the dynamic buffer kind 1, type 2 the skinned kind 5, and every other
    // type the static kind 3.
    model.vertexBufferKind = model.animationType == 1 ? 1 : model.animationType == 2 ? 5 : 3;
  });
}

void ShapeBank::ClearCaches() {
  while (!geometries_.List().Empty()) geometries_.FreeOneItem();
  while (!levels_.List().Empty()) levels_.FreeOneItem();
  while (!models_.List().Empty()) models_.FreeOneItem();
}

// The model is parked instead of deleted and must not be null.
void ShapeBank::ReleaseNamedModel(LODShape* model) { models_.Enter(*model); }

void ShapeBank::RemoveFromNameMap(LODShape& model) {
  if (ModelCache::Contains(model)) models_.Leave(model);
  // Does nothing for a model that never entered the table.
  names_.Remove(model.bankName, model.bankFlags, &model);
}

ShapeBank& GShapeBank() {
  // Built on the first call, which also registers the caches and installs the hooks.
  static ShapeBank bank;
  return bank;
}
