#pragma once
// A small world written to memory and read back through a stream that
// counts the pieces read from it (the cells' records are read on first
// use), with the model and type banks' answers made by the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "entities/entity_type_classes.h"
#include "landscape/landscape.h"
#include "landscape/world_file/object_area.h"
#include "landscape/world_file/world_file.h"
#include "landscape/world_object_types.h"
#include "tests/landscape/landscape_fixture.h"

namespace vorn::test {

// What the counting stream tells the test.
struct StreamProbe {
  // Pieces read at or after this position.
  uint64_t watchFrom = 0;
  int reads = 0;
  // What PreloadBuffer answers.
  bool ready = true;
};

// The bytes in pieces of 64, every piece read counted.
class CountingStream final : public QIStream {
 public:
  static constexpr uint64_t kPiece = 64;

  CountingStream(std::shared_ptr<const std::vector<char>> bytes, std::shared_ptr<StreamProbe> probe)
      : bytes_(std::move(bytes)), probe_(std::move(probe)) {}

  PosQIStreamBuffer ReadBuffer(PosQIStreamBuffer&, uint64_t position) override {
    const uint64_t size = bytes_->size();
    const uint64_t start = std::min(position / kPiece * kPiece, size);
    const uint64_t length = std::min(kPiece, size - start);
    if (position >= probe_->watchFrom && length > 0) ++probe_->reads;
    Ref<QIStreamBuffer> buffer(new QIStreamBufferTemp(bytes_->data() + start, static_cast<int32_t>(length)));
    return PosQIStreamBuffer(buffer, start, length);
  }
  bool PreloadBuffer(RequestableObject*, std::unique_ptr<RequestableObject::RequestContext>, int32_t, uint64_t,
                     uint64_t) override {
    return probe_->ready;
  }
  uint64_t GetDataSize() const override { return bytes_->size(); }
  std::unique_ptr<QIStream> Clone() const override { return std::make_unique<CountingStream>(bytes_, probe_); }

 private:
  std::shared_ptr<const std::vector<char>> bytes_;
  std::shared_ptr<StreamProbe> probe_;
};

// Entity types by model and by class, and the models the bank "holds".
class FakeWorldObjectTypes final : public WorldObjectTypes {
 public:
  FakeWorldObjectTypes() { InstallWorldObjectTypes(this); }
  ~FakeWorldObjectTypes() override { InstallWorldObjectTypes(nullptr); }

  bool IsModelLoaded(const char* model, int32_t) override { return loaded.count(model) != 0; }
  EntityType* FindShapeDirect(const char* model) override {
    const auto found = byModel.find(model);
    return found != byModel.end() ? found->second.Get() : nullptr;
  }
  EntityType* TypeOfClass(const char* className) override {
    const auto found = byClass.find(className);
    return found != byClass.end() ? found->second.Get() : nullptr;
  }
  bool PreloadModel(int32_t, const char* model, int32_t) override {
    preloaded.push_back(model);
    return modelsReady;
  }
  bool RequestTypeOf(const char* model) override {
    typeRequests.push_back(model);
    return typesPending.count(model) == 0;
  }

  std::set<std::string> loaded;
  std::map<std::string, Ref<EntityType>> byModel;
  std::map<std::string, Ref<EntityType>> byClass;
  std::vector<std::string> preloaded;
  bool modelsReady = true;
  // Models whose class the type bank cannot read yet, and every model it
  // was asked about.
  std::set<std::string> typesPending;
  std::vector<std::string> typeRequests;
};

// An AI type that does or does not need an instance for the world's life.
class TestAIType final : public EntityAIType {
 public:
  explicit TestAIType(bool permanent) : EntityAIType(ParamEntryPtr()), permanent_(permanent) {}
  bool NeedsPermanentInstance() const override { return permanent_; }

 private:
  bool permanent_;
};

inline Matrix4 PlacedAt(float x, float y, float z) {
  Matrix4 m;
  m.SetRotationY(0.5f);
  m.position = Vector3(x, y, z);
  return m;
}

inline WorldObject Placement(int32_t id, const char* model, float x, float z, const char* kind = "house") {
  WorldObject object;
  object.fileId = id;
  object.modelName = model;
  object.transform = PlacedAt(x, 0.0f, z);
  object.modelClass = kind;
  return object;
}

class WorldLoadingFixture : public LandscapeFixture {
 protected:
  // 8 by 8 land cells of 10 m on flat ground at 0: three objects in cell
  // (0, 0), a crate in (7, 1) of a class that asks for the permanent pass.
  void SetUp() override {
    LandscapeFixture::SetUp();
    types_.loaded = {"house.p3d", "tree.p3d", "crate.p3d"};
    objects_.Add(Placement(7, "house.p3d", 5, 5));
    objects_.Add(Placement(3, "tree.p3d", 6, 4, "treehard"));
    objects_.Add(Placement(12, "house.p3d", 4, 6));
    objects_.Add(Placement(40, "crate.p3d", 75, 15, "thing"));
  }

  // The world file of the objects and typed placements.
  std::vector<char> WriteWorld(const std::vector<TypedObjectPlacement>& placements = {},
                               int32_t version = kWorldFileVersion, std::unique_ptr<RoadNet> roads = nullptr) {
    Landscape& source = NewLandscape();
    EXPECT_TRUE(source.SetDimensions(8, 8, 16, 16, 10));
    source.GetScenery()._textures = {{""}};
    source._typedPlacements = placements;
    source._roadNet = std::move(roads);
    QOStrStream out;
    SerializeBinStream stream(out);
    WorldFileSerializer serializer(source, "test.wrp");
    serializer.SetObjectSource(&objects_);
    serializer.Serialize(stream, version);
    EXPECT_EQ(stream.GetError(), LSOK);
    return std::vector<char>(out.GetData(), out.GetData() + out.Tell());
  }

  // Reads the bytes into a new Landscape through a counting stream; reads
  // are counted from the first record on.
  Landscape& ReadWorld(std::vector<char> bytes) {
    bytes_ = std::make_shared<const std::vector<char>>(std::move(bytes));
    probe_ = std::make_shared<StreamProbe>();
    probe_->watchFrom = bytes_->size();
    Landscape& landscape = NewLandscape();
    landscape._worldName = "test.wrp";
    EXPECT_TRUE(landscape.ReadWorldFile(std::make_unique<CountingStream>(bytes_, probe_), nullptr));
    EXPECT_EQ(landscape._worldFileError, LSOK);
    if (landscape._objectIndex != nullptr) {
      int32_t first = INT32_MAX;
      for (int z = 0; z < 8; ++z) {
        for (int x = 0; x < 8; ++x) {
          if (landscape._objectIndex->HasRecords(x, z)) first = std::min(first, landscape._objectIndex->Start(x, z));
        }
      }
      probe_->watchFrom = first == INT32_MAX ? bytes_->size() : static_cast<uint64_t>(first);
    }
    probe_->reads = 0;
    return landscape;
  }

  // The file ids of the cell's objects, sorted.
  static std::vector<int32_t> FileIds(const ObjectListFull* list) {
    std::vector<int32_t> ids;
    if (list == nullptr) return ids;
    for (const Ref<Object>& object : list->Objects()) ids.push_back(object->CreationId());
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  static std::vector<int64_t> StaticIds(const ObjectListFull* list) {
    std::vector<int64_t> ids;
    if (list == nullptr) return ids;
    for (const Ref<Object>& object : list->Objects()) ids.push_back(object->GetObjectIdValue());
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  FakeWorldObjectTypes types_;
  ListedWorldObjects objects_{8, 10};
  std::shared_ptr<const std::vector<char>> bytes_;
  std::shared_ptr<StreamProbe> probe_;
};

}  // namespace vorn::test
