/*
 * Builds the map shapes of world objects and moves their records to and from a binary stream. The
 * type number ties the two together: it picks the payload, the payload picks the class, and the
 * class fixes which fields follow the type and the id in the record. Building goes from
 * MapObjectOf through ModelMapType to a builder for static objects or for roads, which carries
 * model points into world x and z. Reading back starts from NewMapObject with a type the caller
 * has already read, then Serialize fills in the rest.
 */
#include "landscape/map_object.h"

#include <algorithm>
#include <cmath>
#include <strings.h>
#include <tuple>
#include <utility>

#include "banks/serialize_bin_stream.h"
#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"

namespace map_object {

// The position in the table is the type number, so the order must not change: "TREE" is 0, "HIDE"
// is 22 (kMapTypeHide) and "RAILWAY" is 35.
constexpr const char* kNames[kMapTypeCount] = {
    "TREE",       "SMALL TREE", "BUSH",     "BUILDING",    "HOUSE",      "FOREST BORDER", "FOREST TRIANGLE",
    "FOREST SQUARE", "CHURCH",  "CHAPEL",   "CROSS",       "ROCK",       "BUNKER",        "FORTRESS",
    "FOUNTAIN",   "VIEW-TOWER", "LIGHTHOUSE", "QUAY",      "FUELSTATION", "HOSPITAL",     "FENCE",
    "WALL",       "HIDE",       "BUSSTOP",  "ROAD",        "FOREST",     "TRANSMITTER",   "STACK",
    "RUIN",       "TOURISM",    "WATERTOWER", "TRACK",     "MAIN ROAD",  "ROCKS",         "POWER LINES",
    "RAILWAY"};

enum class Payload { kPlain, kPos, kAngle, kLine, kRect, kRectColored, kForest, kRailWay };

// Decides the record's layout for reading as well as building, so moving a type to another payload
// changes how existing records of that type are read. Types not listed become a point, and that
// takes in numbers outside the table, which is why NewMapObject checks the range first.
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
  // Taken before the loop below changes the bytes, so that all three are scaled by the same
  // factor.
  const int brightest = std::max({bytes[0], bytes[1], bytes[2]});
  if (brightest > 128) {
    // Bytes 255, 128 and 64 become 128, 64 and 32: the proportions stay, up to rounding.
    for (int& byte : bytes) byte = static_cast<int>(std::lround(byte * 128.0 / brightest));
  }
  // The stored alpha is dropped and replaced by 0xFF.
  return 0xFF000000u | static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16);
}

// The rectangle's corners, turned to world x and z.
void SetCorners(MapObjectWithRect& rect, const Vector3 (&corners)[4], const Matrix4& transform) {
  for (int i = 0; i < 4; ++i) {
    const Vector3 world = transform.TransformPoint(corners[i]);
    rect.corners[i][0] = world.x;
    rect.corners[i][1] = world.z;
  }
}

void SetRectOfModel(MapObjectWithRect& rect, const LODShape& shape, const Matrix4& transform) {
  const Vector3& low = shape.minMax[0];
  const Vector3& high = shape.minMax[1];
  // Corners go row by row, not around the outline: 0 and 3 are opposite, as are 1 and 2. The road
  // rectangle from the geometry's box uses the same order.
  const Vector3 corners[4] = {{low.x, 0, low.z}, {high.x, 0, low.z}, {low.x, 0, high.z}, {high.x, 0, high.z}};
  SetCorners(rect, corners, transform);
}

// A road's rectangle: its memory points, else the top of its geometry's
// box, else the model's origin.
void SetRectOfRoad(MapObjectWithRect& rect, LODShape& shape, const Matrix4& transform) {
  Vector3 corners[4];
  if (shape.memoryLevel >= 0) {
    const char* const names[4] = {"LB", "PB", "LE", "PE"};
    for (int i = 0; i < 4; ++i) corners[i] = shape.MemoryPoint(names[i], nullptr);
  } else if (const Shape* geometry = shape.LevelShape(shape.geometryLevel)) {
    const Vector3& low = geometry->BoxMinimum();
    const Vector3& high = geometry->BoxMaximum();
    // The height counts even though the map drops y: under a tilted transform it shifts the
    // corner's world x and z.
    corners[0] = Vector3(low.x, high.y, low.z);
    corners[1] = Vector3(high.x, high.y, low.z);
    corners[2] = Vector3(low.x, high.y, high.z);
    corners[3] = Vector3(high.x, high.y, high.z);
  }
  SetCorners(rect, corners, transform);
}

}  // namespace map_object

const char* MapTypeName(int32_t type) {
  return type >= 0 && type < kMapTypeCount ? map_object::kNames[type] : nullptr;
}

int32_t ModelMapType(const LODShape& shape) {
  // kMapTypeHide doubles as "nothing given" here, so the property is consulted just for that
  // value. A given type of 36 or more becomes kMapTypeHide without a look at the property.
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
  // The type is written but not read, because the caller needs it beforehand to create an object
  // of the right class. Reading it here again would shift the fields after it by four bytes.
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
  // The cap applies on reading alone; writing stores the colour as it is, so a bright colour comes
  // back darker than it was written.
  if (stream.IsLoading()) color = map_object::ReadColor(color);
}

// Four single bytes and four floats, which must stay equal to the 20 that PayloadBytes reports.
void MapObjectForest::TransferFields(SerializeBinStream& stream) {
  stream.Transfer(indexX);
  stream.Transfer(indexZ);
  stream.Transfer(perSideX);
  stream.Transfer(perSideZ);
  for (float& density : densities) stream.Transfer(density);
}

void MapObjectRailWay::TransferFields(SerializeBinStream& stream) {
  for (float(&point)[2] : points) {
    stream.Transfer(point[0]);
    stream.Transfer(point[1]);
  }
  // One byte after six floats makes the 25 bytes of PayloadBytes.
  stream.Transfer(hasThirdPoint);
}

Vector3 MapObjectWithRect::Centre(const Vector3&) const {
  return Vector3((corners[0][0] + corners[1][0] + corners[2][0] + corners[3][0]) * 0.25f, 0,
                 (corners[0][1] + corners[1][1] + corners[2][1] + corners[3][1]) * 0.25f);
}

Vector3 MapObjectWithRect::Point(int index) const {
  if (index < 0 || index > 3) return Vector3();
  return Vector3(corners[index][0], 0, corners[index][1]);
}

// The middle of the first two points; the third has no part in it, whether or not it is set.
Vector3 MapObjectRailWay::Centre(const Vector3&) const {
  return Vector3((points[0][0] + points[1][0]) * 0.5f, 0, (points[0][1] + points[1][1]) * 0.5f);
}

Vector3 MapObjectRailWay::Point(int index) const {
  if (index < 0 || index > 2) return Vector3();
  return Vector3(points[index][0], 0, points[index][1]);
}

std::unique_ptr<MapObject> NewMapObject(int32_t type) {
  if (type < 0 || type >= kMapTypeCount) {
    ErrF("Unknown map type loaded");
    return nullptr;
  }
  // The id stays -1 until Serialize reads one.
  return map_object::Make(type, -1);
}

namespace map_object {

std::unique_ptr<MapObject> OfStaticObject(const Object& object, LODShape& shape, int32_t type) {
  const Matrix4 transform = object.GetVisualState().Transform();
  const auto worldPoint = [&](const char* name) {
    const Vector3 at = transform.TransformPoint(shape.MemoryPoint(name, nullptr));
    return std::pair{at.x, at.z};
  };
  switch (PayloadOf(type)) {
    case Payload::kRectColored: {
      auto rect = std::make_unique<MapObjectWithRectColored>(type, object.CreationId());
      SetRectOfModel(*rect, shape, transform);
      // Copied without the cap that reading applies.
      rect->color = shape.color;
      return rect;
    }
    case Payload::kPlain:
      return std::make_unique<MapObjectPlain>(type, object.CreationId());
    case Payload::kAngle: {
      const Vector3 direction = transform.orientation.Direction();
      // The turn is measured from the z axis towards x: a direction along +z gives 0, one along +x
      // gives a quarter turn (about 1.57).
      return std::make_unique<MapObjectWithAngle>(type, object.CreationId(), std::atan2(direction.x, direction.z));
    }
    case Payload::kLine: {
      auto line = std::make_unique<MapObjectWithLine>(type, object.CreationId());
      std::tie(line->x1, line->z1) = worldPoint("map1");
      std::tie(line->x2, line->z2) = worldPoint("map2");
      return line;
    }
    case Payload::kRailWay: {
      auto rail = std::make_unique<MapObjectRailWay>(type, object.CreationId());
      const char* const names[3] = {"map1", "map2", "map3"};
      for (int i = 0; i < 3; ++i) std::tie(rail->points[i][0], rail->points[i][1]) = worldPoint(names[i]);
      // Tested in model coordinates, since the zero vector there turns into the object's own
      // position in the world. Without a third point, points[2] therefore still holds that
      // position, and the flag alone tells the two cases apart.
      const Vector3 third = shape.MemoryPoint("map3", nullptr);
      if (third.x != 0 || third.y != 0 || third.z != 0) rail->SetHasThirdPoint();
      return rail;
    }
    case Payload::kRect:
    // These types are not built from a static object; they leave the switch for the error below.
    case Payload::kForest:
      break;
    case Payload::kPos:
      if (type < kMapTypeCount) {
        return std::make_unique<MapObjectWithPos>(type, object.CreationId(), transform.position.x,
                                                  transform.position.z);
      }
      break;
  }
  ErrF("Unknown map type");
  return nullptr;
}

std::unique_ptr<MapObject> OfRoad(const Object& object, LODShape& shape, int32_t type) {
  const Matrix4 transform = object.GetVisualState().Transform();
  if (type == kMapTypeHide) {
    return std::make_unique<MapObjectWithPos>(type, object.CreationId(), transform.position.x, transform.position.z);
  }
  constexpr int32_t kRoad = 24, kTrack = 31, kMainRoad = 32;
  // Any type but track and main road comes out as a plain road: a road model of type 3 gives a
  // record of type 24. All three have the kRect payload, so NewMapObject creates the same class
  // when the record is read.
  auto rect = std::make_unique<MapObjectWithRect>(type == kTrack || type == kMainRoad ? type : kRoad,
                                                  object.CreationId());
  SetRectOfRoad(*rect, shape, transform);
  return rect;
}

}  // namespace map_object

// The type comes from the model, but the object's kind chooses the builder, so the same model type
// can give different shapes: type 3 is a coloured rectangle for a static object and a plain road
// rectangle for a road.
std::unique_ptr<MapObject> MapObjectOf(const Object& object) {
  LODShape* const shape = object.GetShape();
  if (shape == nullptr) return nullptr;
  const int32_t type = ModelMapType(*shape);
  switch (object.GetObjectKind()) {
    case ObjectKind::Primary:
    case ObjectKind::Decal:
      return map_object::OfStaticObject(object, *shape, type);
    case ObjectKind::Road:
      return map_object::OfRoad(object, *shape, type);
    default:
      return nullptr;
  }
}
