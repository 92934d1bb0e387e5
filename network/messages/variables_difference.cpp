#include "network/messages/variables_difference.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "network/formats/network_message_error.h"
#include "core/strings/text_match.h"

namespace {

std::atomic<SynchronizedVariableListFinder> listFinder{nullptr};

// Values of this server's own messages: never archive-backed code.
ScriptValueReadOptions ServerOptions() {
  ScriptValueReadOptions options;
  options.onServer = true;
  return options;
}

}  // namespace

ScriptValue FindVariable(const NetworkVariables& variables, const std::string& name,
                         const ScriptValueReadOptions& options) {
  ScriptValue value;
  for (const NetworkVariable& entry : variables.variables) {
    if (!EqualsIgnoringAsciiCase(entry.name.CStr(), name)) continue;
    ReadScriptValueFromBuffer(value, entry.value.Data(), static_cast<size_t>(entry.value.Size()),
                              options);
    return value;
  }
  return value;
}

void InstallSynchronizedVariableListFinder(SynchronizedVariableListFinder finder) {
  listFinder.store(finder);
}

float VariablesDifference(const NetworkVariables& a, const NetworkVariables& b) {
  if (!(a.owner == b.owner)) return 0.0f;
  const SynchronizedVariableListFinder finder = listFinder.load();
  std::vector<SynchronizedVariableRecord> list;
  if (finder == nullptr || !finder(NetworkId(a.owner), list)) return 0.0f;
  const ScriptValueReadOptions options = ServerOptions();
  float sum = 0.0f;
  for (const SynchronizedVariableRecord& record : list) {
    const ScriptValue left = FindVariable(a, record.name, options);
    const ScriptValue right = FindVariable(b, record.name, options);
    if (left.IsNil() && right.IsNil()) continue;
    if (left.IsNil() || right.IsNil()) {
      sum += record.importance;
    } else if (left.kind == ScriptValueKind::Scalar && right.kind == ScriptValueKind::Scalar) {
      // Bit-identical values (NaN included) are equal; a difference that is
      // no number still counts as a change.
      if (std::memcmp(&left.scalar, &right.scalar, sizeof left.scalar) == 0) continue;
      const float difference = std::fabs(left.scalar - right.scalar);
      sum += (std::isfinite(difference) ? difference : 1.0f) * record.importance;
    } else if (!(left == right)) {
      sum += record.importance;
    }
  }
  return sum;
}

void EnableVariablesDifference() {
  InstallNetworkVariablesDifference(VariablesDifference);
}
