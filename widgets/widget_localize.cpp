#include "widgets/widget_localize.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "src/system/engine_log.h"
#include "src/system/string_table.h"
#include "src/system/utf8.h"
#include "src/system/wide_string.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_xml.h"

namespace zrn {
namespace {

// Widens the leading blocks of 16 plain ASCII bytes (no zero, no high bit)
// that fit the room; answers the bytes taken.
size_t WidenPlainBlocks(const unsigned char* bytes, size_t left, char16_t* out, size_t room) {
  size_t taken = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  while (left - taken >= 16 && room - taken >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + taken));
    if (_mm_movemask_epi8(block) != 0 || _mm_movemask_epi8(_mm_cmpeq_epi8(block, zero)) != 0) {
      break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + taken), _mm_unpacklo_epi8(block, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + taken + 8), _mm_unpackhi_epi8(block, zero));
    taken += 16;
  }
#else
  (void)bytes;
  (void)left;
  (void)out;
  (void)room;
#endif
  return taken;
}

// A unit never takes less than a byte: the bytes' count bounds the units.
std::u16string Decode(std::string_view text) {
  std::u16string wide(std::min(text.size(), kLocalizeMaxUnits), u'\0');
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  size_t units = 0;
  while (left > 0 && units < wide.size()) {
    const size_t plain = WidenPlainBlocks(bytes, left, wide.data() + units, wide.size() - units);
    bytes += plain;
    left -= plain;
    units += plain;
    if (left == 0 || units == wide.size()) break;
    // Plain ASCII, most of every text, needs no decoding.
    if (*bytes != 0 && *bytes < 0x80) {
      wide[units++] = *bytes++;
      --left;
      continue;
    }
    char16_t unit = 0;
    const uint32_t taken = DecodeUtf8Unit(bytes, left, unit);
    if (taken == 0 || unit == 0) break;
    wide[units++] = unit;
    bytes += taken;
    left -= taken;
  }
  wide.resize(units);
  return wide;
}

bool IsIdentifierUnit(char16_t unit) {
  return unit == '-' || (unit >= '0' && unit <= '9') || unit == '@' ||
         (unit >= 'A' && unit <= 'Z') || unit == '_' || unit == '`' ||
         (unit >= 'a' && unit <= 'z') || unit >= 138;
}

// The placeholder's argument number (0 to 8) at position, or -1.
int Placeholder(std::u16string_view text, size_t at) {
  if (at + 1 >= text.size() || text[at] != '%') return -1;
  const char16_t digit = text[at + 1];
  return digit >= '1' && digit <= '9' ? digit - '1' : -1;
}

// A table text with every tag from '<' to the next "/>" removed; a '<'
// without such an ending is kept.
std::u16string_view StripTags(std::u16string_view text, std::u16string& scratch) {
  if (text.find(u'<') == std::u16string_view::npos) return text;
  scratch.clear();
  for (size_t at = 0; at < text.size();) {
    if (text[at] == '<') {
      const size_t end = text.find(u"/>", at + 1);
      if (end != std::u16string_view::npos) {
        at = end + 2;
        continue;
      }
    }
    scratch.push_back(text[at++]);
  }
  return scratch;
}

// Units scanned and produced over one whole expansion.
constexpr size_t kWorkBudget = 16 * kLocalizeMaxUnits;

class Expansion {
 public:
  Expansion(std::span<const std::string_view> arguments, const StringTable* table)
      : arguments_(arguments), table_(table), active_(arguments.size(), false) {}

  std::u16string Run(std::u16string_view text) {
    std::u16string out;
    // Every expansion is paid for by what it scans, so arguments that each
    // name the others many times cannot multiply the work without end.
    if (spent_ > kWorkBudget) return out;
    spent_ += text.size() + 1;
    FirstPass(text, out);
    if (!arguments_.empty()) SecondPass(out);
    return out;
  }

 private:
  void Append(std::u16string& out, std::u16string_view text) const {
    const size_t room = kLocalizeMaxUnits - std::min(out.size(), kLocalizeMaxUnits);
    out.append(text.substr(0, std::min(room, text.size())));
  }

  // The argument's own expansion; empty inside itself or too deep.
  std::u16string Argument(int index) {
    const auto at = static_cast<size_t>(index);
    if (active_[at] || depth_ >= kLocalizeMaxArgumentDepth) return {};
    active_[at] = true;
    ++depth_;
    std::u16string expanded = Run(Decode(arguments_[at]));
    spent_ += expanded.size();
    --depth_;
    active_[at] = false;
    return expanded;
  }

  void Reference(std::u16string_view identifier, std::u16string& out) {
    std::string key;
    key.reserve(identifier.size());
    for (const char16_t unit : identifier) key.push_back(static_cast<char>(unit & 0xFF));
    const char16_t* const found = table_ != nullptr ? table_->GetTextByKey(key) : nullptr;
    if (found == nullptr) {
      EngineLog(kLogError, kWidgetLogChannel, "Missing string ID = %s", key.c_str());
      Append(out, u"#");
      Append(out, identifier);
      return;
    }
    std::u16string scratch;
    Append(out, StripTags(found, scratch));
  }

  void FirstPass(std::u16string_view text, std::u16string& out) {
    for (size_t at = 0; at < text.size() && out.size() < kLocalizeMaxUnits;) {
      if (const int index = Placeholder(text, at);
          index >= 0 && static_cast<size_t>(index) < arguments_.size()) {
        Append(out, Argument(index));
        at += 2;
      } else if (text[at] == '#') {
        size_t end = at + 1;
        while (end < text.size() && IsIdentifierUnit(text[end])) ++end;
        if (end == at + 1) {
          Append(out, u"#");
        } else {
          Reference(text.substr(at + 1, end - at - 1), out);
        }
        at = end;
      } else {
        // The plain run up to the next character that may start something.
        size_t next = at + 1;
        while (next < text.size() && text[next] != '%' && text[next] != '#') ++next;
        Append(out, text.substr(at, next - at));
        at = next;
      }
    }
  }

  // Placeholders that table texts brought in; what a replacement inserts is
  // not scanned again.
  void SecondPass(std::u16string& out) {
    for (size_t at = 0; at < out.size();) {
      const int index = Placeholder(out, at);
      if (index < 0 || static_cast<size_t>(index) >= arguments_.size()) {
        ++at;
        continue;
      }
      const std::u16string expanded = Argument(index);
      const size_t room = kLocalizeMaxUnits - std::min(out.size() - 2, kLocalizeMaxUnits);
      const size_t kept = std::min(room, expanded.size());
      out.replace(at, 2, expanded, 0, kept);
      at += kept;
    }
  }

  std::span<const std::string_view> arguments_;
  const StringTable* table_;
  std::vector<bool> active_;
  int depth_ = 0;
  size_t spent_ = 0;
};

}  // namespace

std::u16string Localize(std::string_view text, std::span<const std::string_view> arguments,
                        const StringTable* table) {
  // Placeholders name at most nine arguments.
  const std::span<const std::string_view> used =
      arguments.first(std::min<size_t>(arguments.size(), 9));
  // Without a '%' or a '#' nothing is expanded: the text is only decoded.
  if (text.find('%') == std::string_view::npos && text.find('#') == std::string_view::npos) {
    return Decode(text);
  }
  return Expansion(used, table).Run(Decode(text));
}

void Localize(WideString& out, std::string_view text, std::span<const std::string_view> arguments,
              const StringTable* table) {
  const std::u16string expanded = Localize(text, arguments, table);
  out.Set(expanded.c_str(), static_cast<int>(expanded.size()));
}

void WidgetManager::Localize(WideString& out, const char* text, const char* const* arguments) {
  std::vector<std::string_view> given;
  for (const char* const* at = arguments; at != nullptr && *at != nullptr && given.size() < 9;
       ++at) {
    given.emplace_back(*at);
  }
  zrn::Localize(out, text != nullptr ? text : "", given, GetStringTable());
}

std::string WidgetTextUtf8(std::u16string_view text) {
  WideString wide;
  wide.Set(text.data(), static_cast<int>(text.size()));
  ShortString out;
  wide.ToUtf8(out);
  return {out.Chars(), out.Length()};
}

}  // namespace zrn
