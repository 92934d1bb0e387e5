/*
 * Keeps a playback buffer per speaker and one capture buffer on a shared callback loop, and
 * decides which voices each speaker is heard through. SetReplayerOutput and SetCapture create the
 * buffers, the SetPlayer and SetListener methods feed in positions and effects, and UpdatePlayback
 * turns these into scores, keeps the best and publishes an output list to each buffer.
 * buffersLock_ guards the map and the capture buffer, listenerLock_ the listener; most work is
 * done on references copied out under the lock. SetReplayerOutput, RestartReplayerOutput and
 * SetCapture return true on failure, while BuildCapture returns true on success.
 */
#include "voice/von_system_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "core/diagnostics.h"
#include "voice/codecs/codec_factory.h"
#include "voice/voice_distance_curve.h"

namespace {

// Scores below this get no output, even when they rank among the best.
constexpr float kAudible = 0.001f;
// Favours a voice that is already playing, so two speakers with nearly equal scores do not swap
// places at every update.
constexpr float kPlayingBonus = 0.25f;

// Takes the channel from VoiceChannelOfModeKind, not the raw mode kind. Channels without a case
// can still score through distance or the playing bonus.
float ChannelPriority(int32_t channel) {
  switch (channel) {
    case 1: return 0.6f;
    case 2:
    case 3:
    case 5:
    case 17: return 0.3f;
    case 4: return 0.7f;
    default: return 0.0f;
  }
}

float Curve(float distance) { return VoiceDistanceCurve(distance / kVoiceCurveDistance); }

// The stronger of the two effects wins; 1 means unhindered. Obstruction 0.5 gives 1 - 0.5 * 0.7 =
// 0.65, occlusion 0.8 gives 1 - 0.2 * 0.9 = 0.82, and the result is 0.65. At zero they bottom out
// at 0.3 and 0.1, so neither silences a voice alone.
float ObstructedGain(const PlayerVoice3D* voice) {
  if (voice == nullptr) return 1.0f;
  return std::min(1.0f - (1.0f - voice->Obstruction()) * 0.7f, 1.0f - (1.0f - voice->Occlusion()) * 0.9f);
}

Vector3 ToVector(const std::array<float, 3>& position) { return {position[0], position[1], position[2]}; }

}  // namespace

// Swaps 0 and 5 and passes other kinds through. Kind 5 thus becomes channel 0, which
// UpdatePlayback gives a zero score.
int32_t VoiceChannelOfModeKind(uint8_t kind) {
  if (kind == 0) return 5;
  if (kind == 5) return 0;
  return kind;
}

VoNSystemAudio::VoNSystemAudio(VoiceAudio& audio, VoNAudioClient& client, bool dedicatedServer,
                               const VoNTickSource& ticks)
    : audio_(audio), client_(client), dedicated_(dedicatedServer), loop_(ticks) {
  // The loop thread is the client's: the dedicated server never runs it.
  if (!dedicated_) loop_.Start();
}

VoNSystemAudio::~VoNSystemAudio() {
  // The buffers have to leave the loop before it stops, as Close unregisters them from it.
  ReleaseClientAudio();
  loop_.Stop();
}

void VoNSystemAudio::ReleaseClientAudio() {
  Ref<VoNCaptureBufferAudio> capture;
  std::map<int32_t, Ref<VoNSoundBufferAudio>> buffers;
  {
    platform::ScopedLock lock(buffersLock_);
    // Both members are emptied under the lock and closed after it, so lookups find nothing while
    // Close does its work. A second call has nothing left to close.
    capture = std::move(capture_);
    capture_ = nullptr;
    buffers.swap(buffers_);
  }
  if (capture) capture->Close();
  for (auto& [id, buffer] : buffers) buffer->Close();
}

bool VoNSystemAudio::SetReplayerOutput(int32_t speakerId, bool present) {
  if (!present) {
    Ref<VoNSoundBufferAudio> buffer;
    {
      platform::ScopedLock lock(buffersLock_);
      const auto found = buffers_.find(speakerId);
      if (found != buffers_.end()) {
        buffer = found->second;
        buffers_.erase(found);
      }
    }
    if (!buffer) {
      ErrF("VoNSystemAudio: Unknown replayer buffer (%d)!", speakerId);
      return true;
    }
    // The entry is already out of the map, so new lookups miss it, while callers that still hold a
    // reference keep a valid object.
    buffer->Close();
    return false;
  }
  if (dedicated_) {
    ErrF("VoNSystemAudio: cannot create replayer-object on dedicated server!");
    return true;
  }
  const Ref<VoNReplayer> replayer = client_.GetReplayer(speakerId);
  if (!replayer) return true;
  Ref<VoNSoundBufferAudio> buffer;
  {
    platform::ScopedLock lock(buffersLock_);
    if (buffers_.count(speakerId) != 0) {
      ErrF("VoNSystemAudio: Existing replayer buffer (%d)!", speakerId);
      return true;
    }
    // The buffer stores a plain reference to the replayer, so the replayer must outlive it. Until
    // Create below, the mapped buffer has no blocks and a Resume from elsewhere does nothing.
    buffer = new VoNSoundBufferAudio(loop_, *replayer, audio_);
    buffers_[speakerId] = buffer;
  }
  // Has to precede Create, which rounds its blocks to the decoder frame given here.
  buffer->SetFormat({DecoderBitsPerSample(), replayer->SampleRate(), 1,
                     static_cast<int32_t>(replayer->DecoderFrameSamples())});
  // Four blocks of 0.2 s: at 8000 Hz that is 4 * 1600 = 6400 samples, unless rounding to decoder
  // frames changes the block size.
  buffer->Create(4 * static_cast<uint32_t>(static_cast<float>(replayer->SampleRate()) * 0.2f));
  buffer->Attach();
  buffer->Resume();
  return false;
}

bool VoNSystemAudio::RestartReplayerOutput(int32_t speakerId, bool pause) {
  const Ref<VoNSoundBufferAudio> buffer = getSoundBuffer(speakerId);
  if (!buffer) return true;
  if (pause) {
    buffer->Pause();
  } else {
    buffer->Resume();
  }
  return false;
}

// The client keeps the recorder, so a later capture buffer reuses it. In that case its codec stays
// as it is and `quality` has no effect.
bool VoNSystemAudio::BuildCapture(int32_t quality) {
  Ref<VoNRecorder> recorder = client_.GetRecorder();
  if (!recorder) {
    VoNCodecInfo info;
    std::strncpy(info.name, "Speex", sizeof info.name - 1);
    info.family = kVoNFamilyVocoder;
    const SpeexSettings speex = SpeexSettingsForCodecQuality(quality);
    info.sampleRate = speex.sampleRate;
    const Ref<VoNCodec> encoder = CreateEncoder(info, EncoderBitsPerSample());
    if (!encoder) return false;
    recorder = new VoNRecorder(client_.RecorderLink(), client_.OwnPlayerId(), encoder, audio_.RecordThreshold());
    // The quality the server asked for replaces the system's.
    encoder->SetQuality(speex.quality);
    recorder->SendAnnouncement();
    client_.SetRecorder(recorder);
  }
  Ref<VoNCaptureBufferAudio> capture(new VoNCaptureBufferAudio(loop_, *recorder, audio_));
  capture->SetFormat({EncoderBitsPerSample(), recorder->SampleRate(), 1, 1});
  // Four parts of 0.125 s: 4 * 1000 = 4000 samples at 8000 Hz.
  capture->Create(4 * static_cast<uint32_t>(static_cast<float>(recorder->SampleRate()) * 0.125f));
  capture->Attach();
  // The buffer is stored last, so Capture() hands it out only once it has its format and is
  // attached.
  platform::ScopedLock lock(buffersLock_);
  capture_ = capture;
  return true;
}

// The first call builds the capture buffer even when `on` is false, and then pauses it. `quality`
// matters only for that build.
bool VoNSystemAudio::SetCapture(bool on, int32_t quality) {
  if (!Capture()) {
    if (dedicated_) {
      ErrF("VoNSystemAudio: cannot create capture-object on dedicated server!");
      return true;
    }
    if (!BuildCapture(quality)) return true;
  }
  const Ref<VoNCaptureBufferAudio> capture = Capture();
  if (on) {
    capture->Resume();
  } else {
    capture->Pause();
  }
  return false;
}

Ref<VoNCaptureBufferAudio> VoNSystemAudio::Capture() const {
  platform::ScopedLock lock(buffersLock_);
  return capture_;
}

Ref<VoNSoundBufferAudio> VoNSystemAudio::getSoundBuffer(int32_t speakerId) const {
  platform::ScopedLock lock(buffersLock_);
  const auto found = buffers_.find(speakerId);
  return found != buffers_.end() ? found->second : Ref<VoNSoundBufferAudio>();
}

// Returns a snapshot of references, so the caller can go through the buffers without holding the
// lock and none of them disappears meanwhile.
std::vector<Ref<VoNSoundBufferAudio>> VoNSystemAudio::Buffers() const {
  platform::ScopedLock lock(buffersLock_);
  std::vector<Ref<VoNSoundBufferAudio>> buffers;
  buffers.reserve(buffers_.size());
  for (const auto& [id, buffer] : buffers_) buffers.push_back(buffer);
  return buffers;
}

void VoNSystemAudio::SetPlayerPosition(int32_t speakerId, const Vector3& position, const Vector3& velocity) {
  if (const Ref<VoNSoundBufferAudio> buffer = getSoundBuffer(speakerId)) buffer->SetPosition(position, velocity);
}

void VoNSystemAudio::SetListenerPosition(const Vector3& position) {
  platform::ScopedLock lock(listenerLock_);
  listener_ = position;
  listenerSetMs_ = audio_.NowMs();
}

Vector3 VoNSystemAudio::Listener() const {
  platform::ScopedLock lock(listenerLock_);
  return listener_;
}

// The 3D and megaphone voices exist from the first SetPlayerPosition on; before that the values
// are dropped, not stored for later.
void VoNSystemAudio::SetPlayerObstruction(int32_t speakerId, float obstruction, float occlusion, float timeStep) {
  const Ref<VoNSoundBufferAudio> buffer = getSoundBuffer(speakerId);
  if (!buffer) return;
  if (const Ref<PlayerVoice3D> voice = buffer->Voice3D()) voice->SetObstruction(obstruction, occlusion, timeStep);
  if (const Ref<MegaphoneVoice> voice = buffer->Megaphone()) voice->SetObstruction(obstruction, occlusion, timeStep);
}

void VoNSystemAudio::SetPlayerLowPass(int32_t speakerId, bool on) {
  const Ref<VoNSoundBufferAudio> buffer = getSoundBuffer(speakerId);
  if (!buffer) return;
  if (const Ref<PlayerVoice3D> voice = buffer->Voice3D()) voice->SetLowPass(on);
}

void VoNSystemAudio::SetPlayerVoiceParams(int32_t speakerId, float first, float second) {
  const Ref<VoNSoundBufferAudio> buffer = getSoundBuffer(speakerId);
  if (!buffer) return;
  if (const Ref<PlayerVoice3D> voice = buffer->Voice3D()) voice->SetVoiceParams(first, second);
  if (const Ref<MegaphoneVoice> voice = buffer->Megaphone()) voice->SetVoiceParams(first, second);
}

// Reports what the head packet asks for, whereas GetPlayerOutputState reports where the buffer is
// routed. An unknown speaker gives 0, which is also a valid mode kind.
uint8_t VoNSystemAudio::GetPlayerVoiceMode(int32_t speakerId, bool& out2D, bool& out3D) const {
  out2D = false;
  out3D = false;
  const Ref<VoNSoundBufferAudio> buffer = getSoundBuffer(speakerId);
  if (!buffer) return 0;
  const VoNPacketMode mode = buffer->Replayer().HeadMode();
  out2D = mode.output2D;
  out3D = mode.output3D;
  return mode.kind;
}

void VoNSystemAudio::GetPlayerOutputState(int32_t speakerId, bool& out2D, bool& out3D) const {
  out2D = false;
  out3D = false;
  if (const Ref<VoNSoundBufferAudio> buffer = getSoundBuffer(speakerId)) buffer->GetOutputState(out2D, out3D);
}

// Appends to `speakers` without clearing it. Voice3D takes the buffer's outputsLock_ while
// buffersLock_ is held, so code holding outputsLock_ must not ask for buffersLock_.
void VoNSystemAudio::CollectSpeakersNear(std::vector<int32_t>& speakers, const Vector3& point, float distance) const {
  platform::ScopedLock lock(buffersLock_);
  for (const auto& [id, buffer] : buffers_) {
    const Ref<PlayerVoice3D> voice = buffer->Voice3D();
    if (!voice || voice->CalculatedAt() == 0) continue;
    if ((voice->Position() - point).SquaredSize() <= distance * distance) speakers.push_back(id);
  }
}

// Works in passes: gather candidate pairs of speaker and voice, sort them by score, mark the best
// as playing, set the signal loss of shared devices, then fill and publish the output lists.
// BeginOutputs and PublishOutputs have to enclose the AddOutput calls for each buffer.
void VoNSystemAudio::UpdatePlayback() {
  const uint32_t now = audio_.NowMs();
  Vector3 listener;
  {
    platform::ScopedLock lock(listenerLock_);
    // A listener not refreshed in time is moved to a fixed place. This overwrites the member, so
    // Listener() reports it too until the next SetListenerPosition.
    if (now - listenerSetMs_ > kListenerStaleMs) listener_ = {kStaleListener, kStaleListener, kStaleListener};
    listener = listener_;
  }
  const float gain = audio_.VoiceGain();
  const std::vector<Ref<VoNSoundBufferAudio>> buffers = Buffers();
  std::vector<VoNWorldDevices::Radio> radios;
  std::vector<VoNWorldDevices::Loudspeaker> loudspeakers;
  if (devices_ != nullptr) {
    radios = devices_->Radios();
    loudspeakers = devices_->Loudspeakers();
  }

  std::vector<Entry> entries;
  entries.reserve(kMaxEntries);
  // Drops candidates without a voice, such as the 3D one of a speaker not placed yet, and those
  // beyond kMaxEntries.
  const auto add = [&entries](Entry entry) {
    if (entry.voice && entries.size() < kMaxEntries) entries.push_back(std::move(entry));
  };
  for (const Ref<VoNSoundBufferAudio>& buffer : buffers) {
    VoNReplayer& replayer = buffer->Replayer();
    const int32_t speakerId = replayer.SpeakerId();
    const VoNPacketMode mode = replayer.HeadMode();
    const VoNModeData data = replayer.ModeData();
    const int32_t channel = VoiceChannelOfModeKind(mode.kind);
    buffer->BeginOutputs(listener);

    float fade = 1.0f;
    if (replayer.GetSpeakingLevel() > 0.0f) {
      buffer->SetLastActiveMs(now);
    } else {
      const auto silentFor = static_cast<float>(now - buffer->LastActiveMs());
      // Fades linearly after the last speech: halfway through kFadeMs the factor is 0.5, and from
      // kFadeMs on it is 0.
      fade = std::clamp(1.0f - silentFor / static_cast<float>(kFadeMs), 0.0f, 1.0f);
    }
    const float priority = channel == 0 ? 0.0f : ChannelPriority(channel);
    const Ref<PlayerVoice3D> voice3D = buffer->Voice3D();
    Ref<PlayerVoice3D> placed = voice3D;
    // On channel 4 the megaphone stands in for the 3D voice, with range and volume from the
    // packet's mode data. Obstruction is still read from the 3D voice.
    if (channel == 4 && buffer->Megaphone()) {
      const Ref<MegaphoneVoice> megaphone = buffer->Megaphone();
      megaphone->SetRange(data.range);
      megaphone->SetVolumeFactor(data.volume);
      placed = megaphone;
    }
    const float obstructed = ObstructedGain(voice3D.Get());

    float score2D = 0.0f;
    // Channels 2 and 3 are heard through radios and loudspeakers, so they get no 2D score. For
    // channel 1 at distance 4 with gain 1, a voice not yet playing scores 0.6 + 2 / 4 = 1.1; the
    // floor of 0.5 caps the distance part at 4.
    if (channel != 0 && mode.output2D && channel != 2 && channel != 3) {
      score2D = priority + (buffer->Voice2D()->IsPlaying() ? kPlayingBonus : 0.0f);
      if (voice3D) score2D += 2.0f / std::max((voice3D->Position() - listener).Size(), 0.5f);
      score2D *= gain;
    }
    float score3D = 0.0f;
    if (channel != 0 && placed && mode.output3D) {
      float base = priority + (placed->IsPlaying() ? kPlayingBonus : 0.0f);
      // Channels other than 4 and 5 count half: a playing voice on channel 1 has a base of (0.6 +
      // 0.25) * 0.5 = 0.425.
      if (channel != 4 && channel != 5) base *= 0.5f;
      // Channel 2 is measured from the position in the mode data, not from where the voice was
      // placed.
      const Vector3 point = channel == 2 ? ToVector(data.position) : placed->Position();
      score3D = (Curve((point - listener).Size()) * gain * obstructed + base) * gain;
    }
    score2D *= fade;
    score3D *= fade;
    // Keeps a speaker from being heard twice. With 0.4 for 2D and 0.7 for 3D, the 2D voice takes
    // 0.7 and the 3D one drops to 0.
    if (score2D > kAudible && score3D > kAudible) {
      score2D = std::max(score2D, score3D);
      score3D = 0.0f;
    }
    // Zero scores are added as well, so that the passes below also switch off voices that are no
    // longer wanted.
    add({buffer.Get(), speakerId, buffer->Voice2D(), score2D, false});
    add({buffer.Get(), speakerId, placed, score3D, false});

    const int32_t status = replayer.GetStatus();
    const bool silentNow = status == von_replay_status::kSilenceForEmptyQueue || status == von_replay_status::kSilentRun;
    // Rates a device by its own distance to the listener. The obstruction is the speaker's, and
    // neither channel priority nor fade enters.
    const auto routedScore = [&](const PlayerVoice3D& voice) {
      return (Curve((voice.Position() - listener).Size()) * obstructed * gain + (voice.IsPlaying() ? kPlayingBonus : 0.0f)) *
             gain;
    };
    if (channel == 2 && !silentNow) {
      for (const VoNWorldDevices::Radio& radio : radios) {
        // The frequency must match within 0.1: a radio at 45.05 receives 45.0, one at 45.2 does
        // not. The radio must also lie within voice range of the transmitted position.
        if (!radio.voice || std::fabs(radio.frequency - data.frequency) > 0.1f) continue;
        if ((ToVector(data.position) - radio.voice->Position()).SquaredSize() >= voiceRangeSquared_) continue;
        add({buffer.Get(), speakerId, radio.voice, routedScore(*radio.voice), true});
      }
    }
    if (channel == 3 && !silentNow) {
      for (const VoNWorldDevices::Loudspeaker& loudspeaker : loudspeakers) {
        if (!loudspeaker.voice || loudspeaker.id != data.loudspeakerId) continue;
        // Here the listener's distance decides, against the loudspeaker's own range, not the
        // speaker's distance to it.
        if ((listener - loudspeaker.voice->Position()).Size() > loudspeaker.range) continue;
        add({buffer.Get(), speakerId, loudspeaker.voice, routedScore(*loudspeaker.voice), true});
      }
    }
  }

  // Stable, so equal scores keep the order of the speaker ids from one update to the next.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.score > b.score; });
  const size_t count = std::min(entries.size(), kMaxPlayingOutputs);
  for (size_t i = 0; i < entries.size(); ++i) entries[i].voice->SetPlaying(i < count);

  // A radio or loudspeaker loses signal with its speakers' distance.
  std::set<PlayerVoice*> lossSet;
  for (size_t i = 0; i < count; ++i) {
    const Entry& routed = entries[i];
    // Several speakers can share one device voice, so the set lets it through once; the inner loop
    // then looks at its speakers together.
    if (!routed.routed || !lossSet.insert(routed.voice.Get()).second) continue;
    auto* const voice = static_cast<PlayerVoice3D*>(routed.voice.Get());
    float loss = 0.0f;
    for (size_t j = 0; j < count; ++j) {
      if (!entries[j].routed || entries[j].voice.Get() != routed.voice.Get()) continue;
      const Ref<PlayerVoice3D> speaker = entries[j].buffer->Voice3D();
      if (!speaker) continue;
      const float squared = (voice->Position() - speaker->Position()).SquaredSize();
      // The farthest speaker decides. With a squared range of 400 and a distance of 10, the value
      // is 100 / 400 = 0.25.
      loss = std::max(loss, squared / voiceRangeSquared_);
    }
    for (const VoNWorldDevices::Radio& radio : radios) {
      if (radio.voice.Get() == voice) radio.voice->SetSignalLoss(loss);
    }
    for (const VoNWorldDevices::Loudspeaker& loudspeaker : loudspeakers) {
      if (loudspeaker.voice.Get() == voice) loudspeaker.voice->SetVolumeFactor(loss);
    }
  }

  for (size_t i = 0; i < count; ++i) {
    if (entries[i].score < kAudible) {
      // Being among the first `count` is not enough: an inaudible voice takes no output, and its
      // playing mark is withdrawn.
      entries[i].voice->SetPlaying(false);
      continue;
    }
    entries[i].buffer->AddOutput(entries[i].voice);
  }
  // Buffers that received no output are published too. The empty list is what makes OnCallback
  // stop their source.
  for (const Ref<VoNSoundBufferAudio>& buffer : buffers) buffer->PublishOutputs();
  // Recorded after the marks are final, so the stored playing state includes the withdrawals
  // above.
  choices_.clear();
  for (const Entry& entry : entries)
    choices_.push_back({entry.speakerId, entry.voice.Get(), entry.score, entry.routed, entry.voice->IsPlaying()});
}
