/*
 * Finds camera effects by name, makes them, runs them and carries them through a save. A new
 * effect goes from the class lookup through a switch on its type to a first step of zero; a loaded
 * one is made from its saved type without an object and then reads its own members. Simulate works
 * out the view and GetTransform hands it on, while a chain passes both to the single entry it is
 * playing, which it makes by the same route as any other effect. Lookups, surface heights and
 * model names go through one shared set of installed sources, so that set must be in place before
 * effects are made.
 */
#include "world/camera_effects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "banks/search_paths.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/camera_holder.h"
#include "entities/camera_vehicle.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "world/world.h"

namespace camera_effects {

// Shared by every effect. A source left null is passed over: heights then come from the World's
// landscape, model names from NormalizeModelName, and classes from the global configuration alone.
CameraEffectSources installed;

// Each row's number equals its index, and the rows run in the order of kPositionVectors.
// CameraEffectPositionOf returns the index and not the stored number, so a row moved here alone
// would pair a name with the wrong direction.
const EnumName kPositionNames[] = {
    {0, RString("TOP")},         {1, RString("LEFT")},       {2, RString("RIGHT")},
    {3, RString("FRONT")},       {4, RString("BACK")},       {5, RString("LEFT FRONT")},
    {6, RString("RIGHT FRONT")}, {7, RString("LEFT BACK")},  {8, RString("RIGHT BACK")},
    {9, RString("LEFT TOP")},    {10, RString("RIGHT TOP")}, {11, RString("FRONT TOP")},
    {12, RString("BACK TOP")},   {13, RString("BOTTOM")},    {-1, RString()},
};

// Directions in the object's own frame, not of unit length; CameraEffectPositionVector normalizes
// them. The first leans slightly back because LookAlong gives up on an exactly vertical direction
// and would turn the view to +z.
constexpr Vector3 kPositionVectors[kCameraEffectPositions] = {
    {0.0f, 1.0f, -0.1f},  {1.0f, 0.1f, 0.0f},  {-1.0f, 0.1f, 0.0f}, {0.0f, 0.1f, 1.0f},
    {0.0f, 0.1f, -1.0f},  {1.0f, 0.1f, 1.0f},  {-1.0f, 0.1f, 1.0f}, {1.0f, 0.1f, -1.0f},
    {-1.0f, 0.1f, -1.0f}, {1.0f, 1.0f, 0.0f},  {-1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f},
    {0.0f, 1.0f, -1.0f},  {0.0f, -1.0f, 1.0f},
};

constexpr Vector3 kWorldUp{0.0f, 1.0f, 0.0f};
constexpr float kStaticTimeToLive = 10.0f;
constexpr float kEffectDistance = 20.0f;

// The ground or the water under a place; the lowest float where nothing
// is known, so that nothing is raised.
float SurfaceAt(float x, float z) {
  if (installed.surfaceY != nullptr) return installed.surfaceY(x, z);
  const World* const world = GetWorld();
  const Landscape* const landscape = world != nullptr ? world->ObjectLandscape() : nullptr;
  if (landscape == nullptr) return std::numeric_limits<float>::lowest();
  return landscape->SurfaceYAboveWater(x, z, nullptr, nullptr, nullptr);
}

// Only raises a point, so a camera already in the air keeps its height.
Vector3 AboveSurface(Vector3 point) {
  point.y = std::max(point.y, SurfaceAt(point.x, point.z));
  return point;
}

// Looking along the direction with the world up; straight up or down (or
// no direction at all) looks along +z.
Matrix3 LookAlong(const Vector3& direction) {
  Matrix3 orientation;
  const float length = direction.Size();
  // A direction nearly parallel to the up vector leaves no usable side axis. The limit of 0.9999
  // cuts in about 0.8 degrees from vertical, and a length that is not a number fails the first
  // test.
  const bool usable = length > 1e-6f && std::fabs(direction.y) < length * 0.9999f;
  orientation.SetDirectionAndUp(usable ? direction : Vector3{0.0f, 0.0f, 1.0f}, kWorldUp);
  return orientation;
}

Matrix4 VisualTransform(const Object& object) {
  return object.GetVisualState().Transform();
}

// The model's centre, which the flights' points are measured from.
Vector3 ModelCentre(const Object& object) {
  const LODShape* const shape = object.GetShape();
  return shape != nullptr ? shape->boundingCenter : Vector3{};
}

// An entry of the right name that is not a class counts as missing at each level, so FindClass can
// go on to its next configuration.
ParamEntryPtr EffectClassIn(const ParamEntry& root, const char* name) {
  const ParamEntryPtr effects = root.FindEntry("CfgCameraEffects");
  if (!effects || !effects->IsClass()) return {};
  const ParamEntryPtr array = effects->FindEntry("Array");
  if (!array || !array->IsClass()) return {};
  ParamEntryPtr found = array->FindEntry(name);
  return found && found->IsClass() ? found : ParamEntryPtr();
}

// A number of the class; the fallback for a missing or non-finite one.
float Number(const ParamEntry& cls, const char* key, float fallback) {
  const ParamEntryPtr entry = cls.FindEntry(key);
  if (!entry || entry->IsClass() || entry->IsArray()) return fallback;
  const float value = entry->GetFloat();
  return std::isfinite(value) ? value : fallback;
}

// A value with a default: left out at the default, the default taken when
// a first load pass finds nothing; read on the first pass only.
template <class T, class Serializer>
LSError WithDefault(ParamArchive& archive, const char* name, T& value, T defaultValue,
                    Serializer serialize) {
  if (archive.IsSaving()) return value == defaultValue ? LSOK : serialize(name, value);
  if (archive.GetPass() != 1) return LSOK;
  if (!archive.Exists(name)) {
    value = defaultValue;
    return LSOK;
  }
  return serialize(name, value);
}

LSError BoolDefault(ParamArchive& archive, const char* name, bool& value, bool defaultValue) {
  return WithDefault(archive, name, value, defaultValue, [&archive](const char* key, bool& v) {
    return archive.SerializeBool(key, v, 1);
  });
}
LSError IntDefault(ParamArchive& archive, const char* name, int32_t& value, int32_t defaultValue) {
  return WithDefault(archive, name, value, defaultValue, [&archive](const char* key, int32_t& v) {
    return archive.SerializeInt(key, v, 1);
  });
}
LSError FloatDefault(ParamArchive& archive, const char* name, float& value, float defaultValue) {
  return WithDefault(archive, name, value, defaultValue, [&archive](const char* key, float& v) {
    return archive.SerializeFloat(key, v, 1);
  });
}

// Anything outside the table becomes 0 and is not clamped to the nearest end: both -1, which
// CameraEffectPositionOf gives for an unknown name, and 14 turn into TOP. This keeps the index
// into kPositionVectors in range.
int32_t ValidPosition(int32_t position) {
  return position >= 0 && position < kCameraEffectPositions ? position : 0;
}

// The depth counts how many chains enclose this effect: Create starts at 0 and each chain passes
// its own depth plus 1. A chain makes its first entry inside its constructor, so a chain that
// names itself would recurse without end if the depth were not limited.
Ref<CameraEffect> CreateAt(Object* object, const char* name, int32_t position, bool infinite,
                           int32_t depth) {
  if (name == nullptr) return {};
  if (depth >= kMaxChainDepth) {
    LstF("Camera effect %s: chains nested more than %d deep are cut", name, kMaxChainDepth);
    return {};
  }
  const ParamEntryPtr cls = CameraEffect::FindClass(name);
  if (!cls) return {};
  const ParamEntryPtr typeEntry = cls->FindEntry("type");
  // A missing or unusable type becomes -1 and ends in the error below, whereas kNone quietly gives
  // no effect.
  const int32_t type =
      typeEntry && !typeEntry->IsClass() && !typeEntry->IsArray() ? typeEntry->GetInt() : -1;
  position = ValidPosition(position);
  Ref<CameraEffect> effect;
  switch (type) {
    case CameraEffect::kInterpolated:
      effect = new CameraEffectInterpolated(object, name, position, infinite);
      break;
    case CameraEffect::kStatic:
      effect = new CameraEffectStatic(object, position, infinite);
      break;
    case CameraEffect::kTracking:
      effect = new CameraEffectTracking(object, position, infinite);
      break;
    case CameraEffect::kChained:
      effect = new CameraEffectChained(object, name, cls, position, infinite, depth, true);
      break;
    case CameraEffect::kNone:
      return {};
    case CameraEffect::kInternal:
      effect = new CameraEffectInternal(object, infinite);
      break;
    default:
      ErrorMessageF("Unknown camera effect");
      return {};
  }
  // A step of zero turns a static view towards its object and puts a flight on its first keyframe,
  // so the transform is usable before the first real frame.
  effect->Simulate(0.0f);
  return effect;
}

// The effect of a saved type, without an object, before it reads itself.
Ref<CameraEffect> MakeForLoad(int32_t type, const RString& name, int32_t position, bool infinite,
                              int32_t depth) {
  switch (type) {
    case CameraEffect::kInterpolated:
      return Ref<CameraEffect>(
          new CameraEffectInterpolated(nullptr, name.CStr(), position, infinite));
    case CameraEffect::kStatic:
      return Ref<CameraEffect>(new CameraEffectStatic(nullptr, position, infinite));
    case CameraEffect::kTracking:
      return Ref<CameraEffect>(new CameraEffectTracking(nullptr, position, infinite));
    case CameraEffect::kChained:
      // Saved chains nest through their "act" member, so reading needs the same limit as making.
      // The result is an empty reference, which SerializeRef accepts without failing the load.
      if (depth >= kMaxChainDepth) {
        LstF("Camera effect %s: chains nested more than %d deep are cut", name.CStr(),
             kMaxChainDepth);
        return {};
      }
      // The last argument keeps the constructor from starting entry 0: the entry that was playing
      // is read from the archive afterwards. The class is looked up again by name because only the
      // name is saved; if it is gone, the chain has length 0.
      return Ref<CameraEffect>(new CameraEffectChained(nullptr, name.CStr(),
                                                       CameraEffect::FindClass(name.CStr()),
                                                       position, infinite, depth, false));
    case CameraEffect::kInternal:
      return Ref<CameraEffect>(new CameraEffectInternal(nullptr, infinite));
    default:
      break;
  }
  ErrorMessageF("Unknown camera effect");
  return {};
}

LSError SerializeRef(ParamArchive& archive, const char* name, Ref<CameraEffect>& effect,
                     int minVersion, int32_t depth) {
  if (archive.GetArVersion() < minVersion) return LSOK;
  ParamArchive child;
  // Saving and the later load passes work on an effect that already exists. Only the first load
  // pass has to make one, so it alone goes on below.
  if (archive.IsSaving() || archive.GetPass() != 1) {
    // No effect writes no subclass, and the first load pass takes a missing subclass as no effect.
    if (effect.IsNull()) return LSOK;
    if (!archive.OpenSubclass(name, child))
      return archive.IsSaving() ? archive.OnError(LSStructure, name) : LSOK;
    const LSError result = effect->Serialize(child);
    archive.CloseSubclass(child);
    return result;
  }
  // Whatever the reference held before is dropped first, so a save without the subclass leaves
  // none and not the old effect.
  effect = nullptr;
  if (!archive.OpenSubclass(name, child)) return LSOK;
  int32_t type = CameraEffect::kInterpolated;
  int32_t position = 0;
  bool infinite = false;
  RString effectName;
  // These values are read before the effect exists because its constructor needs them. Every
  // failure from here on still reaches CloseSubclass, so the parent archive is not left with an
  // open child.
  LSError result = IntDefault(child, "type", type, CameraEffect::kInterpolated);
  if (result == LSOK) result = child.SerializeEnumDef("pos", position, 1, 0, kPositionNames);
  if (result == LSOK) result = BoolDefault(child, "infinite", infinite, false);
  if (result == LSOK && (type == CameraEffect::kInterpolated || type == CameraEffect::kChained) &&
      child.Exists("name")) {
    result = child.SerializeString("name", effectName, 1);
  }
  if (result == LSOK) {
    effect = MakeForLoad(type, effectName, ValidPosition(position), infinite, depth);
    // The same child archive is read a second time, now by the effect itself, for its object link,
    // transform and remaining members. An effect that could not be made is skipped and leaves the
    // result at LSOK.
    if (!effect.IsNull()) result = effect->Serialize(child);
  }
  archive.CloseSubclass(child);
  return result;
}

}  // namespace camera_effects

// --- positions and sources
// ------------------------------------------------------------------------

const EnumName* CameraEffectPositionNames() {
  return camera_effects::kPositionNames;
}

// Letter case is ignored. Null and unknown names both give -1.
int32_t CameraEffectPositionOf(const char* name) {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < kCameraEffectPositions; ++i) {
    if (StrICmp(name, camera_effects::kPositionNames[i].name.CStr()) == 0) return i;
  }
  return -1;
}

// With unit length the caller's distance is the true distance: LEFT FRONT is about 1.42 long in
// the table, so 20 m would otherwise become some 28 m.
Vector3 CameraEffectPositionVector(int32_t position) {
  return camera_effects::kPositionVectors[camera_effects::ValidPosition(position)].Normalized();
}

// Returns the sources that were in force, so a caller can put them back later.
CameraEffectSources InstallCameraEffectSources(const CameraEffectSources& sources) {
  return std::exchange(camera_effects::installed, sources);
}

// How far from the object an effect stands, by kind; the tests run in order and the first match
// decides. A scripted camera gives 0, which puts the effect on the camera itself. A ship gets
// twice its radius but at least 20 m: a radius of 15 gives 30 m, a radius of 8 gives 20 m.
float CameraEffectDistance(const Object& object) {
  if (object.IsKindOf(NetworkObjectKind::CameraHolder)) {
    CameraHolder* const holder = AsCameraHolder(const_cast<Object*>(&object));
    if (holder->AsScriptedCamera() != nullptr) return 0.0f;
  }
  if (object.IsKindOf(NetworkObjectKind::SeaGullAuto)) return 3.0f;
  if (object.IsKindOf(NetworkObjectKind::Person)) return 10.0f;
  if (object.IsKindOf(NetworkObjectKind::Entity)) {
    const EntityType* const type = static_cast<const Entity&>(object).GetEntityType();
    const char* const simulation = type != nullptr ? type->GetSimulationName().CStr() : "";
    if (StrICmp(simulation, "tank") == 0 || StrICmp(simulation, "zsu") == 0) return 25.0f;
    if (StrICmp(simulation, "ship") == 0)
      return std::max(camera_effects::kEffectDistance, 2.0f * object.GetRadius());
  }
  return camera_effects::kEffectDistance;
}

// --- finding and making
// ---------------------------------------------------------------------------

ParamEntryPtr CameraEffect::FindClass(const char* name) {
  if (name == nullptr) return {};
  if (name[0] == '@') ++name;
  // The mission is asked first, so its class hides one of the same name in the global
  // configuration. The source may also return null, in which case only the global one is searched.
  if (camera_effects::installed.missionConfig != nullptr) {
    if (const ParamFile* const mission = camera_effects::installed.missionConfig()) {
      if (ParamEntryPtr found = camera_effects::EffectClassIn(*mission, name)) return found;
    }
  }
  if (ParamEntryPtr found = camera_effects::EffectClassIn(GlobalConfig(), name)) return found;
  WarningMessageF("Camera effect %s not found", name);
  return {};
}

Ref<CameraEffect> CameraEffect::Create(Object* object, const char* name, int32_t position,
                                       bool infinite) {
  return camera_effects::CreateAt(object, name, position, infinite, 0);
}

LSError SerializeCameraEffectRef(ParamArchive& archive, const char* name, Ref<CameraEffect>& effect,
                                 int minVersion) {
  return camera_effects::SerializeRef(archive, name, effect, minVersion, 0);
}

// --- timed, static, tracking
// ----------------------------------------------------------------------

LSError CameraEffectTimed::Serialize(ParamArchive& archive) {
  if (const LSError result = CameraEffect::Serialize(archive); result != LSOK) return result;
  if (archive.IsSaving()) {
    // Written only: on load SerializeRef has already read "infinite" and passed it to the
    // constructor.
    if (const LSError result = archive.SerializeBool("infinite", infinite_, 1); result != LSOK)
      return result;
  }
  if (const LSError result = archive.SerializeFloat("timeToLive", timeToLive_, 1); result != LSOK)
    return result;
  // A damaged time would keep the view forever: it has run out instead.
  if (archive.IsLoading() && !std::isfinite(timeToLive_)) timeToLive_ = 0.0f;
  return LSOK;
}

CameraEffectStatic::CameraEffectStatic(Object* object, int32_t position, bool infinite)
    : CameraEffectTimed(object, infinite, camera_effects::kStaticTimeToLive) {
  // Made for a load there is no object: the saved transform follows.
  if (object == nullptr) return;
  // The place is worked out once, in the object's frame at that moment, and Simulate changes only
  // the orientation; the object can therefore move away from the view. FRONT of a person, at 10 m,
  // is about 9.95 m ahead and 1 m up, then raised if that lies below the surface.
  const Vector3 offset = CameraEffectPositionVector(position) * CameraEffectDistance(*object);
  TransformRef().position =
      camera_effects::AboveSurface(camera_effects::VisualTransform(*object).TransformPoint(offset));
}

void CameraEffectStatic::Simulate(float deltaT) {
  CameraEffectTimed::Simulate(deltaT);
  const Object* const object = AttachedObject();
  // Once the object is gone the view keeps its last orientation.
  if (object == nullptr) return;
  Matrix4& transform = TransformRef();
  transform.orientation =
      camera_effects::LookAlong(object->GetVisualState().Position() - transform.position);
}

float CameraEffectTracking::GetFOV() const {
  const Object* const object = AttachedObject();
  if (object == nullptr) return 0.5f;
  const float distance = (object->GetVisualState().Position() - GetTransform().position).Size();
  // Narrows the view with distance so the object keeps roughly its size on screen. For a tank,
  // whose effect distance is 25 m, 50 m gives 0.35; at 25 m or nearer the value stays at 0.7, and
  // from 175 m on at 0.1.
  const float fov = distance > 0.0f ? 0.7f * CameraEffectDistance(*object) / distance : 0.7f;
  return std::clamp(fov, 0.1f, 0.7f);
}

// --- internal
// -------------------------------------------------------------------------------------

void CameraEffectInternal::Simulate(float deltaT) {
  if (const Object* const object = AttachedObject()) {
    // Only the script cameras end with their manual mode.
    CameraHolder* const holder = AsCameraHolder(const_cast<Object*>(object));
    // Refreshed on each step while the object exists, so IsTerminated can still use the last
    // answer after the object has gone.
    autoTerminate_ =
        holder != nullptr &&
        (holder->AsScriptedCamera() != nullptr || holder->AsConstructionCamera() != nullptr) &&
        holder->Manual();
    // This copy is what GetTransform falls back on without an object, so the view stays at the
    // last place seen instead of jumping to the origin.
    SetTransform(camera_effects::VisualTransform(*object));
  }
  CameraEffectTimed::Simulate(deltaT);
}

Matrix4 CameraEffectInternal::GetTransform() const {
  const Object* const object = AttachedObject();
  // No object offers numbered views here: every index shows the object's
  // own transform.
  return object != nullptr ? camera_effects::VisualTransform(*object)
                           : CameraEffect::GetTransform();
}

void CameraEffectInternal::DrawOverlay() {
  Object* const object = AttachedObject();
  if (object == nullptr) return;
  // A holder that is no scripted camera draws nothing; the second branch is reached only by
  // objects that are no holder at all.
  if (CameraHolder* const holder = AsCameraHolder(object)) {
    if (CameraVehicle* const camera = holder->AsScriptedCamera()) camera->DrawCameraOverlay();
  } else if (Object* const ai = CastToEntityAI(object)) {
    static_cast<EntityAI*>(ai)->DrawCameraOverlay();
  }
}

bool CameraEffectInternal::IsTerminated() const {
  // The object's loss ends the effect only if the last step saw a script camera in manual mode.
  // Any other effect stays until its time rule ends it.
  if (autoTerminate_ && AttachedObject() == nullptr) return true;
  return CameraEffectTimed::IsTerminated();
}

LSError CameraEffectInternal::Serialize(ParamArchive& archive) {
  if (const LSError result = CameraEffectTimed::Serialize(archive); result != LSOK) return result;
  if (const LSError result =
          camera_effects::BoolDefault(archive, "autoTerminate", autoTerminate_, false);
      result != LSOK)
    return result;
  if (const LSError result = camera_effects::IntDefault(archive, "r2tIndex", r2tIndex_, -1);
      result != LSOK)
    return result;
  // A save without the description is accepted and leaves the one the effect was constructed with.
  if (archive.IsLoading() && !archive.Exists("tgtDesc")) return LSOK;
  return archive.SerializeObject("tgtDesc", targetDescription_, 1);
}

// --- interpolated
// ---------------------------------------------------------------------------------

namespace camera_effects {

// The flight's points of one keyframe: the camera's and the target's.
struct FlightPoint {
  // Already multiplied by the class's duration: a phase at 0.5 in a flight of 8 stands here as 4.
  float time = 0.0f;
  Vector3 camera;
  Vector3 target;
};

std::string ModelFile(const RString& file) {
  if (installed.modelFile != nullptr) return installed.modelFile(file.CStr());
  return NormalizeModelName(file.CStr()).CStr();
}

// The keyframes of the model's "camera" and "target" points; empty (with
// the reason logged) when the model lacks either or its animation.
std::vector<FlightPoint> ReadFlight(const RString& file, float duration, float scale) {
  // A class that names no file gives no flight and no log line; the caller then holds still.
  if (file.IsEmpty()) return {};
  const std::string path = ModelFile(file);
  const Ref<LODShape> model(path.empty() ? nullptr : GShapeBank().New(path.c_str(), 0));
  if (model.IsNull() || model->LevelCount() == 0) {
    LstF("Camera shape %s not found", file.CStr());
    return {};
  }
  const Shape* const memory =
      model->memoryLevel >= 0 ? model->LevelShape(model->memoryLevel) : nullptr;
  const int32_t camera =
      memory != nullptr && memory->FindNamedSel("camera") >= 0 ? memory->PointIndex("camera") : -1;
  if (camera < 0) {
    LstF("No camera in %s", file.CStr());
    return {};
  }
  // The memory level needs no null test here, since a valid camera point was found in it.
  const int32_t target = memory->FindNamedSel("target") >= 0 ? memory->PointIndex("target") : -1;
  if (target < 0) {
    LstF("No target in %s", file.CStr());
    return {};
  }
  if (memory->phases.Size() < 2) {
    LstF("No animation in %s", file.CStr());
    return {};
  }
  int32_t count = memory->phases.Size();
  if (count > kMaxFlightKeys) {
    LstF("Camera shape %s: %d keyframes, the first %d are flown", file.CStr(), count,
         kMaxFlightKeys);
    count = kMaxFlightKeys;
  }
  // A negative scale adds the model's centre to each point before the size is applied: with scale
  // -2 and centre (0, 1, 0), the point (0, 0, 3) becomes (0, 2, 6). From 0 upwards the points are
  // taken as they are.
  const Vector3 offset = scale >= 0.0f ? Vector3{} : model->boundingCenter;
  const float size = std::fabs(scale);
  std::vector<FlightPoint> flight;
  flight.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const AnimationPhase& phase = memory->phases[i];
    const int32_t points = phase.points.Size();
    // A phase too short to hold both points is left out, so the flight can be shorter than count;
    // this is why the number of keys is tested once more after the loop.
    if (camera >= points || target >= points) continue;
    flight.push_back({phase.time * duration, (offset + phase.points[camera]) * size,
                      (offset + phase.points[target]) * size});
  }
  if (flight.size() < 2) {
    LstF("No animation in %s", file.CStr());
    return {};
  }
  return flight;
}

}  // namespace camera_effects

CameraEffectInterpolated::CameraEffectInterpolated(Object* object, const char* name,
                                                   int32_t position, bool infinite)
    : CameraEffectTimed(object, infinite, 0.0f), name_(name != nullptr ? name : "") {
  const ParamEntryPtr cls = FindClass(name_.CStr());
  if (cls) {
    ReadKeys(*cls, object, position);
  } else {
    StillFlight(0.0f);
    MakeInterpolators(false);
  }
  // Both branches above end in MakeInterpolators, so camera_ is set here. The flight's own length
  // replaces the 0 given to the base; on a load, the saved time overwrites it afterwards.
  timeToLive_ = camera_->EndTime();
}

void CameraEffectInterpolated::ReadKeys(const ParamEntry& effectClass, Object* object,
                                        int32_t position) {
  const ParamEntryPtr fileEntry = effectClass.FindEntry("file");
  const RString file = fileEntry && !fileEntry->IsClass() && !fileEntry->IsArray()
                           ? fileEntry->GetValueText()
                           : RString();
  const float duration = camera_effects::Number(effectClass, "duration", 0.0f);
  const float scale = camera_effects::Number(effectClass, "scale", 1.0f);
  const bool spline = camera_effects::Number(effectClass, "spline", 0.0f) >= 1.0f;
  const std::vector<camera_effects::FlightPoint> flight =
      camera_effects::ReadFlight(file, duration, scale);
  // Without keyframes the effect still lasts its duration, resting on the object's own transform.
  if (flight.empty()) {
    StillFlight(duration);
    MakeInterpolators(false);
    return;
  }
  // A positive scale places the flight by the position around the object,
  // at half its effect distance.
  Matrix3 base;
  base.SetIdentity();
  float factor = 1.0f;
  if (scale > 0.0f) {
    // The flight's z axis is turned from the chosen position towards the object. For a person the
    // factor is 0.5 * 10 = 5, so a camera key at (0, 0, -2) lands 10 m out on the side the
    // position names. Other scales leave the keys in the object's own axes at factor 1.
    base = camera_effects::LookAlong(-CameraEffectPositionVector(position));
    factor = 0.5f *
             (object != nullptr ? CameraEffectDistance(*object) : camera_effects::kEffectDistance);
  }
  for (const camera_effects::FlightPoint& point : flight) {
    const Vector3 camera = (base * point.camera) * factor;
    const Vector3 target = (base * point.target) * factor;
    Matrix4 key;
    key.orientation = camera_effects::LookAlong(target - camera);
    key.position = camera;
    cameraKeys_.push_back(key);
    Matrix4 targetKey;
    targetKey.orientation.Scale(key.orientation, -1.0f);
    targetKey.position = target;
    targetKeys_.push_back(targetKey);
    times_.push_back(point.time);
  }
  // A spline is used only from three keys on; shorter flights run linearly even if the class asks
  // for one.
  MakeInterpolators(spline && times_.size() >= 3);
}

// Two equal keys make a flight that does not move. A duration of 5 gives the times 0 and 5, and a
// negative one is taken as 0.
void CameraEffectInterpolated::StillFlight(float duration) {
  Matrix4 still;
  still.SetIdentity();
  cameraKeys_.assign(2, still);
  targetKeys_.assign(2, still);
  times_ = {0.0f, std::max(duration, 0.0f)};
}

// The key lists and times_ must be filled, with equal lengths, before this runs.
void CameraEffectInterpolated::MakeInterpolators(bool spline) {
  if (spline) {
    camera_ = std::make_unique<InterpolatorSpline>(cameraKeys_, times_);
    target_ = std::make_unique<InterpolatorSpline>(targetKeys_, times_);
  } else {
    camera_ = std::make_unique<InterpolatorLinear>(cameraKeys_, times_);
    target_ = std::make_unique<InterpolatorLinear>(targetKeys_, times_);
  }
}

void CameraEffectInterpolated::Simulate(float deltaT) {
  CameraEffectTimed::Simulate(deltaT);
  if (const Object* const object = AttachedObject()) {
    Matrix4 camera;
    Matrix4 target;
    camera_->Evaluate(camera, time_);
    target_->Evaluate(target, time_);
    const Matrix4 visual = camera_effects::VisualTransform(*object);
    Matrix4& transform = TransformRef();
    // Hard tracking moves only the two points into the world and aims from one to the other, so
    // the view stays on the target even when the camera is raised above the surface. Otherwise the
    // interpolated orientation itself is used, without that raising.
    if (hardTrack_) {
      const Vector3 centre = camera_effects::ModelCentre(*object);
      const Vector3 from =
          camera_effects::AboveSurface(visual.TransformPoint(camera.position - centre));
      const Vector3 to = visual.TransformPoint(target.position - centre);
      transform.orientation = camera_effects::LookAlong(to - from);
      transform.position = from;
    } else {
      transform = Matrix34Multiply(visual, camera);
      // Blending matrices and multiplying them can leave axes that are not square to each other,
      // so they are rebuilt from the result.
      transform.orientation.SetDirectionAndUpFromSelf();
    }
  }
  // Time moves on after the view is set, so the first step shows time 0. It runs on without an
  // object too.
  time_ += deltaT;
}

LSError CameraEffectInterpolated::Serialize(ParamArchive& archive) {
  if (const LSError result = CameraEffectTimed::Serialize(archive); result != LSOK) return result;
  if (archive.IsSaving()) {
    // Written only: the name is needed to build the keyframes, so SerializeRef reads it before the
    // effect is constructed.
    if (const LSError result = archive.SerializeString("name", name_, 1); result != LSOK)
      return result;
  }
  if (const LSError result = camera_effects::FloatDefault(archive, "time", time_, 0.0f);
      result != LSOK)
    return result;
  if (archive.IsLoading() && !std::isfinite(time_)) time_ = 0.0f;
  return camera_effects::BoolDefault(archive, "hardTrack", hardTrack_, true);
}

// --- chained
// --------------------------------------------------------------------------------------

CameraEffectChained::CameraEffectChained(Object* object, const char* name,
                                         ParamEntryPtr effectClass, int32_t position, bool infinite,
                                         int32_t depth, bool start)
    : CameraEffect(object),
      name_(name != nullptr ? name : ""),
      class_(std::move(effectClass)),
      position_(position),
      infinite_(infinite),
      depth_(depth) {
  if (class_) {
    const ParamEntryPtr chain = class_->FindEntry("chain");
    // The cut is logged once here; ChainLength applies the same limit silently on every call.
    if (chain && chain->IsArray() && chain->GetSize() > kMaxChainEntries) {
      LstF("Camera effect %s: %d chained effects, the first %d are played", name_.CStr(),
           chain->GetSize(), kMaxChainEntries);
    }
  }
  // Comes last because Start uses the class, position and depth set above.
  if (start) Start(0);
}

// The bound for every entry index. It is 0 without a class or a "chain" array, so a nonzero length
// also tells Start that both exist.
int32_t CameraEffectChained::ChainLength() const {
  if (!class_) return 0;
  const ParamEntryPtr chain = class_->FindEntry("chain");
  if (!chain || !chain->IsArray()) return 0;
  return std::min(chain->GetSize(), kMaxChainEntries);
}

void CameraEffectChained::Start(int32_t index) {
  index_ = index;
  // The old entry is released before the new one is made, so an index past the end leaves the
  // chain with none.
  active_ = nullptr;
  if (index >= ChainLength()) return;
  const RString entry = class_->FindEntry("chain")->GetItem(index).GetValue();
  // Entries are never made infinite, whatever the chain is, because the chain moves on only when
  // one ends.
  active_ = camera_effects::CreateAt(AttachedObject(), entry.CStr(), position_, false, depth_ + 1);
}

void CameraEffectChained::Simulate(float deltaT) {
  // An entry that could not be made stops the chain here: later entries are not tried, and
  // IsTerminated reports the end even for an infinite chain.
  if (active_.IsNull()) return;
  active_->Simulate(deltaT);
  // The last entry is not released when it ends, so the view stays on it. With three entries,
  // index 2 gives 3 >= 3 and the chain goes no further; an infinite chain keeps stepping that
  // entry.
  if (!active_->IsTerminated() || index_ + 1 >= ChainLength()) return;
  // Time left over from the finished entry is not carried into the next one, which begins at 0.
  Start(index_ + 1);
  if (!active_.IsNull()) active_->Simulate(0.0f);
}

Matrix4 CameraEffectChained::GetTransform() const {
  if (!active_.IsNull()) return active_->GetTransform();
  Matrix4 identity;
  identity.SetIdentity();
  return identity;
}

bool CameraEffectChained::IsTerminated() const {
  if (active_.IsNull()) return true;
  return !infinite_ && active_->IsTerminated();
}

LSError CameraEffectChained::Serialize(ParamArchive& archive) {
  if (const LSError result = CameraEffect::Serialize(archive); result != LSOK) return result;
  if (archive.IsSaving()) {
    if (const LSError result = archive.SerializeString("name", name_, 1); result != LSOK)
      return result;
  }
  if (const LSError result =
          archive.SerializeEnumDef("cPos", position_, 1, 0, CameraEffectPositionNames());
      result != LSOK)
    return result;
  if (const LSError result = camera_effects::IntDefault(archive, "index", index_, 0);
      result != LSOK)
    return result;
  // A damaged negative index would otherwise reach Start when the chain moves on, and from there
  // GetItem.
  if (archive.IsLoading()) index_ = std::max(index_, 0);
  if (const LSError result = camera_effects::BoolDefault(archive, "inf", infinite_, false);
      result != LSOK)
    return result;
  // The playing entry is stored whole, with its own time and object link, so a load resumes in the
  // middle of it. The raised depth lets the nesting limit hold for chains saved within chains.
  return camera_effects::SerializeRef(archive, "act", active_, 1, depth_ + 1);
}
