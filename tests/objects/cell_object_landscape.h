#pragma once
// A landscape whose cells hold static objects by id and count the cell uses
// their links take; a cell can be unloaded and loaded again with new
// objects of the same ids.

#include <cstdint>
#include <map>

#include "core/object_id.h"
#include "core/ref_count.h"
#include "objects/object_landscape.h"
#include "objects/object_variants.h"

namespace vorn::test {

inline int64_t MapObjectIdValue(uint32_t x, uint32_t z, uint32_t index) {
  return static_cast<int64_t>(ObjectId::MapObject(x, z, index).Value());
}

class CellObjectLandscape final : public ObjectLandscape {
 public:
  Object& Load(int64_t id) {
    objects[id] = Ref<Object>(new ObjectPlain(nullptr, CreationRecord{0, id}));
    return *objects[id];
  }
  void Unload(int64_t id) { objects.erase(id); }

  void MoveObject(Object&, const Matrix4&) override {}
  void MoveObjectTo(Object&, const Vector3&) override {}
  float ObjectRandom(const Object&, int32_t) const override { return 0.0f; }
  Object* GetObject(int64_t id) override {
    ++lookups;
    const auto found = objects.find(id);
    if (found == objects.end()) return nullptr;
    ++uses;
    return found->second.Get();
  }
  void LinkStaticObject(Object&) override {}
  void AddCellRef(int32_t, int32_t) override { ++uses; }
  void ReleaseCellRef(int32_t, int32_t) override { --uses; }
  bool IsCellInUse(int32_t, int32_t) const override { return uses > 0; }
  bool IsCellReady(int32_t, int32_t, int32_t) override { return true; }

  std::map<int64_t, Ref<Object>> objects;
  int uses = 0;
  int lookups = 0;
};

}  // namespace vorn::test
