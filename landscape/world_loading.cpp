// Loading a world: the world file opened through the banks and kept open
// for the cells read on first use, the terrain texture entries, the records
// of the typed placements, the cells whose objects must exist for the
// world's life, and the economy's house storage records.

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstring>
#include <string>

#include "banks/bank_registry.h"
#include "banks/fileserver/file_server_start.h"
#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "entities/entity_type_classes.h"
#include "landscape/house_storage.h"
#include "landscape/landscape.h"
#include "landscape/load_progress.h"
#include "landscape/terrain_materials.h"
#include "landscape/world_file/quad_tree_grid_codec.h"
#include "landscape/world_file/world_file.h"
#include "landscape/world_object_types.h"
#include "models/frame_duration_predictor.h"
#include "models/lod_shape.h"
#include "network/messages/network_object.h"
#include "textures/tex_material.h"

namespace {

constexpr size_t kMaxTextureName = 511;
// How long the permanent-object pass lets the file server work for a
// cell's data before it reads the data as it comes.
constexpr int kReadyAttempts = 100;
constexpr int32_t kWaitPerAttemptMs = 100;

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The extension of the file part of a path, with its dot; empty for none.
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t separator = name.find_last_of("\\/");
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
  return name.substr(dot);
}

// Whether the type (or the base it derives from) must exist for the whole
// life of the world.
bool NeedsPermanentInstance(const EntityType* type) { return type != nullptr && type->NeedsPermanentInstance(); }

}  // namespace

int Landscape::LoadWorld(const char* fileName, const ParamEntry* worldClass) {
  _worldName = fileName != nullptr ? fileName : "";
  _worldFile.reset();
  auto file = std::make_unique<QIFStreamB>();
  if (!IsDataRootName(_worldName)) {
    LstF("World file %s: refused, a world is opened below the data root only", _worldName.c_str());
  } else {
    file->AutoOpen(_worldName.c_str());
  }
  if (!IsDataRootName(_worldName) || file->IsFail() || file->GetError() != LSOK || file->GetDataSize() == 0) {
    ErrorMessageF("Cannot load world '%s'", _worldName.c_str());
    return 12;
  }
  // A file that is no "OPRW" world may be one of the older family, read
  // whole. One of a version not read here or with a refused field cannot
  // be loaded: it would leave a server running on the previous world or
  // half of this one.
  QIStream* const opened = file.get();
  const bool oprw = ReadWorldFile(std::move(file), worldClass);
  if (!oprw) {
    const bool older = LoadWorldObjects(*opened, worldClass, nullptr) == 0;
    _worldFile.reset();
    if (!older) {
      ErrorMessageF("Cannot load world '%s'", _worldName.c_str());
      return 12;
    }
    CompleteWorldLoad();
  } else if (_worldFileError != LSOK) {
    ErrorMessageF("Cannot load world '%s'", _worldName.c_str());
    return 12;
  }
  AddTerrainBody();
  return 0;
}

bool Landscape::ReadWorldFile(std::unique_ptr<QIStream> stream, const ParamEntry* worldClass) {
  _worldFile = std::move(stream);
  _worldFile->Seek(0);
  const LoadProgressScope progress(_worldFile->GetDataSize());
  SerializeBinStream reader(*_worldFile);
  SerializeWorldFile(reader, worldClass);
  const LSError error = reader.GetError();
  _worldFileError = error;
  if (error == LSNoFile) return false;
  // A version not read here has said so and leaves the previous grids; a
  // refused field has said what it is.
  if (error != LSOK) return true;
  CompleteWorldLoad();
  return true;
}

void Landscape::CompleteWorldLoad() {
  _refusedModels.assign(_modelNames.size(), false);
  for (size_t i = 0; i < _modelNames.size(); ++i) {
    if (IsDataRootName(_modelNames[i])) continue;
    _refusedModels[i] = true;
    LstF("World file %s: model %s refused, outside the data root", _worldName.c_str(), _modelNames[i].c_str());
  }
  BuildStaticEntityRecords();
  CreatePermanentObjects();
  if (_roadNetFromObjects) {
    RebuildRoadNetFromObjects();
    ConnectRoadNet(true);
  } else {
    if (_worldVersion == 15) ResolveRoadObjects();
    ConnectRoadNet(false);
  }
  CollectListedObjects();
  InitHeightRange(false);
  BuildCoarseMinHeights(false);
  CompleteCellLayers();
  RebuildClutterExclusion();
  RefreshLayout(true);
}

void Landscape::ResolveRoadObjects() {
  if (_roadNet == nullptr) return;
  // Files of this version leave a road piece's model and placement to its
  // road object.
  _roadNet->ForEachPart([&](int, int, RoadPart& part) {
    if (!part.modelName.empty()) return;
    if (part.objectId == 0) {
      LstF("%s", "Road object NULL");
      return;
    }
    const ObjectLink link(part.objectId);
    const Object* const object = part.objectId < 0 ? link.Get() : nullptr;
    if (object == nullptr) {
      LstF("Road object %" PRIx64 " not found", static_cast<uint64_t>(part.objectId));
      return;
    }
    if (object->GetShape() != nullptr) {
      part.modelName = object->GetShape()->name.CStr();
      part.model = object->GetShape();
    }
    part.transform = object->GetTransform();
  });
}

bool Landscape::PreloadFile(const char* fileName) {
  const std::string name = fileName != nullptr ? fileName : "";
  if (name.find('.') == std::string::npos) return true;
  if (!IsDataRootName(name)) {
    LstF("World file %s: texture %s refused, outside the data root", _worldName.c_str(), name.c_str());
    return false;
  }
  QIFStreamB file;
  file.AutoOpen(name.c_str());
  if (file.IsFail()) return false;
  return file.PreloadBuffer(nullptr, nullptr, 1000, 0, file.GetDataSize());
}

void Landscape::SetTerrainTexture(int index, const std::string& fileName) {
  std::vector<TerrainTextureEntry>& textures = _scenery->_textures;
  if (index < 0) return;
  if (textures.empty()) textures.emplace_back();
  if (index == 0) {
    // The reserved entry keeps the name the file gave it, for writing.
    textures[0].name = fileName;
    return;
  }
  if (textures.size() <= static_cast<size_t>(index)) textures.resize(static_cast<size_t>(index) + 1);
  TerrainTextureEntry& entry = textures[static_cast<size_t>(index)];
  entry = TerrainTextureEntry(fileName);
  const std::string lower = LowerCase(fileName.substr(0, kMaxTextureName));
  const std::string extension = ExtensionOf(lower);
  if (extension.empty()) return;
  if (extension == ".qwmat" && IsDataRootName(lower)) {
    entry.material = GetMaterialBank().Request(lower.c_str());
    if (entry.material != nullptr) {
      AttachMidDetailTexture(_midDetailTexture.Get(), *entry.material);
      return;
    }
  }
  LstF("kvmpas no longer expected on terrain - reexport %s", _worldName.c_str());
}

void Landscape::BuildStaticEntityRecords() {
  _staticEntityRecords.clear();
  _staticEntityRecords.reserve(_typedPlacements.size());
  WorldObjectTypes& types = CurrentWorldObjectTypes();
  for (const TypedObjectPlacement& placement : _typedPlacements) {
    EntityType* const type = types.TypeOfClass(placement.className.c_str());
    if (type == nullptr) continue;
    if (dynamic_cast<EntityAIType*>(type) == nullptr) {
      LstF("Non-AI type %s", placement.className.c_str());
      continue;
    }
    // Its object exists for the world's life: the record is not needed.
    if (type->NeedsPermanentInstance()) continue;
    _staticEntityRecords.push_back(StaticEntityRecord{placement.objectId, Ref<EntityType>(type), placement.position, {}});
  }
  const float grid = _scenery->_landGrid;
  _staticEntityIndex.Reset(static_cast<float>(_scenery->_landRange + 2) * grid);
  for (size_t i = 0; i < _staticEntityRecords.size(); ++i) {
    const Vector3& at = _staticEntityRecords[i].position;
    _staticEntityIndex.Insert({at.x - grid, at.z - grid, at.x + grid, at.z + grid}, static_cast<int32_t>(i));
  }
}

bool Landscape::CellHasPermanentObjects(int x, int z) {
  const auto [start, end] = CellObjectDataRange(x, z);
  if (_worldFile == nullptr || start < 0 || start >= end) return false;
  // The records are read as they come once the file server had its time.
  for (int attempt = 0; attempt < kReadyAttempts; ++attempt) {
    if (_worldFile->PreloadBuffer(nullptr, nullptr, 1, static_cast<uint64_t>(start),
                                  static_cast<uint64_t>(end - start))) {
      break;
    }
    RefreshProgress();
    GFileServerUpdate();
    GFileServerWaitCurrent(kWaitPerAttemptMs);
  }
  std::vector<ObjectRecord> records;
  SerializeBinStream stream(*_worldFile);
  ReadObjectRecordRange(stream, start, end, records);
  WorldObjectTypes& types = CurrentWorldObjectTypes();
  for (const ObjectRecord& record : records) {
    if (record.fileId < 0) return false;
    if (record.modelIndex < 0 || static_cast<size_t>(record.modelIndex) >= _modelNames.size()) continue;
    const char* const model = _modelNames[static_cast<size_t>(record.modelIndex)].c_str();
    if (types.IsModelLoaded(model, record.shapeFlags)) continue;
    if (NeedsPermanentInstance(types.FindShapeDirect(model))) return true;
  }
  return false;
}

void Landscape::CreatePermanentObjects() {
  if (_objectIndex == nullptr) return;
  const int range = _scenery->_landRange;
  ForEachCellInQuadTreeOrder(range, range, [&](int x, int z) {
    if (!_objectCellFlags.Inside(x, z) || (_objectCellFlags(x, z) & 3) == 0) return;
    // Each examined cell moves the display to its records' end, the file
    // being read in the order of the cells.
    struct Advance {
      const Landscape& landscape;
      int64_t end;
      ~Advance() {
        if (end > 0) landscape.AdvanceLoadProgress(static_cast<uint64_t>(end));
      }
    } const advance{*this, CellObjectDataRange(x, z).second};
    if (!CellHasPermanentObjects(x, z)) return;
    for (int attempt = 0; attempt < kReadyAttempts; ++attempt) {
      RefreshProgress();
      GFileServerUpdate();
      GetFrameDurationPredictor().Reset(0.1f);
      if (CellReadiness(1, x, z) != 0) break;
    }
    const ObjectListRef list = UseObjects(x, z, 0);
    if (list.IsNull()) return;
    WorldObjectTypes& types = CurrentWorldObjectTypes();
    for (const Ref<Object>& object : list->Objects()) {
      // The object's own entity type, else the one its model names.
      const EntityType* type = dynamic_cast<const EntityType*>(object->GetType());
      if (type == nullptr && object->GetShape() != nullptr) type = types.FindShapeDirect(object->GetShape()->name.CStr());
      if (!NeedsPermanentInstance(type)) continue;
      // A use never given back: the cell stays loaded for the world's life.
      list->SetUseCount(list->UseCount() + 1);
      break;
    }
  });
}

bool Landscape::ForEachLoadedObject(const std::function<bool(Object&)>& callback) {
  for (int x = 0; x < _objectGrid.Width(); ++x) {
    for (int z = 0; z < _objectGrid.Height(); ++z) {
      const ObjectListFull* const list = _objectGrid.Get(x, z);
      if (list == nullptr) continue;
      // A copy: the callback may change the cell.
      const std::vector<Ref<Object>> objects = list->Objects();
      for (const Ref<Object>& object : objects) {
        if (callback(*object)) return true;
      }
    }
  }
  return false;
}

int Landscape::LoadHousesFromStorage(SerializeBinStream& stream) {
  QIStream* const in = stream.GetLoadStream();
  if (in == nullptr) return -1;
  const uint64_t size = in->GetDataSize();
  int houses = 0;
  while (stream.GetError() == LSOK && in->Tell() < size) {
    const int64_t recordStart = static_cast<int64_t>(in->Tell());
    if (!stream.CountFits(1, 12)) break;
    int32_t recordEnd = 0;
    int64_t id = 0;
    stream.Transfer(recordEnd);
    stream.Transfer(id);
    if (id == 0) break;
    bool applied = false;
    {
      // The link's lock loads the object's cell while the house reads.
      const ObjectLink link(id);
      if (auto* const house = dynamic_cast<HouseStateStorage*>(link.Get())) applied = house->LoadHouseState(stream);
    }
    if (applied) ++houses;
    // The next record starts where this one says it ends, whatever the
    // building read; an end that does not lie after the record's start
    // inside the file ends the reading.
    if (recordEnd <= recordStart || static_cast<uint64_t>(recordEnd) > size) break;
    if (!applied) {
      LstF("Unable to load house[%d] from storage at 0x%x", houses, static_cast<unsigned>(recordStart));
    }
    if (stream.GetError() != LSOK) break;
    stream.SeekG(recordEnd);
  }
  return houses;
}

int Landscape::SaveHousesToStorage(SerializeBinStream& stream) {
  if (!stream.IsSaving()) return 0;
  int houses = 0;
  ForEachLoadedObject([&](Object& object) {
    auto* const house = dynamic_cast<HouseStateStorage*>(&object);
    if (house == nullptr || object.GetObjectIdValue() >= 0) return false;
    QOStrStream state;
    SerializeBinStream stateStream(state);
    if (!house->SaveHouseState(stateStream)) return false;
    const int32_t at = stream.ReportFileNotWriteable();
    int32_t placeholder = 0;
    int64_t id = object.GetObjectIdValue();
    stream.Transfer(placeholder);
    stream.Transfer(id);
    stream.TransferBinary(const_cast<char*>(state.GetData()), static_cast<int32_t>(state.Tell()));
    stream.PatchPosition(at);
    ++houses;
    return false;
  });
  int32_t endMarker = -1;
  int64_t noId = 0;
  stream.Transfer(endMarker);
  stream.Transfer(noId);
  return houses;
}

bool Landscape::LoadAreaMap(const char* fileName) {
  const std::string name = fileName != nullptr ? fileName : "";
  if (!IsDataRootName(name)) return false;
  QIFStreamB file;
  file.AutoOpen(name.c_str());
  if (file.IsFail() || file.GetDataSize() == 0) return false;
  // The map holds at most 32 bits a cell; a file far beyond any world's
  // grid is refused before it is read into memory.
  constexpr uint64_t kMaxAreaMapBytes = 256ull << 20;
  const uint64_t size = file.GetDataSize();
  std::vector<uint8_t> bytes;
  if (size <= kMaxAreaMapBytes) {
    bytes.resize(static_cast<size_t>(size));
    file.Seek(0);
    if (file.Read(bytes.data(), size) != size) bytes.clear();
  }
  ValuePackReader reader(bytes.data(), bytes.size());
  if (bytes.empty() || !_areaMap.ReadLayer(reader, AreaFlagLayerForm::kAreaFlags)) {
    LstF("Area map %s: not a readable area flag map", name.c_str());
    return false;
  }
  return true;
}
