/*
 * Keeps the explosion finder in an atomic function pointer that callers reach through one query.
 */
#include "objects/explosion.h"

#include <atomic>

namespace explosion_seam {
namespace {

IExplosion* FindNoExplosion(Object&) { return nullptr; }
std::atomic<AttachedExplosionFinder> gFinder{&FindNoExplosion};

}  // namespace
}  // namespace explosion_seam

IExplosion* QueryAttachedExplosion(Object& object) { return explosion_seam::gFinder.load()(object); }

AttachedExplosionFinder InstallAttachedExplosionFinder(AttachedExplosionFinder finder) {
  // Null is replaced before the exchange, so the query can call the pointer without a test.
  return explosion_seam::gFinder.exchange(finder != nullptr ? finder : &explosion_seam::FindNoExplosion);
}
