#pragma once
// A voice's effects in order, sent to the voice only when something
// changed: the whole chain after an effect was added or removed, and per
// effect the parameter blocks and enable states marked since. The chain is
// driven from the thread that updates waves and submixes; the effects'
// processors run on the device's processing thread.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/ref_count.h"
#include "sound/effects/effect_processors.h"

namespace Sound {

class OutputVoice;

// One effect of a chain as the voice is given it.
struct EffectDescriptor {
  std::shared_ptr<EffectProcessorBase> processor;
  bool initiallyEnabled = true;
  uint32_t outputChannels = 0;
};

// An effect without parameters of its own.
class CustomEffectNoPars : public RefCount {
 public:
  // (Re)makes the processor.
  virtual void Init();
  virtual std::shared_ptr<EffectProcessorBase> CreateProcessor() = 0;
  virtual const void* GetParameters() const { return nullptr; }
  virtual uint32_t GetParametersSize() const { return 0; }

  void SetEnabled(bool on);
  bool IsEnabled() const { return enabled_; }
  const std::shared_ptr<EffectProcessorBase>& Processor() const { return processor_; }
  // Its position in the voice's chain, -1 until the chain is applied.
  int32_t Index() const { return index_; }
  void SetIndex(int32_t index) { index_ = index; }
  void MarkParametersChanged() { parametersChanged_ = true; }
  // Clears the mark, answering whether it was set.
  bool TakeParametersChanged() { return std::exchange(parametersChanged_, false); }
  bool TakeEnableChanged() { return std::exchange(enableChanged_, false); }

 private:
  std::shared_ptr<EffectProcessorBase> processor_;
  int32_t index_ = -1;
  bool enabled_ = false;
  bool enableChanged_ = false;
  bool parametersChanged_ = false;
};

// An effect with a block of parameters of type Pars.
template <typename Pars>
class CustomEffect : public CustomEffectNoPars {
 public:
  const void* GetParameters() const override { return &pars_; }
  uint32_t GetParametersSize() const override { return sizeof(Pars); }
  Pars& Parameters() { return pars_; }

 protected:
  Pars pars_{};
};

// The stereo balance effect of a submix.
class Stereo3D final : public CustomEffect<Stereo3DEffectPars> {
 public:
  void Init() override { InitAt(-1); }
  std::shared_ptr<EffectProcessorBase> CreateProcessor() override {
    return std::make_shared<Stereo3DProcessor>(pars_);
  }
  void InitAt(int32_t index) {
    SetIndex(index);
    pars_ = DefaultParameters();
    CustomEffectNoPars::Init();
  }
  static Stereo3DEffectPars DefaultParameters() { return Stereo3DEffectPars{}; }
};

class EffectChain {
 public:
  // The effect's position; -1 for null.
  int32_t Add(CustomEffectNoPars* effect);
  // Adds, makes its processor and sets its enable state.
  int32_t AddEnabled(CustomEffectNoPars* effect, bool enabled);
  // Null out of range.
  CustomEffectNoPars* Get(int32_t index) const;
  void Remove(CustomEffectNoPars* effect);
  void Clear();
  int32_t Size() const { return static_cast<int32_t>(effects_.size()); }
  bool IsChanged() const { return changed_; }
  bool IsApplied() const { return applied_; }

  // After a structural change: the whole chain to the voice (a chain
  // without effects sends nothing and stays changed).
  void ApplyTo(OutputVoice* voice, uint32_t outputChannels);
  // Otherwise: the marked parameter blocks and enable states.
  void ApplyChanges(OutputVoice* voice, uint32_t operationSet);

 private:
  std::vector<Ref<CustomEffectNoPars>> effects_;
  bool changed_ = false;
  bool applied_ = false;
};

// A submix's stereo balance effect, kept at its place in the submix's
// chain.
class Stereo3DEffect final : public RefCount {
 public:
  explicit Stereo3DEffect(EffectChain& chain) : chain_(&chain) {}
  ~Stereo3DEffect() override { Remove(); }

  void Create();
  void Enable(bool on);
  // Ten floats; fewer leave the rest as they were.
  void SetParameters(const float* values, int32_t count);
  void Remove();
  int32_t Index() const { return index_; }

 private:
  // The effect while it is in the chain at index_.
  Stereo3D* Current() const;

  EffectChain* chain_;
  Ref<Stereo3D> effect_;
  int32_t index_ = -1;
};

}  // namespace Sound
