// Reads arbitrary bytes as the economy's house storage file into a small
// world whose cell (0, 0) holds two buildings and a plain object.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/containers/auto_array.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "landscape/house_storage.h"
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "landscape/static_object_factory.h"
#include "landscape/world_file/object_area.h"
#include "landscape/world_file/world_file.h"
#include "models/lod_shape.h"

namespace house_storage_fuzz {

namespace {

// A building whose state is a value and a counted block of bytes.
class FuzzBuilding final : public PlainStaticObject, public HouseStateStorage {
 public:
  using PlainStaticObject::PlainStaticObject;
  // Reads a four-byte value and then a counted block, both straight from the fuzz input. The
  // checks come after both reads, so a short or damaged stream shows up in the stream's error, and
  // a negative value is refused even when the stream itself read well. Nothing is kept in the
  // building.
  bool LoadHouseState(SerializeBinStream& stream) override {
    int32_t doors = 0;
    stream.Transfer(doors);
    AutoArray<char> bytes;
    stream.TransferByteArray(bytes);
    return stream.GetError() == LSOK && doors >= 0;
  }
  // Writes no bytes and reports success, since this target only loads.
  bool SaveHouseState(SerializeBinStream& stream) override { return true; }
};

// Chooses the class by the shape's name: "house" anywhere in it gives a building with loadable
// state, anything else a plain object. The null test comes first because the name is read through
// the pointer.
Ref<Object> Buildings(LODShape* shape, int32_t fileId, int64_t objectId) {
  if (shape != nullptr && std::string(shape->name.CStr()).find("house") != std::string::npos) {
    return Ref<Object>(new FuzzBuilding(shape, {fileId, objectId}));
  }
  return Ref<Object>(new PlainStaticObject(shape, {fileId, objectId}));
}

Landscape* MakeWorld() {
  SetLogsSilenced(true);
  // Set before the world is read, so that objects made from its records come from Buildings.
  InstallStaticObjectFactory(&Buildings);
  Landscape* const source = CreateLandscape(nullptr, nullptr).release();
  source->SetDimensions(4, 4, 8, 8, 10);
  ListedWorldObjects objects(4, 10);
  const char* const models[] = {"fuzz\\house.p3d", "fuzz\\house.p3d", "fuzz\\crate.p3d"};
  for (int i = 0; i < 3; ++i) {
    WorldObject object;
    object.fileId = i + 1;
    object.modelName = models[i];
    object.transform.SetIdentity();
    // Cells are 10 m wide, so x of 2, 3 and 4 with z of 3 puts all three objects in cell (0, 0).
    object.transform.position = Vector3(2.0f + static_cast<float>(i), 0.0f, 3.0f);
    objects.Add(object);
  }
  QOStrStream out;
  SerializeBinStream writer(out);
  WorldFileSerializer serializer(*source, "fuzz.wrp");
  serializer.SetObjectSource(&objects);
  serializer.Serialize(writer);
  // Static because the stream reads from this memory without owning it, and the returned world may
  // still read records after this function ends.
  static const std::vector<char> bytes(out.GetData(), out.GetData() + out.Tell());
  Landscape* const world = CreateLandscape(nullptr, nullptr).release();
  world->ReadWorldFile(std::make_unique<QIStrStream>(bytes.data(), static_cast<int32_t>(bytes.size())), nullptr);
  return world;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(house_storage_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // Built on the first input and reused for every later one.
  static Landscape* const world = MakeWorld();
  QIStrStream in(data, static_cast<int32_t>(size));
  SerializeBinStream stream(in);
  world->LoadHousesFromStorage(stream);
  return 0;
}

}  // namespace house_storage_fuzz
