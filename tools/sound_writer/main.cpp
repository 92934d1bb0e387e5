// sound_writer <lip file> <out.wav>: writes the voice that matches a ".lip"
// file, for the sample data.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/sound_writer/sound_writer.h"

// Parses the whole text before any sound is made, and opens the output only once the WAV bytes are
// complete, so bad input leaves an existing file alone. Exit code 2 means wrong arguments, 1 a
// failed step.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sound_writer <lip file> <out.wav>\n");
    return 2;
  }
  std::ifstream lip(argv[1], std::ios::binary);
  if (!lip) {
    std::fprintf(stderr, "sound_writer: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(lip)), std::istreambuf_iterator<char>());
  std::vector<sound_writer::LipFrame> frames;
  std::string error;
  if (!sound_writer::ReadLipFrames(text, frames, error)) {
    std::fprintf(stderr, "sound_writer: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // Text without a single frame line still parses successfully, so it has to be caught here.
  if (frames.empty()) {
    std::fprintf(stderr, "sound_writer: %s has no frames\n", argv[1]);
    return 1;
  }
  constexpr uint32_t kRate = 22050;
  const std::vector<uint8_t> wav = sound_writer::WavFile(sound_writer::VoiceForFrames(frames, kRate), kRate);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  // A failed open also leaves the stream failed, so this test reports it too.
  if (!out) {
    std::fprintf(stderr, "sound_writer: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
