#pragma once
// How an entity shows a mesh: a rigid instance (its decal lists and the
// render-target widget it shows) and an animated instance, which keeps its
// own bone poses, the model-space bone matrices that skinning, traces and
// attachments read, per-instance weights and up to eight bump animation
// slots: clips played directly on the mesh's bones, per bone in slot
// order, with cross-fades, events, an end event and root motion.

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/matrix4.h"
#include "core/zrn/module.h"
#include "resources/animation_link.h"
#include "resources/counted_ref.h"
#include "resources/meshes/mesh_object.h"
#include "resources/resource_object.h"
#include "resources/vobject.h"

namespace zrn {

class DecalGroup;
class Entity;
class SerializeInputAdapter;
class SerializeOutputAdapter;

inline constexpr uint32_t kBumpAnimSlotCount = 8;
// Indexed by mesh bone or by shared bone index.
using BoneMask = std::bitset<kSharedBoneCount>;

// The texture-root widget an instance shows as a screen. No widget
// toolkit runs on the server: nothing installs one and the instance shows
// no texture.
class ScreenTextureWidget {
 public:
  virtual ~ScreenTextureWidget() = default;
  // The widget marks itself used.
  virtual const void* GetTexture() = 0;
};

class MeshObjectInstance : public VObjectComponent {
 public:
  static const TypeInfo kTypeInfo;
  // Component flags the instance reads.
  static constexpr uint32_t kBoundsFromPosition = 0x80;
  static constexpr uint32_t kHasBoneBoxTraces = 0x20;
  // Bounds flags.
  static constexpr uint32_t kBoundsFromBoneBoxes = 0x10;

  // Unbound, as the class factory makes it.
  MeshObjectInstance() = default;
  explicit MeshObjectInstance(MeshObject& mesh);
  ~MeshObjectInstance() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || VObjectComponent::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "MeshObjectInstance"; }

  // Null for an instance bound to no mesh.
  MeshObject* Mesh() const;
  Entity* Owner() const { return owner_; }
  void SetOwner(Entity* owner) override { owner_ = owner; }

  // Switched on while not visible, with component data: visible, and the
  // data's materials in use. Switching off changes nothing here.
  void SetVisible(bool on) override;
  virtual void UpdateMatrices() {}
  // The entity found its visual stale: the bone matrices follow the poses.
  void Refresh(Entity& /*owner*/) override { UpdateMatrices(); }
  virtual void SetAnimTime(Entity* /*entity*/, uint32_t /*slot*/, float /*time*/) {}

  // Whether traces that ask for bones test the bone boxes.
  void SetBoneBoxTraces(bool on) {
    SetFlags(on ? Flags() | kHasBoneBoxTraces : Flags() & ~kHasBoneBoxTraces);
  }
  void SetRenderTargetWidget(ScreenTextureWidget* widget) { widget_ = widget; }
  // The widget's texture; null without widget.
  const void* GetRenderTexture() const;

  // One group per part of the finest loaded level, made on first need.
  bool HasDecalLists() const { return decalLists_ != nullptr; }
  DecalGroup* DecalList(uint32_t part) const;
  uint32_t DecalListCount() const { return decalListCount_; }
  void MakeDecalLists(uint32_t parts);
  bool HasDecals() const;

  virtual Bounds GetLocalBounds(uint32_t flags) const;
  virtual Bounds GetWorldBounds(const Matrix4& transform, uint32_t flags) const;
  Bounds LocalBounds() const override { return GetLocalBounds(0); }
  Bounds WorldBounds(const Matrix4& transform) const override { return GetWorldBounds(transform, 0); }

  bool TraceLine(MTrace& trace) override;
  bool TakesDecals() const override { return Object() != nullptr; }
  Decal* CreateDecal(DecalProjector& projector, Entity& owner) override;

 protected:
  // Lets the decals go before the instance does.
  void ReleaseDecalLists();

 private:
  std::unique_ptr<DecalGroup[]> decalLists_;
  uint32_t decalListCount_ = 0;
  ScreenTextureWidget* widget_ = nullptr;
  Entity* owner_ = nullptr;
};

// The game's own computation of chosen bones' matrices.
class MeshBoneCallback {
 public:
  virtual void ComputeBoneMatrix(const MeshObject& mesh, uint32_t bone, Matrix4& out, const MeshBonePose& local,
                                 const Matrix4& parent) = 0;

 protected:
  ~MeshBoneCallback() = default;
};

// A bone's pose with the cross-fade time left (local poses) or the fade's
// whole time (fade poses).
struct alignas(16) MeshInstancePose {
  MeshBonePose pose;
  float blend = 0;
};

// The event times of a slot's animation and, when above 0, the speed it
// plays at.
struct BumpAnimEventDefinition {
  std::vector<std::string> names;
  std::vector<float> times;
  float speed = 0;
};

// What an event handler receives for a slot's event.
struct BumpAnimFiredEvent {
  uint32_t slot = 0;
  uint32_t index = 0;
  float time = 0;
};

// The record of the end event: kind 1, the slot.
struct BumpAnimEndEvent {
  int32_t kind = 1;
  int32_t slot = 0;
};

class BumpAnimSlot {
 public:
  static constexpr uint32_t kPlayOnce = 0x01;
  static constexpr uint32_t kPaused = 0x02;
  static constexpr uint32_t kKeepSpeed = 0x08;
  static constexpr uint32_t kClearAtEnd = 0x10;
  static constexpr uint32_t kNoEvents = 0x20;
  static constexpr uint32_t kNoEndEvent = 0x40;
  // A slot's event array never grows past this.
  static constexpr uint32_t kMaxEvents = 256;

  // Fires the events whose time lies in a … b (both ends included).
  void FireEvents(Entity* entity, uint32_t slotIndex, float a, float b);
  // The clip, null when the slot is empty.
  const AnimationClipView* Clip() const { return clip_; }
  const ResourceObject* Animation() const { return animation_.Get(); }
  int32_t LastFrame() const;

  float blendTime = 0;
  // By shared bone index.
  BoneMask boneMask;
  std::shared_ptr<const BumpAnimEventDefinition> events;
  std::vector<AnimationKeyHint> keyCache;
  std::vector<int32_t> eventIds;
  float time = 0;
  float speed = 0;
  uint32_t flags = 0;

 private:
  friend class MeshObjectAnimatedInstance;
  CountedRef<ResourceObject> animation_;
  const AnimationClipView* clip_ = nullptr;
};

// The root motion of one update: the position moved and the yaw turned,
// in degrees within −180 … 180.
struct RootMotion {
  float moves[2][3] = {};
  // Fills out from the track of shared index s between times a and b;
  // zero without such a track.
  static void Compute(RootMotion& out, const AnimationClipView& clip, int32_t shared, float a, float b);
};

class MeshObjectAnimatedInstance final : public MeshObjectInstance {
 public:
  static const TypeInfo kTypeInfo;

  explicit MeshObjectAnimatedInstance(MeshObject& mesh);
  ~MeshObjectAnimatedInstance() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || MeshObjectInstance::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "MeshObjectAnimatedInstance"; }

  uint32_t BoneCount() const { return boneCount_; }
  // Frees the poses and matrices; for n > 0, n identity poses and matrices
  // and, when asked, n identity extra matrices.
  void AllocateBones(uint32_t count, bool withExtra);
  void AllocateWeights(uint32_t count);

  void UpdateMatrices() override;
  void SetAnimTime(Entity* entity, uint32_t slot, float time) override;

  // The slot of that index, made on first use; null for 8 and above.
  BumpAnimSlot* GetAnimSlot(uint32_t index);
  // Null for a slot not made yet.
  const BumpAnimSlot* FindAnimSlot(uint32_t index) const {
    return index < kBumpAnimSlotCount ? slots_[index].get() : nullptr;
  }
  BumpAnimSlot* FindAnimSlot(uint32_t index) { return index < kBumpAnimSlotCount ? slots_[index].get() : nullptr; }
  // Null animation empties the slot. Ignored for a slot index of 8 or more.
  void SetAnim(uint32_t slot, const ResourceObject* animation,
               std::shared_ptr<const BumpAnimEventDefinition> events, float blendTime, const BoneMask& mask,
               float speed, uint32_t flags, Entity* entity = nullptr);
  // Starts a cross-fade of length time from the current poses of the bones
  // whose shared index is in the mask; time 0 ends their fades.
  void BlendOutBones(const BoneMask& sharedMask, float time);

  MeshInstancePose* LocalPoses() { return poses_.data(); }
  const MeshInstancePose* LocalPoses() const { return poses_.data(); }
  const MeshInstancePose* FadePoses() const { return fadePoses_.empty() ? nullptr : fadePoses_.data(); }
  MeshInstancePose* FadePoses() { return fadePoses_.empty() ? nullptr : fadePoses_.data(); }
  void FreeFadePoses() { fadePoses_ = {}; }
  const Matrix4* Matrices() const { return matrices_.data(); }
  Matrix4* Matrices() { return matrices_.data(); }
  Matrix4* ExtraMatrices() { return extraMatrices_.empty() ? nullptr : extraMatrices_.data(); }
  const Matrix4* ExtraMatrices() const { return extraMatrices_.empty() ? nullptr : extraMatrices_.data(); }
  std::vector<float>& Weights() { return weights_; }
  const std::vector<float>& Weights() const { return weights_; }

  void SetBoneCallback(MeshBoneCallback* callback) { callback_ = callback; }
  BoneMask callbackMask;
  BoneMask extraMask;
  BoneMask fullExtraMask;
  BoneMask fixedMask;
  uint32_t enabledSlots = 0xFFFFFFFFu;

  Bounds GetLocalBounds(uint32_t flags) const override;
  Bounds GetWorldBounds(const Matrix4& transform, uint32_t flags) const override;

  // The component's record, then the instance's.
  void Serialize(SerializeOutputAdapter& out) const;
  bool Deserialize(SerializeInputAdapter& in);
  // Written after the component's own record and read back in that order.
  void SerializeInstance(SerializeOutputAdapter& out) const;
  // Outside input: a record with more than eight slots, a slot index of 8
  // or more, an event count above the animation's events or 256, or a
  // non-finite number is refused, and the instance is left unchanged.
  bool DeserializeInstance(SerializeInputAdapter& in);

 private:
  // The union of the bone boxes of level 0 placed by the current matrices;
  // false when no box takes part.
  bool BoneBoxBounds(Aabb& out) const;

  uint32_t boneCount_ = 0;
  std::vector<MeshInstancePose> poses_;
  std::vector<MeshInstancePose> fadePoses_;
  std::vector<Matrix4> matrices_;
  MeshBoneCallback* callback_ = nullptr;
  std::vector<Matrix4> extraMatrices_;
  std::array<std::unique_ptr<BumpAnimSlot>, kBumpAnimSlotCount> slots_;
  std::vector<float> weights_;
};

// The instance class a mesh makes: animated for a mesh with bones or
// weight names, rigid otherwise.
std::unique_ptr<MeshObjectInstance> MakeMeshInstance(MeshObject& mesh);

// The factory of the resource manager's "MeshObjectInstance" class: a new,
// unbound rigid instance.
const ItemFactory& MeshInstanceFactory();

}  // namespace zrn
