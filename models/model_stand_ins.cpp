/*
 * Remembers reported steps in a locked set, so each is logged once until the set is cleared.
 */
#include "models/model_stand_ins.h"

#include <mutex>
#include <set>
#include <string>

#include "core/diagnostics.h"

namespace {

std::mutex gModelStandInLock;

std::set<std::string>& ReportedModelStandIns() {
  static std::set<std::string> reported;
  return reported;
}

}  // namespace

void ReportModelStandIn(const char* step) {
  {
    std::lock_guard guard(gModelStandInLock);
    if (!ReportedModelStandIns().insert(step).second) return;
  }
  // Runs after the lock is released, so slow logging holds up no other report.
  LstF("%s: nothing behind this step yet", step);
}

void ForgetReportedModelStandIns() {
  std::lock_guard guard(gModelStandInLock);
  ReportedModelStandIns().clear();
}
