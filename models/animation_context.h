#pragma once
// A per-use working copy of a shared level for an object that animates it
// (wheels, doors, swaying trees, keyframes). It copies only what the
// animation changes (positions and normals, face planes, the components'
// bounds, section records), each lazily on first need and once, and reads
// the shared level for everything it has not copied; the level itself is
// never changed through it.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "modelanim/skeletal/level_skinning.h"
#include "models/array_view.h"
#include "models/condensed_array.h"
#include "models/face_data.h"
#include "models/shape.h"

class ConvexComponent;
class ConvexComponents;
class LODShape;

// Blocks handed to a context for its copied arrays, in the order of
// AnimationContext::StorageSlot; a null block (or one too small for a
// request) leaves that array on the heap. Each block is aligned to 16
// bytes and outlives the context.
struct AnimationContextStorage {
  std::array<void*, 6> blocks{};
  std::array<size_t, 6> bytes{};
};

// The plane of the component's i-th face among the planes; null outside
// them (ConvexComponent::GetPlane over any array of planes).
const FacePlane* ComponentPlane(const ConvexComponent& component, ArrayView<FacePlane> planes, int32_t i);
// Whether the point is on the inner side of every face plane of the
// component (ConvexComponent::IsInside over any array of planes).
bool ComponentHoldsPoint(const ConvexComponent& component, ArrayView<FacePlane> planes, const Vector3& point);

class AnimationContext final : public SkinTarget {
 public:
  // Which array takes which storage block.
  enum StorageSlot : int32_t {
    kPositionsSlot = 0,
    // Kept for a second vertex array: the packed normals stay on the heap.
    kSecondVerticesSlot = 1,
    kFacePlanesSlot = 2,
    kSectionExtrasSlot = 3,
    kComponentBoundsSlot = 4,
    kUVOffsetsSlot = 5,
  };
  // Over a geometry scratch set (0) or a caller's small block (1).
  enum class Form : uint8_t { kScratch = 0, kBlock = 1 };
  template <class T>
  using StoredArray = AutoArray<T, MemAllocSA>;
  // A component's bounds as animated.
  struct ComponentBounds {
    Vector3 min;
    Vector3 max;
    Vector3 center;
    float radius = 0.0f;
    bool valid = false;
  };
  // A section's texture-coordinate offset.
  struct UVOffset {
    float u = 0.0f;
    float v = 0.0f;
    bool set = false;
  };
  // What the drawing side keeps beside a section; zero when made.
  struct SectionExtra {
    Ref<RefCount> reference;
    int32_t value = 0;
  };

  AnimationContext() = default;
  // The copied arrays start in the storage's blocks while they fit.
  AnimationContext(const AnimationContextStorage& storage, Form form);
  AnimationContext(const AnimationContext&) = delete;
  AnimationContext& operator=(const AnimationContext&) = delete;

  // Moves the level's vertices (and, where the level uses them, its
  // normals) by the matrix set, one matrix a bone-list entry: weighted by
  // each vertex's bone weights, or rigidly by its one bone when the level
  // has one bone a vertex (nothing then while every matrix is within 1e-10
  // of the identity). A pair naming no entry keeps its share in place.
  void SkinLevel(const LODShape& shape, int32_t level, const Matrix4* matrices, int32_t count);
  void SkinLevel(const LODShape& shape, int32_t level, const AutoArray<Matrix4>& matrices) {
    SkinLevel(shape, level, matrices.Data(), matrices.Size());
  }
  // The same for the model bound by BindModel; nothing before.
  void SkinLevel(int32_t level, const Matrix4* matrices, int32_t count) override;
  void BindModel(const LODShape& shape) { model_ = &shape; }

  // Binds the component set once (with copy, the level's bounds are taken
  // and the lazy copies enabled), then copies the components' bounds once
  // when copies are enabled.
  void InitConvexComponents(const Shape& level, const ConvexComponents* components, bool copy);
  // The lazy copies; each does its work once. Face planes and component
  // bounds only while copies are enabled.
  void CopyFacePlanes(const Shape& level);
  void CopySections(const Shape& level);
  void MakeSectionExtras(const Shape& level);
  // One zero, unset offset a section, once.
  void InitUVOffsets(const Shape& level);
  void CopyVertices(const Shape& level);
  void SetBounds(const Vector3& minimum, const Vector3& maximum, const Vector3& center, float radius);

  // After positions were written: planes copied (when enabled) and marked
  // stale, bounds stale.
  void InvalidatePlanes(const Shape& level);
  // The planes of the copied array from the current positions (faces of
  // fewer than three vertices get the zero plane); planes valid; stale
  // bounds from every vertex.
  void RecalculateNormals(const Shape& level);
  // The same; stale bounds from the vertices of the components whose
  // records are valid.
  void RecalculateNormals(const Shape& level, const ConvexComponents& components);
  // Each valid component record from its points now: box, centre the mean
  // of the points, radius the largest distance from it.
  void RecalculateConvexComponents(const Shape& level, const ConvexComponents& components);

  // Keeps one enable flag a component from now on, all enabled at first.
  void KeepComponentFlags(int32_t count) {
    if (componentEnabled.Size() == count) return;
    componentEnabled.Resize(count);
    for (int32_t i = 0; i < count; ++i) componentEnabled[i] = 1;
  }
  bool ComponentEnabled(int32_t i) const {
    return componentEnabled.Size() == 0 || (i >= 0 && i < componentEnabled.Size() && componentEnabled[i] != 0);
  }

  // A component's bounds: the copied record when the bounds were copied,
  // else the shared component's.
  const Vector3& ComponentMinimum(int32_t i) const;
  const Vector3& ComponentMaximum(int32_t i) const;
  const Vector3& ComponentCenter(int32_t i) const;
  float ComponentRadius(int32_t i) const;

  // The vertex positions in use: the copy once made, else the level's.
  ArrayView<Vector3> Positions(const Shape& level) const;

  Form GetForm() const { return form_; }

  StoredArray<Vector3> positions;
  CondensedArray<uint32_t> normals;
  bool boundsSet = false;
  bool positionsCopied = false;
  bool boundsStale = false;
  Vector3 boxMinimum;
  Vector3 boxMaximum;
  Vector3 center;
  float radius = 0.0f;
  StoredArray<FacePlane> facePlanes;
  AutoArray<ShapeSection> sections;
  StoredArray<ComponentBounds> componentBounds;
  StoredArray<SectionExtra> sectionExtras;
  StoredArray<UVOffset> uvOffsets;
  bool uvOffsetsMade = false;
  const ConvexComponents* components = nullptr;
  // Per convex component whether collision uses it (1) or not (0); empty
  // while the context keeps no flags, when every component counts.
  AutoArray<uint8_t> componentEnabled;
  // The level's geometry was animated here, and its components were
  // copied off the shared set.
  bool geometryChanged = false;
  bool componentsCopiedOff = false;
  bool componentsBound = false;
  bool copiesEnabled = false;
  bool sectionsCopied = false;
  bool sectionExtrasMade = false;
  bool planesCopied = false;
  bool componentBoundsCopied = false;
  bool planesValid = false;
  bool componentsValid = false;

 private:
  void RecalculatePlanes(const Shape& level);

  const LODShape* model_ = nullptr;
  Form form_ = Form::kScratch;
};
