#pragma once
// A compiled animation system ("ag" files): the value definitions
// (variables, then expressions with their bytecode), the bone names
// resolved to global bone ids, and the tree of node templates below one
// root, everything one kind of character needs to be animated. The file is
// outside input: counts are checked against the bytes left, every
// expression's code is checked whole, and a system whose parts do not all
// load has no root (its instances pass the reference pose).

#include <cstdint>
#include <vector>

#include "animation/compiled/anim_graph_values.h"
#include "animation/compiled/anim_ik_node.h"
#include "animation/compiled/anim_node.h"
#include "resources/counted_ref.h"
#include "resources/resource_object.h"

namespace zrn {

class AnimationSystem;

inline constexpr uint32_t kAnimSystemMagic = 0x54FA8D46;
inline constexpr uint32_t kAnimSystemOldestVersion = 19;

class AnimSystem final : public ResourceObject {
 public:
  static const TypeInfo kTypeInfo;

  AnimSystem() = default;

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "AnimSystem"; }
  uint64_t GetMemorySize() const override;

  // Reads the whole stream; bone names resolve through the current
  // animation system.
  bool LoadFromStream(CInputStream& stream) override;
  void Unload() override;
  // False for a wrong magic or a version below 19; otherwise true, with
  // HasRoot telling whether every part loaded. Source nodes open their
  // clips through `clips` (none: every clip is missing).
  bool Load(const uint8_t* data, size_t size, const AnimationSystem* bones, const AnimClipSource* clips = nullptr);

  // The bytes as this system's replacement (the debugger's live edit):
  // when they load whole, with a root, their definitions and tree take the
  // place of the old ones; otherwise nothing changes. Every instance the
  // editor knows of is Reset right after; the old definitions and tree are
  // kept until the system unloads, for instances it does not know of.
  bool Replace(const uint8_t* data, size_t size);

  const std::vector<AnimGraphValueDef>& Definitions() const { return definitions_; }
  size_t VariableCount() const { return variableCount_; }
  const std::vector<int32_t>& BoneIds() const { return boneIds_; }
  const std::vector<AnimIKChain>& IKChains() const { return ikChains_; }
  const AnimChildRef& Root() const { return root_; }
  bool HasRoot() const { return hasRoot_; }
  uint32_t Version() const { return version_; }
  uint32_t GraphId() const { return graphId_; }

 private:
  ~AnimSystem() override = default;

  bool ReadParts(AnimBlockReader& reader, const AnimationSystem* bones, const AnimClipSource* clips);
  const char* DisplayName() const;

  std::vector<AnimGraphValueDef> definitions_;
  size_t variableCount_ = 0;
  std::vector<int32_t> boneIds_;
  std::vector<AnimIKChain> ikChains_;
  AnimChildRef root_;
  bool hasRoot_ = false;
  uint32_t version_ = 0;
  uint32_t graphId_ = 0;
  // What live replacements took the place of.
  std::vector<CountedRef<AnimSystem>> replaced_;
};

// The "ag" loader: empty systems.
class AnimSysResourceLoader final : public ResourceLoader {
 public:
  ResourceObject* CreateResource() override;
};

CountedRef<ResourceLoader> MakeAnimSysResourceLoader();

}  // namespace zrn
