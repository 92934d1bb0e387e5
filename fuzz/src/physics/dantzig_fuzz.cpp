// Arbitrary small contact problems for the pivoting solver: the matrix as
// raw floats, as scaled 16-bit numbers, or as the Gram matrix of a
// Jacobian of two or three bodies (the kind the vehicles make), with speeds,
// friction coefficients, sliding hints and now and then a broken row
// record. The solve must end, and every impulse it applies is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "src/physics/dantzig_algorithm.h"

namespace dantzig_fuzz {

// Turns the input into one contact problem and runs the solver on it once. The entry point fills
// the public fields of FuzzProblem from Bytes, then Solve comes back through the protected
// overrides, which copy those fields into the solver's rows, matrix and right side and look at the
// result. The fields must therefore be complete, and sized for three rows per contact, before
// Solve is called. A short input still gives a whole problem, since reads past its end give zero.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int16_t Short() { return static_cast<int16_t>(Byte() | (Byte() << 8)); }
  // Every bit pattern comes through, NaN and infinities included. The first byte is the lowest, so
  // 00 00 80 3F gives 1.0.
  float Raw() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(Byte()) << (8 * i);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class FuzzProblem final : public zrn::DantzigAlgorithm {
 public:
  int32_t contacts = 1;
  int32_t bodies = 2;
  std::vector<float> matrix;
  std::vector<float> speeds;
  std::vector<float> mu;
  std::vector<float> hints;
  int32_t brokenRow = -1;
  std::vector<Vector3> axes;

 protected:
  bool BuildProblem(bool& none) override {
    none = false;
    const int32_t n = 3 * contacts;
    Allocate(n, bodies);
    // Allocate has to come first: the links set below are pointers into this vector, so it must
    // not be resized once they are taken.
    std::vector<zrn::DantzigRow>& rows = RowStorage();
    for (int32_t c = 0; c < contacts; ++c) {
      // Contact c owns rows 3c to 3c + 2 with the normal first, so contact 2 has rows 6, 7 and 8.
      // Each row links to the other two of its contact.
      zrn::DantzigRow* normal = &rows[static_cast<size_t>(3 * c)];
      normal->kind = zrn::DantzigRow::kNormal;
      normal->link0 = normal + 1;
      normal->link1 = normal + 2;
      for (int32_t k = 1; k <= 2; ++k) {
        zrn::DantzigRow* tangent = normal + k;
        tangent->kind = zrn::DantzigRow::kTangent;
        tangent->tangentNo = k;
        tangent->link0 = normal;
        tangent->link1 = k == 1 ? normal + 2 : normal + 1;
        tangent->slideHint[0] = hints[static_cast<size_t>(2 * c)];
        tangent->slideHint[1] = hints[static_cast<size_t>(2 * c + 1)];
      }
      for (int32_t k = 0; k < 3; ++k) {
        normal[k].contact = c;
        normal[k].mu = mu[static_cast<size_t>(c)];
      }
    }
    if (brokenRow >= 0 && brokenRow < n) rows[static_cast<size_t>(brokenRow)].link1 = nullptr;
    for (int32_t i = 0; i < n; ++i) {
      RhsAt(i) = speeds[static_cast<size_t>(i)];
      for (int32_t j = 0; j < n; ++j) MatrixAt(i, j) = matrix[static_cast<size_t>(i * n + j)];
    }
    return true;
  }
  void ApplySolution(std::span<float> x) override {
    for (float value : x) {
      if (!std::isfinite(value)) std::abort();
    }
  }
  Vector3* GetContactAxis(int32_t contact, int32_t axis) override {
    return &axes[static_cast<size_t>(3 * contact + axis)];
  }
};

}  // namespace dantzig_fuzz

extern "C" int VORN_FUZZ_ENTRY(dantzig_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  dantzig_fuzz::Bytes bytes(data, size);
  dantzig_fuzz::FuzzProblem problem;
  problem.contacts = 1 + bytes.Byte() % 9;
  problem.bodies = bytes.Byte() % 4;
  const uint8_t mode = bytes.Byte();
  const int32_t n = 3 * problem.contacts;
  const auto count = static_cast<size_t>(n);
  problem.matrix.assign(count * count, 0.0f);
  if (mode % 3 == 0) {
    for (float& value : problem.matrix) value = bytes.Raw();
  } else if (mode % 3 == 1) {
    for (float& value : problem.matrix) value = static_cast<float>(bytes.Short()) / 256.0f;
  } else {
    // J J^T of a Jacobian with 18 columns (three bodies, six each).
    std::vector<float> jacobian(count * 18);
    for (float& value : jacobian) value = static_cast<float>(static_cast<int8_t>(bytes.Byte())) / 32.0f;
    for (size_t i = 0; i < count; ++i) {
      for (size_t j = 0; j < count; ++j) {
        float sum = 0.0f;
        for (size_t k = 0; k < 18; ++k) sum += jacobian[i * 18 + k] * jacobian[j * 18 + k];
        // From seven contacts on there are more rows (21) than the 18 columns, so the matrix is
        // singular whatever the input holds.
        problem.matrix[i * count + j] = sum;
      }
    }
  }
  problem.speeds.resize(count);
  for (float& value : problem.speeds) value = static_cast<float>(bytes.Short()) / 4096.0f;
  for (int32_t c = 0; c < problem.contacts; ++c) {
    problem.mu.push_back(static_cast<float>(bytes.Byte()) / 128.0f);
    const int8_t hx = static_cast<int8_t>(bytes.Byte());
    const int8_t hy = static_cast<int8_t>(bytes.Byte());
    problem.hints.push_back(static_cast<float>(hx) / 127.0f);
    problem.hints.push_back(static_cast<float>(hy) / 127.0f);
  }
  const uint8_t broken = bytes.Byte();
  // Only the bytes 250 to 255 break a row. With nine contacts, 250 % 27 = 7 clears the second link
  // of contact 2's first tangent.
  if (broken >= 250) problem.brokenRow = broken % n;
  // One axis per row, which covers the 3 * contact + axis that GetContactAxis indexes with.
  problem.axes.assign(count, Vector3{1.0f, 0.0f, 0.0f});
  problem.Solve();
  return 0;
}
