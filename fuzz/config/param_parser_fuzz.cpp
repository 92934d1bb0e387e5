// Parses arbitrary text as preprocessed configuration. Whatever parses must
// write back as text that parses again and then writes the same text, and
// merge into another tree that outlives it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "config/param_update.h"

namespace {

LSError Parse(ParamFile& file, const char* data, size_t size) {
  auto memory = std::make_unique<QIStrStream>(data, static_cast<int32_t>(size));
  QIPreprocessedStream in(std::move(memory));
  return file.ParseStream(in);
}

std::string Write(const ParamFile& file) {
  QOStrStream out;
  file.SaveText(out, 0, "\r\n");
  return std::string(out.GetData(), static_cast<size_t>(out.GetTotal()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  ParamFile file("fuzz.cpp");
  if (Parse(file, reinterpret_cast<const char*>(data), size) != LSOK) return 0;

  // Floats may settle on their eight-digit text only after one more pass.
  const std::string first = Write(file);
  ParamFile second("fuzz.cpp");
  if (Parse(second, first.data(), first.size()) != LSOK) std::abort();
  const std::string written = Write(second);
  ParamFile third("fuzz.cpp");
  if (Parse(third, written.data(), written.size()) != LSOK) std::abort();
  if (Write(third) != written) std::abort();

  // Merged into another tree as an addon is, the parsed members and shared
  // array items stay sound after the file they came from is gone.
  auto addon = std::make_unique<ParamFile>("addon.cpp");
  if (Parse(*addon, reinterpret_cast<const char*>(data), size) != LSOK) std::abort();
  MergeAddonConfig(third, *addon);
  addon.reset();
  Write(third);
  return 0;
}
