#include "tools/headless_client/headless_voice.h"

#include <algorithm>
#include <utility>

HeadlessVoice::~HeadlessVoice() { Stop(); }

bool HeadlessVoice::Start(Ref<NetChannel> channel, int32_t ownPlayerId) {
  if (!channel) return false;
  Stop();
  client_ = Ref<VoiceClient>(new VoiceClient(ownPlayerId, false));
  client_->SetReceiver(this);
  client_->SetChannel(std::move(channel));
  return true;
}

void HeadlessVoice::Stop() {
  if (!client_) return;
  client_->SetChannel({});
  client_->SetReceiver(nullptr);
  client_ = {};
}

bool HeadlessVoice::WaitFor(size_t count, const std::function<bool(const Heard&)>& match,
                            std::chrono::milliseconds timeout) const {
  std::unique_lock lock(lock_);
  return changed_.wait_for(lock, timeout, [&] {
    return static_cast<size_t>(std::count_if(heard_.begin(), heard_.end(), match)) >= count;
  });
}

std::vector<HeadlessVoice::Heard> HeadlessVoice::HeardSoFar() const {
  std::lock_guard guard(lock_);
  return heard_;
}

size_t HeadlessVoice::Count(const std::function<bool(const Heard&)>& match) const {
  std::lock_guard guard(lock_);
  return static_cast<size_t>(std::count_if(heard_.begin(), heard_.end(), match));
}

void HeadlessVoice::Record(Heard heard) {
  {
    std::lock_guard guard(lock_);
    heard_.push_back(std::move(heard));
  }
  changed_.notify_all();
}

void HeadlessVoice::OnCodecAnnounce(uint32_t speaker, std::span<const uint8_t> descriptor) {
  Record({Heard::Kind::kAnnouncement, speaker, {descriptor.begin(), descriptor.end()}});
}

void HeadlessVoice::OnLeave(uint32_t speaker) { Record({Heard::Kind::kLeave, speaker, {}}); }

void HeadlessVoice::OnVoicePacket(uint32_t endpoint, std::span<const uint8_t> packet) {
  Record({Heard::Kind::kPacket, endpoint, {packet.begin(), packet.end()}});
}
