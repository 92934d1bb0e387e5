#pragma once
// Regroups a level's faces into sections for drawing: faces of one surface
// (texture, material, flags) together, selections marked as sections kept in
// sections of their own, faces whose order matters kept in file order.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "models/face_data.h"

class LODShape;
class Shape;

// Faces [begin, end) by face index.
struct FaceRange {
  int32_t begin = 0;
  int32_t end = 0;
};

// One surface and the face ranges that use it.
struct SectionKind {
  PolyProperties properties;
  AutoArray<FaceRange> ranges;

  int32_t FaceCount() const;
};

class SectionBuilder {
 public:
  SectionBuilder(const LODShape* model, Shape& level) : model_(model), level_(level) {}

  void Build(bool keepSelectionSections = true);

  AutoArray<SectionKind>& Kinds() { return kinds_; }
  const AutoArray<SectionKind>& Kinds() const { return kinds_; }
  // Consecutive faces of one surface as runs, gathered per surface.
  void CollectKinds();

 private:
  bool TrySimpleGrouping();
  void Reorder(bool anyNoClip);

  const LODShape* model_;
  Shape& level_;
  AutoArray<SectionKind> kinds_;
};
