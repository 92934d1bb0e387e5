// Whether the player may respawn: not while the controlled entity's brain
// has no living unit, nor while the mission says a queued player is still
// running.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "entities/entity.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "bindings/scripting/session_natives.h"
#include "world/world.h"
#include "world/world_brains.h"

namespace game::respawn_check_test {
namespace {

// One brain, owned by one entity, with or without a living unit.
class OneBrain final : public WorldBrains {
 public:
  // Installs itself for its own lifetime and puts the previous brains back, so nothing global
  // points at it after the test.
  OneBrain() : previous_(InstallWorldBrains(this)) {}
  ~OneBrain() override { InstallWorldBrains(previous_); }
  AIBrain* OwnBrain(const Entity& entity) override { return &entity == owner ? brain : nullptr; }
  Entity* BrainPerson(const AIBrain& asked) override { return &asked == brain ? unit : nullptr; }

  const Entity* owner = nullptr;
  // A non-null address with no object behind it. It is compared here and must not be dereferenced.
  AIBrain* const brain = reinterpret_cast<AIBrain*>(uintptr_t{0x40});
  Entity* unit = nullptr;

 private:
  WorldBrains* previous_;
};

TEST(RespawnCheck, TheControlledEntitysBrainNeedsALivingUnitAndTheQueuedPlayerMustHaveStopped) {
  std::unique_ptr<World> world = std::make_unique<World>(nullptr, false);
  const Ref<Entity> person(new Entity(nullptr, nullptr, CreationRecord{}));
  const Ref<Entity> other(new Entity(nullptr, nullptr, CreationRecord{}));
  OneBrain brains;
  // Each row isolates one condition. In the fourth, the person owns the brain but BrainPerson
  // gives null, so respawning is refused; in the second, the same null unit is harmless because
  // OwnBrain finds no brain for the person. The last row repeats the second with the queued flag
  // set, so the flag alone turns the answer to false.
  const struct {
    const char* what;
    Entity* controlled;
    const Entity* brainOwner;
    Entity* unit;
    bool queuedRunning;
    bool expected;
  } cases[] = {
      {"nobody controlled", nullptr, person.Get(), nullptr, false, true},
      {"a controlled entity without a brain", person.Get(), other.Get(), nullptr, false, true},
      {"a brain with its unit alive", person.Get(), person.Get(), person.Get(), false, true},
      {"a brain whose unit is not alive yet", person.Get(), person.Get(), nullptr, false, false},
      {"a queued player still running", person.Get(), other.Get(), nullptr, true, false},
  };
  // All inputs are written anew for each row, the false flag included, so no row depends on the
  // one before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world->SetPlayerOn(c.controlled);
    brains.owner = c.brainOwner;
    brains.unit = c.unit;
    world->MissionNamespace()->VarSet("player_queued_isrunning", GameValue(c.queuedRunning), false);
    EXPECT_EQ(CanRespawnPlayer(), c.expected);
  }
  // The entities are declared after the world and so are released before it; the world must let go
  // of the controlled one first.
  world->SetPlayerOn(nullptr);
}

}  // namespace
}  // namespace game::respawn_check_test
