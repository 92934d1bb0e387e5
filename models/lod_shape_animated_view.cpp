/*
 * Answers the model animation's questions straight from a LODShape, so a level loaded or changed
 * later shows up in the next answer. Questions about a level's points and selections first fetch
 * that level's Shape and give an empty answer (0, -1, null or a default vector) when there is none
 * or an index is out of range. Two answers live in the view itself: LevelBones keeps one table for
 * each level, and PointWeights fills a single buffer that its next call overwrites. LockLevel and
 * UnlockLevel pass through to the level's ShapeRef.
 */
#include "models/lod_shape_animated_view.h"

#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/skeletal_level_bones.h"

namespace {

// SelectionName returns a reference, so the name for a missing selection must outlive the call; a
// static one does.
const InternedString& NoSelectionName() {
  static const InternedString none;
  return none;
}

// The one place where a level and selection pair is checked. The result points into the level's
// own selection array, so it must not be kept once that array can change.
const NamedSelection* ViewSelection(const LODShape& shape, int32_t level, int32_t selection) {
  const Shape* const data = shape.LevelShape(level);
  if (data == nullptr || selection < 0 || selection >= data->namedSelections.Size()) return nullptr;
  return &data->namedSelections[selection];
}

}  // namespace

const Skeleton* LODShapeAnimatedView::GetSkeleton() const { return shape_.skeleton.Get(); }

int32_t LODShapeAnimatedView::FindSkeletonBone(const InternedString& name) const {
  return shape_.FindSkeletonBone(name.GetRString());
}

Vector3 LODShapeAnimatedView::MemoryPoint(const char* name) const { return shape_.MemoryPoint(name, nullptr); }

void LODShapeAnimatedView::LockLevel(int32_t level) {
  if (ShapeRef* const reference = shape_.LevelRef(level)) reference->Lock();
}

void LODShapeAnimatedView::UnlockLevel(int32_t level) {
  if (ShapeRef* const reference = shape_.LevelRef(level)) reference->Unlock();
}

// The tables are built on the first question about a level. Levels past the 32 slots, and levels
// without a sub-skeleton mapping, have none.
const SkeletalLevelBones* LODShapeAnimatedView::LevelBones(int32_t level) const {
  const Shape* const data = shape_.LevelShape(level);
  if (data == nullptr || data->subSkeletonToSkeleton.Empty() || level >= static_cast<int32_t>(bones_.size())) {
    return nullptr;
  }
  LevelBonesSlot& slot = bones_[static_cast<size_t>(level)];
  // A level read again can come back as another Shape, whose tables differ, so the slot remembers
  // which Shape it was built from. The remembered pointer is only compared, never followed.
  // Replacing the tables frees the old ones along with the pointers handed out for them.
  if (slot.level != data || !slot.bones) {
    slot.bones = std::make_unique<ShapeSkeletalBones>(*data);
    slot.level = data;
  }
  return slot.bones.get();
}

int32_t LODShapeAnimatedView::PointCount(int32_t level) const {
  const Shape* const data = shape_.LevelShape(level);
  return data != nullptr && data->HasData() ? data->Data()->positions.Size() : 0;
}

Vector3 LODShapeAnimatedView::PointPosition(int32_t level, int32_t point) const {
  const Shape* const data = shape_.LevelShape(level);
  if (data == nullptr || !data->HasData() || point < 0 || point >= data->Data()->positions.Size()) return {};
  return data->Data()->positions[point];
}

const VertexBoneWeights* LODShapeAnimatedView::PointWeights(int32_t level, int32_t point) const {
  const Shape* const data = shape_.LevelShape(level);
  // The limit is the bone record count, not the position count: a level can have points but no
  // bone records, and then gets null here while PointPosition still answers.
  if (data == nullptr || !data->HasData() || point < 0 || point >= data->Data()->boneRecords.Size()) return nullptr;
  const VertexBoneRecord& record = data->Data()->boneRecords[point];
  weights_.count = static_cast<int32_t>(record.count);
  // Index and weight alternate: pair 2 lies in pairs[4] and pairs[5]. All four pairs are written
  // whatever the count, so nothing of the previous point stays in the shared buffer.
  for (int i = 0; i < 4; ++i) {
    weights_.pairs[2 * i] = record.IndexAt(i);
    weights_.pairs[2 * i + 1] = record.WeightAt(i);
  }
  return &weights_;
}

int32_t LODShapeAnimatedView::GeometryLevel() const { return shape_.geometryLevel; }

int32_t LODShapeAnimatedView::SelectionCount(int32_t level) const {
  const Shape* const data = shape_.LevelShape(level);
  return data != nullptr ? data->namedSelections.Size() : 0;
}

const InternedString& LODShapeAnimatedView::SelectionName(int32_t level, int32_t selection) const {
  const NamedSelection* const named = ViewSelection(shape_, level, selection);
  return named != nullptr ? named->GetName() : NoSelectionName();
}

int32_t LODShapeAnimatedView::SelectionVertexCount(int32_t level, int32_t selection) const {
  const NamedSelection* const named = ViewSelection(shape_, level, selection);
  return named != nullptr ? named->Points().Indices().Size() : 0;
}

int32_t LODShapeAnimatedView::SelectionVertex(int32_t level, int32_t selection, int32_t index) const {
  const NamedSelection* const named = ViewSelection(shape_, level, selection);
  // Vertex 0 is a real answer, so a failed lookup has to be -1.
  if (named == nullptr || index < 0 || index >= named->Points().Indices().Size()) return -1;
  return named->Points().Indices()[index];
}

// What AutoCenter has taken off the stored positions in total; adding it to a point gives the
// point's place before centring.
Vector3 LODShapeAnimatedView::CentringOffset() const { return shape_.boundingCenter; }

bool LODShapeAnimatedView::HasComponent(int32_t level, int32_t id) const {
  const ConvexComponents* const components = shape_.GetConvexComponents(level);
  return components != nullptr && components->FindComponent(id) >= 0;
}

bool LODShapeAnimatedView::IsSkeletonAnimated() const { return shape_.animationType == 2; }

int32_t LODShapeAnimatedView::LevelCount() const { return shape_.LevelCount(); }

int32_t LODShapeAnimatedView::MemoryLevel() const { return shape_.memoryLevel; }

RString LODShapeAnimatedView::ModelName() const { return shape_.name; }

float LODShapeAnimatedView::LevelResolution(int32_t level) const {
  return level >= 0 && level < shape_.LevelCount() ? shape_.resolutions[static_cast<size_t>(level)] : 0.0f;
}

RString LODShapeAnimatedView::LevelResolutionName(int32_t level) const {
  const Shape* const data = shape_.LevelShape(level);
  // GetLevelName would answer "Error" for a null Shape, so a level without one is caught here and
  // gets an empty name.
  const char* const text = data != nullptr ? shape_.GetLevelName(data) : nullptr;
  return RString(text != nullptr ? text : "");
}
