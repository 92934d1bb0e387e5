#pragma once
// Named places of the map: location types (read from "CfgLocationTypes",
// one object per name while something holds it), the locations of a world
// and their area test, and the reader of the locations a world's
// configuration names (its class "Names").

#include <cstdint>
#include <functional>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "core/links/llink.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "textures/texture.h"

class GameVarSpace;
class Object;
class ParamArchive;
class ParamEntry;
class TrackSoftLinks;

// How the map draws the locations of a type; a name outside the table
// reads kUnknown.
enum class LocationDrawStyle : int32_t {
  kUnknown = INT32_MIN,
  kIcon = 0,
  kArea = 1,
  kMount = 2,
  kName = 3,
};
// The style of a name, compared ignoring case.
LocationDrawStyle LocationDrawStyleOf(const char* name);

class LocationType : public RemoveLLinks {
 public:
  // Reads "CfgLocationTypes" >> name of the global configuration; a class
  // that is not there gives the configuration's fallbacks.
  explicit LocationType(const RString& name);

  RString name;
  LocationDrawStyle drawStyle = LocationDrawStyle::kIcon;
  Ref<Texture> texture;
  // ARGB.
  uint32_t color = 0;
  float size = 0;
  // The font's configured name; the server's engine has no fonts to fetch.
  RString font;
  float textSize = 0;
  float importance = 0;
  int32_t shadow = 0;
};

// The types loaded so far, in load order. The bank holds no reference: a
// type lives while a location (or a query) holds it, and its slot is taken
// by the next type loaded once it is gone.
class LocationTypeBank {
 public:
  // The live type whose name equals this one ignoring case; null if none.
  LocationType* Find(const char* name) const;
  // A new type of that name, in the first dead slot or appended.
  Ref<LocationType> Load(const char* name);
  // Find, else Load; never null.
  Ref<LocationType> FindOrLoad(const char* name);

 private:
  std::vector<LLink<LocationType>> types_;
};

LocationTypeBank& GLocationTypeBank();

struct LocationSpeechVariant {
  RString name;
  std::vector<RString> speech;
};

// The object a location follows. It holds the object's link tracker, so it
// reads null once the object is gone and pins nothing: an object that is
// not present gives no position.
class LocationAttachment {
 public:
  LocationAttachment();
  ~LocationAttachment();
  LocationAttachment(const LocationAttachment&) = delete;
  LocationAttachment& operator=(const LocationAttachment&) = delete;

  // Null detaches.
  void Set(Object* object);
  Object* Get() const;

 private:
  Ref<TrackSoftLinks> tracker_;
};

// Finds the world entity of an object id for a loading location; the World
// installs it. Until then, and for an id nothing has, null.
using LocationEntityFinder = Object* (*)(int64_t objectId);
void SetLocationEntityFinder(LocationEntityFinder finder);

class Location : public RemoveLLinks {
 public:
  // Empty, for loading: no type, at the origin.
  Location() = default;
  Location(Ref<LocationType> type, const Vector3& position, float a, float b, float angle = 0);
  Location(const char* typeName, const Vector3& position, float a, float b);

  // The location's centre: the attached object's position while it is
  // present, else the stored position.
  Vector3 GetPosition() const;
  // Whether the point lies in the area, heights ignored; the boundary is
  // inside, a zero half size contains nothing.
  bool IsInside(const Vector3& point) const;
  // Adds the variant unless one of its name is there; whether it did.
  bool AddSpeechVariant(LocationSpeechVariant variant);

  // The location's own variables; a plain location has none.
  virtual const GameVarSpace* GetVars() const { return nullptr; }
  virtual GameVarSpace* GetVars() { return nullptr; }
  // Saves or loads every member in the archive's current class (both
  // loading passes: the type on the first, the attached object on the
  // second).
  virtual LSError Serialize(ParamArchive& archive);
  // Writes a reference to the location into the archive's current class:
  // a static one by its cell ("x", "y") and id, a dynamic one by id alone.
  LSError SerializeRef(ParamArchive& archive);
  // Whether the script setters may change it: created by a script or
  // loaded from a save.
  bool IsDynamic() const { return id < 0; }

  Ref<LocationType> type;
  Vector3 position;
  LocationAttachment attached;
  // Half sizes along the first axis (x at angle 0) and the second (z).
  float a = 0;
  float b = 0;
  // Radians.
  float angle = 0;
  bool rectangular = false;
  float importance = 0;
  // The distance to the nearest more important location of the same draw
  // style, for the map; not saved.
  float displayClearance = 0;
  RString text;
  // The class name of a configured location; empty for others.
  RString className;
  std::vector<RString> speech;
  std::vector<LocationSpeechVariant> speechVariants;
  // The side number; 4 is "UNKNOWN".
  int32_t side = 4;
  RString varName;
  int32_t id = -1;
};

// A location's configured angle in degrees reduced by whole turns into
// [0, 360] (an odd multiple of 360 stays 360, an even one becomes 0), in
// radians.
float ReducedLocationAngle(float degrees);

// The most entries of a "Names" class that are read.
inline constexpr int kMaxConfiguredLocations = 65536;

// Reads the locations of a world's "Names" class in entry order, handing
// each to add: entry j of N ranks (N - j) / N above its type's importance.
// Entries that are not classes are skipped but still count.
void ReadConfiguredLocations(const ParamEntry& names, const std::function<void(Ref<Location>)>& add);
