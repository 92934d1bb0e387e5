#pragma once
// What the resource layer's meshes reach of the animation layer above it:
// the program-wide bone table, the animation events, and the tracks of a
// loaded clip ("anm"). The composition root installs the animation
// layer's link; without one every bone is unknown, no event resolves and
// no resource is a clip.

#include <cstdint>
#include <span>
#include <string_view>

namespace zrn {

class ResourceObject;

// A bone of the program-wide numbering, as a mesh reads it.
struct AnimationLinkBone {
  int32_t globalIndex = -1;
  int32_t secondIndex = -1;
  bool movement = false;
};

// The keys a sampler found last, so that sampling frame after frame needs
// no search.
struct AnimationKeyHint {
  uint16_t rotation = 0;
  uint16_t position = 0;
};

// One bone's track of a clip. A pose is seven floats: the rotation
// quaternion, then the position.
class AnimationTrackView {
 public:
  virtual void SampleFull(float* out, int32_t frame0, int32_t frame1, float time,
                          AnimationKeyHint& hint) const = 0;
  virtual void SampleRotation(float* out, int32_t frame0, int32_t frame1, float time) const = 0;
  virtual void FirstKey(float* out) const = 0;
  virtual void LastKey(float* out) const = 0;

 protected:
  ~AnimationTrackView() = default;
};

class AnimationClipView {
 public:
  virtual int32_t FrameCount() const = 0;
  // The track of a global bone index, null when the clip has none.
  virtual const AnimationTrackView* GetTrackView(int32_t globalIndex) const = 0;
  // The number of timed events the clip holds.
  virtual int32_t EventCount() const = 0;

 protected:
  ~AnimationClipView() = default;
};

class AnimationLink {
 public:
  virtual ~AnimationLink() = default;
  // False, with the bone left alone, for a name no skeleton declares.
  virtual bool FindBoneEntry(std::string_view name, AnimationLinkBone& bone) const = 0;
  virtual int32_t FindBoneSlot(std::string_view name) const = 0;
  // One id per event name of an entity's definition, -1 for each the
  // animation system does not know.
  virtual void ResolveEvents(void* entity, std::span<const std::string_view> events,
                             std::span<int32_t> ids) const = 0;
  virtual void FireEvent(void* entity, int32_t id, const void* record) const = 0;
  virtual void DispatchAnimEvent(void* context, int32_t eventIndex, const void* event) const = 0;
  virtual void NotifyAnimationSet(void* meshInstance) const = 0;
  // The clip a resource is, null for any other resource.
  virtual const AnimationClipView* ClipView(const ResourceObject* resource) const = 0;
};

// Not owned; null restores the link that knows nothing.
void InstallAnimationLink(const AnimationLink* link);
const AnimationLink& GetAnimationLink();

}  // namespace zrn
