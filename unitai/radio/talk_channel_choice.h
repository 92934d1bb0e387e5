#pragma once
// The channel a unit's told sentence or task order goes out on. Face to
// face (no radio asked for, or the direct channel named) it is the
// speaker's own direct channel; a radio asked for, or the vehicle channel
// named, is the channel of the vehicle the speaker sits in. The global
// channel and the custom channels are the World's, which steps them: a
// sentence that names one the World does not carry (no World, or a custom
// channel not in use) goes on the direct channel instead, with a line.

#include <cstdint>

class AIBrain;
class RadioChannel;

// No channel named: only "radio or not" was asked for.
inline constexpr int32_t kTalkNoChannel = -1;

RadioChannel& ChooseTalkChannel(AIBrain& speaker, const AIBrain* receiver, bool forceRadio, int32_t channel);
