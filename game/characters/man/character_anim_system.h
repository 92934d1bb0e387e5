#pragma once
// What a character type reads of the newer engine's animation system named
// by its "AnimSystem" class: the mesh object with its bones and their slots
// and bind poses, and the animation graph that poses it. The running server
// installs a source over its resource manager; until one is installed
// neither is present and such a type behaves as one without "AnimSystem",
// said once in the report log.

#include <cstdint>

#include "core/ref_count.h"
#include "core/strings/rstring.h"

// Seven floats: the rotation quaternion (x, y, z, w), then the translation.
struct BonePose {
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float translation[3] = {0.0f, 0.0f, 0.0f};
};

class CharacterMeshObject : public RefCount {
 public:
  ~CharacterMeshObject() override = default;
  virtual int32_t BoneCount() const = 0;
  // The bone's slot number.
  virtual int32_t BoneSlot(int32_t bone) const = 0;
  // The slot after this one in the bone's chain of slots, -1 at its end.
  virtual int32_t NextChainSlot(int32_t bone, int32_t slot) const = 0;
  virtual BonePose BindPose(int32_t bone) const = 0;
  // The bone's name; empty when the mesh names none.
  virtual RString BoneName(int32_t bone) const { return RString(); }
  // The bone's parent, -1 at a root.
  virtual int32_t BoneParent(int32_t bone) const { return -1; }
  // The bone's index in the animation system's program-wide numbering,
  // -1 for a name no skeleton declares.
  virtual int32_t GlobalBoneIndex(int32_t bone) const { return -1; }
};

namespace zrn {
class AnimSystem;
struct AnimPoseSkeleton;
}

class CharacterAnimGraph : public RefCount {
 public:
  ~CharacterAnimGraph() override = default;
  // The compiled system a character's graph instance runs; null while the
  // resource is not loaded.
  virtual const zrn::AnimSystem* System() const { return nullptr; }
  // The bone tables its delivered poses decode against (bones, parents,
  // bind pose); empty while the resource is not loaded.
  virtual zrn::AnimPoseSkeleton PoseSkeleton() const;
};

class CharacterAnimResources {
 public:
  virtual ~CharacterAnimResources() = default;
  // Null when no resource of the name is present.
  virtual Ref<CharacterMeshObject> FindMeshObject(const RString& name) = 0;
  // The graph as it poses `posed` (the type's mesh object, null for none):
  // its delivered poses decode over that mesh's bones.
  virtual Ref<CharacterAnimGraph> FindAnimGraph(const RString& name, const CharacterMeshObject* posed) = 0;
};

CharacterAnimResources& TheCharacterAnimResources();
// Null goes back to the stand-in; the previous source is returned.
CharacterAnimResources* InstallCharacterAnimResources(CharacterAnimResources* resources);
