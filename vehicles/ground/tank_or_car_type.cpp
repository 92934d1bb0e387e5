/*
 * Turns a vehicle's config class and model into the values the land vehicle runs on. Load reads
 * numbers, curves, effect names and inventory slots; fluid and electric values pass through Sane,
 * which collects the bad keys for one log line at the end. InitShape then resolves names against
 * the model's memory points and hit points, and InitLevel and DeinitLevel bind and release the
 * animated selections level by level. GetAnimationSource gives the model's animations live
 * readings of a vehicle's visual state, scaled by the capacities loaded here.
 */
#include "vehicles/ground/tank_or_car_type.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "core/time.h"
#include "entities/animation_source.h"
#include "entities/hit_point.h"
#include "entities/proxy_types.h"
#include "entities/type_config_reads.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "vehicles/ground/tank_or_car_visual_state.h"
#include "vehicles/memory_points.h"
#include "vehicles/transport/transport.h"

namespace tank_or_car_type {
namespace {

// A memory point's name: a text, or of an array its second item (its
// first when it has one).
RString PointName(const ParamEntryPtr& entry) {
  // A missing entry or a class gives an empty name, which PointOrZero turns into the zero vector.
  if (!entry || entry->IsClass()) return RString();
  if (!entry->IsArray()) return entry->GetValueString();
  const int count = entry->GetSize();
  // Tested before the pick below, which would otherwise ask an empty array for item 0.
  if (count == 0) return RString();
  return entry->GetItem(count >= 2 ? 1 : 0).GetValue();
}

Vector3 PointOrZero(const MemoryPoints& memory, const RString& name) {
  Vector3 position{0.0f, 0.0f, 0.0f};
  // The position is set back to zero after a failed lookup, so nothing the lookup may have written
  // is used.
  if (!name.IsEmpty() && !memory.NamedPosition(name.CStr(), position))
    position = Vector3{0.0f, 0.0f, 0.0f};
  return position;
}

// The positions of the array's memory-point names, in order; a name
// without its point gives the zero vector.
AutoArray<Vector3> PointList(const ParamEntryPtr& entry, const MemoryPoints& memory) {
  AutoArray<Vector3> points;
  if (!entry || !entry->IsArray()) return points;
  // One vector is added per name, found or not, so an index in the result matches the index in the
  // config array.
  for (int i = 0; i < entry->GetSize(); ++i)
    points.Add(PointOrZero(memory, entry->GetItem(i).GetValue()));
  return points;
}

int32_t SlotOf(const ParamEntryPtr& entry, const char* key) {
  RString name;
  // An absent key and an empty text both give -1, the same value the slot members start with.
  if (!TryReadText(entry, key, name) || name.IsEmpty()) return -1;
  return CurrentInventorySlots().FindSlot(name.CStr());
}

RString OptionalText(const ParamEntryPtr& entry, const char* key) {
  RString text;
  TryReadText(entry, key, text);
  return text;
}

// The bounds of a set of points. They start inside out, so the first point added becomes both
// minimum and maximum.
struct Box {
  Vector3 minimum{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::max()};
  Vector3 maximum{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                  -std::numeric_limits<float>::max()};
  // An untouched box has its centre at zero, which looks like a real point, so callers must test
  // this before they use Centre.
  bool empty = true;

  void Add(const Vector3& p) {
    minimum = Vector3{std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z)};
    maximum = Vector3{std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z)};
    empty = false;
  }
  // The middle of the bounds, not the mean of the points: x values of 0, 0 and 4 give 2.
  Vector3 Centre() const { return (minimum + maximum) * 0.5f; }
};

}  // namespace
}  // namespace tank_or_car_type

TankOrCarType::TankOrCarType(const ParamEntryPtr& entry, int32_t variantCode)
    : TransportType(entry, variantCode) {}

Ref<ObjectVisualState> TankOrCarType::CreateVisualState() const {
  return Ref<ObjectVisualState>(new TankOrCarVisualState(this));
}

Ref<AnimationSource> TankOrCarType::GetAnimationSource(const AnimationType& animation,
                                                       const InternedString& word) {
  using Read = float (*)(const TankOrCarType&, const Transport&, const TankOrCarVisualState&);
  // The lambdas below capture nothing and so convert to plain function pointers, which lets the
  // table be constexpr.
  struct Named {
    const char* name;
    Read read;
  };
  // The wheel phases keep just their fraction and their sign: 3.25 reads as 0.25 and -3.25 as
  // -0.25.
  static constexpr Named kSources[] = {
      {"wheell", [](const TankOrCarType&, const Transport&,
                    const TankOrCarVisualState& s) { return std::fmod(s.wheelPhaseL, 1.0f); }},
      {"wheelr", [](const TankOrCarType&, const Transport&,
                    const TankOrCarVisualState& s) { return std::fmod(s.wheelPhaseR, 1.0f); }},
      {"brakefluid",
       [](const TankOrCarType& t, const Transport&, const TankOrCarVisualState& s) {
         return Fraction(s.brakeFluid, t.brakeFluidCapacity);
       }},
      {"oil", [](const TankOrCarType& t, const Transport&,
                 const TankOrCarVisualState& s) { return Fraction(s.oil, t.oilCapacity); }},
      {"coolant",
       [](const TankOrCarType& t, const Transport&, const TankOrCarVisualState& s) {
         return Fraction(s.coolant, t.coolantCapacity);
       }},
      {"electricpower",
       [](const TankOrCarType&, const Transport&, const TankOrCarVisualState& s) {
         // The charge is measured against the capacity held in the state, not against a value of
         // the type as the fluids are.
         return Fraction(s.electricPower, s.electricCapacity);
       }},
      {"enginerun",
       [](const TankOrCarType&, const Transport& v, const TankOrCarVisualState&) {
         // Game time in seconds times the engine's value: 2500 ms at a value of 1 reads 2.5.
         return static_cast<float>(GlobalGameTime.Milliseconds()) * 0.001f * v.GetEngineOnValue();
       }},
      {"rpmspeed",
       [](const TankOrCarType&, const Transport&, const TankOrCarVisualState& s) {
         return static_cast<float>(GlobalGameTime.Milliseconds()) * 0.001f * s.rpm;
       }},
  };
  for (const Named& named : kSources) {
    // Names match without regard to case, so "WheelL" finds "wheell".
    if (StrICmp(word.CStr(), named.name) != 0) continue;
    const TankOrCarType* const type = this;
    const Read read = named.read;
    // The source holds a bare pointer to this type, so it must not be read after the type is gone.
    auto phase = std::make_unique<AnimatedMemberFuncVisualState>(
        [type, read](const Entity& entity, const ObjectVisualState& state) {
          // The states of this type's vehicles are land vehicle states.
          if (!entity.IsKindOf(NetworkObjectKind::Transport)) return 0.0f;
          const auto& vehicle = static_cast<const Transport&>(entity);
          // This test has to stay ahead of the cast below: a vehicle of another type may carry
          // another kind of state, and reads 0 instead.
          if (&vehicle.Type() != type) return 0.0f;
          return read(*type, vehicle, static_cast<const TankOrCarVisualState&>(state));
        });
    return Ref<AnimationSource>(
        new AnimationSourceMemberFuncVisualState(RString(named.name), std::move(phase)));
  }
  return TransportType::GetAnimationSource(animation, word);
}

// Zero passes; negative values, NaN and infinities become 0 and have their key noted. With -2 for
// "oilCapacity" and NaN for "coolantCapacity" the note reads "oilCapacity, coolantCapacity".
float TankOrCarType::Sane(float value, const char* key) {
  if (std::isfinite(value) && value >= 0.0f) return value;
  if (!insaneKeys_.empty()) insaneKeys_ += ", ";
  insaneKeys_ += key;
  return 0.0f;
}

void TankOrCarType::ReportInsaneKeys() {
  if (insaneKeys_.empty()) return;
  LstF("%s: negative or no numbers read as 0: %s", GetClassName().CStr(), insaneKeys_.c_str());
  // Cleared so that a later Load does not report these keys again.
  insaneKeys_.clear();
}

void TankOrCarType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  using namespace tank_or_car_type;
  TransportType::Load(entry, shapeNameOverride);
  canFloat = RequiredBool(entry, "canFloat");
  defaultThrust = RequiredFloat(entry, "defaultThrust");
  gentleThrust = RequiredFloat(entry, "gentleThrust");
  rpmMin = RequiredFloat(entry, "rpmMin");
  rpmMax = RequiredFloat(entry, "rpmMax");
  LoadFluids(entry);
  leftDustEffect = RequiredText(entry, "leftDustEffect");
  rightDustEffect = RequiredText(entry, "rightDustEffect");
  leftWaterEffect = RequiredText(entry, "leftWaterEffect");
  rightWaterEffect = RequiredText(entry, "rightWaterEffect");
  tracksSpeed = RequiredFloat(entry, "tracksSpeed");
  LoadElectric(entry);
  batterySlot = SlotOf(entry, "batterySlot");
  engineBeltSlot = SlotOf(entry, "engineBeltSlot");
  // Has to follow LoadFluids and LoadElectric, which gather the keys.
  ReportInsaneKeys();
}

void TankOrCarType::LoadFluids(const ParamEntryPtr& entry) {
  brakeFluidCapacity = Sane(RequiredFloat(entry, "brakeFluidCapacity"), "brakeFluidCapacity");
  oilCapacity = Sane(RequiredFloat(entry, "oilCapacity"), "oilCapacity");
  coolantCapacity = Sane(RequiredFloat(entry, "coolantCapacity"), "coolantCapacity");
  // The pairs hold pointers, so the loop writes into the type's own curves.
  for (const auto& [key, curve] :
       {std::pair<const char*, LinCurve1D*>{"brakeFluidLeakDebit", &brakeFluidLeakDebit},
        {"oilLeakDebit", &oilLeakDebit},
        {"coolantLeakDebit", &coolantLeakDebit},
        {"brakeFluidForceCoef", &brakeFluidForceCoef},
        {"damageFromOil", &damageFromOil},
        {"damageFromCoolant", &damageFromCoolant}}) {
    *curve = LinCurve1D(curve->DefaultY());
    // The curve has just been rebuilt from its default y, so a repeated Load keeps no old points,
    // and a missing key leaves that default.
    if (const ParamEntryPtr found = entry->FindEntry(key); found) curve->Load(found);
  }
  // A negative leak would refill the fluid.
  for (const auto& [key, curve] :
       {std::pair<const char*, LinCurve1D*>{"brakeFluidLeakDebit", &brakeFluidLeakDebit},
        {"oilLeakDebit", &oilLeakDebit},
        {"coolantLeakDebit", &coolantLeakDebit}}) {
    // The -1 is there to make Sane note the curve's key for the report; its result is not needed.
    if (curve->ZeroNegativeYs()) Sane(-1.0f, key);
  }
}

void TankOrCarType::LoadElectric(const ParamEntryPtr& entry) {
  electricPowerResName = RequiredText(entry, "electricPowerResName");
  float ignition = 0.0f;
  // An optional key: ignition stays 0 when it is absent, while the other electric values are read
  // as required ones.
  TryReadFloat(entry, "electricConsumptionIgnition", ignition);
  electricConsumptionIgnition = Sane(ignition, "electricConsumptionIgnition");
  electricConsumptionEngine =
      Sane(RequiredFloat(entry, "electricConsumptionEngine"), "electricConsumptionEngine");
  electricConsumptionLights =
      Sane(RequiredFloat(entry, "electricConsumptionLights"), "electricConsumptionLights");
  electricOutputEngine = Sane(RequiredFloat(entry, "electricOutputEngine"), "electricOutputEngine");
}

void TankOrCarType::InitShape() {
  using namespace tank_or_car_type;
  TransportType::InitShape();
  const ParamEntryPtr& entry = GetConfigClass();
  if (!entry) return;
  // These three calls set names only. The selections themselves are looked up for each level in
  // InitLevel.
  rightTrackOffset.SetSelectionNames(OptionalText(entry, "selectionRightOffset").CStr(), nullptr);
  leftTrackOffset.SetSelectionNames(OptionalText(entry, "selectionLeftOffset").CStr(), nullptr);
  brakeLights.SetSelectionNames(OptionalText(entry, "selectionBrakeLights").CStr(), nullptr);
  const MemoryPoints memory(GetShape());
  BindMissilePoints(entry, memory);
  // Reset first, so a class without a "soundGear" array does not keep the sound of an earlier
  // call.
  gearSound = SoundPars();
  if (const ParamEntryPtr sound = entry->FindEntry("soundGear"); sound && sound->IsArray())
    gearSound.Load(*sound);
  BindCountermeasures(entry, memory);
  BindExhausts(entry, memory);
  hitEngine = FindHitPointQuiet("HitEngine");
  hitBrakes = FindHitPointQuiet("HitBrakes");
  hitOil = FindHitPointQuiet("HitOil");
  hitCoolant = FindHitPointQuiet("HitCoolant");
  leftWaterEffectPos = PointOrZero(memory, OptionalText(entry, "memoryPointsLeftWaterEffect"));
  rightWaterEffectPos = PointOrZero(memory, OptionalText(entry, "memoryPointsRightWaterEffect"));
  // Must come after hitEngine is set above, because the engine's hit point is the first choice for
  // its position.
  BindEnginePos();
}

void TankOrCarType::BindMissilePoints(const ParamEntryPtr& entry, const MemoryPoints& memory) {
  using namespace tank_or_car_type;
  const Vector3 begin = PointOrZero(memory, PointName(entry->FindEntry("memoryPointMissile")));
  const Vector3 end = PointOrZero(memory, PointName(entry->FindEntry("memoryPointMissileDir")));
  // The missile starts halfway between the two points and flies from the second towards the first.
  // With begin (0, 1, 4) and end (0, 1, 2) the position is (0, 1, 3) and the direction (0, 0, 1).
  missilePos = (begin + end) * 0.5f;
  missileDir = (begin - end).Normalized();
}

void TankOrCarType::BindCountermeasures(const ParamEntryPtr& entry, const MemoryPoints& memory) {
  using namespace tank_or_car_type;
  cmPositions = PointList(entry->FindEntry("memoryPointCM"), memory);
  cmDirections = PointList(entry->FindEntry("memoryPointCMDir"), memory);
  // Neither list is left empty, so index 0 exists in both. Their lengths can still differ, as each
  // comes from its own array.
  if (cmPositions.Size() == 0) cmPositions.Add(Vector3{0.0f, 0.0f, 0.0f});
  if (cmDirections.Size() == 0) cmDirections.Add(Vector3{1.0f, 0.0f, 0.0f});
}

void TankOrCarType::BindExhausts(const ParamEntryPtr& entry, const MemoryPoints& memory) {
  using namespace tank_or_car_type;
  // Without this a second InitShape would add every exhaust again.
  exhausts.Clear();
  const ParamEntryPtr list = entry->FindEntry("Exhausts");
  if (!list || !list->IsClass()) return;
  for (int i = 0; i < list.GetEntryCount(); ++i) {
    const ParamEntryPtr member = list.GetEntryByIndex(i);
    if (!member->IsClass()) continue;
    const RString positionName = OptionalText(member, "position");
    Vector3 position;
    // An exhaust whose position is unnamed or not in the model is left out, so indices here need
    // not match those in the config.
    if (positionName.IsEmpty() || !memory.NamedPosition(positionName.CStr(), position)) continue;
    // A missing direction point reads as zero, and the exhaust then points from its position to
    // the model's origin.
    const Vector3 towards = PointOrZero(memory, OptionalText(member, "direction"));
    exhausts.Add(
        ExhaustInfo{position, (towards - position).Normalized(), OptionalText(member, "effect")});
  }
}

void TankOrCarType::BindEnginePos() {
  using tank_or_car_type::Box;
  // The position of last resort, kept when there is no model or neither level below yields a
  // point.
  enginePos = Vector3{0.0f, 0.9f, 0.0f};
  const LODShape* const model = GetShape();
  if (model == nullptr) return;
  // Adds a selection's points to the box, or all points of the shape when the selection is null. A
  // missing shape or vertex data leaves the box empty.
  const auto pointsOf = [](const Shape* shape, const ::Selection* selection, Box& box) {
    const VertexTableData* const data = shape != nullptr ? shape->Data() : nullptr;
    if (data == nullptr) return;
    if (selection == nullptr) {
      for (int32_t i = 0; i < data->positions.Size(); ++i) box.Add(data->positions[i]);
      return;
    }
    for (int32_t i = 0; i < selection->Size(); ++i) {
      const int32_t index = selection->Indices()[i];
      // Indices outside the vertex table are skipped instead of being read.
      if (index >= 0 && index < data->positions.Size()) box.Add(data->positions[index]);
    }
  };
  // The selection number counts within the hit-points level, so it is looked up in that level's
  // shape. An empty box falls through to the geometry level.
  if (hitEngine >= 0 && model->hitpointsLevel >= 0) {
    const int32_t selection = GetHitPoint(hitEngine).Selection();
    const Shape* const shape = model->LevelShape(model->hitpointsLevel);
    if (shape != nullptr && selection >= 0 && selection < shape->namedSelections.Size()) {
      Box box;
      pointsOf(shape, &shape->namedSelections[selection].Points(), box);
      if (!box.empty) {
        enginePos = box.Centre();
        return;
      }
    }
  }
  if (model->geometryLevel >= 0) {
    Box box;
    pointsOf(model->LevelShape(model->geometryLevel), nullptr, box);
    if (!box.empty) enginePos = box.Centre();
  }
}

void TankOrCarType::InitLevel(int32_t level) {
  TransportType::InitLevel(level);
  const LODShape* const model = GetShape();
  if (model == nullptr) return;
  // Repeats the lookup for this level with the names InitShape stored, so InitShape has to run
  // first.
  for (AnimationSection* section : {&rightTrackOffset, &leftTrackOffset, &brakeLights}) {
    section->FindSelection(*model, level, section->Name(), section->Alternative());
  }
}

// Undoes InitLevel in the opposite order: the own sections first, the base last.
void TankOrCarType::DeinitLevel(int32_t level) {
  for (AnimationSection* section : {&rightTrackOffset, &leftTrackOffset, &brakeLights})
    section->ResetLevel(level);
  TransportType::DeinitLevel(level);
}
