// The pivoting contact solver on frictionless problems of nine contacts
// between two bodies (27 x 27), beside Bullet's own Dantzig solver on the
// same problems (normals bounded below by 0, tangents held at 0):
//  - BM_DantzigOurs: build, pivot and hand over the impulses;
//  - BM_DantzigBullet: btSolveDantzigLCP on a copy of the same matrix and
//    speeds.
// The ratio of the first to the second is the figure to read.

#include <benchmark/benchmark.h>

#include <BulletDynamics/MLCPSolvers/btDantzigLCP.h>

#include <random>
#include <vector>

#include "tests/src/physics/support/contact_problems.h"
#include "tests/src/physics/support/matrix_problem.h"

namespace zrn {
namespace dantzig_bench {

constexpr int kContacts = 9;
constexpr int kProblems = 64;

std::vector<test::ContactProblem> Problems() {
  std::mt19937 random(5);
  std::vector<test::ContactProblem> problems;
  for (int i = 0; i < kProblems; ++i) {
    problems.push_back(test::TwoBodyProblem(random, kContacts, 0.0f, 0.05f));
  }
  return problems;
}

void BM_DantzigOurs(benchmark::State& state) {
  const std::vector<test::ContactProblem> problems = Problems();
  size_t next = 0;
  for (auto _ : state) {
    const test::ContactProblem& made = problems[next++ % problems.size()];
    test::MatrixProblem problem(made.matrix, made.speeds, made.mu);
    benchmark::DoNotOptimize(problem.Solve());
    benchmark::DoNotOptimize(problem.x.data());
  }
}
BENCHMARK(BM_DantzigOurs);

void BM_DantzigBullet(benchmark::State& state) {
  const std::vector<test::ContactProblem> problems = Problems();
  const int n = 3 * kContacts;
  const auto count = static_cast<size_t>(n);
  std::vector<float> lo(count, 0.0f);
  std::vector<float> hi(count, 0.0f);
  for (size_t i = 0; i < count; i += 3) hi[i] = BT_INFINITY;
  std::vector<int> findex(count, -1);
  btDantzigScratchMemory scratch;
  size_t next = 0;
  for (auto _ : state) {
    const test::ContactProblem& made = problems[next++ % problems.size()];
    // What a caller of Bullet's solver does per problem: copy the matrix
    // (the solver overwrites it) and the speeds with Bullet's sign.
    std::vector<float> a = made.matrix;
    std::vector<float> b(count);
    for (size_t i = 0; i < count; ++i) b[i] = -made.speeds[i];
    std::vector<float> x(count, 0.0f);
    std::vector<float> w(count, 0.0f);
    std::vector<float> low = lo;
    std::vector<float> high = hi;
    benchmark::DoNotOptimize(btSolveDantzigLCP(n, a.data(), x.data(), b.data(), w.data(), 0,
                                               low.data(), high.data(), findex.data(), scratch));
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_DantzigBullet);

}  // namespace dantzig_bench
}  // namespace zrn
