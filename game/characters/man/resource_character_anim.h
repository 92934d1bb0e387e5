#pragma once
// The running server's source of character mesh objects and animation
// graphs: the resource manager's "xob" meshes and compiled "ag" systems,
// as the character types read them.

#include <cstdint>
#include <vector>

#include "animation/compiled/anim_pose_program.h"
#include "game/characters/man/character_anim_system.h"

namespace zrn {
class IResourceManager;
}

// The bones a graph's poses decode over when it poses a mesh: the mesh's
// bones in its order, with its parents and its bind poses as the
// reference, so that pose entry i is mesh bone i. Without a mesh: the
// graph's own bones, each a root, over the identity pose.
class CharacterPoseBones {
 public:
  CharacterPoseBones() = default;
  CharacterPoseBones(const CharacterMeshObject* posed, const std::vector<int32_t>& graphBones);

  zrn::AnimPoseSkeleton Skeleton() const { return {bones_, parents_, reference_}; }

 private:
  std::vector<int32_t> bones_;
  std::vector<int32_t> parents_;
  std::vector<zrn::AnimPoseEntry> reference_;
};

// What the current resource manager holds under a name; a name it has no
// resource of, or a resource of another kind, answers null with one line
// naming it in the report log.
class ResourceCharacterAnimResources final : public CharacterAnimResources {
 public:
  Ref<CharacterMeshObject> FindMeshObject(const RString& name) override;
  Ref<CharacterAnimGraph> FindAnimGraph(const RString& name, const CharacterMeshObject* posed) override;
};
