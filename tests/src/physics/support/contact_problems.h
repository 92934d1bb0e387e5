#pragma once
// Contact problems between two rigid bodies for the pivoting solver: each
// contact's normal and two tangents as rows of the bodies' Jacobian, the
// matrix J W J^T (plus a diagonal term that keeps it well conditioned) and
// random approach and slip speeds.

#include <array>
#include <random>
#include <vector>

#include "core/math/vector3.h"

namespace zrn::test {

struct ContactProblem {
  std::vector<float> matrix;
  std::vector<float> speeds;
  std::vector<float> mu;
};

inline ContactProblem TwoBodyProblem(std::mt19937& random, int contacts, float mu,
                                     float regularization) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const auto vector = [&] { return Vector3{unit(random), unit(random), unit(random)}; };
  const float inverseMass[2] = {1.0f / 1500.0f, 1.0f / 900.0f};
  const Vector3 inverseInertia[2] = {{1.0f / 2000.0f, 1.0f / 2500.0f, 1.0f / 600.0f},
                                     {1.0f / 1200.0f, 1.0f / 1500.0f, 1.0f / 400.0f}};
  const Vector3 centre[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4.0f}};
  // Twelve Jacobian entries per row: linear and angular of either body.
  std::vector<std::array<float, 12>> jacobian;
  ContactProblem problem;
  for (int c = 0; c < contacts; ++c) {
    const Vector3 point = Vector3{0.0f, 0.0f, 2.0f} + vector() * 0.8f;
    Vector3 normal = Vector3{0.0f, 0.0f, -1.0f} + vector() * 0.3f;
    normal.Normalize();
    Vector3 first = normal.Cross({1.0f, 0.0f, 0.0f});
    first.Normalize();
    const Vector3 axes[3] = {normal, first, normal.Cross(first)};
    for (const Vector3& axis : axes) {
      std::array<float, 12> row{};
      for (int body = 0; body < 2; ++body) {
        const float sign = body == 0 ? 1.0f : -1.0f;
        const Vector3 angular = (point - centre[body]).Cross(axis) * sign;
        for (int k = 0; k < 3; ++k) {
          row[static_cast<size_t>(6 * body + k)] = axis[k] * sign;
          row[static_cast<size_t>(6 * body + 3 + k)] = angular[k];
        }
      }
      jacobian.push_back(row);
    }
    std::uniform_real_distribution<float> approach(-2.0f, 0.5f);
    problem.speeds.push_back(approach(random));
    problem.speeds.push_back(unit(random) * 2.0f);
    problem.speeds.push_back(unit(random) * 2.0f);
    problem.mu.push_back(mu);
  }
  const size_t n = jacobian.size();
  problem.matrix.assign(n * n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      float sum = i == j ? regularization : 0.0f;
      for (int body = 0; body < 2; ++body) {
        for (int k = 0; k < 3; ++k) {
          const auto l = static_cast<size_t>(6 * body + k);
          sum += jacobian[i][l] * inverseMass[body] * jacobian[j][l];
          sum += jacobian[i][l + 3] * inverseInertia[body][k] * jacobian[j][l + 3];
        }
      }
      // In units of the smaller mass, as the vehicle resolver scales it.
      problem.matrix[i * n + j] = sum * 900.0f;
    }
  }
  return problem;
}

}  // namespace zrn::test
