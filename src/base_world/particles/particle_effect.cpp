/*
 * Builds particle effects from reflected containers and owns the emitter records they consist of.
 * ParticleEffect::Build reads each emitter through EmitorReader; ReadEmitor, SampleCurves and
 * BakeParams fill the record, then the material is looked up and Finalize converts units and
 * derives flags. That order is required: the bounds and the material variant need the unconverted
 * values, and Finalize needs the material's tiles and the rotation table. The ParticleSystem
 * supplies the classes, the materials and the atlas for parameter blocks, and a record gives its
 * slot and material back when destroyed. LoadParticleEffectResource splits the work into reading
 * in DoLoad and building in Finish.
 */
#include "src/base_world/particles/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/memory/out_of_memory.h"
#include "src/base_world/particles/particle_system.h"
#include "src/base_world/particles/ptc_reader.h"
#include "src/system/containers/property_set.h"
#include "src/system/engine_log.h"
#include "src/system/log_print.h"
#include "src/system/streams.h"

namespace zrn {
namespace particle_effect {

// GetMemorySize charges this flat figure for each record instead of measuring it.
constexpr uint64_t kBytesPerEmitor = 240;
// The size of one CurveTable: 32 floats of 4 bytes.
constexpr uint64_t kBytesPerTable = 128;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr int32_t kMinParticles = 1;
constexpr int32_t kMaxParticles = 5000;

// Reads one emitter's values, replacing those the simulation cannot run
// with (a count outside 1 .. 5000, a non-positive time, numbers that are
// not finite) and naming them for one log line.
class EmitorReader {
 public:
  // Only references are kept, so the container and the class must outlive the reader. Build
  // declares its empty fallback set outside the emitter loop for this reason.
  EmitorReader(const BaseContainer& container, const ParticleEmitorClass& reflected)
      : container_(container), class_(reflected) {}

  int32_t Index(EmitorProperty property) const { return class_.Index(property); }

  // Infinity and NaN are both replaced by the class default, and the property is noted for the
  // log. Range checks are left to ReadEmitor.
  float Float(EmitorProperty property) {
    const float value = container_.Get<kPropertyFloat>(Index(property));
    if (std::isfinite(value)) return value;
    Repaired(property);
    return Default<kPropertyFloat>(property);
  }
  // One component that is not finite replaces the whole vector, so good and default components are
  // never mixed.
  ParticleVector Vector(EmitorProperty property) {
    const ParticleVector value = container_.Get<kPropertyVector3>(Index(property));
    if (std::all_of(value.begin(), value.end(), [](float c) { return std::isfinite(c); }))
      return value;
    Repaired(property);
    return Default<kPropertyVector3>(property);
  }
  int32_t Int(EmitorProperty property) { return container_.Get<kPropertyInt>(Index(property)); }
  bool Bool(EmitorProperty property) { return container_.Get<kPropertyBool>(Index(property)); }
  ResourceName Name(EmitorProperty property) {
    return container_.Get<kPropertyResourceName>(Index(property));
  }
  // The span points into the container's array; it is consumed while the container is still held.
  std::span<const CurveKey2> Curve(EmitorProperty property) const {
    return CurveKeys2(container_.GetArray<kPropertyVector2>(Index(property)));
  }
  std::span<const CurveKey4> ColorCurve(EmitorProperty property) const {
    return CurveKeys4(container_.GetArray<kPropertyVector4>(Index(property)));
  }
  const CurveKey4& DefaultKey(EmitorProperty property) const { return class_.DefaultKey(property); }

  void Repaired(EmitorProperty property) {
    // The separator goes in front of each name but the first. An empty text means nothing was
    // replaced, which Build uses to skip the log line.
    if (!repaired_.empty()) repaired_ += ", ";
    repaired_ += class_.Variable(Index(property))->Name();
  }
  const std::string& RepairedNames() const { return repaired_; }

  // Reads the default from the variable's own block; a variable without one gives the zero of its
  // kind.
  template <int32_t Code>
  typename PropertyKind<Code>::Value Default(EmitorProperty property) const {
    const void* const block = class_.Variable(Index(property))->DefaultValue();
    return block != nullptr ? PropertyKind<Code>::Read(block) : PropertyKind<Code>::Zero();
  }

 private:
  const BaseContainer& container_;
  const ParticleEmitorClass& class_;
  std::string repaired_;
};

void Grow(Bounds& bounds, const ParticleVector& low, const ParticleVector& high) {
  for (int axis = 0; axis < 3; ++axis) {
    bounds.mins[axis] = std::min(bounds.mins[axis], low[axis]);
    bounds.maxs[axis] = std::max(bounds.maxs[axis], high[axis]);
  }
}

// The cone and on-sphere shapes are not in this list, so Build reports them and places them as
// points.
bool Known(int32_t shape) {
  return shape == kShapeBox || shape == kShapePoint || shape == kShapeSphere ||
         shape == kShapeEllipse;
}

// The emitter's own box from its unhalved shape size and offset, widened by
// its unhalved size.
void AddEmitorBounds(Bounds& bounds, int32_t shape, const ParticleVector& size,
                     const ParticleVector& offset, float particleSize) {
  // The full extent is applied on both sides of the offset. A box of size x = 4 at offset x = 1
  // with particle size 0.5 spans -3.5 to 5.5 on that axis. A point has no extent, so only the
  // particle size widens it.
  ParticleVector low = offset;
  ParticleVector high = offset;
  for (int axis = 0; axis < 3; ++axis) {
    float extent = 0;
    if (shape == kShapeBox || shape == kShapeEllipse) extent = size[axis];
    if (shape == kShapeSphere) extent = size[0];
    low[axis] -= extent + particleSize;
    high[axis] += extent + particleSize;
  }
  Grow(bounds, low, high);
}

// Stores the values in the units of the container: degrees, full sizes and the raw stretch.
// Nothing here may convert them, because Build still computes the bounds and picks the material
// variant before Finalize does so.
void ReadEmitor(ParticleEmitor& emitor, EmitorReader& in) {
  using P = EmitorProperty;
  emitor.shapeType = in.Int(P::kShapeType);
  emitor.shapeSize = in.Vector(P::kShapeSize);
  emitor.velocity = in.Float(P::kVelocity);
  emitor.offset = in.Vector(P::kOffset);
  emitor.velocityRnd = in.Float(P::kVelocityRnd);
  emitor.angles = in.Vector(P::kAngles);
  emitor.gravity = in.Float(P::kGravityMultiply);
  emitor.coneAngle = in.Vector(P::kConeAngle);
  emitor.gravityRnd = in.Float(P::kGravityMultiplyRnd);
  emitor.size = in.Float(P::kSizeMultiplier);
  emitor.stretch = in.Float(P::kStretchMultiplier);
  emitor.lifeTime = in.Float(P::kLifeTime);
  emitor.lifeTimeRnd = in.Float(P::kLifeTimeRnd);
  emitor.maxNum = in.Int(P::kMaxNum);
  // The count becomes the capacity of each ParticleEmitorState. It is clamped rather than set to
  // the default: 0 becomes 1 and 20000 becomes 5000.
  if (emitor.maxNum < kMinParticles || emitor.maxNum > kMaxParticles) {
    in.Repaired(P::kMaxNum);
    emitor.maxNum = std::clamp(emitor.maxNum, kMinParticles, kMaxParticles);
  }
  emitor.birthRate = in.Float(P::kBirthRate);
  emitor.birthRateRnd = in.Float(P::kBirthRateRnd);
  emitor.birthRateVel = in.Float(P::kBirthRateVel);
  emitor.restitution = in.Float(P::kRestitution);
  emitor.lifetimeShortening = in.Float(P::kLifetimeShortening);
  emitor.effectTime = in.Float(P::kEffectTime);
  // 0 is the editor's "unset" and becomes 1 in Finalize; a negative time
  // would repeat for ever.
  if (emitor.effectTime < 0) {
    in.Repaired(P::kEffectTime);
    emitor.effectTime = in.Default<kPropertyFloat>(P::kEffectTime);
  }
  emitor.spring = in.Float(P::kSpring);
  emitor.lod = in.Int(P::kLod);
  emitor.animFps = in.Float(P::kAnimFps);
  // Only a negative rate is replaced here; 0 is kept, and Finalize turns it into 1.
  if (emitor.animFps < 0) {
    in.Repaired(P::kAnimFps);
    emitor.animFps = in.Default<kPropertyFloat>(P::kAnimFps);
  }
  emitor.rotMultiplier = in.Float(P::kRotMultiplier);
  emitor.airResistance = in.Float(P::kAirResistance);
  emitor.airResistanceRnd = in.Float(P::kAirResistanceRnd);

  // Collected in a local and assigned whole, so flags left in the record are dropped. Finalize
  // adds the derived ones to this result.
  uint32_t flags = 0;
  const auto flag = [&](P property, uint32_t bit) {
    if (in.Bool(property)) flags |= bit;
  };
  flag(P::kRandomFrame, kEmitorRandomFrame);
  flag(P::kLifetimeByAnim, kEmitorLifetimeByAnim);
  flag(P::kAnimOnce, kEmitorAnimOnce);
  flag(P::kRandomRotDir, kEmitorRandomRot);
  flag(P::kRepeat, kEmitorRepeat);
  flag(P::kRandomAngle, kEmitorRandomAngle);
  flag(P::kSort, kEmitorSort);
  flag(P::kVelAngle, kEmitorVelAngle);
  flag(P::kWind, kEmitorWind);
  flag(P::kPointSprites, kEmitorPointSprites);
  // Collision has no property of its own: any restitution above 0 switches it on.
  if (emitor.restitution > 0) flags |= kEmitorCollide;
  emitor.flags = flags;
}

void SampleCurves(ParticleEmitor& emitor, const EmitorReader& in) {
  using P = EmitorProperty;
  // A null table tells the reader of the record to use the constant, so both are always set
  // together.
  const auto sample = [&](P property, std::unique_ptr<CurveTable>& table, float& constant) {
    SampledCurve sampled = SampleCurve32(in.Curve(property), in.DefaultKey(property));
    table = std::move(sampled.table);
    constant = sampled.constant;
  };
  sample(P::kRotationSpeed, emitor.rotSpeedTable, emitor.rotSpeedConst);
  sample(P::kRotationSpeedMast, emitor.rotSpeedMastTable, emitor.rotSpeedMastConst);
  sample(P::kBRateMast, emitor.birthMastTable, emitor.birthMastConst);
}

void BakeParams(ParticleEmitor& emitor, const EmitorReader& in) {
  using P = EmitorProperty;
  // Three rows in a fixed order: colour and alpha from the per-particle curves, the same from the
  // effect-time curves, then the two size curves in channels 0 and 3. The block starts zeroed, so
  // channels 1 and 2 of the third row stay 0.
  std::array<uint8_t, kParamsBlockBytes> block{};
  uint8_t* const life = block.data();
  uint8_t* const master = life + kRowBytes;
  uint8_t* const sizes = master + kRowBytes;
  BakeColorCurve(life, in.ColorCurve(P::kColor), in.DefaultKey(P::kColor));
  BakeCurveChannel(life, 3, in.Curve(P::kAlpha), in.DefaultKey(P::kAlpha));
  BakeColorCurve(master, in.ColorCurve(P::kColorMast), in.DefaultKey(P::kColorMast));
  BakeCurveChannel(master, 3, in.Curve(P::kAlphaMast), in.DefaultKey(P::kAlphaMast));
  BakeCurveChannel(sizes, 0, in.Curve(P::kSize), in.DefaultKey(P::kSize));
  BakeCurveChannel(sizes, 3, in.Curve(P::kSizeMast), in.DefaultKey(P::kSizeMast));
  // The block is a local, so its bytes have to be handed over before this function returns.
  emitor.UploadParams(block);
}

float Degrees(float radians) {
  return static_cast<float>(radians * 180.0 / 3.14159265358979323846);
}

}  // namespace particle_effect

// ---- ParticleEmitor ----------------------------------------------------------

ParticleEmitor::~ParticleEmitor() {
  // Gives back the atlas slot; the material release below matches the Acquire in Build.
  ReleaseParams();
  if (material != nullptr) material->Release();
}

// Must run exactly once per record, after the material and curve tables are set. A second run
// would halve the sizes and scale the angles again.
void ParticleEmitor::Finalize() {
  // Tested before the halving below; a shape without any extent is treated as a point, whatever
  // type was read.
  if (shapeSize == ParticleVector{0, 0, 0}) shapeType = kShapePoint;
  for (float& extent : shapeSize) extent *= 0.5f;
  // A stretch of 1 means none, so only the excess is stored: 3 becomes 2 with the streak flag set,
  // while 1 or less stays as it is.
  if (stretch > 1) {
    flags |= kEmitorStreak;
    stretch -= 1;
  }
  size *= 0.5f;
  // Degrees to radians: 90 becomes about 1.5708.
  rotMultiplier *= 0.017453292f;
  coneAngle[0] = static_cast<float>(coneAngle[0] * particle_effect::kDegreesToRadians);
  // The second and third angles are stored as half-angles: 90 degrees becomes about 0.785 radians.
  // The first is converted without halving. The swap below then guarantees that the second is not
  // smaller than the third.
  coneAngle[1] = static_cast<float>(coneAngle[1] * particle_effect::kDegreesToRadians * 0.5);
  coneAngle[2] = static_cast<float>(coneAngle[2] * particle_effect::kDegreesToRadians * 0.5);
  if (coneAngle[1] < coneAngle[2]) std::swap(coneAngle[1], coneAngle[2]);
  if (airResistance + airResistanceRnd == 0) flags |= kEmitorNoAir;
  if (effectTime == 0) effectTime = 1;
  if (animFps == 0) animFps = 1;

  // A material of 4 by 4 tiles has 16 frames. Without a material the count is 0, which takes the
  // same branch as a single frame.
  frameCount = material != nullptr
                   ? static_cast<int32_t>(material->TilesAcross() * material->TilesDown())
                   : 0;
  // With fewer than two frames there is nothing to pick or play, so the flags that depend on
  // frames are cleared.
  if (frameCount < 2) {
    flags &= ~(kEmitorRandomFrame | kEmitorLifetimeByAnim);
  } else {
    // Several frames imply animation unless a flag has already chosen it or a random frame.
    if ((flags & (kEmitorRandomFrame | kEmitorAnimated)) == 0) flags |= kEmitorAnimated;
    if (flags & kEmitorRandomFrame) {
      flags &= ~(kEmitorLifetimeByAnim | kEmitorAnimOnce);
      // The lifetime no longer comes from the animation once that flag is cleared, so a lifetime
      // of nearly zero is replaced by 1.
      if (lifeTime < 0.001f) lifeTime = 1;
    }
  }
  if (offset != ParticleVector{0, 0, 0}) flags |= kEmitorHasOffset;
  if (angles != ParticleVector{0, 0, 0}) flags |= kEmitorHasAngles;

  // This mode excludes the other rotation settings. The early return keeps the code below from
  // clearing the three flags again.
  if (flags & kEmitorVelAngle) {
    flags |= kEmitorNoRotation | kEmitorNoSpin | kEmitorNoSpinCurve;
    return;
  }
  // Spin depends on the multiplier alone. With spin on, a missing table means a constant speed,
  // which the no-curve flag records.
  if (rotMultiplier != 0) {
    flags &= ~kEmitorNoSpin;
    if (rotSpeedTable == nullptr) {
      flags |= kEmitorNoSpinCurve;
    } else {
      flags &= ~kEmitorNoSpinCurve;
    }
  } else {
    flags |= kEmitorNoSpin | kEmitorNoSpinCurve;
  }
  // Rotation can be skipped only if particles neither start at a random angle nor spin.
  if ((flags & kEmitorRandomAngle) == 0 && rotMultiplier == 0) {
    flags |= kEmitorNoRotation;
  } else {
    flags &= ~kEmitorNoRotation;
  }
}

// Passes the current slot so that the atlas can reuse it. When no slot is returned, the record
// keeps the one it had; when the same one comes back, paramsV is still right and is left alone.
void ParticleEmitor::UploadParams(std::span<const uint8_t, kParamsBlockBytes> block) {
  if (system == nullptr) return;
  const uint16_t id = system->ParamsAtlas().Write(paramsSlot, block);
  if (id != kNoParamsSlot && id != paramsSlot) {
    paramsSlot = id;
    // Three rows per slot in steps of 1/256: a low byte of 10 gives 30/256 = 0.1171875. The clamp
    // keeps the coordinate below 1.
    paramsV = std::clamp(static_cast<float>(id & 0xFF) * 3 * 0.00390625f, 0.0f, 0.9999f);
  }
}

// Takes a state from the pool before allocating one. A pooled state still holds what its last user
// left, so a caller passing false for init must set it up itself.
std::unique_ptr<ParticleEmitorState> ParticleEmitor::AcquireState(bool init) {
  std::unique_ptr<ParticleEmitorState> state;
  if (!freeStates_.empty()) {
    state = std::move(freeStates_.back());
    freeStates_.pop_back();
  } else {
    state = std::make_unique<ParticleEmitorState>(maxNum);
  }
  if (init) state->Init(*this);
  return state;
}

// Takes ownership in every case: a state that does not go into the pool is destroyed on return.
void ParticleEmitor::ReleaseState(std::unique_ptr<ParticleEmitorState> state) {
  // A state of another capacity (the emitter was rebuilt) is not kept.
  if (state != nullptr && state->Capacity() == std::max(maxNum, 1)) freeStates_.push_back(std::move(state));
}

// Can be called repeatedly: the slot is cleared after its release, so the next call returns at
// once.
void ParticleEmitor::ReleaseParams() {
  if (paramsSlot == kNoParamsSlot || system == nullptr) return;
  system->ParamsAtlas().Release(paramsSlot);
  paramsSlot = kNoParamsSlot;
}

// ---- ParticleEffect ----------------------------------------------------------

ParticleEffect::ParticleEffect(ParticleSystem& system, std::string name)
    : system_(&system), name_(std::move(name)) {}

// Goes through Unload so that the memory statistic is reduced as well as the records freed.
ParticleEffect::~ParticleEffect() {
  Unload();
}

// Leaves countedBytes_ alone. Unload has to come first, as in Build, or the bytes already counted
// would be overwritten without being subtracted.
void ParticleEffect::Reset() {
  renderFrame_ = -1;
  levelCount_ = 1;
  emitors_.reset();
  emitorCount_ = 0;
  flags_ = 0;
  bounds_ = Bounds{};
  boundingRadius_ = 8;
  lodReferenceSize_ = 8;
  velAffect_ = 0;
}

// Subtracts exactly what Build added, then zeroes it, so a repeated call changes nothing.
void ParticleEffect::Unload() {
  AddMemoryStatistic(MemoryStatistic::Particles, -countedBytes_);
  countedBytes_ = 0;
  // Each record ends its material's use and gives its slot back as it goes.
  emitors_.reset();
  emitorCount_ = 0;
}

// False has two meanings. A source of another class is rejected before anything is changed, so the
// previous content stays. A material that was not found also gives false, but only at the end,
// with the new effect fully built.
bool ParticleEffect::Build(const BaseContainer& source) {
  const ParticleEffectClass& effectClass = system_->EffectClass();
  const ParticleEmitorClass& emitorClass = system_->EmitorClass();
  if (source.Class() != &effectClass) return false;
  Unload();
  Reset();
  velAffect_ = source.Get<kPropertyFloat>(effectClass.Index(EffectProperty::kVelAffect));
  if (!std::isfinite(velAffect_)) {
    EngineLog(kLogWarning, kParticleLogChannel,
              "ParticleEffect %s: VelAffect is not a number, 0 is used", name_.c_str());
    velAffect_ = 0;
  }
  const PropertyArray* const containers =
      source.GetArray<kPropertyObject>(effectClass.Index(EffectProperty::kEmitors));
  // A null array counts as no emitters, and the build goes on with an empty effect.
  uint32_t count = containers != nullptr ? containers->count : 0;
  if (count > kMaxEmitors) {
    EngineLog(kLogWarning, kParticleLogChannel,
              "ParticleEffect %s: %u emitters, only the first %u are built", name_.c_str(), count,
              kMaxEmitors);
    count = kMaxEmitors;
  }
  emitorCount_ = count;
  if (count > 0) emitors_ = std::make_unique<ParticleEmitor[]>(count);

  bool materialsFound = true;
  bool shapeNoted = false;
  const PropertySet empty(&emitorClass);
  for (uint32_t i = 0; i < count; ++i) {
    ParticleEmitor& emitor = emitors_[i];
    // Must be set before BakeParams: UploadParams does nothing for a record without a system.
    emitor.system = system_;
    const BaseContainer* container = static_cast<const BaseContainer*>(
        *static_cast<const Item* const*>(PropertyArrayElement(*containers, kPropertyArray + kPropertyObject, i)));
    // A missing emitter, or one of another class, takes every default.
    if (container != nullptr && container->Class() == &emitorClass) {
      emitor.name = container->Name();
    } else {
      container = &empty;
    }
    particle_effect::EmitorReader in(*container, emitorClass);
    particle_effect::ReadEmitor(emitor, in);

    // The box from the unhalved values, before Finalize converts them.
    if (!particle_effect::Known(emitor.shapeType)) {
      // Only the first such emitter of an effect is logged, but each one is changed to a point.
      // This happens before the bounds, so its shape size adds no extent.
      if (!shapeNoted) {
        EngineLog(kLogWarning, kParticleLogChannel,
                  "ParticleEffect %s: emitter %s has shape %d, which is placed as a point",
                  name_.c_str(), emitor.name.c_str(), emitor.shapeType);
        shapeNoted = true;
      }
      emitor.shapeType = kShapePoint;
    }
    particle_effect::AddEmitorBounds(bounds_, emitor.shapeType, emitor.shapeSize, emitor.offset,
                                     emitor.size);

    particle_effect::SampleCurves(emitor, in);
    particle_effect::BakeParams(emitor, in);

    const zrn::ResourceName material = in.Name(EmitorProperty::kMaterial);
    if (!material.IsNull()) {
      // Must be chosen before Finalize, which subtracts 1 from a larger stretch: 1.5 would read as
      // 0.5 here and pick the sprite variant although the streak flag is set.
      const uint32_t variant =
          emitor.stretch <= 1 ? kParticleSpriteMaterial : kParticleStreakMaterial;
      emitor.material = system_->Materials().GetMaterial(material.Name(), variant);
      if (emitor.material != nullptr) {
        // The record holds its own reference until its destructor runs.
        emitor.material->Acquire();
      } else {
        EngineLog(kLogWarning, kParticleLogChannel, "ParticleEffect %s cannot find material %s",
                  name_.c_str(), material.Name());
        materialsFound = false;
      }
    }
    if (!in.RepairedNames().empty())
      EngineLog(kLogWarning, kParticleLogChannel,
                "ParticleEffect %s, emitter %s: %s out of range, brought to the allowed values",
                name_.c_str(), emitor.name.c_str(), in.RepairedNames().c_str());
    emitor.Finalize();
    // The effect's flags are the union over its emitters. Taken after Finalize, they include the
    // derived flags.
    flags_ |= emitor.flags;
  }

  float lengthSquared = 0;
  for (const float c : bounds_.maxs) lengthSquared += c * c;
  boundingRadius_ = std::sqrt(lengthSquared);
  lodReferenceSize_ = boundingRadius_;
  // Measured once all records exist, because the curve tables count too. The figure is kept so
  // that Unload subtracts the same amount.
  countedBytes_ = static_cast<int64_t>(GetMemorySize());
  AddMemoryStatistic(MemoryStatistic::Particles, countedBytes_);
  return materialsFound;
}

// The container is needed only during Build; its reference is dropped on return.
bool ParticleEffect::LoadFromStream(CInputStream& stream) {
  const ContainerPtr container = ReadParticleEffectFile(*system_, stream, name_.c_str());
  return container != nullptr && Build(*container);
}

// Two emitters with one table between them count 2 * 240 + 128 = 608 bytes.
uint64_t ParticleEffect::GetMemorySize() const {
  uint64_t bytes = emitorCount_ * particle_effect::kBytesPerEmitor;
  for (uint32_t i = 0; i < emitorCount_; ++i) {
    const ParticleEmitor& emitor = emitors_[i];
    for (const auto* table :
         {emitor.rotSpeedTable.get(), emitor.rotSpeedMastTable.get(), emitor.birthMastTable.get()})
      if (table != nullptr) bytes += particle_effect::kBytesPerTable;
  }
  return bytes;
}

// Reads the finished record, so sizes and cone angles come back as Finalize stored them, with
// angles turned back into degrees. Only a bad index gives false; an unknown code gives true and
// leaves value untouched, so the caller should initialise it.
bool ParticleEffect::GetOriginalParameter(uint32_t index, int32_t code,
                                          ParticleParameter& value) const {
  if (index >= emitorCount_) return false;
  const ParticleEmitor& e = emitors_[index];
  const auto number = [&](float v) {
    value.kind = ParticleParameter::kNumber;
    value.number = v;
  };
  // Taking a bool turns a flag mask of any bit position into 1.
  const auto integer = [&](bool on) {
    value.kind = ParticleParameter::kInteger;
    value.integer = on ? 1 : 0;
  };
  const auto vector = [&](const ParticleVector& v) {
    value.kind = ParticleParameter::kVector;
    value.vector = v;
  };
  switch (code) {
    case 1:
      vector({particle_effect::Degrees(e.coneAngle[0]), particle_effect::Degrees(e.coneAngle[1]),
              particle_effect::Degrees(e.coneAngle[2])});
      break;
    case 2: vector(e.offset); break;
    case 3: number(e.velocity); break;
    case 4: number(e.velocityRnd); break;
    case 5: number(particle_effect::Degrees(e.rotMultiplier)); break;
    case 6: number(e.size); break;
    case 7: number(e.stretch); break;
    case 8: integer(e.flags & kEmitorRandomAngle); break;
    case 9: integer(e.flags & kEmitorRandomRot); break;
    case 10: number(e.airResistance); break;
    case 11: number(e.airResistanceRnd); break;
    case 12: number(e.gravity); break;
    case 13: number(e.gravityRnd); break;
    case 14: number(e.birthRate); break;
    case 15: number(e.birthRateRnd); break;
    case 16: number(e.lifeTime); break;
    case 17: number(e.lifeTimeRnd); break;
    case 21: number(e.effectTime); break;
    case 22: integer(e.flags & kEmitorRepeat); break;
    // Both codes report 0 for every emitter.
    case 23:
    case 24: number(0); break;
    case 25: integer(e.flags & kEmitorSort); break;
    case 26: integer(e.flags & kEmitorWind); break;
    case 27: number(e.spring); break;
    default: break;  // 18, 19, 20 and unknown codes leave the value alone
  }
  return true;
}

// Returns the total count, not the number written, so a call with null names tells the capacity
// needed. The pointers belong to the records and end with the next Build or Unload.
uint32_t ParticleEffect::GetEmitorNames(const char** names, uint32_t capacity) const {
  if (names != nullptr)
    for (uint32_t i = 0; i < emitorCount_ && i < capacity; ++i) names[i] = emitors_[i].name.c_str();
  return emitorCount_;
}

// ---- LoadParticleEffectResource ----------------------------------------------

bool LoadParticleEffectResource::DoLoad() {
  // This step only reads the file into container_; the effect's records are not changed until
  // Finish.
  CFileInputStream stream(effect_->ResourceName().c_str());
  if (!stream.IsOpen()) return false;
  container_ = ReadParticleEffectFile(effect_->System(), stream, effect_->ResourceName().c_str());
  return container_ != nullptr;
}

bool LoadParticleEffectResource::Finish() {
  // After a failed DoLoad there is no container, and the effect keeps what it had.
  return container_ != nullptr && effect_->Build(*container_);
}

}  // namespace zrn
