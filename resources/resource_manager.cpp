/*
 * Finds resource objects by name, loads those not in memory and frees those no longer used.
 * GetObject tries the live map under the spin lock, then both maps under the cache and objects
 * locks, and last calls Load, which picks a loader by extension and reads the file at once or
 * queues a request. ReleaseObject parks an object in the cached map, from where GetObject revives
 * it or FreeCached and FlushBytes destroy it. Code that needs several of these locks takes them in
 * the order cache, objects, live. The frame counter stamps each use and gives FlushBytes the ages
 * it sorts by.
 */
#include "resources/resource_manager.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "resources/null_item_factory.h"
#include "resources/ptc_resource.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_names.h"
#include "resources/vobject.h"
#include "src/system/engine.h"
#include "src/system/engine_log.h"
#include "src/system/engine_path.h"
#include "src/system/file_access.h"
#include "src/system/file_system.h"
#include "src/system/streams.h"

namespace zrn {
namespace resource_manager {

// Null until a manager is made current, and again once that manager is destroyed.
std::atomic<IResourceManager*> gCurrent{nullptr};
std::atomic<uint32_t> gResourceFrame{0};
// Kept from one manager to the next: the destructor does not reset it.
std::atomic<int32_t> gModelDetail{0};
// Set by the first manager that misses a loader, so later ones in the process do not log it again.
std::atomic<bool> gLoadersNoted{false};

const TypeInfo kMeshObjectInstanceType{"MeshObjectInstance"};
const TypeInfo kParticleEffectInstanceType{"ParticleEffectInstance"};

// Types are told apart by address, not by name, and whatever is not the mesh type gets the
// particle factory. Both are function statics, made at the first call and kept for the rest of the
// program, as managers are handed references to them.
const NullItemFactory& ComponentFactory(const TypeInfo& type) {
  static const NullItemFactory mesh(kMeshObjectInstanceType);
  static const NullItemFactory particle(kParticleEffectInstanceType);
  if (&type == &kMeshObjectInstanceType) return mesh;
  return particle;
}

// Keeps a detail level within 0 to 2: 7 becomes 2 and -3 becomes 0. The clamp works on the long,
// before the cast, so a huge number cannot wrap into the range.
int32_t ClampDetail(long value) {
  return static_cast<int32_t>(std::clamp(value, 0L, 2L));
}

// True when a whole segment between slashes of either kind is "..". The path "a/../b" gives "a",
// then "..", and stops there; "a..b" is one segment and does not match. An empty path or a
// trailing slash ends in an empty segment, which does not match either.
bool HasClimbingSegment(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = path.find_first_of("/\\", start);
    const std::string_view segment =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (segment == "..") return true;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return false;
}

// What a look-up does to the object it hands out, beside the reference.
void Share(ResourceObject& object) {
  if (object.Discard()) object.SetDiscard(false);
  // The stamp keeps the object out of FlushBytes in this frame and the next. Both callers hold the
  // live lock here.
  if (object.LastUsedFrame() != CurrentResourceFrame()) object.Touch(0);
}

// Frames since the stamp, across wrap-around.
uint32_t FramesSince(uint32_t stamp) {
  // Unsigned subtraction stays right over the wrap: with the frame at 1 and a stamp of 4294967295
  // the result is 2.
  return gResourceFrame.load(std::memory_order_relaxed) - stamp;
}

}  // namespace resource_manager

// ---- ResourceManager ------------------------------------------------------------

bool ResourceManager::IsKindOf(const TypeInfo* type) const {
  return type == &ModuleSlotType(ModuleSlot::kResourceManager) || Module::IsKindOf(type);
}

const TypeInfo* ResourceManager::GetTypeInfo() const {
  return &ModuleSlotType(ModuleSlot::kResourceManager);
}

// ---- construction and destruction ------------------------------------------------

IResourceManager::IResourceManager(TextureDevice* renderer, ResourceLoadQueue::MemoryReader memory)
    : noDevice_(renderer == nullptr ? std::make_unique<NullTextureDevice>() : nullptr),
      textures_(*this, renderer != nullptr ? *renderer : *noDevice_),
      loadQueue_(*this, std::move(memory)) {
  // The frames go on from the program's current one, where the objects'
  // stamps were taken: a manager made after another starting again at 0
  // would see objects stamped in a later frame than its own, and never
  // flush them.
  frame_.store(CurrentResourceFrame(), std::memory_order_relaxed);
  {
    const std::lock_guard<std::mutex> hold(managerLock_);
    RegisterStandardLoaders();
    AddFactory(resource_manager::ComponentFactory(resource_manager::kParticleEffectInstanceType));
    AddFactory(ComponentFactoryT<VObjectComponent>::Instance());
    if (const ItemFactory* const meshInstance = GetResourceLoaderHooks().meshInstance)
      AddFactory(*meshInstance);
    else
      AddFactory(resource_manager::ComponentFactory(resource_manager::kMeshObjectInstanceType));
    RegisterResourceClasses(*this);
  }
  // Started after the loaders and classes are registered, so the thread does not meet a
  // half-filled table. A failed start is logged and the manager kept: loads without the async flag
  // do not need the thread.
  if (!loadQueue_.StartThread())
    EngineLog(kLogError, kResourceLogChannel, "Failed to start the thread %s", ResourceLoadQueue::kThreadName);
  // Last here and undone first in the destructor, so the manager is registered for flushing only
  // while it is complete.
  RegisterFlushableObject(this);
}

// The caller holds the manager lock, which is not recursive: this fills the table directly, as a
// call to RegisterLoader would lock it a second time.
void IResourceManager::RegisterStandardLoaders() {
  const ResourceLoaderHooks hooks = GetResourceLoaderHooks();
  const std::pair<const char*, ResourceLoaderFactory> installed[] = {
      {"anm", hooks.animation}, {"ptc", nullptr}, {"xob", hooks.mesh},
      {"ag", hooks.animationSystem}};
  std::string missing;
  for (const auto& [extension, factory] : installed) {
    if (std::strcmp(extension, "ptc") == 0) {
      loaders_.emplace_back(extension, CountedRef<ResourceLoader>::Adopt(new PTCResourceLoader()));
    } else if (factory != nullptr) {
      // A factory that returns nothing leaves its extension without a loader, yet the extension is
      // not listed as missing.
      if (CountedRef<ResourceLoader> loader = factory()) loaders_.emplace_back(extension, std::move(loader));
    } else {
      // With the mesh factory alone installed the text becomes "anm, ag".
      missing += missing.empty() ? "" : ", ";
      missing += extension;
    }
  }
  // FindLoader and RegisterLoader search with lower_bound, which needs the table in extension
  // order: ag, anm, ptc, xob when all are there.
  std::sort(loaders_.begin(), loaders_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // The flag is touched only when something is missing, so a first manager with all its loaders
  // does not use up the one message.
  if (!missing.empty() && !resource_manager::gLoadersNoted.exchange(true))
    EngineLog(kLogInformation, kResourceLogChannel,
              "Resource loaders for %s: nothing behind this step yet", missing.c_str());
}

IResourceManager::~IResourceManager() {
  UnregisterFlushableObject(this);
  FreeCached();
  // Requests hold their targets: they go before the leak report, and what
  // they let go of is freed, not reported. No manager lock is held: a
  // request's last release takes the cache lock, and a load under the
  // cache lock takes the manager lock.
  loadQueue_.Clear();
  FreeCached();
  ReportLeaks();
  {
    const std::lock_guard<std::mutex> hold(managerLock_);
    loaders_.clear();
  }
  // A failed compare_exchange_strong overwrites its first argument, hence the local copy of this.
  // When another manager has been made current meanwhile, its pointer and its frame stay as they
  // are.
  IResourceManager* self = this;
  if (resource_manager::gCurrent.compare_exchange_strong(self, nullptr))
    resource_manager::gResourceFrame.store(0, std::memory_order_relaxed);
}

// Live objects are taken first, then cached ones. Unloading starts once both maps are empty and
// both locks are let go, and destroying starts once all are unloaded.
void IResourceManager::ReportLeaks() {
  // Every object still here is reported and taken out of the manager, and
  // held by one more reference, before any is unloaded: a leaked object
  // may hold others, which must not go before it lets them go.
  std::vector<ResourceObject*> leaked;
  bool reported = false;
  const auto take = [&](ResourceMap& map, ResourceObject& object) {
    if (!reported) EngineLog(kLogError, kResourceLogChannel, "==== Resource leaks ====");
    reported = true;
    // Logged before the extra reference is added, so the number shown is the count that leaked.
    EngineLog(kLogError, kResourceLogChannel, "%s   %d",
              object.Name().Name() != nullptr ? object.Name().Name() : "", object.RefCount());
    map.Remove(object);
    object.SetManager(nullptr);
    object.AddRef();
    leaked.push_back(&object);
  };
  const auto takeAll = [&](ResourceMap& map) {
    // Taking an object changes the list being walked, so the walk breaks off and starts over after
    // each one. With five objects, two of them reported first, it runs three times: two walks take
    // one each and the third finds none.
    for (bool again = true; again;) {
      again = false;
      for (ResourceObject* object : map.Objects()) {
        if (!object->IsReportedFirst()) continue;
        take(map, *object);
        again = true;
        break;
      }
    }
    while (map.Size() != 0) take(map, *map.Objects().front());
    map.Clear();
  };
  {
    // No look-up runs any more: the live lock is not needed.
    const std::lock_guard<std::recursive_mutex> hold(objectsLock_);
    takeAll(objects_);
  }
  {
    const std::lock_guard<std::recursive_mutex> hold(cacheLock_);
    takeAll(cached_);
  }
  for (ResourceObject* object : leaked) object->Unload();
  for (ResourceObject* object : leaked) object->Destroy();
}

void IResourceManager::MakeCurrent() {
  // The release store pairs with the acquire load in CurrentResourceManager: a thread that gets
  // the pointer also sees the manager as constructed.
  resource_manager::gCurrent.store(this, std::memory_order_release);
  // The process-wide frame is the current manager's.
  resource_manager::gResourceFrame.store(Frame(), std::memory_order_relaxed);
}

// ---- options and events -------------------------------------------------------------

bool IResourceManager::OnSettingsLoaded(const TiXmlElement* settingsRoot) {
  return ApplyVideoOptions(settingsRoot);
}

// A missing texturedetail counts as level 0 and is applied, while a missing or empty modeldetail
// leaves the model level alone. Text that is no number reads as 0 through strtol.
bool IResourceManager::ApplyVideoOptions(const TiXmlElement* settingsRoot) {
  const std::lock_guard<std::mutex> hold(managerLock_);
  const TiXmlElement* const video =
      settingsRoot != nullptr ? settingsRoot->FirstChildElement("video") : nullptr;
  const char* const textureText = video != nullptr ? video->Attribute("texturedetail") : nullptr;
  const int32_t texture =
      resource_manager::ClampDetail(std::strtol(textureText != nullptr ? textureText : "0", nullptr, 10));
  // SetTextureDetail returns the level before the change: going from 0 to 2 marks the textures,
  // applying 2 again does not. The reload itself is left to ReloadPendingTextures.
  if (SetTextureDetail(texture) != texture) textures_.MarkForReload();
  const char* const modelText = video != nullptr ? video->Attribute("modeldetail") : nullptr;
  if (modelText != nullptr && modelText[0] != '\0')
    resource_manager::gModelDetail.store(
        resource_manager::ClampDetail(std::strtol(modelText, nullptr, 10)));
  return true;
}

int32_t IResourceManager::OnEvent(const Event& event) {
  // Not under the manager lock: the loader thread may be inside a load
  // that needs it, and stopping waits for the thread.
  if (event.IsKindOf(&TerminationEvent::kTypeInfo)) loadQueue_.StopThread();
  return 0;
}

// ---- loaders and classes ------------------------------------------------------------------

bool IResourceManager::RegisterLoader(std::string_view extension, CountedRef<ResourceLoader> loader) {
  if (!loader) return false;
  const std::lock_guard<std::mutex> hold(managerLock_);
  const auto position =
      std::lower_bound(loaders_.begin(), loaders_.end(), extension,
                       [](const auto& entry, std::string_view key) { return entry.first < key; });
  // A taken extension keeps the loader it has; to replace one, unregister it first.
  if (position != loaders_.end() && position->first == extension) return false;
  // Inserting at the lower bound keeps the table sorted without another sort.
  loaders_.emplace(position, std::string(extension), std::move(loader));
  return true;
}

bool IResourceManager::UnregisterLoader(const ResourceLoader* loader) {
  const std::lock_guard<std::mutex> hold(managerLock_);
  // Matches the loader by identity, not by extension, and drops the first entry holding it; one
  // registered under two extensions takes two calls.
  const auto found = std::find_if(loaders_.begin(), loaders_.end(),
                                  [loader](const auto& entry) { return entry.second.Get() == loader; });
  if (found == loaders_.end()) return false;
  loaders_.erase(found);
  return true;
}

size_t IResourceManager::LoaderCount() const {
  const std::lock_guard<std::mutex> hold(managerLock_);
  return loaders_.size();
}

// The extension must not be null, as the string_view measures it; GetObject checks that before it
// calls Load. The match is exact, so "PTC" does not find "ptc". The result carries no reference of
// its own: the table holds it.
ResourceLoader* IResourceManager::FindLoader(const char* extension) const {
  const std::lock_guard<std::mutex> hold(managerLock_);
  const std::string_view key(extension);
  const auto position =
      std::lower_bound(loaders_.begin(), loaders_.end(), key,
                       [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
  return position != loaders_.end() && position->first == key ? position->second.Get() : nullptr;
}

// The class named "ResourceClass" is passed over in the walk and serves when no other class
// matches. Among several matches the first in the registry's order wins. Null when there is no
// usable fallback.
const ResourceClass* IResourceManager::FindResourceClass(const char* extension) const {
  const ReflectedClass* const fallback = FindClass("ResourceClass");
  for (const ReflectedClass* reflected : RegisteredClasses()) {
    // The kind check is what makes the static_cast below valid.
    if (reflected == fallback || !reflected->IsKindOf(&ResourceClass::kTypeInfo)) continue;
    const auto* const resourceClass = static_cast<const ResourceClass*>(reflected);
    if (ResourceExtensionMatches(resourceClass->GetExtension(), extension)) return resourceClass;
  }
  return fallback != nullptr && fallback->IsKindOf(&ResourceClass::kTypeInfo)
             ? static_cast<const ResourceClass*>(fallback)
             : nullptr;
}

// ---- textures ------------------------------------------------------------------------

int32_t IResourceManager::SetTextureDetail(int32_t level) {
  return textureDetail_.exchange(level);
}

bool IResourceManager::SetAsyncTextureLoading(bool on) {
  return asyncTextures_.exchange(on);
}

// ---- the maps ------------------------------------------------------------------------

uint32_t IResourceManager::GetObjectCount() const {
  const std::lock_guard<std::recursive_mutex> hold(objectsLock_);
  return static_cast<uint32_t>(objects_.Size());
}

uint32_t IResourceManager::GetCachedCount() const {
  const std::lock_guard<std::recursive_mutex> hold(cacheLock_);
  return static_cast<uint32_t>(cached_.Size());
}

// Both locks are held together, so an object on its way between the maps, as in ReleaseObject or a
// revival in GetObject, is still found in one of them.
bool IResourceManager::IsManaged(const void* object) const {
  if (object == nullptr) return false;
  const std::lock_guard<std::recursive_mutex> cache(cacheLock_);
  const std::lock_guard<std::recursive_mutex> objects(objectsLock_);
  return objects_.Contains(object) || cached_.Contains(object);
}

// Lists live objects from the least to the most referenced, cached ones left out. A null type
// lists all of them.
void IResourceManager::DumpObjects(const TypeInfo* type) {
  std::vector<ResourceObject*> objects;
  {
    const std::lock_guard<std::recursive_mutex> hold(objectsLock_);
    objects.assign(objects_.Objects().begin(), objects_.Objects().end());
    // Sorts a copy and leaves the map's order alone. The lock stays held through the log lines, as
    // the copy is of plain pointers.
    std::stable_sort(objects.begin(), objects.end(), [](const ResourceObject* a, const ResourceObject* b) {
      return a->RefCount() < b->RefCount();
    });
    for (const ResourceObject* object : objects) {
      if (type != nullptr && !object->IsKindOf(type)) continue;
      EngineLog(kLogNever, kResourceLogChannel, "%s %s %d bytes %d", object->GetClassName(),
                object->Name().Name() != nullptr ? object->Name().Name() : "",
                static_cast<int32_t>(object->GetMemorySize()), object->RefCount());
    }
  }
}

bool IResourceManager::AddObject(ResourceObject& object) {
  const std::lock_guard<std::recursive_mutex> hold(objectsLock_);
  // Needed even with the objects lock held, because ShareLive reads this map under the live lock
  // alone.
  const std::lock_guard<SpinLock> live(liveLock_);
  if (!objects_.Insert(object)) return false;
  object.SetManager(this);
  return true;
}

// Takes the object out of whichever map holds it and clears its manager even when neither did. It
// does not destroy the object.
void IResourceManager::RemoveObject(ResourceObject& object) {
  const std::lock_guard<std::recursive_mutex> cache(cacheLock_);
  const std::lock_guard<std::recursive_mutex> objects(objectsLock_);
  const std::lock_guard<SpinLock> live(liveLock_);
  if (!objects_.Remove(object)) cached_.Remove(object);
  object.SetManager(nullptr);
}

// False when the object is not in the live map, and then nothing changes. The move happens under
// all three locks, so no look-up sees the object in neither map.
bool IResourceManager::ReleaseObject(ResourceObject& object) {
  const std::lock_guard<std::recursive_mutex> cache(cacheLock_);
  const std::lock_guard<std::recursive_mutex> objects(objectsLock_);
  const std::lock_guard<SpinLock> live(liveLock_);
  if (!objects_.Remove(object)) return false;
  cached_.Insert(object);
  return true;
}

// The count drops and OnRelease runs under both locks, so a GetObject that meets the zero count
// waits in its slow path until this is done. From 2 to 1 it returns 1 and no more; from 1 to 0 it
// runs OnRelease. The locks are recursive, so OnRelease may call ReleaseObject or RemoveObject on
// this thread.
int32_t IResourceManager::ReleaseLastReference(ResourceObject& object) {
  const std::lock_guard<std::recursive_mutex> cache(cacheLock_);
  const std::lock_guard<std::recursive_mutex> objects(objectsLock_);
  const int32_t left = object.DropReference();
  if (left == 0) object.OnRelease();
  return left;
}

uint64_t IResourceManager::FreeCached() {
  uint64_t freed = 0;
  const std::lock_guard<std::recursive_mutex> hold(cacheLock_);
  // A destroyed object may release others it held into the cache: passes
  // run until one frees nothing, so that a chain of any length goes.
  // The pass walks a copy, as destroying changes the map.
  std::vector<ResourceObject*> cached;
  // Say cached A holds the last reference to B: the first pass destroys A and B enters the cache,
  // the second destroys B, the third frees nothing and ends the loop.
  for (bool progress = true; progress;) {
    progress = false;
    cached.assign(cached_.Objects().begin(), cached_.Objects().end());
    for (ResourceObject* object : cached) {
      if (object->RefCount() != 0 || !cached_.Contains(object)) continue;
      cached_.Remove(*object);
      // Read before Destroy, after which the object must not be touched.
      freed += object->GetMemorySize();
      object->SetManager(nullptr);
      object->Destroy();
      progress = true;
    }
  }
  freed += textures_.DropUnreferenced();
  return freed;
}

// The level makes no difference: a flush frees what FreeCached can.
void IResourceManager::Flush(int /*level*/) {
  FreeCached();
}

// Frees unused objects and textures, best candidates first, until the total reaches the bytes
// asked for. The item that crosses the mark is freed whole: asked for 100 with items of 60, it
// takes two and returns 120. It returns less when the candidates run out, and frees nothing when
// asked for 0.
uint64_t IResourceManager::FlushBytes(uint64_t bytes) {
  struct Candidate {
    ResourceObject* object;
    Texture* texture;
    int32_t rank;
    uint32_t age;
    uint64_t size;
    bool cached;
  };
  uint64_t freed = 0;
  const std::lock_guard<std::recursive_mutex> cache(cacheLock_);
  // Busy lists are left out; the texture list stays held over the walk, so
  // that no listed texture goes meanwhile.
  std::unique_lock<std::recursive_mutex> flushList(textures_.FlushListLock(), std::try_to_lock);
  // When another thread holds this lock, the flush goes on with cached objects and textures
  // instead of waiting.
  std::unique_lock<std::recursive_mutex> objects(objectsLock_, std::try_to_lock);
  std::vector<Candidate> candidates;
  candidates.reserve(cached_.Size() + (objects.owns_lock() ? objects_.Size() : 0) + 256);
  const auto gather = [&](const ResourceMap& map, bool cached) {
    for (ResourceObject* object : map.Objects()) {
      const uint32_t age = resource_manager::FramesSince(object->LastUsedFrame());
      // Left out are objects with a load pending, referenced ones, and those stamped in this frame
      // or the one before; an age of 2 is the first to qualify.
      if (object->PendingLoad() != nullptr || object->RefCount() > 0 || age <= 1) continue;
      // This rank puts objects ahead of the textures whose priority is above -1000.
      candidates.push_back({object, nullptr, -1000, age, object->GetMemorySize(), cached});
    }
  };
  gather(cached_, true);
  if (objects.owns_lock()) {
    // Look-ups stamp live objects' frames under the live lock.
    const std::lock_guard<SpinLock> live(liveLock_);
    gather(objects_, false);
  }
  std::vector<TextureRegistry::FlushCandidate> listed;
  if (flushList.owns_lock() && textures_.TryFlushCandidates(listed)) {
    for (const TextureRegistry::FlushCandidate& texture : listed) {
      const uint32_t age = resource_manager::FramesSince(texture.lastUsedFrame);
      if (age <= 1) continue;
      candidates.push_back({nullptr, texture.texture, texture.priority, age, texture.size, false});
    }
  }
  // Lowest rank first, then longest unused, then largest: at equal rank an item 10 frames old goes
  // before one 3 frames old, whatever their sizes.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.age != b.age) return a.age > b.age;
    return a.size > b.size;
  });
  for (const Candidate& candidate : candidates) {
    if (freed >= bytes) break;
    if (candidate.texture != nullptr) {
      // Counts the bytes the registry reports, not the size noted while gathering.
      freed += textures_.FlushToPlaceholder(*candidate.texture);
      continue;
    }
    ResourceObject& object = *candidate.object;
    if (candidate.cached) {
      if (object.RefCount() > 0 || !cached_.Remove(object)) continue;
    } else {
      // A look-up adds to a live object's count only while it is not zero:
      // one seen at zero here stays there.
      const std::lock_guard<SpinLock> live(liveLock_);
      if (object.RefCount() > 0 || !objects_.Remove(object)) continue;
    }
    object.SetManager(nullptr);
    object.Destroy();
    // The size noted while gathering is used, as the object is gone by now.
    freed += candidate.size;
  }
  EngineLog(kLogNever, kResourceLogChannel, "Flushed %d bytes", static_cast<int32_t>(freed));
  return freed;
}

uint32_t IResourceManager::GetPendingLoadCount() const {
  return loadQueue_.PendingObjectLoads() +
         (asyncTextures_.load(std::memory_order_relaxed) ? loadQueue_.PendingTextureLoads() : 0);
}

uint32_t IResourceManager::GetQueuedTextureRequestCount() const {
  return asyncTextures_.load(std::memory_order_relaxed) ? loadQueue_.QueuedTextureRequests() : 0;
}

uint32_t IResourceManager::AdvanceFrame() {
  NextFrame();
  return CurrentResourceFrame();
}

void IResourceManager::ReloadPendingTextures() { textures_.ReloadPending(); }

// The figures are read one after another, not under one lock. An object that moves to the cache
// between the two counts shows up in both.
ResourceStatistics IResourceManager::GetStatistics() const {
  ResourceStatistics statistics;
  statistics.finishedBytes = loadQueue_.FinishedBytes();
  statistics.pendingRequests = loadQueue_.PendingQueueCount();
  statistics.finishedRequests = loadQueue_.FinishedQueueCount();
  statistics.liveObjects = GetObjectCount();
  statistics.cachedObjects = GetCachedCount();
  statistics.textures = static_cast<uint32_t>(textures_.Count());
  return statistics;
}

void IResourceManager::NextFrame() {
  // fetch_add returns the old value, hence the added 1: from 7, both frame_ and the process-wide
  // frame become 8.
  resource_manager::gResourceFrame.store(frame_.fetch_add(1) + 1, std::memory_order_relaxed);
}

// ---- GetObject ---------------------------------------------------------------------------

bool IResourceManager::IsSafeName(const char* text) {
  const std::string_view name(text);
  if (name.size() > kMaxResourceNameLength || resource_manager::HasClimbingSegment(name)) return false;
  const EnginePath path = ClassifyEnginePath(name);
  if (path.kind == EnginePathKind::Physical || path.kind == EnginePathKind::Invalid) return false;
  // One prefix is allowed, but what follows it must be a virtual path, so a prefix cannot carry a
  // physical path or a second prefix.
  if (path.kind == EnginePathKind::Prefixed &&
      ClassifyEnginePath(path.rest).kind != EnginePathKind::Virtual)
    return false;
  return true;
}

ResourceObject* IResourceManager::GetObject(std::string_view name, uint32_t flags) {
  // A zero byte inside the view would end the name early at c_str, and a shorter name would be
  // looked up. Such names are refused, not cut. A name of exactly the greatest length passes.
  if (name.find('\0') != std::string_view::npos || name.size() > kMaxResourceNameLength) {
    if ((flags & kResourceQuiet) == 0)
      EngineLog(kLogError, kResourceLogChannel, "Failed to open object %.*s",
                static_cast<int>(std::min(name.size(), kMaxResourceNameLength)), name.data());
    return nullptr;
  }
  return GetObject(ResourceName::FromName(std::string(name).c_str()), flags);
}

ResourceObject* IResourceManager::GetObject(const ResourceName& name, uint32_t flags) {
  const bool quiet = (flags & kResourceQuiet) != 0;
  const char* const text = name.Name() != nullptr ? name.Name() : "";
  const auto fail = [&]() -> ResourceObject* {
    if (!quiet) EngineLog(kLogError, kResourceLogChannel, "Failed to open object %s", text);
    return nullptr;
  };
  // Comes before the maps, so a name without an extension fails with a log line even on a look-up.
  // Load relies on it when it asks for the loader.
  if (ResourceNameExtension(name) == nullptr) return fail();

  if (ResourceObject* const live = ShareLive(name)) return live;
  // Both locks stay held to the end, through the load as well. A second thread asking for the same
  // name waits here, then finds the object in the map instead of loading it again. A load may
  // itself call GetObject on this thread, as the locks are recursive.
  std::unique_lock<std::recursive_mutex> cache(cacheLock_);
  std::unique_lock<std::recursive_mutex> objects(objectsLock_);
  ResourceObject* found = cached_.Find(name.Get());
  {
    const std::lock_guard<SpinLock> live(liveLock_);
    if (found != nullptr) {
      // A revived object goes back to the live map with its contents, without a new load, and
      // ShareLive can find it next time.
      cached_.Remove(*found);
      objects_.Insert(*found);
    } else {
      found = objects_.Find(name.Get());
    }
    if (found != nullptr) {
      // Under the cache and objects locks no last release is under way.
      found->AddRef();
      resource_manager::Share(*found);
      return found;
    }
  }
  // A look-up that finds nothing is no error and logs nothing.
  if ((flags & kResourceLookUpOnly) != 0) return nullptr;
  // Only a load asks the file system; what is in the maps came in by one.
  if (!IsSafeName(text)) return fail();

  // A cycle of loads, or nesting past the cap, would never end.
  const bool cycle = std::any_of(loading_.begin(), loading_.end(), [&](const ResourceName& open) {
    // The comparison gives 0 for equal names, as strcmp does.
    return ResourceNameEquals(open.Get(), name.Get()) == 0;
  });
  // The locks keep other threads out, so the list is the chain of loads open on this one. When A
  // loads B and B asks for A, the chain is A, B and the request for A fails. At the cap the next
  // name fails before it is added.
  if (cycle || loading_.size() >= kMaxNestedLoads) return fail();
  loading_.push_back(name);
  ResourceObject* const loaded = Load(name, flags);
  loading_.pop_back();
  return loaded;
}

ResourceObject* IResourceManager::ShareLive(const ResourceName& name) {
  // The live map loses an object only under the live lock, and destroys it
  // after: one found here is still whole. Its count is zero only while its
  // last release runs under the other two locks, which the slow path waits
  // for.
  const std::lock_guard<SpinLock> live(liveLock_);
  ResourceObject* const found = objects_.Find(name.Get());
  // Null covers both a name not in the map and a count at zero; the caller takes the slow path for
  // either.
  if (found == nullptr || !found->AddRefIfLive()) return nullptr;
  resource_manager::Share(*found);
  return found;
}

// Runs under the locks GetObject holds. The file is opened before a loader is looked for, so a
// missing file and an unknown extension give different messages. Every return ends the database
// access begun here.
ResourceObject* IResourceManager::Load(const ResourceName& name, uint32_t flags) {
  const bool quiet = (flags & kResourceQuiet) != 0;
  const char* const text = name.Name();
  database_.BeginAccess(false);
  FileOpener* const files = GetFileSystem();
  const int mode = (flags & kResourceLoadAsync) != 0 ? kFileOpenRead | kFileOpenNoReadAhead
                                                     : kFileOpenRead;
  VFile* const file = files != nullptr ? files->OpenFile(text, mode) : nullptr;
  if (file == nullptr) {
    database_.EndAccess();
    if (!quiet) EngineLog(kLogError, kResourceLogChannel, "Failed to open object %s", text);
    return nullptr;
  }
  ResourceLoader* const loader = FindLoader(ResourceNameExtension(name));
  ResourceObject* const object = loader != nullptr ? loader->CreateResource() : nullptr;
  if (object == nullptr) {
    file->Close();
    if (!quiet) EngineLog(kLogError, kResourceLogChannel, "Unknown object type %s", text);
    database_.EndAccess();
    return nullptr;
  }
  object->SetResourceName(name);
  if (object->LastUsedFrame() != CurrentResourceFrame()) object->Touch(0);
  bool loaded = false;
  if ((flags & kResourceLoadAsync) != 0) {
    object->SetLoadPriority(2147483647);
    object->SetManager(this);
    // The object keeps the file's id so the loader thread reopens the very
    // file found here, with no second look-up of its name.
    FileSystem* const engineFiles = GetEngineFileSystem();
    const int32_t fileId = file->HandleId();
    // The id is kept only when the engine's own file system opened the file, and its reference is
    // taken while the file is still open.
    if (fileId != -1 && engineFiles != nullptr && static_cast<FileOpener*>(engineFiles) == files &&
        engineFiles->AddRefHandle(fileId) > 0)
      object->SetFileId(fileId);
    // An object that makes no request falls through with the file open and is read in place below,
    // so the async flag does not ensure an async load.
    if (std::unique_ptr<LoadResource> request = object->CreateLoadRequest()) {
      // The loader thread reads the file again by its id (by the object's
      // name when it has none); until Finish the object holds its temporary
      // contents.
      file->Close();
      QueueLoad(std::move(request));
      loaded = true;
    } else {
      object->SetFileId(-1);
    }
  }
  // Reached by plain loads and by objects without a request; a queued one skips it, its file being
  // closed already.
  if (!loaded) {
    CFileInputStream stream = CFileInputStream::CFileInputStreamFromFile(file, false);
    loaded = object->LoadFromStream(stream);
  }
  ResourceObject* result = nullptr;
  // True for a queued request as well: the object enters the live map at once, so later calls
  // share it instead of queueing a second load.
  if (loaded) {
    object->SetManager(nullptr);
    AddObject(*object);
    result = object;
  } else {
    object->SetManager(nullptr);
    // Not in either map, so it is destroyed directly and does not pass through the cache.
    object->Destroy();
    if (!quiet) EngineLog(kLogError, kResourceLogChannel, "Failed to open object %s", text);
  }
  database_.EndAccess();
  return result;
}

// ---- process-wide values ------------------------------------------------------------------

IResourceManager* CurrentResourceManager() {
  // Null while no manager is current, which callers have to expect.
  return resource_manager::gCurrent.load(std::memory_order_acquire);
}

uint32_t CurrentResourceFrame() {
  // Relaxed order is enough, as no other data is published through this number.
  return resource_manager::gResourceFrame.load(std::memory_order_relaxed);
}

int32_t CurrentModelDetail() {
  return resource_manager::gModelDetail.load(std::memory_order_relaxed);
}

}  // namespace zrn
