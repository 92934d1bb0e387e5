#pragma once
// The engine module that owns the screen effects: one factory per effect
// class, one effect object per class name handed out with a reference per
// caller, the "render" "postprocess" quality and the shader reloads passed
// on to the effects.
//
// The set lists the live effects by address and holds no reference: an
// effect leaves it from its destructor, so the last binding released takes
// it out and the next request makes a new one.

#include <cstdint>
#include <vector>

#include "src/base_world/post_process.h"

namespace zrn {

class IMaterialSystem;
class ISuperShader;

class PostProcessManager final : public PostProcessEffectSource {
 public:
  static const TypeInfo kTypeInfo;

  // Registers the effect factories.
  PostProcessManager();
  ~PostProcessManager() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || PostProcessEffectSource::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "PostProcessManager"; }
  void LoadSettings(const TiXmlElement* settingsRoot) override { ApplySettings(settingsRoot); }
  bool OnSettingsLoaded(const TiXmlElement* settingsRoot) override {
    return ApplySettings(settingsRoot);
  }
  int32_t OnEvent(const Event& event) override;

  EffectRef GetEffect(const char* name) override;
  // The first effect of the set whose type is of the kind; no reference.
  PostProcessEffectBase* FindEffectOfType(const TypeInfo* type) const;
  // False when the effect already has an owner.
  bool AddEffect(PostProcessEffectBase* effect);
  bool RemoveEffect(PostProcessEffectBase* effect) override;
  // Reads the quality, then every effect's settings; true when all agreed.
  bool ApplySettings(const TiXmlElement* settingsRoot);

  int32_t PostProcessQuality() const { return quality_; }
  size_t EffectCount() const { return effects_.size(); }

 private:
  std::vector<PostProcessEffectBase*> effects_;  // by address
  int32_t quality_ = 0;
};

// One pixel shader family of the material system for effects that
// down-size with shaders of their own.
class DownSizeShaders {
 public:
  explicit DownSizeShaders(IMaterialSystem& system) : system_(system) {}
  virtual ~DownSizeShaders();
  DownSizeShaders(const DownSizeShaders&) = delete;
  DownSizeShaders& operator=(const DownSizeShaders&) = delete;

  // The family of that name with the variants "SAMP" (index + 1 values) and
  // "CLAMP" and the fixed defines; the one held before is released. Whether
  // it could be made.
  virtual bool Create(const char* name, int32_t index, const char* const* fixedDefines);
  ISuperShader* Family() const { return family_; }

 private:
  IMaterialSystem& system_;
  ISuperShader* family_ = nullptr;
};

// Installs the manager's module factory and the post-process material
// classes into the engine's start-up.
void InstallPostProcessManager();

}  // namespace zrn
