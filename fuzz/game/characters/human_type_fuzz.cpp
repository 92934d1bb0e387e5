// Arbitrary configuration text through the real parser; every class at
// the root is read as a human type's class: the graph binding, the item
// table, the command tunings and the bone attachments. Nothing may crash
// or read out of bounds, the tables stay within their caps, and every
// indexed class finds its first entry.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/param_file.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/characters/human/human_type.h"
#include "src/system/engine_log.h"

namespace human_type_fuzz {
namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

void QuietLog(uint32_t, uint32_t, const char*) {}

void Check(const HumanTypeConfig& config) {
  const HumanItemBehaviourTable& items = config.Items();
  Require(items.Entries().size() <= HumanItemBehaviourTable::kMaxEntries);
  Require(config.Attachments().size() <= static_cast<size_t>(HumanTypeConfig::kMaxArrayItems));
  for (size_t i = 0; i < items.Entries().size(); ++i) {
    const HumanItemBehaviourEntry* const found = items.FindClass(items.Entries()[i].itemClass);
    Require(found != nullptr && found <= &items.Entries()[i]);
    Require(found->itemClass == items.Entries()[i].itemClass);
  }
  // No resource manager serves the fuzzer, so no graph ever loads.
  if (config.AgentType() != nullptr) Require(!config.AgentType()->CanMakeAgents());
}

}  // namespace
}  // namespace human_type_fuzz

extern "C" int VORN_FUZZ_ENTRY(human_type_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace human_type_fuzz;
  zrn::SetEngineLogSink(&QuietLog);
  ParamFile file;
  if (!entity_types_fuzz::ParseInput(file, data, size)) return 0;
  for (int i = 0; i < file.GetEntryCount() && i < 64; ++i) {
    const ParamEntryPtr cls = file.GetEntryByIndex(i);
    if (!cls || !cls->IsClass()) continue;
    HumanTypeConfig config;
    config.Read(*cls);
    Check(config);
  }
  return 0;
}
