// The pivoting contact solver on frictionless problems of nine contacts
// between two bodies (27 x 27), beside Bullet's own Dantzig solver on the
// same problems (normals bounded below by 0, tangents held at 0):
//  - BM_DantzigOurs: build, pivot and hand over the impulses;
//  - BM_DantzigBullet: btSolveDantzigLCP on a copy of the same matrix and
//    speeds.
// The ratio of the first to the second is the figure to read.

#include <benchmark/benchmark.h>

#include <BulletDynamics/MLCPSolvers/btDantzigLCP.h>

#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "src/physics/dantzig_algorithm.h"
#include "tests/src/physics/support/contact_problems.h"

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

// A resolver that fills the solver from a problem made beforehand and
// keeps the impulses, as a vehicle's resolver does from its contacts.
class PreparedProblem final : public DantzigAlgorithm {
 public:
  const test::ContactProblem* problem = nullptr;
  std::vector<float> impulses;

 protected:
  bool BuildProblem(bool& none) override {
    none = false;
    const auto n = static_cast<int32_t>(problem->speeds.size());
    Allocate(n, 2);
    std::vector<DantzigRow>& rows = RowStorage();
    for (int32_t c = 0; 3 * c < n; ++c) {
      DantzigRow* const normal = &rows[static_cast<size_t>(3 * c)];
      normal->kind = DantzigRow::kNormal;
      normal->link0 = normal + 1;
      normal->link1 = normal + 2;
      for (int32_t k = 1; k <= 2; ++k) {
        normal[k].kind = DantzigRow::kTangent;
        normal[k].tangentNo = k;
        normal[k].link0 = normal;
        normal[k].link1 = k == 1 ? normal + 2 : normal + 1;
      }
      for (int32_t k = 0; k < 3; ++k) {
        normal[k].contact = c;
        normal[k].mu = problem->mu[static_cast<size_t>(c)];
      }
    }
    // Rows are contiguous: each is copied whole.
    for (int32_t i = 0; i < n; ++i) {
      RhsAt(i) = problem->speeds[static_cast<size_t>(i)];
      std::memcpy(&MatrixAt(i, 0), &problem->matrix[static_cast<size_t>(i * n)], static_cast<size_t>(n) * sizeof(float));
    }
    return true;
  }
  void ApplySolution(std::span<float> x) override { impulses.assign(x.begin(), x.end()); }
  Vector3* GetContactAxis(int32_t, int32_t) override { return nullptr; }
};

void BM_DantzigOurs(benchmark::State& state) {
  const std::vector<test::ContactProblem> problems = Problems();
  size_t next = 0;
  for (auto _ : state) {
    PreparedProblem solver;
    solver.problem = &problems[next++ % problems.size()];
    benchmark::DoNotOptimize(solver.Solve());
    benchmark::DoNotOptimize(solver.impulses.data());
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
