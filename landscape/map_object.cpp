#include "landscape/map_object.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "banks/serialize_bin_stream.h"
#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"

namespace map_object {

constexpr const char* kNames[kMapTypeCount] = {
    "TREE",       "SMALL TREE", "BUSH",     "BUILDING",    "HOUSE",      "FOREST BORDER", "FOREST TRIANGLE",
    "FOREST SQUARE", "CHURCH",  "CHAPEL",   "CROSS",       "ROCK",       "BUNKER",        "FORTRESS",
    "FOUNTAIN",   "VIEW-TOWER", "LIGHTHOUSE", "QUAY",      "FUELSTATION", "HOSPITAL",     "FENCE",
    "WALL",       "HIDE",       "BUSSTOP",  "ROAD",        "FOREST",     "TRANSMITTER",   "STACK",
    "RUIN",       "TOURISM",    "WATERTOWER", "TRACK",     "MAIN ROAD",  "ROCKS",         "POWER LINES",
    "RAILWAY"};

enum class Payload { kPlain, kPos, kAngle, kLine, kRect, kRectColored, kForest, kRailWay };

Payload PayloadOf(int32_t type) {
  switch (type) {
    case 3: case 4: case 8: case 9: case 18: case 19: case 20: case 21: case 28: case 29:
      return Payload::kRectColored;
    case 5: case 7:
      return Payload::kPlain;
    case 6:
      return Payload::kAngle;
    case 24: case 31: case 32:
      return Payload::kRect;
    case 25: case 33:
      return Payload::kForest;
    case 34:
      return Payload::kLine;
    case 35:
      return Payload::kRailWay;
    default:
      return Payload::kPos;
  }
}

std::unique_ptr<MapObject> Make(int32_t type, int32_t fileId) {
  switch (PayloadOf(type)) {
    case Payload::kPlain: return std::make_unique<MapObjectPlain>(type, fileId);
    case Payload::kPos: return std::make_unique<MapObjectWithPos>(type, fileId);
    case Payload::kAngle: return std::make_unique<MapObjectWithAngle>(type, fileId);
    case Payload::kLine: return std::make_unique<MapObjectWithLine>(type, fileId);
    case Payload::kRect: return std::make_unique<MapObjectWithRect>(type, fileId);
    case Payload::kRectColored: return std::make_unique<MapObjectWithRectColored>(type, fileId);
    case Payload::kForest: return std::make_unique<MapObjectForest>(type, fileId);
    case Payload::kRailWay: return std::make_unique<MapObjectRailWay>(type, fileId);
  }
  return nullptr;
}

// No colour byte above 128: the brightest scaled to 128, the others alike.
uint32_t ReadColor(uint32_t stored) {
  int bytes[3] = {static_cast<int>(stored & 0xFF), static_cast<int>((stored >> 8) & 0xFF),
                  static_cast<int>((stored >> 16) & 0xFF)};
  const int brightest = std::max({bytes[0], bytes[1], bytes[2]});
  if (brightest > 128) {
    for (int& byte : bytes) byte = static_cast<int>(std::lround(byte * 128.0 / brightest));
  }
  return 0xFF000000u | static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16);
}

void SetRectOfModel(MapObjectWithRect& rect, const LODShape& shape, const Matrix4& transform) {
  const Vector3& low = shape.minMax[0];
  const Vector3& high = shape.minMax[1];
  const Vector3 corners[4] = {{low.x, 0, low.z}, {high.x, 0, low.z}, {high.x, 0, high.z}, {low.x, 0, high.z}};
  for (int i = 0; i < 4; ++i) {
    const Vector3 world = transform.TransformPoint(corners[i]);
    rect.corners[i][0] = world.x;
    rect.corners[i][1] = world.z;
  }
}

}  // namespace map_object

const char* MapTypeName(int32_t type) {
  return type >= 0 && type < kMapTypeCount ? map_object::kNames[type] : nullptr;
}

int32_t ModelMapType(const LODShape& shape) {
  if (shape.mapType != kMapTypeHide) return shape.mapType < kMapTypeCount ? shape.mapType : kMapTypeHide;
  const Shape* const geometry = shape.LevelShape(shape.geometryLevel);
  if (geometry == nullptr) return kMapTypeHide;
  const RString& name = geometry->GetPropertyValue("map");
  if (name.IsEmpty()) return kMapTypeHide;
  for (int32_t type = 0; type < kMapTypeCount; ++type) {
    if (strcasecmp(name.CStr(), map_object::kNames[type]) == 0) return type;
  }
  return kMapTypeHide;
}

void MapObject::Serialize(SerializeBinStream& stream) {
  if (!stream.IsLoading()) stream.Transfer(type_);
  stream.Transfer(fileId_);
  TransferFields(stream);
}

void MapObjectWithPos::TransferFields(SerializeBinStream& stream) {
  stream.Transfer(x);
  stream.Transfer(z);
}

void MapObjectWithAngle::TransferFields(SerializeBinStream& stream) { stream.Transfer(angle); }

void MapObjectWithLine::TransferFields(SerializeBinStream& stream) {
  stream.Transfer(x1);
  stream.Transfer(z1);
  stream.Transfer(x2);
  stream.Transfer(z2);
}

void MapObjectWithRect::TransferFields(SerializeBinStream& stream) {
  for (float(&corner)[2] : corners) {
    stream.Transfer(corner[0]);
    stream.Transfer(corner[1]);
  }
}

void MapObjectWithRectColored::TransferFields(SerializeBinStream& stream) {
  MapObjectWithRect::TransferFields(stream);
  stream.Transfer(color);
  if (stream.IsLoading()) color = map_object::ReadColor(color);
}

void MapObjectForest::TransferFields(SerializeBinStream& stream) {
  stream.Transfer(indexZ);
  stream.Transfer(indexX);
  stream.Transfer(perSide);
  stream.Transfer(perSideAgain);
  for (float& density : densities) stream.Transfer(density);
}

void MapObjectRailWay::TransferFields(SerializeBinStream& stream) {
  for (float& value : line) stream.Transfer(value);
  for (int32_t& value : values) stream.Transfer(value);
  stream.Transfer(flag);
}

std::unique_ptr<MapObject> NewMapObject(int32_t type) {
  if (type < 0 || type >= kMapTypeCount) {
    ErrF("Unknown map type loaded");
    return nullptr;
  }
  return map_object::Make(type, -1);
}

std::unique_ptr<MapObject> MapObjectOf(const Object& object) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr) return nullptr;
  const int32_t type = ModelMapType(*shape);
  std::unique_ptr<MapObject> made = map_object::Make(type, object.CreationId());
  const Matrix4 transform = object.GetVisualState().Transform();
  switch (map_object::PayloadOf(type)) {
    case map_object::Payload::kPos: {
      auto& point = static_cast<MapObjectWithPos&>(*made);
      point.x = transform.position.x;
      point.z = transform.position.z;
      break;
    }
    case map_object::Payload::kAngle:
      static_cast<MapObjectWithAngle&>(*made).angle =
          std::atan2(transform.orientation.Direction().x, transform.orientation.Direction().z);
      break;
    case map_object::Payload::kLine: {
      auto& line = static_cast<MapObjectWithLine&>(*made);
      const Vector3 from = transform.TransformPoint(Vector3(0, 0, shape->minMax[0].z));
      const Vector3 to = transform.TransformPoint(Vector3(0, 0, shape->minMax[1].z));
      line.x1 = from.x;
      line.z1 = from.z;
      line.x2 = to.x;
      line.z2 = to.z;
      break;
    }
    case map_object::Payload::kRect:
      map_object::SetRectOfModel(static_cast<MapObjectWithRect&>(*made), *shape, transform);
      break;
    case map_object::Payload::kRectColored: {
      auto& rect = static_cast<MapObjectWithRectColored&>(*made);
      map_object::SetRectOfModel(rect, *shape, transform);
      rect.color = shape->color;
      break;
    }
    case map_object::Payload::kRailWay: {
      auto& rail = static_cast<MapObjectRailWay&>(*made);
      const Vector3 from = transform.TransformPoint(Vector3(0, 0, shape->minMax[0].z));
      const Vector3 to = transform.TransformPoint(Vector3(0, 0, shape->minMax[1].z));
      rail.line[0] = from.x;
      rail.line[1] = from.z;
      rail.line[2] = to.x;
      rail.line[3] = to.z;
      break;
    }
    case map_object::Payload::kPlain:
    case map_object::Payload::kForest:
      break;
  }
  return made;
}
