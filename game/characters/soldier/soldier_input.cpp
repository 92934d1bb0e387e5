#include "game/characters/soldier/soldier_input.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <utility>

#include "core/diagnostics.h"
#include "network/manager/network_input.h"

namespace soldier_input_impl {
namespace {

std::atomic<int64_t> gNonFiniteValues{0};

// The players and kinds already reported; a misbehaving client is named
// once per kind, not once per frame.
class NonFiniteReports {
 public:
  bool FirstFor(int32_t player, int32_t kind) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A bounded memory: past this many pairs nothing more is named, the
    // count still grows.
    if (reported_.size() >= kMaxReported) return false;
    return reported_.insert({player, kind}).second;
  }

 private:
  static constexpr size_t kMaxReported = 4096;
  std::mutex mutex_;
  std::set<std::pair<int32_t, int32_t>> reported_;
};

NonFiniteReports& Reports() {
  static NonFiniteReports reports;
  return reports;
}

}  // namespace
}  // namespace soldier_input_impl

float SoldierInput::NonFinite(ValueKind kind) const {
  soldier_input_impl::gNonFiniteValues.fetch_add(1, std::memory_order_relaxed);
  if (soldier_input_impl::Reports().FirstFor(player_, static_cast<int32_t>(kind))) {
    LstF("Player %d: a non-finite input %s value was read as 0", player_, kind == ValueKind::Axis ? "axis" : "action");
  }
  return 0.0f;
}

float SoldierInput::OutOfRange(float value, ValueKind kind, float lowest, float limit) const {
  if (!std::isfinite(value)) return NonFinite(kind);
  return std::clamp(value, lowest, limit);
}

int64_t SoldierInput::NonFiniteValues() {
  return soldier_input_impl::gNonFiniteValues.load(std::memory_order_relaxed);
}
