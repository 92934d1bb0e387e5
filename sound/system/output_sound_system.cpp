/*
 * Keeps the game's sound state in one object: the volumes read from the user profile, the gains
 * derived from them, the listener, and lists of the waves and submixes it has made. The lists hold
 * links rather than references, so a wave or submix can go away on its own and its entry then
 * reads as null. Sound code creates waves here, requests that they play, and the next Commit
 * starts them. ReleaseDevice undoes all this in a fixed order, telling the objects that are still
 * alive to forget the system before the device goes. The lock guards the decoder wave list, the
 * shutdown flag and the detaching of voices; the other lists are used without it.
 */
#include "sound/system/output_sound_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>
#include <thread>

#include "app/app_links.h"
#include "app/identity.h"
#include "app/startup_data.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/memory/free_on_demand.h"
#include "core/memory/mem_table.h"
#include "core/profiler/profiler.h"
#include "sound/definitions/sound_curve.h"
#include "sound/definitions/sound_object.h"
#include "sound/jobs/audio_job_manager.h"
#include "sound/streams/audio_header_cache.h"
#include "sound/streams/audio_stream_cache.h"
#include "sound/submix/output_submix.h"
#include "sound/system/source_voice_cache.h"
#include "sound/waves/file_wave.h"
#include "sound/waves/object_wave.h"
#include "sound/waves/output_decoder_wave.h"
#include "voice/streams/open_wave_stream.h"

namespace {

// A gain is sent to its voice only when it is further than this from its target: 0.5 to 0.5005 is
// skipped, 0.5 to 0.502 is sent.
constexpr float kGainStep = 0.001f;
// Below this height under the listener's feet the water output is fully
// muffled: 10^(-40/20).
constexpr float kUnderwaterGain = 0.01f;
// The listener's time stamp moves on only after more than this many milliseconds: a stamp of 1000
// stays at 1050 and becomes 1051 at 1051.
constexpr uint32_t kListenerStampMs = 50;

// True for a null or empty name, and for one with "dummysound" anywhere in it, folder part
// included. The CreateWave overloads then make no wave.
bool NamesNoSound(const char* name) {
  return name == nullptr || name[0] == '\0' || std::strstr(name, "dummysound") != nullptr;
}

// The fallback serves both a missing entry and one that is not finite.
float FloatOption(const ParamClass& options, const char* key, float fallback) {
  const ParamEntryPtr entry = options.FindEntry(key);
  if (!entry) return fallback;
  const float value = entry->GetFloat();
  // A hand-edited profile must not put a NaN into every gain.
  return std::isfinite(value) ? value : fallback;
}

// A missing key counts as different, and the comparison is exact, so a stored NaN never matches
// and leads to a save.
bool FloatKeyIs(const ParamClass& options, const char* key, float value) {
  const ParamEntryPtr entry = options.FindEntry(key);
  return entry && entry->GetFloat() == value;
}

bool IntKeyIs(const ParamClass& options, const char* key, int32_t value) {
  const ParamEntryPtr entry = options.FindEntry(key);
  return entry && entry->GetInt() == value;
}

}  // namespace

// The defaults are set before the profile is read, and LoadOptions then goes through the setters,
// so limits and derived gains are applied to profile values too. The job manager started here is
// stopped in ReleaseDevice.
OutputSoundSystem::OutputSoundSystem(Sound::OutputSoundSystemSetup setup)
    : setup_(std::move(setup)) {
  RegisterFreeOnDemandSystem(this);
  Sound::Internal::Threading::GetAudioJobManager().Start();
  listener_ = Listener{};
  SetFlag(kFlagCreated | kFlagReady, true);
  device_.reset();
  recording_ = false;
  committed_ = false;
  enabled_ = true;
  deferredStart_ = true;
  volumes_.cd = GetDefaultCDVolume();
  volumes_.fx = GetDefaultFXVolume();
  volumes_.speech = GetDefaultSpeechVolume();
  volumes_.von = GetDefaultVoNVolume();
  configuredThreshold_ = GetDefaultVoNRecThreshold();
  LoadProfileOptions();
  UpdateVolumes();
}

// The options are saved while the system is still whole. ReleaseDevice is skipped when it has
// already run, since it leaves enabled_ false.
OutputSoundSystem::~OutputSoundSystem() {
  SaveProfileOptions();
  if (enabled_) ReleaseDevice();
  calibration_.CloseCapture();
  waves_.Clear();
}

std::string OutputSoundSystem::ProfilePath() const {
  return setup_.profilePath ? setup_.profilePath() : UserProfilePath();
}

bool OutputSoundSystem::OutOfMemory() const {
  return setup_.outOfMemory ? setup_.outOfMemory() : TheMemFunctions().OutOfMemoryReported();
}

// The clock of the threshold calibration. Begin and Step must both be given this one, as the
// set-up may supply a UI clock that differs from NowMs.
uint32_t OutputSoundSystem::UITimeMs() const {
  return setup_.uiTimeMs ? setup_.uiTimeMs() : NowMs();
}

uint32_t OutputSoundSystem::NowMs() const {
  if (setup_.nowMs) return setup_.nowMs();
  return static_cast<uint32_t>(GetPerformanceTime(1000.0));
}

void OutputSoundSystem::LoadProfileOptions() {
  // The defaults apply when the profile is missing or unreadable.
  ParamFile profile;
  ParseUserProfile(ProfilePath(), profile);
  LoadOptions(profile);
}

void OutputSoundSystem::SaveProfileOptions() {
  if (OutOfMemory()) return;
  const std::string path = ProfilePath();
  ParamFile profile;
  // Only a profile that was read successfully is written back, so a missing or unreadable one is
  // never replaced by a file holding just the sound options.
  if (ParseUserProfile(path, profile) != ProfileState::Loaded) return;
  // A profile that holds these options already is left as it is.
  if (ProfileHoldsOptions(profile)) return;
  SaveOptions(profile);
  uint32_t systemError = 0;
  const LSError saved = profile.Save(path.c_str(), &systemError);
  if (saved != LSOK)
    LstF("The user profile %s was not saved (%s)", path.c_str(), LoadSaveErrorText(saved));
}

// Compares against the values in use, not the raw ones read. A profile whose maxSamplesPlayed lies
// outside the limits therefore differs from the clamped count and is saved again.
bool OutputSoundSystem::ProfileHoldsOptions(const ParamClass& profile) const {
  return FloatKeyIs(profile, "volumeMaster", volumes_.master) &&
         FloatKeyIs(profile, "volumeCD", volumes_.cd) &&
         FloatKeyIs(profile, "volumeFX", volumes_.fx) &&
         FloatKeyIs(profile, "volumeSpeech", volumes_.speech) &&
         FloatKeyIs(profile, "volumeVoN", volumes_.von) &&
         IntKeyIs(profile, "singleVoice", SingleVoiceOption() ? 1 : 0) &&
         IntKeyIs(profile, "maxSamplesPlayed", maxSamplesPlayed_) &&
         FloatKeyIs(profile, "vonRecThreshold", configuredThreshold_);
}

// Shuts sound down from the outside in: waves, submixes and decoder waves first, then the caches
// and the job manager, and the device last. Objects that outlive the system must have dropped
// their pointer to it before the things they use are gone.
void OutputSoundSystem::ReleaseDevice() {
  calibration_.CloseCapture();
  for (int32_t i = 0; i < waves_.Size(); ++i) {
    // Whoever holds a reference may keep the wave after this, so it is told before its link is
    // dropped.
    if (AbstractWave* const wave = waves_[i].Get()) wave->ForgetSoundSystem();
  }
  waves_.Clear();
  for (const LLink<AbstractSubmix>& link : submixes_) {
    if (AbstractSubmix* const submix = link.Get()) submix->ForgetSoundSystem();
  }
  submixes_.clear();
  {
    // A video's thread makes decoder waves under this lock.
    platform::ScopedLock lock(lock_);
    for (const LLink<AbstractDecoderWave>& link : decoderWaves_) {
      if (AbstractDecoderWave* const wave = link.Get()) wave->ForgetSoundSystem();
    }
    decoderWaves_.clear();
    // Cleared under the same lock that CreateDecoderWave takes. A thread waiting there wakes to
    // find sound disabled and gets null, so no decoder wave can be added after the list was
    // emptied.
    enabled_ = false;
  }
  Sound::GetAudioStreamCache().Empty();
  Sound::Internal::GetSourceVoiceCache().Shutdown();
  Sound::Internal::GetAudioHeaderCache().Empty();
  Sound::Internal::Threading::GetAudioJobManager().Stop();
  if (device_ != nullptr) {
    {
      // The voice system changes its voices under this lock.
      platform::ScopedLock lock(lock_);
      // Must come before the outputs are destroyed, so that the voice system is detached while the
      // output voices still exist.
      voiceDevice_.DetachVoices();
    }
    outputs_.Destroy();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    device_->Release();
    device_.reset();
  }
  enabled_ = false;
}

// Null tells the voice system that there is no device to play through; the wrapper itself exists
// either way.
VoiceAudioDevice* OutputSoundSystem::Device() {
  return device_ != nullptr ? &voiceDevice_ : nullptr;
}

void OutputSoundSystem::AttachDevice(std::unique_ptr<Sound::OutputDevice> device) {
  device_ = std::move(device);
}

// Length of a sound file in seconds, or 1 when the file cannot be opened or its header has a zero
// rate or frame size, which also keeps the divisions below from dividing by zero.
float OutputSoundSystem::GetWaveDuration(const char* path) {
  const std::string_view name = path != nullptr ? path : "";
  Ref<WaveStream> stream;
  OpenWaveStream(name, stream, true);
  if (stream.IsNull()) {
    LstF("Cannot find a sound file %.*s", static_cast<int>(name.size()), name.data());
    return 1.0f;
  }
  const WaveFormat format = stream->GetFormat();
  if (format.samplesPerSec == 0 || format.blockAlign == 0) {
    LstF("Bad header in file %.*s", static_cast<int>(name.size()), name.data());
    return 1.0f;
  }
  const int32_t bytes = std::max(stream->GetDataSize(), 0);
  // Whole frames over the rate: 88200 bytes in 4-byte frames are 22050 frames, and at 44100 per
  // second that is 0.5 s. A trailing partial frame is dropped by the integer division.
  return static_cast<float>(bytes / format.blockAlign) / static_cast<float>(format.samplesPerSec);
}

// Dead links are swept out only when the list is full, so adding is normally cheap. False means
// that kMaxListedWaves waves are really alive, and the wave was not listed.
bool OutputSoundSystem::ListWave(AbstractWave* wave) {
  if (waves_.Size() >= kMaxListedWaves) CompactWaves();
  if (waves_.Size() >= kMaxListedWaves) {
    if (!reportedFullList_)
      LstF("Sound: %d waves play at once; no further wave is made", kMaxListedWaves);
    reportedFullList_ = true;
    return false;
  }
  // Any success arms the message again, so the log gets one line for each spell of a full list,
  // not one for each refused wave.
  reportedFullList_ = false;
  waves_.Add(LLink<AbstractWave>(wave));
  return true;
}

// Counts a voice against the limit. A refusal leaves the count unchanged, and lowering the limit
// below the number held only blocks new voices.
bool OutputSoundSystem::TakeVoiceSlot() {
  if (voicesHeld_ >= GetMaxSamplesPlayed()) return false;
  ++voicesHeld_;
  return true;
}

// Takes over a newly made wave: it is returned when listed, and deleted when the list is full.
// Callers must therefore use only the returned pointer, which may be null.
AbstractWave* OutputSoundSystem::AdoptWave(Sound::OutputWave* wave) {
  // Handed out without a reference taken: the caller's Ref takes the first.
  wave->Initialize();
  if (ListWave(wave)) return wave;
  delete wave;
  return nullptr;
}

AbstractWave* OutputSoundSystem::CreateEmptyWave(float seconds) {
  ProfilerScope scope("ssCrWSound", "OutputSoundSystem::CreateEmptyWave");
  if (!enabled_) return nullptr;
  return AdoptWave(new Sound::QueueWave(*this, seconds));
}

AbstractSubmix* OutputSoundSystem::CreateSubmix(int32_t channels, int32_t sampleRate) {
  // A matrix holds at most kMaxSpeakers channels each way.
  if (channels < 1 || channels > Sound::kMaxSpeakers || sampleRate <= 0) return nullptr;
  auto* const submix = new Sound::OutputSubmix(*this, channels, sampleRate);
  // Links to submixes that are gone are removed at each creation, which keeps the list from
  // growing with every submix ever made.
  std::erase_if(submixes_, [](const LLink<AbstractSubmix>& link) { return link.IsNull(); });
  submixes_.emplace_back(submix);
  return submix;
}

AbstractDecoderWave* OutputSoundSystem::CreateDecoderWave() {
  // A video's decoding thread asks as well.
  platform::ScopedLock lock(lock_);
  if (!enabled_) return nullptr;
  auto* const wave = new Sound::OutputDecoderWave(*this);
  std::erase_if(decoderWaves_,
                [](const LLink<AbstractDecoderWave>& link) { return link.IsNull(); });
  decoderWaves_.emplace_back(wave);
  return wave;
}

// Loudness at the listener before the user's volume settings, which are not applied here. A range
// that is zero, negative or NaN gives silence instead of reaching the curve.
float OutputSoundSystem::GetLoudness(const Vector3& position, float volume, float range,
                                     const Sound::SoundCurve* curve) {
  if (!(range > 0.0f)) return 0.0f;
  const float distance = listener_.position.Distance(position);
  const Sound::SoundCurve* const used = curve != nullptr ? curve : Sound::DefaultSoundCurve(0);
  return used->GetValue(distance, range) * volume;
}

// Estimates how well a sound would be heard, from just above 0 up to 3, with the user's volume for
// its kind included. Kinds not named in the switch use the effects gain.
float OutputSoundSystem::GetAudibility(Sound::WaveKind kind, const Vector3& position, float volume,
                                       float scale) {
  const float distance = listener_.position.Distance(position);
  float gain = gains_.fx;
  switch (kind) {
    case Sound::WaveSpeech:
    case Sound::WaveSpeechEx:
    case Sound::WaveEnvironment:
    case Sound::WaveUI:
      gain = gains_.speech;
      break;
    case Sound::WaveMusic:
      gain = gains_.music;
      break;
    default:
      break;
  }
  float loudness = gain * volume * scale;
  // Written as a negation so that NaN becomes 0 along with negative values.
  if (!(loudness > 0.0f)) loudness = 0.0f;
  const float audible = std::max(20.0f * loudness, 0.000001f);
  // With a loudness of 1, audible is 20: at 5 m, 20 is at least 15 and the result is capped at 3;
  // at 10 m it is 20 / 10 = 2. Comparing by multiplication also sends a distance of 0 to the cap,
  // so the division never has a zero divisor.
  return audible >= 3.0f * distance ? 3.0f : audible / distance;
}

// Makes the wave class that fits the object's stream kind, or returns null when sound is off, the
// object is incomplete or empty, or its first item names no sound. Only that first item is
// checked.
AbstractWave* OutputSoundSystem::CreateWave(Sound::SoundObject* object, Sound::SoundParams* set) {
  ProfilerScope scope("ssCrWSound", "OutputSoundSystem::CreateWave");
  if (object == nullptr || !object->IsComplete() || !enabled_) return nullptr;
  if (object->ItemCount() == 0 || NamesNoSound(object->Item(0).SampleName().CStr())) return nullptr;
  // The object holds its own set; the one given may be null.
  Sound::SoundParams* const used =
      set != nullptr ? set : const_cast<Sound::SoundParams*>(object->Set());
  Sound::ObjectWave* wave = nullptr;
  switch (object->StreamKind()) {
    case Sound::kMultiStream:
      wave = new Sound::MultiStreamWave(*this, object, used);
      break;
    case Sound::kSingleStream:
      wave = new Sound::SingleStreamWave(*this, object, used);
      break;
    case Sound::kDelayedStream:
      wave = new Sound::LoopPauseWave(*this, object, used);
      break;
    default:
      return nullptr;
  }
  return AdoptWave(wave);
}

AbstractWave* OutputSoundSystem::CreateWave(const char* fileName, bool threeD, bool preload) {
  ProfilerScope scope("ssCrWSound", "OutputSoundSystem::CreateWave");
  if (!enabled_ || NamesNoSound(fileName)) return nullptr;
  AbstractWave* const made = AdoptWave(new Sound::QueueWave(*this, RString(fileName), threeD));
  // Preloading waits until the wave is listed, as a refused one has been deleted by then.
  if (made != nullptr && preload) made->PreloadQueued();
  return made;
}

// The listener as the 3D calculation takes it. Its top is fixed to the world's up, which matches
// the level front that SetListener stores.
Sound::Listener3D OutputSoundSystem::ListenerView() const {
  Sound::Listener3D listener;
  listener.position = listener_.position;
  listener.velocity = listener_.velocity;
  // Before the first listener update the listener faces the world's front.
  if (listener_.front.SquaredSize() > 0.0f) listener.front = listener_.front;
  listener.top = Vector3(0.0f, 1.0f, 0.0f);
  return listener;
}

void OutputSoundSystem::SetListener(const Vector3& position, const Vector3& velocity,
                                    const Vector3& direction, const Vector3&) {
  listener_.position = position;
  listener_.velocity = velocity;
  // Pitch is dropped and only the heading kept: a direction of (0, 0.8, 0.6) becomes (0, 0, 1).
  // Looking up or down thus does not tilt the sound field.
  listener_.front = Vector3(direction.x, 0.0f, direction.z).Normalized();
  listener_.up = Vector3(0.0f, 1.0f, 0.0f);
  if (!enabled_ || device_ == nullptr) return;
  const uint32_t now = NowMs();
  // Zero means not stamped yet. The unsigned subtraction still gives the right elapsed time when
  // the millisecond counter wraps.
  if (listener_.stampMs == 0 || now - listener_.stampMs > kListenerStampMs) listener_.stampMs = now;
}

// To be called regularly: it advances a running calibration, starts the waves asked to play since
// the last call and lets the source voice cache do its upkeep.
void OutputSoundSystem::Commit() {
  if (!enabled_) return;
  if (recording_ && calibration_.Step(UITimeMs())) {
    StopVoNRecording();
    // Only the threshold in use changes. The configured one stays, and that is the one written to
    // the profile.
    currentThreshold_ = calibration_.TakeThreshold(currentThreshold_);
  }
  ProfilerScope scope("snCmtSound", "OutputSoundSystem::Commit");
  committed_ = true;
  if (deferredStart_) StartRequestedWaves();
  Sound::Internal::GetSourceVoiceCache().Update();
}

void OutputSoundSystem::StartRequestedWaves() {
  for (int32_t i = 0; i < waves_.Size(); ++i) {
    AbstractWave* const wave = waves_[i].Get();
    if (wave == nullptr || !wave->IsPlayRequested()) continue;
    // The request is cleared only when the wave did start, so one that could not is tried again at
    // the next Commit.
    if (wave->DoPlay()) wave->ClearPlayRequest();
  }
}

// Turns the option values into gains, where 10 on both the master and a channel means 1: a master
// of 5 with effects at 5 gives 0.5 * 5 * 0.1 = 0.25. Each live wave is then told, since it must
// pick up the new gain; every setter that changes an input has to call this.
void OutputSoundSystem::UpdateVolumes() {
  const float master = volumes_.master * 0.1f;
  gains_.fx = master * volumes_.fx * 0.1f;
  gains_.speech = master * volumes_.speech * 0.1f;
  gains_.music = master * volumes_.cd * 0.1f;
  gains_.voice = master * volumes_.von * vonGainMultiplier_ * 0.1f * kVoNTrimGain;
  for (int32_t i = 0; i < waves_.Size(); ++i) {
    if (AbstractWave* const wave = waves_[i].Get()) wave->UpdateVolume();
  }
}

void OutputSoundSystem::SetMasterVolume(float volume) {
  volumes_.master = volume;
  UpdateVolumes();
}

void OutputSoundSystem::SetCDVolume(float volume) {
  volumes_.cd = volume;
  UpdateVolumes();
}

void OutputSoundSystem::SetFXVolume(float volume) {
  volumes_.fx = volume;
  UpdateVolumes();
}

void OutputSoundSystem::SetSpeechVolume(float volume) {
  volumes_.speech = volume;
  UpdateVolumes();
}

void OutputSoundSystem::SetVoNVolume(float volume) {
  volumes_.von = volume;
  UpdateVolumes();
}

// Sets both the configured and the current threshold, so it replaces a calibrated value, and
// passes the threshold on to the voice client if there is one.
void OutputSoundSystem::SetVoNRecThreshold(float threshold) {
  configuredThreshold_ = threshold;
  currentThreshold_ = threshold;
  if (setup_.client != nullptr) setup_.client->SetRecThreshold(threshold);
}

// Closes the gaps in place and keeps the order: A, null, B becomes A, B with a size of 2. Indices
// into the list are not valid afterwards.
void OutputSoundSystem::CompactWaves() {
  int32_t kept = 0;
  for (int32_t i = 0; i < waves_.Size(); ++i) {
    if (waves_[i].IsNull()) continue;
    if (kept != i) waves_[kept] = waves_[i];
    ++kept;
  }
  waves_.Resize(kept);
}

bool OutputSoundSystem::IsClientIdle() const {
  // Having no client counts as idle.
  return setup_.client == nullptr || setup_.client->ClientState() == 0;
}

// Applies a profile's options through the setters, with the default for each one that is missing.
void OutputSoundSystem::LoadOptions(const ParamClass& options) {
  const float master = FloatOption(options, "volumeMaster", GetDefaultMasterVolume());
  const float cd = FloatOption(options, "volumeCD", GetDefaultCDVolume());
  const float fx = FloatOption(options, "volumeFX", GetDefaultFXVolume());
  const float speech = FloatOption(options, "volumeSpeech", GetDefaultSpeechVolume());
  const float von = FloatOption(options, "volumeVoN", GetDefaultVoNVolume());
  const ParamEntryPtr samples = options.FindEntry("maxSamplesPlayed");
  const int32_t maxSamples = samples ? samples->GetInt() : GetDefaultMaxSamplesPlayed();
  const float threshold = FloatOption(options, "vonRecThreshold", GetDefaultVoNRecThreshold());
  SetMasterVolume(master);
  SetCDVolume(cd);
  SetFXVolume(fx);
  SetSpeechVolume(speech);
  SetVoNVolume(von);
  SetMaxSamplesPlayed(maxSamples);
  SetVoNRecThreshold(threshold);
  // Reset first, so that a profile without the entry turns the option off rather than keeping its
  // former value.
  SetSingleVoiceOption(false);
  if (const ParamEntryPtr single = options.FindEntry("singleVoice"))
    SetSingleVoiceOption(single->GetBool());
}

void OutputSoundSystem::SaveOptions(ParamClass& options) {
  if (OutOfMemory()) return;
  options.AddFloat("volumeMaster", volumes_.master);
  options.AddFloat("volumeCD", volumes_.cd);
  options.AddFloat("volumeFX", volumes_.fx);
  options.AddFloat("volumeSpeech", volumes_.speech);
  options.AddFloat("volumeVoN", volumes_.von);
  options.AddInt("singleVoice", SingleVoiceOption() ? 1 : 0);
  options.AddInt("maxSamplesPlayed", maxSamplesPlayed_);
  options.AddFloat("vonRecThreshold", configuredThreshold_);
}

void OutputSoundSystem::SetMaxSamplesPlayed(int32_t count) {
  maxSamplesPlayed_ = std::clamp(count, GetMinSamplesPlayed(), GetMaxSamplesPlayedLimit());
}

// Does nothing until the outputs are set up. Gains move before the new water target is worked out,
// so a change of height is heard from the next call on.
void OutputSoundSystem::UpdateOutputs(float, bool) {
  if (!outputs_.initialised) return;
  MoveOutputGains();
  // Under water the sounds of the world grow muffled over the first half
  // metre below the surface.
  const float height = listener_.position.y;
  float underwater = 1.0f;
  if (height < -0.5f) {
    underwater = kUnderwaterGain;
  } else if (!(height > 0.0f)) {
    // Rises in a straight line and meets both ends without a jump: 0.01 at -0.5, 0.01 + 0.25 * 2 *
    // 0.99 = 0.505 at -0.25, and 1 at the surface.
    underwater = kUnderwaterGain + (height + 0.5f) * 2.0f * (1.0f - kUnderwaterGain);
  }
  outputs_.Gain(4).target = underwater;
}

// Takes each gain to its target in one step, not a ramp. The new value is recorded even when the
// output has no voice.
void OutputSoundSystem::MoveOutputGains() {
  for (const int n : {2, 1, 3, 4}) {
    Sound::OutputGain& gain = outputs_.Gain(n);
    if (!(std::fabs(gain.current - gain.target) > kGainStep)) continue;
    gain.current = gain.target;
    if (Sound::OutputVoice* const voice = outputs_.GainVoice(n))
      voice->SetVolume(gain.current, operationSet_);
  }
}

void OutputSoundSystem::SetOutputGain5(float gain) {
  outputs_.Gain(5).target = std::clamp(gain, 0.0f, 1.0f);
}
void OutputSoundSystem::SetSoundOutputGain(float gain) {
  // The gain setters store only a target; the voice gets it when UpdateOutputs next runs.
  outputs_.Gain(2).target = std::clamp(gain, 0.0f, 1.0f);
}
void OutputSoundSystem::SetRadioOutputGain(float gain) {
  // Radio and speech may be raised to 2, twice the amplitude or about 6 dB, where the other
  // outputs stop at 1.
  outputs_.Gain(1).target = std::clamp(gain, 0.0f, 2.0f);
}
void OutputSoundSystem::SetSpeechOutputGain(float gain) {
  outputs_.Gain(3).target = std::clamp(gain, 0.0f, 2.0f);
}
void OutputSoundSystem::SetOutputGain4(float gain) {
  outputs_.Gain(4).target = std::clamp(gain, 0.0f, 1.0f);
}

// Scales the voice gain alone, on top of the user's own volume, and is not saved with the options.
void OutputSoundSystem::SetVoNGainMultiplier(float multiplier) {
  vonGainMultiplier_ = std::clamp(multiplier, 0.0f, 10.0f);
  UpdateVolumes();
}

// Starts measuring a recording threshold for the given number of seconds; Commit carries it on and
// ends it. A capture that cannot be opened is logged and the calibration still begins, so it ends
// by the same path.
void OutputSoundSystem::StartVoNCalibration(float seconds) {
  const bool open = calibration_.OpenCapture([this]() -> std::unique_ptr<Sound::CaptureDevice> {
    return device_ != nullptr ? device_->CreateCaptureDevice() : nullptr;
  });
  if (!open) LstF("Recording audio device initialization failed.");
  calibration_.Begin(seconds, UITimeMs());
  recording_ = true;
  // Drops the result of an earlier calibration, so each run starts from the configured threshold.
  currentThreshold_ = configuredThreshold_;
}

void OutputSoundSystem::StopVoNRecording() {
  calibration_.StopCapture();
  recording_ = false;
}

// Called when memory is short. The amount asked for is ignored, and both caches are emptied whole.
size_t OutputSoundSystem::Free(size_t) {
  return FreeAll();
}

size_t OutputSoundSystem::FreeAll() {
  Sound::GetAudioStreamCache().Empty();
  Sound::Internal::GetAudioHeaderCache().Empty();
  return 0;
}

void OutputSoundSystem::GetName(RString& out) const {
  out = "Sounds";
}
