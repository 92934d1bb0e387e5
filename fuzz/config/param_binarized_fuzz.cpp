// Reads arbitrary bytes as a binarized configuration file. Whatever loads
// must save as a file that loads again; from then on saving and loading
// must not change a byte. (A file of an older version may link a base
// differently once written in the newer layout, where a class is among its
// parent's members before its body is read.)

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_file.h"
#include "fuzz/support/fuzz_entry.h"

namespace param_binarized_fuzz {

namespace {

LSError Load(ParamFile& file, const char* data, size_t size) {
  QIStrStream in(data, static_cast<int32_t>(size));
  return file.LoadBinStream(in);
}

std::string Save(ParamFile& file) {
  QOStrStream out;
  if (!file.SaveBinStream(out)) std::abort();
  return std::string(out.GetData(), static_cast<size_t>(out.GetTotal()));
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(param_binarized_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  if (size > (1u << 20)) return 0;
  ParamFile file("fuzz.bin");
  if (Load(file, reinterpret_cast<const char*>(data), size) != LSOK) return 0;

  const std::string first = Save(file);
  ParamFile second("fuzz.bin");
  if (Load(second, first.data(), first.size()) != LSOK) std::abort();
  const std::string written = Save(second);
  if (written != first) {
    // Only an older layout may settle on its second pass.
    const uint8_t version = data[4] != 0 ? data[4] : data[8];
    if (version >= 7) std::abort();
    ParamFile third("fuzz.bin");
    if (Load(third, written.data(), written.size()) != LSOK) std::abort();
    if (Save(third) != written) std::abort();
  }
  return 0;
}

}  // namespace param_binarized_fuzz
