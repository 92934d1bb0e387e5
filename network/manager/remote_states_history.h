#pragma once
// The received states of a moving remote object (time, position,
// orientation, velocity) and their playback at the receiver's frame rate:
// playback runs a little behind the newest data and snaps forward when it
// falls behind by more than a delay that follows the measured spacing of
// the updates. Times are the sender's milliseconds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/math/matrix3.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"
#include "network/manager/state_interpolator.h"

class RemoteStatesHistory {
 public:
  enum class Kind : uint8_t { States, CarData };

  // `networkClock` gives the receiver's network clock in milliseconds;
  // without a factory of its own the history plays back through the
  // installed one.
  explicit RemoteStatesHistory(std::function<int32_t()> networkClock,
                               StateInterpolatorFactory interpolators = StateInterpolatorFactory());
  virtual ~RemoteStatesHistory();

  virtual void Clear();
  virtual size_t GetObjectSize() const;
  virtual bool IsKindOf(Kind kind) const { return kind == Kind::States; }

  void AddPosition(const Vector3& position, const Matrix3& orientation, const Vector3& velocity,
                   int32_t time);
  // Advances playback by deltaT seconds (when `advance`) and fills the
  // state at the playback time; false when there is none to give.
  bool Interpolate(float deltaT, Matrix3& orientation, Vector3& position, bool advance);
  bool GetStateAt(int32_t time, Matrix3& orientation, Vector3& position) const;
  bool GetVelocityAt(int32_t time, Vector3& velocity) const;
  // The time of the stored state nearest to `position` walking on from `time`.
  bool TimeNearPosition(const Vector3& position, int32_t time, int32_t& result) const;
  // Keeps only the newest state (the object stands still).
  void KeepNewestOnly();
  int32_t NewestTime() const;
  bool IsEmpty() const { return !interpolator_ && segments_.empty(); }

  int32_t PlaybackTime() const { return playback_; }
  // Playback goes on from the time (a receiver that found where its own
  // simulation stands on the owner's path).
  void SetPlaybackTime(int32_t time) { playback_ = time; }
  int32_t DelayMs() const { return delayMs_; }
  float Rate() const { return rate_; }
  size_t SegmentCount() const { return segments_.size(); }
  size_t CommittedCount() const { return committed_.times.size(); }
  const StateInterpolator* Interpolator() const { return interpolator_.get(); }

 private:
  struct Batch {
    Batch() { Reserve(16); }
    void Reserve(size_t count);
    size_t Size() const { return times.size(); }
    bool Empty() const { return times.empty(); }
    void Insert(size_t index, const Quaternion& q, const Vector3& p, const Vector3& v, int32_t t);
    void EraseFront(size_t count);
    void Erase(size_t index);
    void Clear();
    std::vector<Quaternion> orientations;
    std::vector<Vector3> positions;
    std::vector<Vector3> velocities;
    std::vector<int32_t> times;
    bool broken = false;
  };
  struct Window {
    std::array<float, 15> values;
    void Push(float value);
    float RobustMean() const;
    float Sum() const;
  };
  struct Found {
    const Batch* batch = nullptr;
    size_t index = 0;
  };

  void AddState(const Vector3& position, const Quaternion& orientation, const Vector3& velocity,
                int32_t time);
  void RecordArrival(int32_t time);
  void RebuildSpline();
  Found FindState(int32_t time) const;

  std::function<int32_t()> clock_;
  StateInterpolatorFactory makeInterpolator_;
  std::vector<Batch> segments_;
  Batch committed_;
  std::unique_ptr<StateInterpolator> interpolator_;
  int32_t playback_ = 5;
  int32_t newest_ = -1;
  int32_t remoteClock_ = -2147483647;
  bool dirty_ = false;
  int32_t delayMs_ = 210;
  float frameSeconds_ = 0.0f;
  float remoteSeconds_ = 0.0f;
  float rate_ = 1.0f;
  int64_t lastArrival_ = 2147483647;
  std::array<Window, 3> windows_;
};

// A car's history: three more values per state time (two blended, one held).
class CarDataHistory final : public RemoteStatesHistory {
 public:
  using RemoteStatesHistory::RemoteStatesHistory;

  void Clear() override;
  size_t GetObjectSize() const override;
  bool IsKindOf(Kind kind) const override {
    return kind == Kind::CarData || RemoteStatesHistory::IsKindOf(kind);
  }

  // The most times kept: a client takes every update of a car it sees for
  // as long as it sees it, so the oldest go first.
  static constexpr size_t kMaxCarData = 256;

  // Inserts the values at their time (a value at an existing time replaces it).
  void AddCarData(int32_t time, float value1, float value2, int32_t value3);
  size_t CarDataCount() const { return times_.size(); }
  bool GetCarData(int32_t time, float& value1, float& value2, int32_t& value3) const;

 private:
  std::vector<float> values1_;
  std::vector<float> values2_;
  std::vector<int32_t> values3_;
  std::vector<int32_t> times_;
};
