/*
 * Carries a counted resource from its releases to its end. Release settles a count above one by
 * itself and leaves the rest to ReleaseLast, which a managed object hands to its manager. When the
 * count reaches zero, OnRelease either leaves the object with the manager for reuse or takes it
 * out and destroys it.
 */
#include "resources/resource_object.h"

#include <cstring>

#include "resources/resource_manager.h"
#include "src/system/file_system.h"
#include "src/system/streams.h"

namespace zrn {

ResourceRef::~ResourceRef() {
  // Requests hold their targets, so this finds none but one left behind.
  if (pendingLoad_ != nullptr && manager_ != nullptr) manager_->CancelLoad(*this);
  SetFileId(-1);
}

void ResourceRef::Touch(int32_t argument) {
  lastUsedFrame_ = CurrentResourceFrame();
  touchArgument_ = argument;
}

const ResourceName& ResourceRef::GetResourceName() const {
  static const ResourceName kNoName;
  return kNoName;
}

void ResourceRef::SetFileId(int32_t id) {
  // Without this test, setting the same id again would release a handle still in use.
  if (id == fileId_) return;
  if (fileId_ != -1)
    if (FileSystem* const files = GetEngineFileSystem()) files->ReleaseHandle(fileId_);
  fileId_ = id;
}

int32_t BaseResourceObject::Release() const {
  int32_t count = count_.load(std::memory_order_relaxed);
  // A failed exchange reloads count, so if other threads bring it down to 1 meanwhile, the loop
  // ends and ReleaseLast takes over.
  while (count > 1)
    if (count_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) return count - 1;
  return const_cast<BaseResourceObject*>(this)->ReleaseLast();
}

bool BaseResourceObject::AddRefIfLive() const {
  int32_t count = count_.load(std::memory_order_relaxed);
  while (count > 0)
    if (count_.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) return true;
  return false;
}

int32_t BaseResourceObject::ReleaseLast() {
  const int32_t left = DropReference();
  if (left == 0) OnRelease();
  return left;
}

void BaseResourceObject::OnRelease() {
  Destroy();
}

void BaseResourceObject::Destroy() {
  // Runs before the delete because a virtual call from the base destructor would no longer reach a
  // derived Unload.
  Unload();
  delete this;
}

bool BaseResourceObject::Reload(CInputStream* stream) {
  Unload();
  Reset();
  if (stream != nullptr) return LoadFromStream(*stream);
  CFileInputStream file(name_.Name() != nullptr ? name_.Name() : "");
  return file.IsOpen() && LoadFromStream(file);
}

void ResourceObject::SetResourceName(ResourceName name) {
  BaseResourceObject::SetResourceName(std::move(name));
  // Read back from the stored name: the argument has been moved from, and shortName_ must point
  // into the kept text. "maps/rock" gives "rock".
  const char* const text = Name().Name();
  if (text == nullptr) {
    shortName_ = "";
    return;
  }
  const char* const slash = std::strrchr(text, '/');
  shortName_ = slash != nullptr ? slash + 1 : text;
}

int32_t ResourceObject::ReleaseLast() {
  IResourceManager* const manager = Manager();
  if (manager == nullptr) return BaseResourceObject::ReleaseLast();
  return manager->ReleaseLastReference(*this);
}

void ResourceObject::OnRelease() {
  IResourceManager* const manager = Manager();
  // A true answer means the manager keeps the object, so it must not be destroyed here.
  if (!discard_ && !Name().IsNull() && manager != nullptr && manager->ReleaseObject(*this)) return;
  if (manager != nullptr) manager->RemoveObject(*this);
  Destroy();
}

int32_t ResourceLoader::Release() const {
  const int32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

}  // namespace zrn
