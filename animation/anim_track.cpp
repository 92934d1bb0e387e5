/*
 * Samples quantized key frames at a fractional time. A channel finds the key at or before frame0,
 * picks the key that reaches frame1, dequantizes both and blends them by the time's place between
 * their frames: positions linearly, rotations along the arc. Sample searches afresh, while the
 * hinted path first tries the key of the previous call and falls back to SampleFrom at the ends of
 * the keys. Channels with fewer than 2 keys skip this and copy their constant. Frames and values
 * are borrowed, so sampling needs the storage given to SetKeys to be alive.
 */
#include "animation/anim_track.h"

#include <algorithm>
#include <cmath>

namespace zrn {
namespace anim_track {

struct Quat4 {
  float x, y, z, w;
};

// QuaternionSlerp's interpolation written straight into the pose, on
// values kept in registers: a quaternion put together on the stack and
// read back stalls on every sample.
inline void SlerpInto(float* out, const Quat4 a, const Quat4 b, float t) {
  // At or beyond either end the key is copied exactly, without acos or a division.
  if (t <= 0.0f) {
    out[0] = a.x, out[1] = a.y, out[2] = a.z, out[3] = a.w;
    return;
  }
  if (t >= 1.0f) {
    out[0] = b.x, out[1] = b.y, out[2] = b.z, out[3] = b.w;
    return;
  }
  float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  float sign = 1.0f;
  // A quaternion and its negative are the same rotation; with a negative dot product b's weight
  // changes sign so that the blend takes the shorter arc.
  if (c < 0.0f) {
    sign = -1.0f;
    c = -c;
  }
  float wa = 1.0f - t;
  float wb = t;
  // Near-parallel rotations keep the linear weights: from a cosine of 0.999, about 2.6 degrees
  // between the quaternions, sin(theta) gets so small that dividing by it loses precision.
  if (c < 0.999f) {
    const float theta = std::acos(c);
    const float inverseSin = 1.0f / std::sin(theta);
    wa = std::sin((1.0f - t) * theta) * inverseSin;
    wb = std::sin(t * theta) * inverseSin;
  }
  wb *= sign;
  out[0] = a.x * wa + b.x * wb;
  out[1] = a.y * wa + b.y * wb;
  out[2] = a.z * wa + b.z * wb;
  out[3] = a.w * wa + b.w * wb;
}

}  // namespace anim_track

AnimTrackChannel::AnimTrackChannel(uint32_t components) : components_(components) {
  SetConstant(nullptr);
}

void AnimTrackChannel::SetKeys(float minimum, float step, uint32_t keyCount, const uint16_t* frames,
                               const uint16_t* values) {
  // A single key is dequantized here and its frame dropped, so the arrays need not outlive the
  // call; the blend can then count on 2 keys or more.
  if (keyCount < 2) {
    float single[4] = {};
    for (uint32_t c = 0; keyCount == 1 && c < components_; ++c)
      single[c] = static_cast<float>(values[c]) * step + minimum;
    SetConstant(keyCount == 1 ? single : nullptr);
    return;
  }
  keyCount_ = keyCount;
  minimum_ = minimum;
  step_ = step;
  frames_ = frames;
  values_ = values;
  firstFrame_ = frames_[0];
  lastFrame_ = frames_[keyCount - 1];
  everyFrame_ = static_cast<uint32_t>(lastFrame_) - firstFrame_ + 1 == keyCount;
  // The count alone can match by chance: frames 10, 12, 12, 13, 14 also give 14 - 10 + 1 = 5 keys,
  // so each step is checked too.
  for (uint32_t k = 1; everyFrame_ && k < keyCount; ++k)
    everyFrame_ = frames_[k] == frames_[k - 1] + 1;
}

void AnimTrackChannel::SetConstant(const float* values) {
  frames_ = nullptr;
  values_ = nullptr;
  firstFrame_ = lastFrame_ = 0;
  everyFrame_ = false;
  minimum_ = step_ = 0.0f;
  keyCount_ = values != nullptr ? 1 : 0;
  // Without a key a rotation answers the identity (0, 0, 0, 1) and a position the origin.
  constant_ = {0.0f, 0.0f, 0.0f, components_ == 4 ? 1.0f : 0.0f};
  if (values != nullptr) std::copy(values, values + components_, constant_.begin());
}

template <uint32_t kComponents>
inline void AnimTrackChannel::Interpolate(float* out, uint32_t k0, uint32_t k1, float u) const {
  // Dequantized straight into registers: going through arrays stalls on
  // the stores the loads wait for.
  const float step = step_;
  const float minimum = minimum_;
  const uint16_t* const a = values_ + static_cast<size_t>(k0) * kComponents;
  const uint16_t* const b = values_ + static_cast<size_t>(k1) * kComponents;
  if constexpr (kComponents == 4) {
    const anim_track::Quat4 from{a[0] * step + minimum, a[1] * step + minimum, a[2] * step + minimum,
                                 a[3] * step + minimum};
    const anim_track::Quat4 to{b[0] * step + minimum, b[1] * step + minimum, b[2] * step + minimum,
                               b[3] * step + minimum};
    anim_track::SlerpInto(out, from, to, u);
  } else {
    for (uint32_t c = 0; c < 3; ++c) {
      const float from = a[c] * step + minimum;
      const float to = b[c] * step + minimum;
      out[c] = from + (to - from) * u;
    }
  }
}

uint32_t AnimTrackChannel::FindKey(int32_t frame) const {
  if (frame <= firstFrame_) return 0;
  if (frame >= lastFrame_) return keyCount_ - 1;
  // The last key whose frame is at or before the frame.
  const uint16_t* const end = frames_ + keyCount_;
  // With frames 0, 5, 10 and frame 7 the search stops at 10, index 2, and the key is 1. The
  // returns above leave a frame after the first key's, so taking one off cannot go below 0.
  const uint16_t* const after =
      std::upper_bound(frames_, end, frame, [](int32_t f, uint16_t key) { return f < key; });
  return static_cast<uint32_t>(after - frames_) - 1;
}

uint32_t AnimTrackChannel::FindKeyFrom(int32_t frame, uint32_t hint) const {
  // A hint may come from a channel with more keys; one past the end is replaced by a binary search
  // instead of being used as an index.
  if (hint >= keyCount_) return FindKey(frame);
  if (frame <= firstFrame_) return 0;
  if (frame >= lastFrame_) return keyCount_ - 1;
  uint32_t key = hint;
  while (key > 0 && frames_[key] > frame) --key;
  while (key + 1 < keyCount_ && frames_[key + 1] <= frame) ++key;
  return key;
}

void AnimTrackChannel::Dequantize(uint32_t key, float* out) const {
  const uint16_t* const q = values_ + static_cast<size_t>(key) * components_;
  for (uint32_t c = 0; c < components_; ++c) out[c] = static_cast<float>(q[c]) * step_ + minimum_;
}

void AnimTrackChannel::SampleFrom(float* out, uint32_t k0, int32_t frame0, int32_t frame1,
                                  float time) const {
  if (frame1 == frame0) {
    Dequantize(k0, out);
    return;
  }
  // The far key is the first at or after frame1. With keys at 0 and 10, frame0 3, frame1 4 and
  // time 3.5, FindKeyFrom gives key 0, which lies before 4, so k1 becomes 1 and u is 3.5 / 10 =
  // 0.35. Before the first key or after the last, k1 equals k0 and that key is held.
  uint32_t k1 = FindKeyFrom(frame1, k0);
  if (frames_[k1] < frame1) k1 = std::min(k1 + 1, keyCount_ - 1);
  // Frames that do not rise (a damaged file) give the earlier key.
  if (k1 == k0 || frames_[k1] <= frames_[k0]) {
    Dequantize(k0, out);
    return;
  }
  const float u = (time - static_cast<float>(frames_[k0])) /
                  static_cast<float>(frames_[k1] - frames_[k0]);
  if (components_ == 4) {
    Interpolate<4>(out, k0, k1, u);
  } else {
    Interpolate<3>(out, k0, k1, u);
  }
}

void AnimTrackChannel::Sample(float* out, int32_t frame0, int32_t frame1, float time) const {
  if (keyCount_ < 2) {
    std::copy(constant_.begin(), constant_.begin() + components_, out);
    return;
  }
  SampleFrom(out, FindKey(frame0), frame0, frame1, time);
}

template <uint32_t kComponents>
inline void AnimTrackChannel::SampleHintedAs(float* out, int32_t frame0, int32_t frame1, float time,
                                             uint16_t& hint) const {
  // The members in locals: the hint and the output are stores the compiler
  // cannot tell apart from them, and would read them again after each.
  const uint32_t keyCount = keyCount_;
  if (keyCount < 2) {
    std::copy(constant_.begin(), constant_.begin() + components_, out);
    return;
  }
  const uint16_t* const frames = frames_;
  const int32_t first = firstFrame_;
  const int32_t last = lastFrame_;
  // Frame after frame the key is the hint's or the next one.
  uint32_t k0 = hint;
  // Strictly inside, so that with a key at every frame the offset from the first is a valid index
  // and a next key exists.
  const bool inside = frame0 > first && frame0 < last;
  if (inside && everyFrame_) {
    k0 = static_cast<uint32_t>(frame0 - first);
  } else if (!(inside && k0 + 1 < keyCount && frames[k0] <= frame0 && frames[k0 + 1] > frame0)) {
    // A step of one key is tried before FindKeyFrom, which walks from the hint and also answers
    // for frames at or outside the ends.
    k0 = inside && k0 + 2 < keyCount && frames[k0 + 1] <= frame0 && frames[k0 + 2] > frame0
             ? k0 + 1
             : FindKeyFrom(frame0, hint);
  }
  hint = static_cast<uint16_t>(k0);
  // Inside the keys the next key is the one of frame1 (the same rule as
  // SampleFrom's, without a second search).
  if (frame1 > frame0 && inside && frame1 < last && k0 + 1 < keyCount && frames[k0 + 1] >= frame1) {
    // Keys a frame apart divide by one, which changes nothing.
    const float since = time - static_cast<float>(frames[k0]);
    const float u = everyFrame_ ? since : since / static_cast<float>(frames[k0 + 1] - frames[k0]);
    Interpolate<kComponents>(out, k0, k0 + 1, u);
    return;
  }
  // What is left are frames at the ends, frame1 not after frame0, and a next key that falls short
  // of frame1.
  SampleFrom(out, k0, frame0, frame1, time);
}

void AnimTrackChannel::SampleHinted(float* out, int32_t frame0, int32_t frame1, float time,
                                    uint16_t& hint) const {
  if (components_ == 4) {
    SampleHintedAs<4>(out, frame0, frame1, time, hint);
  } else {
    SampleHintedAs<3>(out, frame0, frame1, time, hint);
  }
}

void AnimTrackChannel::FirstKey(float* out) const {
  if (keyCount_ < 2) {
    std::copy(constant_.begin(), constant_.begin() + components_, out);
    return;
  }
  Dequantize(0, out);
}

void AnimTrackChannel::LastKey(float* out) const {
  if (keyCount_ < 2) {
    std::copy(constant_.begin(), constant_.begin() + components_, out);
    return;
  }
  Dequantize(keyCount_ - 1, out);
}

void AnimTrack::Sample(float* out, int32_t frame0, int32_t frame1, float time) const {
  rotation_.Sample(out, frame0, frame1, time);
  position_.Sample(out + 4, frame0, frame1, time);
}

void AnimTrack::SampleFull(float* out, int32_t frame0, int32_t frame1, float time,
                           AnimKeyHint& hint) const {
  // A track's channels are a rotation and a position unless a caller
  // assigned others over them.
  if (rotation_.components_ == 4 && position_.components_ == 3) [[likely]] {
    rotation_.SampleHintedAs<4>(out, frame0, frame1, time, hint.rotation);
    position_.SampleHintedAs<3>(out + 4, frame0, frame1, time, hint.position);
    return;
  }
  rotation_.SampleHinted(out, frame0, frame1, time, hint.rotation);
  position_.SampleHinted(out + 4, frame0, frame1, time, hint.position);
}

void AnimTrack::SampleRotation(float* out, int32_t frame0, int32_t frame1, float time) const {
  rotation_.Sample(out, frame0, frame1, time);
}

void AnimTrack::FirstKey(float* out) const {
  rotation_.FirstKey(out);
  position_.FirstKey(out + 4);
}

void AnimTrack::LastKey(float* out) const {
  rotation_.LastKey(out);
  position_.LastKey(out + 4);
}

}  // namespace zrn
