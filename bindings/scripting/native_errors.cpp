/*
 * Builds an error text that starts with the native's name and raises it on the current script
 * context; without a current context the text is dropped.
 */
#include "bindings/scripting/native_errors.h"

#include "src/script/vm/script_context.h"

namespace game {

void NativeIndexError(const char* native, int32_t index, int32_t count) {
  char message[256];
  // Index 7 with a count of 4 reads "index 7 outside 0 to 3".
  if (count > 0) {
    zrn::FormatString256(message, "%s: index %d outside 0 to %d", native, index, count - 1);
  } else {
    zrn::FormatString256(message, "%s: index %d, nothing to index", native, index);
  }
  if (zrn::ScriptContext* const context = zrn::ScriptContext::Current()) context->VMError(message);
}

void NativeError(const char* native, const char* text) {
  char message[256];
  zrn::FormatString256(message, "%s: %s", native, text);
  if (zrn::ScriptContext* const context = zrn::ScriptContext::Current()) context->VMError(message);
}

}  // namespace game
