/*
 * Compiles the text of one expression into compact prefix code, in which each operation byte comes
 * before its operands. The compiler makes four passes over one tree: parsing builds it, Check
 * resolves names and types, Fold computes constants and brings operands into the order the code
 * needs, and Emit writes the bytes. Each pass relies on the one before, so Emit expects a checked
 * and folded tree. Parse and check steps return null on failure, and the first message recorded is
 * the one reported. All nodes belong to the compiler object and are freed with it, so the passes
 * relink and drop them freely.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>
#include <strings.h>

#include "animation/authored/anim_expression.h"
#include "animation/authored/anim_graph_controls.h"

namespace zrn {
namespace anim_expr_compiler {

// kError means that a message has already been recorded; Unexpected relies on this to avoid adding
// one of its own.
enum class Tok { kEnd, kOp, kOpen, kClose, kComma, kInt, kFloat, kString, kBool, kName, kError };

// Operators by id: text, prefix priority and infix priority (0: not
// allowed); a smaller number binds tighter.
struct OperatorInfo {
  const char* text;
  int32_t prefix;
  int32_t infix;
};
// In a + b * c the 5 of * is smaller than the 6 of +, so the product becomes an operand of the
// sum. Comparison operators share one priority.
constexpr std::array<OperatorInfo, 13> kOperators = {{{"!", 1, 0},
                                                      {"&&", 0, 8},
                                                      {"||", 0, 9},
                                                      {"+", 1, 6},
                                                      {"-", 1, 6},
                                                      {"*", 0, 5},
                                                      {"/", 0, 5},
                                                      {"<", 0, 7},
                                                      {"<=", 0, 7},
                                                      {">", 0, 7},
                                                      {">=", 0, 7},
                                                      {"==", 0, 7},
                                                      {"!=", 0, 7}}};
// The values index kOperators directly, so both lists must keep the same order.
enum Op : int32_t { kNot, kAnd, kOr, kAdd, kSub, kMul, kDiv, kLess, kLessEq, kGreater, kGreaterEq, kEq, kNotEq };

using Type = AnimExprType;
constexpr const char* TypeName(Type type) {
  switch (type) {
    case Type::kInt:
      return "int";
    case Type::kFloat:
      return "float";
    case Type::kString:
      return "string";
    case Type::kBool:
      return "bool";
  }
  return "int";
}

struct PrefixRecord {
  int32_t op;
  Type operand;
  Type result;
  int32_t operation;  // -1: none emitted
};
// Not() takes its record from index 0, so the entry for ! has to stay first. An operation of -1
// marks a sign that has no effect and is dropped in folding.
constexpr std::array<PrefixRecord, 5> kPrefixRecords = {{{kNot, Type::kBool, Type::kBool, 9},
                                                         {kAdd, Type::kInt, Type::kInt, -1},
                                                         {kAdd, Type::kFloat, Type::kFloat, -1},
                                                         {kSub, Type::kInt, Type::kInt, 7},
                                                         {kSub, Type::kFloat, Type::kFloat, 8}}};

// The operation is the code for two computed operands; Emit adds 1 when the right one is an inline
// constant and 2 when the left one is. Commutative records never need the second form, because
// folding moves their constant to the right.
struct InfixRecord {
  int32_t op;
  Type operand;  // both sides
  Type result;
  int32_t operation;
  bool commutative;
};
// The gaps between codes leave room for the constant forms: int subtraction is 18, 19 and 20, int
// addition just 10 and 11. The bool records need one code each, as folding removes their
// constants. The greater rows share the codes of the less rows because FoldInfix swaps their
// operands, and strings share the int codes because they compare by interned id.
constexpr std::array<InfixRecord, 26> kInfixRecords = {{
    {kAnd, Type::kBool, Type::kBool, 42, true},        {kOr, Type::kBool, Type::kBool, 43, true},
    {kAdd, Type::kInt, Type::kInt, 10, true},          {kAdd, Type::kFloat, Type::kFloat, 12, true},
    {kSub, Type::kInt, Type::kInt, 18, false},         {kSub, Type::kFloat, Type::kFloat, 21, false},
    {kMul, Type::kInt, Type::kInt, 14, true},          {kMul, Type::kFloat, Type::kFloat, 16, true},
    {kDiv, Type::kInt, Type::kInt, 24, false},         {kDiv, Type::kFloat, Type::kFloat, 27, false},
    {kLess, Type::kInt, Type::kBool, 30, false},       {kLess, Type::kFloat, Type::kBool, 33, false},
    {kLessEq, Type::kInt, Type::kBool, 36, false},     {kLessEq, Type::kFloat, Type::kBool, 39, false},
    {kGreater, Type::kInt, Type::kBool, 30, false},    {kGreater, Type::kFloat, Type::kBool, 33, false},
    {kGreaterEq, Type::kInt, Type::kBool, 36, false},  {kGreaterEq, Type::kFloat, Type::kBool, 39, false},
    {kEq, Type::kBool, Type::kBool, 44, true},         {kEq, Type::kInt, Type::kBool, 45, true},
    {kEq, Type::kFloat, Type::kBool, 47, true},        {kEq, Type::kString, Type::kBool, 45, true},
    {kNotEq, Type::kBool, Type::kBool, 49, true},      {kNotEq, Type::kInt, Type::kBool, 50, true},
    {kNotEq, Type::kFloat, Type::kBool, 52, true},     {kNotEq, Type::kString, Type::kBool, 50, true},
}};

enum class Fn { kAbs, kSin, kCos, kRand, kInRange, kClamp, kOther };
// Only the first count parameters matter; the remaining array slots are filler. The operation is
// the first of a run of codes, one for each combination of inline constant arguments, and EmitCall
// adds the combination to it.
struct FunctionEntry {
  std::string_view name;
  uint32_t count;
  std::array<Type, 3> params;
  std::array<bool, 3> inlinable;
  Type result;
  int32_t operation;
  Fn folds;  // kOther: never folds
};
constexpr Type I = Type::kInt;
constexpr Type F = Type::kFloat;
constexpr Type S = Type::kString;
constexpr Type B = Type::kBool;
// An entry with two inlinable parameters takes four codes, as inRange does with 71 to 74, so the
// next entry starts after them. abs, sin and cos take one code although their parameter is
// inlinable, since a constant argument folds the whole call away.
constexpr std::array<FunctionEntry, 21> kFunctions = {{
    {"abs", 1, {I, I, I}, {true, false, false}, I, 54, Fn::kAbs},
    {"abs", 1, {F, F, F}, {true, false, false}, F, 55, Fn::kAbs},
    {"sin", 1, {F, F, F}, {true, false, false}, F, 56, Fn::kSin},
    {"cos", 1, {F, F, F}, {true, false, false}, F, 57, Fn::kCos},
    {"rand", 0, {I, I, I}, {false, false, false}, F, 58, Fn::kOther},
    {"rand", 1, {I, I, I}, {true, false, false}, I, 59, Fn::kOther},
    {"rand", 1, {F, F, F}, {true, false, false}, F, 61, Fn::kOther},
    {"rand", 2, {I, I, I}, {true, true, false}, I, 63, Fn::kOther},
    {"rand", 2, {F, F, F}, {true, true, false}, F, 67, Fn::kOther},
    {"inRange", 3, {I, I, I}, {false, true, true}, B, 71, Fn::kInRange},
    {"inRange", 3, {F, F, F}, {false, true, true}, B, 75, Fn::kInRange},
    {"clamp", 3, {I, I, I}, {false, true, true}, I, 87, Fn::kClamp},
    {"clamp", 3, {F, F, F}, {false, true, true}, F, 91, Fn::kClamp},
    {"IsCommand", 1, {I, I, I}, {true, false, false}, B, 95, Fn::kOther},
    {"GetCommandI", 1, {I, I, I}, {true, false, false}, I, 97, Fn::kOther},
    {"GetCommandF", 1, {I, I, I}, {true, false, false}, F, 99, Fn::kOther},
    {"GetRemainingTime", 0, {I, I, I}, {false, false, false}, F, 101, Fn::kOther},
    {"RemainingTimeLess", 1, {F, F, F}, {true, false, false}, B, 102, Fn::kOther},
    {"GetLowerTime", 0, {I, I, I}, {false, false, false}, F, 104, Fn::kOther},
    {"IsEvent", 1, {S, S, S}, {true, false, false}, B, 105, Fn::kOther},
    {"GetEventTime", 2, {S, S, S}, {true, true, false}, F, 107, Fn::kOther},
}};

enum class Kind { kConversion, kConstant, kReference, kParens, kPrefix, kInfix, kCall };
enum class Special { kNone, kMin, kMax };

// One type serves every kind of node, and each kind uses only some of the fields. Parsing fills
// the shape; prefix, infix, function, special and variable stay unset until Check.
struct Node {
  Kind kind = Kind::kConstant;
  Type type = Type::kInt;
  int32_t value = 0;  // a constant's 32 bits (float bits, bool 0/1)
  std::string_view name;  // into the source, which outlives the nodes
  int32_t variable = -1;
  int32_t op = 0;
  int32_t priority = 0;
  Node* a = nullptr;  // child, or the left operand
  Node* b = nullptr;  // the right operand
  std::vector<Node*> args;
  const PrefixRecord* prefix = nullptr;
  const InfixRecord* infix = nullptr;
  const FunctionEntry* function = nullptr;
  // Set for min and max, which take any number of arguments from two up and so have no entry in
  // kFunctions; function stays null for them.
  Special special = Special::kNone;

  // Copies the bits, since value holds the float's pattern and not a converted number.
  float Float() const {
    float f;
    std::memcpy(&f, &value, 4);
    return f;
  }
  void SetFloat(float f) { std::memcpy(&value, &f, 4); }
  bool IsConstant() const { return kind == Kind::kConstant; }
  bool IsInfix() const { return kind == Kind::kInfix; }
};

// Keeps the low 32 bits, so folded integers wrap without signed overflow: 2147483647 + 1 becomes
// -2147483648.
int32_t Wrap(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

class Compiler {
 public:
  // Keeps the pointer and the reference without copying, so source and controls must live as long
  // as the compiler. The source must end in a zero byte, on which the lexer stops.
  Compiler(const char* source, const AnimGraphControls& controls) : source_(source), controls_(controls) {}
  Compiler(const Compiler&) = delete;
  Compiler& operator=(const Compiler&) = delete;
  // Only the nodes built in the raw inline storage need this, as each owns a vector; the chunks
  // destroy their own.
  ~Compiler() {
    for (size_t i = 0; i < inlineUsed_; ++i)
      std::launder(reinterpret_cast<Node*>(inlineNodes_ + i * sizeof(Node)))->~Node();
  }

  bool Run(AnimExprCompileResult& result) {
    // Loads the first token; the parse functions expect the current token to be ready on entry and
    // leave the next one ready on return.
    Next();
    Node* root = ParseExpression(0);
    if (root != nullptr) root = Check(root);
    if (root != nullptr) root = Fold(root);
    // Room for the usual expression at once, instead of growing byte by byte.
    code_.reserve(64);
    if (root != nullptr && !Emit(*root, 0)) root = nullptr;
    // A failure leaves empty code and a message, and doesn't touch result.type.
    if (root == nullptr) {
      result.code.clear();
      result.error = error_;
      return false;
    }
    result.code = std::move(code_);
    result.type = root->type;
    result.error.clear();
    return true;
  }

 private:
  // Limits the recursion of Emit separately from the parser's limit, because a long argument list
  // of min or max adds a level per argument without nesting in the source.
  static constexpr int32_t kMaxCodeNesting = 1024;

  // Tokens.
  void Next() {
    while (static_cast<signed char>(source_[cursor_]) <= 32 && source_[cursor_] != '\0') ++cursor_;
    // Marks the token's beginning, while SetToken moves only cursor_ past it; TokenView and
    // TokenText cut the text out from here.
    start_ = cursor_;
    const char c = source_[cursor_];
    // Looks one character ahead, but never past the terminating zero. The operators of two
    // characters need it, since <= must not be read as < first.
    const char d = c != '\0' ? source_[cursor_ + 1] : '\0';
    tokenOp_ = -1;
    if (c == '\0') return SetToken(Tok::kEnd, 0);
    const auto op = [&](int32_t id, size_t length) {
      tokenOp_ = id;
      SetToken(Tok::kOp, length);
    };
    switch (c) {
      case '!':
        return d == '=' ? op(kNotEq, 2) : op(kNot, 1);
      case '<':
        return d == '=' ? op(kLessEq, 2) : op(kLess, 1);
      case '>':
        return d == '=' ? op(kGreaterEq, 2) : op(kGreater, 1);
      case '*':
        return op(kMul, 1);
      case '+':
        return op(kAdd, 1);
      case '-':
        return op(kSub, 1);
      case '/':
        return op(kDiv, 1);
      case '(':
        return SetToken(Tok::kOpen, 1);
      case ')':
        return SetToken(Tok::kClose, 1);
      case ',':
        return SetToken(Tok::kComma, 1);
      case '&':
        if (d == '&') return op(kAnd, 2);
        return UnknownToken(cursor_ + 1);
      case '|':
        if (d == '|') return op(kOr, 2);
        return UnknownToken(cursor_ + 1);
      case '=':
        if (d == '=') return op(kEq, 2);
        return UnknownToken(cursor_ + 1);
      case '"': {
        const char* const end = std::strchr(source_ + cursor_ + 1, '"');
        if (end == nullptr) return Fail("Missing ending \" in string");
        // Counts both quotes: "run" has length 5, of which 3 characters are interned. There are no
        // escapes, so a string ends at the next quote.
        const size_t length = static_cast<size_t>(end - (source_ + cursor_)) + 1;
        // The token carries the interned id, which lets later passes treat strings as 32-bit
        // values and compare them as integers.
        tokenValue_ = AnimInternNameN(source_ + cursor_ + 1, length - 2);
        return SetToken(Tok::kString, length);
      }
      default:
        break;
    }
    if (c >= '0' && c <= '9') return Number();
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
      size_t end = cursor_;
      while (IsWordChar(source_[end])) ++end;
      const size_t length = end - cursor_;
      // These words match in any letter case, so they can't serve as names of variables or
      // functions.
      if ((length == 4 && strncasecmp(source_ + cursor_, "true", 4) == 0) ||
          (length == 5 && strncasecmp(source_ + cursor_, "false", 5) == 0)) {
        tokenValue_ = length == 4 ? 1 : 0;
        return SetToken(Tok::kBool, length);
      }
      return SetToken(Tok::kName, length);
    }
    UnknownToken(cursor_);
  }

  static bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }

  void Number() {
    size_t end = cursor_;
    int64_t whole = 0;
    while (source_[end] >= '0' && source_[end] <= '9') {
      // Literals beyond the int32 range saturate.
      whole = std::min<int64_t>(whole * 10 + (source_[end] - '0'), int64_t{INT32_MAX} + 1);
      ++end;
    }
    bool isFloat = false;
    if (source_[end] == '.') {
      isFloat = true;
      ++end;
      while (source_[end] >= '0' && source_[end] <= '9') ++end;
    }
    const bool degrees = source_[end] == 'd';
    float f = 0.0f;
    // strtof gets just the digits and the point, copied out, so it can't read on into an exponent:
    // 1.5e3 is the number 1.5 followed by the name e3.
    if (isFloat) f = std::strtof(std::string(source_ + cursor_, end - cursor_).c_str(), nullptr);
    const int32_t i = static_cast<int32_t>(std::min<int64_t>(whole, INT32_MAX));
    if (degrees) {
      ++end;
      // The suffix d turns degrees into radians and makes the literal a float even without a
      // point: 90d becomes about 1.5708.
      f = isFloat ? f * 0.017453292f : static_cast<float>(i) * 3.1415927f * 0.0055555557f;
      isFloat = true;
    }
    if (isFloat) {
      // Stores the float's bits, the form in which Constant and Emit carry them on.
      std::memcpy(&tokenValue_, &f, 4);
    } else {
      tokenValue_ = i;
    }
    SetToken(isFloat ? Tok::kFloat : Tok::kInt, end - cursor_);
  }

  void SetToken(Tok kind, size_t length) {
    token_ = kind;
    length_ = length;
    cursor_ += length;
  }

  void UnknownToken(size_t restFrom) {
    std::string message = "Unknown token \"";
    message += source_ + restFrom;
    message += '"';
    Fail(message);
  }

  void Fail(std::string message) {
    // Later messages are dropped, so the user sees the first cause and not what followed from it.
    if (error_.empty()) error_ = std::move(message);
    token_ = Tok::kError;
    length_ = 0;
  }

  std::string TokenText() const { return std::string(source_ + start_, length_); }
  std::string_view TokenView() const { return std::string_view(source_ + start_, length_); }

  Node* Make(Kind kind) {
    Node* node = nullptr;
    // The first 16 nodes use the storage inside the object, and later ones go into chunks of 16,
    // 32, 64 and so on. Neither kind of storage moves once made, so node pointers stay valid
    // throughout the compilation.
    if (inlineUsed_ < kInlineNodes) {
      node = new (inlineNodes_ + inlineUsed_ * sizeof(Node)) Node();
      ++inlineUsed_;
    } else {
      if (chunks_.empty() || used_ == chunkSize_) {
        chunkSize_ = chunks_.empty() ? kInlineNodes : chunkSize_ * 2;
        chunks_.push_back(std::make_unique_for_overwrite<Node[]>(chunkSize_));
        used_ = 0;
      }
      node = &chunks_.back()[used_++];
    }
    node->kind = kind;
    return node;
  }
  Node* Constant(Type type, int32_t value) {
    Node* const node = Make(Kind::kConstant);
    node->type = type;
    node->value = value;
    return node;
  }
  Node* Error(std::string message) {
    // Returns null so that callers can record a message and fail in one statement.
    if (error_.empty()) error_ = std::move(message);
    return nullptr;
  }
  Node* Unexpected() {
    if (token_ == Tok::kError) return nullptr;
    return Error("Unexpected token \"" + TokenText() + "\"");
  }

  // Grammar.
  Node* ParseExpression(int32_t depth) {
    // Parentheses, arguments, prefix operands and the right side of each infix operator all count
    // as a level, so a long flat chain uses up the limit too.
    if (depth > kAnimExprMaxNesting) return Error("Expression too deep");
    Node* const left = ParsePrimary(depth);
    if (left == nullptr) return nullptr;
    // A closing parenthesis, a comma or the end is left as the current token for the caller to
    // judge.
    if (token_ == Tok::kClose || token_ == Tok::kComma || token_ == Tok::kEnd) return left;
    if (token_ != Tok::kOp || kOperators[static_cast<size_t>(tokenOp_)].infix == 0) return Unexpected();
    const int32_t op = tokenOp_;
    const int32_t priority = kOperators[static_cast<size_t>(op)].infix;
    Next();
    Node* const right = ParseExpression(depth + 1);
    if (right == nullptr) return nullptr;
    // A right side that is no infix node, or that binds tighter, becomes the operand whole: a + b
    // * c keeps b * c on the right.
    if (!right->IsInfix() || right->priority < priority) return Infix(op, priority, left, right);
    // Here the right side binds no tighter than op, so op is put in further down its left edge.
    // For a * b + c the right side is b + c, and its left operand becomes a * b.
    Node* parent = right;
    while (parent->a->IsInfix() && parent->a->priority > priority) parent = parent->a;
    parent->a = Infix(op, priority, left, parent->a);
    return right;
  }

  Node* Infix(int32_t op, int32_t priority, Node* left, Node* right) {
    Node* const node = Make(Kind::kInfix);
    node->op = op;
    node->priority = priority;
    node->a = left;
    node->b = right;
    return node;
  }

  Node* ParsePrimary(int32_t depth) {
    switch (token_) {
      case Tok::kName: {
        // The view has to be taken before Next, which overwrites the position and length of the
        // token. It points into the source, so the node can keep it without a copy.
        const std::string_view name = TokenView();
        Next();
        // A name without an opening parenthesis is a variable or command, and Check finds out
        // which.
        if (token_ != Tok::kOpen) {
          Node* const node = Make(Kind::kReference);
          node->name = name;
          return node;
        }
        Node* const call = Make(Kind::kCall);
        call->name = name;
        Next();
        if (token_ == Tok::kClose) {
          Next();
          return call;
        }
        for (;;) {
          Node* const argument = ParseExpression(depth + 1);
          if (argument == nullptr) return nullptr;
          call->args.push_back(argument);
          if (token_ == Tok::kComma) {
            Next();
            continue;
          }
          if (token_ != Tok::kClose) return Error("Missing right parenthesis");
          Next();
          return call;
        }
      }
      case Tok::kOp: {
        const int32_t op = tokenOp_;
        if (kOperators[static_cast<size_t>(op)].prefix == 0) return Unexpected();
        Next();
        // Reads everything that follows, infix operators included, and corrects the grouping
        // afterwards: for -a + b it returns a + b, and the sign then moves onto a.
        Node* const operand = ParseExpression(depth + 1);
        if (operand == nullptr) return nullptr;
        if (!operand->IsInfix()) return Prefix(op, operand);
        // Every infix operator binds looser than a prefix one: the prefix
        // takes the leftmost operand of the chain.
        Node* parent = operand;
        while (parent->a->IsInfix()) parent = parent->a;
        parent->a = Prefix(op, parent->a);
        return operand;
      }
      case Tok::kOpen: {
        Next();
        Node* const inner = ParseExpression(depth + 1);
        if (inner == nullptr) return nullptr;
        if (token_ != Tok::kClose) return Error("Missing right parenthesis");
        Next();
        // The node hides a bracketed infix from the IsInfix tests, which would otherwise regroup
        // its operands with those outside. It carries no operation, and Fold removes it.
        Node* const node = Make(Kind::kParens);
        node->a = inner;
        return node;
      }
      case Tok::kInt:
      case Tok::kFloat:
      case Tok::kString:
      case Tok::kBool: {
        const Type type = token_ == Tok::kInt     ? Type::kInt
                          : token_ == Tok::kFloat ? Type::kFloat
                          : token_ == Tok::kString ? Type::kString
                                                   : Type::kBool;
        // The value must be read before Next replaces tokenValue_.
        Node* const node = Constant(type, tokenValue_);
        Next();
        return node;
      }
      default:
        return Unexpected();
    }
  }

  Node* Prefix(int32_t op, Node* operand) {
    Node* const node = Make(Kind::kPrefix);
    node->op = op;
    node->priority = kOperators[static_cast<size_t>(op)].prefix;
    node->a = operand;
    return node;
  }

  // Names and types.
  Node* Convert(Node* operand) {
    // Made only for int operands, to bring them to float; Fold computes it at once when the
    // operand is constant.
    Node* const node = Make(Kind::kConversion);
    node->type = Type::kFloat;
    node->a = operand;
    return node;
  }
  static bool IsNumeric(Type type) { return type == Type::kInt || type == Type::kFloat; }

  // Returns the node to use in place of the one given, so callers must store the result; a command
  // name, for example, comes back as a new constant. Null means that a message is recorded.
  Node* Check(Node* node) {
    switch (node->kind) {
      case Kind::kConversion:
      case Kind::kConstant:
        return node;
      case Kind::kReference:
        return CheckReference(node);
      case Kind::kParens:
        if ((node->a = Check(node->a)) == nullptr) return nullptr;
        node->type = node->a->type;
        return node;
      case Kind::kPrefix:
        return CheckPrefix(node);
      case Kind::kInfix:
        return CheckInfix(node);
      case Kind::kCall:
        return CheckCall(node);
    }
    return nullptr;
  }

  Node* CheckReference(Node* node) {
    // Variables are searched before commands, so a variable hides a command of the same name, and
    // the first match in the list wins.
    for (size_t i = 0; i < controls_.variables.size(); ++i) {
      const AnimVarDecl& variable = controls_.variables[i];
      const char* const name = AnimNameText(variable.nameId);
      if (name == nullptr || node->name != name) continue;
      node->variable = static_cast<int32_t>(i);
      // Every kind other than float, string and bool is treated as int.
      node->type = variable.kind == AnimValueKind::kFloat    ? Type::kFloat
                   : variable.kind == AnimValueKind::kString ? Type::kString
                   : variable.kind == AnimValueKind::kBool   ? Type::kBool
                                                             : Type::kInt;
      return node;
    }
    for (const AnimGraphCommand& command : controls_.commands) {
      const char* const name = AnimNameText(command.nameId);
      // A command name becomes its id as a constant, so it can be folded and written inline, as in
      // a call of IsCommand.
      if (name != nullptr && node->name == name) return Constant(Type::kInt, command.id);
    }
    // Another expression of the graph can't be used by name; finding one only selects the more
    // precise message.
    if (controls_.FindExpressionByName(std::string(node->name).c_str()) != -1)
      return Error("Recursive dependency '" + std::string(node->name) + "'");
    return Error("Identifier '" + std::string(node->name) + "' not found");
  }

  Node* CheckPrefix(Node* node) {
    if ((node->a = Check(node->a)) == nullptr) return nullptr;
    const Type operand = node->a->type;
    const PrefixRecord* floatRecord = nullptr;
    for (const PrefixRecord& record : kPrefixRecords) {
      if (record.op != node->op) continue;
      if (record.operand == operand) {
        node->prefix = &record;
        node->type = record.result;
        return node;
      }
      if (record.operand == Type::kFloat && floatRecord == nullptr) floatRecord = &record;
    }
    if (floatRecord != nullptr && operand == Type::kInt) {
      node->a = Convert(node->a);
      node->prefix = floatRecord;
      node->type = floatRecord->result;
      return node;
    }
    return Error(std::string("Operator ") + kOperators[static_cast<size_t>(node->op)].text + " doesn't take " +
                 TypeName(operand));
  }

  Node* CheckInfix(Node* node) {
    if ((node->a = Check(node->a)) == nullptr || (node->b = Check(node->b)) == nullptr) return nullptr;
    const Type left = node->a->type;
    const Type right = node->b->type;
    // An exact record is preferred, so two ints stay ints and 1 / 2 gives 0. Only a mixed pair
    // reaches the widening below and is computed in float: 1 / 2.0 gives 0.5.
    for (const InfixRecord& record : kInfixRecords) {
      if (record.op == node->op && record.operand == left && record.operand == right) {
        node->infix = &record;
        node->type = record.result;
        return node;
      }
    }
    // Bool and string operands are never converted, and an operator without a float record fails
    // here too, so && on two ints ends in the error.
    if (IsNumeric(left) && IsNumeric(right)) {
      for (const InfixRecord& record : kInfixRecords) {
        if (record.op != node->op || record.operand != Type::kFloat) continue;
        if (left == Type::kInt) node->a = Convert(node->a);
        if (right == Type::kInt) node->b = Convert(node->b);
        node->infix = &record;
        node->type = record.result;
        return node;
      }
    }
    return Error(std::string("No Operator ") + kOperators[static_cast<size_t>(node->op)].text + " on " +
                 TypeName(left) + " and " + TypeName(right));
  }

  Node* CheckCall(Node* node) {
    for (Node*& argument : node->args)
      if ((argument = Check(argument)) == nullptr) return nullptr;
    // Remembers an overload that fits once ints are widened to float, while the search goes on for
    // an exact one, which wins wherever it stands. clamp(x, 0, 1.5) with an int x takes the float
    // form and converts the first two arguments.
    const FunctionEntry* widened = nullptr;
    for (const FunctionEntry& entry : kFunctions) {
      if (node->name != entry.name || entry.count != node->args.size()) continue;
      bool equal = true;
      bool widenable = true;
      for (uint32_t i = 0; i < entry.count; ++i) {
        const Type argument = node->args[i]->type;
        if (argument == entry.params[i]) continue;
        equal = false;
        if (!(entry.params[i] == Type::kFloat && argument == Type::kInt)) widenable = false;
      }
      if (equal) {
        node->function = &entry;
        node->type = entry.result;
        return node;
      }
      if (widenable) widened = &entry;
    }
    if (widened != nullptr) {
      for (uint32_t i = 0; i < widened->count; ++i)
        if (node->args[i]->type != widened->params[i]) node->args[i] = Convert(node->args[i]);
      node->function = widened;
      node->type = widened->result;
      return node;
    }
    // Tried after the table, since they accept any number of arguments. One float argument makes
    // the whole call float and converts the int ones.
    if (node->name == "min" || node->name == "max") {
      const char* const quoted = node->name == "min" ? "'min'" : "'max'";
      if (node->args.size() < 2)
        return Error(TokenText() + " function " + quoted + "has to have at least 2 numeric arguments");
      bool anyFloat = false;
      for (const Node* argument : node->args) {
        if (!IsNumeric(argument->type))
          return Error(TokenText() + " function" + quoted + "can have only numeric arguments");
        anyFloat = anyFloat || argument->type == Type::kFloat;
      }
      if (anyFloat)
        for (Node*& argument : node->args)
          if (argument->type == Type::kInt) argument = Convert(argument);
      node->special = node->name == "min" ? Special::kMin : Special::kMax;
      node->type = anyFloat ? Type::kFloat : Type::kInt;
      return node;
    }
    return Error("function '" + std::string(node->name) + "' not found");
  }

  // Folding and simplification.
  Node* Not(Node* operand) {
    // Folding creates this node after Check has run, so the record and type must be filled in here
    // for Emit.
    Node* const node = Prefix(kNot, operand);
    node->prefix = &kPrefixRecords[0];
    node->type = Type::kBool;
    return node;
  }

  // Returns the replacement for the node, and expects types and records to be set. It must run
  // once per node: a second pass over a greater comparison would swap its operands back while its
  // code stays that of less.
  Node* Fold(Node* node) {
    switch (node->kind) {
      case Kind::kConstant:
      case Kind::kReference:
        return node;
      case Kind::kConversion:
        node->a = Fold(node->a);
        if (node->a->IsConstant()) {
          const float value = static_cast<float>(node->a->value);
          Node* const constant = Constant(Type::kFloat, 0);
          constant->SetFloat(value);
          return constant;
        }
        return node;
      case Kind::kParens:
        // Grouping is already fixed in the tree, so the parentheses have done their work.
        return Fold(node->a);
      case Kind::kPrefix:
        return FoldPrefix(node);
      case Kind::kInfix:
        return FoldInfix(node);
      case Kind::kCall:
        for (Node*& argument : node->args) argument = Fold(argument);
        return node->special != Special::kNone ? FoldMinMax(node) : FoldCall(node);
    }
    return node;
  }

  Node* FoldPrefix(Node* node) {
    node->a = Fold(node->a);
    Node* const operand = node->a;
    const PrefixRecord& record = *node->prefix;
    // A plus sign computes nothing, and its operand takes the place of the node.
    if (record.operation == -1) return operand;
    if (operand->IsConstant()) {
      if (record.op == kNot) return Constant(Type::kBool, operand->value != 0 ? 0 : 1);
      // Negating in 64 bits and wrapping keeps -2147483648 unchanged instead of overflowing.
      if (record.operand == Type::kInt) return Constant(Type::kInt, Wrap(-static_cast<int64_t>(operand->value)));
      Node* const constant = Constant(Type::kFloat, 0);
      constant->SetFloat(-operand->Float());
      return constant;
    }
    // Two equal prefixes cancel out, so !!x and -(-x) both become x.
    if (operand->kind == Kind::kPrefix && operand->prefix != nullptr && operand->prefix->op == record.op &&
        operand->prefix->operation == record.operation)
      return operand->a;
    return node;
  }

  // A NaN on either side counts as equal, so folding == with one gives true and != gives false.
  static bool FloatEqual(float a, float b) { return a == b || std::isnan(a) || std::isnan(b); }

  Node* FoldBoth(const InfixRecord& record, const Node& l, const Node& r) {
    const bool isFloat = record.operand == Type::kFloat;
    const int32_t a = l.value;
    const int32_t b = r.value;
    // Both readings of the bits are taken regardless of the type, and the record's operand type
    // decides which result is kept.
    const float fa = l.Float();
    const float fb = r.Float();
    const auto number = [&](int32_t i, float f) {
      Node* const constant = Constant(record.result, i);
      if (isFloat) constant->SetFloat(f);
      return constant;
    };
    const auto truth = [&](bool value) { return Constant(Type::kBool, value ? 1 : 0); };
    switch (record.op) {
      case kAnd:
        return truth(a != 0 && b != 0);
      case kOr:
        return truth(a != 0 || b != 0);
      case kAdd:
        return number(Wrap(int64_t{a} + b), fa + fb);
      case kSub:
        return number(Wrap(int64_t{a} - b), fa - fb);
      case kMul:
        return number(Wrap(int64_t{a} * b), fa * fb);
      case kDiv: {
        int32_t quotient = 0;
        // Integer division by zero folds to 0. The lowest int divided by -1 has no int32 result
        // and would overflow, so it stays the lowest int. Float division follows the usual rules
        // and may give infinity or NaN.
        if (b != 0) quotient = (a == INT32_MIN && b == -1) ? INT32_MIN : a / b;
        return number(quotient, fa / fb);
      }
      case kLess:
        return truth(isFloat ? fa < fb : a < b);
      case kLessEq:
        return truth(isFloat ? fa <= fb : a <= b);
      case kGreater:
        return truth(isFloat ? fa > fb : a > b);
      case kGreaterEq:
        return truth(isFloat ? fa >= fb : a >= b);
      case kEq:
        if (record.operand == Type::kBool) return truth((a != 0) == (b != 0));
        return truth(isFloat ? FloatEqual(fa, fb) : a == b);
      case kNotEq:
        if (record.operand == Type::kBool) return truth((a != 0) != (b != 0));
        return truth(isFloat ? !FloatEqual(fa, fb) : a != b);
      default:
        return nullptr;
    }
  }

  Node* FoldInfix(Node* node) {
    node->a = Fold(node->a);
    node->b = Fold(node->b);
    const InfixRecord& record = *node->infix;
    // Must come before the swaps below, because FoldBoth computes by the operator as written and
    // needs the operands in source order.
    if (node->a->IsConstant() && node->b->IsConstant()) return FoldBoth(record, *node->a, *node->b);
    // Puts the constant of a commutative operator on the right, where the tests below and Emit
    // look for it: 3 + x becomes x + 3.
    if (record.commutative && node->a->IsConstant()) std::swap(node->a, node->b);
    const bool constantRight = node->b->IsConstant();
    const bool right = constantRight && node->b->value != 0;
    switch (record.op) {
      case kAnd:
        // x && true is x, and x && false is false with x dropped from the code. || works the other
        // way round.
        if (constantRight) return right ? node->a : Constant(Type::kBool, 0);
        break;
      case kOr:
        if (constantRight) return right ? Constant(Type::kBool, 1) : node->a;
        break;
      case kEq:
        // Comparing with a bool constant needs no comparison: x == true is x, and x == false is
        // !x.
        if (constantRight && record.operand == Type::kBool) return right ? node->a : Not(node->a);
        break;
      case kNotEq:
        if (constantRight && record.operand == Type::kBool) return right ? Not(node->a) : node->a;
        break;
      case kGreater:
      case kGreaterEq:
        // The records of > and >= hold the codes of < and <=, so a > b has to become b < a before
        // it is emitted. For ints x > 3 turns into 3 < x, which Emit writes as code 32, the form
        // with a constant on the left.
        std::swap(node->a, node->b);
        break;
      default:
        break;
    }
    return node;
  }

  Node* FoldCall(Node* node) {
    const FunctionEntry& entry = *node->function;
    // rand and the queries of commands, times and events depend on the moment of evaluation, so
    // they stay calls even with constant arguments.
    if (entry.folds == Fn::kOther) return node;
    for (const Node* argument : node->args)
      if (!argument->IsConstant()) return node;
    const bool isFloat = entry.params[0] == Type::kFloat;
    const Node& x = *node->args[0];
    Node* const result = Constant(entry.result, 0);
    switch (entry.folds) {
      case Fn::kAbs:
        if (isFloat) {
          result->SetFloat(std::fabs(x.Float()));
        } else {
          result->value = x.value < 0 ? Wrap(-static_cast<int64_t>(x.value)) : x.value;
        }
        break;
      case Fn::kSin:
        result->SetFloat(std::sin(x.Float()));
        break;
      case Fn::kCos:
        result->SetFloat(std::cos(x.Float()));
        break;
      case Fn::kInRange: {
        const Node& lo = *node->args[1];
        const Node& hi = *node->args[2];
        // Both bounds are inclusive.
        result->value = isFloat ? (lo.Float() <= x.Float() && x.Float() <= hi.Float())
                                : (lo.value <= x.value && x.value <= hi.value);
        break;
      }
      case Fn::kClamp: {
        const Node& lo = *node->args[1];
        const Node& hi = *node->args[2];
        if (isFloat) {
          const float v = x.Float();
          // The lower bound is tested first and wins when the bounds are reversed: clamp(5, 10, 0)
          // gives 10. The negated test sends NaN to the lower bound as well.
          result->SetFloat(!(v > lo.Float()) ? lo.Float() : v >= hi.Float() ? hi.Float() : v);
        } else {
          result->value = x.value <= lo.value ? lo.value : x.value >= hi.value ? hi.value : x.value;
        }
        break;
      }
      default:
        return node;
    }
    return result;
  }

  // Merges all constants into one and puts it last: min(3, x, 1, y) becomes min(x, y, 1). The
  // other arguments can change places on the way.
  Node* FoldMinMax(Node* node) {
    std::vector<Node*>& args = node->args;
    const bool isMin = node->special == Special::kMin;
    const bool isFloat = node->type == Type::kFloat;
    // The argument count serves as the mark for no constant found yet.
    size_t first = args.size();
    for (size_t i = 0; i < args.size(); ++i) {
      if (!args[i]->IsConstant()) continue;
      if (first == args.size()) {
        first = i;
        continue;
      }
      Node& kept = *args[first];
      const Node& other = *args[i];
      if (isFloat) {
        const bool takeOther = isMin ? other.Float() < kept.Float() : other.Float() > kept.Float();
        if (takeOther) kept.SetFloat(other.Float());
      } else {
        kept.value = isMin ? std::min(kept.value, other.value) : std::max(kept.value, other.value);
      }
      args[i] = args.back();
      args.pop_back();
      // The last argument has moved into this place and must be looked at too. The step back can't
      // pass below zero, because the kept constant always lies before i.
      --i;
    }
    // Happens when all arguments were constant; EmitMinMax relies on getting at least two.
    if (args.size() == 1) return args[0];
    if (first < args.size()) {
      Node* const constant = args[first];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(first));
      args.push_back(constant);
    }
    return node;
  }

  // Code.
  void Byte(int32_t value) { code_.push_back(static_cast<uint8_t>(value)); }
  void Word(int32_t value) {
    // Written lowest byte first: 1 becomes 01 00 00 00. The unsigned copy makes the shifts well
    // defined for negative values.
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) code_.push_back(static_cast<uint8_t>(bits >> shift));
  }

  // Writes a node's code before its operands', so a reader learns from each byte what follows.
  // Inline constants are bare words without a type byte, since the operation already implies them.
  bool Emit(const Node& node, int32_t depth) {
    if (depth > kMaxCodeNesting) {
      error_ = "Expression too deep";
      return false;
    }
    switch (node.kind) {
      case Kind::kConversion:
        Byte(0);
        return Emit(*node.a, depth + 1);
      case Kind::kConstant:
        Byte(node.type == Type::kBool ? 1 : node.type == Type::kFloat ? 3 : 2);
        Word(node.type == Type::kBool ? (node.value != 0 ? 1 : 0) : node.value);
        return true;
      case Kind::kReference:
        // The word is the position in the controls' variable list, so the code is valid only with
        // controls that list the variables in the same order.
        Byte(node.type == Type::kBool ? 4 : node.type == Type::kFloat ? 6 : 5);
        Word(node.variable);
        return true;
      case Kind::kParens:
        return Emit(*node.a, depth);
      case Kind::kPrefix:
        if (node.prefix->operation != -1) Byte(node.prefix->operation);
        return Emit(*node.a, depth + 1);
      case Kind::kInfix: {
        const int32_t operation = node.infix->operation;
        if (node.b->IsConstant()) {
          // With int variable 0, x - 5 gives code 19, then 5 and the word 0 for the variable, then
          // the word 5: the constant follows the left operand's code.
          Byte(operation + 1);
          if (!Emit(*node.a, depth + 1)) return false;
          Word(node.b->value);
          return true;
        }
        if (node.a->IsConstant()) {
          // Here the constant comes before the code of the right operand, so operands stay in
          // order. Only operators that aren't commutative get here.
          Byte(operation + 2);
          Word(node.a->value);
          return Emit(*node.b, depth + 1);
        }
        Byte(operation);
        return Emit(*node.a, depth + 1) && Emit(*node.b, depth + 1);
      }
      case Kind::kCall:
        return node.special != Special::kNone ? EmitMinMax(node, depth) : EmitCall(node, depth);
    }
    return false;
  }

  bool EmitCall(const Node& node, int32_t depth) {
    const FunctionEntry& entry = *node.function;
    int32_t bits = 0;
    int32_t n = 0;
    // Counts from the last parameter, so the last inlinable one sets the lowest bit. For int
    // inRange(x, 1, 5) both bounds are constant and give 71 + 3 = 74; with only the upper bound
    // constant it is 72, with only the lower 73.
    for (uint32_t i = entry.count; i-- > 0;) {
      if (!entry.inlinable[i]) continue;
      if (node.args[i]->IsConstant()) bits |= 1 << n;
      ++n;
    }
    Byte(entry.operation + bits);
    for (uint32_t i = 0; i < entry.count; ++i) {
      // Uses the same condition as the bits above; if the two differed, the code would announce
      // words that aren't there.
      if (entry.inlinable[i] && node.args[i]->IsConstant()) {
        Word(node.args[i]->value);
      } else if (!Emit(*node.args[i], depth + 1)) {
        return false;
      }
    }
    return true;
  }

  bool EmitMinMax(const Node& node, int32_t depth) {
    // min starts at 79 and max at 83; the float forms lie 2 higher, and the form with a constant
    // on the right is 1 above each.
    const int32_t op = (node.special == Special::kMin ? 79 : 83) + (node.type == Type::kFloat ? 2 : 0);
    const std::vector<Node*>& args = node.args;
    const bool constantLast = args.back()->IsConstant();
    // Many arguments become nested operations of two: int min(x, y, z) is 79 x 79 y z, and min(x,
    // y, 3) is 79 x 80 y 3. Each argument thus lies a level deeper, which the depth passed on
    // accounts for.
    const size_t lastCode = constantLast ? args.size() - 2 : args.size() - 1;
    for (size_t i = 0; i < lastCode; ++i) {
      Byte(op);
      if (!Emit(*args[i], depth + 1 + static_cast<int32_t>(i))) return false;
    }
    const int32_t nested = depth + 1 + static_cast<int32_t>(lastCode);
    if (constantLast) {
      Byte(op + 1);
      if (!Emit(*args[lastCode], nested)) return false;
      Word(args.back()->value);
      return true;
    }
    return Emit(*args[lastCode], nested);
  }

  const char* source_;
  const AnimGraphControls& controls_;
  size_t cursor_ = 0;
  size_t start_ = 0;
  size_t length_ = 0;
  Tok token_ = Tok::kEnd;
  int32_t tokenOp_ = -1;
  // Read according to the token: an int, the bits of a float, the interned id of a string, or 0
  // and 1 for a bool. Other tokens leave the old value in place.
  int32_t tokenValue_ = 0;
  std::string error_;
  std::vector<uint8_t> code_;
  // The nodes of the usual expression, made here as needed; a longer one
  // goes on in growing chunks, all freed together.
  static constexpr size_t kInlineNodes = 16;
  // Raw bytes, so unused nodes cost no construction; inlineUsed_ tells the destructor how many
  // exist.
  alignas(Node) std::byte inlineNodes_[kInlineNodes * sizeof(Node)];
  size_t inlineUsed_ = 0;
  std::vector<std::unique_ptr<Node[]>> chunks_;
  size_t chunkSize_ = 0;
  // Counts the nodes taken from the newest chunk only; older chunks are full.
  size_t used_ = 0;
};

}  // namespace anim_expr_compiler

bool CompileExpression(const char* source, const AnimGraphControls& controls, AnimExprCompileResult& result) {
  // A null source is replaced here because the lexer reads characters without checking the
  // pointer. The compiler lives for this one call, and the result keeps no reference to its nodes
  // or to the source.
  anim_expr_compiler::Compiler compiler(source != nullptr ? source : "", controls);
  return compiler.Run(result);
}

}  // namespace zrn
