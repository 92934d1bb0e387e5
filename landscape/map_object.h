#pragma once
// Map objects: the simple shapes by which the world's objects show on the
// map (a point for a tree, a rectangle for a building or a road, a line
// for a power line, forest squares for dense trees or rocks), one class
// per payload, with the byte layout of the world file's records.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vector3.h"

class LODShape;
class Object;
class SerializeBinStream;

// Map types 0 to 35 come from a model's "map" property.
inline constexpr int32_t kMapTypeCount = 36;
// The type of a model whose "map" property is empty or names no type.
inline constexpr int32_t kMapTypeHide = 22;

// The "map" property's text of a type ("TREE", "SMALL TREE", ...); null
// outside 0 to 35.
const char* MapTypeName(int32_t type);
// The model's map type: the one it was given, else the type its "map"
// property names (compared ignoring case), else kMapTypeHide.
int32_t ModelMapType(const LODShape& shape);

class MapObject {
 public:
  virtual ~MapObject() = default;
  MapObject(const MapObject&) = delete;
  MapObject& operator=(const MapObject&) = delete;

  int32_t Type() const { return type_; }
  // The file id of the object it stands for; -1 for a forest square.
  int32_t FileId() const { return fileId_; }

  // Writes (type first) or reads (the type already read) the record.
  void Serialize(SerializeBinStream& stream);
  // What the map drawing reads of it; points lie at height 0.
  virtual Vector3 Centre(const Vector3& fallback) const { return fallback; }
  // Points 0 .. 3 (the zero vector where the record has none).
  virtual Vector3 Point(int index) const { return Vector3(); }
  virtual bool Flag() const { return false; }
  // ARGB; opaque black unless the record has a colour.
  virtual uint32_t Color() const { return 0xFF000000u; }
  virtual float Angle() const { return 0; }
  virtual void SetAngle(float) {}

  // What the map-object cache charges for it.
  virtual size_t Size() const = 0;
  // The bytes of its record after the type and the id.
  virtual int32_t PayloadBytes() const = 0;

 protected:
  MapObject(int32_t type, int32_t fileId) : type_(type), fileId_(fileId) {}
  virtual void TransferFields(SerializeBinStream& stream) = 0;

 private:
  int32_t type_;
  int32_t fileId_;
};

// Forest borders and squares: the type and the id.
class MapObjectPlain final : public MapObject {
 public:
  MapObjectPlain(int32_t type, int32_t fileId) : MapObject(type, fileId) {}
  size_t Size() const override { return sizeof *this; }
  int32_t PayloadBytes() const override { return 0; }

 private:
  void TransferFields(SerializeBinStream&) override {}
};

class MapObjectWithPos final : public MapObject {
 public:
  MapObjectWithPos(int32_t type, int32_t fileId, float atX = 0, float atZ = 0)
      : MapObject(type, fileId), x(atX), z(atZ) {}
  size_t Size() const override { return sizeof *this; }
  int32_t PayloadBytes() const override { return 8; }
  Vector3 Centre(const Vector3&) const override { return Vector3(x, 0, z); }
  float x, z;

 private:
  void TransferFields(SerializeBinStream& stream) override;
};

// A forest triangle: its turn.
class MapObjectWithAngle final : public MapObject {
 public:
  MapObjectWithAngle(int32_t type, int32_t fileId, float turn = 0) : MapObject(type, fileId), angle(turn) {}
  size_t Size() const override { return sizeof *this; }
  int32_t PayloadBytes() const override { return 4; }
  float Angle() const override { return angle; }
  void SetAngle(float turn) override { angle = turn; }
  float angle;

 private:
  void TransferFields(SerializeBinStream& stream) override;
};

class MapObjectWithLine final : public MapObject {
 public:
  MapObjectWithLine(int32_t type, int32_t fileId) : MapObject(type, fileId) {}
  size_t Size() const override { return sizeof *this; }
  int32_t PayloadBytes() const override { return 16; }
  Vector3 Centre(const Vector3&) const override { return Vector3((x1 + x2) * 0.5f, 0, (z1 + z2) * 0.5f); }
  // Points 1, 2, 1, 2.
  Vector3 Point(int index) const override { return index % 2 == 0 ? Vector3(x1, 0, z1) : Vector3(x2, 0, z2); }
  float x1 = 0, z1 = 0, x2 = 0, z2 = 0;

 private:
  void TransferFields(SerializeBinStream& stream) override;
};

class MapObjectWithRect : public MapObject {
 public:
  MapObjectWithRect(int32_t type, int32_t fileId) : MapObject(type, fileId) {}
  size_t Size() const override { return sizeof *this; }
  int32_t PayloadBytes() const override { return 32; }
  Vector3 Centre(const Vector3&) const override;
  Vector3 Point(int index) const override;
  // Four corners, x and z each.
  float corners[4][2] = {};

 protected:
  void TransferFields(SerializeBinStream& stream) override;
};

class MapObjectWithRectColored final : public MapObjectWithRect {
 public:
  MapObjectWithRectColored(int32_t type, int32_t fileId) : MapObjectWithRect(type, fileId) {}
  size_t Size() const override { return sizeof *this; }
  int32_t PayloadBytes() const override { return 36; }
  uint32_t Color() const override { return color; }
  // Three colour bytes in the low 24 bits, alpha in the high byte. Read
  // back, alpha is 0xFF and no colour byte exceeds 128.
  uint32_t color = 0;

 private:
  void TransferFields(SerializeBinStream& stream) override;
};

// A sub-square of a land cell in a forest (or a field of rocks), with the
// density at its corners as multiples of the threshold.
class MapObjectForest final : public MapObject {
 public:
  MapObjectForest(int32_t type, int32_t fileId) : MapObject(type, fileId) {}
  size_t Size() const override { return sizeof *this; }
  int32_t PayloadBytes() const override { return 20; }
  // The sub-square's indices in the cell and the divisions of its sides.
  uint8_t indexX = 0, indexZ = 0, perSideX = 1, perSideZ = 1;
  // The corners (x, z), (x, z + 1), (x + 1, z), (x + 1, z + 1).
  float densities[4] = {};

 private:
  void TransferFields(SerializeBinStream& stream) override;
};

class MapObjectRailWay final : public MapObject {
 public:
  MapObjectRailWay(int32_t type, int32_t fileId) : MapObject(type, fileId) {}
  size_t Size() const override { return sizeof *this; }
  int32_t PayloadBytes() const override { return 25; }
  Vector3 Centre(const Vector3&) const override;
  // Points 1, 2, 3 and the zero vector.
  Vector3 Point(int index) const override;
  bool Flag() const override { return hasThirdPoint != 0; }
  void SetHasThirdPoint() { hasThirdPoint = 1; }
  // Points 1, 2 and 3, x and z each.
  float points[3][2] = {};
  uint8_t hasThirdPoint = 0;

 private:
  void TransferFields(SerializeBinStream& stream) override;
};

// The empty map object of a type, file id -1; null (and "Unknown map type
// loaded" in the error log) outside 0 to 35.
std::unique_ptr<MapObject> NewMapObject(int32_t type);
// The map object of an object: by its model's map type, for plain static
// objects and terrain decals its place (position, turn, the box or the
// "map1" .. "map3" memory points of its model), for roads a point (hidden
// roads) or the rectangle of the "LB", "PB", "LE", "PE" memory points;
// null without a model, for other kinds of object, and ("Unknown map type"
// in the error log) for the types made only by type: roads, forests and
// rocks.
std::unique_ptr<MapObject> MapObjectOf(const Object& object);
// Reads one cell's records while the stream is before end and reads
// without error; a type outside 0 to 35 is reported ("%s: Bad type
// reached: %d,%d: %d" with the world, the cell and the type) and ends the
// reading. What was read whole stays.
void ReadMapObjectRecords(SerializeBinStream& stream, int64_t end, const char* worldName, int x, int z,
                          std::vector<std::unique_ptr<MapObject>>& objects);
