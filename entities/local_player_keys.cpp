/*
 * Answers with the installed keys or, while the pointer is null, the neutral ones; an installed
 * object stays its caller's and must outlive its installation.
 */
#include "entities/local_player_keys.h"

#include <atomic>

namespace local_player_keys {
namespace {

LocalPlayerKeys neutral;
std::atomic<LocalPlayerKeys*> installed{nullptr};

}  // namespace
}  // namespace local_player_keys

LocalPlayerKeys& CurrentLocalPlayerKeys() {
  LocalPlayerKeys* const keys = local_player_keys::installed.load();
  return keys != nullptr ? *keys : local_player_keys::neutral;
}

void InstallLocalPlayerKeys(LocalPlayerKeys* keys) { local_player_keys::installed.store(keys); }
