#pragma once
// How long a sound file plays, read from its header: the decoded data's
// size over the bytes its format plays a second.

#include <string_view>

#include "voice/streams/wave_stream.h"

// Seconds of the stream at its own rate; 0 for a format that plays no
// bytes a second.
float WaveStreamSeconds(const WaveStream& stream);
// Seconds of the sound file at the path (a bank entry or a file on disk);
// 0 for a file that does not open or parse. The header is read at once.
float SoundFileSeconds(std::string_view path);
