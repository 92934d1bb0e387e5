#pragma once
// A rectangular grid of mass points hanging from its pole edge (column 0),
// moved by gravity, springs between neighbours, damping and the wind: the
// fabric of flags and wind socks. The parameters come from a class of
// "CfgCloth". The solver needs a near camera; without one (always so on a
// dedicated server) a step only lays the grid out flat at the carrier.

#include <cstdint>
#include <vector>

#include "config/param_entry_ptr.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"

struct ClothParams {
  // The grid is at least 2 x 2 (the spacing divides by the count less one)
  // and at most 64 x 64 nodes.
  static constexpr int32_t kMinPoints = 2;
  static constexpr int32_t kMaxPoints = 64;
  // The shortest step a class may ask for; a smaller one would never end.
  static constexpr float kMinStepSize = 0.001f;

  int32_t colPoints = kMinPoints;
  int32_t rowPoints = kMinPoints;
  float stepSize = 0.05f;
  float stretchCoef = 0.0f;
  float fricCoef = 0.0f;
  float windCoef = 0.0f;
  float gravCoef = 0.0f;
  // The fabric in model space: lower-left corner (the pole edge at x0) and
  // extent.
  float x0 = 0.0f;
  float y0 = 0.0f;
  float width = 0.5f;
  float height = 0.5f;

  // The seven keys of the class (each required); a count outside 2..64 or
  // a step below the shortest is brought inside with one report line.
  void Load(const ParamEntryPtr& clothClass);
  void SetBounds(float originX, float originY, float extentX, float extentY);
};

class ClothObject {
 public:
  struct Node {
    Vector3 position;
    Vector3 velocity;
    Vector3 normal;
  };
  // A squared length at or below this counts as none.
  static constexpr float kTinySquared = 1.0000001e-6f;
  // The inverse distance of two coincident nodes.
  static constexpr float kCoincidentInverse = 999.99994f;

  // The force of the spring from node to its neighbour at rest length
  // `rest` (the neighbour takes it with the other sign): the stretch,
  // clamped to 20 rest either way, along the link, plus the damping of the
  // velocity difference.
  static Vector3 SpringForce(const Node& node, const Node& neighbour, float rest, float weight,
                             const ClothParams& params);
  // The wind's push on the node: its velocity against the air, weighed by
  // how squarely the air meets the fabric.
  static Vector3 WindForce(const Vector3& wind, const Node& node, float windCoef);

  void Init(const ClothParams& params, const Matrix4& transform);
  // The grid flat at the transform, every node at the velocity.
  void Reset(const ClothParams& params, const Matrix4& transform, const Vector3& velocity);
  // One step; importance 1 simulates half of dt, 2 or more one step of the
  // parameters' size. Without a near camera the grid is only laid out.
  void Simulate(const ClothParams& params, const Matrix4& transform, const Vector3& velocity, float deltaT,
                const Vector3& wind, int32_t importance, bool cameraNear);
  void Release();

  // The node at fabric coordinates u, v in [0, 1], clamped into the grid.
  const Node& NodeAt(float u, float v) const;
  const Vector3& NormalAt(float u, float v) const { return NodeAt(u, v).normal; }

  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }
  Node& At(int32_t column, int32_t row) { return nodes_[static_cast<size_t>(column + columns_ * row)]; }
  const Node& At(int32_t column, int32_t row) const { return nodes_[static_cast<size_t>(column + columns_ * row)]; }
  const Matrix4& LastTransform() const { return lastTransform_; }
  const Vector3& LastVelocity() const { return lastVelocity_; }
  // The substeps the last step ran.
  int32_t LastSubsteps() const { return lastSubsteps_; }

 private:
  void LayOut(const ClothParams& params, const Matrix4& transform, const Vector3& velocity);
  void ConstrainRows(float spacingX, const Vector3& carrierVelocity);
  void AddSprings(const ClothParams& params, float spacingX, float spacingY);
  void AddWind(const ClothParams& params, const Vector3& wind);
  void UpdateNormals();

  std::vector<Node> nodes_;
  // One force per node, kept between steps so a step allocates nothing.
  std::vector<Vector3> forces_;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int32_t lastSubsteps_ = 0;
  Vector3 lastVelocity_{0.0f, 0.0f, 0.0f};
  Matrix4 lastTransform_{};
};
