#include "src/script/natives/string_tokenizers.h"

#include <cstring>
#include <string>

#include "src/script/vm/script_context.h"
#include "src/system/parser_keywords.h"
#include "src/system/parser_scanners.h"

namespace zrn::core_natives {
namespace {

enum class Comment { kNone, kLine, kBlock };

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool OpensBlockComment(const char* symbol) {
  return symbol == KeywordText(Keyword::kBlockCommentStart);
}

bool OpensLineComment(const char* symbol) {
  return symbol == KeywordText(Keyword::kLineComment);
}

bool ClosesBlockComment(const char* at, const char* end) {
  return end - at >= 2 && at[0] == '*' && at[1] == '/';
}

// The text of input; a null text reads as empty.
std::string_view TextOf(const char* input) {
  return input != nullptr ? std::string_view(input) : std::string_view();
}

// Whether the declaration forbids writing the variable (a constant has no
// storage of its own: writing it would change the shared literal).
bool IsConstant(const Variable* declared) {
  return declared != nullptr && (declared->flags & kVarConst) != 0;
}

bool IsDeclaredConstant(const Variable* declared) {
  return declared != nullptr && (declared->flags & (kVarConst | kVarProtected)) != 0;
}

}  // namespace

ScannedToken ScanNextToken(std::string_view input) {
  const char* const begin = input.data();
  const char* const end = begin + input.size();
  const char* at = begin;
  Comment comment = Comment::kNone;
  const auto found = [begin](int32_t type, const char* from, const char* to, const char* rest) {
    ScannedToken token;
    token.type = type;
    token.text = std::string_view(from, static_cast<size_t>(to - from));
    token.rest = static_cast<size_t>(rest - begin);
    return token;
  };
  while (at < end && *at != '\0') {
    const char c = *at;
    if (IsBlank(c) || c == '\r') {
      ++at;
      continue;
    }
    if (c == '\n') return found(kStringTokenLineFeed, at, at + 1, at + 1);
    if (comment == Comment::kLine) {
      if (c == ';') comment = Comment::kNone;
      ++at;
      continue;
    }
    if (comment == Comment::kBlock) {
      if (ClosesBlockComment(at, end)) {
        comment = Comment::kNone;
        at += 2;
      } else {
        ++at;
      }
      continue;
    }
    int16_t scanned = 0;
    if (const char* stop = ScanNumber(at, end, scanned); stop != nullptr && stop > at) {
      return found(kStringTokenNumber, at, stop, stop);
    }
    uint32_t length = 0;
    if (const char* symbol = MatchSymbol(at, end, length); symbol != nullptr && length > 0) {
      if (OpensLineComment(symbol)) {
        comment = Comment::kLine;
      } else if (OpensBlockComment(symbol)) {
        comment = Comment::kBlock;
      } else {
        return found(kStringTokenSymbol, at, at + length, at + length);
      }
      at += length;
      continue;
    }
    if (const char* stop = ScanWord(at, end, scanned); stop != nullptr && stop > at) {
      if (scanned == kTokenQuotedString) return found(kStringTokenQuoted, at + 1, stop - 1, stop);
      return found(kStringTokenWord, at, stop, stop);
    }
    break;
  }
  return ScannedToken{};
}

void ScanLineTokens(std::string_view input, uint32_t room, std::vector<std::string_view>& tokens) {
  tokens.clear();
  const char* at = input.data();
  const char* const end = at + input.size();
  Comment comment = Comment::kNone;
  const auto store = [&tokens](const char* from, const char* to) {
    tokens.emplace_back(from, static_cast<size_t>(to - from));
  };
  while (at < end && *at != '\0' && tokens.size() < room) {
    const char c = *at;
    if (IsBlank(c)) {
      ++at;
      continue;
    }
    if (c == '\r' || c == '\n') break;
    if (comment == Comment::kBlock) {
      if (ClosesBlockComment(at, end)) {
        comment = Comment::kNone;
        at += 2;
      } else {
        ++at;
      }
      continue;
    }
    if (comment == Comment::kLine) {
      ++at;
      continue;
    }
    int16_t scanned = 0;
    if (const char* stop = ScanNumber(at, end, scanned); stop != nullptr && stop > at) {
      store(at, stop);
      at = stop;
      continue;
    }
    uint32_t length = 0;
    if (const char* symbol = MatchSymbol(at, end, length); symbol != nullptr && length > 0) {
      if (OpensLineComment(symbol)) {
        comment = Comment::kLine;
      } else if (OpensBlockComment(symbol)) {
        comment = Comment::kBlock;
      } else {
        store(at, at + length);
      }
      at += length;
      continue;
    }
    if (const char* stop = ScanWord(at, end, scanned); stop != nullptr && stop > at) {
      store(at, stop);
      at = stop;
      continue;
    }
    break;
  }
}

int32_t ParseString(ScriptContext& context, const char* input, const char** tokens, uint32_t room) {
  if (tokens == nullptr || room == 0) return 0;
  const std::string_view text = TextOf(input);
  std::vector<std::string_view> found;
  ScanLineTokens(text, room, found);
  // A token that ends the text of a pooled literal can share the literal;
  // every other one gets (or reuses) a text of its own. The tokens are
  // copied out first: the input may be the text of one of the elements.
  const bool pooled = input != nullptr && context.FindPooledString(input) != nullptr;
  std::vector<std::string> copies;
  copies.reserve(found.size());
  for (const std::string_view token : found) copies.emplace_back(token);
  for (size_t n = 0; n < found.size(); ++n) {
    const bool sharesTail =
        pooled && found[n].data() + found[n].size() == text.data() + text.size();
    if (sharesTail) {
      context.AssignString(found[n].data(), &tokens[n], false);
    } else {
      context.AssignString(copies[n].c_str(), &tokens[n], true);
    }
  }
  return static_cast<int32_t>(found.size());
}

int32_t ParseStringEx(ScriptContext& context, const char** input, const char** token,
                      bool inputWritable, bool tokenWritable) {
  if (input == nullptr || token == nullptr) return kStringTokenNone;
  const std::string_view text = TextOf(*input);
  const ScannedToken next = ScanNextToken(text);
  if (next.type == kStringTokenNone) return kStringTokenNone;
  const std::string tokenText(next.text);
  // The rest moves to the front of the receiver's own text; it is copied
  // first only when the token's text is that same text.
  const bool shared = *token == *input;
  const std::string restCopy(shared ? text.substr(next.rest) : std::string_view());
  if (tokenWritable && token != input) context.AssignString(tokenText.c_str(), token, true);
  if (inputWritable) {
    const char* rest = shared ? restCopy.c_str() : text.data() + next.rest;
    context.AssignString(rest, input, true);
  }
  return next.type;
}

void ParseStringMethod(Instance*, void** arguments, Variable* result) {
  if (result != nullptr) result->value.i = 0;
  ScriptContext* context = ScriptContext::Current();
  if (context == nullptr || arguments == nullptr) return;
  // The room is that of the array actually passed, never more than its
  // storage holds.
  const Variable* declared = context->GetNativeArgType(1);
  if (declared == nullptr || !declared->IsStaticArray() || declared->Kind() != kKindString) {
    return;
  }
  const char* input = nullptr;
  std::memcpy(&input, arguments[0], sizeof input);
  const char** tokens = nullptr;
  std::memcpy(&tokens, arguments[1], sizeof tokens);
  const int32_t stored = ParseString(*context, input, tokens, declared->ElementCount());
  if (result != nullptr) result->value.i = stored;
}

void ParseStringExMethod(Instance*, void** arguments, Variable* result) {
  if (result != nullptr) result->value.i = 0;
  ScriptContext* context = ScriptContext::Current();
  if (context == nullptr || arguments == nullptr) return;
  const Variable* receiver = context->GetNativeArgType(0);
  const Variable* token = context->GetNativeArgType(1);
  if (IsDeclaredConstant(receiver) || IsDeclaredConstant(token)) {
    context->VMError("parameter is constant");
  }
  const int32_t type = ParseStringEx(*context, static_cast<const char**>(arguments[0]),
                                     static_cast<const char**>(arguments[1]), !IsConstant(receiver),
                                     !IsConstant(token));
  if (result != nullptr) result->value.i = type;
}

}  // namespace zrn::core_natives
