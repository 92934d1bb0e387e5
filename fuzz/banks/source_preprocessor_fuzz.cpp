// Any text through the source preprocessor: it must end with success or an
// error, never crash, hang or read outside its buffers, and macro expansion
// must stay within the limits it was given.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "banks/preprocessor/string_preprocessor.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"

namespace source_preprocessor_fuzz {

extern "C" int VORN_FUZZ_ENTRY(source_preprocessor_fuzz, TestOneInput)(const uint8_t* data,
                                                                       size_t size) {
  static const bool silenced = (SetLogsSilenced(true), true);
  (void)silenced;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  StringPreprocessor preprocessor(text);
  PreprocLimits limits;
  limits.expansionBytes = uint64_t{1} << 20;
  limits.expansionAllowance = 64 << 10;
  limits.expansionPerInputByte = 64;
  preprocessor.SetLimits(limits);
  QOStrStream output;
  const bool ok = preprocessor.Process(output, "fuzz.cpp");
  if (ok != (preprocessor.Error() == kPreprocOk)) std::abort();
  // What is not expansion is at most the input again plus the line ends of
  // joined lines, written once each.
  if (output.GetTotal() > 2 * size + limits.expansionBytes + 16) std::abort();
  return 0;
}

}  // namespace source_preprocessor_fuzz
