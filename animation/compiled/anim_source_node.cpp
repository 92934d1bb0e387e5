/*
 * Plays one clip out of a weighted, conditional list and turns its root track into motion for each
 * step. The template loads the list and its input indices from a versioned stream; an instance
 * keeps the chosen index, the clip time and the last root pose. An update advances time at the
 * current rate, offers events, measures root motion against the stored pose, handles the clip's
 * end and finally adds motion driven by inputs. Clip time (animTime_, animLength_) and node time
 * (time_, length_) differ by the factor rate_, so the two must not be mixed.
 */
#include "animation/compiled/anim_source_node.h"

#include <cmath>
#include <cstring>

#include "animation/animation.h"
#include "animation/animation_log.h"
#include "animation/compiled/anim_expr_eval.h"
#include "animation/compiled/anim_pose_program.h"
#include "animation/compiled/anim_quat.h"
#include "core/name_hash_crc.h"
#include "resources/resource_manager.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace anim_source {

// Stands in for a length when there is no clip, so that time still runs to an end and the
// divisions by length stay defined.
constexpr float kNoClipLength = 0.1f;
constexpr uint32_t kMissingClipChannel = 0x20000;
// The smallest entry: an empty name, condition, weight and event count.
constexpr size_t kSmallestEntry = 4 * sizeof(uint32_t);
// Bounds an event count by the bytes left before the loading loop starts.
constexpr size_t kSmallestSourceEvent = 3 * sizeof(uint32_t);

// Accepts -1 as well as real indices: with 5 definitions, -1 to 4 pass, and -2 and 5 are refused.
bool ValueIndexFits(int32_t index, const AnimLoadContext& context) {
  return index >= -1 && (index < 0 || static_cast<size_t>(index) < context.definitions.size());
}

// Any nonzero byte counts as true. The flag keeps its value when the read fails.
bool ReadFlag(AnimBlockReader& reader, bool& flag) {
  uint8_t byte = 0;
  if (!reader.ReadValue(byte)) return false;
  flag = byte != 0;
  return true;
}

// NaN, infinite and negative weights become 0, so one bad entry can't poison the sum that
// PickAnimation draws against.
float SanitizedWeight(float weight) {
  return std::isfinite(weight) && weight > 0.0f ? weight : 0.0f;
}

// Applied to values read from graph inputs, since a single NaN would otherwise stay in the speed,
// the time or the root motion.
float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

// Seven floats of a track: the quaternion, then the position.
void ToRootTransform(const float (&sampled)[kAnimSampleFloats], AnimRootTransform& pose) {
  pose.rotation = anim_quat::FromArray(sampled);
  for (int c = 0; c < 3; ++c) pose.translation[c] = sampled[4 + c];
}

// The rotation is a left factor: motion.rotation times from.rotation gives to.rotation. The
// translation is expressed in the frame of the starting pose: with a start turned 90 degrees about
// y, a move of (1, 0, 0) comes out as (0, 0, 1). Both steps use the conjugate as the inverse,
// which holds for unit quaternions only.
AnimRootTransform Between(const AnimRootTransform& from, const AnimRootTransform& to) {
  AnimRootTransform motion;
  motion.rotation = anim_quat::Multiply(to.rotation, anim_quat::Conjugate(from.rotation));
  const float moved[3] = {to.translation[0] - from.translation[0], to.translation[1] - from.translation[1],
                          to.translation[2] - from.translation[2]};
  anim_quat::Rotate(anim_quat::Conjugate(from.rotation), moved, motion.translation);
  return motion;
}

}  // namespace anim_source

// A leading slash marks a name relative to the system's folder: "/walk" in the system
// "units\guard\main" gives "units\guard/walk". The last backslash decides the folder, and a
// forward slash is looked for only when there is no backslash. A system name without either leaves
// the clip name minus its leading slash.
std::string AnimSourceClipName(std::string_view name, std::string_view systemName) {
  if (name.empty() || (name.front() != '/' && name.front() != '\\')) return std::string(name);
  size_t cut = systemName.rfind('\\');
  if (cut == std::string_view::npos) cut = systemName.rfind('/');
  if (cut == std::string_view::npos) return std::string(name.substr(1));
  return std::string(systemName.substr(0, cut)) + std::string(name);
}

ResourceObject* AnimManagerClipSource::Open(std::string_view name) const {
  return manager_ != nullptr ? manager_->GetObject(name, 0) : nullptr;
}

// Null when the clip failed to open or no root bone is known; callers take that as having no root
// motion.
const AnimTrack* AnimSourceEntry::RootTrack() const {
  return animation && rootBone >= 0 ? animation->GetTrack(rootBone) : nullptr;
}

// Seconds between the first and the last key, not frames over rate: 31 frames at 30 per second
// last 1.0. A missing clip and a one-frame clip give different results, 0.1 and 0.
float AnimSourceEntry::Length() const {
  if (!animation) return anim_source::kNoClipLength;
  const int32_t frames = animation->FrameCount();
  const uint32_t rate = animation->FrameRate();
  // A clip of one frame (or none) has no length to divide by.
  if (frames <= 1 || rate == 0) return 0.0f;
  return static_cast<float>(frames - 1) / static_cast<float>(rate);
}

// Fields are read strictly in stream order, and a field newer than the stream's version gets a
// fixed value instead. Each read is chained to the success of those before it, so nothing more is
// consumed after a failure and one test at the end covers the whole group.
bool AnimSourceTemplate::Load(AnimBlockReader& reader, const AnimLoadContext& context) {
  if (!AnimNodeTemplate::Load(reader, context)) return false;
  const uint32_t v = context.version;
  bool read = reader.ReadValue(referenceSpeed) && reader.ReadValue(speedInput) && reader.ReadValue(turnInput) &&
              reader.ReadValue(turnRateInput) && reader.ReadValue(directionInput) &&
              reader.ReadValue(distanceInput) && reader.ReadValue(restartCondition);
  normalizedTimeInput = -1;
  if (v >= 20) read = read && reader.ReadValue(normalizedTimeInput);
  read = read && anim_source::ReadFlag(reader, applyRootMotion) && anim_source::ReadFlag(reader, loop);
  keepAnimationOnLoop = false;
  if (v >= 35) read = read && anim_source::ReadFlag(reader, keepAnimationOnLoop);
  read = read && reader.ReadValue(maxSpeedChange);
  timeFromInput = false;
  if (v >= 20) read = read && anim_source::ReadFlag(reader, timeFromInput);
  // Streams before version 21 carry neither flag, and both adjustments are then on.
  adjustRotation = adjustTranslation = true;
  if (v >= 21) read = read && anim_source::ReadFlag(reader, adjustRotation) && anim_source::ReadFlag(reader, adjustTranslation);
  latchTurn = false;
  if (v >= 43) read = read && anim_source::ReadFlag(reader, latchTurn);
  if (!read) return false;
  // Checked once here, because the instance later passes these indices to the graph's readers
  // without testing them.
  for (const int32_t input :
       {speedInput, turnInput, turnRateInput, directionInput, distanceInput, restartCondition, normalizedTimeInput})
    if (!anim_source::ValueIndexFits(input, context)) return false;
  if (!std::isfinite(referenceSpeed) || !std::isfinite(maxSpeedChange)) return false;

  uint32_t count = 0;
  // The count is held against the bytes left before anything is allocated: with 160 bytes
  // remaining, at most 10 entries of 16 bytes can follow, so a corrupt count can't cause a huge
  // resize.
  if (!reader.ReadValue(count) || count > reader.Remaining() / anim_source::kSmallestEntry) return false;
  animations.clear();
  animations.resize(count);
  for (AnimSourceEntry& entry : animations) {
    std::string_view name;
    if (!reader.ReadString(name) || !reader.ReadValue(entry.condition)) return false;
    // Before version 36 an entry has one more word here; it must be skipped to keep the following
    // reads aligned.
    if (v < 36 && !reader.Skip(sizeof(uint32_t))) return false;
    uint32_t events = 0;
    if (!reader.ReadValue(entry.weight) || !reader.ReadValue(events)) return false;
    if (!anim_source::ValueIndexFits(entry.condition, context)) return false;
    entry.weight = anim_source::SanitizedWeight(entry.weight);
    if (events > reader.Remaining() / anim_source::kSmallestSourceEvent) return false;
    for (uint32_t i = 0; i < events; ++i) {
      uint32_t kind = 0;
      if (!reader.ReadValue(kind)) return false;
      std::unique_ptr<AnimEvent> event = AnimEvent::Create(kind);
      // An event that can't be created or loaded fails the whole node, as the position of the next
      // record would be unknown.
      if (event == nullptr || !event->Load(reader, context)) return false;
      entry.events.push_back(std::move(event));
    }
    const std::string resourceName = AnimSourceClipName(name, context.systemName);
    // The hash is taken from the name as stored, not from the resolved resource name. Saved states
    // are matched by this value, so changing what is hashed would orphan them.
    entry.id = CalcNameHash(std::string(name).c_str());
    entry.rootBone = context.entityPositionBone;
    // Open hands over a reference: the entry adopts it, or it is released below when the object is
    // not an animation.
    ResourceObject* const object = context.clips != nullptr ? context.clips->Open(resourceName) : nullptr;
    if (object != nullptr && object->IsKindOf(&Animation::kTypeInfo)) {
      entry.animation = CountedRef<Animation>::Adopt(static_cast<Animation*>(object));
    } else {
      // A missing clip is logged but doesn't fail the load. The entry stays in the list without an
      // animation and can still be picked, with the 0.1 length.
      if (object != nullptr) object->Release();
      const std::string system(context.systemName);
      EngineLog(kAnimLogError, anim_source::kMissingClipChannel, "Failed to open object %s in animation graph %s",
                resourceName.c_str(), system.c_str());
    }
  }
  return true;
}

std::unique_ptr<AnimNodeInstance> AnimSourceTemplate::CreateInstance(const AnimChildRef& /*reference*/) const {
  return std::make_unique<AnimSourceInstance>(*this, AnimNewInstanceSeed());
}

// The unbounded value marks a speed that was never set, which lets the first SmoothSpeed jump
// straight to the wanted one. A length of 0 makes SetTime and SetNormalizedTime pick a clip before
// they place the time.
AnimSourceInstance::AnimSourceInstance(const AnimSourceTemplate& nodeTemplate, uint32_t seed)
    : AnimNodeInstance(nodeTemplate, seed), source_(nodeTemplate), speed_(kAnimUnboundedLength) {
  length_ = 0.0f;
}

// Null means no entry is chosen. An entry that is returned may still lack an animation, so its
// clip needs its own test.
const AnimSourceEntry* AnimSourceInstance::Entry() const {
  if (animIndex_ < 0 || static_cast<size_t>(animIndex_) >= source_.animations.size()) return nullptr;
  return &source_.animations[static_cast<size_t>(animIndex_)];
}

// A clip made for speed 2 plays at rate 1.5 when the speed is 3. Without a reference speed it
// plays at its own pace.
float AnimSourceInstance::RateOfSpeed() const {
  return source_.referenceSpeed > 0.0f ? speed_ / source_.referenceSpeed : 1.0f;
}

// Limits the change to maxSpeedChange per second: with a limit of 4 and a step of 0.1, a speed of
// 1 that should become 3 reaches 1.4. A limit of 0 or less means the wanted speed is taken at
// once.
void AnimSourceInstance::SmoothSpeed(AnimGraphContext& graph, float step) {
  if (source_.referenceSpeed <= 0.0f) {
    speed_ = 0.0f;
    return;
  }
  const float wanted = anim_source::FiniteOrZero(AnimReadFloat(graph, source_.speedInput));
  if (source_.maxSpeedChange > 0.0f && speed_ != kAnimUnboundedLength) {
    const float most = source_.maxSpeedChange * step;
    speed_ = wanted > speed_ ? std::fmin(wanted, speed_ + most) : std::fmax(wanted, speed_ - most);
  } else {
    speed_ = wanted;
  }
}

// Chooses an entry and sets the lengths and the rate, but leaves animTime_ alone: callers reset or
// wrap it themselves. restarted_ is raised only if another choice was in place before, so the very
// first pick doesn't count as a restart.
void AnimSourceInstance::PickAnimation(AnimGraphContext& graph) {
  if (animIndex_ != -1) restarted_ = true;
  int32_t candidates[2] = {-1, -1};
  size_t candidateCount = 0;
  float sum = 0.0f;
  const std::vector<AnimSourceEntry>& entries = source_.animations;
  for (size_t i = 0; i < entries.size(); ++i) {
    const AnimSourceEntry& entry = entries[i];
    if (entry.condition != 0 && !AnimReadBool(graph, entry.condition)) continue;
    if (candidateCount < 2) candidates[candidateCount] = static_cast<int32_t>(i);
    ++candidateCount;
    sum += entry.weight;
  }
  if (candidateCount == 0) {
    animIndex_ = -1;
    animLength_ = anim_source::kNoClipLength;
  } else if (candidateCount == 1 || !(sum > 0.0f)) {
    // Candidates that all weigh nothing: the first, as a lone one would be.
    animIndex_ = candidates[0];
    animLength_ = entries[static_cast<size_t>(animIndex_)].Length();
  } else {
    // With weights 1 and 3 and a random 0.5, r is 2: the running sum passes it at the second
    // entry. Entries of weight 0 are skipped, or a draw of exactly 0 would select one.
    const float r = graph.Random() * sum;
    float running = 0.0f;
    for (size_t i = 0; i < entries.size(); ++i) {
      const AnimSourceEntry& entry = entries[i];
      if (entry.weight <= 0.0f || (entry.condition != 0 && !AnimReadBool(graph, entry.condition))) continue;
      running += entry.weight;
      if (running >= r) {
        animIndex_ = static_cast<int32_t>(i);
        animLength_ = entry.Length();
        break;
      }
    }
  }
  // A step of 0 allows no change to a limited speed, so a pick in mid-play causes no jump; a speed
  // not yet set still gets its first value. The rate must follow the speed, and length_ the rate.
  SmoothSpeed(graph, 0.0f);
  rate_ = RateOfSpeed();
  length_ = rate_ > 0.0f ? animLength_ / rate_ : animLength_;
}

void AnimSourceInstance::OfferEvents(AnimGraphContext& graph, float from, float to, float previousTotal,
                                     float total) const {
  const AnimSourceEntry* const entry = Entry();
  if (entry == nullptr) return;
  // Each entry's random moments differ from the other entries'.
  const uint32_t entrySeed = seed_ + static_cast<uint32_t>(animIndex_ + 1) * 0x9E3779B9u;
  for (const std::unique_ptr<AnimEvent>& event : entry->events)
    event->Check(from, to, animLength_, previousTotal, total, entrySeed, graph);
  // The node's own events are offered with the plain seed, and only while an entry is chosen.
  template_.FireEvents(graph, from, to, animLength_, previousTotal, total, seed_);
}

// Needs a chosen entry with an animation, which a non-null root track implies. From the clip's end
// on, the last key is used, so whole + 1 is never asked for past the last frame and a one-frame
// clip needs no interpolation. At 30 frames per second, 0.55 s is frame 16.5, between keys 16 and
// 17.
void AnimSourceInstance::SampleRootPose(const AnimTrack& track, AnimRootTransform& pose, float time) const {
  float sampled[kAnimSampleFloats];
  if (time >= animLength_) {
    track.LastKey(sampled);
  } else {
    const AnimSourceEntry* const entry = Entry();
    const float frame = std::fmax(0.0f, time) * static_cast<float>(entry->animation->FrameRate());
    const auto whole = static_cast<int32_t>(std::floor(frame));
    track.Sample(sampled, whole, whole + 1, frame);
  }
  anim_source::ToRootTransform(sampled, pose);
}

// Expects rootPose_ to hold the new sample already and `from` the pose before it. The step's
// motion is then scaled by what the inputs want over what the clip still has left from `from` to
// its last key, so the whole clip ends up covering the wanted turn and distance.
AnimRootTransform AnimSourceInstance::MotionTo(AnimGraphContext& graph, const AnimTrack& track,
                                               const AnimRootTransform& from) {
  AnimRootTransform motion = anim_source::Between(from, rootPose_);
  if (!source_.adjustRotation && !source_.adjustTranslation) return motion;
  float last[kAnimSampleFloats];
  track.LastKey(last);
  AnimRootTransform end;
  anim_source::ToRootTransform(last, end);
  if (source_.adjustRotation) {
    const float remainingTurn =
        anim_quat::SignedYawAngle(anim_quat::Multiply(end.rotation, anim_quat::Conjugate(from.rotation)));
    // The remaining turn is the divisor further down; with none left, the clip's own rotation is
    // kept.
    if (remainingTurn != 0.0f) {
      float wanted = 0.0f;
      // A latched turn is read once and then counted down by what each step has turned. With 45
      // degrees wanted of a 90 degree clip, a 10 degree step becomes 5; next time 40 of 80 remain,
      // and the ratio is still one half.
      if (source_.latchTurn) {
        if (!latched_) {
          latchedTurn_ = anim_source::FiniteOrZero(AnimReadFloat(graph, source_.turnInput));
          latched_ = true;
        }
        wanted = latchedTurn_;
      } else {
        wanted = anim_source::FiniteOrZero(AnimReadFloat(graph, source_.turnInput));
      }
      Quaternion q = motion.rotation;
      if (q.w < 0.0f) q = -q;
      // acos of w is half the rotation angle, the form that the sine and cosine below need. The
      // clamp keeps rounding from pushing w past 1 and giving NaN.
      const float half = std::acos(std::fmax(-1.0f, std::fmin(1.0f, q.w)));
      float axis[3] = {q.x, q.y, q.z};
      const float squared = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
      const float length = std::sqrt(squared);
      // A rotation this small has no usable axis, and dividing by its length would blow up noise.
      // The vertical is taken instead, on the side that q.y points to.
      if (squared <= 1.1754944e-38f || length <= 0.0001f) {
        axis[0] = axis[2] = 0.0f;
        axis[1] = q.y < 0.0f ? -1.0f : 1.0f;
      } else {
        for (float& c : axis) c /= length;
      }
      // Opposite signs of the wanted and the remaining turn make this negative, which turns the
      // motion the other way about the same axis.
      const float bent = wanted / remainingTurn * half;
      const float s = std::sin(bent);
      motion.rotation = {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(bent)};
      if (source_.latchTurn) latchedTurn_ -= anim_quat::SignedYawAngle(motion.rotation);
    }
  }
  // The distance input is read anew at each call. With 4 units left in the clip and an input of 2,
  // a step of 1 unit becomes 0.5. When the clip has no distance left, the translation stays
  // unscaled.
  if (source_.adjustTranslation) {
    float squared = 0.0f;
    for (int c = 0; c < 3; ++c) {
      const float d = end.translation[c] - from.translation[c];
      squared += d * d;
    }
    if (squared > 1.1754944e-38f) {
      const float scale = anim_source::FiniteOrZero(AnimReadFloat(graph, source_.distanceInput)) / std::sqrt(squared);
      for (float& c : motion.translation) c *= scale;
    }
  }
  return motion;
}

void AnimSourceInstance::ExtractRootMotion(AnimGraphContext& graph) {
  const AnimSourceEntry* const entry = Entry();
  const AnimTrack* const track = source_.applyRootMotion && entry != nullptr ? entry->RootTrack() : nullptr;
  if (track == nullptr) return;
  // The old pose must be copied before sampling overwrites it, since the delta is measured between
  // the two.
  const AnimRootTransform start = rootPose_;
  SampleRootPose(*track, rootPose_, animTime_);
  rootDelta_ = MotionTo(graph, *track, start);
}

void AnimSourceInstance::HandleEnd(AnimGraphContext& graph, float previousTotal) {
  // fmod also covers a step longer than the clip: 2.5 s in a 1 s clip becomes 0.5. A length of 0
  // would give NaN, hence the test.
  const auto wrap = [this] { animTime_ = animLength_ > 0.0f ? std::fmod(animTime_, animLength_) : 0.0f; };
  if (!source_.loop) {
    if (Entry() != nullptr) {
      // A clip that doesn't loop holds its last moment from here on.
      animTime_ = animLength_;
      return;
    }
    PickAnimation(graph);
    if (Entry() == nullptr) return;
    wrap();
    OfferEvents(graph, 0.0f, animTime_, previousTotal, totalTime_);
    return;
  }
  // Wrapping comes before the pick, because the overshoot is measured with the length of the clip
  // that just ended.
  wrap();
  if (!source_.keepAnimationOnLoop || Entry() == nullptr) PickAnimation(graph);
  const AnimSourceEntry* const entry = Entry();
  if (entry == nullptr) return;
  OfferEvents(graph, 0.0f, animTime_, previousTotal, totalTime_);
  const AnimTrack* const track = source_.applyRootMotion ? entry->RootTrack() : nullptr;
  if (track == nullptr) return;
  float first[kAnimSampleFloats];
  track->FirstKey(first);
  AnimRootTransform start;
  anim_source::ToRootTransform(first, start);
  // rootDelta_ already holds the motion up to the old clip's last key, as sampling stops there.
  // What follows adds the stretch from the new first key to the wrapped time, and rootPose_ is
  // left where the next step starts measuring.
  SampleRootPose(*track, rootPose_, animTime_);
  const AnimRootTransform motion = MotionTo(graph, *track, start);
  // Copied because the rotation is overwritten before the old translation is used.
  const AnimRootTransform before = rootDelta_;
  rootDelta_.rotation = anim_quat::Multiply(motion.rotation, before.rotation);
  float carried[3];
  anim_quat::Rotate(rootDelta_.rotation, before.translation, carried);
  for (int c = 0; c < 3; ++c) rootDelta_.translation[c] = motion.translation[c] + carried[c];
}

// Adds the turn rate input, in radians per second, as a yaw. With root motion on, it goes on top
// of the clip's rotation and the translation is untouched. Otherwise the inputs make the whole
// motion: direction 0 is +z, so speed 2 over 0.5 s moves (0, 0, 1).
void AnimSourceInstance::ProceduralMotion(AnimGraphContext& graph, float step) {
  const float turnRate = anim_source::FiniteOrZero(AnimReadFloat(graph, source_.turnRateInput));
  const float half = turnRate * step * 0.5f;
  const Quaternion yaw(0.0f, std::sin(half), 0.0f, std::cos(half));
  if (source_.applyRootMotion) {
    rootDelta_.rotation = anim_quat::Multiply(yaw, rootDelta_.rotation);
    return;
  }
  rootDelta_.rotation = yaw;
  if (source_.referenceSpeed > 0.0f) {
    const float direction = anim_source::FiniteOrZero(AnimReadFloat(graph, source_.directionInput));
    const float distance = speed_ * step;
    rootDelta_.translation[0] = std::sin(direction) * distance;
    rootDelta_.translation[1] = 0.0f;
    rootDelta_.translation[2] = std::cos(direction) * distance;
  }
}

// Order matters: the time advances with the rate left by the last update or pick, and the rate for
// the smoothed speed is set only near the end. Events and root motion are taken before HandleEnd,
// which wraps the time and adds the part after the wrap.
void AnimSourceInstance::Update(AnimGraphContext& graph, float step) {
  rootDelta_ = AnimRootTransform();
  restarted_ = false;
  SmoothSpeed(graph, step);
  // With no entry eligible the pick is tried again at each update, until some condition holds.
  if (Entry() == nullptr) PickAnimation(graph);
  float previousAnimTime = animTime_;
  const float previousTotal = totalTime_;
  totalTime_ += step;
  // The input gives a fraction of the clip: 0.25 of a 2 s clip is 0.5 s. The restart condition
  // isn't read in this mode.
  if (source_.timeFromInput) {
    animTime_ = anim_source::FiniteOrZero(AnimReadFloat(graph, source_.normalizedTimeInput)) * animLength_;
  } else {
    animTime_ = previousAnimTime + step * rate_;
    if (source_.restartCondition != 0 && AnimReadBool(graph, source_.restartCondition)) {
      animTime_ = 0.0f;
      PickAnimation(graph);
      // Events after a restart are offered from the clip's start, not from the abandoned time.
      previousAnimTime = 0.0f;
    }
  }
  // A clip of one frame holds its only frame.
  if (!(animLength_ > 0.0f)) animTime_ = 0.0f;
  if (Entry() != nullptr) {
    OfferEvents(graph, previousAnimTime, animTime_, previousTotal, totalTime_);
    ExtractRootMotion(graph);
  }
  if (animTime_ >= animLength_) HandleEnd(graph, previousTotal);
  rate_ = RateOfSpeed();
  // Converts clip time to node time: a 1 s clip at rate 2 has a length_ of 0.5. At rate 0 the
  // clip's own times are used, as the division is impossible.
  if (rate_ != 0.0f) {
    time_ = animTime_ / rate_;
    previousTime_ = previousAnimTime / rate_;
    length_ = animLength_ / rate_;
  } else {
    time_ = animTime_;
    previousTime_ = previousAnimTime;
    length_ = animLength_;
  }
  ProceduralMotion(graph, step);
}

// Takes the same moment in node time and in clip time. The root pose is sampled at the new place
// and the delta cleared, so the jump itself never shows up as root motion.
void AnimSourceInstance::PlaceAt(AnimGraphContext& graph, float nodeTime, float animTime) {
  if (source_.latchTurn && !latched_) {
    latchedTurn_ = anim_source::FiniteOrZero(AnimReadFloat(graph, source_.turnInput));
    latched_ = true;
  }
  if (const AnimSourceEntry* const entry = Entry()) {
    time_ = nodeTime;
    animTime_ = animLength_ > 0.0f ? animTime : 0.0f;
    if (const AnimTrack* const track = entry->RootTrack()) SampleRootPose(*track, rootPose_, animTime_);
  }
  rootDelta_ = AnimRootTransform();
}

void AnimSourceInstance::SetNormalizedTime(AnimGraphContext& graph, float fraction) {
  if (length_ == 0.0f) PickAnimation(graph);
  const float f = anim_source::FiniteOrZero(fraction);
  PlaceAt(graph, f * length_, f * animLength_);
}

void AnimSourceInstance::SetTime(AnimGraphContext& graph, float seconds) {
  if (length_ == 0.0f) PickAnimation(graph);
  const float t = anim_source::FiniteOrZero(seconds);
  // Seconds are node time, so the rate converts them: 0.25 s at rate 2 is 0.5 s into the clip.
  PlaceAt(graph, std::fmin(t, length_), t * rate_);
}

void AnimSourceInstance::WritePoseCommands(AnimBlockWriter& writer) const {
  const AnimSourceEntry* const entry = Entry();
  const Animation* const animation = entry != nullptr ? entry->animation.Get() : nullptr;
  const float frames = animation != nullptr ? static_cast<float>(animation->FrameRate()) * animTime_ : 0.0f;
  // A record is written even without an animation, because the enclosing command counts on one
  // operand here.
  WritePoseSample(writer, animation, frames);
}

void AnimSourceInstance::GetRootMotion(float (&rotation)[4], float (&translation)[3]) const {
  anim_quat::ToArray(rootDelta_.rotation, rotation);
  std::memcpy(translation, rootDelta_.translation, sizeof translation);
}

// The order and sizes must match LoadFields exactly. The key is the entry's id or its index,
// depending on the caller; the clip length isn't written, since the loaders take it from the
// entry.
void AnimSourceInstance::SaveFields(AnimBlockWriter& writer, uint32_t key) const {
  AnimNodeInstance::SaveStateById(writer);
  writer.WriteValue(key);
  writer.WriteValue(rate_);
  writer.WriteValue(animTime_);
  writer.WriteValue(speed_);
  writer.WriteValue(static_cast<uint8_t>(restarted_ ? 1 : 0));
  for (const AnimRootTransform* pose : {&rootPose_, &rootDelta_}) {
    float rotation[4];
    anim_quat::ToArray(pose->rotation, rotation);
    writer.Write(rotation, sizeof rotation);
    writer.Write(pose->translation, sizeof pose->translation);
  }
}

// Everything is read into locals and checked first, so a refused state leaves this class's own
// fields as they were.
bool AnimSourceInstance::LoadFields(AnimBlockReader& reader, uint32_t& key) {
  if (!AnimNodeInstance::LoadStateById(reader)) return false;
  float rate = 0.0f;
  float animTime = 0.0f;
  float speed = 0.0f;
  uint8_t restarted = 0;
  float poses[2][7];
  if (!reader.ReadValue(key) || !reader.ReadValue(rate) || !reader.ReadValue(animTime) ||
      !reader.ReadValue(speed) || !reader.ReadValue(restarted) || !reader.Read(poses, sizeof poses))
    return false;
  // A received state is outside input: values that would spread NaN into
  // the pose and the root motion are refused.
  for (const float value : {rate, animTime, speed}) if (!std::isfinite(value)) return false;
  for (const auto& pose : poses)
    for (const float value : pose) if (!std::isfinite(value)) return false;
  rate_ = rate;
  animTime_ = animTime;
  speed_ = speed;
  restarted_ = restarted != 0;
  AnimRootTransform* const targets[2] = {&rootPose_, &rootDelta_};
  for (int i = 0; i < 2; ++i) {
    targets[i]->rotation = anim_quat::FromArray(poses[i]);
    std::memcpy(targets[i]->translation, poses[i] + 4, sizeof targets[i]->translation);
  }
  return true;
}

// Ids don't depend on the order of the entries; 0 stands for no clip.
void AnimSourceInstance::SaveStateById(AnimBlockWriter& writer) const {
  const AnimSourceEntry* const entry = Entry();
  SaveFields(writer, entry != nullptr ? entry->id : 0);
}

bool AnimSourceInstance::LoadStateById(AnimBlockReader& reader) {
  uint32_t id = 0;
  if (!LoadFields(reader, id)) return false;
  // An id that matches nothing still loads: the index stays -1 and the next update picks an entry.
  // If several entries share a name, the first one is taken.
  animIndex_ = -1;
  for (size_t i = 0; i < source_.animations.size(); ++i)
    if (id != 0 && source_.animations[i].id == id) {
      animIndex_ = static_cast<int32_t>(i);
      animLength_ = source_.animations[i].Length();
      break;
    }
  return true;
}

void AnimSourceInstance::SaveState(AnimBlockWriter& writer) const {
  // An index of -1 is stored as 0xFFFFFFFF, which LoadState finds past the entries and turns back
  // into -1.
  SaveFields(writer, static_cast<uint32_t>(animIndex_));
}

bool AnimSourceInstance::LoadState(AnimBlockReader& reader) {
  uint32_t index = 0;
  if (!LoadFields(reader, index)) return false;
  // An index past the entries names no clip.
  animIndex_ = index < source_.animations.size() ? static_cast<int32_t>(index) : -1;
  // A copy's clip length is its own clip's: the fresh instance's -1 would
  // wrap the copied time at once.
  if (const AnimSourceEntry* const entry = Entry()) animLength_ = entry->Length();
  return true;
}

}  // namespace zrn
