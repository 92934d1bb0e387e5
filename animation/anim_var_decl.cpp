/*
 * Turns a tokenized declaration line into an AnimVarDecl and back into text. Parse picks the
 * layout by the kind's name, stores numbers in place and names, notes and text defaults as ids
 * interned in the AnimCore; Write looks those ids up again, so it needs the core that Parse used.
 */
#include "animation/anim_var_decl.h"

#include <cstdint>
#include <cstdlib>

#include "animation/anim_core.h"
#include "animation/anim_text_writer.h"

namespace zrn {
namespace anim_var_decl {

// In the order of AnimValueKind's values 0 to 3, which index this table in both directions.
constexpr const char* kKindNames[] = {"int", "float", "string", "bool"};

bool SameNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(*a) != lower(*b)) return false;
  }
  // Equal when both texts end together: "int" against "integer" compares the zero byte with 'e'
  // and fails.
  return *a == *b;
}

// atol's value with its overflow clamped.
int32_t ParseLong(const char* text) {
  // Where long has 64 bits, strtol can answer values that an int32_t cannot hold. Text without a
  // leading number gives 0.
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace anim_var_decl

AnimValueKind AnimValueKindFromName(const char* name) {
  if (name == nullptr) return AnimValueKind::kUnknown;
  for (int32_t kind = 0; kind < 4; ++kind)
    if (anim_var_decl::SameNoCase(name, anim_var_decl::kKindNames[kind])) return static_cast<AnimValueKind>(kind);
  return AnimValueKind::kUnknown;
}

const char* AnimValueKindName(AnimValueKind kind) {
  const auto index = static_cast<int32_t>(kind);
  return index >= 0 && index < 4 ? anim_var_decl::kKindNames[index] : "";
}

bool AnimVarDecl::Parse(const std::vector<const char*>& entries, AnimCore& core) {
  if (entries.size() < 3) return false;
  const AnimValueKind parsedKind = AnimValueKindFromName(entries[2]);
  switch (parsedKind) {
    case AnimValueKind::kInt:
      // Seven entries: the key, name, kind, three values and the note. Each case checks its count
      // before it writes a member, so a refused line leaves the declaration as it was.
      if (entries.size() != 7) return false;
      for (int i = 0; i < 3; ++i) values[i] = anim_var_decl::ParseLong(entries[3 + i]);
      noteId = core.InternName(entries[6]);
      break;
    case AnimValueKind::kFloat:
      if (entries.size() != 7) return false;
      for (int i = 0; i < 3; ++i) SetFloatValue(i, static_cast<float>(std::atof(entries[3 + i])));
      noteId = core.InternName(entries[6]);
      break;
    case AnimValueKind::kString:
      if (entries.size() != 5) return false;
      values[0] = core.InternName(entries[3]);
      values[1] = values[2] = -1;
      noteId = core.InternName(entries[4]);
      break;
    case AnimValueKind::kBool:
      if (entries.size() != 5) return false;
      values[0] = anim_var_decl::ParseLong(entries[3]) != 0 ? 1 : 0;
      values[1] = values[2] = 0;
      noteId = core.InternName(entries[4]);
      break;
    default:
      return false;
  }
  kind = parsedKind;
  nameId = core.InternName(entries[1]);
  return true;
}

void AnimVarDecl::Write(AnimTextWriter& writer, const AnimCore& core) const {
  const auto text = [&core](int32_t id) {
    const char* const found = core.NameText(id);
    // An id without text is written as an empty word or empty quotes.
    return found != nullptr ? found : "";
  };
  writer.WriteWord(text(nameId));
  writer.WriteWord(AnimValueKindName(kind));
  switch (kind) {
    case AnimValueKind::kInt:
      for (int i = 0; i < 3; ++i) writer.WriteInt(values[i]);
      break;
    case AnimValueKind::kFloat:
      for (int i = 0; i < 3; ++i) writer.WriteFloat(FloatValue(i), 7);
      break;
    case AnimValueKind::kString:
      writer.WriteQuoted(text(values[0]));
      break;
    case AnimValueKind::kBool:
      writer.WriteInt(values[0] != 0 ? 1 : 0);
      break;
    default:
      break;
  }
  writer.WriteQuoted(text(noteId));
}

}  // namespace zrn
