/*
 * Finds which missile model, if any, a vehicle shows at one proxy. Magazines are offered one after
 * another to a single lookup, which adds up their counts per first proxy, so the order of the walk
 * decides which part of a run belongs to which magazine.
 */
#include "vehicles/transport/magazine_proxies.h"

#include "entities/turret_context.h"
#include "vehicles/transport/transport.h"

std::optional<int32_t> MagazineProxyRanges::Add(const MissileMagazineFacts& magazine) {
  if (!magazine.guidedMissile || magazine.firstProxy < 0) return std::nullopt;
  const auto [run, added] = runs_.try_emplace(magazine.firstProxy, Run{magazine.typeCount, magazine.firstProxy});
  // Magazines with the same first proxy share a run: two of 4 rounds return 4, then 8.
  if (!added) run->second.count += magazine.typeCount;
  return run->second.count;
}

bool MissileProxyLookup::Offer(const MissileMagazineFacts& magazine, bool gunnersMagazine) {
  if (answered_) return true;
  // Joins the run before the index is tested, so a magazine that does not answer still shifts the
  // part of the next one.
  const std::optional<int32_t> total = ranges_.Add(magazine);
  if (!total) return false;
  const int32_t start = magazine.firstProxy;
  if (index_ > start + *total || (gunnersMagazine && index_ < start)) return false;
  // The rounds fired leave the last proxies of the magazine's part empty.
  if (*total + magazine.loaded + start - magazine.typeCount < index_) {
    answered_ = true;
    return true;
  }
  if (magazine.proxyShape == nullptr) return false;
  shown_ = magazine.proxyShape;
  answered_ = true;
  return true;
}

const LODShape* Transport::GetMagazineProxyShape(int32_t index) {
  MissileProxyLookup lookup(index);
  const WeaponItems& items = CurrentWeaponItems();
  const auto offer = [&](EntityAI& magazine, bool gunners) {
    const std::optional<MissileMagazineFacts> facts = items.MissileMagazineOf(magazine);
    return facts && lookup.Offer(*facts, gunners);
  };
  TurretContext gunner;
  if (FindPrimaryGunnerTurret(gunner) && gunner.turret != nullptr && gunner.weapons != nullptr) {
    gunner.weapons->ForEachMagazine([&](EntityAI& magazine) { return offer(magazine, true); });
  }
  // Tests Answered, not Shown: a fired round answers with null, and the vehicle's own magazines
  // must not fill that proxy.
  if (!lookup.Answered()) weaponsState_.ForEachMagazine([&](EntityAI& magazine) { return offer(magazine, false); });
  return lookup.Shown();
}
