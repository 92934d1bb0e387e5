#pragma once
// One bone's key frames: a position and a rotation channel whose keys stay
// quantized to 16-bit components (value = q * step + minimum) and are
// dequantized when sampled. Channels of 0 or 1 key hold their constant as
// floats. Every sample writes seven floats: the rotation quaternion x, y,
// z, w, then the position x, y, z.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "resources/animation_link.h"

namespace zrn {

inline constexpr int32_t kAnimSampleFloats = 7;

class AnimTrackChannel {
 public:
  // 3 components for positions, 4 for rotations. Starts with no key.
  explicit AnimTrackChannel(uint32_t components = 3);

  // The keys as read: frames ascending, values components per key, both
  // kept by the owner of the storage (the clip), which outlives the
  // channel's use of them. Below 2 keys the channel holds its constant.
  void SetKeys(float minimum, float step, uint32_t keyCount, const uint16_t* frames, const uint16_t* values);
  // A single key's value, or the channel without keys (values null).
  void SetConstant(const float* values);

  uint32_t Components() const { return components_; }
  uint32_t KeyCount() const { return keyCount_; }
  uint16_t FirstFrame() const { return firstFrame_; }
  uint16_t LastFrame() const { return lastFrame_; }
  const float* Constant() const { return constant_.data(); }
  float Minimum() const { return minimum_; }
  float Step() const { return step_; }
  std::span<const uint16_t> Frames() const { return {frames_, keyCount_ >= 2 ? keyCount_ : 0}; }
  std::span<const uint16_t> Values() const {
    return {values_, keyCount_ >= 2 ? size_t{keyCount_} * components_ : 0};
  }

  // The key of frame f: 0 at or before the first frame, the last at or
  // after the last, else the key whose frame is at or before f and whose
  // next key's is after it.
  uint32_t FindKey(int32_t frame) const;
  // The same, stepping from a key found before.
  uint32_t FindKeyFrom(int32_t frame, uint32_t hint) const;
  void Dequantize(uint32_t key, float* out) const;
  // The value between frame0 and frame1 at a time in frames; k0 is the key
  // of frame0.
  void SampleFrom(float* out, uint32_t k0, int32_t frame0, int32_t frame1, float time) const;
  void Sample(float* out, int32_t frame0, int32_t frame1, float time) const;
  // Sample, starting the key search at a key found before and keeping
  // the key of frame0 there.
  void SampleHinted(float* out, int32_t frame0, int32_t frame1, float time, uint16_t& hint) const;
  // The first or last key (the constant below 2 keys).
  void FirstKey(float* out) const;
  void LastKey(float* out) const;
  size_t DataBytes() const { return (Frames().size() + Values().size()) * sizeof(uint16_t); }

 private:
  friend class AnimTrack;

  // Inlined into the samplers: the call costs as much as the blend. The
  // hinted sampler is also made for a component count known at compile
  // time (a track's channels), which unrolls the dequantizing.
  template <uint32_t kComponents>
  [[gnu::always_inline]] inline void Interpolate(float* out, uint32_t k0, uint32_t k1,
                                                 float u) const;
  template <uint32_t kComponents>
  [[gnu::always_inline]] inline void SampleHintedAs(float* out, int32_t frame0, int32_t frame1,
                                                    float time, uint16_t& hint) const;

  uint32_t components_;
  uint32_t keyCount_ = 0;
  uint16_t firstFrame_ = 0;
  uint16_t lastFrame_ = 0;
  // A key at every frame from the first to the last: a frame's key is
  // found by its offset from the first, without a search.
  bool everyFrame_ = false;
  float minimum_ = 0.0f;
  float step_ = 0.0f;
  std::array<float, 4> constant_{};
  const uint16_t* frames_ = nullptr;
  const uint16_t* values_ = nullptr;
};

// Where a caller that samples one track frame after frame left the key
// search.
using AnimKeyHint = AnimationKeyHint;

// The mesh layer samples a track through its view.
class AnimTrack final : public AnimationTrackView {
 public:
  AnimTrack() : position_(3), rotation_(4) {}

  AnimTrackChannel& Position() { return position_; }
  AnimTrackChannel& Rotation() { return rotation_; }
  const AnimTrackChannel& Position() const { return position_; }
  const AnimTrackChannel& Rotation() const { return rotation_; }
  int32_t BoneIndex() const { return boneIndex_; }
  void SetBoneIndex(int32_t index) { boneIndex_ = index; }
  // The additive mark of a track; 0 in older files.
  uint8_t Flag() const { return flag_; }
  void SetFlag(uint8_t flag) { flag_ = flag; }

  // Callers pass frame0 = the whole part of the time and frame1 = frame0 + 1.
  void Sample(float* out, int32_t frame0, int32_t frame1, float time) const;
  // The same, starting the key search at the hint and keeping the keys it
  // found there.
  void SampleFull(float* out, int32_t frame0, int32_t frame1, float time, AnimKeyHint& hint) const override;
  // The rotation alone: four floats.
  void SampleRotation(float* out, int32_t frame0, int32_t frame1, float time) const override;
  void FirstKey(float* out) const override;
  void LastKey(float* out) const override;

 private:
  AnimTrackChannel position_;
  AnimTrackChannel rotation_;
  int32_t boneIndex_ = -1;
  uint8_t flag_ = 0;
};

}  // namespace zrn
