#pragma once
// The 53 options of the game options, one tag each, in catalogue order
// (the index a script asks "GetOption" for). A tag says where its option's
// value lives (the drawing engine, the sound system, the scene, the input,
// the settings or the program's language), what a change pushes and reads
// back, its range or its items and their texts (options_access.h).

#include <cstdint>
#include <string>
#include <vector>

#include "input/options/option_targets.h"
#include "input/options/options_access.h"
#include "input/options/video_options.h"

// Alpha to coverage as the option keeps it: the four flags, as the
// engine's mask.
struct AtocFlags {
  int32_t mask = 0;
  bool operator==(const AtocFlags&) const = default;
};

// The sound system's maximums of sounds played at once that option 9 steps
// through.
inline constexpr int32_t kSampleCounts[] = {16, 24, 32, 48, 64, 80, 96, 112, 128};

// The gamma slider and back (option 33), within the engine's gamma range.
float GammaToSlider(float gamma);
float SliderToGamma(float slider, float lowest, float highest);

// The languages `CfgLanguages` offers (option 43), read on first use.
const std::vector<std::string>& OptionLanguages();
// Forgets them (tests).
void ForgetOptionLanguages();

// The snapshot of the present engine and scene settings the presets are
// matched against; false without a scene or a drawing engine.
bool TakeVideoSnapshot(VideoStateSnapshot& snapshot);

namespace option_tags {

#define VORN_OPTION_TAG(Name, accessType, ValueType, onTest) \
  struct Name {                                              \
    using Value = ValueType;                                 \
    static constexpr int32_t kAccessType = accessType;       \
    static constexpr bool kOnTest = onTest;                  \
    Value Initial() const;                                   \
    void Push(const Value& value) const;
#define VORN_NUMERIC_TAG(Name, accessType)        \
  VORN_OPTION_TAG(Name, accessType, float, false) \
  float Write(float value) const;                 \
  float Min() const;                              \
  float Max() const;                              \
  }
#define VORN_LIST_MEMBERS                                  \
  Value Choose(int32_t index, const Value& current) const; \
  int32_t Index(const Value& current) const;               \
  int32_t Count() const;                                   \
  std::string Text(int32_t index) const;
#define VORN_LIST_TAG(Name, accessType, ValueType, onTest) \
  VORN_OPTION_TAG(Name, accessType, ValueType, onTest)     \
  VORN_LIST_MEMBERS                                        \
  }
#define VORN_SWITCH_TAG(Name, accessType, ValueType)  \
  VORN_OPTION_TAG(Name, accessType, ValueType, false) \
  Value Step(const Value& current) const;             \
  std::string Text(const Value& current) const;       \
  }

VORN_NUMERIC_TAG(Music, 39);
VORN_NUMERIC_TAG(VoiceChat, 41);
VORN_NUMERIC_TAG(Effects, 40);
VORN_NUMERIC_TAG(MasterVolume, 42);
VORN_NUMERIC_TAG(Voices, 43);
VORN_NUMERIC_TAG(MicSensitivity, 44);
VORN_LIST_TAG(HardwareAcceleration, 46, bool, false);
VORN_LIST_TAG(EnvironmentEffects, 47, bool, false);
VORN_LIST_TAG(SingleVoice, 48, bool, false);
VORN_SWITCH_TAG(Samples, 45, int32_t);
VORN_SWITCH_TAG(DefaultVideoSettings, 57, bool);
VORN_LIST_TAG(TextureQuality, 2, int32_t, true);
VORN_LIST_TAG(TextureMemory, 3, int32_t, true);
VORN_LIST_TAG(AnisotropicQuality, 7, int32_t, true);
VORN_LIST_TAG(FSAAQuality, 5, int32_t, true);
VORN_LIST_TAG(AlphaToCoverage, 13, AtocFlags, false);
VORN_LIST_TAG(PPAAQuality, 8, int32_t, false);
VORN_LIST_TAG(HDRQuality, 4, int32_t, true);
VORN_LIST_TAG(PostprocessEffects, 11, int32_t, false);
VORN_LIST_TAG(AmbientOcclusion, 14, bool, false);
VORN_NUMERIC_TAG(Bloom, 15);
VORN_NUMERIC_TAG(RotationBlur, 16);
VORN_LIST_TAG(InterfaceSize, 35, float, false);
VORN_LIST_TAG(Complexity, 1, int32_t, false);
VORN_LIST_TAG(Terrain, 19, float, false);
VORN_LIST_TAG(CloudRenderQuality, 10, int32_t, false);
VORN_LIST_TAG(ShadowQuality, 18, int32_t, true);
VORN_LIST_TAG(ShadingQuality, 17, int32_t, false);
VORN_LIST_TAG(Preset, 12, int32_t, true);
VORN_LIST_TAG(VSync, 6, bool, true);
VORN_LIST_TAG(FillrateControl, 21, DisplayMode, true);
VORN_NUMERIC_TAG(Gamma, 23);
VORN_NUMERIC_TAG(Brightness, 24);
VORN_NUMERIC_TAG(Visibility, 25);
VORN_LIST_TAG(PIPQuality, 9, int32_t, false);
VORN_NUMERIC_TAG(ShadowVisibility, 28);
VORN_NUMERIC_TAG(ObjectVisibility, 26);
VORN_NUMERIC_TAG(MouseXAxis, 52);
VORN_NUMERIC_TAG(MouseYAxis, 53);
VORN_NUMERIC_TAG(MouseFiltering, 55);
VORN_NUMERIC_TAG(MouseFloatingZone, 54);
VORN_SWITCH_TAG(Subtitles, 50, bool);
VORN_LIST_TAG(Radio, 51, bool, false);
VORN_LIST_TAG(Blood, 30, int32_t, false);
VORN_NUMERIC_TAG(HeadBob, 56);
VORN_LIST_TAG(ImperialUnits, 31, int32_t, false);
VORN_LIST_TAG(VehicleFreeLook, 32, int32_t, false);
VORN_SWITCH_TAG(RevMouse, 36, bool);
VORN_NUMERIC_TAG(Fov, 38);
VORN_SWITCH_TAG(Perspective, 37, int32_t);

// The display modes and refresh rates the engine lists, cached: each is
// refilled while its dirty flag is set, the modes also when the engine's
// display configuration changed since the last look.
VORN_OPTION_TAG(Resolution, 20, DisplayMode, true)
VORN_LIST_MEMBERS
const std::vector<DisplayMode>& Modes(bool onlyWhenDirty) const;
mutable std::vector<DisplayMode> modes;
mutable bool dirty = true;
mutable int32_t counter = -1;
};
VORN_OPTION_TAG(RefreshRate, 22, int32_t, false)
VORN_LIST_MEMBERS
const std::vector<int32_t>& Rates() const;
mutable std::vector<int32_t> rates;
mutable bool dirty = true;
}
;
VORN_OPTION_TAG(Languages, 49, std::string, false)
static constexpr bool kNeedRestart = true;
Value Step(const Value& current) const;
std::string Text(const Value& current) const;
}
;

#undef VORN_SWITCH_TAG
#undef VORN_LIST_TAG
#undef VORN_LIST_MEMBERS
#undef VORN_NUMERIC_TAG
#undef VORN_OPTION_TAG

}  // namespace option_tags

// The accessor of each option, in catalogue order.
namespace option_access {
using MusicAccess = NumericOptionsAccessTemplate<option_tags::Music>;
using VoiceChatAccess = NumericOptionsAccessTemplate<option_tags::VoiceChat>;
using EffectsAccess = NumericOptionsAccessTemplate<option_tags::Effects>;
using MasterVolumeAccess = NumericOptionsAccessTemplate<option_tags::MasterVolume>;
using VoicesAccess = NumericOptionsAccessTemplate<option_tags::Voices>;
using MicSensitivityAccess = NumericOptionsAccessTemplate<option_tags::MicSensitivity>;
using HardwareAccelerationAccess = ListOptionsAccessTemplate<option_tags::HardwareAcceleration>;
using EnvironmentEffectsAccess = ListOptionsAccessTemplate<option_tags::EnvironmentEffects>;
using SingleVoiceAccess = ListOptionsAccessTemplate<option_tags::SingleVoice>;
using SamplesAccess = SwitchOptionsAccessTemplate<option_tags::Samples>;
using DefaultVideoSettingsAccess = SwitchOptionsAccessTemplate<option_tags::DefaultVideoSettings>;
using TextureQualityAccess = ListOptionsAccessTemplate<option_tags::TextureQuality>;
using TextureMemoryAccess = ListOptionsAccessTemplate<option_tags::TextureMemory>;
using AnisotropicQualityAccess = ListOptionsAccessTemplate<option_tags::AnisotropicQuality>;
using FSAAQualityAccess = ListOptionsAccessTemplate<option_tags::FSAAQuality>;
using AlphaToCoverageAccess = ListOptionsAccessTemplate<option_tags::AlphaToCoverage>;
using PPAAQualityAccess = ListOptionsAccessTemplate<option_tags::PPAAQuality>;
using HDRQualityAccess = ListOptionsAccessTemplate<option_tags::HDRQuality>;
using PostprocessEffectsAccess = ListOptionsAccessTemplate<option_tags::PostprocessEffects>;
using AmbientOcclusionAccess = ListOptionsAccessTemplate<option_tags::AmbientOcclusion>;
using BloomAccess = NumericOptionsAccessTemplate<option_tags::Bloom>;
using RotationBlurAccess = NumericOptionsAccessTemplate<option_tags::RotationBlur>;
using InterfaceSizeAccess = ListOptionsAccessTemplate<option_tags::InterfaceSize>;
using ResolutionAccess = ListOptionsAccessTemplate<option_tags::Resolution>;
using ComplexityAccess = ListOptionsAccessTemplate<option_tags::Complexity>;
using TerrainAccess = ListOptionsAccessTemplate<option_tags::Terrain>;
using CloudRenderQualityAccess = ListOptionsAccessTemplate<option_tags::CloudRenderQuality>;
using ShadowQualityAccess = ListOptionsAccessTemplate<option_tags::ShadowQuality>;
using ShadingQualityAccess = ListOptionsAccessTemplate<option_tags::ShadingQuality>;
using RefreshRateAccess = ListOptionsAccessTemplate<option_tags::RefreshRate>;
using PresetAccess = ListOptionsAccessTemplate<option_tags::Preset>;
using VSyncAccess = ListOptionsAccessTemplate<option_tags::VSync>;
using FillrateControlAccess = ListOptionsAccessTemplate<option_tags::FillrateControl>;
using GammaAccess = NumericOptionsAccessTemplate<option_tags::Gamma>;
using BrightnessAccess = NumericOptionsAccessTemplate<option_tags::Brightness>;
using VisibilityAccess = NumericOptionsAccessTemplate<option_tags::Visibility>;
using PIPQualityAccess = ListOptionsAccessTemplate<option_tags::PIPQuality>;
using ShadowVisibilityAccess = NumericOptionsAccessTemplate<option_tags::ShadowVisibility>;
using ObjectVisibilityAccess = NumericOptionsAccessTemplate<option_tags::ObjectVisibility>;
using MouseXAxisAccess = NumericOptionsAccessTemplate<option_tags::MouseXAxis>;
using MouseYAxisAccess = NumericOptionsAccessTemplate<option_tags::MouseYAxis>;
using MouseFilteringAccess = NumericOptionsAccessTemplate<option_tags::MouseFiltering>;
using MouseFloatingZoneAccess = NumericOptionsAccessTemplate<option_tags::MouseFloatingZone>;
using LanguagesAccess = SwitchOptionsAccessTemplate<option_tags::Languages>;
using SubtitlesAccess = SwitchOptionsAccessTemplate<option_tags::Subtitles>;
using RadioAccess = ListOptionsAccessTemplate<option_tags::Radio>;
using BloodAccess = ListOptionsAccessTemplate<option_tags::Blood>;
using HeadBobAccess = NumericOptionsAccessTemplate<option_tags::HeadBob>;
using ImperialUnitsAccess = ListOptionsAccessTemplate<option_tags::ImperialUnits>;
using VehicleFreeLookAccess = ListOptionsAccessTemplate<option_tags::VehicleFreeLook>;
using RevMouseAccess = SwitchOptionsAccessTemplate<option_tags::RevMouse>;
using FovAccess = NumericOptionsAccessTemplate<option_tags::Fov>;
using PerspectiveAccess = SwitchOptionsAccessTemplate<option_tags::Perspective>;
}  // namespace option_access
