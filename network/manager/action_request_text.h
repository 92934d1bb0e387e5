#pragma once
// How an entity action a player asks for travels in the text of the
// AskForPlayerAction request: "@" type ":" creator ":" id ":" the
// parameters in hexadecimal, e.g. "@59:2:1234:05000000". The leading "@"
// keeps these apart from the names of scripted actions, which the same
// request carries as they are.

#include <optional>
#include <string>
#include <string_view>

#include "network/manager/input_steppable.h"

// The longest text the server reads as an action request.
inline constexpr size_t kMaxActionRequestText = 64;

// Whether a client asks the server for actions of this type by request
// rather than in its input records: the actions an entity offers.
bool IsEntityRequestActionType(int32_t type);

std::string WriteActionRequestText(const InputAction& action);
// Whether the text is in the request form at all (begins with "@").
bool IsActionRequestText(std::string_view text);
// Null for a text that is not exactly of the form, longer than the limit,
// or whose numbers do not fit.
std::optional<InputAction> ReadActionRequestText(std::string_view text);
