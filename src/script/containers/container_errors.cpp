/*
 * Passes container errors on to the VMError of the current script context.
 */
#include "src/script/containers/container_errors.h"

#include "src/script/vm/script_context.h"

namespace zrn {

void ReportContainerError(const char* message) {
  if (ScriptContext* context = ScriptContext::Current()) context->VMError(message);
}

}  // namespace zrn
