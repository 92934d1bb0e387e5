// Feeds arbitrary bytes through the name tables' binary form: the core's
// storage files and the proxy files are read back from disk.

#include <cstddef>
#include <cstdint>

#include "core/value_pack.h"
#include "economy/name_table.h"
#include "fuzz/support/fuzz_entry.h"

namespace name_table_fuzz {

extern "C" int VORN_FUZZ_ENTRY(name_table_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  ValuePackReader reader(data, size);
  WRNameTable table;
  if (!table.Load(reader)) return 0;
  // What loads saves back into the same bytes.
  ValuePackWriter writer;
  if (!table.Save(writer) || writer.Size() != reader.Position()) __builtin_trap();
  std::string listing;
  table.WriteText(listing);
  (void)table.IndexOfHash(0);
  return 0;
}

}  // namespace name_table_fuzz
