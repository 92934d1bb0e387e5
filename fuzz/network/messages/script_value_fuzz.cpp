// Reads one script value from arbitrary bytes, the first byte choosing
// whether the sender is remote and whether this is a server; a value that
// reads must write back and read again to the same value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "network/messages/script_value.h"

namespace script_value_fuzz {

namespace {

class FewObjects final : public ScriptValueObjects {
 public:
  bool IsWorldObject(const NetworkId& id) const override { return id.creator == 2 && id.id < 4; }
  bool IsTeamMember(const NetworkId& id) const override { return id.creator == 2 && id.id == 9; }
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(script_value_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const FewObjects objects;
  ScriptValueReadOptions options;
  options.objects = &objects;
  options.remoteSender = (data[0] & 1) != 0;
  options.onServer = (data[0] & 2) != 0;
  const uint8_t* position = data + 1;
  size_t remaining = size - 1;
  ScriptValue value;
  if (!ReadScriptValue(position, remaining, value, options)) {
    if (position != data + 1 || remaining != size - 1) std::abort();
    return 0;
  }
  if (remaining > size - 1) std::abort();
  std::vector<uint8_t> written;
  if (!WriteScriptValue(value, written)) return 0;
  ScriptValue again;
  if (!ReadScriptValueFromBuffer(again, written.data(), written.size(), options)) std::abort();
  if (!(again == value)) {
    // NaN scalars never compare equal; compare the bytes instead.
    std::vector<uint8_t> rewritten;
    if (!WriteScriptValue(again, rewritten) || rewritten != written) std::abort();
  }
  return 0;
}

}  // namespace script_value_fuzz
