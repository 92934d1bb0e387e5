#pragma once
// Managed resources: counted objects named by a resource name that the
// resource manager shares, caches after their last release and flushes.
// An object made by a loader starts with one reference, owned by the
// caller; each look-up adds one.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/zrn/base_item.h"
#include "core/zrn/resource_name_ref.h"
#include "resources/load_resource.h"

namespace zrn {

class CInputStream;
class IResourceManager;

// What the manager keeps of a resource: its manager, last use, pending
// request, file id and load priority.
class ResourceRef {
 public:
  ResourceRef() = default;
  ResourceRef(const ResourceRef&) = delete;
  ResourceRef& operator=(const ResourceRef&) = delete;
  virtual ~ResourceRef();

  // Stamps the current resource frame and keeps the argument.
  virtual void Touch(int32_t argument);
  virtual uint64_t GetMemorySize() const { return 0; }
  // The shared empty name for the base.
  virtual const ResourceName& GetResourceName() const;
  // Frees device memory; the bytes freed.
  virtual uint64_t FlushDevice() { return 0; }

  IResourceManager* Manager() const { return manager_; }
  void SetManager(IResourceManager* manager) { manager_ = manager; }
  uint32_t LastUsedFrame() const { return lastUsedFrame_; }
  void SetLastUsedFrame(uint32_t frame) { lastUsedFrame_ = frame; }
  int32_t TouchArgument() const { return touchArgument_; }
  // The request in flight; not owned (the load queue owns it).
  LoadResource* PendingLoad() const { return pendingLoad_; }
  void SetPendingLoad(LoadResource* request) { pendingLoad_ = request; }
  int32_t FileId() const { return fileId_; }
  // A new id gives the old one back to the file system.
  void SetFileId(int32_t id);
  int32_t LoadPriority() const { return loadPriority_; }
  void SetLoadPriority(int32_t priority) { loadPriority_ = priority; }

 private:
  IResourceManager* manager_ = nullptr;
  uint32_t lastUsedFrame_ = 0;
  int32_t touchArgument_ = 0;
  LoadResource* pendingLoad_ = nullptr;
  int32_t fileId_ = -1;
  int32_t loadPriority_ = 0;
};

class BaseResourceObject : public BaseItem {
 public:
  BaseResourceObject() = default;

  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // At zero the object's OnRelease runs. Answers the count left. A release
  // that leaves references is one atomic step; the last one goes through
  // ReleaseLast.
  int32_t Release() const;
  // Adds a reference unless the count is zero (the last release is under
  // way); whether it added one.
  bool AddRefIfLive() const;
  int32_t RefCount() const { return count_.load(std::memory_order_acquire); }

  const ResourceName& Name() const { return name_; }
  virtual void SetResourceName(ResourceName name) { name_ = std::move(name); }

  // The last reference went: the base unloads and deletes the object.
  virtual void OnRelease();
  virtual void Reset() {}
  // A request for the loader thread, or null to load at once.
  virtual std::unique_ptr<LoadResource> CreateLoadRequest() { return nullptr; }
  // Leaks for which this holds are reported first.
  virtual bool IsReportedFirst() const { return false; }
  // Frees the loaded data.
  virtual void Unload() {}
  virtual bool LoadFromStream(CInputStream& stream) { return true; }
  // Unloads, resets and loads again from the stream or, without one, from
  // the file of the object's name.
  virtual bool Reload(CInputStream* stream);
  // Null for an object without a resource reference.
  virtual ResourceRef* AsResourceRef() { return nullptr; }

  // Unloads and deletes the object, whatever its count.
  void Destroy();

 protected:
  ~BaseResourceObject() override = default;

  // The release that may be the last: drops the reference and, at zero,
  // runs OnRelease. A managed object does both under its manager's locks,
  // so that no look-up hands it out again in between.
  virtual int32_t ReleaseLast();
  // Drops one reference; the count left.
  int32_t DropReference() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

 private:
  mutable std::atomic<int32_t> count_{1};
  ResourceName name_;
};

class ResourceObject : public BaseResourceObject, public ResourceRef {
 public:
  ResourceObject() = default;

  // Also points the short name into the new text.
  void SetResourceName(ResourceName name) override;
  const ResourceName& GetResourceName() const override { return Name(); }
  // The text after the last "/", or the whole text; empty for no name.
  const char* ShortName() const { return shortName_; }
  bool Discard() const { return discard_; }
  // Set: the last release destroys the object instead of caching it.
  void SetDiscard(bool discard) { discard_ = discard; }

  // The manager keeps a named object for reuse unless it is to be
  // discarded; otherwise it leaves the manager and is destroyed.
  void OnRelease() override;
  ResourceRef* AsResourceRef() override { return this; }

 protected:
  ~ResourceObject() override = default;
  int32_t ReleaseLast() override;

 private:
  friend class IResourceManager;

 private:
  bool discard_ = false;
  const char* shortName_ = "";
};

// Makes the empty objects of one kind.
class ResourceLoader {
 public:
  ResourceLoader() = default;
  ResourceLoader(const ResourceLoader&) = delete;
  ResourceLoader& operator=(const ResourceLoader&) = delete;

  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  int32_t Release() const;

  // A new empty object holding one reference, or null.
  virtual ResourceObject* CreateResource() = 0;

 protected:
  virtual ~ResourceLoader() = default;

 private:
  mutable std::atomic<int32_t> count_{1};
};

}  // namespace zrn
