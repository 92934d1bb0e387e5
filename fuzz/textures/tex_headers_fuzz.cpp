// Arbitrary bytes as a "texHeaders.bin" file merged into a header cache
// with a prefix, then every entry it kept written out and read back: a
// damaged file may keep the entries before the damage, never crash or
// allocate beyond what the file can hold, and what was kept must write and
// read back to the same bytes, each entry found by its name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "textures/texture_header_manager.h"

namespace tex_headers_fuzz {

std::string Written(const TextureHeaderManager& manager) {
  QOStrStream out;
  SerializeBinStream stream(out);
  manager.Write(stream);
  return std::string(out.GetData(), out.GetTotal());
}

}  // namespace tex_headers_fuzz

extern "C" int VORN_FUZZ_ENTRY(tex_headers_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace tex_headers_fuzz;
  static const ReportLinesWhileSilenced silenced;
  TextureHeaderManager manager;
  QIStrStream in(data, static_cast<int32_t>(size));
  SerializeBinStream stream(in);
  manager.Add(stream, (size & 1) != 0, "fuzz\\data\\");
  // Every entry kept is what a look-up of its name answers.
  manager.ForEach([&manager](const TextureHeader& entry) {
    if (manager.Find(entry.name.CStr()) != &entry) std::abort();
  });
  const std::string first = Written(manager);
  TextureHeaderManager again;
  QIStrStream back(first.data(), static_cast<int32_t>(first.size()));
  SerializeBinStream reread(back);
  again.Add(reread, false, "");
  if (reread.GetError() != LSOK || again.Count() != manager.Count() || Written(again) != first)
    std::abort();
  return 0;
}
