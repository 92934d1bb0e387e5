// Creating the landscape's objects: the world file's static objects in
// their cells with their static ids, and objects placed by position.

#include <cmath>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "landscape/landscape.h"
#include "landscape/static_object_factory.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "objects/object_keys.h"
#include "objects/object_visual_state.h"

namespace {

// The low 23 bits of a static id hold the index, so it must stay within this mask or it would
// spill into the x field that starts at bit 23.
constexpr uint32_t kIndexMask = 0x7FFFFF;
// Twenty bits each for x and z: x fills bits 23 to 42 and z bits 43 to 62.
constexpr int kCellLimit = 0xFFFFF;
// The step by which a colliding index tries the next one.
constexpr uint32_t kIndexStep = 211;
constexpr float kRadiansPerDegree = 0.017453292f;

// Bit 63 makes the id negative, which is how the rest of the landscape tells a static map object.
// The fields are not masked here, so the caller must have x, z and index in range. Cell (1, 2)
// with index 5 gives bit 63 + 2 * 2^43 + 1 * 2^23 + 5.
int64_t ComposeStaticId(int x, int z, uint32_t index) {
  return static_cast<int64_t>((uint64_t{1} << 63) | (static_cast<uint64_t>(z) << 43) |
                              (static_cast<uint64_t>(x) << 23) | index);
}

// Both class words of the model say "simple building" in bits 8 to 11.
bool HasPlainClassWords(const LODShape& shape) {
  return (shape.andHints & 0xF00u) == 0x800u && (shape.orHints & 0xF00u) == 0x800u;
}

}  // namespace

int64_t Landscape::MakeStaticObjectId(int32_t fileId, int x, int z) {
  if (x < 0 || z < 0 || x > kCellLimit || z > kCellLimit) {
    ErrorMessageF("{error} LandGrid reference exceeded the range [%d, %d], it is [%d, %d]", kCellLimit, kCellLimit, x,
                  z);
    return int64_t{fileId} + 1;
  }
  // The cell's list finds an id in constant time, so every try is cheap.
  const ObjectListFull* const list = InGrid(x, z) ? _objectGrid.Get(x, z) : nullptr;
  // File ids that differ by a multiple of 2^23 start at the same index, and the loop below
  // separates them.
  uint32_t index = static_cast<uint32_t>(fileId) & kIndexMask;
  for (uint32_t tries = 0; tries < kIndexMask; ++tries) {
    const int64_t id = ComposeStaticId(x, z, index);
    if (list == nullptr || list->FindById(id) == nullptr) return id;
    // The step is odd and the range a power of two, so no index comes up twice within the loop.
    // From 8388607 the next one is (8388607 + 211) & 8388607 = 210.
    index = (index + kIndexStep) & kIndexMask;
  }
  ErrorMessageF("Too many objects in grid rectangle %d,%d", x, z);
  return int64_t{fileId} + 1;
}

Ref<Object> Landscape::ObjectCreate(int32_t fileId, const char* modelName, int32_t loadFlags, const Matrix4& transform,
                                    int x, int z, bool bulk) {
  ProfilerScope scope("LandscapeObjectCreate", "Landscape::ObjectCreate");
  const Ref<LODShape> shape(GShapeBank().New(modelName, loadFlags));
  const int64_t id = MakeStaticObjectId(fileId, x, z);
  Ref<Object> object = CreateStaticObjectFromClass(shape.Get(), fileId, id);
  if (object == nullptr) return nullptr;
  // UnloadWorldObjects takes out the world file kinds and keeps the rest, so an object left with
  // another kind would stay behind when its cell is unloaded.
  if (!IsWorldFileKind(*object)) object->SetKind(ObjectKind::Primary);
  // The transform comes before the filing, because the cell's list copies the position and extends
  // its bounds as the object is added.
  object->SetTransform(transform);
  AddObjectToCell(*object, x, z, bulk);
  return object;
}

Ref<Object> Landscape::CreateWorldObject(int32_t fileId, const char* modelName, const Matrix4& transform, bool bulk) {
  const auto [x, z] = ObjectCellOf(transform.position);
  // This first load serves to read the class words; ObjectCreate asks the bank again with the
  // flags chosen from them.
  const Ref<LODShape> shape(GShapeBank().New(modelName, 2));
  int32_t flags = 2;
  if (shape != nullptr && HasPlainClassWords(*shape) &&
      !ModelClass(*shape).SharesBlockWith(GetObjectKeys().simulationForest.GetRString())) {
    // 18 is the plain 2 with bit 4 added.
    flags = 18;
  }
  return ObjectCreate(fileId, modelName, flags, transform, x, z, bulk);
}

Ref<Object> Landscape::CreateObjectFromShape(const Vector3& position, float heading, LODShape* shape) {
  const int64_t id = ++_lastObjectId;
  Ref<Object> object = CreateStaticObjectFromClass(shape, static_cast<int32_t>(id), id + 1);
  if (object == nullptr) return nullptr;
  Matrix4 transform;
  transform.SetIdentity();
  if (heading != 0.0f) transform.orientation.SetRotationY(heading * kRadiansPerDegree);
  const Vector3 offset = shape != nullptr ? shape->boundingCenter : Vector3();
  // The given position is where the model's own origin goes, while the object sits at its bounding
  // centre, so the turned centre is added. With position (10, 0, 10), centre (1, 2, 0) and heading
  // 180, the object lands at (9, 2, 10).
  transform.position = position + transform.orientation * offset;
  object->SetTransform(transform);
  AddObject(*object, nullptr, nullptr, false);
  return object;
}

Ref<Object> Landscape::CreateObjectAt(float x, float y, float z, float heading, const char* modelName) {
  const Ref<LODShape> shape(GShapeBank().New(modelName, 2));
  return CreateObjectFromShape(Vector3(x, y, z), heading, shape.Get());
}
