/*
 * Solves for the contact impulses that stop bodies approaching and hold or slow sliding within a
 * friction cone, by a pivoting method on a dense matrix. Rows are kept sorted by set, so that a
 * set is a range of positions, and moving a row between sets permutes the matrix and its vectors.
 * Solve starts from the worst normal, then PivotStep picks a row and Drive changes its impulse
 * until it is satisfied, moving any row that blocks the way. FinalSolve recomputes the impulses
 * for the sets reached. A sliding contact is folded into its normal's matrix column, which must be
 * undone before the contact sticks or unloads.
 */
#include "src/physics/dantzig_algorithm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/scalar.h"

namespace zrn {
namespace dantzig_algorithm {

// A normal speed below this is a violated contact.
constexpr float kViolatedSpeed = -1e-4f;
// Speed changes smaller than this do not limit a step.
constexpr float kRatioSpeedChange = 1e-3f;
// A drive whose own speed change is this small cannot move its variable.
constexpr float kDegenerateDrive = 0.01f;
// The most negative normal speed that starts the active set.
constexpr float kStartSpeed = -1e-5f;
// Sliding speeds up to this do not need friction.
constexpr float kSlidingSpeed = 1e-3f;
// Cone steps up to this are checked with a probe further on.
constexpr float kNearZeroConeStep = 0.1f;
// A rotated sliding direction this well aligned with the hint is driven.
constexpr float kHintAlignment = 0.4f;

// Steps of one solve: far more than any well-posed problem of this size
// takes, so that a degenerate one still ends.
int32_t StepLimit(int32_t n) { return 256 + 64 * n; }

// The smaller of two step lengths that are not negative (-1: neither).
float SmallerStep(float a, float b) {
  if (a < 0.0f) return b < 0.0f ? -1.0f : b;
  if (b < 0.0f) return a;
  return std::min(a, b);
}

// A float whose exponent bits are all set is an infinity or NaN; four
// values are tested at a time.
bool AllFinite(const std::vector<float>& values) {
  using Lanes = uint32_t __attribute__((vector_size(16)));
  // The masked bits equal the mask just for an infinity or NaN; 1.0f gives 0x3F800000 and passes.
  // A matching lane becomes all ones and stays set in the accumulator.
  constexpr uint32_t kExponent = 0x7F800000u;
  const Lanes exponent = {kExponent, kExponent, kExponent, kExponent};
  Lanes found = {0, 0, 0, 0};
  size_t i = 0;
  for (; i + 4 <= values.size(); i += 4) {
    Lanes bits;
    std::memcpy(&bits, values.data() + i, sizeof bits);
    found |= reinterpret_cast<Lanes>((bits & exponent) == exponent);
  }
  uint32_t any = found[0] | found[1] | found[2] | found[3];
  // Handles the values left over from the groups of four: of 10 values, the last two.
  for (; i < values.size(); ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, &values[i], sizeof bits);
    any |= (bits & kExponent) == kExponent ? 1u : 0u;
  }
  return any == 0;
}

}  // namespace dantzig_algorithm

// Zeroes a square row-major matrix and its vectors. The rows link to each other by pointer into
// rowStorage_, so that vector must not be resized once links are set.
void DantzigAlgorithm::Allocate(int32_t variables, int32_t bodies) {
  n_ = std::max(variables, 0);
  bodyCount_ = bodies;
  const auto n = static_cast<size_t>(n_);
  m_.assign(n * n, 0.0f);
  b_.assign(n, 0.0f);
  x_.assign(n, 0.0f);
  w_.assign(n, 0.0f);
  rowStorage_.assign(n, DantzigRow{});
}

// Takes the row's index in storage and looks up where pivoting has put it. The value includes
// later tangent rotations and shifts, and can be read only until Reset empties the rows.
float DantzigAlgorithm::SolvedRhsAt(int32_t row) const {
  return b_[static_cast<size_t>(rowStorage_[static_cast<size_t>(row)].position)];
}

// rows_ and pending_ point into rowStorage_, so they are emptied together with it.
void DantzigAlgorithm::Reset() {
  rowStorage_.clear();
  rows_.clear();
  pending_.clear();
  luValid_ = false;
  luSize_ = 0;
}

// Finds the first set whose end lies beyond the position, which skips empty sets. With ends 2, 3,
// 3, 3, 3, 3, 8, position 2 is in set 1 and position 3 in set 6.
int32_t DantzigAlgorithm::SetOf(const DantzigRow& row) const {
  int32_t set = 0;
  while (set < 6 && row.position >= setEnd_[set]) ++set;
  return set;
}

// Relies on PrepareProblem having checked that the two tangents carry the different numbers 1 and
// 2.
DantzigRow& DantzigAlgorithm::Tangent(DantzigRow& normal, int32_t tangentNo) {
  return normal.link0->tangentNo == tangentNo ? *normal.link0 : *normal.link1;
}

// Returns 1 when impulses were applied or none were needed, and 0 when the problem was rejected or
// the solve failed. ApplySolution runs before the last Reset, while the rows still exist.
int32_t DantzigAlgorithm::Solve() {
  Reset();
  failed_ = false;
  iterations_ = 0;
  largestActive_ = 0;
  bool noneApproaching = false;
  if (!BuildProblem(noneApproaching) || !PrepareProblem()) {
    Reset();
    return 0;
  }
  if (noneApproaching) {
    Reset();
    return 1;
  }
  luValid_ = false;
  // The counters start at 1 because rows are prepared with 0 in parkedUntil and movedAt, which
  // would otherwise read as parked or just moved.
  driveCount_ = 1;
  pivotCount_ = 1;
  if (!StartActiveSet()) {
    const int32_t result = failed_ ? 0 : 1;
    Reset();
    return result;
  }
  while (!failed_ && PivotStep()) {
  }
  if (!failed_) FinalSolve();
  bool finite = !failed_;
  for (float value : x_) finite = finite && std::isfinite(value);
  if (!finite) {
    // A singular active block leaves the impulses undefined: none is applied.
    Reset();
    return 0;
  }
  std::vector<float> impulses(static_cast<size_t>(n_), 0.0f);
  // Pivoting has reordered the values, so they are put back in the order in which the rows were
  // built. Tangent impulses are along the contact axes as RotateTangents left them.
  for (const DantzigRow& row : rowStorage_) {
    impulses[static_cast<size_t>(row.sourceIndex)] = x_[static_cast<size_t>(row.position)];
  }
  ApplySolution(impulses);
  Reset();
  return 1;
}

// Checks sizes, finite values and links before pivoting, because the later code follows links and
// indexes by them unchecked. Then it puts the rows in their starting state.
bool DantzigAlgorithm::PrepareProblem() {
  const auto n = static_cast<size_t>(n_);
  if (rowStorage_.size() != n || m_.size() != n * n || b_.size() != n) return false;
  if (!dantzig_algorithm::AllFinite(m_) || !dantzig_algorithm::AllFinite(b_)) return false;
  // This copy stays free of sliding couplings and keeps the source order, so UndoCoupling can
  // restore a column from it.
  a_.assign(m_.begin(), m_.end());
  const DantzigRow* const first = rowStorage_.data();
  const DantzigRow* const end = first + n;
  const auto inside = [&](const DantzigRow* row) { return row >= first && row < end; };
  for (size_t i = 0; i < n; ++i) {
    DantzigRow& row = rowStorage_[i];
    if (!inside(row.link0) || !inside(row.link1) || row.link0 == row.link1 || row.link0 == &row ||
        row.link1 == &row || !std::isfinite(row.mu) || row.mu < 0.0f) {
      return false;
    }
    for (float hint : row.slideHint) {
      if (!std::isfinite(hint)) return false;
    }
    if (row.kind == DantzigRow::kNormal) {
      // Its two tangents, each naming it first and the other second.
      const DantzigRow& t1 = *row.link0;
      const DantzigRow& t2 = *row.link1;
      if (t1.kind != DantzigRow::kTangent || t2.kind != DantzigRow::kTangent ||
          t1.link0 != &row || t2.link0 != &row || t1.link1 != &t2 || t2.link1 != &t1 ||
          t1.tangentNo == t2.tangentNo) {
        return false;
      }
    } else if (row.kind == DantzigRow::kTangent) {
      if ((row.tangentNo != 1 && row.tangentNo != 2) || row.link0->kind != DantzigRow::kNormal) {
        return false;
      }
    } else {
      return false;
    }
    row.position = static_cast<int32_t>(i);
    row.sourceIndex = static_cast<int32_t>(i);
    row.parkedUntil = 0;
    row.movedAt = 0;
    row.slidingTangent = 0;
    row.redriving = false;
  }
  std::fill(x_.begin(), x_.end(), 0.0f);
  std::fill(w_.begin(), w_.end(), 0.0f);
  dx_.assign(n, 0.0f);
  dw_.assign(n, 0.0f);
  rows_.resize(n);
  for (size_t i = 0; i < n; ++i) rows_[i] = &rowStorage_[i];
  // The whole problem starts in the free set: the sets before it end at 0 and are empty.
  for (int32_t set = 0; set < 7; ++set) setEnd_[set] = set < kFree ? 0 : n_;
  return true;
}

// With no impulses yet, a row's speed is its right-hand side, so the most negative normal is the
// worst approach. False means either that nothing approaches or, with failed_ set, that the
// problem cannot be started.
bool DantzigAlgorithm::StartActiveSet() {
  DantzigRow* start = nullptr;
  for (DantzigRow& row : rowStorage_) {
    if (row.kind == DantzigRow::kNormal && (start == nullptr || B(row) < B(*start))) start = &row;
  }
  if (start == nullptr || !(B(*start) < dantzig_algorithm::kStartSpeed)) return false;
  MoveToSet(*start, kActive);
  if (M(0, 0) == 0.0f) {
    failed_ = true;
    return false;
  }
  W(*start) = 0.0f;
  // The move put the row at position 0, so its own diagonal is M(0, 0). A speed of -2 with a
  // diagonal of 0.5 gives an impulse of 4, which brings the speed to 0.
  X(*start) = -B(*start) / M(0, 0);
  return true;
}

// Counts pivot steps and drive iterations together; 12 variables allow 1024. Running out does not
// set failed_, so Solve still finishes with the sets reached so far.
bool DantzigAlgorithm::OutOfSteps() { return ++iterations_ > dantzig_algorithm::StepLimit(n_); }

// Sums over the active columns alone. Sliding friction is included because its column was added to
// the normal's; the impulse of a row being driven is not, and FinishDrive adds it by hand.
float DantzigAlgorithm::ActiveSpeed(int32_t position) {
  float speed = b_[static_cast<size_t>(position)];
  for (int32_t j = 0; j < ActiveCount(); ++j) speed += M(position, j) * x_[static_cast<size_t>(j)];
  return speed;
}

// Violated normals go first, and friction is considered when no free normal is below the violation
// limit. False ends the solve, whether finished, out of steps or failed.
bool DantzigAlgorithm::PivotStep() {
  if (OutOfSteps()) return false;
  DantzigRow* violated = nullptr;
  float mostNegative = 0.0f;
  DantzigRow* sliding = nullptr;
  float largestSlide = 0.0f;
  for (int32_t i = SetStart(kFree); i < setEnd_[kFree]; ++i) {
    DantzigRow& row = *rows_[static_cast<size_t>(i)];
    // A parked row waits until driveCount_ passes its mark, which gives other drives a chance to
    // change the situation.
    if (row.parkedUntil >= driveCount_) continue;
    if (row.kind == DantzigRow::kNormal) {
      const float speed = ActiveSpeed(i);
      W(row) = speed;
      if (speed < mostNegative) {
        mostNegative = speed;
        violated = &row;
      }
      continue;
    }
    DantzigRow& normal = Normal(row);
    // Friction only acts on a loaded contact with a friction coefficient.
    if (!(row.mu > 0.0f) || SetOf(normal) != kActive || !(X(normal) > 0.0f)) continue;
    const float speed = ActiveSpeed(i);
    W(row) = speed;
    DantzigRow& partner = Partner(row);
    const bool partnerFree = SetOf(partner) == kFree;
    // When both tangents of a contact are free, the pair is measured once, at the earlier
    // position. Speeds of 3 and 4 give 25, a slide of 5.
    if (partnerFree && partner.position < i && partner.parkedUntil < driveCount_) continue;
    float measure = speed * speed;
    if (partnerFree) {
      const float partnerSpeed = ActiveSpeed(partner.position);
      W(partner) = partnerSpeed;
      measure += partnerSpeed * partnerSpeed;
    }
    if (measure > largestSlide) {
      largestSlide = measure;
      sliding = &row;
    }
  }

  DantzigRow* driven = nullptr;
  if (violated != nullptr && mostNegative < dantzig_algorithm::kViolatedSpeed) {
    driven = violated;
  } else {
    const float slide = std::sqrt(largestSlide);
    // These caps limit friction but not normals: with 12 variables friction stops once driveCount_
    // exceeds 18, and with two bodies once six variables are active.
    if (sliding == nullptr || slide <= dantzig_algorithm::kSlidingSpeed || driveCount_ > 3 * n_ / 2 ||
        ActiveCount() >= 6 * (bodyCount_ - 1)) {
      return false;
    }
    driven = sliding;
    DantzigRow& partner = Partner(*sliding);
    if (SetOf(partner) == kFree) {
      bool aligned = false;
      const float* hint = sliding->slideHint;
      if (hint[0] != 0.0f || hint[1] != 0.0f) {
        // The hint is stored by tangent number, so the second tangent passes its own component
        // first and its partner's second.
        if (sliding->tangentNo == 1) {
          RotateTangents(*sliding, hint[0], hint[1]);
        } else {
          RotateTangents(*sliding, hint[1], hint[0]);
        }
        aligned = std::fabs(ActiveSpeed(sliding->position) / slide) >= dantzig_algorithm::kHintAlignment;
      }
      if (!aligned) {
        // Without a usable hint, the tangent is turned along the actual slide: speeds of 3 and 4
        // become 5 and 0, leaving the partner nothing to stop.
        RotateTangents(*sliding, ActiveSpeed(sliding->position), ActiveSpeed(partner.position));
      }
    }
    W(*sliding) = ActiveSpeed(sliding->position);
  }
  X(*driven) = 0.0f;
  pending_.clear();
  if (!Drive(*driven, true)) return false;
  // Drive can append to pending_ while this loop runs, so it goes by index and rereads the size.
  for (size_t i = 0; i < pending_.size(); ++i) {
    DantzigRow& row = *pending_[i];
    if (SetOf(row) != kFree) continue;
    // While set, the flag keeps MoveToSet from clearing this tangent's impulse and ConeStep from
    // counting it, so that Drive can bring it to zero gradually.
    row.redriving = true;
    const bool driven_ok = Drive(row, false);
    row.redriving = false;
    if (!driven_ok) return false;
  }
  return true;
}

// Finds how the other impulses must change, per unit of step, to keep the active speeds constant
// while the driven impulse changes by sigma. An active diagonal of 2 and a coupling of 1 give
// -0.5, so that row's change is 1 - 0.5 * 2 = 0. False means a singular active block.
bool DantzigAlgorithm::ComputeDirection(int32_t driven, float sigma) {
  const int32_t active = ActiveCount();
  std::fill(dx_.begin(), dx_.end(), 0.0f);
  std::fill(dw_.begin(), dw_.end(), 0.0f);
  if (active > 0) {
    column_.resize(static_cast<size_t>(active));
    for (int32_t i = 0; i < active; ++i) column_[static_cast<size_t>(i)] = M(i, driven);
    if (!SolveActive(column_, solved_)) return false;
    for (int32_t i = 0; i < active; ++i) dx_[static_cast<size_t>(i)] = -sigma * solved_[static_cast<size_t>(i)];
  }
  dx_[static_cast<size_t>(driven)] = sigma;
  for (int32_t i = 0; i < active; ++i) {
    DantzigRow& row = *rows_[static_cast<size_t>(i)];
    if (row.kind != DantzigRow::kNormal || row.slidingTangent == 0) continue;
    DantzigRow& tangent = Tangent(row, row.slidingTangent);
    // A sliding tangent's impulse stays at the friction coefficient times its normal's, so it
    // changes in that proportion.
    dx_[static_cast<size_t>(tangent.position)] = row.mu * dx_[static_cast<size_t>(i)];
  }
  const auto speedChange = [&](int32_t r) {
    float change = sigma * M(r, driven);
    for (int32_t j = 0; j < active; ++j) change += M(r, j) * dx_[static_cast<size_t>(j)];
    dw_[static_cast<size_t>(r)] = change;
  };
  for (int32_t r = SetStart(kResting); r < setEnd_[kSliding]; ++r) speedChange(r);
  speedChange(driven);
  return true;
}

// Finds the step at which the tangential impulse meets the friction limit, by solving a quadratic;
// a negative result means no limit ahead. With a coefficient of 0.5, a steady normal impulse of 4
// and one tangent growing from 0 at rate 1, the roots are -2 and 2, and the step is 2.
float DantzigAlgorithm::ConeStep(DantzigRow& normal) {
  float coeffT2 = 0.0f;  // t^2
  float coeffT1 = 0.0f;  // t
  float coeffT0 = 0.0f;  // 1
  float tangentNow = 0.0f;
  const auto tangentTerm = [&](DantzigRow& tangent) {
    if (tangent.redriving) return;
    const float d = dx_[static_cast<size_t>(tangent.position)];
    const float v = X(tangent);
    coeffT2 += d * d;
    coeffT1 += 2.0f * d * v;
    coeffT0 += v * v;
    tangentNow += v * v;
  };
  tangentTerm(*normal.link0);
  tangentTerm(*normal.link1);
  const float mu2 = normal.mu * normal.mu;
  const float dn = dx_[static_cast<size_t>(normal.position)];
  const float xn = X(normal);
  coeffT2 -= mu2 * dn * dn;
  coeffT1 -= 2.0f * mu2 * dn * xn;
  coeffT0 -= mu2 * xn * xn;

  float t0 = -1.0f;
  float t1 = -1.0f;
  if (coeffT2 == 0.0f) {
    if (coeffT1 == 0.0f) return -1.0f;
    const float root = -coeffT0 / coeffT1;
    t0 = root >= 0.0f ? root : -1.0f;
  } else {
    const float discriminant = coeffT1 * coeffT1 - 4.0f * coeffT2 * coeffT0;
    if (discriminant < 0.0f) return -1.0f;
    const float sq = std::sqrt(discriminant);
    float low = (-coeffT1 - sq) / (2.0f * coeffT2);
    float high = (-coeffT1 + sq) / (2.0f * coeffT2);
    if (low > high) std::swap(low, high);
    if (low >= 0.0f) {
      t0 = low;
      t1 = high;
    } else if (high >= 0.0f) {
      t0 = high;
      t1 = low;
    }
  }
  if (t0 >= 0.0f && t0 <= dantzig_algorithm::kNearZeroConeStep) {
    // A root this close may be where the step enters the cone rather than
    // where it leaves it: probe beyond it.
    const float far = t1 < 0.0f ? 1.0f : t1;
    // Probes a quarter of the way to the other root, or towards 1 if that root is behind. Being
    // inside the cone there means the near root was the entry, so the other root is returned.
    const float probe = t0 + (far - t0) * 0.25f;
    const float n = xn + probe * dn;
    float tangential = 0.0f;
    for (DantzigRow* tangent : {normal.link0, normal.link1}) {
      if (tangent->redriving) continue;
      const float t = X(*tangent) + probe * dx_[static_cast<size_t>(tangent->position)];
      tangential += t * t;
    }
    return mu2 * n * n >= tangential ? t1 : t0;
  }
  // The impulses already exceed the cone, so a step of 0 makes this contact block at once.
  if (tangentNow > mu2 * xn * xn) return 0.0f;
  return t0;
}

// Finds the first row to reach a bound along the current direction. Both outputs are -1 when none
// does, and a tie keeps the row found first.
void DantzigAlgorithm::RatioTest(float& step, int32_t& blocking) {
  step = -1.0f;
  blocking = -1;
  const auto consider = [&](float candidate, int32_t position) {
    if (candidate >= 0.0f && (step < 0.0f || candidate < step)) {
      step = candidate;
      blocking = position;
    }
  };
  for (int32_t i = 0; i < ActiveCount(); ++i) {
    DantzigRow& row = *rows_[static_cast<size_t>(i)];
    const float dx = dx_[static_cast<size_t>(i)];
    if (row.kind == DantzigRow::kTangent) {
      consider(ConeStep(Normal(row)), i);
    } else if (dx < 0.0f) {
      const float x = X(row);
      // An impulse of 3 falling at 1.5 per unit reaches 0 at step 2. The clamp turns a value that
      // rounding has pushed past its bound into a step of 0.
      consider(x == 0.0f ? 0.0f : std::max(0.0f, -x / dx), i);
    }
  }
  for (int32_t i = SetStart(kResting); i < setEnd_[kResting]; ++i) {
    const float dw = dw_[static_cast<size_t>(i)];
    if (dw < -dantzig_algorithm::kRatioSpeedChange) {
      const float w = w_[static_cast<size_t>(i)];
      consider(w == 0.0f ? 0.0f : std::max(0.0f, -w / dw), i);
    }
  }
  for (int32_t i = SetStart(kSliding); i < setEnd_[kSliding]; ++i) {
    const float dw = dw_[static_cast<size_t>(i)];
    // A sliding speed opposes its positive friction impulse and is therefore negative; rising to 0
    // ends the slide.
    if (dw > dantzig_algorithm::kRatioSpeedChange) consider(std::max(0.0f, -w_[static_cast<size_t>(i)] / dw), i);
  }
}

// With first set, changes the row's impulse until its own speed is 0 or its friction limit is
// reached; otherwise brings an existing impulse back to 0. Each pass goes as far as the nearest
// bound, and if another row set it, that row is pivoted and the direction recomputed. False means
// out of steps or failed.
bool DantzigAlgorithm::Drive(DantzigRow& driven, bool first) {
  ++pivotCount_;
  MoveToSet(driven, kDriven);
  DantzigRow* previousBlock = nullptr;
  while (SetOf(driven) == kDriven) {
    if (OutOfSteps()) return false;
    const int32_t d = driven.position;
    // The sign moves the driven value towards 0: the speed on a first drive, the impulse on a
    // later one.
    const float sigma = (first ? W(driven) : X(driven)) < 0.0f ? 1.0f : -1.0f;
    if (!ComputeDirection(d, sigma)) {
      failed_ = true;
      return false;
    }
    const float ownChange = dw_[static_cast<size_t>(d)];
    if (first && std::fabs(ownChange) <= dantzig_algorithm::kDegenerateDrive) {
      // The variable cannot change its own speed.
      if (X(driven) == 0.0f) {
        MoveToSet(driven, kFree);
        driven.parkedUntil = driveCount_;
        // Shifting the right-hand side makes the present speed count as 0, so the row is not
        // picked again for a speed it cannot change.
        B(driven) -= W(driven);
        W(driven) = 0.0f;
        return true;
      }
      ++pivotCount_;
      // The row already carries an impulse but can no longer affect its speed. It takes the place
      // of the row that blocked last, which leaves the active set.
      if (previousBlock != nullptr && SetOf(*previousBlock) == kActive) {
        if (previousBlock->kind == DantzigRow::kNormal) {
          MoveToSet(*previousBlock, kResting);
        } else {
          StartSliding(*previousBlock);
        }
        B(driven) -= W(driven);
        W(driven) = 0.0f;
        MoveToSet(driven, kActive);
        ++driveCount_;
        return true;
      }
    }

    float own = -1.0f;
    bool coneReached = false;
    if (!first) {
      own = std::fabs(X(driven));
    } else if (driven.kind == DantzigRow::kNormal) {
      own = ownChange > 0.0f ? -W(driven) / ownChange : -1.0f;
    } else {
      float speedStep = ownChange != 0.0f ? -W(driven) / ownChange : -1.0f;
      if (speedStep < 0.0f) speedStep = -1.0f;
      const float cone = ConeStep(Normal(driven));
      // A tangent stops at whichever comes first, zero speed, where it sticks, or the cone, where
      // it slides. A tie counts as reaching the cone.
      own = dantzig_algorithm::SmallerStep(speedStep, cone);
      coneReached = cone >= 0.0f && own == cone;
    }
    float limit = -1.0f;
    int32_t blocking = -1;
    RatioTest(limit, blocking);
    if (!std::isfinite(own) || !std::isfinite(X(driven)) || !std::isfinite(W(driven))) {
      // The problem overflowed: its impulses mean nothing.
      failed_ = true;
      return false;
    }
    if (own < 0.0f && (limit < 0.0f || blocking < 0)) {
      // Nothing limits the drive: park it until the next drive completes.
      driven.parkedUntil = driveCount_ + 1;
      pending_.push_back(&driven);
      MoveToSet(driven, kFree);
      return true;
    }
    // A tie goes to the driven row, which ends the drive without another pivot.
    const bool ownLimit = own >= 0.0f && (limit < 0.0f || own <= limit);
    const float step = ownLimit ? own : limit;
    if (step > 0.0f) {
      // Advances just on real progress, so a row whose movedAt equals the counter has moved since
      // the last positive step.
      ++pivotCount_;
      const auto advance = [&](std::vector<float>& values, const std::vector<float>& change,
                               int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i) {
          values[static_cast<size_t>(i)] += step * change[static_cast<size_t>(i)];
        }
      };
      advance(x_, dx_, 0, ActiveCount());
      advance(x_, dx_, SetStart(kSliding), setEnd_[kSliding]);
      // The active speeds are left out because the direction was chosen to hold them constant.
      advance(w_, dw_, SetStart(kResting), setEnd_[kSliding]);
      x_[static_cast<size_t>(d)] += step * dx_[static_cast<size_t>(d)];
      w_[static_cast<size_t>(d)] += step * dw_[static_cast<size_t>(d)];
    }
    if (!ownLimit) {
      DantzigRow& block = *rows_[static_cast<size_t>(blocking)];
      // Blocking again with no progress since its last move would let the row switch sets
      // endlessly, so it is parked instead.
      if (step == 0.0f && block.movedAt == pivotCount_) {
        ParkRow(block);
      } else {
        BlockingPivot(block);
      }
      previousBlock = &block;
      continue;
    }
    if (first) return FinishDrive(driven, coneReached);
    X(driven) = 0.0f;
    ReleaseRow(driven);
    return true;
  }
  // Reached when a blocking row's pivot moved the driven row out of its set, as happens to a
  // tangent when its normal comes to rest.
  if (X(driven) != 0.0f) ++driveCount_;
  return true;
}

// Moves a row that reached its bound to the opposite state: a normal between active and resting, a
// tangent between sticking and sliding.
void DantzigAlgorithm::BlockingPivot(DantzigRow& blocking) {
  const int32_t set = SetOf(blocking);
  if (blocking.kind == DantzigRow::kNormal) {
    X(blocking) = 0.0f;
    W(blocking) = 0.0f;
    MoveToSet(blocking, set == kActive ? kResting : kActive);
    return;
  }
  if (set == kActive) {
    StartSliding(blocking);
    return;
  }
  // The sliding speed reached 0: the contact sticks.
  DantzigRow& normal = Normal(blocking);
  DantzigRow& partner = Partner(blocking);
  // Once the tangent sticks it has its own active column, so leaving its share in the normal's
  // column would count the friction twice.
  UndoCoupling(normal);
  MoveToSet(blocking, kActive);
  W(blocking) = 0.0f;
  X(blocking) = X(normal) * blocking.mu;
  X(partner) = 0.0f;
  if (SetOf(partner) == kDependent) MoveToSet(partner, kFree);
}

// Turns the pair along its combined impulse first, so impulses of 3 and 4 become 5 and 0. The
// sliding tangent then carries the whole friction, with a positive sign, as the coupling assumes.
void DantzigAlgorithm::StartSliding(DantzigRow& tangent) {
  DantzigRow& normal = Normal(tangent);
  DantzigRow& partner = Partner(tangent);
  RotateTangents(tangent, X(tangent), X(partner));
  MoveToSet(tangent, kSliding);
  MoveToSet(partner, kDependent);
  InstallCoupling(normal, tangent);
  W(tangent) = 0.0f;
  X(partner) = 0.0f;
}

bool DantzigAlgorithm::FinishDrive(DantzigRow& driven, bool coneReached) {
  if (X(driven) != 0.0f) ++driveCount_;
  if (driven.kind == DantzigRow::kTangent) {
    DantzigRow& normal = Normal(driven);
    const int32_t normalSet = SetOf(normal);
    // The normal lost its load during the drive, so the tangent may not keep any friction.
    if (normalSet != kActive) {
      X(driven) = 0.0f;
      MoveToSet(driven, normalSet == kResting ? kNoLoad : kFree);
      return true;
    }
    if (coneReached) {
      DantzigRow& partner = Partner(driven);
      RotateTangents(driven, X(driven), X(partner));
      // Taken after the rotation but before the coupling changes the normal's column. The driven
      // row is not active yet, so its contribution is added separately.
      const float partnerSpeed =
          ActiveSpeed(partner.position) + M(partner.position, driven.position) * X(driven);
      MoveToSet(driven, kSliding);
      MoveToSet(partner, kDependent);
      InstallCoupling(normal, driven);
      X(partner) = 0.0f;
      W(partner) = partnerSpeed;
      return true;
    }
  }
  W(driven) = 0.0f;
  MoveToSet(driven, kActive);
  return true;
}

// Takes a row out of the pivoting for now. A tangent keeps its impulse and is queued for PivotStep
// to drive back, since dropping it at once would disturb the speeds of the active rows.
void DantzigAlgorithm::ParkRow(DantzigRow& row) {
  if (row.kind == DantzigRow::kNormal) {
    X(row) = 0.0f;
    W(row) = 0.0f;
    MoveToSet(row, kFree);
    return;
  }
  DantzigRow& normal = Normal(row);
  DantzigRow& partner = Partner(row);
  if (SetOf(row) == kSliding) {
    UndoCoupling(normal);
    // Once the coupling is gone, the friction it implied must be written out as the tangent's own
    // impulse.
    X(row) = X(normal) * row.mu;
    X(partner) = 0.0f;
  }
  MoveToSet(partner, kFree);
  MoveToSet(row, kFree);
  pending_.push_back(&row);
  // A partner that carried friction is driven back to none as well.
  if (X(partner) != 0.0f) pending_.push_back(&partner);
}

// PivotStep searches the free set alone, so a tangent in kNoLoad stays out of its way until
// MoveToSet sees the normal leave the resting set.
void DantzigAlgorithm::ReleaseRow(DantzigRow& row) {
  const bool noLoad = row.kind == DantzigRow::kTangent && SetOf(Normal(row)) == kResting;
  MoveToSet(row, noLoad ? kNoLoad : kFree);
}

void DantzigAlgorithm::FinalSolve() {
  // Variables outside the active and sliding sets carry no impulse.
  for (int32_t i = SetStart(kResting); i < setEnd_[kResting]; ++i) x_[static_cast<size_t>(i)] = 0.0f;
  for (int32_t i = SetStart(kDriven); i < n_; ++i) x_[static_cast<size_t>(i)] = 0.0f;
  const int32_t active = ActiveCount();
  if (active > 0) {
    column_.resize(static_cast<size_t>(active));
    // Solving for zero speed directly replaces the impulses summed up over many steps, and with
    // them their accumulated rounding.
    for (int32_t i = 0; i < active; ++i) column_[static_cast<size_t>(i)] = -b_[static_cast<size_t>(i)];
    if (!SolveActive(column_, solved_)) {
      failed_ = true;
      return;
    }
    std::copy(solved_.begin(), solved_.end(), x_.begin());
  }
  for (int32_t i = SetStart(kSliding); i < setEnd_[kSliding]; ++i) {
    DantzigRow& tangent = *rows_[static_cast<size_t>(i)];
    float& x = x_[static_cast<size_t>(i)];
    // The sign comes from the old impulse and must be read before it is overwritten; the size
    // comes from the normal just solved.
    const float sign = Sign(x);
    x = X(Normal(tangent)) * tangent.mu * sign;
  }
}

// Exchanges rows, columns and vector entries together, which leaves the same system in another
// order. The uncoupled copy is indexed by source and does not move.
void DantzigAlgorithm::SwapPositions(int32_t i, int32_t j) {
  if (i == j) return;
  if (i < ActiveCount() || j < ActiveCount()) luValid_ = false;
  for (int32_t k = 0; k < n_; ++k) std::swap(M(i, k), M(j, k));
  for (int32_t k = 0; k < n_; ++k) std::swap(M(k, i), M(k, j));
  const auto si = static_cast<size_t>(i);
  const auto sj = static_cast<size_t>(j);
  std::swap(b_[si], b_[sj]);
  std::swap(x_[si], x_[sj]);
  std::swap(w_[si], w_[sj]);
  std::swap(rows_[si], rows_[sj]);
  rows_[si]->position = i;
  rows_[sj]->position = j;
}

// Carries the row across one boundary at a time: it is swapped to the edge of its set, then the
// boundary shifts past it. Moving a normal can also move its two tangents, so set ranges and
// positions must be read again afterwards.
void DantzigAlgorithm::MoveToSet(DantzigRow& row, int32_t target) {
  const int32_t from = SetOf(row);
  if (from == target) return;
  // A variable joining the active set lands after its last member, so a
  // factorization of the block before it grows by one row and column.
  const bool extend = target == kActive && luValid_ && luSize_ == ActiveCount();
  // Cleared even when extending; ExtendFactorization validates the result again if it succeeds.
  if (from == kActive || target == kActive) luValid_ = false;
  if (target < from) {
    for (int32_t set = from; set > target; --set) {
      SwapPositions(row.position, SetStart(set));
      ++setEnd_[set - 1];
    }
  } else {
    for (int32_t set = from; set < target; ++set) {
      SwapPositions(row.position, setEnd_[set] - 1);
      --setEnd_[set];
    }
  }
  row.movedAt = pivotCount_;
  largestActive_ = std::max(largestActive_, ActiveCount());
  if (extend) ExtendFactorization();
  if (row.kind != DantzigRow::kNormal) return;

  DantzigRow* tangents[2] = {row.link0, row.link1};
  // A contact that is no longer active has no friction, so the coupling and the tangent impulses
  // go, except for a tangent that is being driven back.
  if (from == kActive) {
    UndoCoupling(row);
    for (DantzigRow* tangent : tangents) {
      if (!tangent->redriving) X(*tangent) = 0.0f;
    }
    if (target == kResting || target == kFree) {
      for (DantzigRow* tangent : tangents) MoveToSet(*tangent, target == kResting ? kNoLoad : kFree);
    }
  } else if (from == kResting) {
    for (DantzigRow* tangent : tangents) {
      if (SetOf(*tangent) == kNoLoad) MoveToSet(*tangent, kFree);
    }
  }
}

// Turns the two tangents of a contact so that the first lies along (c, s). The turn is a
// reflection and so its own inverse. Matrix, uncoupled copy, vectors and contact axes must turn
// together, or impulses would be applied along the wrong directions. A zero or infinite length
// changes nothing.
void DantzigAlgorithm::RotateTangents(DantzigRow& tangent, float c, float s) {
  const float length = std::sqrt(c * c + s * s);
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  c /= length;
  s /= length;
  DantzigRow& partner = Partner(tangent);
  const auto turn = [c, s](float& v, float& u) {
    const float a = v;
    const float b = u;
    v = c * a + s * b;
    u = s * a - c * b;
  };
  const int32_t i = tangent.position;
  const int32_t j = partner.position;
  for (int32_t k = 0; k < n_; ++k) turn(M(i, k), M(j, k));
  // Rows and then columns: the first pass turns the measured speeds, the second the applied
  // impulses.
  for (int32_t k = 0; k < n_; ++k) turn(M(k, i), M(k, j));
  const int32_t si = tangent.sourceIndex;
  const int32_t sj = partner.sourceIndex;
  for (int32_t k = 0; k < n_; ++k) turn(A(si, k), A(sj, k));
  for (int32_t k = 0; k < n_; ++k) turn(A(k, si), A(k, sj));
  turn(B(tangent), B(partner));
  turn(X(tangent), X(partner));
  turn(W(tangent), W(partner));
  Vector3* const axis = GetContactAxis(tangent.contact, tangent.tangentNo);
  Vector3* const partnerAxis = GetContactAxis(partner.contact, partner.tangentNo);
  if (axis != nullptr && partnerAxis != nullptr && axis != partnerAxis) {
    for (int32_t k = 0; k < 3; ++k) turn((*axis)[k], (*partnerAxis)[k]);
  }
  turn(tangent.slideHint[tangent.tangentNo - 1], tangent.slideHint[partner.tangentNo - 1]);
  // Both tangents keep the same hint, since either one can be picked to drive next.
  std::copy(std::begin(tangent.slideHint), std::end(tangent.slideHint), partner.slideHint);
  if (i < ActiveCount() || j < ActiveCount()) luValid_ = false;
}

// Makes a unit of normal impulse bring its friction along: with a coefficient of 0.5, entries of 2
// and 0.4 give 2.2. It must not be applied twice without UndoCoupling between.
void DantzigAlgorithm::InstallCoupling(DantzigRow& normal, DantzigRow& tangent) {
  const int32_t nc = normal.position;
  const int32_t tc = tangent.position;
  for (int32_t k = 0; k < n_; ++k) M(k, nc) += normal.mu * M(k, tc);
  normal.slidingTangent = tangent.tangentNo;
  normal.link0->slidingTangent = tangent.tangentNo;
  normal.link1->slidingTangent = tangent.tangentNo;
  luValid_ = false;
}

void DantzigAlgorithm::UndoCoupling(DantzigRow& normal) {
  if (normal.slidingTangent == 0) return;
  const int32_t nc = normal.position;
  for (int32_t k = 0; k < n_; ++k) {
    // Copied back rather than subtracted, so no rounding remains. Row order differs between the
    // two matrices, hence the lookup by source index.
    M(k, nc) = A(rows_[static_cast<size_t>(k)]->sourceIndex, normal.sourceIndex);
  }
  normal.slidingTangent = 0;
  normal.link0->slidingTangent = 0;
  normal.link1->slidingTangent = 0;
  luValid_ = false;
}

// Solves the active block for one right-hand side. Sizes 1 and 2 are solved directly, larger ones
// through a stored factorization that is rebuilt when stale. False means a zero pivot; the callers
// make sure the block is not empty.
bool DantzigAlgorithm::SolveActive(const std::vector<float>& rhs, std::vector<float>& out) {
  const int32_t k = ActiveCount();
  out.assign(static_cast<size_t>(k), 0.0f);
  if (k == 1) {
    if (M(0, 0) == 0.0f) return false;
    out[0] = rhs[0] / M(0, 0);
    return true;
  }
  if (k == 2) {
    float a = M(0, 0), b = M(0, 1), c = M(1, 0), d = M(1, 1);
    float r0 = rhs[0], r1 = rhs[1];
    // The larger entry of the first column becomes the pivot: rows (1, 2) and (4, 2) are
    // exchanged, giving a factor of 0.25 and a second pivot of 1.5.
    if (std::fabs(c) > std::fabs(a)) {
      std::swap(a, c);
      std::swap(b, d);
      std::swap(r0, r1);
    }
    if (a == 0.0f) return false;
    const float factor = c / a;
    const float pivot = d - factor * b;
    if (pivot == 0.0f) return false;
    out[1] = (r1 - factor * r0) / pivot;
    out[0] = (r0 - b * out[1]) / a;
    return true;
  }
  if (!luValid_ || luSize_ != k) {
    if (!Factorize(k)) return false;
  }
  const auto size = static_cast<size_t>(k);
  // Applies the row exchanges, then substitutes forward through L, whose diagonal is 1 and not
  // stored, and backward through U.
  for (size_t i = 0; i < size; ++i) out[i] = rhs[static_cast<size_t>(luPivot_[i])];
  for (size_t i = 0; i < size; ++i) {
    for (size_t j = 0; j < i; ++j) out[i] -= lu_[i * size + j] * out[j];
  }
  for (size_t i = size; i-- > 0;) {
    for (size_t j = i + 1; j < size; ++j) out[i] -= lu_[i * size + j] * out[j];
    out[i] /= lu_[i * size + i];
  }
  return true;
}

// Adds the newest active row and column to the existing factors instead of starting over. It
// requires that the block before it is unchanged and that the new row is last.
void DantzigAlgorithm::ExtendFactorization() {
  const int32_t k = luSize_;
  if (k + 1 != ActiveCount() || k < 2) return;
  const auto size = static_cast<size_t>(k);
  const size_t grown = size + 1;
  // Spread the rows out to the wider stride, last row first.
  lu_.resize(grown * grown);
  // Backwards, because entries move to higher indices: with size 3, entry (1, 0) goes from index 3
  // to 4, where (1, 1) still sits until it has been moved.
  for (size_t i = size; i-- > 0;) {
    for (size_t j = size; j-- > 0;) lu_[i * grown + j] = lu_[i * size + j];
  }
  // The new column of U: L y = P c.
  for (size_t i = 0; i < size; ++i) {
    float y = M(luPivot_[i], k);
    for (size_t j = 0; j < i; ++j) y -= lu_[i * grown + j] * lu_[j * grown + size];
    lu_[i * grown + size] = y;
  }
  // The new row of L: z U = r.
  for (size_t j = 0; j < size; ++j) {
    float z = M(k, static_cast<int32_t>(j));
    for (size_t i = 0; i < j; ++i) z -= lu_[size * grown + i] * lu_[i * grown + j];
    lu_[size * grown + j] = z / lu_[j * grown + j];
  }
  // What remains of the new diagonal after eliminating the earlier rows is the last pivot.
  float pivot = M(k, k);
  for (size_t j = 0; j < size; ++j) pivot -= lu_[size * grown + j] * lu_[j * grown + size];
  lu_[size * grown + size] = pivot;
  luPivot_.push_back(k);
  luSize_ = k + 1;
  // Without a row exchange a small pivot loses precision: factorize anew
  // with partial pivoting instead.
  luValid_ = std::fabs(pivot) > 1e-6f * std::fabs(M(k, k)) && std::isfinite(pivot);
}

// Factorizes in place with partial pivoting: multipliers of L below the diagonal, U on and above
// it. luPivot_ records which matrix row ended up in which place.
bool DantzigAlgorithm::Factorize(int32_t k) {
  const auto size = static_cast<size_t>(k);
  lu_.resize(size * size);
  luPivot_.resize(size);
  for (size_t i = 0; i < size; ++i) {
    luPivot_[i] = static_cast<int32_t>(i);
    for (size_t j = 0; j < size; ++j) {
      lu_[i * size + j] = M(static_cast<int32_t>(i), static_cast<int32_t>(j));
    }
  }
  for (size_t col = 0; col < size; ++col) {
    size_t best = col;
    for (size_t r = col + 1; r < size; ++r) {
      if (std::fabs(lu_[r * size + col]) > std::fabs(lu_[best * size + col])) best = r;
    }
    if (lu_[best * size + col] == 0.0f) {
      luValid_ = false;
      return false;
    }
    if (best != col) {
      // The whole row is exchanged, including the multipliers already stored, so that they stay
      // with their row.
      for (size_t j = 0; j < size; ++j) std::swap(lu_[best * size + j], lu_[col * size + j]);
      std::swap(luPivot_[best], luPivot_[col]);
    }
    const float pivot = lu_[col * size + col];
    for (size_t r = col + 1; r < size; ++r) {
      const float factor = lu_[r * size + col] / pivot;
      lu_[r * size + col] = factor;
      for (size_t j = col + 1; j < size; ++j) lu_[r * size + j] -= factor * lu_[col * size + j];
    }
  }
  luSize_ = k;
  luValid_ = true;
  return true;
}

}  // namespace zrn
