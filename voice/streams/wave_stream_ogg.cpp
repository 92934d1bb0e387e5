/*
 * Decodes an Ogg file on demand. vorbisfile pulls compressed bytes through callbacks that keep
 * their own position in the input, while position_ tracks the decoded byte the decoder will
 * deliver next. GetData and RequestData both move the decoder through MoveTo, so a request changes
 * state that the next read relies on. A file that did not open has no data, and requests for it
 * are answered as ready.
 */
#include "voice/streams/wave_stream_ogg.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/profiler/profiler.h"

namespace {

size_t ReadInput(void* out, size_t size, size_t count, void* source) {
  auto* input = static_cast<OggFileInput*>(source);
  const uint64_t fileSize = input->file->GetSize();
  if (size == 0 || input->position >= fileSize) return 0;
  const uint64_t wanted = std::min<uint64_t>(uint64_t{size} * count, fileSize - input->position);
  const uint64_t got = input->file->Read(out, input->position, wanted);
  input->position += got;
  return static_cast<size_t>(got);
}

// Clamps to the file instead of failing: in a 1000-byte file at position 900, moving on by 200
// ends at 1000. The distance is compared before it is added, so a huge offset cannot overflow.
int SeekInput(void* source, ogg_int64_t offset, int origin) {
  auto* input = static_cast<OggFileInput*>(source);
  const auto fileSize = static_cast<int64_t>(input->file->GetSize());
  int64_t base = 0;
  if (origin == SEEK_CUR) {
    base = static_cast<int64_t>(input->position);
  } else if (origin == SEEK_END) {
    base = fileSize;
  } else if (origin != SEEK_SET) {
    return 0;
  }
  // Within the file whatever was asked.
  const int64_t target = offset > fileSize - base ? fileSize : base + offset;
  input->position = static_cast<uint64_t>(std::clamp<int64_t>(target, 0, fileSize));
  return 0;
}

// Nothing to close: the Ref in the input releases the file.
int CloseInput(void*) { return 0; }

long TellInput(void* source) { return static_cast<long>(static_cast<OggFileInput*>(source)->position); }

}  // namespace

WaveFormat OggDefaultFormat() {
  WaveFormat format = WaveFormat::Pcm16(1, 22000);
  return format;
}

WaveFormat OggDecoderFormat(OggVorbis_File& file) {
  const vorbis_info* info = ov_info(&file, -1);
  if (info == nullptr || info->channels <= 0 || info->rate <= 0) return OggDefaultFormat();
  // The two limits keep the byte rate within 31 bits: 255 channels of 2 bytes at 4194303 Hz are
  // 2139094530 bytes a second.
  return WaveFormat::Pcm16(static_cast<uint16_t>(std::min(info->channels, 255)),
                           static_cast<uint32_t>(std::min<long>(info->rate, 0x7FFFFFFF / 512)));
}

WaveStreamOGG::WaveStreamOGG(Ref<IFileBuffer> file) : decoder_(std::make_unique<OggVorbis_File>()) {
  const ProfilerScope scope("oggOP", "WaveStreamOGG::WaveStreamOGG");
  // Set before the open, which already reads through the callbacks. vorbisfile keeps the address
  // of input_, so the object must stay where it is.
  input_.file = std::move(file);
  const ov_callbacks callbacks = {&ReadInput, &SeekInput, &CloseInput, &TellInput};
  open_ = ov_open_callbacks(&input_, decoder_.get(), nullptr, 0, callbacks) == 0;
  format_ = open_ ? OggDecoderFormat(*decoder_) : OggDefaultFormat();
}

WaveStreamOGG::~WaveStreamOGG() {
  if (open_) ov_clear(decoder_.get());
}

int32_t WaveStreamOGG::GetDataSize() const {
  if (!open_) return 0;
  const ogg_int64_t samples = ov_pcm_total(decoder_.get(), -1);
  if (samples <= 0) return 0;
  // The frame count is capped before the multiplication, so the 64-bit product cannot overflow;
  // the result is then capped to the return type.
  const int64_t bytes = std::min<int64_t>(samples, std::numeric_limits<int32_t>::max()) * BytesPerFrame();
  return static_cast<int32_t>(std::min<int64_t>(bytes, std::numeric_limits<int32_t>::max()));
}

WaveFormat WaveStreamOGG::GetFormat() const {
  const ProfilerScope scope("oggGF", "WaveStreamOGG::GetFormat");
  return format_;
}

void WaveStreamOGG::MoveTo(int32_t offset) {
  // Reads that follow one another skip the seek, which is costly in a compressed file.
  if (offset == position_) return;
  // The offset counts bytes and the seek counts frames: at 4 bytes a frame, 4096 becomes frame
  // 1024.
  ov_pcm_seek(decoder_.get(), offset / BytesPerFrame());
  position_ = offset;
}

int32_t WaveStreamOGG::GetData(void* buffer, int32_t offset, int32_t length) {
  const ProfilerScope scope("oggGD", "WaveStreamOGG::GetData");
  if (!open_ || length <= 0 || offset < 0) return 0;
  MoveTo(offset);
  auto* out = static_cast<char*>(buffer);
  int32_t done = 0;
  while (done < length) {
    const long got = ov_read(decoder_.get(), out + done, length - done, 0, 2, 1, &section_);
    if (got <= 0) break;
    done += static_cast<int32_t>(got);
  }
  // Advances by what was really decoded, so a read that continues from here needs no seek.
  position_ += done;
  return done;
}

bool WaveStreamOGG::RequestData(int32_t priority, int32_t offset, int32_t length) {
  if (!open_) return true;
  // Moved first, so that input_.position below is where the decoder will go on reading.
  if (offset >= 0) MoveTo(offset);
  const uint64_t fileSize = input_.file->GetSize();
  const uint64_t position = input_.position;
  if (position >= fileSize) return true;
  // Estimates the compressed bytes as a quarter of the decoded length.
  const uint64_t ahead = static_cast<uint64_t>(std::max(length / 4, 1));
  // Rounds to a 32768 boundary at least 16384 bytes beyond the estimate. From position 10000, a
  // length of 8000 needs about 2000 bytes and loads up to 32768; the file's end limits it.
  const uint64_t end = std::min<uint64_t>((position + ahead + 49151) / 32768 * 32768, fileSize);
  if (end <= position) return true;
  return input_.file->PreloadBuffer(request_, nullptr, nullptr, priority, position, end - position);
}

// Counts frames, not bytes, and uses one limit for both kinds of question: at 22000 Hz a sound is
// long from about 3 seconds.
bool WaveStreamOGG::IsLong(bool) const { return GetDataSize() / std::max(BytesPerFrame(), 1) > 65536; }
