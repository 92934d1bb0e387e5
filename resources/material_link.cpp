/*
 * Serves materials by name through one process-wide link pointer, with a fallback link that finds
 * none and hands out placeholders. GetMaterialLink reads the pointer on each call and answers the
 * fallback while it is null, so callers need no null check. The placeholders share one map under a
 * lock, while the pointer and the miss counter are atomics.
 */
#include "resources/material_link.h"

#include <map>
#include <mutex>

namespace zrn {
namespace material_link {

// The placeholders of the link that finds nothing: one per name, for the
// process's life, as the material system keeps the materials it made.
class NoMaterials final : public MaterialLink {
 public:
  CountedRef<MaterialHandle> FindMaterial(std::string_view, uint32_t) const override { return {}; }
  CountedRef<MaterialHandle> PlaceholderMaterial(std::string_view name, uint32_t,
                                                 bool& made) const override {
    const std::lock_guard<std::mutex> hold(lock_);
    auto found = placeholders_.find(name);
    made = found == placeholders_.end();
    // The map's own reference keeps a placeholder alive after its callers drop theirs, so a second
    // ask for the name finds the same object and leaves made false.
    if (made)
      found = placeholders_
                  .emplace(std::string(name), CountedRef<MaterialHandle>::Adopt(new MaterialHandle(
                                                  std::string(name), kMaterialMissing)))
                  .first;
    return found->second;
  }

 private:
  mutable std::mutex lock_;
  mutable std::map<std::string, CountedRef<MaterialHandle>, std::less<>> placeholders_;
};

const NoMaterials& TheNoMaterials() {
  static const NoMaterials link;
  return link;
}

std::atomic<const MaterialLink*> gLink{nullptr};
std::atomic<uint64_t> gUnloggedMisses{0};

}  // namespace material_link

int32_t MaterialHandle::Release() const {
  // fetch_sub answers the count before the step, so the caller that took it from 1 to 0 deletes.
  const int32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

bool MaterialHandle::FindParameter(std::string_view, float&) const {
  return false;
}

const MaterialLink& NoMaterialLink() {
  return material_link::TheNoMaterials();
}

void InstallMaterialLink(const MaterialLink* link) { material_link::gLink.store(link); }

const MaterialLink& GetMaterialLink() {
  const MaterialLink* const link = material_link::gLink.load();
  return link != nullptr ? *link : NoMaterialLink();
}

uint64_t UnloggedMaterialMisses() { return material_link::gUnloggedMisses.load(); }
void CountUnloggedMaterialMiss() { material_link::gUnloggedMisses.fetch_add(1); }

}  // namespace zrn
