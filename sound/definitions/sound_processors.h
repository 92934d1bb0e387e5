#pragma once
// The 3D processors of a sound set: how a multichannel source is placed
// around the listener. An emitter spreads its channels around the source
// near it and gathers them far away; a panner blends a flat and a placed
// mix by distance. Both load from "CfgSound3DProcessors" (by name) or from
// an inline class, and their banks keep the loaded ones by name; the emitter
// bank owns the default emitter that sets without the key use.

#include <cstdint>

#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "sound/definitions/sound_config_class.h"
#include "sound/definitions/sound_curve.h"
#include "sound/definitions/sound_name_bank.h"

class ParamEntry;
class ParamEntryPtr;
class SoundVariables;

namespace Sound {

enum ProcessingKind : int32_t {
  kNoProcessing = 0,
  kEmitterProcessing = 1,
  kPannerProcessing = 2,
  kSurroundPannerProcessing = 3,
};

class ProcessingType : public RefCount {
 public:
  ProcessingType(const ProcessingType&) = delete;
  ProcessingType& operator=(const ProcessingType&) = delete;

  virtual bool Load(const ParamEntry& entry) = 0;

  const InternedString& GetName() const { return name_; }
  int32_t Kind() const { return kind_; }

 protected:
  explicit ProcessingType(int32_t kind) : kind_(kind) {}
  // The class the entry stands for in "CfgSound3DProcessors" (see
  // SoundConfigClass), its name kept for a text.
  const ParamEntry* ProcessorClass(const ParamEntry& entry, ParamEntryPtr& holder) {
    return SoundConfigClass(entry, "CfgSound3DProcessors", name_, holder);
  }

 private:
  InternedString name_;
  int32_t kind_;
};

class MultiChannelEmitter final : public ProcessingType {
 public:
  MultiChannelEmitter() : ProcessingType(kEmitterProcessing) {}

  bool Load(const ParamEntry& entry) override;
  // The azimuth in radians of channel kind 0 .. 3 at the "distance"
  // variable: spread around the source inside the inner range, all at π
  // beyond the range; 0 for another kind.
  float GetChannelAzimuth(int32_t channelKind, const SoundVariables& variables) const;
  // The channels' distance from the source: the radius inside the inner
  // range, 0 beyond the range, the range curve's share of it between.
  float GetChannelRadius(const SoundVariables& variables) const;

  float Radius() const { return radius_; }
  float Range() const { return range_; }
  float InnerRange() const { return innerRange_; }
  const SoundCurve* RangeCurve() const { return rangeCurve_.Get(); }

 private:
  float radius_ = 3.0f;
  float range_ = 4.0f;
  float innerRange_ = 1.0f;
  Ref<SoundCurve> rangeCurve_;
};

class MultiChannelPanner final : public ProcessingType {
 public:
  MultiChannelPanner() : ProcessingType(kPannerProcessing) {}

  bool Load(const ParamEntry& entry) override;
  // 1 inside the inner range, 0 beyond the range, the range curve between.
  float GetPanFactor(const SoundVariables& variables) const;

  float Range() const { return range_; }
  float InnerRange() const { return innerRange_; }
  const SoundCurve* RangeCurve() const { return rangeCurve_.Get(); }

 private:
  float innerRange_ = 0.0f;
  float range_ = 0.0f;
  Ref<SoundCurve> rangeCurve_;
};

// "emitter" 1, "panner" 2, "surround_panner" 3, any other text 0.
int32_t ProcessingKindByName(const char* text);

class SoundEmitterBank : public BaseBank<MultiChannelEmitter> {
 public:
  static SoundEmitterBank& GetInstance();
  // A new emitter loaded from the owner's key and kept under its name; null
  // when the key is absent or the load fails.
  Ref<MultiChannelEmitter> Get(const ParamEntry& owner, const char* key);
  MultiChannelEmitter* DefaultEmitter();

 private:
  Ref<MultiChannelEmitter> default_;
};

class SoundPannerBank : public BaseBank<MultiChannelPanner> {
 public:
  static SoundPannerBank& GetInstance();
  Ref<MultiChannelPanner> Get(const ParamEntry& owner, const char* key);
};

// The processor the owner's key names by its class in
// "CfgSound3DProcessors" and that class's "type": an emitter or a panner;
// null for another type (a surround panner included) or no such class.
Ref<ProcessingType> CreateSound3DProcessor(const ParamEntry& owner, const char* key);

}  // namespace Sound
