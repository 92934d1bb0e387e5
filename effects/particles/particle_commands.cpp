#include "effects/particles/particle_commands.h"

#include <cctype>
#include <cmath>
#include <string>

#include "banks/search_paths.h"
#include "core/math/matrix4.h"
#include "core/strings/interned_string.h"
#include "effects/particles/particle.h"
#include "effects/particles/particle_source_entity.h"
#include "entities/entity_world.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_state.h"
#include "exprscript/game_type.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/object.h"

namespace {

ParticleScriptWorld* installedParticleScriptWorld = nullptr;
ParticleSourceRecords* installedParticleSourceRecords = nullptr;

// Particle arrays are between these sizes.
constexpr int kParticleArrayMin = 19;
// Elements 0 to 18 are required; 19 (angle), 20 (on surface) and 21 (orient to source) may be left
// off from the end.
constexpr int kParticleArrayMax = 22;
// Compared with a squared length, which saves the root: 1e8 stands for a speed of 10000, and
// exactly 10000 is already refused.
constexpr float kMaxDroppedSpeedSquared = 1e8f;

// Sets the TYPE error itself, so a caller only has to return. It belongs before the matching Get
// call on the value.
bool ParticleTypeIs(GameState& state, const GameValue& value, const GameType& expected) {
  if (value.GetType() == expected) return true;
  state.TypeError(expected, value.GetType());
  return false;
}

// Whether a value is an object is decided by the installed world. The error can name the expected
// type only if that world has a record for it; otherwise a bare TYPE error is set.
bool ParticleObjectIs(GameState& state, const GameValue& value) {
  const ParticleScriptWorld& world = TheParticleScriptWorld();
  if (world.IsObjectValue(value)) return true;
  if (const GameType* const objectType = world.ObjectType()) {
    state.TypeError(*objectType, value.GetType());
  } else {
    state.SetError(EvalType);
  }
  return false;
}

// The error carries the size found first and the size wanted second.
bool ParticleDimIs(GameState& state, const GameArrayType& array, int expected) {
  if (array.Size() == expected) return true;
  state.SetError(EvalDim, {array.Size(), expected});
  return false;
}

// Rounds to the nearest integer with halves away from zero, so 2.5 gives 3 and -2.5 gives -3,
// where a plain cast would give 2 and -2.
int ParticleRoundedInt(float value) { return static_cast<int>(std::lround(value)); }

// Accepts a model name alone, which gets the fixed sequence {1, 0, 1, 1}, or an array of four or
// five elements that also gives the sequence. The record is written only after the checks of its
// form have passed.
bool ParseParticleModel(GameState& state, const GameValue& value, CParticleSourceBase& record) {
  if (value.GetType() == GameString) {
    const RString shape = NormalizeModelName(value.GetString().CStr());
    // An empty name ends the read without an error, so the command does nothing and reports
    // nothing.
    if (shape.IsEmpty()) return false;
    record.particleShape = shape;
    record.frameSequence = {1, 0, 1, 1};
    return true;
  }
  if (value.GetType() != GameArray) {
    state.SetErrorText(EvalType, nullptr, "Parameter should be either string or array");
    return false;
  }
  const GameArrayType& model = value.GetArray();
  if (model.Size() != 4 && model.Size() != 5) {
    state.SetError(EvalDim, {model.Size(), 4});
    return false;
  }
  const RString shape = NormalizeModelName(model[0].GetString().CStr());
  if (shape.IsEmpty()) return false;
  for (int i = 1; i < model.Size(); ++i) {
    if (!ParticleTypeIs(state, model[i], GameScalar)) return false;
  }
  record.particleShape = shape;
  // The frame count is kept at 1 or more: [name, 8, 0, 0.4] rounds 0.4 to 0 and stores {8, 0, 1,
  // 1}. The last value is 1 when the fifth element is missing, otherwise 0 for zero and 1 for any
  // other number.
  const int frameCount = ParticleRoundedInt(model[3].GetScalar());
  record.frameSequence = {ParticleRoundedInt(model[1].GetScalar()), ParticleRoundedInt(model[2].GetScalar()),
                          frameCount < 1 ? 1 : frameCount, model.Size() == 5 ? (model[4].GetScalar() != 0.0f) : 1};
  return true;
}

// A size or colour list: an array of at most the entries a particle keeps;
// null after the error is set.
const GameArrayType* ParticleListOf(GameState& state, const GameValue& value) {
  if (!ParticleTypeIs(state, value, GameArray)) return nullptr;
  const GameArrayType& items = value.GetArray();
  // Exactly kMaxParticleArrayEntries entries still pass, and so does an empty list.
  if (items.Size() > kMaxParticleArrayEntries) {
    state.SetError(EvalDim, {items.Size(), kMaxParticleArrayEntries});
    return nullptr;
  }
  return &items;
}

bool ParseParticleNumbers(GameState& state, const GameValue& value, AutoArray<float>& out) {
  const GameArrayType* const list = ParticleListOf(state, value);
  if (list == nullptr) return false;
  const GameArrayType& items = *list;
  // A wrong item leaves the list half filled. That does no harm because the list belongs to a type
  // under construction, which is thrown away when the read fails.
  out.Clear();
  for (const GameValue& item : items) {
    if (!ParticleTypeIs(state, item, GameScalar)) return false;
    out.Add(item.GetScalar());
  }
  return true;
}

bool ParseParticleColors(GameState& state, const GameValue& value, AutoArray<Color>& out) {
  const GameArrayType* const list = ParticleListOf(state, value);
  if (list == nullptr) return false;
  const GameArrayType& items = *list;
  out.Clear();
  for (const GameValue& item : items) {
    if (!ParticleTypeIs(state, item, GameArray)) return false;
    Color color;
    // A colour with the wrong number of components is reported as GEN, not DIM.
    if (item.GetArray().Size() != 4 || !ParseScriptColor(item, color)) {
      state.SetError(EvalGen);
      return false;
    }
    out.Add(color);
  }
  return true;
}

// Element 18 as an array: [object, [offset, [bone, weight], ...]].
bool ParseParticleBones(GameState& state, const GameArrayType& bones, const Object& object, CParticleType& type) {
  // The offset is required even when no bones follow, so the shortest valid array is [[0, 0, 0]].
  if (bones.Size() < 1) {
    state.SetError(EvalDim, {bones.Size(), 1});
    return false;
  }
  if (!ParticleTypeIs(state, bones[0], GameArray)) return false;
  if (!ParseScriptVector(bones[0], type.boneOffset)) {
    state.SetError(EvalGen);
    return false;
  }
  for (int i = 1; i < bones.Size(); ++i) {
    if (!ParticleTypeIs(state, bones[i], GameArray)) return false;
    const GameArrayType& entry = bones[i].GetArray();
    if (!ParticleDimIs(state, entry, 2)) return false;
    if (!ParticleTypeIs(state, entry[0], GameString) || !ParticleTypeIs(state, entry[1], GameScalar)) return false;
    // Without a model there is no skeleton to search, so the entry is skipped. The checks above
    // come first, so a malformed entry is an error with or without a model.
    if (object.GetShape() == nullptr) continue;
    std::string lower = entry[0].GetString().CStr();
    // SkeletonBoneIndex expects a lower-case name. The cast to unsigned char is needed because
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ParticleBoneWeight bone;
    bone.name = lower.c_str();
    bone.boneIndex = TheParticleScriptWorld().SkeletonBoneIndex(object, lower.c_str());
    bone.weight = entry[1].GetScalar();
    type.bones.Add(bone);
  }
  return true;
}

// Element 18 decides how element 5 is read, so both are handled here. With an object, alone or
// paired with a bone list, element 5 is an offset in model space or a memory point name; without
// one it has to be an array of numbers.
bool ParseParticleObject(GameState& state, const GameArrayType& array, ParticleArrayMode mode, CParticleType& type) {
  const GameValue& attachment = array[18];
  const ParticleScriptWorld& world = TheParticleScriptWorld();
  if (world.IsObjectValue(attachment)) {
    Object* const object = world.ObjectOf(attachment);
    // An object value that holds no object stops the read without an error.
    if (object == nullptr) return false;
    // The position stays in the object's model space here. DropParticleCommand moves it to world
    // space itself, and a source does so each time it emits.
    type.object = ObjectLink(object);
    type.isObject = true;
    return ParseObjectPosition(state, array[5], *object, type.position);
  }
  if (attachment.GetType() == GameArray) {
    const GameArrayType& pair = attachment.GetArray();
    if (!ParticleDimIs(state, pair, 2)) return false;
    if (!ParticleObjectIs(state, pair[0]) || !ParticleTypeIs(state, pair[1], GameArray)) return false;
    Object* const object = world.ObjectOf(pair[0]);
    if (object == nullptr) return false;
    type.object = ObjectLink(object);
    type.isObject = true;
    if (!ParseObjectPosition(state, array[5], *object, type.position)) return false;
    return ParseParticleBones(state, pair[1].GetArray(), *object, type);
  }
  // Any other value in element 18 means no attachment and isn't type-checked. A memory point name
  // can't be used then, as there is no model to look it up in.
  if (!ParticleTypeIs(state, array[5], GameArray)) return false;
  const bool read = mode == ParticleArrayMode::kSource ? ParseScriptVector(array[5], type.position)
                                                        : world.ScriptPositionToWorld(array[5].GetArray(), type.position);
  if (!read) {
    state.SetError(EvalGen);
    return false;
  }
  type.isObject = false;
  return true;
}

}  // namespace

// Sets no error and leaves the output alone on failure; the caller picks the error. A missing
// third number means a height of 0 above the surface, and without a landscape the surface itself
// is at 0.
bool ParticleScriptWorld::ScriptPositionToWorld(const GameArrayType& position, Vector3& world) const {
  if (position.Size() != 2 && position.Size() != 3) return false;
  for (const GameValue& item : position) {
    if (item.GetType() != GameScalar) return false;
  }
  const float x = position[0].GetScalar();
  const float z = position[1].GetScalar();
  const float above = position.Size() == 3 ? position[2].GetScalar() : 0.0f;
  const Landscape* const landscape = CurrentLandscape();
  const float surface = landscape != nullptr ? landscape->SurfaceYAboveWater(x, z, nullptr, nullptr, nullptr) : 0.0f;
  world = {x, surface + above, z};
  return true;
}

Vector3 ParticleScriptWorld::MemoryPoint(const Object& object, const char* name) const {
  LODShape* const model = object.GetShape();
  return model != nullptr ? model->MemoryPoint(name, nullptr) : Vector3{};
}

int32_t ParticleScriptWorld::SkeletonBoneIndex(const Object& object, const char* lowerName) const {
  const LODShape* const model = object.GetShape();
  // A skeleton knows its bones by their interned names only.
  return model != nullptr ? model->FindSkeletonBone(InternedString(lowerName).GetRString()) : -1;
}

EntityType* ParticleScriptWorld::ParticleEntityType() const { return GVehicleTypeBank().New("#smoke"); }

void ParticleScriptWorld::AddParticle(Entity& particle) const {
  CurrentEntityWorld().AddNetworkEntity(particle, EntityWorldList::Cloudlets);
}

ParticleScriptWorld& TheParticleScriptWorld() {
  static ParticleScriptWorld* const standIn = new ParticleScriptWorld();
  return installedParticleScriptWorld != nullptr ? *installedParticleScriptWorld : *standIn;
}

ParticleScriptWorld* InstallParticleScriptWorld(ParticleScriptWorld* world) {
  ParticleScriptWorld* const previous = &TheParticleScriptWorld();
  installedParticleScriptWorld = world;
  return previous;
}

// The record is a base of the source entity itself, so the pointer is valid only as long as the
// object lives.
CParticleSourceBase* ParticleSourceRecords::IsParticleSource(Object& object) const {
  return dynamic_cast<CParticleSource*>(&object);
}

bool ParticleSourceRecords::IsNewerEngineSource(Object& object) const {
  return dynamic_cast<CParticleSourceZrn*>(&object) != nullptr;
}

// Indexes elements 0 to 2 without a size check, so the caller has to make sure there are at least
// three.
GameValue ParticleSourceRecords::SetNewerEngineParams(GameState& state, Object& source,
                                                      const GameArrayType& array) const {
  if (array[0].GetType() != GameString) return {};
  const ParticleScriptWorld& world = TheParticleScriptWorld();
  // Without a parent, either because element 2 isn't an object or because it holds none, the
  // position is taken as a world point.
  Object* const parent = world.IsObjectValue(array[2]) ? world.ObjectOf(array[2]) : nullptr;
  Vector3 position;
  if (array[1].GetType() == GameArray) {
    if (!ParseScriptVector(array[1], position)) {
      state.SetError(EvalGen);
      return GameValue(false);
    }
  } else if (array[1].GetType() == GameString && parent != nullptr) {
    // A memory point needs a parent's model; a name given without a parent falls through to the
    // TYPE error.
    position = world.MemoryPoint(*parent, array[1].GetString().CStr());
  } else {
    state.TypeError(GameArray, array[1].GetType());
    return GameValue(false);
  }
  // Starting from the current transform keeps the source's orientation; only the position is
  // replaced.
  Matrix4 placed = source.GetTransform();
  placed.position = parent != nullptr ? parent->PositionModelToWorld(position) : position;
  source.SetTransform(placed);
  return {};
}

ParticleSourceRecords& TheParticleSourceRecords() {
  static ParticleSourceRecords* const standIn = new ParticleSourceRecords();
  return installedParticleSourceRecords != nullptr ? *installedParticleSourceRecords : *standIn;
}

ParticleSourceRecords* InstallParticleSourceRecords(ParticleSourceRecords* records) {
  ParticleSourceRecords* const previous = &TheParticleSourceRecords();
  installedParticleSourceRecords = records;
  return previous;
}

// Script vectors put height last while the engine's y axis points up, so the last two numbers
// change places: [1, 2, 3] becomes (1, 3, 2). On failure the output is untouched and no error is
// set, which leaves the choice of error to the caller.
bool ParseScriptVector(const GameValue& value, Vector3& out) {
  if (value.GetType() != GameArray) return false;
  const GameArrayType& items = value.GetArray();
  if (items.Size() != 3) return false;
  for (const GameValue& item : items) {
    if (item.GetType() != GameScalar) return false;
  }
  out = {items[0].GetScalar(), items[2].GetScalar(), items[1].GetScalar()};
  return true;
}

// Components are taken in the order r, g, b, a and aren't clamped. Like ParseScriptVector it sets
// no error.
bool ParseScriptColor(const GameValue& value, Color& out) {
  if (value.GetType() != GameArray) return false;
  const GameArrayType& items = value.GetArray();
  if (items.Size() != 4) return false;
  for (const GameValue& item : items) {
    if (item.GetType() != GameScalar) return false;
  }
  out = {items[0].GetScalar(), items[1].GetScalar(), items[2].GetScalar(), items[3].GetScalar()};
  return true;
}

bool ParseObjectPosition(GameState& state, const GameValue& value, const Object& object, Vector3& out) {
  if (value.GetType() == GameArray) {
    if (ParseScriptVector(value, out)) return true;
    state.SetError(EvalGen);
    return false;
  }
  if (value.GetType() == GameString) {
    // The memory point is looked up once, now, and stored as a fixed model-space position.
    out = TheParticleScriptWorld().MemoryPoint(object, value.GetString().CStr());
    return true;
  }
  state.TypeError(GameArray, value.GetType());
  return false;
}

// On failure the record may already hold a new shape and animation name, though not a new type.
// Callers therefore pass a scratch record and use it only after a true result.
bool ParseParticleArray(GameState& state, const GameArrayType& array, ParticleArrayMode mode,
                        CParticleSourceBase& record) {
  if (array.Size() < kParticleArrayMin || array.Size() > kParticleArrayMax) {
    state.SetError(EvalDim, {array.Size(), kParticleArrayMin});
    return false;
  }
  // Each read builds its own type, so one already held by a source or a living particle isn't
  // altered.
  Ref<CParticleType> made = new CParticleType();
  CParticleType& type = *made;
  if (!ParseParticleModel(state, array[0], record)) return false;
  if (!ParticleTypeIs(state, array[1], GameString)) return false;
  record.animationName = array[1].GetString();
  if (!ParticleTypeIs(state, array[2], GameString)) return false;
  type.particleType = ParticleKindFromName(array[2].GetString().CStr());
  if (type.particleType == kParticleNoKind) {
    state.SetError(EvalGen);
    return false;
  }
  // Maps the plain number elements to their fields. An index that reaches the default case below
  // without an entry here would be type-checked and then dropped.
  const struct {
    int index;
    float* field;
  } numbers[] = {{3, &type.timerPeriod},   {4, &type.lifeTime},  {7, &type.rotationVelocity},
                 {8, &type.weight},        {9, &type.volume},    {10, &type.rubbing},
                 {14, &type.randomDirectionPeriod}, {15, &type.randomDirectionIntensity}};
  // Elements are read in ascending order, so the first bad one decides which error is reported.
  for (int index = 3; index <= 17; ++index) {
    const GameValue& item = array[index];
    switch (index) {
      case 5:
        break;  // read with element 18
      case 6:
        if (!ParticleTypeIs(state, item, GameArray)) return false;
        if (!ParseScriptVector(item, type.moveVelocity)) {
          state.SetError(EvalGen);
          return false;
        }
        break;
      case 11:
        if (!ParseParticleNumbers(state, item, type.size)) return false;
        break;
      case 12:
        if (!ParseParticleColors(state, item, type.color)) return false;
        break;
      case 13:
        if (!ParseParticleNumbers(state, item, type.animationSpeed)) return false;
        break;
      case 16:
      case 17:
        if (!ParticleTypeIs(state, item, GameString)) return false;
        (index == 16 ? type.onTimerScript : type.beforeDestroyScript) = item.GetString();
        break;
      default:
        if (!ParticleTypeIs(state, item, GameScalar)) return false;
        for (const auto& number : numbers) {
          if (number.index == index) *number.field = item.GetScalar();
        }
        break;
    }
  }
  if (!ParseParticleObject(state, array, mode, type)) return false;
  if (array.Size() > 19) {
    if (!ParticleTypeIs(state, array[19], GameScalar)) return false;
    type.angle = array[19].GetScalar();
  }
  // A missing element 20 is stored as false rather than leaving the record's earlier value in
  // place.
  bool onSurface = false;
  if (array.Size() > 20) {
    if (!ParticleTypeIs(state, array[20], GameBool)) return false;
    onSurface = array[20].GetBool();
  }
  if (array.Size() > 21) {
    if (!ParticleTypeIs(state, array[21], GameBool)) return false;
    type.orientToSource = array[21].GetBool();
  }
  record.onSurface = onSurface;
  // The type is attached last, once nothing more can fail.
  record.type = made;
  return true;
}

bool ParseParticleRandom(GameState& state, const GameArrayType& array, ParticleRandomization& out) {
  if (array.Size() != 8 && array.Size() != 9) {
    state.SetError(EvalDim, {array.Size(), 8});
    return false;
  }
  // Values are gathered in a local and copied out at the end, so a failed read leaves the caller's
  // spread unchanged.
  ParticleRandomization read;
  const auto number = [&](int index, float& field) {
    if (!ParticleTypeIs(state, array[index], GameScalar)) return false;
    field = array[index].GetScalar();
    return true;
  };
  const auto vector = [&](int index, Vector3& field) {
    if (!ParticleTypeIs(state, array[index], GameArray)) return false;
    if (ParseScriptVector(array[index], field)) return true;
    state.SetError(EvalGen);
    return false;
  };
  // The short-circuit keeps the elements in order and stops at the first failure, so a later
  // element can't replace its error.
  if (!number(0, read.lifeTimeVar) || !vector(1, read.positionVar) || !vector(2, read.moveVelocityVar) ||
      !number(3, read.rotationVelocityVar) || !number(4, read.sizeVar)) {
    return false;
  }
  if (!ParticleTypeIs(state, array[5], GameArray)) return false;
  if (!ParseScriptColor(array[5], read.colorVar)) {
    state.SetError(EvalGen);
    return false;
  }
  if (!number(6, read.randomDirectionPeriodVar) || !number(7, read.randomDirectionIntensityVar)) return false;
  if (array.Size() == 9 && !number(8, read.angleVar)) return false;
  out = read;
  return true;
}

GameValue DropParticleCommand(GameState* state, const GameValue& array) {
  CParticleSourceBase temporary;
  if (!ParseParticleArray(*state, array.GetArray(), ParticleArrayMode::kDrop, temporary)) return {};
  temporary.shape =
      TheParticleEmissionScene().RequestShape(temporary.particleShape, temporary.type->particleType == kParticleBillboard);
  // The shape is null while its file is still being fetched. A drop isn't retried, so the command
  // then makes no particle.
  if (temporary.shape == nullptr) return {};
  CParticleType& type = *temporary.type;
  if (type.isObject) {
    if (const Object* const object = type.object.Get()) {
      const Matrix4 transform = object->GetTransform();
      // Points take the object's translation and rotation, directions no translation: for an
      // unrotated object at (100, 0, 0), position (1, 2, 0) becomes (101, 2, 0) and the velocity
      // stays as it is. This has to come before FromType, which reads the type.
      type.position = transform.TransformPoint(type.position);
      type.moveVelocity = transform.TransformDirection(type.moveVelocity);
    }
  }
  const ParticleInit init = ParticleInit::FromType(type);
  if (init.moveVelocity.SquaredSize() >= kMaxDroppedSpeedSquared) return {};
  const ParticleScriptWorld& world = TheParticleScriptWorld();
  // A dropped particle gets no random spread and a detail coefficient of 1. The local reference
  // keeps it alive while it is handed to the world.
  const Ref<CParticle> particle = new CParticle(temporary, init, 1.0f, world.ParticleEntityType());
  world.AddParticle(*particle);
  return {};
}

namespace {

// Null both for a value without an object and for an object that isn't a particle source; the
// commands using it then do nothing and set no error.
CParticleSourceBase* ParticleRecordOf(const GameValue& source) {
  Object* const object = TheParticleScriptWorld().ObjectOf(source);
  return object != nullptr ? TheParticleSourceRecords().IsParticleSource(*object) : nullptr;
}

}  // namespace

GameValue SetParticleParamsCommand(GameState* state, const GameValue& source, const GameValue& array) {
  Object* const object = TheParticleScriptWorld().ObjectOf(source);
  if (object == nullptr) return {};
  const ParticleSourceRecords& records = TheParticleSourceRecords();
  // Tested before the ordinary record because these sources take a different, shorter array.
  if (records.IsNewerEngineSource(*object)) {
    const GameArrayType& items = array.GetArray();
    if (items.Size() < 3) {
      state->SetError(EvalDim, {items.Size(), 3});
      return {};
    }
    return records.SetNewerEngineParams(*state, *object, items);
  }
  CParticleSourceBase* const record = records.IsParticleSource(*object);
  if (record == nullptr) return {};
  // Reading into a scratch record means a bad array leaves the running source as it was.
  CParticleSourceBase temporary;
  if (!ParseParticleArray(*state, array.GetArray(), ParticleArrayMode::kSource, temporary)) return {};
  // Unlike a drop, a source may be given a null shape: Simulate asks for it again at each step
  // until it arrives.
  temporary.shape =
      TheParticleEmissionScene().RequestShape(temporary.particleShape, temporary.type->particleType == kParticleBillboard);
  record->AssignParticle(temporary);
  return {};
}

GameValue SetParticleRandomCommand(GameState* state, const GameValue& source, const GameValue& array) {
  CParticleSourceBase* const record = ParticleRecordOf(source);
  if (record == nullptr) return {};
  ParticleRandomization read;
  if (ParseParticleRandom(*state, array.GetArray(), read)) record->SetRandomization(read);
  return {};
}

GameValue SetParticleCircleCommand(GameState* state, const GameValue& source, const GameValue& array) {
  CParticleSourceBase* const record = ParticleRecordOf(source);
  if (record == nullptr) return {};
  const GameArrayType& items = array.GetArray();
  if (!ParticleDimIs(*state, items, 2)) return {};
  if (!ParticleTypeIs(*state, items[0], GameScalar) || !ParticleTypeIs(*state, items[1], GameArray)) return {};
  Vector3 velocity;
  if (!ParseScriptVector(items[1], velocity)) {
    state->SetError(EvalGen);
    return {};
  }
  // DropParticle uses the circle only for a radius above 0.
  record->SetCircle(items[0].GetScalar(), velocity);
  return {};
}

GameValue SetDropIntervalCommand(GameState* state, const GameValue& source, const GameValue& interval) {
  // An interval of 0 or less stops emission, since Simulate returns at once for it.
  if (CParticleSourceBase* const record = ParticleRecordOf(source)) record->interval = interval.GetScalar();
  return {};
}
