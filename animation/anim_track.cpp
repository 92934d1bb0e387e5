#include "animation/anim_track.h"

#include <algorithm>

#include "core/math/quaternion.h"

namespace zrn {

AnimTrackChannel::AnimTrackChannel(uint32_t components) : components_(components) {
  SetConstant(nullptr);
}

void AnimTrackChannel::SetKeys(float minimum, float step, std::vector<uint16_t> frames,
                               std::vector<uint16_t> values) {
  if (frames.size() < 2 || values.size() < frames.size() * components_) {
    float single[4] = {};
    const bool one = frames.size() == 1 && values.size() >= components_;
    for (uint32_t c = 0; one && c < components_; ++c)
      single[c] = static_cast<float>(values[c]) * step + minimum;
    SetConstant(one ? single : nullptr);
    return;
  }
  keyCount_ = static_cast<uint32_t>(frames.size());
  minimum_ = minimum;
  step_ = step;
  frames_ = std::move(frames);
  values_ = std::move(values);
  firstFrame_ = keyCount_ >= 2 ? frames_.front() : 0;
  lastFrame_ = keyCount_ >= 2 ? frames_.back() : 0;
}

void AnimTrackChannel::SetConstant(const float* values) {
  frames_.clear();
  values_.clear();
  firstFrame_ = lastFrame_ = 0;
  minimum_ = step_ = 0.0f;
  keyCount_ = values != nullptr ? 1 : 0;
  constant_ = {0.0f, 0.0f, 0.0f, components_ == 4 ? 1.0f : 0.0f};
  if (values != nullptr) std::copy(values, values + components_, constant_.begin());
}

uint32_t AnimTrackChannel::FindKey(int32_t frame) const {
  if (frame <= firstFrame_) return 0;
  if (frame >= lastFrame_) return keyCount_ - 1;
  // The last key whose frame is at or before the frame.
  const auto after = std::upper_bound(frames_.begin(), frames_.end(), frame,
                                      [](int32_t f, uint16_t key) { return f < key; });
  return static_cast<uint32_t>(after - frames_.begin()) - 1;
}

uint32_t AnimTrackChannel::FindKeyFrom(int32_t frame, uint32_t hint) const {
  if (hint >= keyCount_) return FindKey(frame);
  if (frame <= firstFrame_) return 0;
  if (frame >= lastFrame_) return keyCount_ - 1;
  uint32_t key = hint;
  while (key > 0 && frames_[key] > frame) --key;
  while (key + 1 < keyCount_ && frames_[key + 1] <= frame) ++key;
  return key;
}

void AnimTrackChannel::Dequantize(uint32_t key, float* out) const {
  const uint16_t* const q = values_.data() + static_cast<size_t>(key) * components_;
  for (uint32_t c = 0; c < components_; ++c) out[c] = static_cast<float>(q[c]) * step_ + minimum_;
}

void AnimTrackChannel::Interpolate(float* out, uint32_t k0, uint32_t k1, float u) const {
  float a[4];
  float b[4];
  Dequantize(k0, a);
  Dequantize(k1, b);
  if (components_ == 4) {
    const Quaternion q = QuaternionSlerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, u);
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
    return;
  }
  for (uint32_t c = 0; c < components_; ++c) out[c] = a[c] + (b[c] - a[c]) * u;
}

void AnimTrackChannel::SampleFrom(float* out, uint32_t k0, int32_t frame0, int32_t frame1,
                                  float time) const {
  if (frame1 == frame0) {
    Dequantize(k0, out);
    return;
  }
  uint32_t k1 = FindKeyFrom(frame1, k0);
  if (frames_[k1] < frame1) k1 = std::min(k1 + 1, keyCount_ - 1);
  // Frames that do not rise (a damaged file) give the earlier key.
  if (k1 == k0 || frames_[k1] <= frames_[k0]) {
    Dequantize(k0, out);
    return;
  }
  const float u = (time - static_cast<float>(frames_[k0])) /
                  static_cast<float>(frames_[k1] - frames_[k0]);
  Interpolate(out, k0, k1, u);
}

void AnimTrackChannel::Sample(float* out, int32_t frame0, int32_t frame1, float time) const {
  if (keyCount_ < 2) {
    std::copy(constant_.begin(), constant_.begin() + components_, out);
    return;
  }
  SampleFrom(out, FindKey(frame0), frame0, frame1, time);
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
  const auto sampleChannel = [&](const AnimTrackChannel& channel, float* target, uint16_t& kept) {
    if (channel.KeyCount() < 2) {
      channel.Sample(target, frame0, frame1, time);
      return;
    }
    const uint32_t k0 = channel.FindKeyFrom(frame0, kept);
    kept = static_cast<uint16_t>(k0);
    channel.SampleFrom(target, k0, frame0, frame1, time);
  };
  sampleChannel(rotation_, out, hint.rotation);
  sampleChannel(position_, out + 4, hint.position);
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
