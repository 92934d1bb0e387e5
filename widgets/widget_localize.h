#pragma once
// Text localisation of widget texts: "#identifier" references to the string
// table and "%1" ... "%9" placeholders for argument texts, expanded into the
// UTF-16 text a widget shows.
//
// Texts, arguments and table entries are outside input, so the expansion is
// bounded: an argument is never expanded inside its own expansion, nesting
// stops at 16 argument levels, text inserted by a replacement is not scanned
// again, and the result ends at 64 KiB.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zrn {

class StringTable;
class WideString;

inline constexpr size_t kLocalizeMaxUnits = (64u << 10) / sizeof(char16_t);
inline constexpr int kLocalizeMaxArgumentDepth = 16;

// Expands text with the arguments (UTF-8 texts) and the table (null: every
// identifier is missing). A missing identifier is logged once per
// occurrence and stays visible as "#identifier".
std::u16string Localize(std::string_view text, std::span<const std::string_view> arguments,
                        const StringTable* table);
// The same into the engine's wide string.
void Localize(WideString& out, std::string_view text, std::span<const std::string_view> arguments,
              const StringTable* table);

// A widget's text as UTF-8, for scripts and tag parsing.
std::string WidgetTextUtf8(std::u16string_view text);

}  // namespace zrn
