#pragma once
// A workspace ("aw"): what belongs to one animated character set-up, its
// anim set template, the anim set instances that fill it, the graph, the
// models it is previewed on and its event and sync tables. It holds a
// reference to each resource, so that they stay loaded while it lives.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "animation/authored/anim_node.h"
#include "resources/counted_ref.h"
#include "resources/resource_object.h"

namespace zrn {

class IAnimEventTable;
class IAnimGraph;
class IAnimSetInstance;
class IAnimSetTemplate;
class IAnimSyncTable;
class IResourceManager;

class AnimWorkspace : public ResourceObject, public AnimBase {
 public:
  static const TypeInfo kTypeInfo;
  // A file declaring more instances than this is refused before anything
  // is reserved for them.
  static constexpr size_t kMaxInstances = 4096;

  explicit AnimWorkspace(AnimAllocator& allocator);
  ~AnimWorkspace() override;
  AnimWorkspace(const AnimWorkspace&) = delete;
  AnimWorkspace& operator=(const AnimWorkspace&) = delete;

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "AnimWorkspace"; }

  bool LoadFromStream(CInputStream& stream) override;
  void Unload() override { Clear(); }
  // Clears, then reads the workspace file; references taken before a
  // failure stay until the next Clear.
  bool Load(std::string_view text);
  // Every bound resource marked for discarding and let go; the preview
  // models stay.
  void Clear();
  // A copy of the name, unless one equal to it but for case is listed.
  void AddPreviewModel(std::string_view name);

  const IAnimSetTemplate* Template() const { return template_.Get(); }
  const std::vector<CountedRef<IAnimSetInstance>>& Instances() const { return instances_; }
  const IAnimGraph* Graph() const { return graph_.Get(); }
  const IAnimEventTable* EventTable() const { return eventTable_.Get(); }
  const IAnimSyncTable* SyncTable() const { return syncTable_.Get(); }
  const std::vector<std::string>& PreviewModels() const { return previewModels_; }
  AnimAllocator& Allocator() const { return *allocator_; }

 private:
  bool Parse(std::string_view text);
  // The named resource if it is of the type (a reference the caller owns),
  // else null.
  ResourceObject* FetchOf(const char* name, const TypeInfo& type) const;
  IResourceManager* ResourceManager() const;

  AnimAllocator* allocator_;
  CountedRef<IAnimSetTemplate> template_;
  std::vector<CountedRef<IAnimSetInstance>> instances_;
  CountedRef<IAnimGraph> graph_;
  CountedRef<IAnimEventTable> eventTable_;
  CountedRef<IAnimSyncTable> syncTable_;
  std::vector<std::string> previewModels_;
};

// The workspace of the tools that edit and preview one (the creation flag
// of the animation core set); the server makes the plain one.
class IAnimWorkspace final : public AnimWorkspace {
 public:
  static const TypeInfo kTypeInfo;
  using AnimWorkspace::AnimWorkspace;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || AnimWorkspace::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "IAnimWorkspace"; }
};

}  // namespace zrn
