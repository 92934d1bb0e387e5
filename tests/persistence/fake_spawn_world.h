/*
 * Answers questions about ground, sea and nearby objects from plain data that a test sets up.
 * Heights come from a function given at construction, objects from a public vector that Place
 * fills. Both queries walk that vector and hand their matches to the caller's list through Record,
 * choosing by an object's centre alone, whatever its half size.
 */
#pragma once
// A heightfield and an object list standing for the world around spawn
// points, with a count of the object queries asked.

#include <functional>
#include <utility>
#include <vector>

#include "persistence/player_spawn_world.h"

class FakeSpawnWorld final : public IPlayerSpawnWorld {
 public:
  using Heights = std::function<float(float x, float z)>;

  // By default the ground is flat at 10, above the default sea level of 0.
  explicit FakeSpawnWorld(Heights heights = [](float, float) { return 10.0f; })
      : heights_(std::move(heights)) {}

  float SurfaceY(float x, float z) const override { return heights_(x, z); }
  float SeaLevel() const override { return seaLevel; }
  void CollectInBox(float minX, float minZ, float maxX, float maxZ,
                    NearObj& found) const override {
    ++boxQueries;
    for (const Object& object : objects) {
      const Vector3& p = object.position;
      if (p.x >= minX && p.x <= maxX && p.z >= minZ && p.z <= maxZ) Record(object, found);
    }
  }
  void CollectInSphere(const Vector3& centre, float radius, NearObj& found) const override {
    ++sphereQueries;
    for (const Object& object : objects) {
      // Height is left out, so the sphere acts as an upright cylinder of unlimited height.
      const float dx = object.position.x - centre.x;
      const float dz = object.position.z - centre.z;
      if (dx * dx + dz * dz <= radius * radius) Record(object, found);
    }
  }

  // An object of that kind whose box reaches half the size each way.
  void Place(SpawnObjectKind kind, const Vector3& position, float halfSize) {
    objects.push_back(Object{kind, position, halfSize});
  }

  struct Object {
    SpawnObjectKind kind;
    Vector3 position;
    float halfSize;
  };
  std::vector<Object> objects;
  float seaLevel = 0.0f;
  mutable int boxQueries = 0;
  mutable int sphereQueries = 0;

 private:
  static void Record(const Object& object, NearObj& found) {
    // A half size of 2 at (5, 0, 5) gives a box from (3, -2, 3) to (7, 2, 7).
    const Vector3 half{object.halfSize, object.halfSize, object.halfSize};
    found.Add(object.kind, object.position, object.position - half, object.position + half);
  }
  Heights heights_;
};
