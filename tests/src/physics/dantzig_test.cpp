/*
 * Checks a contact solver on small matrix problems, first with answers worked out by hand and then
 * with random contacts between two bodies. Each contact takes three variables, the normal first
 * and then two tangents, and a negative normal speed means closing. A test builds a MatrixProblem,
 * calls Solve, and then reads the impulses, or the applied flag that tells whether any were handed
 * over. Random results are judged by the contact conditions themselves or against Bullet's own
 * solver.
 */
#include <gtest/gtest.h>

#include <BulletDynamics/MLCPSolvers/btDantzigLCP.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/src/physics/support/contact_problems.h"
#include "tests/src/physics/support/matrix_problem.h"

namespace zrn {
namespace dantzig_test {

using test::MatrixProblem;

// One contact with unit effective mass on every axis and no coupling.
std::vector<float> Identity3() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

// Having nothing to do counts as success: Solve returns 1 but hands over no impulses, unlike a
// malformed problem, which returns 0.
TEST(DantzigSolver, NothingApproachingSolvesNothing) {
  struct Case {
    const char* what;
    bool noneApproaching;
    std::vector<float> speeds;
  };
  const Case cases[] = {
      {"the resolver says none closes", true, {-1.0f, 0.0f, 0.0f}},
      {"separating", false, {0.5f, 3.0f, 0.0f}},
      {"closing slower than the start threshold", false, {-0.9e-5f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    MatrixProblem problem(Identity3(), c.speeds, {0.4f});
    problem.noneApproaching = c.noneApproaching;
    EXPECT_EQ(problem.Solve(), 1) << c.what;
    EXPECT_FALSE(problem.applied) << c.what;
  }
}

// With a friction coefficient of zero the tangents stay at exactly zero, even though one of them
// slips at 1 and is coupled to the normal.
TEST(DantzigSolver, OneFrictionlessContactTakesTheSpeedOverItsMass) {
  // Effective mass 1 / 0.25 closing at 2: x = 2 / 0.25.
  MatrixProblem problem({0.25f, 0.1f, 0.0f, 0.1f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f},
                        {-2.0f, 1.0f, 0.0f}, {0.0f});
  ASSERT_EQ(problem.Solve(), 1);
  ASSERT_TRUE(problem.applied);
  EXPECT_FLOAT_EQ(problem.Normal(0), 8.0f);
  EXPECT_EQ(problem.x[1], 0.0f);
  EXPECT_EQ(problem.x[2], 0.0f);
}

TEST(DantzigSolver, FrictionHoldsOrSlidesOnTheCone) {
  struct Case {
    const char* what;
    Vector3 slip;  // along the first and second tangent
    Vector3 friction;
  };
  // Closing at 1 with unit masses: normal impulse 1, cone radius 0.4.
  const Case cases[] = {
      {"sticks", {0.2f, 0.0f, -0.1f}, {-0.2f, 0.0f, 0.1f}},
      {"slides against the slip", {2.0f, 0.0f, 0.0f}, {-0.4f, 0.0f, 0.0f}},
      {"slides diagonally", {3.0f, 0.0f, 4.0f}, {-0.24f, 0.0f, -0.32f}},
  };
  for (const Case& c : cases) {
    // The slip's x and z become the two tangent speeds; y is the normal direction and stays out of
    // the friction.
    MatrixProblem problem(Identity3(), {-1.0f, c.slip.x, c.slip.z}, {0.4f});
    ASSERT_EQ(problem.Solve(), 1) << c.what;
    EXPECT_NEAR(problem.Normal(0), 1.0f, 1e-5f) << c.what;
    const Vector3 friction = problem.Friction(0);
    EXPECT_NEAR(friction.x, c.friction.x, 1e-4f) << c.what;
    EXPECT_NEAR(friction.y, c.friction.y, 1e-4f) << c.what;
    EXPECT_NEAR(friction.z, c.friction.z, 1e-4f) << c.what;
  }
}

TEST(DantzigSolver, SlidingFrictionFollowsTheNormalItCouplesTo) {
  // The tangent pushes on the normal: with the friction at the cone the
  // normal impulse must account for it (w_n = 0 with t = -mu n).
  const std::vector<float> matrix{1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  MatrixProblem problem(matrix, {-1.0f, 3.0f, 0.0f}, {0.5f});
  ASSERT_EQ(problem.Solve(), 1);
  // Substituting gives n - 0.25 n = 1, so n is 4/3 and the friction -2/3. Ignoring the coupling
  // would give n = 1.
  const float n = problem.Normal(0);
  const Vector3 friction = problem.Friction(0);
  // n + 0.5 t = 1 and t = -0.5 n.
  EXPECT_NEAR(n, 1.0f / 0.75f, 1e-4f);
  EXPECT_NEAR(friction.x, -0.5f * n, 1e-4f);
  EXPECT_EQ(problem.Violations(1e-4f), "");
}

// The normal closes or is not a number in these cases, so the early exit for contacts that do not
// approach cannot hide the bad input.
TEST(DantzigSolver, MalformedOrSingularProblemsApplyNothing) {
  struct Case {
    const char* what;
    std::vector<float> matrix;
    std::vector<float> speeds;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"zero pivot", {0, 0, 0, 0, 1, 0, 0, 0, 1}, {-1.0f, 0.0f, 0.0f}},
      {"not finite speed", Identity3(), {nan, 0.0f, 0.0f}},
      {"not finite matrix", {1, 0, 0, 0, nan, 0, 0, 0, 1}, {-1.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    MatrixProblem problem(c.matrix, c.speeds, {0.4f});
    EXPECT_EQ(problem.Solve(), 0) << c.what;
    EXPECT_FALSE(problem.applied) << c.what;
  }
}

TEST(DantzigSolver, RandomWellConditionedProblemsMeetTheContactConditions) {
  std::mt19937 random(7);
  int solved = 0;
  for (int round = 0; round < 200; ++round) {
    const int contacts = 1 + round % 6;
    test::ContactProblem made = test::TwoBodyProblem(random, contacts, 0.5f, 0.05f);
    MatrixProblem problem(made.matrix, made.speeds, made.mu);
    ASSERT_EQ(problem.Solve(), 1) << "round " << round;
    // A round in which nothing closes is valid but has no impulses to check. The count after the
    // loop keeps such rounds from hollowing out the test.
    if (!problem.applied) continue;
    ++solved;
    EXPECT_EQ(problem.Violations(2e-3f), "") << "round " << round;
  }
  EXPECT_GT(solved, 150);
}

TEST(DantzigSolver, WithoutFrictionItAgreesWithBullet) {
  std::mt19937 random(11);
  for (int round = 0; round < 100; ++round) {
    const int contacts = 1 + round % 9;
    test::ContactProblem made = test::TwoBodyProblem(random, contacts, 0.0f, 0.05f);
    MatrixProblem problem(made.matrix, made.speeds, made.mu);
    ASSERT_EQ(problem.Solve(), 1);
    const int n = 3 * contacts;
    // Bullet solves A x = b + w with bounds per variable: the tangents
    // carry nothing without friction.
    std::vector<float> a = made.matrix;
    // Bullet's form has the opposite sign for the speeds. A lower and upper bound of zero pins the
    // tangents, normals may grow without limit, and an index of -1 ties no bound to another
    // variable.
    std::vector<float> b(static_cast<size_t>(n));
    std::vector<float> x(static_cast<size_t>(n), 0.0f);
    std::vector<float> w(static_cast<size_t>(n), 0.0f);
    std::vector<float> lo(static_cast<size_t>(n), 0.0f);
    std::vector<float> hi(static_cast<size_t>(n), 0.0f);
    std::vector<int> findex(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
      b[static_cast<size_t>(i)] = -made.speeds[static_cast<size_t>(i)];
      if (i % 3 == 0) hi[static_cast<size_t>(i)] = BT_INFINITY;
    }
    btDantzigScratchMemory scratch;
    ASSERT_TRUE(btSolveDantzigLCP(n, a.data(), x.data(), b.data(), w.data(), 0, lo.data(),
                                  hi.data(), findex.data(), scratch));
    for (int i = 0; i < n; ++i) {
      // A problem that applied nothing counts as all zeros, which Bullet must then find too.
      const float ours = problem.applied ? problem.x[static_cast<size_t>(i)] : 0.0f;
      // The tolerance grows with the impulse: for a value of 10 it is 0.011.
      EXPECT_NEAR(ours, x[static_cast<size_t>(i)], 1e-3f * (1.0f + std::fabs(x[static_cast<size_t>(i)])))
          << "round " << round << " variable " << i;
    }
  }
}

TEST(DantzigSolver, TwoBodiesNeverHoldMoreThanSixActive) {
  // Without the diagonal term nine contacts between two bodies have rank 6.
  std::mt19937 random(3);
  for (int round = 0; round < 50; ++round) {
    test::ContactProblem made = test::TwoBodyProblem(random, 9, 0.4f, 0.0f);
    MatrixProblem problem(made.matrix, made.speeds, made.mu);
    // The return value is left aside, because a rank-deficient problem may fail to solve; only the
    // size of the active set matters here.
    problem.Solve();
    EXPECT_LE(problem.LargestActiveSet(), 6) << "round " << round;
  }
}

}  // namespace dantzig_test
}  // namespace zrn
