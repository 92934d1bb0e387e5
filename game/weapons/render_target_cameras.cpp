/*
 * Moves camera descriptions from configuration classes into memory and between memory and saved
 * games. A target's Load takes its name and then has each member class fill one camera; Serialize
 * takes the same data through an archive, in the direction the archive is open for. Cameras start
 * from the defaults of Reset, and both paths hold vision mode, quality and camera count to the
 * same limits. Errors in a saved game end the transfer with a code, while faulty render parameters
 * in configuration cost only those parameters.
 */
#include "game/weapons/render_target_cameras.h"

#include <algorithm>
#include <cstdio>

#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"

namespace render_targets {
namespace {

// Yields the zero vector unless the entry is an array of exactly three items.
Vector3 VectorOf(const ParamEntry& cls, const char* name) {
  const ParamEntryPtr entry = cls.FindEntry(name);
  if (!entry || !entry->IsArray() || entry->GetSize() != 3) return Vector3{};
  return Vector3{entry->GetItem(0).GetFloat(), entry->GetItem(1).GetFloat(), entry->GetItem(2).GetFloat()};
}

bool IsNumber(const IParamArrayValue& item) { return item.IsFloatValue() || item.IsIntValue() || item.IsInt64Value(); }

// Numbers and arrays of numbers in order; false on anything else or on a
// list past the cap.
bool ReadRenderPars(const ParamEntry& pars, AutoArray<float>& into) {
  for (int i = 0; i < pars.GetSize(); ++i) {
    const IParamArrayValue& item = pars.GetItem(i);
    bool failed = false;
    if (IsNumber(item)) {
      into.Add(item.GetFloat());
    } else if (item.IsArrayValue()) {
      // One level of nesting is flattened: {1, {2, 3}} is read as 1, 2, 3. An array inside the
      // inner array is refused.
      for (int j = 0; j < item.GetItemCount(); ++j) {
        const IParamArrayValue* element = item.GetItem(j);
        if (element != nullptr && IsNumber(*element)) {
          into.Add(element->GetFloat());
        } else {
          failed = true;
        }
      }
    } else {
      failed = true;
    }
    // The cap is tested after a whole item, so an inner array is read to its end before the list
    // is refused. What was added by then stays in the list, and the caller has to clear it.
    if (failed || into.Size() > kMaxRenderPars) return false;
  }
  return true;
}

// Keys at their default are not written, and a missing key loads the
// default.
template <class T, class Transfer>
LSError WithDefault(ParamArchive& archive, const char* name, T& value, const T& defaultValue, Transfer transfer) {
  // The comparison is exact: a float that differs from the default in its last bit is written.
  if (archive.IsSaving() && value == defaultValue) return LSOK;
  if (archive.IsLoading() && !archive.Exists(name)) {
    value = defaultValue;
    return LSOK;
  }
  return transfer(name, value);
}

// An empty list leaves no member in the archive and an absent member loads as an empty list.
// Otherwise the member holds the count under "items" and the cameras as "Item0", "Item1" and so
// on.
LSError SerializeCameras(ParamArchive& archive, const char* name, AutoArray<R2TCameraDescription>& cameras) {
  if (archive.IsSaving() && cameras.Size() == 0) return LSOK;
  if (archive.IsLoading() && !archive.Exists(name)) {
    cameras.Clear();
    return LSOK;
  }
  ParamArchiveMember list(archive, name);
  if (!list.IsOpen()) return archive.OnError(LSStructure, name);
  ParamArchive& child = list.Child();
  if (archive.IsSaving()) {
    int32_t count = cameras.Size();
    if (const LSError error = child.SerializeInt("items", count, 1); error != LSOK) return error;
  } else {
    int count = 0;
    if (child.Exists("items")) {
      int32_t items = 0;
      if (const LSError error = child.SerializeInt("items", items, 1); error != LSOK) return error;
      count = items;
    } else {
      // A list without a stored count is taken to hold as many cameras as it has entries.
      count = child.GetEntryCount();
    }
    // The count comes from the archive and must be checked before it sizes the array: 64 passes,
    // 65 and -1 are refused.
    if (count < 0 || count > kMaxCameras) return child.OnError(LSStructure, "items");
    cameras.Resize(count);
    for (R2TCameraDescription& camera : cameras) camera.Reset();
  }
  for (int i = 0; i < cameras.Size(); ++i) {
    char itemName[24];
    std::snprintf(itemName, sizeof itemName, "Item%d", i);
    ParamArchiveMember item(child, itemName);
    // A count larger than the items present ends here, at the first number that cannot be opened.
    if (!item.IsOpen()) return child.OnError(LSNoEntry, itemName);
    if (const LSError error = cameras[i].Serialize(item.Child()); error != LSOK) return error;
  }
  return LSOK;
}

}  // namespace

// These values must match the defaults given in Serialize. A key equal to its default is left out
// of the save, so a changed default on one side would bring back a different camera.
void R2TCameraDescription::Reset() {
  position = Vector3{};
  direction = Vector3{0.0f, 0.0f, 1.0f};
  positionPointName = RString();
  positionIndex = -1;
  directionPointName = RString();
  directionIndex = -1;
  fov = 0.7f;
  turretTypeIndex = -1;
  renderVisionMode = 0;
  renderPars.Clear();
  renderParsValid = false;
  renderQuality = 1;
}

// A named model point takes precedence over the plain vector of the same purpose, which is then
// not read and stays at its default. The indices stay at -1 here, since only names are known from
// configuration.
void R2TCameraDescription::Load(const ParamEntry& cls) {
  Reset();
  if (const ParamEntryPtr point = cls.FindEntry("pointPosition")) {
    positionPointName = point->GetValueString();
  } else {
    position = VectorOf(cls, "position");
  }
  if (const ParamEntryPtr point = cls.FindEntry("pointDirection")) {
    directionPointName = point->GetValueString();
  } else {
    direction = VectorOf(cls, "direction");
    direction.Normalize();
  }
  if (const ParamEntryPtr entry = cls.FindEntry("fov")) fov = entry->GetFloat();
  // Out-of-range numbers are pulled to the nearest limit: 0 becomes 1 and 7 becomes 3.
  if (const ParamEntryPtr entry = cls.FindEntry("renderQuality")) renderQuality = std::clamp(entry->GetInt(), 1, 3);
  if (const ParamEntryPtr entry = cls.FindEntry("renderVisionMode")) {
    renderVisionMode = std::clamp(entry->GetInt(), 0, 4);
  }
  const ParamEntryPtr pars = cls.FindEntry("pars");
  // A camera without the list is complete as it is, with an empty list and the valid flag still
  // false.
  if (!pars || !pars->IsArray()) return;
  if (!ReadRenderPars(*pars, renderPars)) {
    LstF("Render target vision mode pars loading failed.");
    // Drops the values read before the bad one, so that no partial list is kept.
    renderPars.Clear();
    return;
  }
  renderParsValid = true;
  renderPars.Realloc(renderPars.Size());
}

// The small functions below bind the archive so that WithDefault can call each kind of transfer
// the same way. The first key that fails ends the transfer, and the keys before it have already
// been taken over.
LSError R2TCameraDescription::Serialize(ParamArchive& archive) {
  const auto vector = [&archive](const char* key, Vector3& value) { return archive.SerializeVector3(key, value, 1); };
  const auto text = [&archive](const char* key, RString& value) { return archive.SerializeString(key, value, 1); };
  const auto integer = [&archive](const char* key, int32_t& value) { return archive.SerializeInt(key, value, 1); };
  const auto number = [&archive](const char* key, float& value) { return archive.SerializeFloat(key, value, 1); };
  if (const LSError e = WithDefault(archive, "pos", position, Vector3{}, vector)) return e;
  if (const LSError e = WithDefault(archive, "dir", direction, Vector3{0.0f, 0.0f, 1.0f}, vector)) return e;
  if (const LSError e = WithDefault(archive, "posName", positionPointName, RString(), text)) return e;
  if (const LSError e = WithDefault(archive, "dirName", directionPointName, RString(), text)) return e;
  if (const LSError e = WithDefault(archive, "posIndex", positionIndex, -1, integer)) return e;
  if (const LSError e = WithDefault(archive, "dirIndex", directionIndex, -1, integer)) return e;
  if (const LSError e = WithDefault(archive, "turretTypeIndex", turretTypeIndex, -1, integer)) return e;
  if (const LSError e = WithDefault(archive, "fov", fov, 0.7f, number)) return e;
  // An empty list is not written, so on loading a missing key has to clear whatever the list held.
  if (archive.IsSaving() ? renderPars.Size() > 0 : archive.Exists("pars")) {
    if (const LSError e = archive.SerializeFloatArray("pars", renderPars, 1)) return e;
  } else if (archive.IsLoading()) {
    renderPars.Clear();
  }
  // The transfer works on copies, so a loaded number reaches the members only after it has been
  // clamped. If either key fails, both members keep their earlier values.
  int32_t visionMode = renderVisionMode;
  int32_t quality = renderQuality;
  if (const LSError e = WithDefault(archive, "pEffect", visionMode, 0, integer)) return e;
  if (const LSError e = WithDefault(archive, "renderQuality", quality, 1, integer)) return e;
  if (archive.IsLoading()) {
    // A saved game is outside input: keep the ranges configuration has.
    renderVisionMode = std::clamp(visionMode, 0, 4);
    renderQuality = std::clamp(quality, 1, 3);
    renderParsValid = true;
  }
  return LSOK;
}

bool R2TTgtDescription::Load(const ParamEntryPtr& cls) {
  // A value among the descriptions describes nothing; asking it for keys
  // would be a misuse of the entry.
  if (!cls || !cls->IsClass()) return false;
  const ParamEntryPtr target = cls->FindEntry("renderTarget");
  if (!target) return false;
  name = target->GetValueString();
  cameras.Clear();
  // The render target's name is itself an entry, so a single entry means there is no camera. The
  // name is already set by now and the old cameras are gone.
  if (cls->GetEntryCount() <= 1) return false;
  for (int i = 0; i < cls->GetEntryCount(); ++i) {
    const ParamEntryPtr member = cls->GetEntryByIndex(i);
    // This also passes over the name entry, which is a value and not a class.
    if (!member || !member->IsClass()) continue;
    // Tested before adding, so exactly 64 cameras load without a line and the 65th class ends the
    // loop.
    if (cameras.Size() == kMaxCameras) {
      LstF("%s: more than %d render target cameras, the rest are ignored", cls->GetContext().CStr(), kMaxCameras);
      break;
    }
    cameras.Add(R2TCameraDescription{});
    cameras[cameras.Size() - 1].Load(*member);
  }
  cameras.Realloc(cameras.Size());
  return true;
}

LSError R2TTgtDescription::Serialize(ParamArchive& archive) {
  if (const LSError e = archive.SerializeString("name", name, 1)) return e;
  // Archives below version 1 carry the name alone, and the cameras are left as they were.
  if (archive.GetArVersion() < 1) return LSOK;
  return SerializeCameras(archive, "camDesc", cameras);
}

}  // namespace render_targets
