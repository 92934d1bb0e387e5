/*
 * Holds one process-wide function pointer through which character types get their melee
 * parameters. A read loads it once into a local, so a reader swapped by another thread cannot turn
 * null between the test and the call.
 */
#include "game/characters/man/melee_pars_link.h"

#include <atomic>

#include "core/diagnostics.h"

namespace melee_pars_link {
namespace {

std::atomic<MeleeParsReader> gReader{nullptr};
std::atomic<bool> gAbsenceReported{false};

}  // namespace
}  // namespace melee_pars_link

Ref<CharacterMeleePars> ReadCharacterMeleePars(const ParamEntry& meleeClass) {
  const MeleeParsReader reader = melee_pars_link::gReader.load(std::memory_order_acquire);
  if (reader != nullptr) return reader(meleeClass);
  // exchange returns the old flag, so among several threads just one logs.
  if (!melee_pars_link::gAbsenceReported.exchange(true)) {
    LstF("Character melee parameters: no reader is present; types keep none");
  }
  return Ref<CharacterMeleePars>();
}

MeleeParsReader InstallMeleeParsReader(MeleeParsReader reader) {
  return melee_pars_link::gReader.exchange(reader, std::memory_order_acq_rel);
}
