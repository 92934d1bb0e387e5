/*
 * Keeps a map from speaker to replayer under one mutex: announcements add entries, voice packets
 * look them up and leaving removes them. A replayer reference is copied out under the lock, so the
 * replayer outlives its removal from the map for as long as it is in use. The output functions are
 * also copied and then called with the lock released, so they can call Get or Speakers without
 * deadlock.
 */
#include "voice/von_client_replayers.h"

#include <cstring>
#include <utility>

#include "voice/codecs/codec_factory.h"
#include "voice/von_packet_layout.h"

VoNClientReplayers::VoNClientReplayers(int32_t decoderBitsPerSample)
    : decoderBitsPerSample_(decoderBitsPerSample) {}

void VoNClientReplayers::SetOutputs(Outputs outputs) {
  std::lock_guard lock(lock_);
  outputs_ = std::move(outputs);
}

void VoNClientReplayers::OnCodecAnnounce(uint32_t speaker, std::span<const uint8_t> descriptor) {
  Ref<VoNReplayer> resumed;
  Outputs outputs;
  {
    std::lock_guard lock(lock_);
    outputs = outputs_;
    const auto found = replayers_.find(speaker);
    if (found != replayers_.end()) {
      // A speaker announcing again keeps its replayer, whatever it announces.
      resumed = found->second;
    } else {
      // With the map full, or with no decoder made, it returns before any output is told.
      if (replayers_.size() >= kMaxReplayers) return;
      const Ref<VoNCodec> decoder = CreateDecoder(descriptor.size(), descriptor.data(), decoderBitsPerSample_);
      if (!decoder) return;
      // Stored before setOutput is called, so that the output can already find the replayer
      // through Get.
      replayers_[speaker] = new VoNReplayer(static_cast<int32_t>(speaker), decoder);
    }
  }
  if (resumed) {
    resumed->SetPaused(false);
    if (outputs.restartOutput) outputs.restartOutput(static_cast<int32_t>(speaker), false);
  } else if (outputs.setOutput) {
    outputs.setOutput(static_cast<int32_t>(speaker), true);
  }
}

void VoNClientReplayers::OnLeave(uint32_t speaker) {
  Outputs outputs;
  {
    std::lock_guard lock(lock_);
    // A speaker without a replayer causes no output call.
    if (replayers_.find(speaker) == replayers_.end()) return;
    outputs = outputs_;
  }
  // The output goes first: it reads the replayer until it is closed.
  if (outputs.setOutput) outputs.setOutput(static_cast<int32_t>(speaker), false);
  std::lock_guard lock(lock_);
  // Drops only the map's reference; erasing by key does nothing if the entry has gone since the
  // first lock.
  replayers_.erase(speaker);
}

void VoNClientReplayers::OnVoicePacket(uint32_t, std::span<const uint8_t> packet) {
  if (packet.size() >= von_packet::kHeaderBytes) {
    uint32_t speaker = 0;
    // The speaker comes from the packet, not from the endpoint argument, and is copied because its
    // bytes need not be aligned.
    std::memcpy(&speaker, packet.data() + von_packet::kSpeakerOffset, sizeof speaker);
    const Ref<VoNReplayer> replayer = Get(static_cast<int32_t>(speaker));
    if (replayer && replayer->AddPacket(packet)) return;
  }
  std::lock_guard lock(lock_);
  // Packets shorter than the header are counted here too.
  ++dropped_;
}

Ref<VoNReplayer> VoNClientReplayers::Get(int32_t speaker) const {
  std::lock_guard lock(lock_);
  // Speakers above 2147483647 travel as negative numbers, and this cast brings back the same key.
  const auto found = replayers_.find(static_cast<uint32_t>(speaker));
  return found != replayers_.end() ? found->second : Ref<VoNReplayer>();
}

std::vector<int32_t> VoNClientReplayers::Speakers() const {
  std::lock_guard lock(lock_);
  std::vector<int32_t> speakers;
  for (const auto& [speaker, replayer] : replayers_) speakers.push_back(static_cast<int32_t>(speaker));
  return speakers;
}

uint64_t VoNClientReplayers::DroppedPackets() const {
  std::lock_guard lock(lock_);
  return dropped_;
}
