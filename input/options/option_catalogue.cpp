/*
 * Binds each game option to the live setting behind it in the sound system, video engine, scene,
 * input, difficulty or user settings. For an option, Initial reads the live value, Push applies
 * one, and Choose, Step or Write handles a change made in the menu. List options also translate
 * between their value and a list position with Index, Count and Text. Some Choose methods apply at
 * once and return what the target reads back; others only return the chosen value, which takes
 * effect when Push receives it. The targets are looked up on each call and may be null, so each
 * access is guarded.
 */
#include "input/options/option_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/difficulty.h"
#include "app/identity.h"
#include "app/startup_data.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/global_config.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "core/strings/c_string.h"
#include "engine/engine.h"
#include "input/input.h"
#include "input/options/option_texts.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace {

// Null while no engine target is set. The result is fetched anew at each use and not stored.
VideoEngineTarget* Video() {
  return OptionsEngine();
}
SoundOptionsTarget* Sound() {
  return TheOptionTargets().sound;
}
SceneOptionsTarget* SceneTarget() {
  return TheOptionTargets().scene;
}
// A reference to the shared world options, so a write through it takes effect at once.
ProfileOptions& Settings() {
  return TheAddonWorldState().options;
}
const QualityList& ListOf(VideoList list) {
  return TheVideoOptions().List(list);
}

// The index within 0 to count - 1 (0 for an empty list).
int32_t ClampIndex(int32_t index, int32_t count) {
  // The count test must come first: std::clamp with an upper bound of -1 and a lower bound of 0 is
  // undefined. For 5 entries, index 7 becomes 4 and -2 becomes 0.
  return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

// The index of the nearest of the values (the first of equals).
template <size_t N>
int32_t NearestOf(const float (&values)[N], float value) {
  size_t best = 0;
  for (size_t i = 1; i < N; ++i) {
    // The strict comparison keeps the earlier entry on a tie: with the shading levels, 5 lies 2
    // away from both 3 and 7 and gives index 1, the position of 3.
    if (std::fabs(values[i] - value) < std::fabs(values[best] - value)) best = i;
  }
  return static_cast<int32_t>(best);
}

// A quality list's item nearest the value; 0 for an empty list.
int32_t NearestItem(VideoList list, float value) {
  // The floor at 0 turns a negative answer from Nearest into a usable list position.
  return std::max(0, ListOf(list).Nearest(value));
}

std::string ListText(VideoList list, int32_t index) {
  const QualityList& items = ListOf(list);
  // A position outside the list gives an empty text instead of an access past the end.
  if (index < 0 || index >= items.Count()) return std::string();
  return OptionText(items.items[static_cast<size_t>(index)].text.c_str());
}

template <size_t N>
std::string FixedText(const char* const (&keys)[N], int32_t index) {
  // The sign is tested before the cast, since a negative index would become a huge unsigned
  // number.
  return index >= 0 && static_cast<size_t>(index) < N ? OptionText(keys[index]) : std::string();
}

// The order matches the options that map true to index 0; AmbientOcclusion and VSync count the
// other way and do not use it.
constexpr const char* kOnOff[] = {"STR_ENABLED", "STR_DISABLED"};

int32_t SampleIndexOf(int32_t count) {
  for (size_t i = 0; i < std::size(kSampleCounts); ++i) {
    if (kSampleCounts[i] == count) return static_cast<int32_t>(i);
  }
  // A count that is not in the table is shown as the first entry.
  return 0;
}

float Volume(SoundVolume volume) {
  return Sound() != nullptr ? Sound()->GetVolume(volume) : 0.0f;
}
float PushVolume(SoundVolume volume, float value) {
  if (Sound() == nullptr) return 0.0f;
  Sound()->SetVolume(volume, value);
  // Reads the volume back, so the caller gets what the sound system kept, not necessarily what was
  // asked for.
  return Sound()->GetVolume(volume);
}

float SensitivityOfThreshold(float threshold) {
  // Inverse of the square in MicSensitivity::Write. A threshold of 0.25 has the root 0.5 and gives
  // sensitivity 5; the clamp keeps the root's argument from being negative and the result within 0
  // to 10.
  return (1.0f - std::sqrt(std::clamp(threshold, 0.0f, 1.0f))) * 10.0f;
}

int32_t HdrBits(int32_t precision) {
  // Any precision other than 2 and 4 counts as 8 bits.
  return precision == 2 ? 16 : precision == 4 ? 32 : 8;
}
int32_t HdrPrecision(int32_t bits) {
  // Works by ranges, so in-between bit counts are rounded up: 10 bits give precision 2, and 24
  // bits give 4.
  return bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
}

int32_t ModeDistance(const DisplayMode& a, const DisplayMode& b) {
  // Sum of the differences in width, height and depth. 1920 x 1080 x 32 against 1280 x 1024 x 32
  // is 640 + 56 + 0 = 696.
  return std::abs(a.width - b.width) + std::abs(a.height - b.height) + std::abs(a.bits - b.bits);
}

template <typename Modes>
int32_t NearestMode(const Modes& modes, const DisplayMode& mode) {
  // Also the answer for an empty list, so a caller must still check the size before using the
  // index.
  int32_t best = 0;
  for (size_t i = 1; i < modes.size(); ++i) {
    if (ModeDistance(modes[i], mode) < ModeDistance(modes[static_cast<size_t>(best)], mode))
      best = static_cast<int32_t>(i);
  }
  return best;
}

// The engine's lists are outside input: at most this many entries are kept.
constexpr size_t kMaxEngineListEntries = 1024;

template <typename T>
void CapEngineList(std::vector<T>& list) {
  // Keeps the first entries and drops the tail, so positions below the limit do not shift.
  if (list.size() > kMaxEngineListEntries) list.resize(kMaxEngineListEntries);
}

// The aspect ratio the UI rectangle follows: the window's in a window,
// else the settings'.
float PresentAspect(const VideoEngineTarget& engine) {
  if (engine.IsWindowed()) {
    // A window without height gives 0, which DefaultVideoSettings::Step takes as "no aspect" and
    // skips the interface area.
    return engine.Height() >= 1 ? static_cast<float>(engine.Width()) / engine.Height() : 0.0f;
  }
  return TheGameUISettings().screenAspect;
}

// A separate flag is needed because an empty language list is a valid result that should not be
// read again each time.
bool languagesRead = false;
std::vector<std::string> languages;

}  // namespace

float GammaToSlider(float gamma) {
  // Two straight pieces meet at gamma 1, which sits at slider 1. Gamma 0.75 gives slider 0.5, and
  // gamma 1.65, halfway from 1 to 2.3, gives 1.5.
  return gamma > 1.0f ? Interpolate(gamma, 1.0f, 2.3f, 1.0f, 2.0f)
                      : Interpolate(gamma, 0.5f, 1.0f, 0.0f, 1.0f);
}

float SliderToGamma(float slider, float lowest, float highest) {
  // The way back uses the range passed in, while GammaToSlider assumes 0.5 to 2.3, so the two are
  // exact inverses only for that range. With highest at 2.0, slider 1.5 gives gamma 1.5.
  return slider > 1.0f ? Interpolate(slider, 1.0f, 2.0f, 1.0f, highest)
                       : Interpolate(slider, 0.0f, 1.0f, lowest, 1.0f);
}

const std::vector<std::string>& OptionLanguages() {
  if (languagesRead) return languages;
  // Set before the reading, so a missing "CfgLanguages" also leaves a remembered, empty result
  // until ForgetOptionLanguages.
  languagesRead = true;
  static constexpr const char* kKnown[] = {"English", "French", "Spanish", "Italian",   "German",
                                           "Russian", "Polish", "Czech",   "Hungarian", "Japanese"};
  const ParamEntryPtr list = GlobalConfig().FindEntry("CfgLanguages");
  if (!list || !list->IsClass()) return languages;
  for (int i = 0; i < list->GetEntryCount(); ++i) {
    const ParamEntryPtr member = list->GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    for (const char* known : kKnown) {
      // The comparison ignores case, but the name is kept as the configuration spells it. The list
      // follows the configuration's order, not that of kKnown.
      if (StrICmp(member->GetName().CStr(), known) == 0) {
        languages.emplace_back(member->GetName().CStr());
        break;
      }
    }
  }
  return languages;
}

void ForgetOptionLanguages() {
  languagesRead = false;
  // Empties the vector that OptionLanguages returns by reference, so a caller still holding that
  // reference sees an empty list.
  languages.clear();
}

bool TakeVideoSnapshot(VideoStateSnapshot& state) {
  const VideoEngineTarget* const engine = Video();
  const SceneOptionsTarget* const scene = SceneTarget();
  // Both targets are needed; otherwise the state is left untouched and MatchingPreset reports no
  // match.
  if (engine == nullptr || scene == nullptr) return false;
  state.visibility = scene->GetViewDistance();
  state.objectVisibility = scene->GetObjectViewDistance();
  state.shadowVisibility = scene->GetShadowDistance();
  // Some fields hold positions in a quality list, found from the raw value, and others the
  // target's own level. HDR goes from precision to bits to position, so precision 2 is looked up
  // as 16.
  state.hdr =
      ListOf(VideoList::kHDR).Nearest(static_cast<float>(HdrBits(engine->GetHDRPrecision())));
  state.ppaa = engine->GetPPAA();
  state.fsaa = engine->GetFSAA();
  state.anisotropic =
      ListOf(VideoList::kAnisotropicFiltering).Nearest(static_cast<float>(engine->GetAnisotropy()));
  state.pip = engine->GetPIPQuality();
  state.textureQuality = engine->GetTextureQuality();
  state.objectsQuality =
      ListOf(VideoList::kObjectsQuality).Nearest(static_cast<float>(scene->GetComplexity()));
  state.terrainQuality = ListOf(VideoList::kTerrainQuality).Nearest(scene->GetTerrainGrid());
  state.cloudQuality =
      ListOf(VideoList::kCloudQuality).Nearest(static_cast<float>(engine->GetCloudQuality()));
  state.shadowQuality = scene->GetShadowQuality();
  state.atoc = engine->GetATOC();
  state.postProcessQuality = engine->GetPostprocessQuality();
  return true;
}

namespace option_tags {

// --- 0 to 5: the sound system's volumes and the voice recording threshold

#define VORN_VOLUME_TAG(Name, volume)         \
  float Name::Initial() const {               \
    return Volume(volume);                    \
  }                                           \
  void Name::Push(const float& value) const { \
    PushVolume(volume, value);                \
  }                                           \
  float Name::Write(float value) const {      \
    return PushVolume(volume, value);         \
  }                                           \
  float Name::Min() const {                   \
    return 0.0f;                              \
  }                                           \
  float Name::Max() const {                   \
    return 10.0f;                             \
  }
// The five volumes share one body over a range of 0 to 10. Push and Write both set the volume at
// once; Write also returns the value read back, or 0 without a sound system.
VORN_VOLUME_TAG(Music, SoundVolume::kMusic)
VORN_VOLUME_TAG(VoiceChat, SoundVolume::kVoiceChat)
VORN_VOLUME_TAG(Effects, SoundVolume::kEffects)
VORN_VOLUME_TAG(MasterVolume, SoundVolume::kMaster)
VORN_VOLUME_TAG(Voices, SoundVolume::kSpeech)
#undef VORN_VOLUME_TAG

float MicSensitivity::Initial() const {
  return Sound() != nullptr ? SensitivityOfThreshold(Sound()->GetRecordingThreshold()) : 0.0f;
}
void MicSensitivity::Push(const float& value) const {
  Write(value);
}
float MicSensitivity::Write(float value) const {
  if (Sound() == nullptr) return 0.0f;
  // Squares the inverted slider, so the threshold changes in finer steps near the sensitive end. A
  // value of 5 gives 0.5, stored as 0.25, and reading that back gives 5 again; 10 gives a
  // threshold of 0.
  const float threshold = 1.0f - 0.1f * value;
  Sound()->SetRecordingThreshold(threshold * threshold);
  return SensitivityOfThreshold(Sound()->GetRecordingThreshold());
}
float MicSensitivity::Min() const {
  return 0.0f;
}
float MicSensitivity::Max() const {
  return 10.0f;
}

// --- 6 to 8: on and off lists (index 0 is on)

namespace {

// Switching on asks twice, the second time only when the first succeeded.
bool SwitchSound(bool (SoundOptionsTarget::*set)(bool), bool (SoundOptionsTarget::*get)() const,
                 bool on) {
  // The setter and getter come in as member pointers, so that hardware acceleration and
  // environment effects share this sequence.
  SoundOptionsTarget* const sound = Sound();
  if (sound == nullptr) return false;
  if (on) {
    if ((sound->*set)(true)) (sound->*set)(true);
  } else {
    (sound->*set)(false);
  }
  // The getter decides the result: if the sound system refuses the switch, the menu shows the
  // state it is really in.
  return (sound->*get)();
}

}  // namespace

bool HardwareAcceleration::Initial() const {
  return Sound() != nullptr && Sound()->GetHardwareAcceleration();
}
void HardwareAcceleration::Push(const bool& value) const {
  if (Sound() != nullptr) Sound()->SetHardwareAcceleration(value);
}
bool HardwareAcceleration::Choose(int32_t index, const bool&) const {
  // Index 0 is on, as in Index and kOnOff; the three have to stay in step.
  return SwitchSound(&SoundOptionsTarget::SetHardwareAcceleration,
                     &SoundOptionsTarget::GetHardwareAcceleration, index == 0);
}
int32_t HardwareAcceleration::Index(const bool& current) const {
  return current ? 0 : 1;
}
int32_t HardwareAcceleration::Count() const {
  return 2;
}
std::string HardwareAcceleration::Text(int32_t index) const {
  return FixedText(kOnOff, index);
}

bool EnvironmentEffects::Initial() const {
  return Sound() != nullptr && Sound()->GetEnvironmentEffects();
}
void EnvironmentEffects::Push(const bool& value) const {
  if (Sound() != nullptr) Sound()->SetEnvironmentEffects(value);
}
bool EnvironmentEffects::Choose(int32_t index, const bool&) const {
  return SwitchSound(&SoundOptionsTarget::SetEnvironmentEffects,
                     &SoundOptionsTarget::GetEnvironmentEffects, index == 0);
}
int32_t EnvironmentEffects::Index(const bool& current) const {
  return current ? 0 : 1;
}
int32_t EnvironmentEffects::Count() const {
  return 2;
}
std::string EnvironmentEffects::Text(int32_t index) const {
  return FixedText(kOnOff, index);
}

bool SingleVoice::Initial() const {
  return Settings().singleVoice;
}
void SingleVoice::Push(const bool& value) const {
  Settings().singleVoice = value;
}
bool SingleVoice::Choose(int32_t index, const bool&) const {
  // Takes effect immediately in the user settings. Index 0 means a single voice, and any other
  // index means all voices.
  Settings().singleVoice = index == 0;
  return Settings().singleVoice;
}
int32_t SingleVoice::Index(const bool& current) const {
  return current ? 0 : 1;
}
int32_t SingleVoice::Count() const {
  return 2;
}
std::string SingleVoice::Text(int32_t index) const {
  static constexpr const char* kTexts[] = {"STR_SINGLE_VOICE", "STR_ALL_VOICES"};
  return FixedText(kTexts, index);
}

// --- 9: the most sounds played at once

int32_t Samples::Initial() const {
  // The option's value is a position in kSampleCounts, not the count itself.
  return Sound() != nullptr ? SampleIndexOf(Sound()->GetMaxSamples()) : 0;
}
void Samples::Push(const int32_t& value) const {
  SoundOptionsTarget* const sound = Sound();
  if (sound == nullptr) return;
  // A position outside the table falls back to the sound system's own default count.
  sound->SetMaxSamples(value >= 0 && static_cast<size_t>(value) < std::size(kSampleCounts)
                           ? kSampleCounts[value]
                           : sound->GetDefaultMaxSamples());
}
int32_t Samples::Step(const int32_t& current) const {
  // Wraps from the last count to the first. The new position is then read back through Initial, so
  // a count the sound system changed to one outside the table shows as position 0.
  const int32_t next = (current + 1) % static_cast<int32_t>(std::size(kSampleCounts));
  Push(next);
  return Initial();
}
std::string Samples::Text(const int32_t& current) const {
  const int32_t count =
      kSampleCounts[ClampIndex(current, static_cast<int32_t>(std::size(kSampleCounts)))];
  return FillConversions(OptionText("STR_SOUND_SOURCES_COUNT"), {std::to_string(count)});
}

// --- 10: the default video settings

bool DefaultVideoSettings::Initial() const {
  // This option is a button rather than a setting: its value stays true, Push does nothing and
  // Step does the work.
  return true;
}
void DefaultVideoSettings::Push(const bool&) const {}
bool DefaultVideoSettings::Step(const bool&) const {
  VideoEngineTarget* const engine = Video();
  if (engine == nullptr) return true;
  // Starting values for a target that leaves the range untouched, as DrawingEngineVideoTarget does
  // without an engine.
  float lowest = 0.5f;
  float highest = 2.3f;
  engine->GetGammaRange(lowest, highest);
  // Going through the slider fits the default into the engine's own range. A default of 1 stays 1
  // in any range, since both conversions meet there.
  engine->SetGamma(SliderToGamma(GammaToSlider(engine->GetDefaultGamma()), lowest, highest));
  engine->SetBrightness(engine->GetDefaultBrightness());
  // Skipped for an aspect of 0, which PresentAspect gives for a window without height.
  if (const float aspect = PresentAspect(*engine); aspect > 0.0f)
    engine->ApplyDefaultUIArea(aspect);
  engine->SetTextureMemory(engine->GetDefaultTextureMemory());
  // The scene and the engine get the same preference, the pairing Preset::Push also keeps.
  if (SceneOptionsTarget* const scene = SceneTarget())
    scene->ApplyQualityPreference(engine->GetDefaultQualityPreference());
  engine->SetQualityPreference(engine->GetDefaultQualityPreference());
  // Set after the quality preference, so these two values stand even if applying the preference
  // changes them.
  engine->SetBloom(0.5f);
  engine->SetRotationBlur(0.015f);
  return true;
}
std::string DefaultVideoSettings::Text(const bool&) const {
  return std::string();
}

// --- 11 to 19: the engine's quality lists

int32_t TextureQuality::Initial() const {
  return Video() != nullptr ? Video()->GetTextureQuality() : 0;
}
void TextureQuality::Push(const int32_t& value) const {
  if (Video() != nullptr) Video()->SetTextureQuality(value);
}
int32_t TextureQuality::Choose(int32_t index, const int32_t&) const {
  // The engine acts on the choice at once through its Select call, while Push uses the plain Set
  // call. The result is dropped and the index returned as chosen.
  if (Video() != nullptr) Video()->SelectTextureQuality(index);
  return index;
}
int32_t TextureQuality::Index(const int32_t& current) const {
  return ClampIndex(current, Count());
}
int32_t TextureQuality::Count() const {
  return ListOf(VideoList::kTextureQuality).Count();
}
std::string TextureQuality::Text(int32_t index) const {
  return ListText(VideoList::kTextureQuality, index);
}

int32_t TextureMemory::Initial() const {
  return Video() != nullptr ? Video()->GetTextureMemory() : 0;
}
void TextureMemory::Push(const int32_t& value) const {
  if (Video() != nullptr) Video()->SetTextureMemory(value);
}
int32_t TextureMemory::Choose(int32_t index, const int32_t&) const {
  if (Video() != nullptr) Video()->SelectTextureMemory(index);
  return index;
}
int32_t TextureMemory::Index(const int32_t& current) const {
  // The 5 here and in Count must equal the number of entries in kTexts below.
  return ClampIndex(current, 5);
}
int32_t TextureMemory::Count() const {
  return 5;
}
std::string TextureMemory::Text(int32_t index) const {
  static constexpr const char* kTexts[] = {"STR_TEX_256", "STR_TEX_512", "STR_TEX_1024",
                                           "STR_TEX_2048", "STR_TEX_AUTO"};
  return FixedText(kTexts, index);
}

int32_t AnisotropicQuality::Initial() const {
  return Video() != nullptr ? Video()->GetAnisotropy() : 0;
}
void AnisotropicQuality::Push(const int32_t& value) const {
  if (Video() != nullptr) Video()->SetAnisotropy(value);
}
int32_t AnisotropicQuality::Choose(int32_t index, const int32_t&) const {
  // The option's value is the filtering level stored in the list item, not the position. Nothing
  // is applied here; Push passes the level to the engine.
  return static_cast<int32_t>(ListOf(VideoList::kAnisotropicFiltering).ItemOr(index).value);
}
int32_t AnisotropicQuality::Index(const int32_t& current) const {
  // Finds the way back from a level to a position by nearness, so a level the list lacks still
  // selects an entry.
  return NearestItem(VideoList::kAnisotropicFiltering, static_cast<float>(current));
}
int32_t AnisotropicQuality::Count() const {
  return ListOf(VideoList::kAnisotropicFiltering).Count();
}
std::string AnisotropicQuality::Text(int32_t index) const {
  return ListText(VideoList::kAnisotropicFiltering, index);
}

int32_t FSAAQuality::Initial() const {
  return Video() != nullptr ? Video()->GetFSAA() : 0;
}
void FSAAQuality::Push(const int32_t& value) const {
  VideoEngineTarget* const engine = Video();
  if (engine == nullptr) return;
  // Alpha to coverage needs anti-aliasing: switching it off goes first.
  if (value == 0 && engine->GetFSAA() != 0) engine->SetATOC(0);
  engine->SetFSAA(value);
}
int32_t FSAAQuality::Choose(int32_t index, const int32_t&) const {
  // Only records the level. The engine changes when Push gets it, which also takes care of alpha
  // to coverage.
  return index;
}
int32_t FSAAQuality::Index(const int32_t& current) const {
  return ClampIndex(current, Count());
}
int32_t FSAAQuality::Count() const {
  // Levels run from 0 to the maximum, hence the + 1. A maximum of 4 with 8 texts offers 5 entries,
  // and the smaller number wins so that an entry always has a text.
  const int32_t offered = Video() != nullptr ? Video()->GetMaxFSAA() + 1 : 1;
  return std::min(offered, ListOf(VideoList::kFSAA).Count());
}
std::string FSAAQuality::Text(int32_t index) const {
  return ListText(VideoList::kFSAA, index);
}

namespace {

void ApplyAtoc(VideoEngineTarget& engine, int32_t mask) {
  // The mask is ignored while anti-aliasing is off. FSAAQuality::Push therefore clears it directly
  // through SetATOC before setting level 0.
  if (engine.GetFSAA() != 0) engine.SetATOC(mask);
}

AtocFlags ReadAtoc() {
  return {Video() != nullptr ? Video()->GetATOC() : 0};
}

}  // namespace

AtocFlags AlphaToCoverage::Initial() const {
  return ReadAtoc();
}
void AlphaToCoverage::Push(const AtocFlags& value) const {
  if (VideoEngineTarget* const engine = Video()) ApplyAtoc(*engine, value.mask);
}
AtocFlags AlphaToCoverage::Choose(int32_t index, const AtocFlags&) const {
  const int32_t mask = ListOf(VideoList::kATOCQuality).ItemOr(index).AtocMask();
  VideoEngineTarget* const engine = Video();
  // The outer test lets a zero mask through, but ApplyAtoc still drops it while anti-aliasing is
  // off. The value returned is read from the engine, so a choice that was not applied shows the
  // old mask.
  if (engine != nullptr && (engine->GetFSAA() != 0 || mask == 0)) ApplyAtoc(*engine, mask);
  return ReadAtoc();
}
int32_t AlphaToCoverage::Index(const AtocFlags& current) const {
  const QualityList& list = ListOf(VideoList::kATOCQuality);
  int32_t best = 0;
  // One more than the four bits compared, so the first item is accepted whatever its mask.
  int32_t fewest = 5;
  for (int32_t i = 0; i < list.Count(); ++i) {
    // Counts the bits in which the two masks differ. For a current mask of 0110, an item 0000
    // differs in 2 bits and an item 0111 in 1, so the second is chosen; on a tie the earlier item
    // stays.
    const int32_t differing = __builtin_popcount(static_cast<uint32_t>(
        (list.items[static_cast<size_t>(i)].AtocMask() ^ current.mask) & 0xF));
    if (differing < fewest) {
      fewest = differing;
      best = i;
    }
  }
  return best;
}
int32_t AlphaToCoverage::Count() const {
  return ListOf(VideoList::kATOCQuality).Count();
}
std::string AlphaToCoverage::Text(int32_t index) const {
  return ListText(VideoList::kATOCQuality, index);
}

int32_t PPAAQuality::Initial() const {
  return Video() != nullptr ? Video()->GetPPAA() : 0;
}
void PPAAQuality::Push(const int32_t& value) const {
  if (Video() != nullptr) Video()->SetPPAA(value);
}
int32_t PPAAQuality::Choose(int32_t index, const int32_t& current) const {
  if (Video() == nullptr) return current;
  // Applied at once, and the level read back is returned, so the menu shows what the engine
  // accepted.
  Video()->SetPPAA(index);
  return Video()->GetPPAA();
}
int32_t PPAAQuality::Index(const int32_t& current) const {
  return ClampIndex(current, Count());
}
int32_t PPAAQuality::Count() const {
  return ListOf(VideoList::kPPAA).Count();
}
std::string PPAAQuality::Text(int32_t index) const {
  return ListText(VideoList::kPPAA, index);
}

int32_t HDRQuality::Initial() const {
  // The value is a bit count. Without an engine, precision 1 is assumed, which is 8 bits.
  return HdrBits(Video() != nullptr ? Video()->GetHDRPrecision() : 1);
}
void HDRQuality::Push(const int32_t& value) const {
  // Converts bits back to the engine's precision: 16 becomes 2 and 32 becomes 4.
  if (Video() != nullptr) Video()->SetHDRPrecision(HdrPrecision(value));
}
int32_t HDRQuality::Choose(int32_t index, const int32_t&) const {
  // Returns the item's bit count without applying it; Push does that.
  return static_cast<int32_t>(ListOf(VideoList::kHDR).ItemOr(index).value);
}
int32_t HDRQuality::Index(const int32_t& current) const {
  return NearestItem(VideoList::kHDR, static_cast<float>(current));
}
int32_t HDRQuality::Count() const {
  return ListOf(VideoList::kHDR).Count();
}
std::string HDRQuality::Text(int32_t index) const {
  return ListText(VideoList::kHDR, index);
}

int32_t PostprocessEffects::Initial() const {
  return Video() != nullptr ? Video()->GetPostprocessQuality() : 0;
}
void PostprocessEffects::Push(const int32_t& value) const {
  if (Video() != nullptr) Video()->SetPostprocessQuality(value);
}
int32_t PostprocessEffects::Choose(int32_t index, const int32_t& current) const {
  if (Video() == nullptr) return current;
  Video()->SetPostprocessQuality(index);
  return Video()->GetPostprocessQuality();
}
int32_t PostprocessEffects::Index(const int32_t& current) const {
  // Count and Text use the same literal 6, so a new level needs all three changed along with
  // kTexts.
  return ClampIndex(current, 6);
}
int32_t PostprocessEffects::Count() const {
  return 6;
}
std::string PostprocessEffects::Text(int32_t index) const {
  static constexpr const char* kTexts[] = {"STR_DISABLED",     "STR_TERRAIN_50",
                                           "STR_TERRAIN_25",   "STR_TERRAIN_12_5",
                                           "STR_TERRAIN_6_25", "STR_TERRAIN_3_125"};
  // An index out of range is logged and shown as disabled, unlike in most lists here, which give
  // an empty text.
  if (index < 0 || index >= 6) {
    ErrF("Unsupported postprocess effects level");
    return OptionText("STR_DISABLED");
  }
  return OptionText(kTexts[index]);
}

bool AmbientOcclusion::Initial() const {
  return Video() != nullptr && Video()->GetAmbientOcclusion();
}
void AmbientOcclusion::Push(const bool& value) const {
  if (Video() != nullptr) Video()->SetAmbientOcclusion(value);
}
bool AmbientOcclusion::Choose(int32_t index, const bool& current) const {
  if (Video() == nullptr) return current;
  // Here index 0 is off, the reverse of the sound switches. Index and Text follow the same order.
  Video()->SetAmbientOcclusion(index != 0);
  return Video()->GetAmbientOcclusion();
}
int32_t AmbientOcclusion::Index(const bool& current) const {
  return current ? 1 : 0;
}
int32_t AmbientOcclusion::Count() const {
  return 2;
}
std::string AmbientOcclusion::Text(int32_t index) const {
  return OptionText(index == 1 ? "STR_ENABLED" : "STR_DISABLED");
}

// --- 20, 21: bloom and rotation blur

float Bloom::Initial() const {
  // The slider runs against the engine's bloom: a bloom of 0.75 shows as 0.25. Without an engine
  // the bloom counts as 0 and the slider stands at 1.
  return 1.0f - (Video() != nullptr ? Video()->GetBloom() : 0.0f);
}
void Bloom::Push(const float& value) const {
  Write(value);
}
float Bloom::Write(float value) const {
  if (Video() == nullptr) return value;
  Video()->SetBloom(1.0f - value);
  // Inverted again after reading back, so the returned number is on the slider's scale like the
  // one passed in.
  return 1.0f - Video()->GetBloom();
}
float Bloom::Min() const {
  return 0.0f;
}
float Bloom::Max() const {
  return 1.0f;
}

float RotationBlur::Initial() const {
  return Video() != nullptr ? Video()->GetRotationBlur() : 0.0f;
}
void RotationBlur::Push(const float& value) const {
  Write(value);
}
float RotationBlur::Write(float value) const {
  if (Video() == nullptr) return value;
  Video()->SetRotationBlur(value);
  return Video()->GetRotationBlur();
}
float RotationBlur::Min() const {
  return 0.0f;
}
float RotationBlur::Max() const {
  // The default of 0.015 that DefaultVideoSettings::Step sets lies at one sixth of this range.
  return 0.09f;
}

// --- 22: the interface scale

namespace {
// Same order as the texts in InterfaceSize::Text, from smallest to largest.
constexpr float kInterfaceScales[] = {0.47f, 0.55f, 0.7f, 0.85f, 1.0f};
}  // namespace

float InterfaceSize::Initial() const {
  return TheGameUISettings().uiScale;
}
void InterfaceSize::Push(const float& value) const {
  TheGameUISettings().uiScale = value;
}
float InterfaceSize::Choose(int32_t index, const float&) const {
  // The last scale is 1.0, equal to the fallback, so index 4 and an index out of range share one
  // branch. Changing the last table entry means changing this line too.
  const float scale = index >= 0 && index < 4 ? kInterfaceScales[index] : 1.0f;
  TheGameUISettings().uiScale = scale;
  return scale;
}
int32_t InterfaceSize::Index(const float& current) const {
  // A stored scale need not be in the table: 0.6 is 0.05 from 0.55 and 0.1 from 0.7, so it selects
  // index 1.
  return NearestOf(kInterfaceScales, current);
}
int32_t InterfaceSize::Count() const {
  return 5;
}
std::string InterfaceSize::Text(int32_t index) const {
  static constexpr const char* kTexts[] = {"STR_VERY_SMALL", "STR_SMALL", "STR_MEDIUM", "STR_LARGE",
                                           "STR_VERY_LARGE"};
  return FixedText(kTexts, index);
}

// --- 23: the display mode

const std::vector<DisplayMode>& Resolution::Modes(bool onlyWhenDirty) const {
  // The cached list is read again when it is marked dirty or, unless onlyWhenDirty is set, when
  // the engine's configuration counter has moved. With a stored counter of 3 and a present one of
  // 4, Modes(true) keeps the list and the 3, and the next Modes(false) refreshes both.
  VideoEngineTarget* const engine = Video();
  const int32_t present = engine != nullptr ? engine->DisplayConfigurationCounter() : 0;
  const bool changed = !onlyWhenDirty && engine != nullptr && present != counter;
  // Forgetting the counter makes an engine that appears later with a nonzero counter look changed.
  if (engine == nullptr) counter = 0;
  if (dirty || changed) {
    modes.clear();
    if (engine != nullptr) engine->ListDisplayModes(modes);
    // Has to follow the listing, before any caller takes the size or an index from the list.
    CapEngineList(modes);
    dirty = false;
    counter = present;
  }
  return modes;
}
DisplayMode Resolution::Initial() const {
  const VideoEngineTarget* const engine = Video();
  // The empty mode stands for a window, and Push translates it back.
  if (engine == nullptr || engine->IsWindowed()) return {};
  return {engine->Width(), engine->Height(), engine->BitsPerPixel()};
}
void Resolution::Push(const DisplayMode& value) const {
  VideoEngineTarget* const engine = Video();
  if (engine == nullptr) return;
  if (value == DisplayMode{}) {
    engine->SetDisplayMode(true, 0, 0, 0);
  } else {
    engine->SetDisplayMode(false, value.width, value.height, value.bits);
  }
}
DisplayMode Resolution::Choose(int32_t index, const DisplayMode& current) const {
  // Does not follow a moved counter, so the index is taken from the list the menu was showing
  // rather than from a newly read one.
  const std::vector<DisplayMode>& list = Modes(true);
  return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]
                                                                : current;
}
int32_t Resolution::Index(const DisplayMode& current) const {
  // In a window the current mode is all zeros, so a windowed entry in the list is an exact match
  // at distance 0.
  return NearestMode(Modes(false), current);
}
int32_t Resolution::Count() const {
  return static_cast<int32_t>(Modes(false).size());
}
std::string Resolution::Text(int32_t index) const {
  const std::vector<DisplayMode>& list = Modes(false);
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return std::string();
  const DisplayMode& mode = list[static_cast<size_t>(index)];
  // Only width and height mark the windowed entry; its depth does not matter.
  if (mode.width == 0 && mode.height == 0) return OptionText("STR_WINDOWED");
  return FillConversions(
      OptionText("STR_RESOLUTION_FORMAT"),
      {std::to_string(mode.width), std::to_string(mode.height), std::to_string(mode.bits)});
}

// --- 24 to 28: the scene's settings and the clouds

int32_t Complexity::Initial() const {
  return SceneTarget() != nullptr ? SceneTarget()->GetComplexity() : 0;
}
void Complexity::Push(const int32_t& value) const {
  if (SceneTarget() != nullptr) SceneTarget()->SetComplexity(value);
}
int32_t Complexity::Choose(int32_t index, const int32_t&) const {
  const int32_t complexity =
      static_cast<int32_t>(ListOf(VideoList::kObjectsQuality).ItemOr(index).value);
  // Without a scene the chosen complexity is still returned, so the menu can move on; with one,
  // the scene's own answer counts.
  if (SceneTarget() == nullptr) return complexity;
  SceneTarget()->SetComplexity(complexity);
  return SceneTarget()->GetComplexity();
}
int32_t Complexity::Index(const int32_t& current) const {
  return NearestItem(VideoList::kObjectsQuality, static_cast<float>(current));
}
int32_t Complexity::Count() const {
  return ListOf(VideoList::kObjectsQuality).Count();
}
std::string Complexity::Text(int32_t index) const {
  return ListText(VideoList::kObjectsQuality, index);
}

float Terrain::Initial() const {
  return SceneTarget() != nullptr ? SceneTarget()->GetTerrainGrid() : 0.0f;
}
void Terrain::Push(const float& value) const {
  if (SceneTarget() != nullptr) SceneTarget()->SetTerrainGrid(value);
}
float Terrain::Choose(int32_t index, const float& current) const {
  const float grid = ListOf(VideoList::kTerrainQuality).ItemOr(index).terrainGrid;
  SceneOptionsTarget* const scene = SceneTarget();
  // No scene means no grid limit to test against, so the choice is refused and the current value
  // stays.
  if (scene == nullptr) return current;
  // A grid finer than the view distance allows is not taken.
  if (grid >= scene->GetMinTerrainGrid()) scene->SetTerrainGrid(grid);
  // Reads the grid back in both cases: after a refused choice this is the old grid, and the menu
  // falls back to its entry.
  return scene->GetTerrainGrid();
}
int32_t Terrain::Index(const float& current) const {
  return NearestItem(VideoList::kTerrainQuality, current);
}
int32_t Terrain::Count() const {
  return ListOf(VideoList::kTerrainQuality).Count();
}
std::string Terrain::Text(int32_t index) const {
  return ListText(VideoList::kTerrainQuality, index);
}

namespace {

int32_t CloudIndexOfEngine() {
  // Unlike complexity, the cloud option's value is a list position, so the engine's level is
  // turned into one here.
  return NearestItem(VideoList::kCloudQuality,
                     static_cast<float>(Video() != nullptr ? Video()->GetCloudQuality() : 0));
}

void SetCloudQuality(int32_t index) {
  const int32_t quality =
      static_cast<int32_t>(ListOf(VideoList::kCloudQuality).ItemOr(index).value);
  // The engine is called only when the level really changes, so pushing the present value again
  // costs nothing there.
  if (VideoEngineTarget* const engine = Video();
      engine != nullptr && quality != engine->GetCloudQuality())
    engine->SetCloudQuality(quality);
}

}  // namespace

int32_t CloudRenderQuality::Initial() const {
  return CloudIndexOfEngine();
}
void CloudRenderQuality::Push(const int32_t& value) const {
  SetCloudQuality(value);
}
int32_t CloudRenderQuality::Choose(int32_t index, const int32_t&) const {
  SetCloudQuality(index);
  // Read back as a position. With an engine whose cloud level stays fixed, the choice springs back
  // to that level's entry.
  return CloudIndexOfEngine();
}
int32_t CloudRenderQuality::Index(const int32_t& current) const {
  return ClampIndex(current, Count());
}
int32_t CloudRenderQuality::Count() const {
  return ListOf(VideoList::kCloudQuality).Count();
}
std::string CloudRenderQuality::Text(int32_t index) const {
  return ListText(VideoList::kCloudQuality, index);
}

int32_t ShadowQuality::Initial() const {
  return SceneTarget() != nullptr ? SceneTarget()->GetShadowQuality() : 0;
}
void ShadowQuality::Push(const int32_t& value) const {
  if (SceneTarget() != nullptr) SceneTarget()->SetShadowQuality(value);
  // The engine is told after the scene has the new quality, so that whatever it reads from the
  // scene in response is up to date. It is told even if there is no scene.
  if (Video() != nullptr) Video()->OnShadowQualityChanged();
}
int32_t ShadowQuality::Choose(int32_t index, const int32_t&) const {
  // Nothing changes in the scene until Push.
  return index;
}
int32_t ShadowQuality::Index(const int32_t& current) const {
  return ClampIndex(current, Count());
}
int32_t ShadowQuality::Count() const {
  return ListOf(VideoList::kShadowQuality).Count();
}
std::string ShadowQuality::Text(int32_t index) const {
  return ListText(VideoList::kShadowQuality, index);
}

namespace {
// Levels by list position; the values are whole numbers, so the cast in Choose loses nothing.
constexpr float kShadingLevels[] = {0.0f, 3.0f, 7.0f, 10.0f, 100.0f};
}  // namespace

int32_t ShadingQuality::Initial() const {
  return SceneTarget() != nullptr ? SceneTarget()->GetShadingQuality() : 0;
}
void ShadingQuality::Push(const int32_t& value) const {
  if (SceneTarget() != nullptr) SceneTarget()->SetShadingQuality(value);
}
int32_t ShadingQuality::Choose(int32_t index, const int32_t& current) const {
  // Guards the table access below; an unknown position leaves the current level as it is.
  if (index < 0 || index >= 5) return current;
  const int32_t level = static_cast<int32_t>(kShadingLevels[index]);
  if (SceneTarget() == nullptr) return level;
  SceneTarget()->SetShadingQuality(level);
  return SceneTarget()->GetShadingQuality();
}
int32_t ShadingQuality::Index(const int32_t& current) const {
  // A level between entries takes the nearer one: 8 is 1 from 7 and 2 from 10, so it selects index
  // 2.
  return NearestOf(kShadingLevels, static_cast<float>(current));
}
int32_t ShadingQuality::Count() const {
  return 5;
}
std::string ShadingQuality::Text(int32_t index) const {
  static constexpr const char* kTexts[] = {"STR_TERRAIN_50", "STR_TERRAIN_25", "STR_TERRAIN_12_5",
                                           "STR_TERRAIN_6_25", "STR_TERRAIN_3_125"};
  return FixedText(kTexts, index);
}

// --- 29: the refresh rate

const std::vector<int32_t>& RefreshRate::Rates() const {
  // Unlike the display modes, the rates have no counter check: they are listed once and kept until
  // dirty is set again.
  if (dirty) {
    rates.clear();
    if (VideoEngineTarget* const engine = Video()) engine->ListRefreshRates(rates);
    CapEngineList(rates);
    dirty = false;
  }
  return rates;
}
int32_t RefreshRate::Initial() const {
  return Video() != nullptr ? Video()->GetRefreshRate() : 0;
}
void RefreshRate::Push(const int32_t& value) const {
  if (Video() != nullptr) Video()->SetRefreshRate(value);
}
int32_t RefreshRate::Choose(int32_t index, const int32_t& current) const {
  const std::vector<int32_t>& list = Rates();
  VideoEngineTarget* const engine = Video();
  // Without an engine or with a position outside the list, nothing is set and the current rate
  // stands.
  if (engine == nullptr || index < 0 || static_cast<size_t>(index) >= list.size()) return current;
  engine->SetRefreshRate(list[static_cast<size_t>(index)]);
  return engine->GetRefreshRate();
}
int32_t RefreshRate::Index(const int32_t& current) const {
  const std::vector<int32_t>& list = Rates();
  int32_t best = 0;
  for (size_t i = 1; i < list.size(); ++i) {
    // Nearest rate, the earlier on a tie. With 60 and 144 listed, 75 is 15 and 69 away and selects
    // 60; an empty list gives 0.
    if (std::abs(list[i] - current) < std::abs(list[static_cast<size_t>(best)] - current))
      best = static_cast<int32_t>(i);
  }
  return best;
}
int32_t RefreshRate::Count() const {
  return static_cast<int32_t>(Rates().size());
}
std::string RefreshRate::Text(int32_t index) const {
  const std::vector<int32_t>& list = Rates();
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return std::string();
  const int32_t rate = list[static_cast<size_t>(index)];
  // A rate of 0 in the list is shown with the default text, not as a number.
  if (rate == 0) return OptionText("STR_DISP_DEFAULT");
  return FillConversions(OptionText("STR_REFRESH_RATE_FORMAT"), {std::to_string(rate)});
}

// --- 30: the quality preset

namespace {

int32_t MatchingPreset() {
  VideoStateSnapshot state;
  // A negative result means the present settings match no preset, or that the engine or scene is
  // absent and no snapshot could be taken.
  return TakeVideoSnapshot(state) ? FindMatchingPreset(TheVideoOptions(), state, false) : -1;
}

int32_t PresetCount() {
  return static_cast<int32_t>(TheVideoOptions().overallSettings.size());
}

}  // namespace

int32_t Preset::Initial() const {
  const int32_t matching = MatchingPreset();
  // The position just past the last preset stands for custom settings; Text gives it the custom
  // text.
  return matching >= 0 ? matching : PresetCount();
}
void Preset::Push(const int32_t& value) const {
  // The preference is the preset's position times 256, so preset 2 is sent as 512. Scene and
  // engine must get the same number.
  if (SceneTarget() != nullptr) SceneTarget()->ApplyQualityPreference(value * 256);
  if (Video() != nullptr) Video()->SetQualityPreference(value * 256);
}
int32_t Preset::Choose(int32_t index, const int32_t&) const {
  return index;
}
int32_t Preset::Index(const int32_t& current) const {
  return ClampIndex(current, Count());
}
int32_t Preset::Count() const {
  // The custom entry exists only while nothing matches. With 4 presets the list has 4 entries on a
  // match and 5 otherwise. Each call takes a new snapshot, so the count follows the live settings.
  return PresetCount() + (MatchingPreset() < 0 ? 1 : 0);
}
std::string Preset::Text(int32_t index) const {
  // The custom position lies outside overallSettings, so this test also protects the access below.
  if (index < 0 || index >= PresetCount()) return OptionText("STR_DISP_OPT_ASPECT_RATIO_CUSTOM");
  return OptionText(TheVideoOptions().overallSettings[static_cast<size_t>(index)].text.c_str());
}

// --- 31, 32: vertical sync and the fill rate

bool VSync::Initial() const {
  return Video() == nullptr || Video()->GetVSync();
}
void VSync::Push(const bool& value) const {
  if (Video() != nullptr) Video()->SetVSync(value);
}
bool VSync::Choose(int32_t index, const bool&) const {
  // Index 0 is off here. The switch reaches the engine with Push.
  return index != 0;
}
int32_t VSync::Index(const bool& current) const {
  return current ? 1 : 0;
}
int32_t VSync::Count() const {
  return 2;
}
std::string VSync::Text(int32_t index) const {
  if (index == 0) return OptionText("STR_DISABLED");
  if (index == 1) return OptionText("STR_ENABLED");
  return std::to_string(index);
}

namespace {

std::vector<DisplayMode> Fillrates() {
  // Listed anew on each call and returned by value, so there is no cache to mark dirty, but the
  // order may differ between two calls if the engine's list changes.
  std::vector<DisplayMode> modes;
  if (VideoEngineTarget* const engine = Video()) engine->ListFillrates(modes);
  CapEngineList(modes);
  return modes;
}

}  // namespace

DisplayMode FillrateControl::Initial() const {
  return Video() != nullptr ? Video()->GetFillrate() : DisplayMode{};
}
void FillrateControl::Push(const DisplayMode& value) const {
  if (Video() != nullptr) Video()->SetFillrate(value);
}
DisplayMode FillrateControl::Choose(int32_t index, const DisplayMode& current) const {
  const std::vector<DisplayMode> modes = Fillrates();
  // Returns the mode without applying it. A position the list no longer has leaves the current
  // mode.
  return index >= 0 && static_cast<size_t>(index) < modes.size() ? modes[static_cast<size_t>(index)]
                                                                 : current;
}
int32_t FillrateControl::Index(const DisplayMode& current) const {
  return NearestMode(Fillrates(), current);
}
int32_t FillrateControl::Count() const {
  return static_cast<int32_t>(Fillrates().size());
}
std::string FillrateControl::Text(int32_t index) const {
  const std::vector<DisplayMode> modes = Fillrates();
  const VideoEngineTarget* const engine = Video();
  if (engine == nullptr || index < 0 || static_cast<size_t>(index) >= modes.size())
    return std::string();
  const DisplayMode& mode = modes[static_cast<size_t>(index)];
  // Widened to double before multiplying, so a large screen cannot overflow 32-bit integers.
  const double screen = static_cast<double>(engine->Width()) * engine->Height();
  // The root turns the ratio of pixel counts into a ratio of side lengths: 960 x 540 on a 1920 x
  // 1080 screen has a quarter of the pixels and is shown as 50%. A screen without area gives 0
  // instead of a division by zero.
  const double share =
      screen > 0 ? std::sqrt(static_cast<double>(mode.width) * mode.height / screen) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", share * 100.0);
  return text;
}

// --- 33, 34: gamma and brightness

float Gamma::Initial() const {
  // Without an engine, gamma 1 puts the slider at 1, the middle of its range of 0 to 2.
  return GammaToSlider(Video() != nullptr ? Video()->GetGamma() : 1.0f);
}
void Gamma::Push(const float& value) const {
  Write(value);
}
float Gamma::Write(float value) const {
  VideoEngineTarget* const engine = Video();
  if (engine == nullptr) return value;
  // Passed in filled, because a target may leave both references untouched.
  float lowest = 0.5f;
  float highest = 2.3f;
  engine->GetGammaRange(lowest, highest);
  engine->SetGamma(SliderToGamma(value, lowest, highest));
  // Converted back from the gamma the engine kept, so the slider moves to the value actually in
  // use.
  return GammaToSlider(engine->GetGamma());
}
float Gamma::Min() const {
  return 0.0f;
}
float Gamma::Max() const {
  return 2.0f;
}

float Brightness::Initial() const {
  return Video() != nullptr ? Video()->GetBrightness() : 1.0f;
}
void Brightness::Push(const float& value) const {
  Write(value);
}
float Brightness::Write(float value) const {
  if (Video() == nullptr) return value;
  Video()->SetBrightness(value);
  // The engine's own value is returned, in case it limits the one passed.
  return Video()->GetBrightness();
}
float Brightness::Min() const {
  return 0.5f;
}
float Brightness::Max() const {
  return 1.5f;
}

// --- 35 to 38: the distances and the picture in picture

float Visibility::Initial() const {
  // The slider holds the natural logarithm of the distance, so equal steps multiply it by equal
  // factors. Halfway between 2000 and 20000 on this scale is about 6325, not 11000.
  return std::log(SceneTarget() != nullptr ? SceneTarget()->GetViewDistance()
                                           : TheGameGlobals().visibility.currentViewDistance);
}
void Visibility::Push(const float& value) const {
  Write(value);
}
float Visibility::Write(float value) const {
  if (SceneTarget() == nullptr) return value;
  // Exponent and logarithm must stay paired here: the scene works in plain distances, the slider
  // in logarithms.
  SceneTarget()->SetViewDistance(std::exp(value));
  return std::log(SceneTarget()->GetViewDistance());
}
float Visibility::Min() const {
  // The limits are logarithms as well, about 7.6 and 9.9.
  return std::log(2000.0f);
}
float Visibility::Max() const {
  return std::log(20000.0f);
}

int32_t PIPQuality::Initial() const {
  return Video() != nullptr ? Video()->GetPIPQuality() : 0;
}
void PIPQuality::Push(const int32_t& value) const {
  if (Video() != nullptr) Video()->SetPIPQuality(value);
}
int32_t PIPQuality::Choose(int32_t index, const int32_t& current) const {
  if (Video() == nullptr) return current;
  // Applied immediately and read back, as for the PPAA quality.
  Video()->SetPIPQuality(index);
  return Video()->GetPIPQuality();
}
int32_t PIPQuality::Index(const int32_t& current) const {
  return ClampIndex(current, Count());
}
int32_t PIPQuality::Count() const {
  return ListOf(VideoList::kPiP).Count();
}
std::string PIPQuality::Text(int32_t index) const {
  return ListText(VideoList::kPiP, index);
}

float ShadowVisibility::Initial() const {
  if (SceneTarget() != nullptr) return SceneTarget()->GetShadowDistance();
  // Without a scene the global setting is used, raised to the slider's minimum of 100.
  return std::max(100.0f, TheGameGlobals().visibility.shadowDistance);
}
void ShadowVisibility::Push(const float& value) const {
  if (SceneTarget() != nullptr) SceneTarget()->SetShadowDistance(value);
}
float ShadowVisibility::Write(float value) const {
  // Returns the starting value rather than the one asked for, unlike the other distances. This
  // slider is linear, with no logarithm.
  if (SceneTarget() == nullptr) return Initial();
  SceneTarget()->SetShadowDistance(value);
  return SceneTarget()->GetShadowDistance();
}
float ShadowVisibility::Min() const {
  return 100.0f;
}
float ShadowVisibility::Max() const {
  return 2000.0f;
}

float ObjectVisibility::Initial() const {
  // Logarithmic like the view distance, with the first global object distance as the fallback when
  // there is no scene.
  return std::log(SceneTarget() != nullptr ? SceneTarget()->GetObjectViewDistance()
                                           : TheGameGlobals().visibility.objectViewDistances[0]);
}
void ObjectVisibility::Push(const float& value) const {
  Write(value);
}
float ObjectVisibility::Write(float value) const {
  if (SceneTarget() == nullptr) return value;
  // Sets the preferred distance but reads back the effective one, so if the scene limits the
  // object distance, the slider shows the limited value.
  SceneTarget()->SetPreferredObjectViewDistance(std::exp(value));
  return std::log(SceneTarget()->GetObjectViewDistance());
}
float ObjectVisibility::Min() const {
  return std::log(500.0f);
}
float ObjectVisibility::Max() const {
  // The upper end follows the current view distance. The floor of 500 keeps it from falling below
  // Min; with a view distance of 500 or less the slider has no room to move.
  return std::log(std::max(500.0f, TheGameGlobals().visibility.currentViewDistance));
}

// --- 39 to 42: the mouse and the floating zone

namespace {

InputModuleMouse* Mouse() {
  // Points into the input object and is valid only as long as that object, so it is fetched at
  // each use.
  return TheInput() != nullptr ? &TheInput()->Mouse() : nullptr;
}

}  // namespace

float MouseXAxis::Initial() const {
  return Mouse() != nullptr ? Mouse()->SensitivityX() : 1.0f;
}
void MouseXAxis::Push(const float& value) const {
  Write(value);
}
float MouseXAxis::Write(float value) const {
  if (Mouse() != nullptr) Mouse()->SetSensitivityX(value);
  // Returns the value as asked, without reading the mouse's setting back; the same holds for the
  // vertical axis.
  return value;
}
float MouseXAxis::Min() const {
  return 0.2f;
}
float MouseXAxis::Max() const {
  return 2.0f;
}

float MouseYAxis::Initial() const {
  return Mouse() != nullptr ? Mouse()->SensitivityY() : 1.0f;
}
void MouseYAxis::Push(const float& value) const {
  Write(value);
}
float MouseYAxis::Write(float value) const {
  if (Mouse() != nullptr) Mouse()->SetSensitivityY(value);
  return value;
}
float MouseYAxis::Min() const {
  return 0.2f;
}
float MouseYAxis::Max() const {
  return 2.0f;
}

namespace {
float FilteringOf(int32_t smoothing) {
  // Undoes the square in Write: smoothing 25 gives 0.25 and then 0.5. Widening to 64 bits first
  // lets the smallest 32-bit number be negated without overflow.
  return std::sqrt(static_cast<float>(std::abs(static_cast<int64_t>(smoothing))) * 0.01f);
}
}  // namespace

float MouseFiltering::Initial() const {
  return Mouse() != nullptr ? FilteringOf(Mouse()->Smoothing()) : 0.0f;
}
void MouseFiltering::Push(const float& value) const {
  Write(value);
}
float MouseFiltering::Write(float value) const {
  // The clamp comes before the integer cast, because converting a float outside the integer's
  // range is undefined; 1e9 still fits 32 bits.
  const float squared = std::clamp(value * value * 100.0f, -1.0e9f, 1.0e9f);
  // A NaN passes through the clamp, so it is caught here and becomes 0.
  const int32_t smoothing = std::isfinite(squared) ? static_cast<int32_t>(squared) : 0;
  if (Mouse() != nullptr) Mouse()->SetSmoothing(smoothing);
  // Computed from the truncated integer, so the slider shows what was stored: 0.55 gives 30.25,
  // stored as 30, and comes back as about 0.548.
  return FilteringOf(smoothing);
}
float MouseFiltering::Min() const {
  return 0.0f;
}
float MouseFiltering::Max() const {
  return 1.0f;
}

float MouseFloatingZone::Initial() const {
  return TheInput() != nullptr ? TheInput()->FloatingZoneArea() : 0.0f;
}
void MouseFloatingZone::Push(const float& value) const {
  Write(value);
}
float MouseFloatingZone::Write(float value) const {
  // The area is handed over as given, and the slider keeps the value asked for.
  if (TheInput() != nullptr) TheInput()->SetFloatingZoneArea(value);
  return value;
}
float MouseFloatingZone::Min() const {
  return 0.0f;
}
float MouseFloatingZone::Max() const {
  return 0.4f;
}

// --- 43 to 49: the language and the user settings

std::string Languages::Initial() const {
  return CurrentLanguage().CStr();
}
void Languages::Push(const std::string& value) const {
  SetCurrentLanguage(RString(value.c_str()));
}
std::string Languages::Step(const std::string& current) const {
  const std::vector<std::string>& list = OptionLanguages();
  // Starts from the language in use, not from the argument. The copy keeps the text for the
  // comparisons.
  const std::string present = CurrentLanguage().CStr();
  for (size_t i = 0; i < list.size(); ++i) {
    if (StrICmp(list[i].c_str(), present.c_str()) != 0) continue;
    // The remainder wraps from the last language to the first. If the present language is not in
    // the list, the loop ends without a change; the guard on the list's size is the loop condition
    // itself.
    SetCurrentLanguage(RString(list[(i + 1) % list.size()].c_str()));
    break;
  }
  return CurrentLanguage().CStr();
}
std::string Languages::Text(const std::string& current) const {
  return current;
}

bool Subtitles::Initial() const {
  return TheDifficultySettings().ShowTitles();
}
void Subtitles::Push(const bool& value) const {
  TheDifficultySettings().SetShowTitles(value);
}
bool Subtitles::Step(const bool& current) const {
  // Flips the live setting instead of the argument, so a change made elsewhere since the option
  // was read is not undone.
  TheDifficultySettings().SetShowTitles(!TheDifficultySettings().ShowTitles());
  return TheDifficultySettings().ShowTitles();
}
std::string Subtitles::Text(const bool& current) const {
  // The label is part of the text here, followed by the state.
  return OptionText("STR_OPT_SUBTITLES") + " " +
         OptionText(current ? "STR_ENABLED" : "STR_DISABLED");
}

bool Radio::Initial() const {
  return ShowRadioMessages();
}
void Radio::Push(const bool& value) const {
  SetShowRadioMessages(value);
}
bool Radio::Choose(int32_t index, const bool&) const {
  // Index 0 is on, matching kOnOff and Index.
  SetShowRadioMessages(index == 0);
  return ShowRadioMessages();
}
int32_t Radio::Index(const bool& current) const {
  return current ? 0 : 1;
}
int32_t Radio::Count() const {
  return 2;
}
std::string Radio::Text(int32_t index) const {
  return FixedText(kOnOff, index);
}

int32_t Blood::Initial() const {
  return Settings().blood;
}
void Blood::Push(const int32_t& value) const {
  Settings().blood = value;
}
int32_t Blood::Choose(int32_t index, const int32_t&) const {
  Settings().blood = index;
  return index;
}
int32_t Blood::Index(const int32_t& current) const {
  // Only the displayed position is limited to 0 to 2; the stored level is left as it is.
  return ClampIndex(current, 3);
}
int32_t Blood::Count() const {
  return 3;
}
std::string Blood::Text(int32_t index) const {
  static constexpr const char* kTexts[] = {"STR_DISP_OPT_DISABLED", "STR_TERRAIN_25",
                                           "STR_TERRAIN_6_25"};
  // Logged and shown as disabled, so an unexpected level still has a readable entry.
  if (index < 0 || index >= 3) {
    ErrF("Unsupported blood level");
    return OptionText("STR_DISP_OPT_DISABLED");
  }
  return OptionText(kTexts[index]);
}

float HeadBob::Initial() const {
  return Settings().headBob;
}
void HeadBob::Push(const float& value) const {
  Settings().headBob = value;
}
float HeadBob::Write(float value) const {
  // Stored as given; the limits in Min and Max are not enforced here.
  Settings().headBob = value;
  return value;
}
float HeadBob::Min() const {
  return 0.0f;
}
float HeadBob::Max() const {
  return 2.0f;
}

int32_t ImperialUnits::Initial() const {
  return Settings().useImperialSysteme;
}
void ImperialUnits::Push(const int32_t& value) const {
  Settings().useImperialSysteme = value;
}
int32_t ImperialUnits::Choose(int32_t index, const int32_t&) const {
  // The index itself is the stored value: 0 metric, 1 mixed, 2 imperial, in the order of kTexts.
  Settings().useImperialSysteme = index;
  return index;
}
int32_t ImperialUnits::Index(const int32_t& current) const {
  return ClampIndex(current, 3);
}
int32_t ImperialUnits::Count() const {
  return 3;
}
std::string ImperialUnits::Text(int32_t index) const {
  static constexpr const char* kTexts[] = {"STR_DISP_OPT_UNITS_METRIC", "STR_DISP_OPT_UNITS_MIXED",
                                           "STR_DISP_OPT_UNITS_IMPERIAL"};
  if (index < 0 || index >= 3) {
    ErrF("Unsupported units system");
    return std::string();
  }
  return OptionText(kTexts[index]);
}

int32_t VehicleFreeLook::Initial() const {
  return Settings().vehicleFreelook;
}
void VehicleFreeLook::Push(const int32_t& value) const {
  Settings().vehicleFreelook = value;
}
int32_t VehicleFreeLook::Choose(int32_t index, const int32_t&) const {
  Settings().vehicleFreelook = index;
  return index;
}
int32_t VehicleFreeLook::Index(const int32_t& current) const {
  return ClampIndex(current, 2);
}
int32_t VehicleFreeLook::Count() const {
  return 2;
}
std::string VehicleFreeLook::Text(int32_t index) const {
  // Every index but 1 reads as disabled, so there is no out-of-range case to report.
  return OptionText(index == 1 ? "STR_FREELOOK_ENABLED" : "STR_DISABLED");
}

// --- 50 to 52: the mouse's direction, the field of view, the perspective

bool RevMouse::Initial() const {
  return Mouse() != nullptr && Mouse()->RevMouse();
}
void RevMouse::Push(const bool& value) const {
  if (Mouse() != nullptr) Mouse()->SetRevMouse(value);
}
bool RevMouse::Step(const bool& current) const {
  // With no mouse to ask, the argument is flipped so that the menu still responds; otherwise the
  // mouse's live state is flipped and read back.
  if (Mouse() == nullptr) return !current;
  Mouse()->SetRevMouse(!Mouse()->RevMouse());
  return Mouse()->RevMouse();
}
std::string RevMouse::Text(const bool& current) const {
  return OptionText(current ? "STR_CONFIG_YREVERSED" : "STR_CONFIG_YNORMAL");
}

float Fov::Initial() const {
  return TheInput() != nullptr ? TheInput()->Fov() : 1.0f;
}
void Fov::Push(const float& value) const {
  Write(value);
}
float Fov::Write(float value) const {
  if (TheInput() == nullptr) return value;
  TheInput()->SetFov(value);
  // The camera is refreshed after the new field of view is stored, and only if a world exists, so
  // the options also work without one.
  if (World* const world = GetWorld()) world->RefreshPlayerCamera();
  // Reads the value back, so any limit the input applies shows on the slider.
  return TheInput()->Fov();
}
float Fov::Min() const {
  // The limits come from the input class, which keeps the slider's ends tied to its constants.
  return Input::kMinFov;
}
float Fov::Max() const {
  return Input::kMaxFov;
}

int32_t Perspective::Initial() const {
  return TheInput() != nullptr ? TheInput()->Perspective() : 1;
}
void Perspective::Push(const int32_t& value) const {
  if (TheInput() != nullptr) TheInput()->SetPerspective(value);
}
int32_t Perspective::Step(const int32_t& current) const {
  // The two values are 1 and 3. A 1 becomes 3, and anything else returns to 1, so an unexpected
  // value is corrected by one step.
  const int32_t next = current == 1 ? 3 : 1;
  Push(next);
  return next;
}
std::string Perspective::Text(const int32_t& current) const {
  // Matches Step: 1 is first person, and any other value is shown as third person.
  return OptionText(current == 1 ? "STR_OPTIONS_PERSPECTIVE_FIRST" : "STR_OPTIONS_PERSPECTIVE_3RD");
}

}  // namespace option_tags
