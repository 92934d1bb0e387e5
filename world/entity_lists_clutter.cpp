/*
 * Asks each entity of a list how strongly it influences the ground clutter around the query's
 * centre, and passes the clutter cache a bend callback for each one that answers with a radius
 * above 0. The whole-set form runs the range form over the four precision lists in turn.
 */
#include "world/entity_lists_clutter.h"

#include "entities/entity.h"
#include "landscape/clutter_cache.h"
#include "world/entity_lists.h"

bool ApplyClutterInfluence(const EntityList& list, const ClutterInfluenceQuery& query, int first, int end) {
  // Both bounds are tested before each access because the list's index operator checks nothing:
  // with end 10 and a list that drops to 6 entries during the walk, the loop stops at index 6.
  for (int i = first; i < end && i < list.Size(); ++i) {
    Entity* const entity = list[i];
    if (entity == nullptr) continue;
    Vector3 point;
    const float radius = entity->GetClutterInfluence(query.centre, query.radius, point);
    // Not above 0, NaN included: no push.
    if (!(radius > 0.0f) || query.cache == nullptr) continue;
    const Entity& pusher = *entity;
    // The entity answers every instance it reaches; a push of zeros still
    // renews an unbent instance's time.
    const ClutterBendQuery bend = [&pusher](const GroundClutterInfo& instance, float& x, float& z, float& strength) {
      strength = pusher.GetClutterBend(x, z, instance.position, instance.radius);
      return true;
    };
    query.cache->Flatten(bend, point, radius, query.cellSize, query.now);
  }
  return false;
}

bool ApplyClutterInfluence(const EntitiesDistributed& set, const ClutterInfluenceQuery& query) {
  for (const int precision : {EntitiesDistributed::kVisibleNear, EntitiesDistributed::kVisibleFar,
                              EntitiesDistributed::kInvisibleNear, EntitiesDistributed::kInvisibleFar}) {
    const EntityList& list = set[precision];
    ApplyClutterInfluence(list, query, 0, list.Size());
  }
  return false;
}
