#pragma once
// What the World's two periodic schedulers share: the players' persons,
// their positions reduced to cluster points, the walks over the lists, the
// corpse-removal test and the removal of an animal's registrations.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/math/vector3.h"

class EntitiesDistributed;
class World;
class Entity;

// The persons of the server's players, in player order; without a server
// the World's player person.
void CollectPlayers(const World& world, std::vector<Entity*>& players);
// A point per group of players standing within 15 m of one another: each
// position halves its way to the first point nearer than that, or becomes a
// point of its own. The order of the players decides.
void ClusterPlayerPositions(const std::vector<Entity*>& players, std::vector<Vector3>& points);
void ClusterPositions(const std::vector<Vector3>& positions, std::vector<Vector3>& points);
void CopyPoints(std::vector<Vector3>& destination, const std::vector<Vector3>& source);

// The per-entity decision of a scheduler: true when the entity is near a
// point.
using ProximityDecision = bool (*)(void* context, Entity& entity, const std::vector<Vector3>& points);
// The four lists in order; true at the first entity the decision accepts.
bool AnyNear(EntitiesDistributed& lists, ProximityDecision decide, void* context, const std::vector<Vector3>& points);
// The decision for every entity of the World's sleeping vehicles.
void VisitSleepingVehicles(const World& world, ProximityDecision decide, void* context,
                           const std::vector<Vector3>& points);

// The squared distance to the nearest point; the largest float without
// points.
float NearestSquaredDistance(const Vector3& position, const std::vector<Vector3>& points);
// A corpse goes once it has lain dead longer than the minimum age (game
// seconds) with no point nearer than 20 m; with no point at all, as soon
// as it is old enough.
bool IsCorpseRemovable(float ageSeconds, const Vector3& position, float minimumAgeSeconds,
                       const std::vector<Vector3>& points);

// The first registration of the animal with the callback leaves the list;
// a position of a walk over the list that lay after it moves back by one.
template <class Animal, class Callback>
bool RemoveRegistration(std::vector<std::pair<Animal*, Callback>>& registrations, int& position,
                        const Animal* animal, Callback callback) {
  for (size_t i = 0; i < registrations.size(); ++i) {
    if (registrations[i].first != animal || registrations[i].second != callback) continue;
    registrations.erase(registrations.begin() + static_cast<std::ptrdiff_t>(i));
    if (static_cast<int>(i) < position) --position;
    return true;
  }
  return false;
}
