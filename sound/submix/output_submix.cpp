/*
 * Groups waves behind two submix voices so that they are placed, filtered and set in volume as
 * one. Sound runs from the waves into the input voice, then the main voice, then one of the
 * system's output voices. The first AddWave makes the voices and the calculation state, and
 * removing the last wave releases them. In between, Calculate3D, when an update is due, renews
 * matrix_ by the 3D or the 2D path, routes the main voice, sets the matrix towards its output and
 * then applies the effect chain.
 */
#include "sound/submix/output_submix.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "core/profiler/profiler.h"
#include "sound/definitions/distance_filter.h"
#include "sound/definitions/sound_error_report.h"
#include "sound/definitions/sound_processors.h"
#include "sound/definitions/sound_variables.h"
#include "sound/panning/emitter_curve.h"
#include "sound/panning/layout_matrix.h"
#include "sound/system/output_sound_system.h"
#include "sound/system/source_voice_cache.h"
#include "sound/system/voice_operations.h"

namespace Sound {

namespace {

constexpr uint32_t kUseFilter = SourceVoiceRequest::kUseFilter;
constexpr uint32_t kSendUseFilter = SourceVoiceRequest::kSendUseFilter;
// The input voice sends into the main one, so its stage has to be the earlier of the two.
constexpr uint32_t kInputStage = 2;
constexpr uint32_t kMainStage = 3;

const MultiChannelEmitter& DefaultEmitter() {
  static const MultiChannelEmitter emitter;
  return emitter;
}

const DistanceFilter& DefaultFilter() {
  static const Ref<DistanceFilter> filter = new DistanceFilter();
  return *filter;
}

OutputWave* AsOutputWave(AbstractWave* wave) {
  // Every wave the sound system makes is one; joining a submix is rare.
  return dynamic_cast<OutputWave*>(wave);
}

}  // namespace

VoiceKind OutputKindToVoiceKind(int32_t kind) {
  switch (kind) {
    case 1:
      return VoiceCustomFilter;
    case 2:
      return VoiceWeapons;
    case 3:
      return VoiceWeaponsNoAtt;
    default:
      return Voice3DWithAtt;
  }
}

OutputSubmix::OutputSubmix(OutputSoundSystem& system, int32_t channels, int32_t sampleRate)
    : system_(&system), channels_(channels), sampleRate_(sampleRate) {
  waves_.reserve(6);
}

// stereo3D_ was built on chain_, so it is let go here, while chain_ still exists.
OutputSubmix::~OutputSubmix() {
  ReleaseVoices();
  stereo3D_ = nullptr;
}

// The voices go first, while system_ is still set. Afterwards AddWave fails, as no voices can be
// made, and Calculate3D returns 1.
void OutputSubmix::ForgetSoundSystem() {
  ReleaseVoices();
  system_ = nullptr;
}

uint32_t OutputSubmix::OperationSet() const {
  return system_ != nullptr ? system_->OperationSet() : 0;
}

bool OutputSubmix::CreateVoices() {
  if (system_ == nullptr || system_->GetOutputDevice() == nullptr || mainVoice_ != nullptr)
    return false;
  outputKind_ = 0;
  // No real kind matches this value, so the first RouteTo sets the output even if it asks for the
  // voice chosen below.
  currentOutput_ = VoiceNotSet;
  const OutputVoiceSet& outputs = system_->OutputVoices();
  // This slot may be null; the mastering channel count then stands in, and the main voice is
  // created without the send filter flag.
  OutputVoice* const output = outputs.slots[static_cast<size_t>(Voice3DWithAtt)];
  destinationChannels_ =
      output != nullptr ? output->InputChannels() : outputs.masteringDetails.inputChannels;

  SubmixVoiceRequest main;
  main.channels = static_cast<uint32_t>(channels_);
  main.sampleRate = static_cast<uint32_t>(sampleRate_);
  main.flags = kUseFilter;
  main.processingStage = kMainStage;
  main.send = output;
  main.sendFlags = output != nullptr ? kSendUseFilter : 0;
  uint32_t error = 0;
  mainVoice_ = system_->GetOutputDevice()->CreateSubmixVoice(main, error);
  if (mainVoice_ == nullptr) {
    SoundErrorReportF("Error: CreateSubmixVoice failed with error: %x", error);
    return false;
  }
  SubmixVoiceRequest input = main;
  input.processingStage = kInputStage;
  // The main voice has to exist by now, since the request for the input voice points at it.
  input.send = mainVoice_.get();
  input.sendFlags = 0;
  inputVoice_ = system_->GetOutputDevice()->CreateSubmixVoice(input, error);
  if (inputVoice_ == nullptr) {
    SoundErrorReportF("Error: CreateSubmixVoice failed with error: %x", error);
    Internal::GetSourceVoiceCache().ForgetOutputVoice(std::move(mainVoice_));
    return false;
  }
  send_ = inputVoice_.get();
  if (!stereo3D_.IsNull()) stereo3D_->Create();
  return true;
}

// Runs once for each set of voices: ReleaseVoices clears initialised_, so the next set starts from
// these defaults again.
void OutputSubmix::InitVoiceState() {
  if (initialised_ || system_ == nullptr) return;
  lastCalculationMs_ = 0;
  // Makes the first 2D calculation start a fade. If no 3D one came before it, matrix_ already
  // holds the default matrix and the fade changes nothing.
  was3D_ = true;
  coneEnabled_ = false;
  cone_ = EmitterCone{0.0f, 0.0f, 0.0f, 0.0f};
  emitter_ = Emitter3D{};
  emitter_.front = Vector3(1.0f, 0.0f, 0.0f);
  emitter_.top = Vector3(0.0f, 1.0f, 0.0f);
  emitter_.channelCount = channels_;
  emitter_.dopplerScaler = 1.0f;
  emitter_.volumeCurve = &SharedEmitterCurve(0)->Distance();
  emitter_.lfeCurve = &SharedEmitterCurve(2)->Distance();
  const int32_t destinations =
      std::clamp(static_cast<int32_t>(system_->OutputVoices().masteringDetails.inputChannels), 1,
                 kMaxSpeakers);
  // One gain for each pair of source and destination channel: stereo into six speakers takes 12
  // floats. Both paths rely on this size, as the 3D one writes straight into the array.
  matrix_.assign(static_cast<size_t>(destinations * channels_), 0.0f);
  DefaultMatrix(MatrixView{matrix_.data(), channels_, destinations});
  settings_ = Calc3DSettings{};
  settings_.sourceChannels = static_cast<uint32_t>(channels_);
  settings_.destinationChannels = destinations;
  settings_.speakerLayout = system_->OutputSpeakerLayout();
  settings_.unused = 1.0f;
  settings_.flags =
      Calc3DSettings::kMatrix | Calc3DSettings::kDoppler | Calc3DSettings::kCenterSilent;
  initialised_ = true;
}

// Changes the send only when the kind differs from the last one. It uses system_ and mainVoice_
// unchecked, so callers make sure of both, as Calculate3D does. The result is null if the slot is
// empty.
OutputVoice* OutputSubmix::RouteTo(VoiceKind kind) {
  OutputVoice* const output = system_->OutputVoices().slots[static_cast<size_t>(kind)];
  if (kind != currentOutput_) {
    mainVoice_->SetOutputVoices(output, kSendUseFilter);
    currentOutput_ = kind;
  }
  return output;
}

void OutputSubmix::SetMatrixTowards(OutputVoice* output) {
  // The matrix holds the mastering channels; a wider output voice gets no
  // more than that.
  SetVoiceOutputMatrix(mainVoice_.get(), output, static_cast<uint32_t>(channels_),
                       static_cast<uint32_t>(settings_.destinationChannels), matrix_.data(),
                       OperationSet());
}

// Returns the frequency ratio for the waves. It is 1 on the 2D path and also when nothing was
// calculated, be it for want of a voice or because the last update is too recent.
float OutputSubmix::Calculate3D(const SubmixPlacement& placement) {
  ProfilerScope scope("calGLSound", "Sound::OutputSubmix::Calculate3D");
  if (mainVoice_ == nullptr || system_ == nullptr) return 1.0f;
  const uint32_t now = system_->NowMs();
  if (!IsMatrixUpdateDue(now - lastCalculationMs_)) return 1.0f;
  lastCalculationMs_ = now;
  return placement.is3D ? Calculate3DPath(placement) : Calculate2DPath(placement);
}

float OutputSubmix::Calculate3DPath(const SubmixPlacement& placement) {
  ProfilerScope scope("cal3DSound", "Sound::OutputSubmix::Calculate3D");
  was3D_ = true;
  emitter_.position = placement.position;
  emitter_.velocity = placement.velocity;
  emitter_.cone = coneEnabled_ ? &cone_ : nullptr;
  emitter_.innerRadius = 0.0f;
  // The scaler is held at 1 or more, so a smaller or zero value from the placement has no effect.
  emitter_.curveDistanceScaler = std::max(placement.distanceScaler, 1.0f);
  emitter_.volumeCurve =
      &SubmixVolumeCurve(outputKind_ == 2 || outputKind_ == 3 ? 1 : 0).Distance();

  const Listener3D listener = system_->ListenerView();
  const Vector3 offset = listener.position - placement.position;
  // A listener practically on top of the sound counts as distance zero.
  const float distance = offset.SquaredSize() > FLT_MIN ? offset.Size() : 0.0f;
  SoundVariables variables;
  variables.Set(DistanceVariableName(), distance);
  variables.Set(ChannelsVariableName(), static_cast<float>(channels_));
  variables.Set(SampleRateVariableName(), static_cast<float>(sampleRate_));
  // A stereo sound is turned to lie along the horizontal line from the listener: with the listener
  // at the origin and the sound at (3, 5, 4), front becomes (0.6, 0, 0.8). Straight above or below
  // there is no such direction, and the previous front stays.
  if (channels_ == 2) {
    Vector3 front = placement.position - listener.position;
    front.y = 0.0f;
    if (front.SquaredSize() > FLT_MIN) emitter_.front = front * (1.0f / front.Size());
    emitter_.channelRadius = DefaultEmitter().GetChannelRadius(variables);
    azimuths_[0] = DefaultEmitter().GetChannelAzimuth(0, variables);
    azimuths_[1] = DefaultEmitter().GetChannelAzimuth(1, variables);
    emitter_.channelAzimuths = azimuths_;
  }
  Calc3DOutput output;
  output.matrix = matrix_.data();
  listener.Calculate(emitter_, settings_, output);

  const VoiceKind kind = outputKind_ == 0 ? Voice3DWithAtt : OutputKindToVoiceKind(outputKind_);
  // Routing comes first, because the matrix is set for the output voice that RouteTo returns.
  SetMatrixTowards(RouteTo(kind));
  if ((flags_ & kApplyDistanceFilter) != 0)
    ApplyDistanceFilter(mainVoice_.get(), DefaultFilter(), variables, OperationSet());
  chain_.ApplyTo(mainVoice_.get(), static_cast<uint32_t>(channels_));
  chain_.ApplyChanges(mainVoice_.get(), OperationSet());
  return ClampFrequencyRatio(output.dopplerRatio);
}

float OutputSubmix::Calculate2DPath(const SubmixPlacement& placement) {
  ProfilerScope scope("cal2DSound", "Sound::OutputSubmix::Calculate3D");
  // The fade starts only on the change from 3D, from the matrix the last 3D calculation left, so
  // the gains glide instead of jumping. Going back to 3D overwrites matrix_ and drops the rest of
  // the fade.
  if (was3D_) {
    fade_.Start(matrix_, settings_.destinationChannels, channels_, kFadeSeconds, GlobalGameTime);
    was3D_ = false;
  }
  fade_.Apply(matrix_, GlobalGameTime);
  VoiceKind kind = OutputKindToVoiceKind(outputKind_);
  // Kind 0 leaves the choice to the placement; the other kinds have a fixed output voice.
  if (outputKind_ == 0) kind = placement.plain3DVoice ? Voice3D : Voice3DWithAtt;
  SetMatrixTowards(RouteTo(kind));
  // The 3D path may have left a distance filter on the voice, which must not go on colouring a 2D
  // sound.
  ResetVoiceFilter(mainVoice_.get(), OperationSet());
  chain_.ApplyTo(mainVoice_.get(), destinationChannels_);
  chain_.ApplyChanges(mainVoice_.get(), OperationSet());
  return 1.0f;
}

// Makes the voices on demand, so a failure there means the wave has not joined. With keepRouting
// the wave is held and counted but its output is left alone. A wave added twice is counted twice
// and has to be removed twice.
bool OutputSubmix::AddWave(AbstractWave* wave, bool keepRouting) {
  if (wave == nullptr) return false;
  if (waveCount_ == 0 && mainVoice_ == nullptr) {
    if (!CreateVoices()) return false;
    InitVoiceState();
  }
  if (inputVoice_ == nullptr) return true;
  if (!keepRouting) {
    if (OutputWave* const output = AsOutputWave(wave)) output->SetCustomOutput(send_);
  }
  waves_.emplace_back(wave);
  ++waveCount_;
  return true;
}

bool OutputSubmix::RemoveWave(AbstractWave* wave, bool keepRouting) {
  if (inputVoice_ == nullptr || wave == nullptr) return false;
  if (!keepRouting) {
    if (OutputWave* const output = AsOutputWave(wave)) output->SetCustomOutput(nullptr);
  }
  const auto found = std::find(waves_.begin(), waves_.end(), wave);
  // A wave that never joined takes nobody's place in the count.
  if (found != waves_.end()) {
    waves_.erase(found);
    waveCount_ = std::max(waveCount_ - 1, 0);
  }
  wave->Stop();
  // The voices live only as long as some wave is counted; the next AddWave makes new ones.
  if (waveCount_ == 0) ReleaseVoices();
  return true;
}

void OutputSubmix::ReleaseVoices() {
  // The effect object itself is kept, so CreateVoices can set it up again on the next voices.
  if (!stereo3D_.IsNull()) stereo3D_->Remove();
  chain_.Clear();
  initialised_ = false;
  matrix_.clear();
  // Waves still attached would send into a voice that is about to go.
  for (const Ref<AbstractWave>& wave : waves_)
    if (OutputWave* const output = AsOutputWave(wave.Get())) output->SetCustomOutput(nullptr);
  // The input voice goes before the main one, because it sends into it.
  if (inputVoice_ != nullptr)
    Internal::GetSourceVoiceCache().ForgetOutputVoice(std::move(inputVoice_));
  if (mainVoice_ != nullptr)
    Internal::GetSourceVoiceCache().ForgetOutputVoice(std::move(mainVoice_));
  inputVoice_.reset();
  mainVoice_.reset();
  waves_.clear();
  waveCount_ = 0;
  send_ = nullptr;
}

// Reaches only the waves attached now; the value is not stored for those that join later.
void OutputSubmix::SetFrequency(float frequency) {
  for (const Ref<AbstractWave>& wave : waves_) wave->SetFrequency(frequency);
}

// Knows the one name stereo3d and gives it the handle 1, which the two methods below expect; other
// names give -1. A second call replaces the effect object.
int32_t OutputSubmix::AddEffect(const char* name) {
  if (system_ == nullptr || name == nullptr) return -1;
  if (std::strcmp(name, "stereo3d") != 0) return -1;
  stereo3D_ = new Stereo3DEffect(chain_);
  stereo3D_->Create();
  return 1;
}

int32_t OutputSubmix::SetEffectParameters(int32_t effect, const float* values) {
  // The count of ten goes along with the pointer, so values has to hold ten floats.
  if (effect == 1 && !stereo3D_.IsNull()) stereo3D_->SetParameters(values, 10);
  return 0;
}

bool OutputSubmix::EnableEffect(int32_t effect, bool on) {
  if (effect == 1 && !stereo3D_.IsNull()) stereo3D_->Enable(on);
  return false;
}

void OutputSubmix::SetFlags(bool set, uint32_t bits) {
  flags_ = set ? (flags_ | bits) : (flags_ & ~bits);
}

// InitVoiceState sets its own axes, so an orientation given before the first wave joins is lost.
// For stereo, the 3D path also replaces front.
void OutputSubmix::SetOrientation(const Vector3& top, const Vector3& front) {
  emitter_.top = top;
  emitter_.front = front;
}

void OutputSubmix::SetCone(float innerAngle, float outerAngle, float innerVolume,
                           float outerVolume) {
  cone_.innerAngle = std::clamp(innerAngle, 0.0f, kTwoPi);
  // The outer angle is raised to the inner one where it is smaller: inner 2 and outer 1 give 2 for
  // both.
  cone_.outerAngle = std::min(std::max(innerAngle, outerAngle), kTwoPi);
  cone_.innerVolume = std::clamp(innerVolume, 0.0f, 2.0f);
  cone_.outerVolume = std::clamp(outerVolume, 0.0f, 2.0f);
}

// Without a main voice the call does nothing, and the volume is not remembered for voices made
// later.
void OutputSubmix::SetVolume(float volume) {
  if (mainVoice_ != nullptr) mainVoice_->SetVolume(volume, OperationSet());
}

}  // namespace Sound
