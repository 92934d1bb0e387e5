/*
 * Turns a helicopter's config class and its model into the plain fields that flight, animation and
 * route planning code read. The constructor seeds neutral values, Load reads numbers and effect
 * names, and InitShape resolves selection names, memory points and hit points. InitLevel then
 * looks the rotor selections up in one model level, so it depends on the names InitShape stored,
 * and DeinitLevel undoes it in reverse order. The small helpers at the top turn absent optional
 * keys and missing points into neutral values instead of errors. GetAnimationSource works per
 * frame instead, reading a helicopter's visual state through this type's speeds and neutral
 * angles.
 */
#include "vehicles/aircraft/helicopter_type.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <strings.h>
#include <utility>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "entities/animation_source.h"
#include "entities/entity.h"
#include "entities/entity_creation.h"
#include "entities/type_config_reads.h"
#include "models/lod_shape.h"
#include "vehicles/aircraft/flight_envelope.h"
#include "vehicles/aircraft/helicopter_auto.h"
#include "vehicles/aircraft/helicopter_visual_state.h"
#include "vehicles/memory_points.h"
#include "vehicles/vehicle_config_reads.h"

namespace helicopter_type {
namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;
const Vector3 kForward{0.0f, 0.0f, 1.0f};
const Vector3 kZero{0.0f, 0.0f, 0.0f};

// Gives an empty string for a null entry or an absent key, which PointOf then treats as a point
// not found.
RString OptionalText(const ParamEntryPtr& entry, const char* key) {
  RString text;
  if (entry) TryReadText(entry, key, text);
  return text;
}

// An empty name is refused before the model is searched, so the result is true only for a named
// point the lookup found.
bool PointOf(const MemoryPoints& memory, const RString& name, Vector3& at) {
  return !name.IsEmpty() && memory.NamedPosition(name.CStr(), at);
}

// On failure the constant is returned rather than the local, so whatever a failed lookup left in
// it is not used.
Vector3 MemoryPointOrZero(const MemoryPoints& memory, const RString& name) {
  Vector3 at = kZero;
  return PointOf(memory, name, at) ? at : kZero;
}

// The names of an optional key (one name or a list), at most the cap, one
// line naming the class when cut.
AutoArray<RString> NamesOf(const ParamEntryPtr& entry, const char* key) {
  // Names are filled only through a non-null entry, so a list longer than the cap proves that the
  // entry can be dereferenced for the report.
  AutoArray<RString> names;
  if (entry) TryReadTexts(entry, key, names);
  if (names.Size() > HelicopterType::kMaxPointListEntries) {
    LstF("%s: \"%s\" holds %d names, only the first %d are used", entry->GetName().CStr(), key,
         static_cast<int>(names.Size()), static_cast<int>(HelicopterType::kMaxPointListEntries));
    names.Resize(HelicopterType::kMaxPointListEntries);
  }
  return names;
}

// The points of an optional list of memory point names; the fallback
// alone when the key is absent or the list empty.
AutoArray<Vector3> MemoryPointList(const MemoryPoints& memory, const ParamEntryPtr& entry, const char* key,
                                   const Vector3& fallback) {
  // A name whose point is missing still adds an element, the origin and not the fallback, so
  // element i belongs to name i. Three names with the second one missing give three points, the
  // middle one zero.
  const AutoArray<RString> names = NamesOf(entry, key);
  AutoArray<Vector3> points;
  for (int32_t i = 0; i < names.Size(); ++i) points.Add(MemoryPointOrZero(memory, names[i]));
  if (points.Size() == 0) points.Add(fallback);
  return points;
}

// A gun from the points its barrel begins and ends at: in the middle,
// pointing from the end to the beginning; a missing point gives the
// neutral gun.
void GunFromPair(const MemoryPoints& memory, const RString& begin, const RString& end, Vector3& position,
                 Vector3& direction) {
  // Both outputs are reset before any lookup, so an early return overwrites whatever the caller
  // held there. With begin (0, 0, 4) and end (0, 0, 2) the gun sits at (0, 0, 3) and points along
  // (0, 0, 1).
  Vector3 beginAt = kZero;
  Vector3 endAt = kZero;
  position = kZero;
  direction = kForward;
  if (!PointOf(memory, begin, beginAt) || !PointOf(memory, end, endAt)) return;
  position = (beginAt + endAt) * 0.5f;
  const Vector3 along = beginAt - endAt;
  // Two coinciding points have no direction to normalize; the gun then keeps their position and
  // points forward.
  if (along.SquaredSize() > 0.0f) direction = along.Normalized();
}

// Tells a list from a single name, which NamesOf cannot show, since both arrive there as an array
// of names.
bool IsArrayKey(const ParamEntryPtr& entry, const char* key) {
  const ParamEntryPtr found = entry ? entry->FindEntry(key) : ParamEntryPtr();
  return found && found->IsArray();
}

// Turns a duration into a rate: 4 seconds give 0.25 per second. The comparison is false for NaN
// too, so zero, negative and NaN times all give 0 without dividing.
float RateOf(float seconds) { return seconds > 0.0f ? 1.0f / seconds : 0.0f; }

// Keeps NaN and infinity from the config out of the stored rotor speeds and angles, where they
// would spread through later arithmetic.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace
}  // namespace helicopter_type

// The seeded elements let element 0 be read before InitShape has run. They match the fallbacks
// used there, so the two places should change together.
HelicopterType::HelicopterType(const ParamEntryPtr& entry, int32_t variantCode) : TransportType(entry, variantCode) {
  gunPositions.Add(helicopter_type::kZero);
  gunDirections.Add(helicopter_type::kForward);
  countermeasurePositions.Add(helicopter_type::kZero);
  countermeasureDirections.Add(Vector3(1.0f, 0.0f, 0.0f));
}

Ref<ObjectVisualState> HelicopterType::CreateVisualState() const {
  return Ref<ObjectVisualState>(new HelicopterVisualState(this));
}

// A configured 180 km/h gives 50 m/s.
float HelicopterType::MaxSpeedMs() const { return Values().maxSpeed * kKmhToMs; }

// Reads the keys that need no model; whatever depends on memory points or selections waits for
// InitShape. Times become rates and dive angles go from degrees to radians here, so users of the
// fields need no conversion.
void HelicopterType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  using namespace helicopter_type;
  TransportType::Load(entry, shapeNameOverride);
  enableSweep = RequiredBool(entry, "enableSweep");
  gearRetracting = RequiredBool(entry, "gearRetracting");
  gearDownRate = RateOf(RequiredFloat(entry, "gearDownTime"));
  gearUpRate = RateOf(RequiredFloat(entry, "gearUpTime"));
  mainRotorSpeed = Finite(RequiredFloat(entry, "mainRotorSpeed"));
  backRotorSpeed = Finite(RequiredFloat(entry, "backRotorSpeed"));
  // The heights are read as integers and only then widened to float. The 1000 and 3000 also appear
  // as the field initializers in the class, so a changed default has to be changed there as well.
  int32_t fullForce = 1000;
  int32_t noForce = 3000;
  ReadIntDefault(entry, "altFullForce", fullForce, 1000);
  ReadIntDefault(entry, "altNoForce", noForce, 3000);
  altFullForce = static_cast<float>(fullForce);
  altNoForce = static_cast<float>(noForce);
  minMainRotorDive = Finite(RequiredFloat(entry, "minMainRotorDive")) * kDegrees;
  maxMainRotorDive = Finite(RequiredFloat(entry, "maxMainRotorDive")) * kDegrees;
  neutralMainRotorDive = Finite(RequiredFloat(entry, "neutralMainRotorDive")) * kDegrees;
  minBackRotorDive = Finite(RequiredFloat(entry, "minBackRotorDive")) * kDegrees;
  maxBackRotorDive = Finite(RequiredFloat(entry, "maxBackRotorDive")) * kDegrees;
  neutralBackRotorDive = Finite(RequiredFloat(entry, "neutralBackRotorDive")) * kDegrees;
  dustEffect = RequiredText(entry, "dustEffect");
  waterEffect = RequiredText(entry, "waterEffect");
  damageEffect = RequiredText(entry, "damageEffect");
  ReadEnvelope(entry, envelope);
  // The rotors are skeletal animations whatever "animated" says.
  SetAnimated(2);
}

// Resolves the config's names against the model. The entry is passed through helpers that accept
// null, and a type without a model still gets its selection names and neutral points.
void HelicopterType::InitShape() {
  using namespace helicopter_type;
  TransportType::InitShape();
  const ParamEntryPtr& entry = GetConfigClass();
  LODShape* const model = GetShape();
  const MemoryPoints memory(model);
  selectionMainRotorStill = OptionalText(entry, "selectionHRotorStill");
  selectionMainRotorMove = OptionalText(entry, "selectionHRotorMove");
  selectionBackRotorStill = OptionalText(entry, "selectionVRotorStill");
  selectionBackRotorMove = OptionalText(entry, "selectionVRotorMove");
  // The names are stored in the sections here because InitLevel reads them back from the sections,
  // not from the strings. The first pair spells out its type so that the other braces can take it
  // over.
  for (const auto& [section, name] : {std::pair<AnimationSection*, const RString*>{&mainRotorStill, &selectionMainRotorStill},
                                      {&mainRotorMove, &selectionMainRotorMove},
                                      {&backRotorStill, &selectionBackRotorStill},
                                      {&backRotorMove, &selectionBackRotorMove}}) {
    section->SetSelectionNames(name->CStr(), nullptr);
  }
  leftMissilePosition = MemoryPointOrZero(memory, OptionalText(entry, "memoryPointLMissile"));
  rightMissilePosition = MemoryPointOrZero(memory, OptionalText(entry, "memoryPointRMissile"));
  leftRocketPosition = MemoryPointOrZero(memory, OptionalText(entry, "memoryPointLRocket"));
  rightRocketPosition = MemoryPointOrZero(memory, OptionalText(entry, "memoryPointRRocket"));
  ReadGunPoints(entry);
  countermeasurePositions = MemoryPointList(memory, entry, "memoryPointCM", kZero);
  countermeasureDirections = MemoryPointList(memory, entry, "memoryPointCMDir", Vector3(1.0f, 0.0f, 0.0f));
  pilotPosition = MemoryPointOrZero(memory, OptionalText(entry, "memoryPointPilot"));
  // Without a model no hit point is looked up and each index is -1, the same value the fields
  // start with.
  const bool hasModel = model != nullptr;
  hitHull = hasModel ? FindHitPoint("HitHull") : -1;
  hitEngine = hasModel ? FindHitPoint("HitEngine") : -1;
  hitMainRotor = hasModel ? FindHitPoint("HitHRotor") : -1;
  hitBackRotor = hasModel ? FindHitPoint("HitVRotor") : -1;
  hitAvionics = hasModel ? FindHitPoint("HitAvionics") : -1;
  hitMissiles = hasModel ? FindHitPoint("HitMissiles") : -1;
  hitRightGlass = hasModel ? FindHitPoint("HitRGlass") : -1;
  hitLeftGlass = hasModel ? FindHitPoint("HitLGlass") : -1;
  for (const int32_t code : {7, 8, 11, 12, 10}) AppendTypeCode(code);
  ReadExhausts(entry);
  wounds.Load(entry, model);
}

// Runs for one level at a time, as a selection has to be found separately in each level's
// geometry. The base class goes first, and its part is done even when there is no model to search.
void HelicopterType::InitLevel(int32_t level) {
  TransportType::InitLevel(level);
  LODShape* const model = GetShape();
  if (model == nullptr) return;
  for (AnimationSection* section : {&mainRotorStill, &mainRotorMove, &backRotorStill, &backRotorMove}) {
    section->FindSelection(*model, level, section->Name(), section->Alternative());
  }
  wounds.InitLevel(*model, level);
}

// Releases in the opposite order to InitLevel, with the base class last. It needs no model, since
// it only resets what the sections and wound sets hold for this level.
void HelicopterType::DeinitLevel(int32_t level) {
  for (AnimationSection* section : {&mainRotorStill, &mainRotorMove, &backRotorStill, &backRotorMove})
    section->ResetLevel(level);
  wounds.ResetLevel(level);
  TransportType::DeinitLevel(level);
}

// Builds the guns in two passes: memoryPointGun gives positions that all point forward, then
// gunBeg and gunEnd, when both keys exist, replace them with positions and directions taken from
// barrel points. The two arrays are changed together so that one index names one gun.
void HelicopterType::ReadGunPoints(const ParamEntryPtr& entry) {
  using namespace helicopter_type;
  const MemoryPoints memory(GetShape());
  gunPositions.Clear();
  gunDirections.Clear();
  gunPositions.Add(kZero);
  gunDirections.Add(kForward);
  if (!entry) return;
  if (entry->FindEntry("memoryPointGun")) {
    const AutoArray<RString> names = NamesOf(entry, "memoryPointGun");
    // A list replaces the neutral gun with one gun per name, while a single name only moves
    // element 0 and leaves its direction forward.
    if (IsArrayKey(entry, "memoryPointGun")) {
      gunPositions.Clear();
      gunDirections.Clear();
      for (int32_t i = 0; i < names.Size(); ++i) {
        gunPositions.Add(MemoryPointOrZero(memory, names[i]));
        gunDirections.Add(kForward);
      }
    } else if (names.Size() > 0) {
      gunPositions[0] = MemoryPointOrZero(memory, names[0]);
    }
  }
  if (!entry->FindEntry("gunBeg") || !entry->FindEntry("gunEnd")) return;
  // The lengths compared below are those after NamesOf has cut each list to its cap. If either key
  // is a list, both are treated as lists, so a single name pairs with a list of one.
  const AutoArray<RString> begins = NamesOf(entry, "gunBeg");
  const AutoArray<RString> ends = NamesOf(entry, "gunEnd");
  const bool anyArray = IsArrayKey(entry, "gunBeg") || IsArrayKey(entry, "gunEnd");
  if (anyArray) {
    // Lists of different lengths pair nothing: the guns stay as they are.
    if (begins.Size() != ends.Size()) return;
    gunPositions.Resize(begins.Size());
    gunDirections.Resize(begins.Size());
    for (int32_t i = 0; i < begins.Size(); ++i) GunFromPair(memory, begins[i], ends[i], gunPositions[i], gunDirections[i]);
  } else if (begins.Size() > 0 && ends.Size() > 0) {
    // Two single names rewrite element 0 only; guns from a longer memoryPointGun list keep their
    // places behind it.
    GunFromPair(memory, begins[0], ends[0], gunPositions[0], gunDirections[0]);
  }
  // The flight model reads element 0: a list emptied above keeps the neutral gun.
  if (gunPositions.Size() == 0) {
    gunPositions.Add(kZero);
    gunDirections.Add(kForward);
  }
}

void HelicopterType::ReadExhausts(const ParamEntryPtr& entry) {
  using namespace helicopter_type;
  // Clearing first keeps a repeated call from adding the same exhausts again, and leaves the list
  // empty when the key is absent or is not a class.
  exhausts.Clear();
  const ParamEntryPtr list = entry ? entry->FindEntry("Exhausts") : ParamEntryPtr();
  if (!list || !list->IsClass()) return;
  const MemoryPoints memory(GetShape());
  const int count = list->GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr member = list->GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    Vector3 from = kZero;
    // Members without a usable position point are skipped before the cap is tested, so they take
    // up no slot. With 20 members of which 5 lack the point, 15 are kept and nothing is reported.
    if (!PointOf(memory, OptionalText(member, "position"), from)) continue;
    if (exhausts.Size() >= kMaxExhausts) {
      LstF("%s: \"Exhausts\" holds more than %d exhausts, only the first %d are used", entry->GetName().CStr(),
           static_cast<int>(kMaxExhausts), static_cast<int>(kMaxExhausts));
      break;
    }
    Exhaust exhaust;
    exhaust.position = MemoryPointOrZero(memory, OptionalText(member, "direction"));
    const Vector3 along = exhaust.position - from;
    exhaust.direction = along.SquaredSize() > 0.0f ? along.Normalized() : kForward;
    exhaust.effect = OptionalText(member, "effect");
    exhausts.Add(exhaust);
  }
}

// Gives an animation phase that grows within each turn, also for negative input: 2.75 gives 2.75 -
// 2 = 0.75 and -0.25 gives -0.25 + 1 = 0.75. At whole numbers the tie rule shows: 2 gives 0, but 3
// gives 3 - 2 = 1. NaN and infinity give 0.
float HelicopterType::TurnFraction(float turns) {
  if (!std::isfinite(turns)) return 0.0f;
  return turns - std::nearbyint(turns - 0.5f);
}

// Matches the word against a fixed table and wraps the matching reader in an animation source; a
// null or unknown word goes on to the base class.
Ref<AnimationSource> HelicopterType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  using Read = float (*)(const HelicopterType&, const HelicopterVisualState&);
  struct Named {
    const char* name;
    Read read;
  };
  // The readers capture nothing, so they convert to plain function pointers and the table can be
  // constexpr. A rotor speed of 3 at position 1.5708 gives 4.7124 / 6.2832, a phase of 0.75. The
  // gear phase stays 0 for a type whose gear does not retract, whatever the state holds.
  static constexpr Named kSources[] = {
      {"rotorh",
       [](const HelicopterType& t, const HelicopterVisualState& s) {
         return TurnFraction(t.mainRotorSpeed * s.rotorPosition / helicopter_type::kTwoPi);
       }},
      {"rotorv",
       [](const HelicopterType& t, const HelicopterVisualState& s) {
         return TurnFraction(t.backRotorSpeed * s.backRotorPosition / helicopter_type::kTwoPi);
       }},
      {"rotorhdive",
       [](const HelicopterType& t, const HelicopterVisualState& s) { return -s.rotorDive - t.neutralMainRotorDive; }},
      {"rotorvdive",
       [](const HelicopterType& t, const HelicopterVisualState& s) { return -s.rotorDive - t.neutralBackRotorDive; }},
      {"gear",
       [](const HelicopterType& t, const HelicopterVisualState& s) { return t.gearRetracting ? s.gearsUp : 0.0f; }},
      {"cyclicforward", [](const HelicopterType&, const HelicopterVisualState& s) { return s.cyclicForward; }},
      {"cyclicaside", [](const HelicopterType&, const HelicopterVisualState& s) { return s.cyclicAside; }},
  };
  for (const Named& named : kSources) {
    if (word.CStr() == nullptr || strcasecmp(word.CStr(), named.name) != 0) continue;
    // The lambda keeps this raw pointer, so the type must outlive the sources it hands out. The
    // pointer also serves as the identity check that has to come before the static_cast of the
    // state.
    const HelicopterType* const type = this;
    const Read read = named.read;
    auto phase = std::make_unique<AnimatedMemberFuncVisualState>(
        [type, read](const Entity& entity, const ObjectVisualState& state) {
          // Only this type's helicopters carry helicopter states.
          if (entity.GetEntityType() != type) return 0.0f;
          return read(*type, static_cast<const HelicopterVisualState&>(state));
        });
    return Ref<AnimationSource>(new AnimationSourceMemberFuncVisualState(RString(named.name), std::move(phase)));
  }
  return TransportType::GetAnimationSource(animation, word);
}

// At 180 km/h a metre costs 3.6 / 180 = 0.02 seconds. With flags 0x1801 and the gradient on, the
// low bits make that 0.018 and gradient index 3 multiplies it by 1.2, giving 0.0216.
float HelicopterType::FieldCost(uint32_t flags, bool withGradient) const {
  static constexpr float kGradientFactors[8] = {1.0f, 1.02f, 1.05f, 1.2f, 1.3f, 1.5f, 1.7f, 2.0f};
  const float maxSpeed = Values().maxSpeed;
  // A zero, negative or non-finite speed gives a huge finite cost, which avoids a division by zero
  // and keeps sums of costs comparable.
  float cost = maxSpeed > 0.0f && std::isfinite(maxSpeed) ? 3.6f / maxSpeed : 1e10f;
  // The two discounts do not combine: a field with bits from both masks gets only the 0.9.
  if ((flags & 0x3u) != 0) {
    cost *= 0.9f;
  } else if ((flags & 0x60u) != 0) {
    cost *= 0.95f;
  }
  // Three bits, 11 to 13, pick the factor, so the index cannot leave the table of eight.
  if (withGradient) cost *= kGradientFactors[(flags >> 11) & 7u];
  return cost;
}

// The slope's sign is dropped, so climbing and descending cost the same: -0.3 gives 1.3. Limits
// are tested from the steepest down and the first one reached decides, so their order matters. The
// eight results are the values of FieldCost's table, and the two should stay in step.
float HelicopterType::GradientPenalty(float gradient) {
  const float g = std::fabs(gradient);
  if (g >= 0.95f) return 2.0f;
  if (g >= 0.6f) return 1.7f;
  if (g >= 0.4f) return 1.5f;
  if (g >= 0.25f) return 1.3f;
  if (g >= 0.15f) return 1.2f;
  if (g >= 0.1f) return 1.05f;
  if (g >= 0.05f) return 1.02f;
  return 1.0f;
}

// 100 m/s is shown as 360 km/h or as about 194.4 knots.
float HelicopterType::DisplaySpeed(float metresPerSecond, int32_t unitOption) {
  return metresPerSecond * (unitOption <= 0 ? 3.6f : 1.94384f);
}

float HelicopterType::DisplayAltitude(float metres, int32_t unitOption) {
  return unitOption <= 0 ? metres : metres * 3.28083f;
}

Object* HelicopterType::CreateEntity(bool flag) { return new HelicopterAuto(this, flag); }

// The registered function only constructs the type, with the default variant code 0; the
// helicopter's own keys are read later, by Load.
void RegisterHelicopterType() {
  VehicleTypeClasses().Register("helicopter", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
    return static_cast<EntityType*>(new HelicopterType(entry));
  });
}
