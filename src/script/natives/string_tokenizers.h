#pragma once
// The two tokenizers scripts call on their texts, split with the engine
// tokenizer's own scanners: "ParseString" takes the tokens of a text's
// first line into a fixed-size array, "ParseStringEx" takes one token at a
// time off the front of its receiver.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zrn {

class Instance;
class ScriptContext;
struct Variable;

namespace core_natives {

// Token types of ParseStringEx.
enum StringTokenType : int32_t {
  kStringTokenNone = 0,
  kStringTokenSymbol = 1,
  kStringTokenQuoted = 2,  // the text between the quotes
  kStringTokenWord = 3,    // also an unterminated string, its opening quote kept
  kStringTokenNumber = 4,
  kStringTokenLineFeed = 5,
};

struct ScannedToken {
  int32_t type = kStringTokenNone;
  std::string_view text;
  // Where the text after the token begins, as an offset into the input.
  size_t rest = 0;
};

// The next token of input for ParseStringEx; type none at the end of the
// text or at a character that starts no token.
ScannedToken ScanNextToken(std::string_view input);

// The tokens of input's first line for ParseString, at most room of them,
// each a view into input (strings keep their quotes).
void ScanLineTokens(std::string_view input, uint32_t room, std::vector<std::string_view>& tokens);

// ParseString over script strings: stores the tokens into tokens[0 ..
// room - 1]; their number.
int32_t ParseString(ScriptContext& context, const char* input, const char** tokens, uint32_t room);

// ParseStringEx over script strings: the token into *token, the text after
// it into *input; the token type (none: both unchanged). A target marked
// read-only is left as it is.
int32_t ParseStringEx(ScriptContext& context, const char** input, const char** token,
                      bool inputWritable = true, bool tokenWritable = true);

// The methods of the string type, in the internal form (the receiver's
// value address first).
void ParseStringMethod(Instance* receiver, void** arguments, Variable* result);
void ParseStringExMethod(Instance* receiver, void** arguments, Variable* result);

}  // namespace core_natives
}  // namespace zrn
