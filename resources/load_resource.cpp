#include "resources/load_resource.h"

#include "resources/resource_object.h"
#include "src/system/file_system.h"

namespace zrn {
namespace {

uint32_t LocationKeyOf(const ResourceRef& target) {
  if (target.FileId() == -1) return 0;
  FileSystem* const files = GetEngineFileSystem();
  // The file system answers all ones for an id it does not know.
  return files != nullptr ? static_cast<uint32_t>(files->GetHandleLocation(target.FileId())) : 0xFFFFFFFFu;
}

}  // namespace

LoadResource::LoadResource(ResourceRef& target)
    : target_(target), priority_(target.LoadPriority()), locationKey_(LocationKeyOf(target)) {
  target_.SetPendingLoad(this);
}

LoadResource::~LoadResource() {
  // A cancelled request's target has let go of it already.
  if (!cancelled_.load(std::memory_order_acquire) && target_.PendingLoad() == this) target_.SetPendingLoad(nullptr);
}

const char* LoadResource::Name() const {
  const char* const name = target_.GetResourceName().Name();
  return name != nullptr ? name : "";
}

}  // namespace zrn
