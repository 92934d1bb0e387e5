/*
 * Builds a text listing of the interpreter's types and commands, filtered by a mask. The mask is
 * first parsed into a set of flags and texts, then one collector per kind walks its table, formats
 * each entry and appends those that match. A mask that fails to parse stops the work before any
 * collector runs.
 */
#include "exprscript/support_info.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/strings/c_string.h"
#include "exprscript/game_state.h"

namespace {

// Lines are formatted into a buffer of this size and cut to fit it.
constexpr size_t kLineBufferSize = 512;

// What a mask selects.
struct SupportMask {
  // These four choose which collectors run; the fields below narrow what a running collector
  // lists.
  bool types = true;
  bool binary = true;
  bool unary = true;
  bool nular = true;
  // The empty mask: every line of every kind.
  bool everything = true;
  // The mask ends with '*': `text` is a command key (between ':' and '*').
  // Otherwise `text` is a whole line without its two-character prefix.
  bool namesCommand = false;
  std::string text;
  // Types are listed only when their localized-name key equals this.
  bool filterTypes = false;
  std::string typeKey;
};

bool ParseMask(const char* mask, SupportMask& parsed) {
  const size_t length = std::strlen(mask);
  if (length == 0) return true;
  // The minimum length guarantees that the third character, read further down, exists. An unknown
  // kind letter still parses, but it switches every collector off and so lists nothing.
  if (length < 3 || mask[1] != ':') return false;
  const char kind = mask[0];
  const bool all = kind == '*';
  parsed.types = all || kind == 't';
  parsed.binary = all || kind == 'b';
  parsed.unary = all || kind == 'u';
  parsed.nular = all || kind == 'n';
  parsed.everything = false;
  parsed.namesCommand = mask[length - 1] == '*';
  // Cuts the two-character prefix and, if present, the final star. "b:select*" has 9 characters,
  // so 9 - 2 - 1 = 6 are kept: "select". "u:count array" keeps "count array".
  parsed.text.assign(mask + 2, length - 2 - (parsed.namesCommand ? 1 : 0));
  parsed.filterTypes = mask[2] != '*';
  parsed.typeKey = mask + 2;
  return true;
}

bool SameText(const std::string& a, const char* b) {
  return StrICmp(a.c_str(), b) == 0;
}

// Whether a binary or unary line of the command under `key` is listed.
bool ListsCommandLine(const SupportMask& mask, const char* key, const char* line) {
  if (mask.everything) return true;
  if (mask.namesCommand) return SameText(mask.text, key);
  // An exact mask has to spell the type names as the collector formats them, though letter case
  // does not matter.
  return SameText(mask.text, line + 2);
}

bool ListsNular(const SupportMask& mask, const char* key) {
  // "n:*" leaves an empty text after both cuts, and that selects every nular command.
  if (mask.everything || mask.text.empty()) return true;
  return SameText(mask.text, key);
}

void AddLine(GameArrayType& lines, const char* line) {
  lines.Add(GameValue(RString(line)));
}

void CollectTypes(const GameState& state, const SupportMask& mask, GameArrayType& lines) {
  const GameTypeTable& table = state.TypeTable();
  for (int i = 0; i < table.Size(); ++i) {
    const GameTypeInfo& info = table.At(i);
    // Unlike the command texts, the type key is compared with letter case respected.
    if (!mask.everything && mask.filterTypes && mask.typeKey != info.localizedName.CStr()) {
      continue;
    }
    char line[kLineBufferSize];
    std::snprintf(line, sizeof line, "t:%s", info.typeName.CStr());
    AddLine(lines, line);
  }
}

void CollectBinary(const GameState& state, const SupportMask& mask, GameArrayType& lines) {
  state.Operators().ForEach([&](const GameOperators& entry) {
    // Each overload gets its own line, so a mask that names the command lists them all, while an
    // exact line picks by operand types as well.
    for (const BinaryOperatorInfo* row : entry.overloads) {
      char line[kLineBufferSize];
      std::snprintf(line, sizeof line, "b:%s %s %s", state.GetTypeNames(row->leftType).CStr(),
                    entry.key.CStr(), state.GetTypeNames(row->rightType).CStr());
      if (ListsCommandLine(mask, entry.key.CStr(), line)) AddLine(lines, line);
    }
  });
}

void CollectUnary(const GameState& state, const SupportMask& mask, GameArrayType& lines) {
  state.Functions().ForEach([&](const GameFunctions& entry) {
    for (const UnaryOperatorInfo* row : entry.overloads) {
      char line[kLineBufferSize];
      std::snprintf(line, sizeof line, "u:%s %s", entry.key.CStr(),
                    state.GetTypeNames(row->argumentType).CStr());
      if (ListsCommandLine(mask, entry.key.CStr(), line)) AddLine(lines, line);
    }
  });
}

void CollectNular(const GameState& state, const SupportMask& mask, GameArrayType& lines) {
  state.Nulars().ForEach([&](const GameNular& entry) {
    // A nular command has no operands, so its key is the whole line after the prefix, and "n:name"
    // and "n:name*" select the same entry.
    if (!ListsNular(mask, entry.GetKey())) return;
    char line[kLineBufferSize];
    std::snprintf(line, sizeof line, "n:%s", entry.GetKey());
    AddLine(lines, line);
  });
}

}  // namespace

bool CollectSupportInfo(const GameState& state, const char* mask, GameArrayType& lines) {
  SupportMask parsed;
  // Parsing comes first so that a malformed mask leaves the caller's array untouched.
  if (!ParseMask(mask, parsed)) return false;
  if (parsed.types) CollectTypes(state, parsed, lines);
  if (parsed.binary) CollectBinary(state, parsed, lines);
  if (parsed.unary) CollectUnary(state, parsed, lines);
  if (parsed.nular) CollectNular(state, parsed, lines);
  return true;
}

GameValue SupportInfo(GameState* state, const GameValue& mask) {
  GameArrayType lines;
  if (!CollectSupportInfo(*state, mask.GetString().CStr(), lines)) {
    state->SetError(EvalForeign, {"Bad mask format"});
    return GameValue(GameArrayType());
  }
  return GameValue(lines);
}
