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

// The entry of the name ignoring ASCII case; the entry at `hint` is tried
// first, as both sets usually list the variables in the list's order.
const NetworkVariable* FindEntry(const NetworkVariables& variables, const std::string& name, int hint) {
  if (hint >= 0 && hint < variables.variables.Size() &&
      EqualsIgnoringAsciiCase(variables.variables[hint].name.CStr(), name)) {
    return &variables.variables[hint];
  }
  for (const NetworkVariable& entry : variables.variables) {
    if (EqualsIgnoringAsciiCase(entry.name.CStr(), name)) return &entry;
  }
  return nullptr;
}

bool SameBytes(const NetworkVariable& a, const NetworkVariable& b) {
  return a.value.Size() == b.value.Size() &&
         (a.value.Size() == 0 || std::memcmp(a.value.Data(), b.value.Data(), static_cast<size_t>(a.value.Size())) == 0);
}

ScriptValue ValueOf(const NetworkVariable* entry, const ScriptValueReadOptions& options) {
  ScriptValue value;
  if (entry != nullptr)
    ReadScriptValueFromBuffer(value, entry->value.Data(), static_cast<size_t>(entry->value.Size()), options);
  return value;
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
  for (size_t i = 0; i < list.size(); ++i) {
    const SynchronizedVariableRecord& record = list[i];
    const NetworkVariable* const leftEntry = FindEntry(a, record.name, static_cast<int>(i));
    const NetworkVariable* const rightEntry = FindEntry(b, record.name, static_cast<int>(i));
    // The same bytes are the same value: most variables do not change
    // between two updates, and need not be read.
    if (leftEntry != nullptr && rightEntry != nullptr && SameBytes(*leftEntry, *rightEntry)) continue;
    const ScriptValue left = ValueOf(leftEntry, options);
    const ScriptValue right = ValueOf(rightEntry, options);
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
