/*
 * Answers the agents' questions about the World: where entities are, what state they are in, who
 * is playing, what stands near a point or on a line, and the weather. Entities handed out by the
 * searches, and those described, are first put on a watch list if they are AI entities. When a
 * watched one is destroyed, its callback clears it from the lists here and then tells the agent
 * world, so raw pointers are dropped in time. The bodies of playing players are read from the
 * server at most once per network clock millisecond and shared by the queries that need them.
 */
#include "persistence/ai_gameplay/world_ai_perception.h"

#include <vector>

#include "ai/agent/ai_world.h"
#include "ai/ai_world.h"
#include "core/name_hash_crc.h"
#include "core/strings/c_string.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_type.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/characters/man/man.h"
#include "landscape/landscape.h"
#include "landscape/line_collision.h"
#include "landscape/object_list.h"
#include "landscape/object_list_ref.h"
#include "landscape/weather.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_object.h"
#include "objects/collision_buffer.h"
#include "objects/object_damage.h"
#include "world/environment_values.h"
#include "world/world.h"

namespace {

const EntityAI* AIPartOf(const ::Entity& entity) {
  return entity.IsEntityAI() ? static_cast<const EntityAI*>(&entity) : nullptr;
}

// The object as an AI entity the agents' target search takes, or null.
EntityAI* AgentRelevantEntityOf(Object& object) {
  // The kind must be checked before the cast, since the landscape's object lists also hold objects
  // that are no AI entities.
  if (!object.IsKindOf(NetworkObjectKind::EntityAI)) return nullptr;
  auto* const entity = static_cast<EntityAI*>(&object);
  return entity->MattersToAgents() ? entity : nullptr;
}

}  // namespace

// The landscape is asked for anew on each query instead of being stored, so a replaced or absent
// one is noticed.
WorldAIPerception::WorldAIPerception() : landscape_([] { return CurrentLandscape(); }) {}

WorldAIPerception::~WorldAIPerception() {
  // The callbacks hold this object's address, so each one still registered must go before the
  // object does.
  for (const EntityAI* entity : watched_) {
    const_cast<EntityAI*>(entity)->RemoveDestructionCallback(this, &WorldAIPerception::OnWatchedDestroyed);
  }
}

bool WorldAIPerception::IsWatched(const ::Entity& entity) const {
  const EntityAI* const ai = AIPartOf(entity);
  return ai != nullptr && watched_.contains(ai);
}

void WorldAIPerception::Watch(const ::Entity& entity) const {
  const EntityAI* const ai = AIPartOf(entity);
  // An insert that finds the entity already present ends here, so repeated calls register one
  // callback, which the destructor's single removal matches. Entities that are no AI entities are
  // passed over, having no destruction callback to register.
  if (ai == nullptr || !watched_.insert(ai).second) return;
  const_cast<EntityAI*>(ai)->AddDestructionCallback(const_cast<WorldAIPerception*>(this),
                                                    &WorldAIPerception::OnWatchedDestroyed);
}

void WorldAIPerception::OnWatchedDestroyed(void* context, EntityAI& entity) {
  auto* const senses = static_cast<WorldAIPerception*>(context);
  // Comes off the list first, so that the destructor never reaches for an entity that is gone.
  senses->watched_.erase(&entity);
  // The set tells cheaply whether the body is listed at all; only then is the vector searched.
  // Both must lose it together, as ReadPlayingBodies fills them as a pair.
  if (senses->playingBodies_.erase(&entity) > 0) std::erase(senses->playingBodyList_, &entity);
  if (zrn::AIWorld* const world = TheAiWorld().AgentWorld()) world->OnEntityDestroyed(entity);
}

Vector3 WorldAIPerception::Position(const ::Entity& entity) const { return entity.CurrentState().Position(); }

Vector3 WorldAIPerception::WorldPosition(const ::Entity& entity) const {
  return entity.GetWorldPosition(entity.CurrentState());
}

Vector3 WorldAIPerception::Velocity(const ::Entity& entity) const { return entity.GetWorldSpeed(); }

Vector3 WorldAIPerception::Direction(const ::Entity& entity) const { return entity.ScriptGetDirection(); }

bool WorldAIPerception::IsDead(const ::Entity& entity) const {
  const EntityAI* const ai = AIPartOf(entity);
  // An AI entity has its own notion of death; for the rest, being destroyed stands in for it.
  // Describe makes the same choice and must stay in step.
  return ai != nullptr ? ai->IsDead() : entity.IsDestroyed();
}

bool WorldAIPerception::IsMarkedDestroyed(const ::Entity& entity) const { return entity.IsDestroyedFlag(); }

bool WorldAIPerception::IsFree(const ::Entity& entity) const { return entity.IsHierarchyRoot(); }

bool WorldAIPerception::ServerRunning() const { return GetNetworkManager().Server() != nullptr; }

int32_t WorldAIPerception::AITeam(const ::Entity& entity) const {
  // A light AI character's team is its agent's, named by its template; its
  // type holds none. Without an agent it is of no team.
  if (const LightAI* const character = CastToLightAICharacter(&entity)) {
    return character->AIFaction();
  }
  const EntityAI* const ai = AIPartOf(entity);
  // -1 means no team, for entities without an AI type to name one.
  if (ai == nullptr || ai->GetAIType() == nullptr) return -1;
  return ai->GetAIType()->TeamIndex();
}

bool WorldAIPerception::IsPerson(const ::Entity& entity) const { return entity.IsSoldier(); }

bool WorldAIPerception::IsManOrCreature(const ::Entity& entity) const {
  return entity.IsKindOf(NetworkObjectKind::Man);
}

Vector3 WorldAIPerception::AimPosition(const ::Entity& entity) const {
  return entity.GetAimPoint(entity.CurrentState().Transform());
}

bool WorldAIPerception::IsFireplace(const ::Entity& entity) const {
  // Hashed once, on the first call, and kept for later ones.
  static const uint32_t kFireplaceType = CalcNameHash("Fireplace");
  const EntityType* const type = entity.GetEntityType();
  if (type == nullptr) return false;
  // A type class of that name, or any fire a person lights (a type of the
  // "fire" simulation, such as the sample's fire pit).
  return CalcNameHash(type->GetClassName().CStr()) == kFireplaceType ||
         StrICmp(type->GetSimulationName().CStr(), "fire") == 0;
}

bool WorldAIPerception::BodyHidden(const ::Entity& entity) const {
  if (!entity.IsKindOf(NetworkObjectKind::Man)) return false;
  return static_cast<const Man&>(entity).hideBodyWanted != 0.0f;
}

void WorldAIPerception::HideBody(::Entity& entity) const {
  if (EntityAI* const ai = entity.IsEntityAI() ? static_cast<EntityAI*>(&entity) : nullptr) ai->HideBody();
}

void WorldAIPerception::KillFarFromPlayers(::Entity& entity, float damage, ::Entity* source) const {
  // Other entities are left untouched. For an AI entity the damage is worked out into the result
  // first and then applied through the delayed path, which also carries the source. No distance to
  // players is tested here.
  if (!entity.IsEntityAI()) return;
  auto& ai = static_cast<EntityAI&>(entity);
  DoDamageResult result;
  ai.DoDamage(result, Vector3(), damage, 0.0f, nullptr, false);
  Object::ApplyDoDamageDelayed(ai, result, source, nullptr, HitContext{Vector3(), Ref<ObjectType>()});
}

bool WorldAIPerception::InVehicle(const ::Entity& entity) const {
  // A person at the root of its hierarchy is attached to nothing. Otherwise the topmost parent
  // decides, so a person attached through something in between still counts as being in the
  // vehicle.
  if (!entity.IsSoldier() || entity.IsHierarchyRoot()) return false;
  const ::Entity* const root = const_cast<::Entity&>(entity).HierarchyRoot();
  return root != nullptr && root != &entity && root->IsTransport();
}

void WorldAIPerception::ReadPlayingBodies() const {
  NetworkManager& manager = GetNetworkManager();
  const bool serving = manager.Server() != nullptr;
  const int64_t now = CurrentNetworkGameClock().NowMs();
  // Both the time and the serving state must match for the lists to be reused. Two queries at 5000
  // ms read the players once and one at 5001 reads them again; a server stopping within the same
  // millisecond also forces a new read, which leaves the lists empty.
  if (now == playingBodiesReadAtMs_ && serving == playingBodiesServed_) return;
  playingBodiesReadAtMs_ = now;
  playingBodiesServed_ = serving;
  playingBodyList_.clear();
  playingBodies_.clear();
  if (!serving) return;
  const NetworkManagerForwarding network = NetworkManagerForwarding::Of(manager);
  std::vector<IServerPlayerQueries::PlayerEntry> players;
  network.FillPlayerList(players, true);
  for (const IServerPlayerQueries::PlayerEntry& player : players) {
    if (player.person.IsNull()) continue;
    // A body that is gone or not yet made is skipped, and so is one that is
    // no AI entity: only those say when they go.
    auto* const body = dynamic_cast<::Entity*>(network.GetObject(player.person));
    if (body == nullptr || AIPartOf(*body) == nullptr) continue;
    // Must come along with storing the pointer: the callback is what removes a destroyed body
    // before the next read.
    Watch(*body);
    // The set answers membership and keeps a body listed twice from entering the vector twice; the
    // vector keeps the players' order for visits.
    if (playingBodies_.insert(body).second) playingBodyList_.push_back(body);
  }
}

bool WorldAIPerception::IsPlayingPlayerBody(const ::Entity& entity) const {
  // The cheap test comes first, so asking about other entities does not cause a read of the player
  // list.
  if (!entity.IsSoldier()) return false;
  ReadPlayingBodies();
  return playingBodies_.contains(&entity);
}

float WorldAIPerception::ContinuousNoiseAt(const ::Entity& entity, const Vector3& listener) const {
  const EntityAI* const ai = AIPartOf(entity);
  return ai != nullptr ? ai->NoiseAt(listener) : 0.0f;
}

bool WorldAIPerception::HasVisibilityBoosts(const ::Entity& entity) const {
  const EntityAI* const ai = AIPartOf(entity);
  return ai != nullptr && ai->VisibilityBoostCount() > 0;
}

float WorldAIPerception::VisibilityBoostSum(const ::Entity& entity) const {
  const EntityAI* const ai = AIPartOf(entity);
  return ai != nullptr ? ai->VisibilityBoostSum() : 0.0f;
}

bool WorldAIPerception::GeometrySphere(const ::Entity& entity, float& height, float& radius) const {
  // Zeroed before the checks, so a caller that ignores a false result still gets defined values.
  height = 0.0f;
  radius = 0.0f;
  const LODShape* const model = entity.GetShape();
  if (model == nullptr || model->geometryLevel < 0) return false;
  const Shape* const level = model->LevelShape(model->geometryLevel);
  if (level == nullptr) return false;
  const Vector3 extent = level->BoxMaximum() - level->BoxMinimum();
  height = extent.y;
  // Half the box's diagonal, so the sphere encloses the whole box: an extent of 2, 3, 6 has length
  // 7 and gives radius 3.5 with height 3.
  radius = 0.5f * extent.Size();
  return true;
}

zrn::AIEntityView WorldAIPerception::Describe(const ::Entity& entity) const {
  // Watched before it is described, so the agent world hears when an AI entity it knows from a
  // view goes away.
  Watch(entity);
  zrn::AIEntityView view;
  view.position = entity.CurrentState().Position();
  view.velocity = entity.GetWorldSpeed();
  view.free = entity.IsHierarchyRoot();
  view.person = IsPerson(entity);
  // The vehicle and player lookups run only for persons; for others both are false without walking
  // the hierarchy or reading players.
  view.inVehicle = view.person && InVehicle(entity);
  view.playingPlayer = view.person && IsPlayingPlayerBody(entity);
  const EntityAI* const ai = AIPartOf(entity);
  if (ai != nullptr) {
    view.dead = ai->IsDead();
    view.team = AITeam(entity);
    view.hasBoosts = ai->VisibilityBoostCount() > 0;
    view.boostSum = view.hasBoosts ? ai->VisibilityBoostSum() : 0.0f;
  } else {
    view.dead = entity.IsDestroyed();
  }
  return view;
}

void WorldAIPerception::ForEachPlayingBody(const std::function<bool(::Entity&)>& visit) const {
  ReadPlayingBodies();
  // By index: a body destroyed by a visit leaves the list.
  for (size_t i = 0; i < playingBodyList_.size(); ++i) {
    if (!visit(*playingBodyList_[i])) return;
  }
}

const std::vector<::Entity*>* WorldAIPerception::PlayingBodyList() const {
  ReadPlayingBodies();
  // Points at the member itself: a later read or the destruction of a body changes what the caller
  // sees, so it should not be held across updates.
  return &playingBodyList_;
}

::Entity* WorldAIPerception::LocalPlayerEntity() const {
  World* const world = GetWorld();
  ::Entity* const player = world != nullptr ? world->GetPlayerOn() : nullptr;
  if (player != nullptr) Watch(*player);
  return player;
}

void WorldAIPerception::ForEachAIEntityInRadius(const Vector3& centre, float radius,
                                                const std::function<bool(::Entity&)>& visit) const {
  Landscape* const landscape = landscape_();
  // Written as a negated comparison so that a NaN radius is turned away too, along with negative
  // ones; a non-finite centre would give no usable cell range.
  if (landscape == nullptr || !(radius >= 0.0f) || !centre.IsFinite()) return;
  // Cells divide the ground plane only, so height plays no part in choosing them; the distance
  // test below is in three dimensions.
  const Vector3 reach(radius, 0.0f, radius);
  const auto [x0, z0] = landscape->ObjectCellOf(centre - reach);
  const auto [x1, z1] = landscape->ObjectCellOf(centre + reach);
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      // Only the cells already filed: moving entities are in them whether
      // the world file's objects of the cell are read or not, and a search
      // for targets must not make the Landscape read any.
      const ObjectListRef list = landscape->UseObjects(x, z, 2);
      if (list.IsNull()) continue;
      for (size_t i = 0; i < list->Size(); ++i) {
        EntityAI* const entity = AgentRelevantEntityOf(*list->At(i));
        if (entity == nullptr) continue;
        // The entity's own radius widens the search, so touching the range is what counts: with
        // radius 10 and an entity of radius 2 the limit is 12, compared as 144 to spare a square
        // root. Exactly 12 away is already outside.
        const float sphere = entity->GetRadius() + radius;
        if ((entity->CurrentState().Position() - centre).SquaredSize() >= sphere * sphere) continue;
        Watch(*entity);
        // False from the visitor ends the whole search, not just this cell.
        if (!visit(*entity)) return;
      }
    }
  }
}

void WorldAIPerception::ObjectsOnLine(const Vector3& from, const Vector3& to, float radius, const ::Entity* ignored,
                                      const ::Entity* alsoIgnored, ::CollisionBuffer& hits) const {
  const Landscape* const landscape = landscape_();
  // The caller's buffer stays as it was without a landscape. Otherwise hits are tested against the
  // view geometry, with the two given entities filtered out.
  if (landscape == nullptr) return;
  const Landscape::FilterIgnoreTwo filter(ignored, alsoIgnored);
  landscape->ObjectCollisionLine(0.0f, hits, filter, from, to, radius, IntersectionLevel::View,
                                 IntersectionLevel::None, 0);
}

float WorldAIPerception::TerrainHeight(float x, float z) const {
  const Landscape* const landscape = landscape_();
  return landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f;
}

float WorldAIPerception::SeaAt(const Vector3& position) const {
  // The sea value is asked for only while a landscape exists; without one the level is 0, like the
  // terrain height.
  return landscape_() != nullptr ? EnvValueSea(position) : 0.0f;
}

float WorldAIPerception::Rain() const {
  const Landscape* const landscape = landscape_();
  return landscape != nullptr ? landscape->GetWeather().Rain() : 0.0f;
}

float WorldAIPerception::Fog() const {
  const Landscape* const landscape = landscape_();
  return landscape != nullptr ? landscape->GetWeather().Fog() : 0.0f;
}

// Comes from the environment sources instead of the landscape, so it needs no check for one.
float WorldAIPerception::Night() const { return TheEnvironmentSources().Night(); }
