// Feeds arbitrary bytes through the core file's content: the three name
// tables and the class records with their parent and child indices. What
// loads is one tree: walking it from the root ends, and what loads saves.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/value_pack.h"
#include "economy/base_core_files.h"
#include "economy/economy_class.h"
#include "economy/name_table.h"
#include "fuzz/support/fuzz_entry.h"

namespace core_file_fuzz {

extern "C" int VORN_FUZZ_ENTRY(core_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  ValuePackReader reader(data, size);
  WRNameTable categories;
  WRNameTable tags;
  WRNameTable classNames;
  std::vector<std::unique_ptr<WRClass>> loaded;
  if (ReadCoreContent(reader, categories, tags, classNames, loaded) != nullptr) return 0;
  WRClass& root = *loaded.front();
  (void)root.FindByName("x");
  (void)root.FindByHash(0);
  for (const std::unique_ptr<WRClass>& record : loaded) {
    (void)record->GetCargoGroups();
    (void)record->HasAttachmentGroups();
    ValuePackWriter writer;
    (void)record->Save(writer);
  }
  return 0;
}

}  // namespace core_file_fuzz
