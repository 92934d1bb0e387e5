// Loads arbitrary bytes as an "XOB6" mesh file, with the sample human
// skeleton's bones in the bone table (one slot each, the shared index the
// bone's place, "layer1" among them) and the physics module present, so
// that bones map, aliases land in the slot map and collision chunks are
// read. A mesh that loads is checked against its own tables; a component
// is made with a remap text from the file's first bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "resources/animation_link.h"
#include "resources/meshes/mesh_object.h"
#include "src/base_world/entity.h"
#include "src/physics/bullet_manager.h"
#include "src/system/engine_log.h"

namespace xob_fuzz {

namespace {

// The place in this list is the shared index, and nine times the place is the slot: "head" is 6
// and 54, "layer1" 24 and 216. Slots and shared indices thus differ for all but "pelvis", so
// mixing them up shows.
constexpr const char* kBones[] = {"pelvis",    "spine",         "spine1",     "spine2",       "spine3",
                                  "neck",      "head",          "leftshoulder", "leftarm",    "leftforearm",
                                  "lefthand",  "rightshoulder", "rightarm",   "rightforearm", "righthand",
                                  "weapon",    "leftupleg",     "leftleg",    "leftfoot",     "lefttoebase",
                                  "rightupleg", "rightleg",     "rightfoot",  "righttoebase", "layer1"};

class SkeletonBones final : public zrn::AnimationLink {
 public:
  bool FindBoneEntry(std::string_view name, zrn::AnimationLinkBone& bone) const override {
    const int32_t index = Index(name);
    if (index < 0) return false;
    // "spine2", at place 3, is found but gets slot -1, which covers a known bone without a slot.
    // FindBoneSlot still answers 27 for the same name.
    bone = {index, index == 3 ? -1 : index * 9, false};
    return true;
  }
  int32_t FindBoneSlot(std::string_view name) const override {
    const int32_t index = Index(name);
    return index < 0 ? -1 : index * 9;
  }
  // Every event stays unresolved, and ClipView gives null, so no animation plays a part here.
  void ResolveEvents(void*, std::span<const std::string_view>, std::span<int32_t> ids) const override {
    for (int32_t& id : ids) id = -1;
  }
  void FireEvent(void*, int32_t, const void*) const override {}
  void DispatchAnimEvent(void*, int32_t, const void*) const override {}
  void NotifyAnimationSet(void*) const override {}
  const zrn::AnimationClipView* ClipView(const zrn::ResourceObject*) const override { return nullptr; }

 private:
  static int32_t Index(std::string_view name) {
    for (size_t i = 0; i < sizeof kBones / sizeof kBones[0]; ++i)
      if (name == kBones[i]) return static_cast<int32_t>(i);
    return -1;
  }
};

void Quiet(uint32_t, uint32_t, const char*) {}

// Both members are built before the constructor body hands them out, and the static instance in
// the entry point keeps them alive between inputs.
struct Setting {
  Setting() {
    zrn::SetEngineLogSink(&Quiet);
    zrn::InstallAnimationLink(&bones);
    physics.RegisterGlobal();
  }
  SkeletonBones bones;
  zrn::BulletManager physics;
};

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// Traps if a loaded mesh holds an index that would lead outside its own tables.
void CheckTables(const zrn::MeshObject& mesh) {
  Check(mesh.LevelCount() <= zrn::kMaxMeshLevels && mesh.BoneCount() <= zrn::kMaxMeshBones);
  for (uint32_t b = 0; b < mesh.BoneCount(); ++b) {
    // The count is cast to signed so that a negative link, meaning no bone, passes; compared as
    // unsigned, -1 would become 4294967295 and fail.
    Check(mesh.GetBoneNext(b) < static_cast<int32_t>(mesh.BoneCount()));
    Check(mesh.GetBoneChild(b) < static_cast<int32_t>(mesh.BoneCount()));
  }
  // A slot without a bone holds kNoMeshBone, which need not be below the bone count.
  for (const uint8_t bone : mesh.SharedSlotMap()) Check(bone == zrn::kNoMeshBone || bone < mesh.BoneCount());
  for (uint32_t l = 0; l < mesh.LevelCount(); ++l) {
    const zrn::MeshLOD& level = *mesh.Level(l);
    for (const zrn::MeshBoneBox& box : level.boneBoxes) Check(box.bone < mesh.BoneCount());
    for (const zrn::MeshPart& part : level.parts) {
      for (const uint8_t bone : part.boneList) Check(bone < mesh.BoneCount());
      for (const uint16_t index : part.positionIndices) Check(index < part.vertexCount);
      // Only the upper end is tested, so a negative material slot passes.
      Check(part.materialSlot < static_cast<int32_t>(mesh.MaterialCount()));
    }
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(xob_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static Setting setting;
  // The raw pointer holds a reference that Release gives back at the end, on both branches.
  auto* const mesh = static_cast<zrn::MeshObject*>(zrn::XOBResourceLoader().CreateResource());
  mesh->SetResourceName(zrn::ResourceName::FromName("fuzz/mesh.xob"));
  zrn::CBufferInputStream stream(data, size);
  if (mesh->LoadFromStream(stream)) {
    CheckTables(*mesh);
    // The copy adds the end zero that the input lacks. Through c_str the text also stops at the
    // first zero byte, so it may be shorter than 48.
    const std::string remap(reinterpret_cast<const char*>(data), std::min<size_t>(size, 48));
    zrn::Entity entity;
    // Declared after the entity and inside this block, the component is destroyed before the
    // entity and before the mesh is released.
    const std::unique_ptr<zrn::VObjectComponent> component = mesh->CreateComponent(entity, remap.c_str());
    Check(component->ComponentData() == nullptr || component->ComponentData()->Owner() == mesh);
  } else {
    // A refused file must leave no half-read levels, bones or component data behind.
    Check(mesh->LevelCount() == 0 && mesh->BoneCount() == 0 && mesh->ComponentDataCount() == 0);
  }
  mesh->Release();
  return 0;
}

}  // namespace xob_fuzz
