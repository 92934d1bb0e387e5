#pragma once
// Contact impulses between a few bodies with Coulomb friction, as a linear
// complementarity problem solved by principal pivoting. Each contact gives
// three variables: a normal impulse, non-negative and complementary to a
// non-negative separation speed, and two tangential impulses inside the
// friction cone |t| <= mu * normal. A derived resolver builds the problem
// and takes the impulses back.
//
// The variables are kept permuted into contiguous sets so that the active
// block is always the leading principal submatrix of the working matrix:
//   S0 active (w = 0), S1 resting normals (x = 0, w >= 0), S2 sliding
//   tangents (on the cone), S3 the variable being driven, S4 free or parked,
//   S5 tangents of resting normals, S6 the other tangent of a sliding pair.
// While a contact slides, mu times its sliding tangent's column is added to
// its normal's column, so the active system carries the friction that
// follows the normal impulse.

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.h"

namespace zrn {

// One variable of the problem, filled by the resolver.
struct DantzigRow {
  static constexpr int32_t kNormal = 1;
  static constexpr int32_t kTangent = 2;

  int32_t kind = kNormal;
  // 0 for a normal, 1 or 2 for the contact's first or second tangent.
  int32_t tangentNo = 0;
  // Where the variable stands in the solver's permuted order.
  int32_t position = 0;
  // Its row and column in the resolver's order.
  int32_t sourceIndex = 0;
  int32_t contact = 0;
  // The drive count up to which the row is skipped.
  int32_t parkedUntil = 0;
  // The pivot count when the row last changed set.
  int32_t movedAt = 0;
  // A normal's two tangents; a tangent's normal, then the other tangent.
  DantzigRow* link0 = nullptr;
  DantzigRow* link1 = nullptr;
  // 0, or the tangentNo whose friction slides (the same in the three rows).
  int32_t slidingTangent = 0;
  // The tangential sliding direction in tangent coordinates (x for the first
  // tangent, y for the second); zero for none.
  float slideHint[3] = {0.0f, 0.0f, 0.0f};
  float mu = 0.0f;
  bool redriving = false;
};

class DantzigAlgorithm {
 public:
  DantzigAlgorithm() = default;
  virtual ~DantzigAlgorithm() = default;
  DantzigAlgorithm(const DantzigAlgorithm&) = delete;
  DantzigAlgorithm& operator=(const DantzigAlgorithm&) = delete;

  // Builds the problem, pivots, and hands the impulses to ApplySolution.
  // 1 when solved or when nothing approaches (nothing is applied then); 0
  // when the problem could not be built, was malformed or not finite, or
  // its active block turned out singular (nothing is applied either).
  int32_t Solve();
  // Drops the row records, the parked rows and the cached factorization.
  void Reset();

  // The most variables the active set held during the last solve.
  int32_t LargestActiveSet() const { return largestActive_; }

 protected:
  // Sets the problem up through Allocate, MatrixAt, RhsAt and RowStorage;
  // false when it cannot. noneApproaching: no contact closes, nothing is
  // solved.
  virtual bool BuildProblem(bool& noneApproaching) = 0;
  // The impulses in the resolver's row order, while the row records and
  // the matrix are still there.
  virtual void ApplySolution(std::span<float> x) = 0;
  // The contact's axis (0 normal, 1 and 2 tangents), which the solver
  // turns with the tangent pair it rotates; null when the resolver keeps
  // none.
  virtual Vector3* GetContactAxis(int32_t contact, int32_t axis) = 0;

  // n variables among bodyCount bodies: a zeroed n x n matrix, zeroed
  // right-hand side, impulses and speeds, and n default row records.
  void Allocate(int32_t variables, int32_t bodies);
  int32_t VariableCount() const { return n_; }
  // The matrix in the resolver's order while the problem is built; the
  // speed change of row's variable per unit impulse of column's.
  float& MatrixAt(int32_t row, int32_t column) { return m_[Index(row, column)]; }
  // The speed of row's variable before any impulse.
  float& RhsAt(int32_t row) { return b_[static_cast<size_t>(row)]; }
  std::vector<DantzigRow>& RowStorage() { return rowStorage_; }
  // During ApplySolution: the problem as solved (tangent pairs rotated),
  // in the resolver's order.
  float SolvedMatrixAt(int32_t row, int32_t column) const { return a_[Index(row, column)]; }
  float SolvedRhsAt(int32_t row) const;

 private:
  enum Set : int32_t {
    kActive = 0,
    kResting = 1,
    kSliding = 2,
    kDriven = 3,
    kFree = 4,
    kNoLoad = 5,
    kDependent = 6,
  };

  size_t Index(int32_t row, int32_t column) const {
    return static_cast<size_t>(row) * static_cast<size_t>(n_) + static_cast<size_t>(column);
  }
  float& M(int32_t row, int32_t column) { return m_[Index(row, column)]; }
  float& A(int32_t row, int32_t column) { return a_[Index(row, column)]; }
  float& X(const DantzigRow& row) { return x_[static_cast<size_t>(row.position)]; }
  float& W(const DantzigRow& row) { return w_[static_cast<size_t>(row.position)]; }
  float& B(const DantzigRow& row) { return b_[static_cast<size_t>(row.position)]; }
  int32_t SetStart(int32_t set) const { return set == 0 ? 0 : setEnd_[set - 1]; }
  int32_t SetOf(const DantzigRow& row) const;
  int32_t ActiveCount() const { return setEnd_[kActive]; }
  static DantzigRow& Normal(DantzigRow& tangent) { return *tangent.link0; }
  static DantzigRow& Partner(DantzigRow& tangent) { return *tangent.link1; }
  DantzigRow& Tangent(DantzigRow& normal, int32_t tangentNo);

  // Checks what BuildProblem made and copies the matrix aside.
  bool PrepareProblem();
  bool StartActiveSet();
  bool PivotStep();
  bool Drive(DantzigRow& driven, bool first);
  bool ComputeDirection(int32_t driven, float sigma);
  float ConeStep(DantzigRow& normal);
  // The step and the blocking position (-1: no limit).
  void RatioTest(float& step, int32_t& blocking);
  void BlockingPivot(DantzigRow& blocking);
  bool FinishDrive(DantzigRow& driven, bool coneReached);
  void ParkRow(DantzigRow& row);
  void ReleaseRow(DantzigRow& row);
  void FinalSolve();

  void SwapPositions(int32_t i, int32_t j);
  void MoveToSet(DantzigRow& row, int32_t target);
  void RotateTangents(DantzigRow& tangent, float c, float s);
  // The tangent's friction reached the cone: the pair turns onto it, the
  // tangent slides and its partner depends on it.
  void StartSliding(DantzigRow& tangent);
  void InstallCoupling(DantzigRow& normal, DantzigRow& tangent);
  void UndoCoupling(DantzigRow& normal);
  // Row of M over the active set times x, plus b.
  float ActiveSpeed(int32_t position);
  // Solves the active block for rhs into out; false on a zero pivot.
  bool SolveActive(const std::vector<float>& rhs, std::vector<float>& out);
  bool Factorize(int32_t size);
  // Grows the factorization by the variable just appended to the active set.
  void ExtendFactorization();
  bool OutOfSteps();

  int32_t n_ = 0;
  int32_t bodyCount_ = 0;
  int32_t setEnd_[7] = {};
  int32_t pivotCount_ = 0;
  int32_t driveCount_ = 0;
  std::vector<float> m_;
  std::vector<float> a_;
  std::vector<float> b_;
  std::vector<float> x_;
  std::vector<float> w_;
  std::vector<DantzigRow*> rows_;
  std::vector<DantzigRow> rowStorage_;
  std::vector<DantzigRow*> pending_;
  // The factorization of the active block, kept until the set changes.
  bool luValid_ = false;
  int32_t luSize_ = 0;
  std::vector<float> lu_;
  std::vector<int32_t> luPivot_;
  // Direction scratch of the current drive step.
  std::vector<float> dx_;
  std::vector<float> dw_;
  std::vector<float> column_;
  std::vector<float> solved_;
  bool failed_ = false;
  int32_t iterations_ = 0;
  int32_t largestActive_ = 0;
};

}  // namespace zrn
