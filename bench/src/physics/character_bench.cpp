// 200 characters (40 lanes, 5 rows) walking the character course, 0.1 m
// a frame, one simulation step of 0.025 s a frame, over the whole course
// (400 frames: the step, the slope, the ledge and the wall):
//  - BM_SweepCharacters: the engine's sweep controller (Move, then the
//    world's step with each controller's ground probe and fall);
//  - BM_SimpleCharacters: the engine's ray controller, the same way;
//  - BM_BulletKinematicCharacters: Bullet's own kinematic character
//    controller with the same body capsule and step height, in the same
//    world (terrain, wall, broadphase and filter), walking the same lanes.
// The figures to read are sweep / Bullet and simple / sweep. (Bullet's
// controller sweeps its one capsule; ours sweeps the shorter sweep
// capsule of the same body.)

#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <memory>
#include <vector>

#include "src/physics/bullet_world.h"
#include "tools/physics_trace/course.h"

namespace zrn {
namespace {

constexpr int32_t kLanes = 40;
constexpr int32_t kRows = 5;
constexpr int64_t kCourseFrames = 400;

void WalkOurs(benchmark::State& state, bool ray) {
  course::Course walk(kLanes, kRows, ray);
  for (auto _ : state) walk.Frame();
  state.counters["characters"] = static_cast<double>(walk.CharacterCount());
}

void BM_SweepCharacters(benchmark::State& state) { WalkOurs(state, false); }
void BM_SimpleCharacters(benchmark::State& state) { WalkOurs(state, true); }

// Bullet's controllers walk by a direction per simulation step.
void BM_BulletKinematicCharacters(benchmark::State& state) {
  course::Course walk(kLanes, 0, false);
  btDiscreteDynamicsWorld& dynamics = static_cast<BulletWorld&>(walk.World()).Dynamics();
  btCapsuleShape capsule(course::kBodyRadius, course::kBodyCylinder);
  std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
  std::vector<std::unique_ptr<btKinematicCharacterController>> characters;
  const float half = course::kBodyCylinder * 0.5f + course::kBodyRadius;
  for (int32_t row = 0; row < kRows; ++row) {
    for (int32_t lane = 0; lane < kLanes; ++lane) {
      const Vector3 feet = course::CourseStart(lane, row);
      auto ghost = std::make_unique<btPairCachingGhostObject>();
      ghost->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), btVector3(feet.x, feet.y + half, feet.z)));
      ghost->setCollisionShape(&capsule);
      ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
      auto character = std::make_unique<btKinematicCharacterController>(ghost.get(), &capsule,
                                                                        course::kCharacterStep, btVector3(0, 1, 0));
      character->setGravity(dynamics.getGravity());
      character->setWalkDirection(btVector3(course::kWalkStep, 0, 0));
      dynamics.addCollisionObject(ghost.get(), btBroadphaseProxy::CharacterFilter,
                                  btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
      dynamics.addAction(character.get());
      ghosts.push_back(std::move(ghost));
      characters.push_back(std::move(character));
    }
  }
  for (auto _ : state) walk.World().Advance(course::kFrameTime);
  for (size_t i = 0; i < characters.size(); ++i) {
    dynamics.removeAction(characters[i].get());
    dynamics.removeCollisionObject(ghosts[i].get());
  }
  state.counters["characters"] = static_cast<double>(characters.size());
}

BENCHMARK(BM_SweepCharacters)->Iterations(kCourseFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimpleCharacters)->Iterations(kCourseFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletKinematicCharacters)->Iterations(kCourseFrames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zrn
