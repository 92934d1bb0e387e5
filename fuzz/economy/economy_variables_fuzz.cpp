// Feeds arbitrary streams through the economy variables' reader: the back
// end's initial data and the offline globals come from outside.

#include <cstddef>
#include <cstdint>

#include "core/value_pack.h"
#include "economy/economy_variables.h"
#include "fuzz/support/fuzz_entry.h"

namespace economy_variables_fuzz {

extern "C" int VORN_FUZZ_ENTRY(economy_variables_fuzz, TestOneInput)(const uint8_t* data,
                                                                     size_t size) {
  ValuePackReader reader(data, size);
  EconomyVariables table;
  (void)table.Read(reader);
  (void)table.GetInt("QueueTimeSameServer", 0);
  table.Destroy();
  return 0;
}

}  // namespace economy_variables_fuzz
