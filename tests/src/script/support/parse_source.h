#pragma once
// Runs the tokenizer and the parser over in-memory sources and keeps what
// came out: the tree, its dump, and every message in the form
// "file(line): error: message" (warnings with "warning:").

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/script/compiler/script_parser.h"
#include "src/system/cparser.h"

namespace zrn::test {

class CollectedMessages final : public CParseErrorHandler {
 public:
  void OnError(int kind, const char* file, int line, const char* message) override;

  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// Files that "#include" reaches, by path, for as long as it lives.
class IncludeFiles {
 public:
  explicit IncludeFiles(std::map<std::string, std::string> files);
  ~IncludeFiles();
  IncludeFiles(const IncludeFiles&) = delete;
  IncludeFiles& operator=(const IncludeFiles&) = delete;

 private:
  class Opener;
  std::unique_ptr<Opener> opener_;
};

class ParsedSource {
 public:
  // Parses text as the file name.
  ParsedSource(const std::string& name, const std::string& text);
  ParsedSource(const ParsedSource&) = delete;
  ParsedSource& operator=(const ParsedSource&) = delete;

  std::string Dump() const;
  const std::vector<std::string>& Errors() const { return messages.errors; }
  const std::vector<std::string>& Warnings() const { return messages.warnings; }

  // The first statement of the top level, and the n-th one (from 0).
  SyntaxtTree::Node* Statement(int index = 0) const;

  CollectedMessages messages;
  CParser tokenizer;
  std::unique_ptr<ScriptParser> parser;
  SyntaxtTree::StatementNode* tree = nullptr;
};

// The text of an expression in prefix form: "(= (= a b) c)", "(- (. a b))",
// "(call f 1 2)", "(cast int y)", "x"; "_" for a missing operand.
std::string ExpressionText(const SyntaxtTree::Node* node);

}  // namespace zrn::test
