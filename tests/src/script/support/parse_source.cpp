/*
 * Feeds source text held in memory through the tokenizer and parser and keeps the objects the
 * result depends on together. Building a ParsedSource does the whole parse at once, with messages
 * sorted into errors and warnings on the way. Includes are served by a map that is installed as
 * the global file system, so an IncludeFiles object must exist before the parse that needs it and
 * stay alive through it.
 */
#include "tests/src/script/support/parse_source.h"

#include <algorithm>
#include <cstring>

#include "src/script/compiler/syntax_tree.h"
#include "src/system/file_access.h"
#include "tests/src/script/support/syntax_tree_dump.h"

namespace zrn::test {

using namespace SyntaxtTree;

void CollectedMessages::OnError(int kind, const char* file, int line, const char* message) {
  std::string text = std::string(file) + "(" + std::to_string(line) +
                     "): " + (kind == kError ? "error: " : "warning: ") + message;
  (kind == kError ? errors : warnings).push_back(std::move(text));
}

namespace {

// Reads straight from the opener's string without a copy, so the opener must outlive each file it
// hands out.
class MemoryFile final : public VFile {
 public:
  explicit MemoryFile(const std::string& bytes) : bytes_(bytes) {}

  uint32_t Read(void* destination, uint32_t count) override {
    const auto size = static_cast<uint32_t>(bytes_.size());
    // Clamped to what is left: with 10 bytes, position 8 and a count of 5, this reads 2. At the
    // end it reads 0.
    const uint32_t n = position_ < size ? std::min(count, size - position_) : 0;
    std::memcpy(destination, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }
  uint32_t Write(const void*, uint32_t) override { return 0; }
  uint32_t GetPos() const override { return position_; }
  uint32_t GetSize() const override { return static_cast<uint32_t>(bytes_.size()); }
  bool Seek(int64_t offset, int origin) override {
    // Origin 1 counts from the current position and other values count from the start. A target
    // equal to the size is allowed, a target beyond it fails and leaves the position alone.
    const int64_t target = origin == 1 ? position_ + offset : offset;
    if (target < 0 || target > static_cast<int64_t>(bytes_.size())) return false;
    position_ = static_cast<uint32_t>(target);
    return true;
  }
  // The file is created with new and owns itself, so closing it frees it and the pointer is dead
  // afterwards. The private destructor keeps others from deleting it.
  void Close() override { delete this; }

 private:
  ~MemoryFile() = default;
  const std::string& bytes_;
  uint32_t position_ = 0;
};

}  // namespace

class IncludeFiles::Opener final : public FileOpener {
 public:
  explicit Opener(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  ~Opener() = default;

  VFile* OpenFile(const char* path, int mode) override {
    // The path must match a key exactly, with no folder search or case folding. Only the low byte
    // of the mode is compared, so flags above it don't matter.
    const auto found = files_.find(path);
    if (found == files_.end() || (mode & 0xFF) != kFileOpenRead) return nullptr;
    return new MemoryFile(found->second);
  }
  VFile* OpenFileByHandle(int32_t, int) override { return nullptr; }

 private:
  std::map<std::string, std::string> files_;
};

IncludeFiles::IncludeFiles(std::map<std::string, std::string> files)
    : opener_(std::make_unique<Opener>(std::move(files))) {
  // The file system is global, so a second instance would replace this one, and destroying either
  // leaves none installed.
  SetFileSystem(opener_.get());
}

IncludeFiles::~IncludeFiles() {
  SetFileSystem(nullptr);
}

ParsedSource::ParsedSource(const std::string& name, const std::string& text) {
  // The handler comes before the source so that messages from adding it are collected as well.
  tokenizer.SetErrorHandler(&messages);
  tokenizer.AddSource(name.c_str(), text.c_str(), static_cast<uint32_t>(text.size()));
  parser = std::make_unique<ScriptParser>(tokenizer);
  tree = parser->ParseModule();
}

std::string ParsedSource::Dump() const {
  return DumpSyntaxTree(tree, tokenizer);
}

Node* ParsedSource::Statement(int index) const {
  Node* node = tree->body;
  // An index past the last statement gives null.
  for (int i = 0; i < index && node != nullptr; ++i) node = node->next;
  return node;
}

// Recurses through the operands, so the brackets show how the parser grouped them: a = b + 1 gives
// "(= a (+ b 1))".
std::string ExpressionText(const Node* node) {
  if (node == nullptr) return "_";
  switch (node->kind) {
    case kLeaf:
      return static_cast<const LeafNode*>(node)->token->text;
    case kUnary: {
      const auto* n = static_cast<const UnaryOp*>(node);
      return "(" + std::string(n->op->text) + " " + ExpressionText(n->operand) + ")";
    }
    case kBinary: {
      const auto* n = static_cast<const BinaryOp*>(node);
      return "(" + std::string(n->op->text) + " " + ExpressionText(n->left) + " " +
             ExpressionText(n->right) + ")";
    }
    case kCast: {
      const auto* n = static_cast<const CastNode*>(node);
      return "(cast " + std::string(n->type->name->text) + " " + ExpressionText(n->operand) + ")";
    }
    case kCall:
    case kNew:
    case kList: {
      std::string text;
      const Node* argument = nullptr;
      // The three kinds differ only in their opening words and in where their chain of arguments
      // starts. The loop below prints the chain, and an empty one leaves just the head, as in
      // "(list)".
      if (node->kind == kCall) {
        text = "(call " + std::string(static_cast<const CallOp*>(node)->name->text);
        argument = static_cast<const CallOp*>(node)->firstArgument;
      } else if (node->kind == kNew) {
        text = "(new " + std::string(static_cast<const NewOp*>(node)->type->name->text);
        argument = static_cast<const NewOp*>(node)->firstArgument;
      } else {
        text = "(list";
        argument = static_cast<const ListNode*>(node)->firstElement;
      }
      for (; argument != nullptr; argument = argument->next) text += " " + ExpressionText(argument);
      return text + ")";
    }
    default:
      return "<kind " + std::to_string(node->kind) + ">";
  }
}

}  // namespace zrn::test
