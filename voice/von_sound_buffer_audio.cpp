/*
 * Plays one speaker's voice by moving blocks from a replayer through a ring to a source voice of
 * the device. On the voice loop, OnCallback reads the published output list, starts or stops the
 * source, frees what has played and then asks the replayer for more; Lock, SetOutputFlags and
 * Commit, in that order, put a block into the ring. The main thread fills the other list with
 * BeginOutputs and AddOutput, and PublishOutputs swaps the two. audio_.Lock() guards ring and
 * source, outputsLock_ the lists; methods ending in Locked expect the audio lock to be held
 * already.
 */
#include "voice/von_sound_buffer_audio.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/diagnostics.h"

VoNSoundBufferAudio::VoNSoundBufferAudio(VoNCallbackLoop& loop, VoNReplayer& replayer, VoiceAudio& audio)
    : VoNSoundBuffer(false), loop_(loop), replayer_(replayer), audio_(audio), voice2D_(new PlayerVoice2D(audio)) {
  callback_.periodMs = kCallbackPeriodMs;
  callback_.callback = [this](uint32_t) { OnCallback(); };
  countedUntilMs_ = audio_.NowMs();
}

VoNSoundBufferAudio::~VoNSoundBufferAudio() { Close(); }

// SetFormat has to come first, since a block holds whole decoder frames. With 1000 samples and
// 400-sample frames, a quarter is 250, raised to 400, and the ring gets (1000 + 399) / 400 = 3
// blocks. Zero samples give no blocks and false.
bool VoNSoundBufferAudio::Create(uint32_t samples) {
  platform::ScopedLock lock(audio_.Lock());
  const auto frame = static_cast<uint32_t>(std::max(format_.frameSamples, 1));
  // A quarter of the ring, raised to whole decoder frames.
  blockSamples_ = std::max<uint32_t>((samples / 4 + frame - 1) / frame * frame, frame);
  const uint32_t count = (samples + blockSamples_ - 1) / blockSamples_;
  blockFlags_.assign(count, 0);
  blockDurations_.assign(count, 0);
  ringSize_ = samples;
  writeBlock_ = 0;
  freeBlocks_ = count;
  source_.reset();
  submitted_ = 0;
  countedUntilMs_ = audio_.NowMs();
  SetStopped(true);
  return count > 0;
}

void VoNSoundBufferAudio::Pause() {
  {
    // If a source exists, this also frees the used blocks, so playback later resumes with an empty
    // ring instead of old speech.
    platform::ScopedLock lock(audio_.Lock());
    StopSourceLocked();
  }
  SetStopped(true);
  Suspend();
}

void VoNSoundBufferAudio::Resume() {
  // Before Create and after Close there are no blocks, and the buffer stays stopped.
  if (BlockCount() == 0) return;
  Unsuspend();
  SetStopped(false);
}

void VoNSoundBufferAudio::Close() {
  SetStopped(true);
  // Detach takes the audio lock itself and leaves the loop, so it runs before the lock is taken
  // here and the ring is emptied.
  Detach();
  platform::ScopedLock lock(audio_.Lock());
  StopSourceLocked();
  blockFlags_.clear();
  blockDurations_.clear();
  freeBlocks_ = 0;
}

// The position is ignored: samples go to a zeroed scratch block, and Commit copies them to the
// write block. The region points into scratch_, so the next Lock invalidates it.
VoNSampleRegion VoNSoundBufferAudio::Lock(uint32_t, uint32_t count) {
  scratch_.assign(size_t{count} * static_cast<size_t>(VoNSampleBytes(format_.bitsPerSample)), 0);
  VoNSampleRegion region;
  region.first = {scratch_.data(), count};
  return region;
}

void VoNSoundBufferAudio::SetOutputFlags(uint32_t flags) {
  platform::ScopedLock lock(audio_.Lock());
  // Replaces the whole flag word, including a kSubmitted left from the block's last use. It must
  // precede Commit, which reads these flags and then moves writeBlock_ on.
  if (writeBlock_ < blockFlags_.size()) blockFlags_[writeBlock_] = flags;
}

void VoNSoundBufferAudio::Commit(uint32_t count, const VoNSampleRegion& region) {
  platform::ScopedLock lock(audio_.Lock());
  const auto blocks = static_cast<uint32_t>(blockFlags_.size());
  if (blocks == 0) return;
  const uint32_t rate = format_.sampleRate > 0 ? static_cast<uint32_t>(format_.sampleRate) : 1;
  // Kept for the time when no source plays the block: 1600 samples at 8000 Hz last 200 ms. The
  // product is 64 bits wide because count * 1000 can exceed 32 bits.
  blockDurations_[writeBlock_] = static_cast<uint32_t>(uint64_t{count} * 1000 / rate);
  bool startNow = false;
  // Without a source there is no block memory; the samples are dropped, but the ring still
  // advances with the duration and flags.
  if (!blocks_.empty()) {
    std::vector<uint8_t>& block = blocks_[writeBlock_];
    const size_t bytes = std::min(size_t{count} * static_cast<size_t>(VoNSampleBytes(format_.bitsPerSample)),
                                  size_t{region.first.samples} * VoNSampleBytes(format_.bitsPerSample));
    block.assign(region.first.data, region.first.data + bytes);
    descs_[writeBlock_] = {0, block.data(), static_cast<uint32_t>(block.size())};
    if (source_) {
      // Taken before Submit, as the new block would itself make the queue non-empty.
      const bool idle = source_->QueuedBuffers() == 0 && source_->SamplesPlayed() == 0;
      // Silence is not queued on the source; it counts as played at once.
      const int32_t status = replayer_.GetStatus();
      if (status != von_replay_status::kSilentRun && status != von_replay_status::kSilenceForEmptyQueue)
        source_->Submit(block);
      // Silent blocks are counted here too. CountPlayedLocked takes submitted_ minus the queue
      // length as played, so a block that was never queued is freed through that difference.
      blockFlags_[writeBlock_] |= kSubmitted;
      ++submitted_;
      startNow = idle && (blockFlags_[writeBlock_] & (von_output::k2D | von_output::k3D)) != 0;
    }
  }
  writeBlock_ = (writeBlock_ + 1) % blocks;
  if (freeBlocks_ > 0) --freeBlocks_;
  if (startNow) source_->Start();
}

void VoNSoundBufferAudio::GetOutputState(bool& out2D, bool& out3D) const {
  out2D = false;
  out3D = false;
  // Without a source both results stay false, whatever the lists hold. HasSource has released the
  // audio lock before outputsLock_ is taken.
  if (!HasSource()) return;
  platform::ScopedLock lock(outputsLock_);
  for (const Ref<PlayerVoice>& voice : outputs_[building_]) {
    if (voice->Is2D()) {
      out2D = true;
    } else {
      out3D = true;
    }
  }
}

uint32_t VoNSoundBufferAudio::GetQueuedBuffers() const {
  platform::ScopedLock lock(audio_.Lock());
  return source_ ? source_->QueuedBuffers() : 0;
}

bool VoNSoundBufferAudio::IsPlaying() const {
  platform::ScopedLock lock(audio_.Lock());
  // Block memory exists from StartSourceLocked to StopSourceLocked, so this tells that a source is
  // set up, not that sound is heard.
  return !blocks_.empty();
}

void VoNSoundBufferAudio::Attach() {
  if (!registered_) registered_ = loop_.Add(callback_);
  if (IsStopped()) {
    platform::ScopedLock lock(audio_.Lock());
    StopSourceLocked();
  }
}

void VoNSoundBufferAudio::Detach() {
  {
    platform::ScopedLock lock(audio_.Lock());
    if (source_) {
      const uint32_t error = source_->Stop();
      if (error != 0) LstF("VoN: Error %x while stopping source %x", error, source_->Id());
    }
    // The source object stays, but the used blocks become free, so the ring is empty when the loop
    // entry is removed.
    if (!blocks_.empty()) ReleasePlayedLocked(BlockCount() - freeBlocks_);
  }
  if (registered_) loop_.Remove(callback_);
  registered_ = false;
  // Clearing this keeps a later Unsuspend from registering the buffer again; after Detach that
  // takes Attach.
  suspended_ = false;
}

void VoNSoundBufferAudio::Suspend() {
  if (!registered_) return;
  loop_.Remove(callback_);
  registered_ = false;
  suspended_ = true;
}

void VoNSoundBufferAudio::Unsuspend() {
  if (!suspended_) return;
  registered_ = loop_.Add(callback_);
  suspended_ = false;
}

void VoNSoundBufferAudio::SetPosition(const Vector3& position, const Vector3& velocity) {
  Ref<PlayerVoice3D> voice3D;
  Ref<MegaphoneVoice> megaphone;
  {
    platform::ScopedLock lock(outputsLock_);
    if (!voice3D_) voice3D_ = new PlayerVoice3D(audio_, position);
    if (!megaphone_) megaphone_ = new MegaphoneVoice(audio_, position);
    voice3D = voice3D_;
    megaphone = megaphone_;
  }
  // The local references keep both voices alive, so they can be moved after the lock is released.
  voice3D->Move(position, velocity);
  megaphone->Move(position, velocity);
}

Ref<PlayerVoice3D> VoNSoundBufferAudio::Voice3D() const {
  platform::ScopedLock lock(outputsLock_);
  return voice3D_;
}

Ref<MegaphoneVoice> VoNSoundBufferAudio::Megaphone() const {
  platform::ScopedLock lock(outputsLock_);
  return megaphone_;
}

Vector3 VoNSoundBufferAudio::Listener() const {
  platform::ScopedLock lock(outputsLock_);
  return listener_;
}

void VoNSoundBufferAudio::BeginOutputs(const Vector3& listener) {
  platform::ScopedLock lock(outputsLock_);
  // After a swap this list still holds the voices of an earlier frame, so it must be emptied
  // before AddOutput.
  outputs_[building_].clear();
  listener_ = listener;
}

void VoNSoundBufferAudio::AddOutput(const Ref<PlayerVoice>& voice) {
  platform::ScopedLock lock(outputsLock_);
  std::vector<Ref<PlayerVoice>>& list = outputs_[building_];
  for (const Ref<PlayerVoice>& present : list) {
    if (present.Get() == voice.Get()) return;
  }
  list.push_back(voice);
}

void VoNSoundBufferAudio::PublishOutputs() {
  platform::ScopedLock lock(outputsLock_);
  building_ = 1 - building_;
}

std::vector<Ref<PlayerVoice>> VoNSoundBufferAudio::PublishedOutputs() const {
  platform::ScopedLock lock(outputsLock_);
  return outputs_[1 - building_];
}

uint32_t VoNSoundBufferAudio::FreeBlocks() const {
  platform::ScopedLock lock(audio_.Lock());
  return freeBlocks_;
}

uint32_t VoNSoundBufferAudio::SubmittedBlocks() const {
  platform::ScopedLock lock(audio_.Lock());
  return submitted_;
}

bool VoNSoundBufferAudio::HasSource() const {
  platform::ScopedLock lock(audio_.Lock());
  return source_ != nullptr;
}

// Finds the oldest used block, which lies just past the free ones. With 4 blocks, writeBlock_ 1
// and 2 free, blocks 3 and 0 are in use and (1 + 2) % 4 gives 3. When all are free the result is
// writeBlock_ itself.
uint32_t VoNSoundBufferAudio::PlayingBlockLocked() const {
  const auto blocks = static_cast<uint32_t>(blockFlags_.size());
  return blocks == 0 ? 0 : (writeBlock_ + freeBlocks_) % blocks;
}

void VoNSoundBufferAudio::OnCallback() {
  const uint32_t now = audio_.NowMs();
  Ref<PlayerVoice3D> voice3D;
  Ref<MegaphoneVoice> megaphone;
  std::vector<VoiceSubmix*> routed;
  {
    platform::ScopedLock lock(outputsLock_);
    voice3D = voice3D_;
    megaphone = megaphone_;
    for (const Ref<PlayerVoice>& voice : outputs_[1 - building_]) {
      if (VoiceSubmix* const submix = voice->GetOutputVoice()) routed.push_back(submix);
    }
  }
  uint32_t playingFlags = 0;
  bool blocksKnown = false;
  {
    platform::ScopedLock lock(audio_.Lock());
    blocksKnown = !blockFlags_.empty();
    if (blocksKnown) playingFlags = blockFlags_[PlayingBlockLocked()];
  }
  if (blocksKnown) {
    if (voice3D) voice3D->Update(playingFlags);
    if (megaphone) megaphone->Update(playingFlags);
  }

  bool outputFailed = false;
  {
    platform::ScopedLock lock(audio_.Lock());
    if (!routed.empty()) {
      const bool hadBlocks = !blocks_.empty();
      StartSourceLocked();
      // A source without block memory means the allocation failed. The replayer is told further
      // down, once the lock is released.
      outputFailed = source_ && !hadBlocks && blocks_.empty();
      if (source_ && !source_->SetOutputVoices(routed)) LstF("SetOutputVoices has failed!");
    } else {
      StopSourceLocked();
    }
    CountPlayedLocked(now);
    if (!blocks_.empty()) {
      const uint32_t flags = blockFlags_[PlayingBlockLocked()];
      voice2D_->ApplyVolume(flags);
      if (voice3D) voice3D->ApplyVolume(flags);
      if (megaphone) megaphone->ApplyVolume(flags);
    }
  }
  if (outputFailed) {
    replayer_.SetOutputFailed();
    LstF("StartVoice: VoN sound buffer was not created!");
  }

  const uint32_t queued = GetQueuedBuffers();
  uint32_t position = 0;
  {
    platform::ScopedLock lock(audio_.Lock());
    // With no free block, the write block is still waiting to be played and must not be
    // overwritten.
    if (freeBlocks_ == 0) return;
    position = writeBlock_ * blockSamples_;
  }
  // Called without the audio lock, because SetOutputFlags and Commit take it. With an empty queue
  // the third argument is half a block, 800 for blocks of 1600, otherwise 0.
  replayer_.Fill(*this, position, queued > 0 ? 0 : blockSamples_ / 2, blockSamples_);
}

void VoNSoundBufferAudio::StartSourceLocked() {
  VoiceAudioDevice* const device = audio_.Device();
  if (blockFlags_.empty() || device == nullptr || source_) return;
  VoNSampleFormat format = format_;
  format.bitsPerSample = format_.bitsPerSample <= 8 ? 8 : 16;
  format.channels = 1;
  uint32_t error = 0;
  source_ = device->CreateSourceVoice(format, error);
  if (!source_) {
    LstF("startVoice: cannot create source, error %x", error);
    return;
  }
  submitted_ = 0;
  try {
    blocks_.assign(blockFlags_.size(), {});
    descs_.assign(blockFlags_.size(), {});
    for (std::vector<uint8_t>& block : blocks_)
      block.reserve(size_t{blockSamples_} * static_cast<size_t>(VoNSampleBytes(format_.bitsPerSample)));
  } catch (const std::bad_alloc&) {
    // The source is kept while both vectors are empty; OnCallback recognises the failure by that
    // combination.
    blocks_.clear();
    descs_.clear();
  }
}

void VoNSoundBufferAudio::StopSourceLocked() {
  if (!source_) return;
  source_->Stop();
  // Must come before the source is reset: ReleasePlayedLocked clears kSubmitted and lowers
  // submitted_ only while source_ is set.
  if (!blocks_.empty()) ReleasePlayedLocked(BlockCount() - freeBlocks_);
  source_->FlushBuffers();
  blocks_.clear();
  descs_.clear();
  // Counting by duration starts from now, so time spent with the source is not charged to later
  // blocks.
  countedUntilMs_ = audio_.NowMs();
  source_.reset();
  submitted_ = 0;
  // A rebuilt source starts from the volumes it is given next.
  voice2D_->ForgetAppliedVolume();
  if (voice3D_) voice3D_->ForgetAppliedVolume();
  if (megaphone_) megaphone_->ForgetAppliedVolume();
}

// Frees played blocks in one of two ways. With 3 submitted and 1 still queued, 2 have played;
// without block memory, elapsed time is set against the stored durations.
void VoNSoundBufferAudio::CountPlayedLocked(uint32_t now) {
  const uint32_t blocks = BlockCount();
  if (blocks == 0) return;
  const uint32_t used = blocks - freeBlocks_;
  if (!blocks_.empty()) {
    uint32_t played = used;
    if (source_) {
      const uint32_t queued = source_->QueuedBuffers();
      played = submitted_ > queued ? submitted_ - queued : 0;
      // Nothing submitted and nothing queued means the used blocks were committed before the
      // source existed. They hold no samples to play, so they are freed together.
      if (queued == 0 && played == 0) played = used;
    }
    ReleasePlayedLocked(std::min(played, used));
    return;
  }
  // Never started: the blocks play out by their duration.
  uint32_t elapsed = now - countedUntilMs_;
  uint32_t block = PlayingBlockLocked();
  while (freeBlocks_ < blocks && elapsed >= blockDurations_[block]) {
    elapsed -= blockDurations_[block];
    ++freeBlocks_;
    block = (block + 1) % blocks;
  }
  // Carries the unused part over. With 250 ms elapsed and several 200 ms blocks, one is freed and
  // 50 ms remain, so the next is due in 150 ms.
  countedUntilMs_ = now - elapsed;
}

void VoNSoundBufferAudio::ReleasePlayedLocked(uint32_t count) {
  const uint32_t blocks = BlockCount();
  // Read before freeBlocks_ changes, since the oldest block is derived from it. The modulo below
  // needs a non-empty ring whenever count is above zero.
  uint32_t block = PlayingBlockLocked();
  for (uint32_t i = 0; i < count; ++i) {
    if ((blockFlags_[block] & kSubmitted) != 0 && source_) {
      if (block < blocks_.size()) blocks_[block].clear();
      if (submitted_ > 0) --submitted_;
      blockFlags_[block] &= ~kSubmitted;
    }
    block = (block + 1) % blocks;
  }
  freeBlocks_ = std::min(freeBlocks_ + count, blocks);
}
