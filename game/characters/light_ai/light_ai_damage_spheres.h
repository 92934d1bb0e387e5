#pragma once
// The damage spheres a light AI character's animation opens during a bite
// or a swing: each lives until its time runs out or it reaches a target.

#include <cstddef>
#include <cstdint>
#include <vector>

struct LightAIDamageSphere {
  // A bone of the type's mesh object.
  int32_t pointIndex = -1;
  // Metres.
  float radius = 0.0f;
  float remainingSeconds = 0.0f;
};

class LightAIDamageSpheres {
 public:
  void Add(const LightAIDamageSphere& sphere) { spheres_.push_back(sphere); }

  // Ages every sphere by deltaT and asks reaches(sphere) whether it found
  // (and dealt with) a target; a sphere that did, or whose time is up,
  // goes. The last sphere takes a removed one's place and is examined in
  // turn, so every sphere is aged once a step.
  template <class Reaches>
  void Update(float deltaT, Reaches&& reaches) {
    size_t index = 0;
    while (index < spheres_.size()) {
      spheres_[index].remainingSeconds -= deltaT;
      // A copy: the call may open further spheres.
      const LightAIDamageSphere sphere = spheres_[index];
      const bool consumed = reaches(sphere);
      if (consumed || !(sphere.remainingSeconds > 0.0f)) {
        spheres_[index] = spheres_.back();
        spheres_.pop_back();
      } else {
        ++index;
      }
    }
  }

  const std::vector<LightAIDamageSphere>& Spheres() const { return spheres_; }
  void Clear() { spheres_.clear(); }

 private:
  std::vector<LightAIDamageSphere> spheres_;
};
