#pragma once
// Opening a sound file as a wave stream: ".wav" files, ".ogg" Ogg Vorbis
// files and delta-packed files (any other extension). A false answer means
// the file's data is still loading: the caller asks again.

#include <string_view>

#include "banks/streams/file_buffer.h"
#include "core/ref_count.h"
#include "voice/streams/wave_stream.h"

// Done (true) or still loading (false). `stream` is null for a file that
// does not open or parse. A path of internet radio ("http://..." or
// "https://...") gives the radio system's stream of a station it already
// downloads (radio_wave_opener.h), else none; nothing is fetched here.
bool OpenWaveStream(std::string_view path, Ref<WaveStream>& stream, bool preloaded);

// The parsers, over a file's buffer; null on any parse failure. `path`
// names the file in the messages.
Ref<WaveStream> ParseWav(const Ref<IFileBuffer>& file, std::string_view path);
Ref<WaveStream> ParseWss(const Ref<IFileBuffer>& file);
// Null unless vorbisfile opens it.
Ref<WaveStream> ParseOgg(const Ref<IFileBuffer>& file);
