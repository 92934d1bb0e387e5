/*
 * Encodes flat-colour pictures with libtheora and, on request, a sine tone with libvorbis into one
 * Ogg byte vector in memory. The two logical streams use serial numbers 1 and 2 and share that
 * vector. Encoders hand packets to a stream state, and WritePages turns these into pages at the
 * end of the output. The order matters: each stream's first header page, then the remaining
 * headers, then the video data, and last the audio data, which is not interleaved with the
 * pictures.
 */
#include "tests/textures/support/ogg_video_writer.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace vorn::test {

namespace {

// With flush set, packets that do not fill a page are written too. Without it, libogg holds them
// back until enough data has gathered.
void WritePages(ogg_stream_state& stream, std::vector<uint8_t>& out, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }
}

}  // namespace

std::vector<uint8_t> EncodeVideo(const std::vector<VideoFrame>& frames, int fps,
                                 double audioSeconds, int rate) {
  std::vector<uint8_t> out;
  th_info info;
  th_info_init(&info);
  info.frame_width = info.pic_width = kVideoSide;
  info.frame_height = info.pic_height = kVideoSide;
  info.fps_numerator = static_cast<ogg_uint32_t>(fps);
  info.fps_denominator = 1;
  info.pixel_fmt = TH_PF_420;
  info.quality = 48;
  th_enc_ctx* encoder = th_encode_alloc(&info);
  th_comment comment;
  th_comment_init(&comment);
  ogg_stream_state video;
  ogg_stream_init(&video, 1);
  ogg_packet packet;
  bool first = true;
  while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
    ogg_stream_packetin(&video, &packet);
    // Ogg wants the first header packet alone on the stream's opening page, so it is flushed
    // before the second is added.
    if (first) WritePages(video, out, true);
    first = false;
  }
  ogg_stream_state audio;
  vorbis_info vorbisInfo;
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_comment vorbisComment;
  // The audio states are initialised only under this flag, so each later use and clear must test
  // it too.
  const bool withAudio = audioSeconds > 0.0;
  if (withAudio) {
    ogg_stream_init(&audio, 2);
    vorbis_info_init(&vorbisInfo);
    vorbis_encode_init_vbr(&vorbisInfo, 1, rate, 0.3f);
    vorbis_comment_init(&vorbisComment);
    vorbis_analysis_init(&dsp, &vorbisInfo);
    vorbis_block_init(&dsp, &block);
    ogg_packet h1, h2, h3;
    vorbis_analysis_headerout(&dsp, &vorbisComment, &h1, &h2, &h3);
    ogg_stream_packetin(&audio, &h1);
    WritePages(audio, out, true);
    ogg_stream_packetin(&audio, &h2);
    ogg_stream_packetin(&audio, &h3);
  }
  // The remaining headers wait until both opening pages are out, since Ogg requires all opening
  // pages before other pages.
  WritePages(video, out, true);
  if (withAudio) WritePages(audio, out, true);

  std::vector<uint8_t> planes[3];
  for (size_t i = 0; i < frames.size(); ++i) {
    const VideoFrame& frame = frames[i];
    planes[0].assign(kVideoSide * kVideoSide, frame.y);
    planes[1].assign(kVideoSide * kVideoSide / 4, frame.cb);
    planes[2].assign(kVideoSide * kVideoSide / 4, frame.cr);
    th_ycbcr_buffer buffer;
    for (int p = 0; p < 3; ++p) {
      const int side = p == 0 ? kVideoSide : kVideoSide / 2;
      buffer[p].width = side;
      buffer[p].height = side;
      buffer[p].stride = side;
      buffer[p].data = planes[p].data();
    }
    // The count applies to the next submitted picture, so it is set first. With 2 duplicates the
    // picture yields three packets.
    int duplicates = frame.duplicates;
    if (duplicates > 0)
      th_encode_ctl(encoder, TH_ENCCTL_SET_DUP_COUNT, &duplicates, sizeof duplicates);
    th_encode_ycbcr_in(encoder, buffer);
    // The flag 1 on the final picture lets the encoder mark its last packet as the end of the
    // stream.
    while (th_encode_packetout(encoder, i + 1 == frames.size() ? 1 : 0, &packet) > 0)
      ogg_stream_packetin(&video, &packet);
  }
  WritePages(video, out, true);
  if (withAudio) {
    // The fraction is cut off: 0.5 s at 8000 gives 4000 samples, fed as three runs of 1024 and one
    // of 928.
    const int total = static_cast<int>(audioSeconds * rate);
    for (int done = 0; done < total;) {
      const int run = std::min(1024, total - done);
      float** in = vorbis_analysis_buffer(&dsp, run);
      for (int i = 0; i < run; ++i)
        in[0][i] = 0.5f * std::sin(0.05f * static_cast<float>(done + i));
      vorbis_analysis_wrote(&dsp, run);
      done += run;
      while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) ogg_stream_packetin(&audio, &packet);
      }
    }
    // Writing zero samples tells Vorbis the input has ended, so the loop below drains what it
    // still buffers.
    vorbis_analysis_wrote(&dsp, 0);
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) ogg_stream_packetin(&audio, &packet);
    }
    WritePages(audio, out, true);
    ogg_stream_clear(&audio);
    // The block and analysis state refer to vorbisInfo, so it is cleared last.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&vorbisComment);
    vorbis_info_clear(&vorbisInfo);
  }
  ogg_stream_clear(&video);
  th_comment_clear(&comment);
  th_info_clear(&info);
  th_encode_free(encoder);
  return out;
}

}  // namespace vorn::test
