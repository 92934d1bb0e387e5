#pragma once
// A contact problem given as its matrix and speeds, for the pivoting
// solver: three rows per contact (normal, then two tangents), the impulses
// kept as the solver hands them over together with the problem as solved
// (tangent pairs may be turned), and a check of the contact conditions.

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "src/physics/dantzig_algorithm.h"

namespace zrn::test {

class MatrixProblem : public DantzigAlgorithm {
 public:
  // matrix is row-major 3n x 3n; mu and hints are per contact.
  MatrixProblem(std::vector<float> matrix, std::vector<float> speeds, std::vector<float> mu,
                int32_t bodies = 2)
      : matrix_(std::move(matrix)), speeds_(std::move(speeds)), mu_(std::move(mu)), bodies_(bodies) {
    const size_t contacts = mu_.size();
    axes_.resize(contacts * 3);
    for (size_t c = 0; c < contacts; ++c) {
      axes_[3 * c] = {0, 1, 0};
      axes_[3 * c + 1] = {1, 0, 0};
      axes_[3 * c + 2] = {0, 0, 1};
    }
    hints_.assign(contacts, {0.0f, 0.0f});
  }

  bool noneApproaching = false;
  bool applied = false;
  std::vector<float> x;
  std::vector<float> solvedMatrix;
  std::vector<float> solvedSpeeds;
  std::vector<Vector3> axes_;
  std::vector<std::array<float, 2>> hints_;

  int32_t Size() const { return static_cast<int32_t>(speeds_.size()); }
  float Normal(size_t contact) const { return x[3 * contact]; }
  // The friction impulse in the problem's first tangent frame.
  Vector3 Friction(size_t contact) const {
    return axes_[3 * contact + 1] * x[3 * contact + 1] + axes_[3 * contact + 2] * x[3 * contact + 2];
  }
  // w = A x + b of the problem as solved.
  std::vector<float> Speeds() const {
    const auto n = static_cast<size_t>(Size());
    std::vector<float> w(solvedSpeeds);
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = 0; j < n; ++j) w[i] += solvedMatrix[i * n + j] * x[j];
    }
    return w;
  }
  // Empty when x >= 0, w >= 0, x w = 0 for every normal and |t| <= mu n.
  std::string Violations(float tolerance) const {
    std::string found;
    const std::vector<float> w = Speeds();
    for (size_t c = 0; c < mu_.size(); ++c) {
      const float n = x[3 * c];
      const float wn = w[3 * c];
      const float t = std::hypot(x[3 * c + 1], x[3 * c + 2]);
      if (n < -tolerance) found += " negative normal " + std::to_string(c);
      if (wn < -tolerance) found += " approaching " + std::to_string(c);
      if (std::fabs(n * wn) > tolerance) found += " not complementary " + std::to_string(c);
      if (t > mu_[c] * n + tolerance) found += " outside the cone " + std::to_string(c);
    }
    return found;
  }

 protected:
  bool BuildProblem(bool& none) override {
    none = noneApproaching;
    const int32_t n = Size();
    Allocate(n, bodies_);
    std::vector<DantzigRow>& rows = RowStorage();
    for (int32_t c = 0; 3 * c < n; ++c) {
      DantzigRow* normal = &rows[static_cast<size_t>(3 * c)];
      normal->kind = DantzigRow::kNormal;
      normal->link0 = normal + 1;
      normal->link1 = normal + 2;
      for (int32_t k = 1; k <= 2; ++k) {
        DantzigRow* tangent = normal + k;
        tangent->kind = DantzigRow::kTangent;
        tangent->tangentNo = k;
        tangent->link0 = normal;
        tangent->link1 = k == 1 ? normal + 2 : normal + 1;
        tangent->slideHint[0] = hints_[static_cast<size_t>(c)][0];
        tangent->slideHint[1] = hints_[static_cast<size_t>(c)][1];
      }
      for (int32_t k = 0; k < 3; ++k) {
        normal[k].contact = c;
        normal[k].mu = mu_[static_cast<size_t>(c)];
      }
    }
    for (int32_t i = 0; i < n; ++i) {
      RhsAt(i) = speeds_[static_cast<size_t>(i)];
      for (int32_t j = 0; j < n; ++j) MatrixAt(i, j) = matrix_[static_cast<size_t>(i * n + j)];
    }
    return true;
  }
  void ApplySolution(std::span<float> impulses) override {
    applied = true;
    x.assign(impulses.begin(), impulses.end());
    const int32_t n = Size();
    solvedMatrix.resize(static_cast<size_t>(n * n));
    solvedSpeeds.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      solvedSpeeds[static_cast<size_t>(i)] = SolvedRhsAt(i);
      for (int32_t j = 0; j < n; ++j) solvedMatrix[static_cast<size_t>(i * n + j)] = SolvedMatrixAt(i, j);
    }
  }
  Vector3* GetContactAxis(int32_t contact, int32_t axis) override {
    return &axes_[static_cast<size_t>(3 * contact + axis)];
  }

 private:
  std::vector<float> matrix_;
  std::vector<float> speeds_;
  std::vector<float> mu_;
  int32_t bodies_;
};

}  // namespace zrn::test
