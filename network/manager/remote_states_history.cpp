/*
 * Buffers timestamped states and plays them back through an interpolator. AddState sorts arrivals
 * into pending segments, and RecordArrival turns their spacing into the snap delay and the rate of
 * the remote clock. Interpolate moves the playback time and, when the dirty flag is set or the
 * curve runs out, has RebuildSpline move one pending segment into the committed states and build a
 * new interpolator over them. Lookups by time search the committed states first, then the
 * segments. The car variant keeps its extra values in arrays with their own times, which need not
 * match the state times.
 */
#include "network/manager/remote_states_history.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/diagnostics.h"

namespace {

constexpr int32_t kContinuityGapMs = 2000;
constexpr float kContinuityMoveSqr = 0.0025f;
constexpr size_t kContextStates = 3;
constexpr int32_t kSingleStateOffsetMs = 5;
constexpr int32_t kSnapOffsetMs = 10;
constexpr float kDelayFactor = 1.5f;
constexpr float kMinimumInterval = 1.0f / 30.0f;
constexpr float kWallIntervalLimit = 0.5f;
constexpr int32_t kCarDataHoldMs = 100;
constexpr int32_t kClearedPlayback = 5;
constexpr int32_t kClearedRemoteClock = -2147483647;

// False only when the object moved 0.05 units or less and the gap is zero or over 2000 ms. An
// object heard of again at the same spot after 3000 ms breaks the path, while one that moved 10
// units in that time continues it. Widening to 64 bits keeps the difference from overflowing.
bool Continues(const Vector3& p0, int32_t t0, const Vector3& p1, int32_t t1) {
  const int64_t gap = std::llabs(static_cast<int64_t>(t1) - t0);
  return (gap > 0 && gap <= kContinuityGapMs) || (p1 - p0).SquaredSize() > kContinuityMoveSqr;
}

int32_t ToMs(float seconds) {
  return static_cast<int32_t>(std::lround(seconds * 1000.0f));
}

// The matrix of a stored quaternion: stored as the one SetFromQuaternion
// turns back into the received matrix.
Quaternion StoredQuaternion(const Matrix3& orientation) {
  const Quaternion q = QuaternionFromMatrix(orientation);
  return {-q.x, -q.y, -q.z, q.w};
}

}  // namespace

void RemoteStatesHistory::Batch::Reserve(size_t count) {
  orientations.reserve(count);
  positions.reserve(count);
  velocities.reserve(count);
  times.reserve(count);
}

// The four vectors run in parallel, index i being the same state in each, so a change has to touch
// all of them. The caller picks an index that keeps the times ascending, because the binary
// searches depend on that.
void RemoteStatesHistory::Batch::Insert(size_t index, const Quaternion& q, const Vector3& p,
                                        const Vector3& v, int32_t t) {
  const auto at = static_cast<std::ptrdiff_t>(index);
  orientations.insert(orientations.begin() + at, q);
  positions.insert(positions.begin() + at, p);
  velocities.insert(velocities.begin() + at, v);
  times.insert(times.begin() + at, t);
}

void RemoteStatesHistory::Batch::EraseFront(size_t count) {
  const auto n = static_cast<std::ptrdiff_t>(std::min(count, Size()));
  orientations.erase(orientations.begin(), orientations.begin() + n);
  positions.erase(positions.begin(), positions.begin() + n);
  velocities.erase(velocities.begin(), velocities.begin() + n);
  times.erase(times.begin(), times.begin() + n);
}

void RemoteStatesHistory::Batch::Erase(size_t index) {
  const auto at = static_cast<std::ptrdiff_t>(index);
  orientations.erase(orientations.begin() + at);
  positions.erase(positions.begin() + at);
  velocities.erase(velocities.begin() + at);
  times.erase(times.begin() + at);
}

// Leaves `broken` as it was; callers that need another value set it themselves.
void RemoteStatesHistory::Batch::Clear() {
  orientations.clear();
  positions.clear();
  velocities.clear();
  times.clear();
}

// The newest value sits at index 0 and the oldest falls off the end. The copy runs backward
// because source and destination overlap.
void RemoteStatesHistory::Window::Push(float value) {
  std::copy_backward(values.begin(), values.end() - 1, values.end());
  values[0] = value;
}

float RemoteStatesHistory::Window::RobustMean() const {
  float sum = 0.0f;
  for (size_t i = 0; i + 2 < values.size(); ++i) {
    std::array<float, 3> three = {values[i], values[i + 1], values[i + 2]};
    std::sort(three.begin(), three.end());
    sum += three[1];
  }
  return sum / static_cast<float>(values.size() - 2);
}

float RemoteStatesHistory::Window::Sum() const {
  float sum = 0.0f;
  for (float value : values) sum += value;
  return sum;
}

RemoteStatesHistory::RemoteStatesHistory(std::function<int32_t()> networkClock,
                                         StateInterpolatorFactory interpolators)
    : clock_(std::move(networkClock)), makeInterpolator_(std::move(interpolators)) {
  // Seeded as 15 updates a second, so the first arrival, which adds no samples, sets a delay of
  // 1.5 * 66.7 = 100 ms.
  for (Window& window : windows_) window.values.fill(1.0f / 15.0f);
}

RemoteStatesHistory::~RemoteStatesHistory() = default;

// The timing windows, the delay and the dirty flag survive, so the measured spacing carries over
// to states added afterwards.
void RemoteStatesHistory::Clear() {
  segments_.clear();
  committed_.Clear();
  interpolator_.reset();
  playback_ = kClearedPlayback;
  newest_ = -1;
  remoteClock_ = kClearedRemoteClock;
  rate_ = 1.0f;
}

size_t RemoteStatesHistory::GetObjectSize() const {
  return sizeof(*this);
}

void RemoteStatesHistory::AddPosition(const Vector3& position, const Matrix3& orientation,
                                      const Vector3& velocity, int32_t time) {
  AddState(position, StoredQuaternion(orientation), velocity, time);
}

void RemoteStatesHistory::AddState(const Vector3& position, const Quaternion& orientation,
                                   const Vector3& velocity, int32_t time) {
  // Committed states are not added to here, and a state behind playback comes too late to be
  // shown, so both kinds are dropped.
  if (!committed_.Empty() && committed_.times.back() >= time) return;
  if (time < playback_) return;
  if (segments_.empty()) segments_.emplace_back();
  if (segments_.size() == 1 && segments_[0].Empty()) {
    // Settles whether the first pending state carries on the committed path or starts a separate
    // one; RebuildSpline reads the flag when it decides how many old states to keep.
    segments_[0].broken = committed_.Empty() || !Continues(committed_.positions.back(),
                                                           committed_.times.back(), position, time);
  }
  Batch* last = &segments_.back();
  // The index that keeps the times ascending: among 100, 200 and 300, a state at 250 gets index 2,
  // while one at 350 gets 3 and counts as appended.
  const auto index = static_cast<size_t>(
      std::upper_bound(last->times.begin(), last->times.end(), time) - last->times.begin());
  if (!last->Empty() && last->times.back() == time) return;
  if (index == 0 && !last->Empty()) return;
  const bool appending = index == last->Size();
  if (appending && !last->Empty() &&
      !Continues(last->positions.back(), last->times.back(), position, time)) {
    // A lone state is replaced instead of being kept as its own segment, so an object at rest that
    // reports at long intervals does not pile up segments.
    if (last->Size() == 1) {
      last->Clear();
      last->Insert(0, orientation, position, velocity, time);
    } else {
      segments_.emplace_back();
      last = &segments_.back();
      last->broken = true;
      last->Insert(0, orientation, position, velocity, time);
    }
  } else {
    last->Insert(index, orientation, position, velocity, time);
  }
  // Only a state that extends the end counts as an arrival; one filled in between says nothing
  // about the spacing. RecordArrival must run before newest_ moves on, because it measures the gap
  // from the old value.
  if (appending) {
    RecordArrival(time);
    newest_ = std::max(newest_, time);
  }
  if (segments_.empty() || segments_.back().Empty()) {
    WarningMessageF(
        "Empty array of remote-data segments after trying to add position data to the remote "
        "states history");
    remoteClock_ = time;
  } else {
    remoteClock_ = segments_.back().times.back();
  }
}

// Samples the spacing of updates in three ways: frame time played since the last arrival, the
// difference of the sender's times, and the receiver's clock. The first state after a Clear has no
// predecessor and adds no sample.
void RemoteStatesHistory::RecordArrival(int32_t time) {
  if (newest_ >= 0) {
    windows_[0].Push(frameSeconds_);
    const float gap = static_cast<float>(static_cast<int64_t>(time) - newest_) * 0.001f;
    windows_[1].Push(gap);
    remoteSeconds_ += gap;
  }
  frameSeconds_ = 0.0f;
  const int64_t now = clock_ ? clock_() : 0;
  const float wall = static_cast<float>(now - lastArrival_) * 0.001f;
  // Steps backward and pauses of half a second or more are left out, so they cannot stretch the
  // delay.
  if (newest_ >= 0 && wall > 0.0f && wall < kWallIntervalLimit) windows_[2].Push(wall);
  lastArrival_ = now;
  float typical = 0.0f;
  // The slowest of the three measures wins: means of 0.05, 0.1 and 0.06 s give a delay of 150 ms.
  for (const Window& window : windows_) typical = std::max(typical, window.RobustMean());
  delayMs_ = ToMs(kDelayFactor * typical);
  // Sender seconds per second played: gaps summing to 1.5 over 1.0 s of frames give 1.5. The lower
  // limit prevents a division by zero when no frame time has been recorded.
  rate_ = windows_[1].Sum() / std::max(windows_[0].Sum(), kMinimumInterval);
}

void RemoteStatesHistory::RebuildSpline() {
  if (!committed_.Empty()) {
    const int32_t last = committed_.times.back();
    // Pending states must begin after the committed end, or the joined times would no longer
    // ascend. Segments that are wholly covered go, except the last one, which is emptied instead.
    while (!segments_.empty()) {
      Batch& first = segments_.front();
      const auto stale = static_cast<size_t>(
          std::upper_bound(first.times.begin(), first.times.end(), last) - first.times.begin());
      if (stale == 0) break;
      if (stale == first.Size() && segments_.size() > 1) {
        segments_.erase(segments_.begin());
        continue;
      }
      first.EraseFront(stale);
      first.broken = true;
      break;
    }
  }
  const auto source = std::find_if(segments_.begin(), segments_.end(),
                                   [](const Batch& batch) { return !batch.Empty(); });
  // With nothing pending the old curve is dropped too. Interpolate then gives no state, and the
  // playback time stands still until new states arrive.
  if (source == segments_.end()) {
    committed_.Clear();
    interpolator_.reset();
    dirty_ = false;
    return;
  }
  size_t drop = committed_.Size();
  // If playback has not reached the committed end, part of the old path is kept; otherwise all of
  // it is dropped.
  if (!committed_.Empty() && playback_ < committed_.times.back()) {
    const auto firstAhead = static_cast<size_t>(
        std::lower_bound(committed_.times.begin(), committed_.times.end(), playback_) -
        committed_.times.begin());
    if (!source->broken) {
      // Keeps up to four states behind playback so that the new curve joins the old path smoothly:
      // with firstAhead 6, two are dropped and states 2 to 5 remain as context.
      drop = firstAhead > kContextStates + 1 ? firstAhead - (kContextStates + 1) : 0;
    } else {
      // Across a break only the states still to be played are kept, and a single one is dropped as
      // well. For times 100, 200, 300, 400 and playback at 250, the last two stay.
      drop = committed_.Size() - firstAhead <= 1 ? committed_.Size() : firstAhead;
    }
  }
  committed_.EraseFront(drop);
  for (size_t i = 0; i < source->Size(); ++i) {
    committed_.Insert(committed_.Size(), source->orientations[i], source->positions[i],
                      source->velocities[i], source->times[i]);
  }
  // The last segment is emptied rather than erased; AddState sets its flag anew when the next
  // state comes in.
  if (segments_.size() == 1) {
    source->Clear();
    source->broken = true;
  } else {
    segments_.erase(source);
  }
  // Tidy: equal positions ahead of playback collapse into the later state,
  // and each quaternion takes the sign nearer its predecessor.
  for (size_t i = 1; i < committed_.Size();) {
    // A state already passed is left alone so that the path under playback does not change, and
    // merging stops at two states. Equal positions at 100, 150 and 200 with playback at 90 become
    // 150 and 200.
    const bool stays = playback_ >= committed_.times[i] ||
                       !(committed_.positions[i] == committed_.positions[i - 1]) ||
                       committed_.Size() < kContextStates;
    if (stays) {
      // q and -q are the same rotation, but blending between opposite signs would turn the long
      // way round.
      if (committed_.orientations[i].Dot(committed_.orientations[i - 1]) < 0.0f) {
        committed_.orientations[i] = -committed_.orientations[i];
      }
      ++i;
      continue;
    }
    committed_.orientations[i - 1] = committed_.orientations[i];
    committed_.velocities[i - 1] = committed_.velocities[i];
    committed_.times[i - 1] = committed_.times[i];
    committed_.Erase(i);
  }
  if (committed_.Empty()) {
    interpolator_.reset();
  } else {
    if (committed_.Size() == 1) {
      // A single state gets a copy 5 ms later, so that the interpolator is given a span with two
      // different times.
      committed_.Insert(1, committed_.orientations[0], committed_.positions[0],
                        committed_.velocities[0], committed_.times[0] + kSingleStateOffsetMs);
    }
    // Without a factory of its own the installed one is asked for at each rebuild, so a change
    // there takes effect with the next curve.
    const StateInterpolatorFactory& make =
        makeInterpolator_ ? makeInterpolator_ : CurrentStateInterpolators();
    interpolator_ = make(committed_.orientations, committed_.positions, committed_.times);
    if (!interpolator_) {
      ErrF("%s(%d) : Assertion failed '%s', '%s'", "remoteStatesHistory.cpp", 342, "_spline",
           "Trajectory spline could not be created.");
    }
  }
  dirty_ = false;
}

bool RemoteStatesHistory::Interpolate(float deltaT, Matrix3& orientation, Vector3& position,
                                      bool advance) {
  // Counted before the empty check, because RecordArrival needs the frame time that passes while
  // there is nothing to show.
  if (advance) frameSeconds_ += deltaT;
  if (IsEmpty()) return false;
  if (deltaT < 0.0f) {
    ErrF("%s(%d) : Assertion failed '%s', '%s'", "remoteStatesHistory.cpp", 387, "deltaT >= 0",
         "It is not guaranteed that the spline still contains the old values in order to go "
         "back in time");
  }
  const int32_t step = ToMs(deltaT);
  // The first curve waits for at least four states in the front segment or for a second segment;
  // the snap further down starts it earlier when the data is too far from playback.
  if (!dirty_ && !interpolator_) {
    dirty_ =
        (!segments_.empty() && segments_.front().Size() > kContextStates) || segments_.size() > 1;
  }
  // Rebuild when this step would run past the end of the curve, so that pending states are joined
  // on in time.
  if (!dirty_ && interpolator_) dirty_ = interpolator_->EndTime() < playback_ + step;
  if (dirty_) RebuildSpline();
  const int32_t target = playback_ + step;
  int32_t shown = playback_;
  bool result = false;
  if (interpolator_) {
    const int32_t start = interpolator_->StartTime();
    // The evaluated time is clamped to the curve, which holds the first or last pose instead of
    // extrapolating.
    shown = target < start ? start : std::min(target, interpolator_->EndTime());
    interpolator_->Evaluate(shown, orientation, position);
    result = shown >= 0;
  } else if (!segments_.empty() && !segments_.front().Empty() && newest_ >= playback_) {
    const Batch& first = segments_.front();
    const int32_t ahead = first.times.front() - playback_;
    const int32_t behind = remoteClock_ - playback_;
    // No curve yet: show the first pending state once it lies too far from playback. With playback
    // at 5, a delay of 100 and a first state at 1000, shown becomes 1010, and the dirty flag makes
    // the next call build the curve.
    if (ahead > delayMs_ || behind > delayMs_) {
      orientation = first.orientations.front().ToMatrix();
      position = first.positions.front();
      shown = (ahead > 0 ? first.times.front() : target) + kSnapOffsetMs;
      dirty_ = true;
      result = true;
    }
  }
  if (advance) {
    // At the end of the curve the pose is held but playback still moves on to the target, so the
    // next step sees that the curve has run out.
    if (interpolator_ && shown == interpolator_->EndTime() && shown >= interpolator_->StartTime()) {
      shown = std::max(shown, target);
    }
    playback_ = shown;
    // Between arrivals the sender's clock is estimated at the measured rate; AddState sets it back
    // to a received time.
    remoteClock_ += ToMs(deltaT * rate_);
  }
  return result;
}

// Gives the state at or before `time` without blending. A time between the committed end and the
// first segment yields the last committed state, and one past the newest yields the newest. A time
// before the stored states or between two segments finds nothing.
RemoteStatesHistory::Found RemoteStatesHistory::FindState(int32_t time) const {
  if (time < 0) return {};
  const auto inBatch = [time](const Batch& batch) -> Found {
    if (batch.Empty() || time < batch.times.front() || time > batch.times.back()) return {};
    const auto after = static_cast<size_t>(
        std::upper_bound(batch.times.begin(), batch.times.end(), time) - batch.times.begin());
    return {&batch, after > 0 ? after - 1 : 0};
  };
  if (Found found = inBatch(committed_); found.batch != nullptr) return found;
  for (const Batch& segment : segments_) {
    if (Found found = inBatch(segment); found.batch != nullptr) return found;
  }
  const bool firstSegmentEmpty = segments_.empty() || segments_.front().Empty();
  if (!committed_.Empty() && time > committed_.times.back() &&
      (firstSegmentEmpty || time < segments_.front().times.front())) {
    return {&committed_, committed_.Size() - 1};
  }
  if (!segments_.empty() && !segments_.back().Empty() && time >= segments_.back().times.back()) {
    return {&segments_.back(), segments_.back().Size() - 1};
  }
  return {};
}

bool RemoteStatesHistory::GetStateAt(int32_t time, Matrix3& orientation, Vector3& position) const {
  const Found found = FindState(time);
  if (found.batch == nullptr) return false;
  orientation = found.batch->orientations[found.index].ToMatrix();
  position = found.batch->positions[found.index];
  return true;
}

bool RemoteStatesHistory::GetVelocityAt(int32_t time, Vector3& velocity) const {
  const Found found = FindState(time);
  if (found.batch == nullptr) return false;
  velocity = found.batch->velocities[found.index];
  return true;
}

bool RemoteStatesHistory::TimeNearPosition(const Vector3& position, int32_t time,
                                           int32_t& result) const {
  if (committed_.Empty()) {
    result = time;
    return true;
  }
  const std::vector<int32_t>& times = committed_.times;
  size_t index = 0;
  if (time >= times.front()) {
    index =
        static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
  }
  // Walks on while the next state is nearer or farther by less than 0.0025 in squared distance, so
  // standing still or slight jitter does not stop the search: from 4.000 it goes on to 4.002 but
  // not to 4.003.
  while (index + 1 < times.size() &&
         (position - committed_.positions[index]).SquaredSize() + kContinuityMoveSqr >
             (position - committed_.positions[index + 1]).SquaredSize()) {
    ++index;
  }
  result = times[index];
  // The result is filled in even when false is returned, which means that the walk ended on a
  // state before `time`.
  return result >= time;
}

void RemoteStatesHistory::KeepNewestOnly() {
  if (!segments_.empty() && !segments_.back().Empty()) {
    const Batch& last = segments_.back();
    // Copied out first, because Clear destroys the segment. Clear also resets playback, which lets
    // AddState take the state again.
    const Quaternion orientation = last.orientations.back();
    const Vector3 position = last.positions.back();
    const Vector3 velocity = last.velocities.back();
    const int32_t time = last.times.back();
    Clear();
    AddState(position, orientation, velocity, time);
    dirty_ = true;
  } else if (interpolator_ && playback_ < interpolator_->EndTime()) {
    playback_ = interpolator_->EndTime();
    dirty_ = false;
  }
}

int32_t RemoteStatesHistory::NewestTime() const {
  if (!segments_.empty() && !segments_.back().Empty()) return segments_.back().times.back();
  if (interpolator_) return interpolator_->EndTime();
  return 0;
}

void CarDataHistory::Clear() {
  RemoteStatesHistory::Clear();
  values1_.clear();
  values2_.clear();
  values3_.clear();
  times_.clear();
}

size_t CarDataHistory::GetObjectSize() const {
  return sizeof(*this);
}

void CarDataHistory::AddCarData(int32_t time, float value1, float value2, int32_t value3) {
  // The index is taken before the insertion, which invalidates the iterator. It serves all four
  // arrays, which have to stay the same length.
  const auto at = std::lower_bound(times_.begin(), times_.end(), time);
  const auto index = at - times_.begin();
  if (at != times_.end() && *at == time) {
    values1_[static_cast<size_t>(index)] = value1;
    values2_[static_cast<size_t>(index)] = value2;
    values3_[static_cast<size_t>(index)] = value3;
    return;
  }
  times_.insert(at, time);
  values1_.insert(values1_.begin() + index, value1);
  values2_.insert(values2_.begin() + index, value2);
  values3_.insert(values3_.begin() + index, value3);
  // When full, a value older than all the others is inserted and removed again at once.
  if (times_.size() <= kMaxCarData) return;
  times_.erase(times_.begin());
  values1_.erase(values1_.begin());
  values2_.erase(values2_.begin());
  values3_.erase(values3_.begin());
}

bool CarDataHistory::GetCarData(int32_t time, float& value1, float& value2, int32_t& value3) const {
  if (times_.empty()) return false;
  if (time < times_.front() || time > times_.back()) {
    // Past the newest time the last values are held for less than 100 ms: with the last time at
    // 1000, 1099 still answers and 1100 does not. A time before the first gives nothing.
    if (times_.back() >= time || time - times_.back() >= kCarDataHoldMs) return false;
    value1 = values1_.back();
    value2 = values2_.back();
    value3 = values3_.back();
    return true;
  }
  const auto after =
      static_cast<size_t>(std::upper_bound(times_.begin(), times_.end(), time) - times_.begin());
  const size_t k = after - 1;
  value3 = values3_[k];
  if (times_[k] == time || after >= times_.size()) {
    value1 = values1_[k];
    value2 = values2_[k];
    return true;
  }
  // Linear blend between the neighbours: 10 at time 100 and 20 at 200 give 15 at 150, while value3
  // keeps the earlier entry's value.
  const float t =
      static_cast<float>(time - times_[k]) / static_cast<float>(times_[after] - times_[k]);
  value1 = values1_[k] + (values1_[after] - values1_[k]) * t;
  value2 = values2_[k] + (values2_[after] - values2_[k]) * t;
  return true;
}
