#pragma once
// The menu text of an action: the type's configured format filled with the
// text parameters the action supplies.
//
// The format comes from the configuration (mods included), so it is never
// handed to printf: only "%s" (filled in order) and "%%" are understood,
// and anything else, a "%s" without a parameter, or a result that does not
// fit the 1,023 characters of the menu's buffer gives kActionTextError.

#include <span>

#include "core/strings/rstring.h"

inline constexpr const char* kActionTextError = "err, debug pls";
// What an action with more parameters than a text can take shows.
inline constexpr const char* kActionTextTooManyParams = "???";
inline constexpr size_t kActionTextBuffer = 1024;

RString FormatActionText(const char* format, std::span<const RString> params);
