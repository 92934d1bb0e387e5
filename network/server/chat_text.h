#pragma once
// Texts that players send to each other: how long a chat line may be, and
// how a client's text is made safe for a log line.

#include <cstddef>
#include <string>
#include <string_view>

// kChatTextLimit, the characters a chat line may hold.
#include "network/manager/client_senders.h"

// The number of characters of a UTF-8 text (bytes that start no character
// are not counted).
size_t CharacterCount(std::string_view text);
// The text cut after `limit` characters, never inside one.
std::string CutToCharacters(std::string_view text, size_t limit);
// The text with control characters, line breaks and bytes that are no
// UTF-8 removed, so that it stays on one log line.
std::string LogLineText(std::string_view text);
