#pragma once
// Texts that scripts hand to every player (marker names and labels, radio
// channel labels and call signs) are held to a length every client takes.

#include <cstddef>

#include "core/strings/rstring.h"

inline constexpr size_t kMaxBroadcastTextBytes = 1024;

// The text itself when it fits; else its longest prefix of at most
// `maxBytes` bytes that ends on a UTF-8 character boundary.
RString CutBroadcastText(const RString& text, size_t maxBytes = kMaxBroadcastTextBytes);
