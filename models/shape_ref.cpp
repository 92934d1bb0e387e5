/*
 * Ties a level and its reference together: the reference holds the level, and the level's
 * permanentRef names the reference. Taking and forgetting a level keep both ends in step, and the
 * queries fall back to fixed defaults while no level is held.
 */
#include "models/shape_ref.h"

#include "models/shape.h"

ShapeRef::ShapeRef(Shape* level) { TakeLevel(level); }

ShapeRef::~ShapeRef() { ForgetLevel(); }

void ShapeRef::ForgetLevel() {
  // Another reference may have taken this level since, so the back pointer is cleared only if it
  // still names this one.
  if (level_ && level_->permanentRef == this) level_->permanentRef = nullptr;
  level_.Free();
}

void ShapeRef::TakeLevel(Shape* level) {
  if (level == level_.Get()) {
    if (level != nullptr) level->permanentRef = this;
    return;
  }
  ForgetLevel();
  level_ = level;
  if (level != nullptr) level->permanentRef = this;
}

int32_t ShapeRef::VertexCount() const { return level_ ? level_->VertexCount() : 0; }

float ShapeRef::FaceArea() const { return level_ ? level_->faceArea : 0.0f; }

int32_t ShapeRef::FaceCount() const { return level_ ? level_->FaceCount() : 0; }

uint32_t ShapeRef::SpecialFlags() const { return level_ ? level_->special : 0; }

uint32_t ShapeRef::OrHints() const { return level_ ? level_->OrHints() : 0; }

PackedColor ShapeRef::Color() const { return PackedColor(level_ ? level_->color : 0xff000000u); }

bool ShapeRef::HasBoneMap() const { return level_ && !level_->subSkeletonToSkeleton.Empty(); }

Ref<ShapeRef> Shape::GetShapeRef() {
  if (permanentRef != nullptr) return permanentRef;
  return new ShapeRefPermanent(this);
}
