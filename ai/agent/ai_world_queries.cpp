/*
 * Gathers entities and agents near a point for the AI, and tests lines between two points. The
 * player searches ask the perception for playing bodies while a server runs, and for the one local
 * player otherwise. Candidate gathering fills a fixed list with players first, so they cannot be
 * crowded out by the AI entities that follow. The agent grid answers from the places stored at its
 * last rebuild, so a rebuild has to come before the queries of a time step.
 */
#include "ai/agent/ai_world_queries.h"

#include <cmath>
#include <limits>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_perception.h"
#include "objects/collision_buffer.h"

namespace zrn {
namespace ai_world_queries {

bool WithinRadius(const Vector3& a, const Vector3& b, float radius) {
  return (a - b).SquaredSize() < radius * radius;
}

::Entity* NearestBody(const AIPerception& perception, const Vector3& point, float radius, bool worldPlace,
                      bool livingOnly) {
  ::Entity* best = nullptr;
  // The squared radius is the first distance to beat, so one comparison covers both range and
  // nearness. With radius 10 and bodies at 6 and 8, the limit falls from 100 to 36 and the second
  // body's 64 is refused. On a tie the earlier body stays.
  float bestSquared = radius * radius;
  const auto consider = [&](::Entity& body) {
    if (livingOnly && perception.IsMarkedDestroyed(body)) return;
    const Vector3 place = worldPlace ? perception.WorldPosition(body) : perception.Position(body);
    const float squared = (place - point).SquaredSize();
    if (squared < bestSquared) {
      bestSquared = squared;
      best = &body;
    }
  };
  if (perception.ServerRunning()) {
    perception.ForEachPlayingBody([&](::Entity& body) {
      consider(body);
      return true;
    });
  } else if (::Entity* local = perception.LocalPlayerEntity(); local != nullptr) {
    consider(*local);
  }
  return best;
}

}  // namespace ai_world_queries

void CollectTargetCandidates(const AIPerception& perception, const Vector3& centre, float radius,
                             AICandidateList& candidates) {
  using ai_world_queries::WithinRadius;
  if (perception.ServerRunning()) {
    if (const std::vector<::Entity*>* const bodies = perception.PlayingBodyList(); bodies != nullptr) {
      const float squared = radius * radius;
      for (::Entity* const body : *bodies) {
        // This test must come before AddWhen, which writes its slot before it looks at the
        // condition. With 128 entries held, that write would land past the array.
        if (candidates.Full()) break;
        candidates.AddWhen(*body, (perception.Position(*body) - centre).SquaredSize() < squared);
      }
    } else {
      // One pointer captured: the visitor is held inside the function
      // object, not allocated, and every visit reads the search from one
      // place.
      struct Search {
        const AIPerception& perception;
        Vector3 centre;
        float squared;
        AICandidateList& candidates;
      } search{perception, centre, radius * radius, candidates};
      perception.ForEachPlayingBody([&search](::Entity& body) {
        if (search.candidates.Full()) return false;
        search.candidates.AddWhen(body,
                                  (search.perception.Position(body) - search.centre).SquaredSize() < search.squared);
        return true;
      });
    }
  } else if (::Entity* local = perception.LocalPlayerEntity(); local != nullptr) {
    if (!candidates.Full() && WithinRadius(perception.Position(*local), centre, radius)) candidates.Add(*local);
  }
  if (candidates.Full()) return;
  perception.ForEachAIEntityInRadius(centre, radius, [&](::Entity& entity) { return candidates.Add(entity); });
}

::Entity* NearestLivingPlayer(const AIPerception& perception, const Vector3& point, float radius) {
  return ai_world_queries::NearestBody(perception, point, radius, false, true);
}

::Entity* NearestPlayer(const AIPerception& perception, const Vector3& point, float radius) {
  return ai_world_queries::NearestBody(perception, point, radius, true, false);
}

// The request carries both question and answer. The hit position is written only when blocked, so
// a reused request otherwise keeps its old one.
void LineOfSight(const AIPerception& perception, AILineOfSightRequest& request) {
  CollisionBuffer hits;
  perception.ObjectsOnLine(request.start, request.end, 0.01f, request.ignoreA, request.ignoreB, hits);
  request.blocked = !hits.Empty();
  if (request.blocked) request.hitPosition = hits[0].position;
}

// Rounds down rather than toward zero, so -10 falls in cell -1 and 10 in cell 0. The limits keep
// the cast within int32_t and leave room for the query loops to step past their last cell. The
// negated comparisons also send NaN to the lowest cell.
int32_t AIAgentGrid::CellOf(float coordinate) {
  const float cell = std::floor(coordinate / kCellSize);
  constexpr float kLimit = static_cast<float>(std::numeric_limits<int32_t>::max() / 2);
  if (!(cell > -kLimit)) return static_cast<int32_t>(-kLimit);
  if (!(cell < kLimit)) return static_cast<int32_t>(kLimit);
  return static_cast<int32_t>(cell);
}

// Empties the cells but keeps them in the map, so their storage is reused. Agents are held as
// unowned pointers.
void AIAgentGrid::Rebuild(const std::vector<AIAgent*>& agents) {
  for (auto& cell : cells_) cell.second.clear();
  for (AIAgent* agent : agents) {
    const Vector3 position = agent->GetPosition();
    cells_[KeyOf(CellOf(position.x), CellOf(position.z))].push_back({agent, position});
  }
}

// Appends to the output without clearing it. For centre x 120 and radius 30, the span 90 to 150
// visits cells 1 to 3. Cells ignore height, so the distance test on each stored place decides.
void AIAgentGrid::AgentsInRadius(const Vector3& centre, float radius, std::vector<AIAgent*>& out) const {
  if (!(radius > 0.0f) || !centre.IsFinite()) return;
  const int32_t x0 = CellOf(centre.x - radius);
  const int32_t x1 = CellOf(centre.x + radius);
  const int32_t z0 = CellOf(centre.z - radius);
  const int32_t z1 = CellOf(centre.z + radius);
  const float squared = radius * radius;
  for (int32_t ix = x0; ix <= x1; ++ix) {
    for (int32_t iz = z0; iz <= z1; ++iz) {
      const auto cell = cells_.find(KeyOf(ix, iz));
      if (cell == cells_.end()) continue;
      for (const Filed& filed : cell->second) {
        if ((filed.position - centre).SquaredSize() < squared) out.push_back(filed.agent);
      }
    }
  }
}

}  // namespace zrn
