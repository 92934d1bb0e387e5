// The character's entry in the keyed save archive: the person's part, the
// two moves layers, the members below with their defaults, the state the
// loaded values imply, and the face. Saved games may be edited, so every
// value read is checked: a number out of its range keeps the default with
// a line, a list stops at kMaxArchiveRecords, and a link to an object that
// did not load is dropped.

#include <cmath>
#include <cstdio>
#include <string>

#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "config/serialize_class.h"
#include "core/diagnostics.h"
#include "core/strings/enum_name_table.h"
#include "entities/archive_defaults.h"
#include "entities/entity.h"
#include "entities/entity_world.h"
#include "game/characters/man/man.h"

namespace man_archive {
namespace {

constexpr int32_t kVersion1 = 1;
// Archives of these versions hold only the person's part.
constexpr int32_t kPersonOnlyVersionTag = 1;
// The kind of weapon night-vision goggles are.
constexpr int32_t kNVGogglesKind = 2;

const EnumName kUnitPositionNames[] = {
    {0, RString("Up")}, {1, RString("Middle")}, {2, RString("Down")}, {3, RString("Auto")}, {0, RString()},
};
constexpr int32_t kUnitPositionAuto = 3;

bool PersonOnly(const ParamArchive& archive) { return (archive.GetArVersion() >> 16) == kPersonOnlyVersionTag; }

bool FirstLoadPass(const ParamArchive& archive) { return archive.IsLoading() && archive.GetPass() == 1; }

void ReportOutOfRange(const Man& man, const char* key) {
  LstF("%s: the saved \"%s\" is out of range, the default is kept", man.GetDebugName(), key);
}

// A float with its default; a loaded value that is not finite or lies
// outside [low, high] is refused.
LSError Float(ParamArchive& archive, const Man& man, const char* key, float& value, float defaultValue,
              float low = -1e30f, float high = 1e30f) {
  if (archive.IsLoading() && archive.GetPass() != 1) return LSOK;
  const LSError result = SerializeWithDefault(archive, key, value, defaultValue, kVersion1);
  if (result != LSOK) return result;
  if (FirstLoadPass(archive) && (!std::isfinite(value) || value < low || value > high)) {
    ReportOutOfRange(man, key);
    value = defaultValue;
  }
  return LSOK;
}

LSError Bool(ParamArchive& archive, const char* key, bool& value, bool defaultValue) {
  if (archive.IsLoading() && archive.GetPass() != 1) return LSOK;
  return SerializeWithDefault(archive, key, value, defaultValue, kVersion1);
}

LSError Int(ParamArchive& archive, const Man& man, const char* key, int32_t& value, int32_t defaultValue,
            int32_t low, int32_t high) {
  if (archive.IsLoading() && archive.GetPass() != 1) return LSOK;
  const LSError result = SerializeWithDefault(archive, key, value, defaultValue, kVersion1);
  if (result != LSOK) return result;
  if (FirstLoadPass(archive) && (value < low || value > high)) {
    ReportOutOfRange(man, key);
    value = defaultValue;
  }
  return LSOK;
}

// A unit position by its name; "Auto" is the default. An unknown name
// keeps the default.
LSError UnitPositionEntry(ParamArchive& archive, const Man& man, const char* key, int32_t& value) {
  if (archive.IsSaving()) {
    if (value == kUnitPositionAuto) return LSOK;
    RString name = EnumNameTable::GetName(kUnitPositionNames, value);
    return archive.SerializeString(key, name, kVersion1);
  }
  if (archive.GetPass() != 1) return LSOK;
  value = kUnitPositionAuto;
  if (!archive.Exists(key)) return LSOK;
  RString name;
  if (const LSError result = archive.SerializeString(key, name, kVersion1); result != LSOK) return result;
  const int32_t found = EnumNameTable::GetValueByString(kUnitPositionNames, name);
  if (found == EnumNameTable::kNotFound) {
    ReportOutOfRange(man, key);
  } else {
    value = found;
  }
  return LSOK;
}

// "ladderBuilding": written only for a linked object, read on the second
// pass; an object that did not load leaves the link empty.
LSError LadderBuilding(ParamArchive& archive, NetworkSoftLink& link) {
  if (archive.IsSaving()) {
    auto* const building = dynamic_cast<Object*>(link.Get());
    if (building == nullptr) return LSOK;
    ObjectLink saved(building);
    return SerializeLink(archive, "ladderBuilding", saved);
  }
  if (archive.GetPass() != 2) return LSOK;
  ObjectLink loaded;
  if (const LSError result = SerializeLink(archive, "ladderBuilding", loaded); result != LSOK) return result;
  link.Set(loaded.Get());
  return LSOK;
}

// "pipeBombs": a class with "items" and one reference per explosive,
// "Item0" on. Read on the second pass, when every object exists; a
// reference to one that did not load is dropped.
LSError PipeBombs(ParamArchive& archive, Man& man) {
  constexpr const char* kKey = "pipeBombs";
  if (archive.IsSaving()) {
    if (man.pipeBombs.Size() == 0) return LSOK;
    ParamArchiveMember member(archive, kKey);
    if (!member.IsOpen()) return LSStructure;
    int32_t count = man.pipeBombs.Size();
    if (const LSError result = member.Child().SerializeInt("items", count, kVersion1); result != LSOK) return result;
    for (int32_t i = 0; i < count; ++i) {
      char name[24];
      std::snprintf(name, sizeof(name), "Item%d", i);
      ObjectLink link(man.pipeBombs[i].Get());
      if (const LSError result = SerializeLink(member.Child(), name, link); result != LSOK) return result;
    }
    return LSOK;
  }
  if (archive.GetPass() != 2) return LSOK;
  man.pipeBombs.Clear();
  if (!archive.Exists(kKey)) return LSOK;
  ParamArchiveMember member(archive, kKey);
  if (!member.IsOpen()) return LSOK;
  int32_t count = 0;
  // Plain values are read in the first pass only: the count is read as
  // in that pass, the references in this one.
  member.Child().SetPass(1);
  const LSError counted = member.Child().SerializeInt("items", count, kVersion1);
  member.Child().SetPass(2);
  if (counted != LSOK) return counted;
  if (count < 0) {
    ReportOutOfRange(man, kKey);
    return LSOK;
  }
  if (count > Man::kMaxPipeBombs) {
    LstF("%s: %d saved explosives, the first %d kept", man.GetDebugName(), count, Man::kMaxPipeBombs);
    count = Man::kMaxPipeBombs;
  }
  for (int32_t i = 0; i < count; ++i) {
    char name[24];
    std::snprintf(name, sizeof(name), "Item%d", i);
    ObjectLink link;
    if (const LSError result = SerializeLink(member.Child(), name, link); result != LSOK) return result;
    Object* const linked = link.Get();
    if (linked != nullptr && linked->IsKindOf(NetworkObjectKind::Entity)) {
      man.pipeBombs.Add(Ref<Entity>(static_cast<Entity*>(linked)));
    }
  }
  return LSOK;
}

// "ppeHndls": an array of integers, read on the first pass.
LSError PostProcessHandles(ParamArchive& archive, Man& man) {
  constexpr const char* kKey = "ppeHndls";
  if (archive.IsSaving()) {
    if (man.ppeHndls.Size() == 0) return LSOK;
    AutoArray<float> values;
    for (const int32_t handle : man.ppeHndls) values.Add(static_cast<float>(handle));
    return archive.SerializeFloatArray(kKey, values, kVersion1);
  }
  if (archive.GetPass() != 1 || !archive.Exists(kKey)) return LSOK;
  AutoArray<float> values;
  if (const LSError result = archive.SerializeFloatArray(kKey, values, kVersion1); result != LSOK) return result;
  const int32_t count = std::min(values.Size(), kMaxArchiveRecords);
  if (count < values.Size()) {
    LstF("%s: %d saved post-process handles, the first %d kept", man.GetDebugName(), values.Size(), count);
  }
  for (int32_t i = 0; i < count; ++i) {
    const float value = values[i];
    if (!std::isfinite(value) || value < -2147483648.0f || value > 2147483520.0f) {
      ReportOutOfRange(man, kKey);
      continue;
    }
    man.ppeHndls.Add(static_cast<int32_t>(value));
  }
  return LSOK;
}

// The zoom's own subclass: the field of view it heads to.
class ZoomRecord final : public SerializeClass {
 public:
  ZoomRecord(const Man& man, CharacterZoom& zoom) : man_(man), zoom_(zoom) {}
  LSError Serialize(ParamArchive& archive) override {
    return Float(archive, man_, "fovWanted", zoom_.fov, 0.0f, 0.0f, 10.0f);
  }

 private:
  const Man& man_;
  CharacterZoom& zoom_;
};

// The direct-speech channel's saved part: nothing of its own yet, the
// radio layer adds its queue.
// The direct speaking channel lives with the character's unit.
class DirectSpeakingRecord final : public SerializeClass {
 public:
  explicit DirectSpeakingRecord(Man& man) : man_(man) {}
  LSError Serialize(ParamArchive& archive) override {
    PersonBrain* const brain = man_.Brain();
    return brain != nullptr ? brain->SerializeRadio(archive) : LSOK;
  }

 private:
  Man& man_;
};

// An object subclass: always written; a load without it keeps what is held.
LSError ObjectEntry(ParamArchive& archive, const char* key, SerializeClass& object) {
  if (archive.IsLoading() && !archive.Exists(key)) return LSOK;
  return archive.SerializeObject(key, object, kVersion1);
}

LSError Face(ParamArchive& archive, Man& man) {
  RString texture = archive.IsSaving() ? man.FaceTextureName() : RString();
  RString material = archive.IsSaving() ? man.FaceMaterialName() : RString();
  if (archive.IsLoading() && archive.GetPass() != 1) return LSOK;
  if (archive.IsSaving()) {
    if (const LSError result = archive.SerializeString("faceTexture", texture, 0); result != LSOK) return result;
    return archive.SerializeString("faceMaterial", material, 0);
  }
  if (archive.Exists("faceTexture")) {
    if (const LSError result = archive.SerializeString("faceTexture", texture, 0); result != LSOK) return result;
  }
  if (archive.Exists("faceMaterial")) {
    if (const LSError result = archive.SerializeString("faceMaterial", material, 0); result != LSOK) return result;
  }
  // An empty name drops the face texture or material in use.
  man.SetFaceTextureByName(texture);
  man.SetFaceMaterialByName(material);
  return LSOK;
}

}  // namespace
}  // namespace man_archive

LSError Man::Serialize(ParamArchive& archive) {
  using namespace man_archive;
  if (const LSError result = Person::Serialize(archive); result != LSOK) return result;
  if (PersonOnly(archive)) return LSOK;

  ManVisualState& state = ManState();
  const ManType& type = Type();
  if (const LSError result = movesLayer.Serialize(state.movesState, "move", type.moveType.Get(), archive);
      result != LSOK) {
    return result;
  }
  if (const LSError result = gesturesLayer.Serialize(state.gesturesState, "gesture", type.gestureType.Get(), archive);
      result != LSOK) {
    return result;
  }

  const bool loading = archive.IsLoading();
  const Time now = CurrentEntityWorld().GetGameTime();
  LSError result = LSOK;
  const auto step = [&result](LSError next) {
    if (result == LSOK) result = next;
    return result == LSOK;
  };
  step(Float(archive, *this, "walkSpeedWanted", walkSpeedWanted, 0.0f, -100.0f, 100.0f)) &&
      step(Float(archive, *this, "sideSpeedWanted", sideSpeedWanted, 0.0f, -100.0f, 100.0f));
  if (result != LSOK) return result;
  {
    // Seconds relative to now; "never" is the default.
    if (archive.IsSaving()) {
      if (whenScreamed != kTimeNever) {
        float relative = whenScreamed.Diff(now);
        result = archive.SerializeFloat("whenScreamed", relative, kVersion1);
      }
    } else if (archive.GetPass() == 1) {
      whenScreamed = kTimeNever;
      if (archive.Exists("whenScreamed")) {
        float relative = 0.0f;
        result = archive.SerializeFloat("whenScreamed", relative, kVersion1);
        if (result == LSOK && std::isfinite(relative) && std::fabs(relative) < 1e6f) {
          whenScreamed = now.AddSeconds(relative);
        } else if (result == LSOK) {
          ReportOutOfRange(*this, "whenScreamed");
        }
      }
    }
    if (result != LSOK) return result;
  }
  step(Float(archive, *this, "tired", tired, 0.0f, 0.0f, 1.0f)) &&
      step(Float(archive, *this, "metabolismFactor", metabolismFactor, 1.0f, 0.0f, 100.0f)) &&
      step(Float(archive, *this, "hideBody", hideBody, 0.0f, 0.0f, 1.0f)) &&
      step(Float(archive, *this, "hideBodyWanted", hideBodyWanted, 0.0f, 0.0f, 1.0f)) &&
      step(UnitPositionEntry(archive, *this, "unitPosCommanded", unitPosCommanded)) &&
      step(UnitPositionEntry(archive, *this, "unitPosScripted", unitPosScripted)) &&
      step(UnitPositionEntry(archive, *this, "unitPosFSM", unitPosFSM)) && step(LadderBuilding(archive, ladderBuilding)) &&
      step(Int(archive, *this, "ladderIndex", ladderIndex, -1, -1, 1 << 20)) &&
      step(Float(archive, *this, "ladderPosition", ladderPosition, -1.0f, -1.0f, 1e6f)) &&
      step(PipeBombs(archive, *this)) && step(Bool(archive, "nvg", nvg, false)) &&
      step(Float(archive, *this, "headXRotWanted", headXRotWanted, 0.0f, -10.0f, 10.0f)) &&
      step(Float(archive, *this, "headYRotWanted", headYRotWanted, 0.0f, -10.0f, 10.0f)) &&
      step(Float(archive, *this, "headXRotWantedPan", headXRotWantedPan, 0.0f, -10.0f, 10.0f)) &&
      step(Float(archive, *this, "headYRotWantedPan", headYRotWantedPan, 0.0f, -10.0f, 10.0f)) &&
      step(Float(archive, *this, "lookXRotWanted", lookXRotWanted, 0.0f, -10.0f, 10.0f)) &&
      step(Float(archive, *this, "lookYRotWanted", lookYRotWanted, 0.0f, -10.0f, 10.0f)) &&
      step(Float(archive, *this, "gunXRotWanted", gunXRotWanted, 0.0f, -10.0f, 10.0f)) &&
      step(Float(archive, *this, "gunYRotWanted", gunYRotWanted, 0.0f, -10.0f, 10.0f));
  if (result != LSOK) return result;
  ZoomRecord zoomRecord(*this, zoom);
  DirectSpeakingRecord speaking(*this);
  step(ObjectEntry(archive, "zoom", zoomRecord)) && step(Bool(archive, "zoomInToggle", zoomInToggle, false)) &&
      step(Bool(archive, "zoomOutToggle", zoomOutToggle, false)) &&
      step(ObjectEntry(archive, "directSpeaking", speaking)) &&
      step(Bool(archive, "lightWanted", lightWanted, false)) && step(Bool(archive, "lightForced", lightForced, false)) &&
      step(Bool(archive, "ir", irWanted, false)) && step(Bool(archive, "irEnable", irEnable, false)) &&
      step(Bool(archive, "flir", flir, false)) && step(Bool(archive, "wasNVGActive", wasNVGActive, false)) &&
      step(Bool(archive, "wasNVGStateSet", wasNVGStateSet, true)) &&
      step(Bool(archive, "useVisionModes", useVisionModes, false)) &&
      step(Float(archive, *this, "customRecoilCoefficient", customRecoilCoefficient, 1.0f, 0.0f, 100.0f)) &&
      step(Bool(archive, "walkForced", walkForced, false)) &&
      step(Float(archive, *this, "coverGrassHeight", coverGrassHeight, 0.0f, 0.0f, 100.0f)) &&
      step(Float(archive, *this, "coverGrassHeightWanted", coverGrassHeightWanted, 0.0f, 0.0f, 100.0f));
  if (result != LSOK) return result;
  if (FirstLoadPass(archive)) ppeHndls.Clear();
  if (const LSError handles = PostProcessHandles(archive, *this); handles != LSOK) return handles;

  if (loading && archive.GetPass() == 2) {
    hasNVGoggles = FindWeapon(kNVGogglesKind) != nullptr;
    if (!hasNVGoggles) nvg = false;
    headXRot = headXRotWanted;
    headYRot = headYRotWanted;
    gunXRot = aimPitch = gunXRotWanted;
    gunYRot = aimYaw = freeLookSavedYaw = gunYRotWanted;
    lookXRot = lookXRotWanted;
    lookYRot = lookYRotWanted;
    lightRayTime = Time();
    UpdateAimAdjustments();
    if (HierarchyParent() == nullptr) {
      UpdateAimPoints(state.Transform());
    } else {
      state.aimPointPosition = Vector3();
      state.pilotPointPosition = Vector3();
    }
  }
  return Face(archive, *this);
}
