/*
 * Builds locations from the configuration or an archive and answers where they are and which
 * points they cover. Location types come from a bank that keeps weak links, so locations naming
 * the same type share one object for as long as one of them holds it. A location may follow an
 * object through its link tracker, and its position is then read from that object at each request.
 * Loading takes two passes: the type is resolved in the first, the attached object in a later one
 * through a finder that has to be installed beforehand.
 */
#include "missions/records/location.h"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/messages/soft_link_tracker.h"
#include "objects/object.h"
#include "objects/object_keys.h"
#include "objects/object_link.h"

namespace {

struct DrawStyleName {
  LocationDrawStyle style;
  const char* name;
};
constexpr DrawStyleName kDrawStyles[] = {
    {LocationDrawStyle::kIcon, "Icon"},
    {LocationDrawStyle::kArea, "Area"},
    {LocationDrawStyle::kMount, "Mount"},
    {LocationDrawStyle::kName, "Name"},
};

uint8_t ColorByte(float value) {
  // Negative values are cut before scaling and large ones after it, so the cast gets 0 to 255.
  // rint takes halves to the even number: 0.5 gives 127.5 and then 128.
  const float scaled = std::rint(std::max(value, 0.0f) * 255.0f);
  return static_cast<uint8_t>(std::min(scaled, 255.0f));
}

// "color" as 4 (r, g, b, a) or 3 numbers packed into ARGB; another length
// gives 0.
uint32_t ReadPackedColor(const ParamEntry& entry) {
  // For example {1, 0.5, 0} has no alpha, which then counts as 1, and packs to 0xFFFF8000.
  const int n = entry.GetSize();
  if (n != 3 && n != 4) return 0;
  const float r = entry.GetItem(0).GetFloat();
  const float g = entry.GetItem(1).GetFloat();
  const float b = entry.GetItem(2).GetFloat();
  const float alpha = n == 4 ? entry.GetItem(3).GetFloat() : 1.0f;
  return (uint32_t{ColorByte(alpha)} << 24) | (uint32_t{ColorByte(r)} << 16) | (uint32_t{ColorByte(g)} << 8) |
         ColorByte(b);
}

// The texture file name with ".paa" when it has no extension.
RString TextureFileName(const RString& name) {
  std::string file = name.CStr();
  if (file.empty()) return name;
  const size_t slash = file.find_last_of("\\/");
  const size_t dot = file.find_last_of('.');
  // A dot before the last slash belongs to a folder, not to an extension: "a.b\icon" becomes
  // "a.b\icon.paa", while "icon.pac" is kept.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) file += ".paa";
  return RString(file.c_str());
}

// A missing entry and one that is not an array both give an empty list.
std::vector<RString> ReadWords(const ParamEntry& owner, const char* name) {
  std::vector<RString> words;
  const ParamEntryPtr array = owner.FindEntry(name);
  if (!array || !array->IsArray()) return words;
  const int n = array->GetSize();
  words.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) words.push_back(array->GetItem(i).GetValue());
  return words;
}

float LengthOf(float dx, float dz) {
  const float squared = dx * dx + dz * dz;
  // Keeps 1 / sqrt away from zero, where the product would be NaN. Above the threshold the result
  // is the plain length: for 3 and 4, 25 * 0.2 = 5.
  if (!(squared > FLT_MIN)) return 0.0f;
  return squared * (1.0f / std::sqrt(squared));
}

// Returns a reference to the one stored pointer, so the setter can assign through it. It is null
// until a finder is installed.
LocationEntityFinder& EntityFinder() {
  static LocationEntityFinder finder = nullptr;
  return finder;
}

constexpr int kLocationMinVersion = 1;
// Must equal the initial value of side in the header, as a side with this value is left out of a
// save.
constexpr int32_t kUnknownSide = 4;

}  // namespace

// Defined here, where the tracker's type is complete; the header only declares it, and the Ref
// member needs the full type to release it.
LocationAttachment::LocationAttachment() = default;
LocationAttachment::~LocationAttachment() = default;

void LocationAttachment::Set(Object* object) {
  if (object == nullptr) {
    tracker_.Free();
    return;
  }
  // The tracker is kept rather than the object, so the attachment does not prolong the object's
  // life.
  tracker_ = object->GetTracker();
}

Object* LocationAttachment::Get() const {
  return tracker_ ? NetworkObjectToObject(tracker_->Target()) : nullptr;
}

void SetLocationEntityFinder(LocationEntityFinder finder) {
  EntityFinder() = finder;
}

// The name must not be null, as strcasecmp reads it.
LocationDrawStyle LocationDrawStyleOf(const char* name) {
  for (const DrawStyleName& row : kDrawStyles) {
    if (strcasecmp(row.name, name) == 0) return row.style;
  }
  return LocationDrawStyle::kUnknown;
}

LocationType::LocationType(const RString& typeName) : name(typeName) {
  const ParamEntryPtr types = GlobalConfig().GetEntry("CfgLocationTypes");
  const ParamEntryPtr type = types->GetEntry(typeName.CStr());
  const ParamEntry& c = *type;
  drawStyle = LocationDrawStyleOf(c.GetEntry("drawStyle")->GetValueString().CStr());
  const RString textureName = c.GetEntry("texture")->GetValueString();
  if (!textureName.IsEmpty()) texture = LoadTexture(TextureFileName(textureName).CStr());
  color = ReadPackedColor(*c.GetEntry("color"));
  // An area type gets size 1 and its "size" entry is not consulted.
  size = drawStyle == LocationDrawStyle::kArea ? 1.0f : c.GetEntry("size")->GetFloat();
  shadow = c.GetEntry("shadow")->GetInt();
  font = c.GetEntry("font")->GetValueString();
  textSize = c.GetEntry("textSize")->GetFloat();
  // Importance is the one entry looked up as optional; without it the type ranks at 0.
  const ParamEntryPtr importanceEntry = c.FindEntry("importance");
  importance = importanceEntry ? importanceEntry->GetFloat() : 0.0f;
}

// Slots whose type is gone are passed over. The result is a bare pointer, so the caller has to
// wrap it in a Ref to keep the type alive.
LocationType* LocationTypeBank::Find(const char* name) const {
  for (const LLink<LocationType>& slot : types_) {
    LocationType* const type = slot.Get();
    if (type != nullptr && strcasecmp(type->name.CStr(), name) == 0) return type;
  }
  return nullptr;
}

// Does not look for a live type of the same name; FindOrLoad does that first. The Ref is made
// before the slot is filled because the slot's weak link would not keep the new type alive, and
// the caller must hold the returned one for the same reason.
Ref<LocationType> LocationTypeBank::Load(const char* name) {
  Ref<LocationType> type(new LocationType(RString(name)));
  for (LLink<LocationType>& slot : types_) {
    if (slot.IsNull()) {
      slot = type.Get();
      return type;
    }
  }
  types_.emplace_back(type.Get());
  return type;
}

Ref<LocationType> LocationTypeBank::FindOrLoad(const char* name) {
  if (LocationType* const found = Find(name)) return Ref<LocationType>(found);
  return Load(name);
}

LocationTypeBank& GLocationTypeBank() {
  static LocationTypeBank bank;
  return bank;
}

Location::Location(Ref<LocationType> locationType, const Vector3& at, float halfA, float halfB, float turn)
    : type(std::move(locationType)), position(at), a(halfA), b(halfB), angle(turn) {
  // Reads the member, since the parameter has already been moved from. The value is a copy, so
  // raising a location's importance later does not affect its type.
  importance = type ? type->importance : 0.0f;
}

Location::Location(const char* typeName, const Vector3& at, float halfA, float halfB)
    : Location(GLocationTypeBank().FindOrLoad(typeName), at, halfA, halfB) {}

Vector3 Location::GetPosition() const {
  if (const Object* const object = attached.Get()) return object->GetVisualState().Position();
  return position;
}

LSError Location::Serialize(ParamArchive& archive) {
  const bool saving = archive.IsSaving();
  if (archive.GetArVersion() < kLocationMinVersion) {
    // An older archive has none of the members.
    if (!saving) side = kUnknownSide;
    return LSOK;
  }
  // Only the type's name is stored. It is read in the first loading pass and skipped in later
  // ones.
  if (saving || archive.GetPass() == 1) {
    RString typeName = type ? type->name : RString();
    if (const LSError error = archive.SerializeString("type", typeName, kLocationMinVersion); error != LSOK)
      return error;
    // Going through the bank makes loaded locations share the type object. An empty name leaves
    // the type as it was.
    if (!saving && !typeName.IsEmpty()) type = GLocationTypeBank().FindOrLoad(typeName.CStr());
  }
  if (const LSError error = archive.SerializeVector3("position", position, kLocationMinVersion); error != LSOK)
    return error;
  if (saving) {
    // Without an attached object no "attached" class is written, and loading takes its absence as
    // a detachment.
    if (const Object* const object = attached.Get()) {
      ParamArchive child;
      if (!archive.OpenSubclass("attached", child)) return LSNoEntry;
      int64_t objectId = object->GetObjectIdValue();
      const LSError error = child.SerializeInt64("oid", objectId, kLocationMinVersion);
      archive.CloseSubclass(child);
      if (error != LSOK) return error;
    }
  } else if (archive.GetPass() != 1) {
    ParamArchive child;
    if (archive.OpenSubclass("attached", child)) {
      // Plain members are read by the first pass's rules.
      child.SetPass(1);
      int64_t objectId = 0;
      const LSError error = child.SerializeInt64("oid", objectId, kLocationMinVersion);
      // The child is closed before the error is looked at, so a failed read does not leave it
      // open.
      archive.CloseSubclass(child);
      if (error != LSOK) return error;
      const LocationEntityFinder finder = EntityFinder();
      // With no finder installed, or when the finder returns null, the location falls back to its
      // stored position.
      attached.Set(finder != nullptr ? finder(objectId) : nullptr);
    } else {
      attached.Set(nullptr);
    }
  }
  if (const LSError error = archive.SerializeFloat("a", a, kLocationMinVersion); error != LSOK) return error;
  if (const LSError error = archive.SerializeFloat("b", b, kLocationMinVersion); error != LSOK) return error;
  if (const LSError error = archive.SerializeFloat("angle", angle, kLocationMinVersion); error != LSOK) return error;
  if (const LSError error = archive.SerializeBool("rectangular", rectangular, kLocationMinVersion); error != LSOK)
    return error;
  if (const LSError error = archive.SerializeFloat("importance", importance, kLocationMinVersion); error != LSOK)
    return error;
  if (const LSError error = archive.SerializeString("text", text, kLocationMinVersion); error != LSOK) return error;
  // An unknown side is not written. Loading therefore tests for the entry and sets the unknown
  // side itself, so that no earlier value survives.
  if (saving ? side != kUnknownSide : archive.Exists("side")) {
    if (const LSError error = archive.SerializeEnum("side", side, kLocationMinVersion, GetSideNames());
        error != LSOK)
      return error;
  } else if (!saving) {
    side = kUnknownSide;
  }
  if (const LSError error = archive.SerializeString("varName", varName, kLocationMinVersion); error != LSOK)
    return error;
  if (const LSError error = archive.SerializeString("className", className, kLocationMinVersion); error != LSOK)
    return error;
  return archive.SerializeInt("id", id, kLocationMinVersion);
}

LSError Location::SerializeRef(ParamArchive& archive) {
  // "y" carries the position's z, as heights play no part in the index. The stored position is
  // used, not the attached object's, because that is what the location was indexed by; FindByCell
  // takes these three values back.
  if (id >= 0) {
    float x = position.x;
    float y = position.z;
    if (const LSError error = archive.SerializeFloat("x", x, kLocationMinVersion); error != LSOK) return error;
    if (const LSError error = archive.SerializeFloat("y", y, kLocationMinVersion); error != LSOK) return error;
  }
  return archive.SerializeInt("id", id, kLocationMinVersion);
}

bool Location::IsInside(const Vector3& point) const {
  const Vector3 c = GetPosition();
  float big = a;
  float small = b;
  float t = angle;
  // Makes big the longer half size: a = 10, b = 20 becomes 20 and 10 with a quarter turn added,
  // which is the same shape. The ellipse branch needs this, or the root for its foci would be
  // taken of a negative number.
  if (big < small) {
    t += 1.5707964f;
    std::swap(big, small);
  }
  const float co = std::cos(t);
  const float si = std::sin(t);
  const float px = point.x - c.x;
  const float pz = point.z - c.z;
  if (rectangular) {
    const float ux = big * co;
    const float uz = -big * si;
    const float vx = small * si;
    const float vz = small * co;
    const float uu = ux * ux + uz * uz;
    const float vv = vx * vx + vz * vz;
    // A zero half size leaves an axis of no length, and the divisions below would be by zero.
    if (uu == 0.0f || vv == 0.0f) return false;
    // Projects the offset on each half axis, scaled so that the edge is at 1: with a half size of
    // 10, a point 5 along it gives 50 / 100 = 0.5.
    const float u = (px * ux + pz * uz) / uu;
    const float v = (px * vx + pz * vz) / vv;
    return u >= -1.0f && u <= 1.0f && v >= -1.0f && v <= 1.0f;
  }
  // An ellipse holds the points whose distances to its two foci add up to at most the long axis.
  // With half sizes 5 and 3 the foci lie 4 from the centre, and the point 3 along the short axis
  // gives 5 + 5 = 10, just inside.
  const float f = std::sqrt(big * big - small * small);
  const float fx = f * co;
  const float fz = -f * si;
  const float d1 = LengthOf(px + fx, pz + fz);
  const float d2 = LengthOf(px - fx, pz - fz);
  return d1 + d2 <= 2.0f * big;
}

// The first variant of a name wins; a later one is dropped and the list stays as it was.
bool Location::AddSpeechVariant(LocationSpeechVariant variant) {
  for (const LocationSpeechVariant& present : speechVariants) {
    if (present.name == variant.name) return false;
  }
  speechVariants.push_back(std::move(variant));
  return true;
}

float ReducedLocationAngle(float degrees) {
  // Counts in whole turns and takes off the turns below: 450 degrees is 1.25, rint(0.75) is 1, and
  // the remaining 0.25 is 90 degrees. For -90 it is -0.25 minus -1, thus 270 degrees.
  const float turns = degrees * 0.0027777778f;
  return (turns - std::rint(turns - 0.5f)) * 360.0f * 0.017453292f;
}

void ReadConfiguredLocations(const ParamEntry& names, const std::function<void(Ref<Location>)>& add) {
  const int n = names.GetEntryCount();
  if (n > kMaxConfiguredLocations) {
    LstF("%s: %d locations, only the first %d are read", names.GetContext().CStr(), n, kMaxConfiguredLocations);
  }
  const int count = std::min(n, kMaxConfiguredLocations);
  for (int j = 0; j < count; ++j) {
    const ParamEntryPtr entry = names.GetEntryByIndex(j);
    if (!entry || !entry->IsClass()) continue;
    const ParamEntry& item = *entry;
    const ParamEntryPtr positionEntry = item.GetEntry("position");
    // The configured pair is x and z; the height is set to 0.
    const Vector3 position(positionEntry->GetItem(0).GetFloat(), 0.0f, positionEntry->GetItem(1).GetFloat());
    const ParamEntryPtr typeEntry = item.FindEntry("type");
    // An entry without a "type" gets the type called "Name".
    const RString typeName = typeEntry ? typeEntry->GetValueString() : RString("Name");
    const ParamEntryPtr radiusA = item.FindEntry("radiusA");
    const ParamEntryPtr radiusB = item.FindEntry("radiusB");
    const ParamEntryPtr angleEntry = item.FindEntry("angle");
    Ref<Location> location(new Location(GLocationTypeBank().FindOrLoad(typeName.CStr()), position,
                                         radiusA ? radiusA->GetFloat() : 0.0f, radiusB ? radiusB->GetFloat() : 0.0f,
                                         ReducedLocationAngle(angleEntry ? angleEntry->GetFloat() : 0.0f)));
    location->text = item.GetEntry("name")->GetValueString();
    // The entry's own class name, as opposed to the displayed text from its "name" value.
    location->className = item.GetName();
    location->speech = ReadWords(item, "speech");
    location->speechVariants.clear();
    if (const ParamEntryPtr variants = item.FindEntry("SpeechVariants"); variants && variants->IsClass()) {
      const int m = variants->GetEntryCount();
      for (int k = 0; k < m; ++k) {
        const ParamEntryPtr variant = variants->GetEntryByIndex(k);
        if (!variant || !variant->IsClass()) continue;
        location->AddSpeechVariant({variant->GetName(), ReadWords(*variant, "speech")});
      }
    }
    location->speechVariants.shrink_to_fit();
    // Added to the type's importance, which the constructor has copied. With four entries the
    // first gains 1 and the last 0.25, so earlier ones rank higher among equals. The divisor is
    // the full entry count, even when fewer are read.
    location->importance += static_cast<float>(n - j) / static_cast<float>(n);
    // Ownership passes to the callback; the local Ref must not be used after this.
    add(std::move(location));
  }
}
