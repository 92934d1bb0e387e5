#pragma once
// The newer engine's resource manager: an engine module that finds,
// loads, shares, caches and flushes resource objects by name through the
// object loaders registered by extension, knows the resource classes, and
// holds the resource database. It gives memory back when the allocator
// runs short.
//
// Locks, taken in this order: the cache lock, then the objects lock, then
// the live lock. A load holds the first two for its whole length, so that
// loads run one at a time; both are recursive for their holder, so that a
// load may ask for another object (an animation set's animations). The
// live map changes only under all three; the live lock alone, held for a
// few instructions and never over a call out, lets a look-up of a loaded
// name find it and add a reference without waiting for a load. The
// manager lock guards the loaders and the options.
//
// Names come from data files and scripts: a name that names a disk file
// directly, climbs with "..", leaves its "$name:" mount, holds a NUL or is
// longer than kMaxResourceNameLength is refused before the file system is
// asked, as is a load of a name already being loaded on the thread (a
// cycle) or one nested deeper than kMaxNestedLoads.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/memory/flushable_object.h"
#include "core/spin_lock.h"
#include "core/zrn/module.h"
#include "resources/counted_ref.h"
#include "resources/images/image_loader.h"
#include "resources/resource_classes.h"
#include "resources/resource_db.h"
#include "resources/resource_load_queue.h"
#include "resources/resource_map.h"
#include "resources/resource_object.h"
#include "resources/textures/null_texture_device.h"
#include "resources/textures/texture_registry.h"

class TiXmlElement;

namespace zrn {

// The channel of the resource code's log lines.
inline constexpr uint32_t kResourceLogChannel = 0x20000;
inline constexpr size_t kMaxResourceNameLength = 1023;
inline constexpr uint32_t kMaxNestedLoads = 32;

// Flags of GetObject.
enum ResourceGetFlag : uint32_t {
  kResourceLoadAsync = 1,  // load on the loader thread when the object can
  kResourceQuiet = 2,      // no messages
  kResourceLookUpOnly = 4, // only what is loaded or cached
};

struct ResourceStatistics {
  uint32_t finishedBytes = 0;
  uint32_t pendingRequests = 0;
  uint32_t finishedRequests = 0;
  uint32_t liveObjects = 0;
  uint32_t cachedObjects = 0;
  uint32_t textures = 0;  // registered textures
};

// The engine's resource manager slot.
class ResourceManager : public Module {
 public:
  bool IsKindOf(const TypeInfo* type) const override;
  const TypeInfo* GetTypeInfo() const override;
  const char* GetClassName() const override { return "ResourceManager"; }

 protected:
  ResourceManager() : Module("ResourceManager") {}
};

class IResourceManager final : public ResourceManager, public FlushableObject, private LoadQueueOwner {
 public:
  // Textures are made on the renderer's device: without one given, on a
  // device of the manager's own that has none (the server's). The loader
  // thread starts here; the memory reader (the system's figure by default)
  // is what the per-frame Update weighs.
  explicit IResourceManager(TextureDevice* renderer = nullptr, ResourceLoadQueue::MemoryReader memory = {});
  // Frees the cache, reports and destroys the objects still held.
  ~IResourceManager() override;

  void MakeCurrent();

  bool OnSettingsLoaded(const TiXmlElement* settingsRoot) override;
  // Reads "texturedetail" and "modeldetail" of the "video" element.
  bool ApplyVideoOptions(const TiXmlElement* settingsRoot);
  // A TerminationEvent stops the loader thread.
  int32_t OnEvent(const Event& event) override;

  ResourceDBWithTree& GetResourceDB() { return database_; }

  // Keeps the first loader of an extension; takes over the reference.
  bool RegisterLoader(std::string_view extension, CountedRef<ResourceLoader> loader);
  bool UnregisterLoader(const ResourceLoader* loader);
  size_t LoaderCount() const;

  bool RegisterResourceClass(std::unique_ptr<ResourceClass> reflected) {
    return RegisterClass(std::move(reflected));
  }
  // The first registered class whose extension pattern matches, else the
  // class named "ResourceClass".
  const ResourceClass* FindResourceClass(const char* extension) const;

  int32_t SetTextureDetail(int32_t level);
  int32_t GetTextureDetail() const { return textureDetail_.load(std::memory_order_relaxed); }
  bool SetAsyncTextureLoading(bool on);

  // The one image loader, made with the manager; texture loads decode
  // image files through it on the loader thread.
  ImageLoader& GetImageLoader() { return *imageLoader_; }

  // The texture registry: textures by name, their placeholders, caching,
  // flushing and detail reloads.
  TextureRegistry& Textures() { return textures_; }
  // The shared texture of the name with one new reference, or null.
  TextureRef GetTexture(const char* name, uint32_t flags, int32_t type, int32_t priority = 0) {
    return textures_.GetTexture(name, flags, type, priority);
  }
  TextureRef FindTexture(const ResourceName& name) { return textures_.FindTexture(name); }
  bool RegisterTexture(Texture& texture) { return textures_.RegisterTexture(texture); }
  bool UnregisterTexture(Texture& texture) { return textures_.UnregisterTexture(texture); }
  bool ReloadTexture(Texture& texture) { return textures_.ReloadTexture(texture); }
  TextureRef CreatePlaceholderTexture(const ResourceName& name, uint32_t flags, int32_t type) {
    return textures_.CreatePlaceholderTexture(name, flags, type);
  }
  void AddFlushTexture(Texture& texture) { textures_.AddFlushTexture(texture); }
  void RemoveFlushTexture(Texture& texture) { textures_.RemoveFlushTexture(texture); }

  std::span<ResourceObject* const> GetObjects() const { return objects_.Objects(); }
  uint32_t GetObjectCount() const;
  uint32_t GetCachedCount() const;
  // Whether the object is one of the manager's, live or cached.
  bool IsManaged(const void* object) const;

  // One line per live object of the type (every one for null), fewest
  // references first.
  void DumpObjects(const TypeInfo* type);
  bool AddObject(ResourceObject& object);
  void RemoveObject(ResourceObject& object);
  // A live object goes to the cache; false when it was not live.
  bool ReleaseObject(ResourceObject& object);
  // The last release of one of the manager's objects, under both locks:
  // at zero the object's OnRelease caches or destroys it.
  int32_t ReleaseLastReference(ResourceObject& object);
  // Destroys the unreferenced cached objects; the bytes freed.
  uint64_t FreeCached();
  // Frees at least bytes where it can, the longest unused first; the bytes
  // freed. Objects used in this or the previous frame stay.
  uint64_t FlushBytes(uint64_t bytes) override;
  // The allocator's flush: FreeCached.
  void Flush(int level) override;

  // The load queue and the loader thread.
  void QueueLoad(std::unique_ptr<LoadResource> request) { loadQueue_.QueueLoad(std::move(request)); }
  void CancelLoad(ResourceRef& target) { loadQueue_.CancelLoad(target); }
  void PauseLoading() { loadQueue_.PauseLoading(); }
  void ResumeLoading() { loadQueue_.ResumeLoading(); }
  // Once a frame, on the main thread: finishes loaded requests within the
  // budget and advances the frame counter.
  void Update(int64_t startTicks, double budgetMs) { loadQueue_.Update(startTicks, budgetMs); }
  void LockFinishedQueue() { loadQueue_.LockFinishedQueue(); }
  void UnlockFinishedQueue() { loadQueue_.UnlockFinishedQueue(); }
  bool LoaderThreadRunning() const { return loadQueue_.ThreadRunning(); }
  // Object loads plus, while textures load asynchronously, texture loads.
  uint32_t GetPendingLoadCount() const;
  uint32_t GetPendingObjectLoadCount() const { return loadQueue_.PendingObjectLoads(); }
  uint32_t GetQueuedTextureRequestCount() const;
  ResourceStatistics GetStatistics() const;

  // The object of the name with one new reference, or null.
  ResourceObject* GetObject(const ResourceName& name, uint32_t flags);
  ResourceObject* GetObject(std::string_view name, uint32_t flags);
  // The animation layer's name for GetObject.
  ResourceObject* GetResource(const ResourceName& name, uint32_t flags) {
    return GetObject(name, flags);
  }

  // Advances the frame counter and the resource frame.
  void NextFrame();
  uint32_t Frame() const { return frame_.load(std::memory_order_relaxed); }

  // Whether the file system may be asked for the name: it names no disk
  // file directly, does not climb and stays inside its mount.
  static bool IsSafeName(const char* text);

 private:
  uint32_t FrameCounter() const override { return Frame(); }
  uint32_t AdvanceFrame() override;
  void ReloadPendingTextures() override;
  void BeginDatabaseAccess() override { database_.BeginAccess(false); }
  void EndDatabaseAccess() override { database_.EndAccess(); }

  ResourceLoader* FindLoader(const char* extension) const;
  ResourceObject* Load(const ResourceName& name, uint32_t flags);
  // The live object of the name with one new reference, under the live
  // lock only; null when there is none or its last release is under way.
  ResourceObject* ShareLive(const ResourceName& name);
  void RegisterStandardLoaders();
  // Reports and destroys every object still held.
  void ReportLeaks();

  ResourceMap objects_;
  ResourceMap cached_;
  ResourceDBWithTree database_;
  const std::unique_ptr<ImageLoader> imageLoader_ = CreateImageLoader();
  mutable std::mutex managerLock_;
  mutable std::recursive_mutex cacheLock_;
  mutable std::recursive_mutex objectsLock_;
  mutable SpinLock liveLock_;
  std::vector<std::pair<std::string, CountedRef<ResourceLoader>>> loaders_;
  // Names being loaded on the holder of the objects lock, outermost first.
  std::vector<ResourceName> loading_;
  // Goes on from the program's current frame (see the constructor).
  std::atomic<uint32_t> frame_{0};
  std::atomic<int32_t> textureDetail_{0};
  std::atomic<bool> asyncTextures_{true};
  // Null when the renderer was given.
  const std::unique_ptr<NullTextureDevice> noDevice_;
  TextureRegistry textures_;
  // Last: the loader thread it runs uses the members above.
  ResourceLoadQueue loadQueue_;
};

// The process-wide current manager; null when there is none.
IResourceManager* CurrentResourceManager();
// The resource frame objects are stamped with.
uint32_t CurrentResourceFrame();
// The model detail level (0 to 2) the mesh loaders read.
int32_t CurrentModelDetail();

}  // namespace zrn
