/*
 * Builds complete sound files as byte vectors in memory. WAV and delta-packed files are put
 * together by hand, low byte first, and sizes are written as the caller claims them, so a file can
 * contradict its own header. Ogg files go through the Vorbis encoder, whose packets libogg gathers
 * into pages that are appended to the result. SampleBytes and Samples convert between samples and
 * the byte form the hand-made files carry, and WriteFile puts a result on disk.
 */
#include "tests/voice/support/sound_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace voice_test {
namespace {

void Append32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// `id` must have at least four characters. `claimed` is written without comparing it to the body.
// No pad byte follows an odd body: a 5-byte chunk takes 13 bytes, so after the 12-byte RIFF header
// the next chunk starts at offset 25.
void AppendChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body, uint32_t claimed) {
  out.insert(out.end(), id, id + 4);
  Append32(out, claimed);
  out.insert(out.end(), body.begin(), body.end());
}

// The page points into memory of the ogg stream, so its bytes are copied before the next call on
// that stream.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    // Made unsigned before the shift: -2 becomes 0xFFFE and is stored as FE FF.
    const auto value = static_cast<uint16_t>(samples[i]);
    bytes[2 * i] = static_cast<uint8_t>(value);
    bytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
  }
  return bytes;
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes) {
  // An odd last byte is dropped: 5 bytes give 2 samples.
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
  return samples;
}

std::vector<uint8_t> WavFile(const std::vector<uint8_t>& data, const WaveFormat& format, const WavLayout& layout) {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  if (layout.chunkBeforeFormat) AppendChunk(out, "LIST", {1, 2, 3, 4, 5}, 5);
  WaveFormat written = format;
  // The layout's tag replaces the one in `format`, on a copy.
  written.formatTag = layout.formatTag;
  uint8_t record[WaveFormat::kRecordSize];
  written.Write(record);
  // A chunk size below the record's cuts off its tail; a larger one is filled up with zeros by the
  // resize.
  std::vector<uint8_t> formatBody(record, record + std::min<size_t>(layout.formatChunkSize, sizeof record));
  formatBody.resize(layout.formatChunkSize, 0);
  AppendChunk(out, "fmt ", formatBody, layout.formatChunkSize);
  if (layout.factChunk) AppendChunk(out, "fact", {0x10, 0, 0, 0, 9, 9}, 6);
  // Only the claim grows: 100 bytes of data with 50 extra are announced as 150, and 100 follow.
  AppendChunk(out, "data", data, static_cast<uint32_t>(data.size()) + layout.extraClaimedData);
  // Known only now, so the four zeros written at the start are replaced. It counts the bytes
  // really present after the first 8, without the extra claimed data.
  const auto riffSize = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(riffSize >> (8 * i));
  return out;
}

// The data is written as given; nothing is packed here. Without the header `deltaPack` is not
// used.
std::vector<uint8_t> WssFile(const std::vector<uint8_t>& data, const WaveFormat& format, int32_t deltaPack, bool header) {
  std::vector<uint8_t> out;
  if (header) {
    out = {'W', 'S', 'S', '0'};
    Append32(out, static_cast<uint32_t>(deltaPack));
  }
  uint8_t record[WaveFormat::kRecordSize];
  format.Write(record);
  out.insert(out.end(), record, record + sizeof record);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> OggFile(const std::vector<int16_t>& samples, int channels, long rate) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, 0.4f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1234);
  std::vector<uint8_t> out;
  ogg_packet headers[3];
  vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
  // The three header packets go in first, and the flush ends their page, since Vorbis audio has to
  // begin on a fresh page.
  for (ogg_packet& header : headers) ogg_stream_packetin(&stream, &header);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  // Must run after each vorbis_analysis_wrote to take out the blocks that are ready. The null
  // packet sends the result through the bitrate manager, which gives the packets back in the inner
  // loop.
  const auto drain = [&] {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) AppendPage(out, page);
      }
    }
  };
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  constexpr size_t kChunk = 1024;
  for (size_t start = 0; start < frames; start += kChunk) {
    // The last round is shorter: 4000 frames go in as three times 1024 and then 928.
    const size_t count = std::min(kChunk, frames - start);
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
      for (int c = 0; c < channels; ++c) {
        // Picks one channel out of the interleaved samples: in stereo, frame 3 of channel 1 is
        // sample 7.
        const size_t at = (start + i) * static_cast<size_t>(channels) + static_cast<size_t>(c);
        buffer[c][i] = static_cast<float>(samples[at]) / 32768.0f;
      }
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(count));
    drain();
  }
  // Writing zero samples tells the encoder that the input has ended. The drain and the flush after
  // it bring out the last blocks and a page that is not yet full.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
  // Cleared in reverse order of setup: the block uses the dsp state, which in turn uses `info`, so
  // `info` goes last.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode keeps Windows from turning a 0x0A byte into two bytes.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace voice_test
