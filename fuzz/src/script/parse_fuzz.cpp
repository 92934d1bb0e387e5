// Arbitrary bytes as one Quillon source file through the tokenizer, the
// parser and modded-class processing; every class of the tree is then cloned
// as template classes are. Every error must reach the error handler in the
// "file(line): error: message" form, and the handler must see each counted
// error.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/fuzz_entry.h"
#include "src/script/compiler/script_parser.h"
#include "src/script/compiler/syntax_tree.h"
#include "src/system/cparser.h"

namespace parse_fuzz {

namespace {

class CheckedErrors final : public zrn::CParseErrorHandler {
 public:
  void OnError(int kind, const char* file, int line, const char* message) override {
    if (file == nullptr || message == nullptr || *message == 0 || line < 0) std::abort();
    char text[4200];
    const int length = std::snprintf(text, sizeof text, "%s(%d): %s: %s", file, line,
                                     kind == kError ? "error" : "warning", message);
    if (length <= 0) std::abort();
    if (kind == kError) ++errors;
  }

  int errors = 0;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(parse_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  CheckedErrors handler;
  zrn::CParser tokenizer;
  tokenizer.SetErrorHandler(&handler);
  tokenizer.AddSource("fuzz.c", reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
  const int tokenizerErrors = tokenizer.ErrorCount();
  {
    zrn::ScriptParser parser(tokenizer);
    zrn::SyntaxtTree::StatementNode* const tree = parser.ParseModule();
    if (tree == nullptr) std::abort();
    if (tokenizer.ErrorCount() != handler.errors) std::abort();
    if (tokenizer.ErrorCount() < tokenizerErrors) std::abort();

    if (tokenizer.LineCount() > 0) {
      zrn::SyntaxtTree::NodeList copies;
      for (const zrn::SyntaxtTree::Node* node = tree->body; node != nullptr; node = node->next) {
        if (node->kind != zrn::SyntaxtTree::kClassDef) continue;
        const zrn::SyntaxtTree::Node* const copy = zrn::SyntaxtTree::CloneTree(
            node, tokenizer, copies, &tokenizer.LineAt(0), &tokenizer.TokenAt(0));
        if (copy == nullptr || copy->next != nullptr) std::abort();
      }
    }
  }
  return 0;
}

}  // namespace parse_fuzz
