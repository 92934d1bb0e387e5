#pragma once
// The engine's resources as scripts receive them through "GetObject": a
// counted object the resource manager hands out by name and destroys when
// its last reference goes. Until the resource layer installs its manager
// there is none and no resource is found.

#include <cstdint>

namespace zrn {

class ResourceObject {
 public:
  virtual ~ResourceObject() = default;
  // Whether the object is a resource object scripts may hold.
  virtual bool IsResourceObject() const = 0;
  virtual int32_t RefCount() const = 0;
  // Asks the manager to unload the resource once it is no longer used.
  virtual void MarkForUnload() = 0;
};

class ResourceManager {
 public:
  virtual ~ResourceManager() = default;
  // A counted reference for the caller, or null when there is no such
  // resource.
  virtual ResourceObject* GetResource(const char* name) = 0;
  // Whether object is one of the manager's live objects; a destroyed one is
  // not, and must not be touched.
  virtual bool IsLive(const ResourceObject* object) const = 0;
  // Drops one reference; the object is destroyed at 0.
  virtual void Release(ResourceObject* object) = 0;
};

ResourceManager* GetResourceManager();
void SetResourceManager(ResourceManager* manager);

}  // namespace zrn
