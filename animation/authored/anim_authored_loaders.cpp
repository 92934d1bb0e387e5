/*
 * Maps a kind number to a loader that makes the empty resource object of that kind, and registers
 * one such loader per file extension with the resource manager. Separately, it builds and tears
 * down the control state of a graph in memory taken from an AnimAllocator, and passes requests to
 * read or write that state on to the control. The free functions keep no state of their own.
 */
#include "animation/authored/anim_authored_loaders.h"

#include <new>

#include "animation/anim_allocator.h"
#include "animation/anim_block_stream.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"
#include "animation/authored/anim_workspace.h"
#include "resources/resource_manager.h"

namespace zrn {
namespace anim_authored_loaders {

// Makes the empty resource of one authored file kind.
class KindLoader final : public ResourceLoader {
 public:
  KindLoader(int32_t kind, AnimAllocator& allocator, int32_t creationFlag)
      : kind_(kind), allocator_(&allocator), creationFlag_(creationFlag) {}

  // The allocator is only handed to the constructor, for the object's own use; the object itself
  // comes from a new expression.
  ResourceObject* CreateResource() override {
    switch (kind_) {
      case 1:
        if (creationFlag_ != 0) return new IAnimWorkspace(*allocator_);
        return new AnimWorkspace(*allocator_);
      case 2:
        return new IAnimSetTemplate(*allocator_);
      case 3:
        return new IAnimSetInstance(*allocator_, nullptr);
      case 4:
        return new IAnimGraph(*allocator_);
      case 5:
        return new IAnimSyncTable(*allocator_);
      case 6:
        return new IAnimEventTable(*allocator_);
      default:
        return nullptr;
    }
  }

 private:
  int32_t kind_;
  // Not owned and held by address, so the allocator must outlive the loader.
  AnimAllocator* allocator_;
  int32_t creationFlag_;
};

}  // namespace anim_authored_loaders

CountedRef<ResourceLoader> MakeAuthoredAnimLoader(int32_t kind, AnimAllocator& allocator, int32_t creationFlag) {
  // The range matches the switch in CreateResource, so a loader made here does not reach its null
  // default.
  if (kind < 1 || kind > 6) return {};
  return CountedRef<ResourceLoader>::Adopt(new anim_authored_loaders::KindLoader(kind, allocator, creationFlag));
}

void RegisterAuthoredAnimLoaders(IResourceManager& manager, AnimAllocator& allocator, int32_t creationFlag) {
  static constexpr std::pair<int32_t, const char*> kOrder[] = {
      {1, "aw"}, {2, "ast"}, {3, "asi"}, {4, "agr"}, {6, "ae"}, {5, "asy"}};
  for (const auto& [kind, extension] : kOrder) {
    manager.RegisterLoader(extension, MakeAuthoredAnimLoader(kind, allocator, creationFlag));
  }
}

// The control is constructed in place in allocator memory, so it must end through
// DestroyGraphControl with the same allocator, not through delete. A failed allocation also gives
// null.
IAnimGraphControl* CreateGraphControl(IAnimGraph* graph, int32_t, void*, AnimAllocator& allocator) {
  if (graph == nullptr) return nullptr;
  void* const memory = allocator.Allocate(sizeof(IAnimGraphControl), alignof(IAnimGraphControl));
  if (memory == nullptr) return nullptr;
  return new (memory) IAnimGraphControl(graph->GetControls(), allocator);
}

void DestroyGraphControl(IAnimGraphControl* control, AnimAllocator& allocator) {
  if (control == nullptr) return;
  control->~IAnimGraphControl();
  allocator.Free(control);
}

bool ReadGraphControlState(IAnimGraphControl* control, AnimBlockReader& reader) {
  return control != nullptr && control->LoadControlState(reader);
}

bool WriteGraphControlState(const IAnimGraphControl* control, AnimBlockWriter& writer) {
  return control != nullptr && control->SaveControlState(writer);
}

}  // namespace zrn
