#pragma once
// The vertices one software draw of a level works on: camera-space
// positions, transformed-and-lit screen vertices and clip flags, the level's
// own vertices first and the vertices cuts create after them. Indices stay
// 16-bit like a face's, so the table refuses vertices past 65,535.
// The three arrays take three shared pools of 1,024 entries while they are
// free and large enough, so that ordinary levels draw without allocating;
// the pools are shared without a lock, so software draws run on one thread.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "models/face_data.h"

class SceneView;
class Shape;
struct SceneViewValues;

// Clip bits of a vertex outside a frustum plane, and the surface modes.
namespace clip_bits {
inline constexpr uint32_t kNear = 1;
inline constexpr uint32_t kFar = 2;
inline constexpr uint32_t kLeft = 4;
inline constexpr uint32_t kRight = 8;
inline constexpr uint32_t kTop = 16;
inline constexpr uint32_t kBottom = 32;
inline constexpr uint32_t kAll = 0x3F;
inline constexpr uint32_t kOnSurface = 0x100;
inline constexpr uint32_t kUnderSurface = 0x200;
inline constexpr uint32_t kAboveSurface = 0x400;
inline constexpr uint32_t kSurfaceMask = 0xF00;
// What a vertex made on an edge keeps of both ends: bits 8 to 27.
inline constexpr uint32_t kSharedOnCut = 0x0FFFFF00;
// Position modes: plain, facing the camera, upright facing the camera.
inline constexpr uint32_t kPositionMask = 0x3000;
inline constexpr uint32_t kPositionFacing = 0x1000;
inline constexpr uint32_t kPositionUpright = 0x2000;
// Any lighting bit, and the lighting mode with its distance-faded value.
inline constexpr uint32_t kLightingBits = 0xFC000;
inline constexpr uint32_t kLightingModeMask = 0xF0000;
inline constexpr uint32_t kLightingDistanceFaded = 0x80000;
}  // namespace clip_bits

// The depth range of the visible frustum |x| <= z, |y| <= z.
struct FrustumDepths {
  float nearZ = 0.1f;
  float farZ = 1000.0f;
};

// The clip bits of a camera-space point against the frustum.
uint32_t PointClipFlags(const Vector3& p, const FrustumDepths& depths);

// A vertex as the engine's software path takes it: screen position, depth
// and 1 / z, packed colours (alpha in the top byte) and two coordinate
// pairs.
struct TLVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float rhw = 0.0f;
  uint32_t diffuse = 0xFFFFFFFFu;
  uint32_t specular = 0xFF000000u;
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 0.0f;
  float v1 = 0.0f;
};

// The pools of positions, vertices and clip flags.
ScratchBlock& ClipPositionPool();
ScratchBlock& ClipVertexPool();
ScratchBlock& ClipFlagPool();

// What the caller's draw parameters say of the lighting: flag bit 31 full
// intensity with default colours, bit 0 default colours, bit 21 the scene's
// constant alpha, bit 19 fog fading.
struct SoftwareLighting {
  uint32_t flags = 0;
  Color ambient{1.0f, 1.0f, 1.0f, 1.0f};
  Color diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  float lightIntensity = 1.0f;
  // The engine's light colour multipliers.
  Color engineLight{1.0f, 1.0f, 1.0f, 1.0f};
  int32_t screenWidth = 640;
};

// The engine's viewport and depth settings the projection uses.
struct SoftwareScreen {
  int32_t left = 0;
  int32_t width = 160;
  int32_t top = 0;
  int32_t height = 120;
  // Millionths.
  int32_t depthBias = 0;
  float depthMinimum = 0.0f;
  float depthMaximum = 1.0f;
};

class ClipVertexTable {
 public:
  static constexpr int32_t kMaxVertices = 65535;
  static constexpr int32_t kPoolVertices = 1024;

  ClipVertexTable();

  int32_t Count() const { return positions_.Size(); }
  const Vector3& Position(int32_t i) const { return positions_[i]; }
  Vector3& Position(int32_t i) { return positions_[i]; }
  uint32_t ClipFlags(int32_t i) const { return clipFlags_[i]; }
  void SetClipFlags(int32_t i, uint32_t flags) { clipFlags_[i] = flags; }
  const TLVertex& Vertex(int32_t i) const { return vertices_[i]; }
  TLVertex& Vertex(int32_t i) { return vertices_[i]; }
  float U(int32_t i) const { return vertices_[i].u0; }
  float V(int32_t i) const { return vertices_[i].v0; }
  uint32_t OrFlags() const { return orFlags_; }
  uint32_t AndFlags() const { return andFlags_; }
  // Whether an array holds its pool (tests).
  bool HoldsPools() const;

  // Empties the arrays, giving back the storage they took from the heap;
  // the pools stay held until the table goes or outgrows them.
  void Clear();
  // Every array one entry longer; the old count, -1 when full.
  int32_t AddVertex();
  int32_t AddVertex(const Vector3& position, uint32_t clipFlags, float u, float v);
  // A vertex at (1 - t) a + t b with the bits 8 to 27 both ends share, its
  // coordinates and colour channels interpolated.
  int32_t AddInterpolated(int32_t a, int32_t b, float t);
  // The same with the six clip bits computed against the frustum.
  int32_t AddInterpolatedWithFlags(int32_t a, int32_t b, float t, const FrustumDepths& depths);

  // The level's vertices in camera space through the model-to-camera
  // matrix (the animated positions when given), with their flags and
  // coordinates; the legacy position modes are reported "Obsolete".
  void Init(const AutoArray<Vector3>* animated, const Shape& level, const Matrix4& modelToCamera,
            const SceneViewValues& view);
  // With mask 0 every clip bit goes and 0 is answered; else each vertex's
  // clip bits become those of the mask it is outside, the OR answered and
  // the AND given out.
  uint32_t ComputeClipFlags(const FrustumDepths& depths, uint32_t mask, uint32_t& andOut);
  // The colours of every vertex by the scene's main light; fog may be null.
  void Light(const SoftwareLighting& lighting, const Shape& level, uint32_t drawFlags,
             const Matrix4& objectTransform, const SceneViewValues& view, const SceneView* fog);
  // Screen positions; with a mask of clip bits, a vertex outside gets
  // (0.5, 0.5, 1, 1).
  void Project(const SceneViewValues& view, const SoftwareScreen& screen, uint32_t mask);

 private:
  using PoolArrayVector = AutoArray<Vector3, ScratchBlockAlloc>;
  // One vertex on each array; -1 when the table is full.
  int32_t Append(const Vector3& position, uint32_t clipFlags, const TLVertex& vertex);
  void LightGeneral(const SoftwareLighting& lighting, const Shape& level,
                    const Matrix4& objectTransform, const SceneViewValues& view,
                    const SceneView* fog);
  void LightDistanceFaded(const SoftwareLighting& lighting, uint32_t drawFlags,
                          const SceneViewValues& view);

  uint32_t orFlags_ = 0x0FFFFF00u;
  uint32_t andFlags_ = 0;
  PoolArrayVector positions_;
  AutoArray<TLVertex, ScratchBlockAlloc> vertices_;
  AutoArray<uint32_t, ScratchBlockAlloc> clipFlags_;
};
