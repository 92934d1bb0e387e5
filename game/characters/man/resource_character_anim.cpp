/*
 * Turns mesh and animation graph resources into the objects a character type reads. Both lookups
 * share one loader, which checks the resource's kind and logs a failure before returning an empty
 * reference. A mesh is copied into tables of its own, while a graph stays referenced and is paired
 * with pose bones taken from the posed mesh or, without one, from the graph. In those pose bones
 * the bone and parent lists go by local bone number, but the reference pose goes by global bone
 * number.
 */
#include "game/characters/man/resource_character_anim.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "animation/compiled/anim_system.h"
#include "core/diagnostics.h"
#include "resources/counted_ref.h"
#include "resources/meshes/mesh_object.h"
#include "resources/resource_manager.h"

namespace resource_character_anim {
namespace {

// The character tables hold at most this many bones and slots.
constexpr int32_t kMaxCharacterBones = 255;

// The reference that GetObject returns belongs to this function: it is released when the kind is
// wrong and otherwise adopted by the returned CountedRef. The kind check must come before the
// static_cast, which checks nothing itself.
template <typename Kind>
zrn::CountedRef<Kind> LoadResource(const RString& name, const char* kindName) {
  zrn::IResourceManager* const manager = zrn::CurrentResourceManager();
  if (manager == nullptr) {
    LstF("Character AnimSystem: no resource manager to load the %s \"%s\" from", kindName, name.CStr());
    return {};
  }
  zrn::ResourceObject* const object = manager->GetObject(std::string_view(name.CStr()), 0);
  if (object == nullptr) {
    LstF("Character AnimSystem: no %s \"%s\"", kindName, name.CStr());
    return {};
  }
  if (!object->IsKindOf(&Kind::kTypeInfo)) {
    LstF("Character AnimSystem: \"%s\" is no %s but a %s", name.CStr(), kindName, object->GetClassName());
    object->Release();
    return {};
  }
  return zrn::CountedRef<Kind>::Adopt(static_cast<Kind*>(object));
}

// A mesh's bones as a character type reads them, copied once: the
// resource may be reloaded while the type lives.
class ResourceMesh final : public CharacterMeshObject {
 public:
  explicit ResourceMesh(const zrn::MeshObject& mesh) {
    // The cap keeps bone numbers within 0 to 254, so the slot map's 255 can never name a bone.
    const int32_t count = std::min(static_cast<int32_t>(mesh.BoneCount()), kMaxCharacterBones);
    bones_.resize(static_cast<size_t>(count));
    for (int32_t bone = 0; bone < count; ++bone) {
      const zrn::MeshBone& source = mesh.Bone(static_cast<uint32_t>(bone));
      Bone& copy = bones_[static_cast<size_t>(bone)];
      copy.name = RString(source.name.c_str());
      copy.global = source.sharedIndex;
      const zrn::MeshBonePose& pose = mesh.GetBindPose(static_cast<uint32_t>(bone));
      copy.bind.rotation[0] = pose.rotation.x;
      copy.bind.rotation[1] = pose.rotation.y;
      copy.bind.rotation[2] = pose.rotation.z;
      copy.bind.rotation[3] = pose.rotation.w;
      copy.bind.translation[0] = pose.position.x;
      copy.bind.translation[1] = pose.position.y;
      copy.bind.translation[2] = pose.position.z;
    }
    // Both steps index bones_ and rely on its size, so they come after the bones are filled.
    LinkParents(mesh);
    MapSlots(mesh.SharedSlotMap());
  }

  int32_t BoneCount() const override { return static_cast<int32_t>(bones_.size()); }
  int32_t BoneSlot(int32_t bone) const override { return Valid(bone) ? bones_[bone].firstSlot : -1; }
  // A slot belongs to one bone at most, so the slot alone decides the next link and the bone is
  // only checked for range. A walk starts at BoneSlot and ends at -1.
  int32_t NextChainSlot(int32_t bone, int32_t slot) const override {
    if (!Valid(bone) || slot < 0 || slot >= static_cast<int32_t>(nextSlot_.size())) return -1;
    return nextSlot_[static_cast<size_t>(slot)];
  }
  BonePose BindPose(int32_t bone) const override { return Valid(bone) ? bones_[bone].bind : BonePose(); }
  RString BoneName(int32_t bone) const override { return Valid(bone) ? bones_[bone].name : RString(); }
  int32_t BoneParent(int32_t bone) const override { return Valid(bone) ? bones_[bone].parent : -1; }
  int32_t GlobalBoneIndex(int32_t bone) const override { return Valid(bone) ? bones_[bone].global : -1; }

 private:
  struct Bone {
    RString name;
    BonePose bind;
    int32_t parent = -1;
    int32_t global = -1;
    int32_t firstSlot = -1;
  };

  bool Valid(int32_t bone) const { return bone >= 0 && bone < BoneCount(); }

  // Each bone's children run from its first child along the siblings' next
  // links. The links are the file's: a chain that comes back to a bone it
  // passed stops there.
  void LinkParents(const zrn::MeshObject& mesh) {
    const int32_t count = BoneCount();
    std::vector<bool> placed(static_cast<size_t>(count), false);
    for (int32_t bone = 0; bone < count; ++bone) {
      int32_t child = mesh.GetBoneChild(static_cast<uint32_t>(bone));
      // If bone 0 has first child 1, and 1 has next 2, then 1 and 2 both get parent 0 and the walk
      // ends at a link outside the bones. The step limit bounds the loop whatever the links say.
      for (int32_t steps = 0; child >= 0 && child < count && steps < count; ++steps) {
        // A bone keeps the first parent that claims it; a later chain that reaches it ends there,
        // and so does one that reaches its own parent.
        if (placed[static_cast<size_t>(child)] || child == bone) break;
        placed[static_cast<size_t>(child)] = true;
        bones_[static_cast<size_t>(child)].parent = bone;
        child = mesh.GetBoneNext(static_cast<uint32_t>(child));
      }
    }
  }

  // The map gives each slot its bone (255 none); a bone's slots chain in
  // rising order from its first.
  void MapSlots(const std::vector<uint8_t>& map) {
    const int32_t slots = std::min(static_cast<int32_t>(map.size()), kMaxCharacterBones);
    nextSlot_.assign(static_cast<size_t>(slots), -1);
    std::vector<int32_t> lastSlot(bones_.size(), -1);
    // For the map {0, 1, 0, 255, 0}, bone 0 starts at slot 0 and links 0 to 2 to 4, bone 1 has
    // slot 1 alone, and slot 3 belongs to none.
    for (int32_t slot = 0; slot < slots; ++slot) {
      const int32_t bone = map[static_cast<size_t>(slot)];
      if (!Valid(bone)) continue;
      // A reference, so that the assignment at the end of the loop moves the bone's chain end
      // forward.
      int32_t& last = lastSlot[static_cast<size_t>(bone)];
      if (last < 0) {
        bones_[static_cast<size_t>(bone)].firstSlot = slot;
      } else {
        nextSlot_[static_cast<size_t>(last)] = slot;
      }
      last = slot;
    }
  }

  std::vector<Bone> bones_;
  std::vector<int32_t> nextSlot_;
};

class ResourceGraph final : public CharacterAnimGraph {
 public:
  ResourceGraph(zrn::CountedRef<zrn::AnimSystem> system, const CharacterMeshObject* posed)
      : system_(std::move(system)), bones_(posed, system_->BoneIds()) {}

  const zrn::AnimSystem* System() const override { return system_.Get(); }
  zrn::AnimPoseSkeleton PoseSkeleton() const override { return bones_.Skeleton(); }

 private:
  // Must stay declared before bones_: members are initialised in declaration order, and bones_ is
  // built from system_->BoneIds().
  zrn::CountedRef<zrn::AnimSystem> system_;
  CharacterPoseBones bones_;
};

}  // namespace
}  // namespace resource_character_anim

CharacterPoseBones::CharacterPoseBones(const CharacterMeshObject* posed, const std::vector<int32_t>& graphBones)
    : reference_(static_cast<size_t>(zrn::kAnimGlobalBoneCount)) {
  // Without a posed mesh the graph's own bone list serves, with no parents and with the reference
  // entries left at their initial values.
  if (posed == nullptr) {
    const size_t count = std::min(graphBones.size(), static_cast<size_t>(resource_character_anim::kMaxCharacterBones));
    bones_.assign(graphBones.begin(), graphBones.begin() + static_cast<std::ptrdiff_t>(count));
    parents_.assign(count, -1);
    return;
  }
  const int32_t count = std::clamp(posed->BoneCount(), 0, resource_character_anim::kMaxCharacterBones);
  bones_.resize(static_cast<size_t>(count));
  parents_.resize(static_cast<size_t>(count));
  for (int32_t bone = 0; bone < count; ++bone) {
    const int32_t global = posed->GlobalBoneIndex(bone);
    const int32_t parent = posed->BoneParent(bone);
    bones_[static_cast<size_t>(bone)] = global;
    // The composers walk parents with their own bound; only a parent
    // outside the bones is dropped.
    parents_[static_cast<size_t>(bone)] = parent >= 0 && parent < count && parent != bone ? parent : -1;
    // A bone with a global number out of range keeps its place in bones_ but adds no reference
    // pose. Otherwise the pose is filed by global number: bone 3 with global 17 fills
    // reference_[17], and if two bones share a number the later one stands.
    if (global < 0 || global >= zrn::kAnimGlobalBoneCount) continue;
    const BonePose pose = posed->BindPose(bone);
    zrn::AnimPoseEntry& entry = reference_[static_cast<size_t>(global)];
    std::copy_n(pose.rotation, 4, entry.rotation);
    std::copy_n(pose.translation, 3, entry.position);
  }
}

// ResourceMesh copies what it needs in its constructor, so the mesh reference can end with this
// call.
Ref<CharacterMeshObject> ResourceCharacterAnimResources::FindMeshObject(const RString& name) {
  const zrn::CountedRef<zrn::MeshObject> mesh =
      resource_character_anim::LoadResource<zrn::MeshObject>(name, "mesh object");
  if (!mesh) return Ref<CharacterMeshObject>();
  return Ref<CharacterMeshObject>(new resource_character_anim::ResourceMesh(*mesh));
}

Ref<CharacterAnimGraph> ResourceCharacterAnimResources::FindAnimGraph(const RString& name,
                                                                      const CharacterMeshObject* posed) {
  zrn::CountedRef<zrn::AnimSystem> system =
      resource_character_anim::LoadResource<zrn::AnimSystem>(name, "animation graph");
  if (!system) return Ref<CharacterAnimGraph>();
  // A graph without a root is logged but still returned, so a non-null result does not mean that
  // the graph can animate.
  if (!system->HasRoot()) {
    LstF("Character AnimSystem: the animation graph \"%s\" did not load whole; its instances hold the reference pose",
         name.CStr());
  }
  return Ref<CharacterAnimGraph>(new resource_character_anim::ResourceGraph(std::move(system), posed));
}
