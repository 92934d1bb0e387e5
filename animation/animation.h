#pragma once
// An animation clip as a managed resource ("anm" files): one track of
// quantized keys per animated bone, the frame count and rate, timed events
// and free text properties. The file is an IFF form "ANIM" whose first
// SET4 or SET5 chunk is the clip; its bone names are bound to the global
// bone numbering of the animation system, tracks ordered by global index.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation/anim_track.h"
#include "resources/counted_ref.h"
#include "resources/resource_object.h"

namespace zrn {

class AnimationSystem;
class AnimCore;

struct AnimEventKey {
  int32_t nameId = -1;
  float time = 0.0f;
  bool hasParameter = false;
  std::string parameter;
  int32_t value = 0;
};

// An event of a time window, as the evaluation context lists them.
struct AnimFiredEvent {
  int32_t nameId;
  float fraction;
  const char* parameter;  // the empty text for none
  int32_t value;
};

struct AnimProperty {
  std::string key;
  std::string value;
};

inline constexpr uint8_t kAnimNoTrack = 255;
inline constexpr int32_t kAnimBoneMapSize = 255;
// Event names longer than this are cut.
inline constexpr size_t kAnimEventNameMax = 254;
inline constexpr float kAnimPropertyAbsent = -3.4028235e38f;

class Animation final : public ResourceObject, public AnimationClipView {
 public:
  static const TypeInfo kTypeInfo;

  Animation();

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "Animation"; }
  uint64_t GetMemorySize() const override { return sizeof(Animation) + dataSize_; }

  // The resource's load: the whole stream is read, then bound to the
  // current animation system.
  bool LoadFromStream(CInputStream& stream) override;
  void Unload() override { ReleaseData(); }
  void Reset() override;
  std::unique_ptr<LoadResource> CreateLoadRequest() override;

  // Releases the old data and reads a file; false, with the clip left
  // empty, when it is no clip or is damaged. Bone names resolve through
  // the system and event names intern in the core (either may be null).
  bool Load(const uint8_t* data, size_t size, const AnimationSystem* system, AnimCore* core);
  // Orders the tracks by global index, keeps the last track of each bone,
  // finds the movement track and reads the entity properties.
  void BindTracks(const AnimationSystem* system);
  void ReleaseData();
  // Swaps the loaded data with another clip's (the load job's private one).
  void ExchangeData(Animation& other);

  // Null for bones without a track and indices of 255 and above.
  const AnimTrack* GetTrack(int32_t globalIndex) const;
  const AnimationTrackView* GetTrackView(int32_t globalIndex) const override { return GetTrack(globalIndex); }
  const std::vector<AnimTrack>& Tracks() const { return tracks_; }
  const AnimTrack* MovementTrack() const {
    return movementTrack_ >= 0 ? &tracks_[static_cast<size_t>(movementTrack_)] : nullptr;
  }
  int32_t FrameCount() const override { return static_cast<int32_t>(frameCount_); }
  int32_t EventCount() const override { return static_cast<int32_t>(events_.size()); }
  uint32_t FrameRate() const { return frameRate_; }
  // (frame count - 1) / frame rate.
  float Length() const;
  const std::vector<AnimEventKey>& Events() const { return events_; }
  const std::vector<AnimProperty>& Properties() const { return properties_; }
  // The first component is kAnimPropertyAbsent while absent.
  const std::array<float, 3>& EntityPosition() const { return entityPosition_; }
  const std::array<float, 3>& EntityRotation() const { return entityRotation_; }
  size_t DataSize() const { return dataSize_; }

  float FindEventTime(int32_t nameId) const;
  float FindLastEventTime(int32_t nameId) const;
  // Appends the events of the window that ends at time.
  void CollectEvents(float time, float window, std::vector<AnimFiredEvent>& fired) const;

 private:
  ~Animation() override;

  class Reader;

  // Loads from a block of the file that the clip keeps when its keys can
  // be used in place.
  bool LoadBlock(std::unique_ptr<uint16_t[]> block, size_t size, const AnimationSystem* system, AnimCore* core);
  bool LoadBlock(std::unique_ptr<uint16_t[]> block, const uint8_t* data, size_t size,
                 const AnimationSystem* system, AnimCore* core);

  std::vector<AnimTrack> tracks_;
  // Every track's frames and values, which the channels point into: a
  // copy, or the file's block itself.
  std::unique_ptr<uint16_t[]> keyStore_;
  std::array<uint8_t, kAnimBoneMapSize> boneMap_{};
  uint32_t frameCount_ = 0;
  uint32_t frameRate_ = 30;
  std::vector<AnimEventKey> events_;
  std::vector<AnimProperty> properties_;
  int32_t movementTrack_ = -1;
  std::array<float, 3> entityPosition_{};
  std::array<float, 3> entityRotation_{};
  size_t dataSize_ = 0;
  // What the clip added to the engine's animation memory figure, taken
  // back when its data goes.
  int64_t countedBytes_ = 0;
};

// The load job of a clip: loads a private clip from the resource's file
// and, when finished, exchanges its data into the live resource, whose
// users keep their pointer.
class LoadAnimationResource final : public LoadResource {
 public:
  explicit LoadAnimationResource(Animation& target);
  ~LoadAnimationResource() override;

  const char* GetClassName() const override { return "LoadAnimationResource"; }
  // On the loader thread: reads the file of the target's name.
  bool Load();
  bool DoLoad() override { return Load(); }
  // The same from a stream.
  bool LoadFrom(CInputStream& stream);
  // On the main thread: the loaded data goes into the target.
  void Finish() override;
  uint64_t LoadedSize() const;
  uint32_t DataSize() const override;

 private:
  CountedRef<Animation> target_;
  CountedRef<Animation> loaded_;
  bool succeeded_ = false;
};

// The "anm" loader: empty clips.
class ANMResourceLoader final : public ResourceLoader {
 public:
  ResourceObject* CreateResource() override;
};

CountedRef<ResourceLoader> MakeANMResourceLoader();

}  // namespace zrn
