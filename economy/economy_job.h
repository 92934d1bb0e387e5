#pragma once
// One node of the economy's tree of scheduled jobs. Every tick advances the
// clocks of the whole tree, then the root is run: a leaf runs its callback,
// a grouping node runs the first of its children that is due or pending,
// starting where it stopped last time, so turns rotate over the children.
// A child that repeats N times is run on N consecutive turns once due.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class EconomyJob {
 public:
  // The work, given the seconds since the job last finished a repetition;
  // its answer is not used.
  using Callback = std::function<bool(float elapsed, EconomyJob& job)>;
  // Once per time the job becomes due.
  static constexpr int32_t kOnce = -1;

  EconomyJob(int32_t id, std::string name, bool pending, int32_t repeat, float period,
             Callback callback);
  ~EconomyJob();
  EconomyJob(const EconomyJob&) = delete;
  EconomyJob& operator=(const EconomyJob&) = delete;

  // Appends a job, or makes it the first child; answers it.
  EconomyJob& AddChild(int32_t id, std::string name, bool pending, bool atFront, int32_t repeat,
                       float period, Callback callback);
  // Depth first, this node first; null when none has the id.
  EconomyJob* Find(int32_t id);

  // Adds dt to the clocks of this job and of every job below it.
  void Advance(float dt);
  // Runs the job once; true when some callback ran.
  bool Run();

  const std::string& Name() const { return name_; }
  int32_t Id() const { return id_; }
  int32_t Repeat() const { return repeat_; }
  int32_t Step() const { return step_; }
  // A callback may end its repetition early.
  void SetStep(int32_t step) { step_ = step; }
  float Period() const { return period_; }
  float SinceRun() const { return sinceRun_; }
  bool IsPending() const { return pending_; }
  bool IsDue() const { return due_; }
  // How often the job has been run.
  int32_t RunCount() const { return runCount_; }
  // Sets the period and the time since run alike, so the job is due at once.
  void SetPeriodDueNow(float period);
  const std::vector<std::unique_ptr<EconomyJob>>& Children() const { return children_; }

 private:
  bool RunOwnCallback();
  bool RunChildren();
  bool Repeats() const { return repeat_ > 0; }

  std::string name_;
  std::vector<std::unique_ptr<EconomyJob>> children_;
  int32_t id_;
  int32_t cursor_ = 0;
  int32_t repeat_;
  int32_t step_ = 0;
  float sinceRun_ = 0.0f;
  float elapsed_ = 0.0f;
  float period_;
  bool pending_;
  bool due_ = false;
  int32_t runCount_ = 0;
  Callback callback_;
};
