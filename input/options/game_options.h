#pragma once
// The game options a menu script creates: one accessor per option, 53 in
// all, embedded in catalogue order (the index of "GetOption"). Making one
// takes a snapshot of every option's present value; Apply saves the input,
// sound, display, difficulty and scene settings into the user profile and
// the language into the settings file, each file replaced only once the
// new one is complete; Revert reloads the input's settings first.

#include <array>
#include <cstddef>
#include <tuple>

#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/options_menu_natives.h"
#include "input/options/option_catalogue.h"

namespace game {

class GameOptions final : public zrn::Instance, public GameOptionsObject {
 public:
  static constexpr size_t kOptionCount = 53;

  explicit GameOptions(zrn::Class* cls = nullptr);
  ~GameOptions() override;

  size_t OptionsCount() const override { return kOptionCount; }
  zrn::Instance* Option(size_t index) const override;
  void WriteSettings() override;
  void ReloadSettings() override;

  // The accessor at a catalogue index; null outside it.
  OptionsAccess* Access(size_t index) const;
  template <size_t N>
  auto& Get() {
    return std::get<N>(accessors_);
  }

 private:
  using Accessors = std::tuple<
      option_access::MusicAccess, option_access::VoiceChatAccess, option_access::EffectsAccess,
      option_access::MasterVolumeAccess, option_access::VoicesAccess,
      option_access::MicSensitivityAccess, option_access::HardwareAccelerationAccess,
      option_access::EnvironmentEffectsAccess, option_access::SingleVoiceAccess,
      option_access::SamplesAccess, option_access::DefaultVideoSettingsAccess,
      option_access::TextureQualityAccess, option_access::TextureMemoryAccess,
      option_access::AnisotropicQualityAccess, option_access::FSAAQualityAccess,
      option_access::AlphaToCoverageAccess, option_access::PPAAQualityAccess,
      option_access::HDRQualityAccess, option_access::PostprocessEffectsAccess,
      option_access::AmbientOcclusionAccess, option_access::BloomAccess,
      option_access::RotationBlurAccess, option_access::InterfaceSizeAccess,
      option_access::ResolutionAccess, option_access::ComplexityAccess,
      option_access::TerrainAccess, option_access::CloudRenderQualityAccess,
      option_access::ShadowQualityAccess, option_access::ShadingQualityAccess,
      option_access::RefreshRateAccess, option_access::PresetAccess, option_access::VSyncAccess,
      option_access::FillrateControlAccess, option_access::GammaAccess,
      option_access::BrightnessAccess, option_access::VisibilityAccess,
      option_access::PIPQualityAccess, option_access::ShadowVisibilityAccess,
      option_access::ObjectVisibilityAccess, option_access::MouseXAxisAccess,
      option_access::MouseYAxisAccess, option_access::MouseFilteringAccess,
      option_access::MouseFloatingZoneAccess, option_access::LanguagesAccess,
      option_access::SubtitlesAccess, option_access::RadioAccess, option_access::BloodAccess,
      option_access::HeadBobAccess, option_access::ImperialUnitsAccess,
      option_access::VehicleFreeLookAccess, option_access::RevMouseAccess, option_access::FovAccess,
      option_access::PerspectiveAccess>;
  static_assert(std::tuple_size_v<Accessors> == kOptionCount);

  // The context the accessors are live instances of; none outside scripts.
  zrn::ScriptContext* const context_;
  Accessors accessors_;
  std::array<OptionsAccess*, kOptionCount> options_{};
};

// How the script class "GameOptions" builds its native object.
const NativeInstanceFactory& GameOptionsFactory();

}  // namespace game
