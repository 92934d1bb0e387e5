/*
 * Keeps the clocks, turns and repetitions of a job tree. Advance marks jobs due, and Run goes down
 * from the root through RunChildren until a leaf reaches RunOwnCallback. A leaf resets its own
 * clocks, while its due flag and step are moved on by the parent after the run.
 */
#include "economy/economy_job.h"

#include <utility>

EconomyJob::EconomyJob(int32_t id, std::string name, bool pending, int32_t repeat, float period,
                       Callback callback)
    : name_(std::move(name)),
      id_(id),
      repeat_(repeat),
      period_(period),
      pending_(pending),
      callback_(std::move(callback)) {}

EconomyJob::~EconomyJob() {
  // Children go before their parent.
  while (!children_.empty()) children_.pop_back();
}

EconomyJob& EconomyJob::AddChild(int32_t id, std::string name, bool pending, bool atFront,
                                 int32_t repeat, float period, Callback callback) {
  auto job = std::make_unique<EconomyJob>(id, std::move(name), pending, repeat, period,
                                          std::move(callback));
  // Taken before the move empties job; it stays valid when children_ grows, since only the owning
  // pointers move.
  EconomyJob& added = *job;
  if (atFront) {
    children_.insert(children_.begin(), std::move(job));
  } else {
    children_.push_back(std::move(job));
  }
  return added;
}

EconomyJob* EconomyJob::Find(int32_t id) {
  if (id_ == id) return this;
  for (const std::unique_ptr<EconomyJob>& child : children_) {
    if (EconomyJob* found = child->Find(id)) return found;
  }
  return nullptr;
}

void EconomyJob::Advance(float dt) {
  sinceRun_ += dt;
  elapsed_ += dt;
  // Only ever set here: a job still waiting for its turn stays due, and periods that pass
  // meanwhile do not add up.
  if (sinceRun_ >= period_) due_ = true;
  for (const std::unique_ptr<EconomyJob>& child : children_) child->Advance(dt);
}

void EconomyJob::SetPeriodDueNow(float period) {
  period_ = period;
  sinceRun_ = period;
}

bool EconomyJob::Run() {
  // Counts the turn even when no child has anything to run.
  ++runCount_;
  return children_.empty() ? RunOwnCallback() : RunChildren();
}

bool EconomyJob::RunOwnCallback() {
  if (callback_) callback_(elapsed_, *this);
  // Checked after the callback, which may have called SetStep. With repeat_ 3 the steps are 0, 1
  // and 2, and elapsed_ is cleared at 2, since 2 + 1 >= 3.
  if (!Repeats() || step_ + 1 >= repeat_) {
    elapsed_ = 0.0f;
    pending_ = false;
  }
  sinceRun_ = 0.0f;
  return true;
}

bool EconomyJob::RunChildren() {
  const int32_t count = static_cast<int32_t>(children_.size());
  if (cursor_ >= count) cursor_ = 0;
  for (int32_t looked = 0; looked < count; ++looked) {
    EconomyJob* const child = children_[static_cast<size_t>(cursor_)].get();
    const int32_t next = cursor_ + 1 < count ? cursor_ + 1 : 0;
    if (child == nullptr || !(child->due_ || child->pending_)) {
      cursor_ = next;
      continue;
    }
    const bool ran = child->Run();
    if (!child->Repeats()) {
      child->due_ = false;
      cursor_ = next;
    } else {
      // The cursor stays on a repeating child until its step wraps to 0, so the next turn returns
      // to it before any sibling.
      child->step_ = child->step_ + 1 >= child->repeat_ ? 0 : child->step_ + 1;
      if (child->step_ == 0) {
        child->due_ = false;
        cursor_ = next;
      }
    }
    // A grouping child may have found nothing to run; the search then goes on, for at most count
    // looks.
    if (ran) return true;
  }
  return false;
}
