// Feeds arbitrary text through the funnels' fixed-size formatting buffers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "platform/debug_output.h"

namespace diagnostics_format_fuzz {

namespace {
// Installs this sink, which drops its text, then passes each input to three formatting calls while
// a local AppFrameFunctions is installed.
void Discard(std::string_view) {}
}  // namespace

extern "C" int VORN_FUZZ_ENTRY(diagnostics_format_fuzz, TestOneInput)(const uint8_t* data,
                                                                      size_t size) {
  static const bool quiet = (platform::SetDebugOutputSink(&Discard), SetLogsSilenced(false), true);
  (void)quiet;
  // The copy adds the terminating zero that %s needs; text after an embedded zero is not
  // formatted.
  const std::string text(reinterpret_cast<const char*>(data), size);
  AppFrameFunctions base;
  InstallFrameFunctions(&base);
  LogDebugF("%s", text.c_str());
  ShowEngineMessageF(1, "%s|%zu", text.c_str(), size);
  LstFThrottled(0.0f, "%s", text.c_str());
  // base dies on return, so its pointer must not stay installed.
  InstallFrameFunctions(nullptr);
  return 0;
}

}  // namespace diagnostics_format_fuzz
