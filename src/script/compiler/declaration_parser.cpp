// The readers of declarations (types as written, variables, functions,
// classes, enums, typedefs) and the rewiring of modded classes.

#include <cstdio>
#include <cstring>
#include <string>

#include "src/script/compiler/declaration_modifiers.h"
#include "src/script/compiler/script_parser.h"
#include "src/system/cparser.h"

namespace zrn {

using namespace SyntaxtTree;

namespace {

// className comes without the "~", so "~Foo" matches "Foo" while a constructor's "Foo" does not.
bool IsDestructorOf(const char* name, const char* className) {
  return name[0] == '~' && std::strcmp(name + 1, className) == 0;
}

}  // namespace

// depth counts the type lists still open. A type raises it by one and normally leaves with it back
// at entry. A ">>" token closes two lists at once: in "A<B<C>>" B sees it with depth 2, lowers
// depth to 1 and leaves at 0, and A finds 0 <= its entry 0 and knows that its own list is closed
// too.
TypeNode* ScriptParser::ParseType(int& depth) {
  NestingGuard guard(*this);
  auto* const node = Make<TypeNode>();
  if (!guard.Entered()) return node;
  const int entry = depth;
  ++depth;
  node->name = TakeName();
  if (node->name == nullptr) {
    depth = entry;
    return node;
  }
  if (CurrentIs(words_.less)) {
    ExpectAndAdvance(nullptr, true);
    TypeNode* last = nullptr;
    while (!CurrentIs(words_.greater)) {
      if (abandonLine_ || Current() == nullptr) {
        if (!abandonLine_) {
          Error("Expected '%s' or '%s', not a '%s'", words_.comma, words_.greater,
                Describe(Current()));
        }
        // The count goes back to entry on failure, so the enclosing type does not take a broken
        // argument for a ">>" that closed its list.
        depth = entry;
        return node;
      }
      TypeNode* const argument = ParseType(depth);
      Chain(node->firstArg, last, argument);
      // The argument's ">>" closed this list as well.
      if (depth <= entry) return node;
      if (CurrentIs(words_.shiftRight)) {
        --depth;
        break;
      }
      if (CurrentIs(words_.comma)) {
        ExpectAndAdvance(nullptr, true);
        continue;
      }
      if (CurrentIs(words_.greater)) break;
      if (!abandonLine_) {
        Error("Expected '%s' or '%s', not a '%s'", words_.comma, words_.greater,
              Describe(Current()));
      }
      depth = entry;
      return node;
    }
    // Steps over the ">" or the ">>" that ended the list; after a ">>" the enclosing list must not
    // consume another token.
    ExpectAndAdvance(nullptr, true);
  }
  if (CurrentIs(words_.openBracket)) {
    ExpectAndAdvance(nullptr, true);
    node->isArray = 1;
    ExpectAndAdvance(words_.closeBracket, true);
  }
  --depth;
  return node;
}

// In "int a, b" the b is read with a as previous and shares its type node and modifier words, but
// not its attributes. Null means no usable variable was read; a node whose array bracket is broken
// is still returned.
VarNode* ScriptParser::ParseVariable(ExpressionNode* attributes, const VarNode* previous) {
  auto* const node = Make<VarNode>();
  if (previous != nullptr) {
    node->firstModifier = previous->firstModifier;
    node->modifierCount = previous->modifierCount;
    node->type = previous->type;
  } else {
    node->attributes = attributes;
    // Points at the current token even when that is no modifier, so it means something only
    // together with modifierCount. ModifierFlags indexes the words from here, which needs the
    // tokens to lie next to each other.
    node->firstModifier = Current();
    while (Current() != nullptr && IsVariableModifier(Current()->text)) {
      ++node->modifierCount;
      if (!ExpectAndAdvance(nullptr, true)) break;
    }
    int depth = 0;
    node->type = ParseType(depth);
  }
  node->name = TakeName();
  if (node->name == nullptr) return nullptr;
  if (CurrentIs(words_.openBracket)) {
    node->isArray = 1;
    ExpectAndAdvance(nullptr, true);
    if (!CurrentIs(words_.closeBracket)) node->arraySize = ParseExpression(false);
    if (!ExpectAndAdvance(words_.closeBracket, true)) return node;
  }
  if (CurrentIs(words_.assign)) {
    ExpectAndAdvance(nullptr, true);
    node->initializer = ParseExpression(true);
  }
  if (CurrentIs(words_.openParen)) {
    // "Foo x(1, 2)" becomes the same tree as an initializer that creates a Foo. The NewOp borrows
    // the variable's type node, so that node has two users.
    auto* const creation = Make<NewOp>();
    creation->type = node->type;
    if (!ParseArguments(creation->firstArgument)) return nullptr;
    if (!ExpectAndAdvance(words_.closeParen, true)) return nullptr;
    node->initializer = creation;
  }
  return node;
}

// The node is returned even when reading stops early, without a name, with a broken parameter list
// or without a body, so its users must check name and funcBody.
FuncDefNode* ScriptParser::ParseFunction(ExpressionNode* attributes) {
  auto* const node = Make<FuncDefNode>();
  node->attributes = attributes;
  node->firstModifier = Current();
  while (Current() != nullptr && IsFunctionModifier(Current()->text)) {
    ++node->modifierCount;
    if (!ExpectAndAdvance(nullptr, true)) break;
  }
  int depth = 0;
  node->returnType = ParseType(depth);
  if (CurrentIs(words_.tilde)) {
    ExpectAndAdvance(nullptr, true);
    node->name = TakeName();
    // A token read twice (an included file's lines used again) is renamed
    // once: no word starts with "~".
    if (node->name != nullptr && node->name->text[0] != '~') {
      // Joins two tokens into one name: after "~" and "Foo" the token that held "Foo" reads
      // "~Foo". ProcessModdedClasses recognises destructors by this spelling. The index is the
      // token's place in the tokenizer's array.
      const std::string destructor = std::string("~") + node->name->text;
      const auto index = static_cast<uint32_t>(node->name - &tokenizer_.TokenAt(0));
      tokenizer_.ReplaceTokenText(index, destructor.c_str(),
                                  static_cast<uint32_t>(destructor.size()));
    }
  } else {
    node->name = TakeName();
  }
  if (node->name == nullptr) return node;

  if (!ExpectAndAdvance(words_.openParen, true)) return node;
  VarNode* last = nullptr;
  const bool listed = ReadSeparatedList(
      words_.closeParen, [&] { Chain(node->firstParam, last, ParseVariable(nullptr, nullptr)); });
  if (!listed) return node;
  if (!ExpectAndAdvance(words_.closeParen, true)) return node;
  // A prototype leaves its ";" to the block loop.
  if (!CurrentIs(words_.semicolon)) node->funcBody = ParseBlock(node);
  return node;
}

// Modded classes are only collected here, while ordinary ones with a body enter classes_.
// ProcessModdedClasses joins the two afterwards, so a modded class may be read before the class it
// changes.
ClassDefNode* ScriptParser::ParseClass(ExpressionNode* attributes) {
  auto* const node = Make<ClassDefNode>();
  node->attributes = attributes;
  const bool modded = CurrentIs(words_.modded);
  if (modded) ExpectAndAdvance(nullptr, true);
  if (!ExpectAndAdvance(words_.classWord, true)) return nullptr;
  node->name = TakeName();
  if (node->name == nullptr) return nullptr;

  if (CurrentIs(words_.less)) {
    ExpectAndAdvance(nullptr, true);
    VarNode* last = nullptr;
    const bool listed = ReadSeparatedList(words_.greater, [&] {
      Chain(node->templateParams, last, ParseVariable(nullptr, nullptr));
    });
    // A broken parameter list ends the class there.
    if (!listed) return node;
    ExpectAndAdvance(nullptr, true);
  }
  if (CurrentIs(words_.colon) || CurrentIs(words_.extends)) {
    ExpectAndAdvance(nullptr, true);
    int depth = 0;
    node->base = ParseType(depth);
  }
  if (CurrentIs(words_.semicolon)) {
    // A forward declaration: no body, and no entry in the class map.
    ExpectAndAdvance(nullptr, true);
    return node;
  }
  node->classBody = ParseBlock(node);

  if (modded) {
    modded_.push_back(node);
  } else if (node->classBody != nullptr) {
    if (StringHashMapContains(classes_, node->name->text)) {
      // The message names the second definition's line; reading goes on
      // where it stands.
      const int32_t line = tokenizer_.CurrentLine();
      const uint32_t token = tokenizer_.TokenIndexInLine();
      tokenizer_.SetCursor(static_cast<uint32_t>(node->line - &tokenizer_.LineAt(0)), 0);
      Error("Multiple declaration of class '%s'", node->name->text);
      if (line >= 0) tokenizer_.SetCursor(static_cast<uint32_t>(line), token);
      return nullptr;
    }
    StringHashMapInsertB(classes_, node->name->text, node);
  }
  return node;
}

EnumDefNode* ScriptParser::ParseEnum() {
  auto* const node = Make<EnumDefNode>();
  ExpectAndAdvance(words_.enumWord, true);
  node->name = TakeName();
  if (node->name == nullptr) return nullptr;
  if (CurrentIs(words_.colon)) {
    ExpectAndAdvance(nullptr, true);
    int depth = 0;
    node->base = ParseType(depth);
  }
  if (!ExpectAndAdvance(words_.openBrace, true)) return nullptr;
  ExpressionNode* last = nullptr;
  while (!abandonLine_ && !CurrentIs(words_.closeBrace)) {
    const int32_t line = tokenizer_.CurrentLine();
    const uint32_t token = tokenizer_.TokenIndexInLine();
    Chain(node->firstItem, last, ParseExpression(false));
    if (CurrentIs(words_.closeBrace)) break;
    // The separator: a ",", or the end of the enumerator's line.
    ExpectAndAdvance(nullptr, true);
    // A cursor that has not moved would keep this loop running forever; after the break the "}"
    // expected below decides the result.
    if (tokenizer_.CurrentLine() == line && tokenizer_.TokenIndexInLine() == token) break;
  }
  if (!ExpectAndAdvance(words_.closeBrace, true)) return nullptr;
  return node;
}

TypeDefNode* ScriptParser::ParseTypedef() {
  auto* const node = Make<TypeDefNode>();
  ExpectAndAdvance(words_.typedefWord, true);
  int depth = 0;
  node->type = ParseType(depth);
  node->name = TakeName();
  if (node->name == nullptr) return nullptr;
  // A second typedef of one name keeps the first; the compiler reports it.
  StringHashMapInsertB(typedefs_, node->name->text, node);
  return node;
}

// Modded classes --------------------------------------------------------------------

const CParserToken* ScriptParser::GenerateToken(const char* text) {
  if (generatedRoom_ == 0) return nullptr;
  --generatedRoom_;
  return tokenizer_.AddDetachedToken(kTokenString, text, static_cast<uint32_t>(std::strlen(text)));
}

void ScriptParser::ProcessModdedClasses() {
  // The generated names fit in the room the constructor reserved, so the
  // records the tree points at stay where they are.
  for (ClassDefNode* const modded : modded_) {
    const char* const name = modded->name->text;
    ClassDefNode* replaced = nullptr;
    // The class is known to the parent but not here. The modded class extends it under the same
    // name and enters classes_, so a further modded class of that name takes the renaming path
    // below.
    if (!StringHashMapFind(classes_, name, replaced) && parentHasClass_ && parentHasClass_(name)) {
      auto* const base = Make<TypeNode>();
      base->line = modded->line;
      base->name = modded->name;
      modded->base = base;
      modded->replacesParentClass = true;
      StringHashMapInsertB(classes_, name, modded);
      continue;
    }
    if (replaced == nullptr) {
      const int32_t line = tokenizer_.CurrentLine();
      const uint32_t token = tokenizer_.TokenIndexInLine();
      if (modded->line != nullptr) {
        tokenizer_.SetCursor(static_cast<uint32_t>(modded->line - &tokenizer_.LineAt(0)), 0);
      }
      Error("Unknown type '%s'", name);
      if (line >= 0) tokenizer_.SetCursor(static_cast<uint32_t>(line), token);
      // An unknown class ends the whole pass; the modded classes after it stay unlinked.
      return;
    }
    char generated[512];
    // The suffix is the place of the modded class, not of the class being renamed. The generated
    // name is cut at 511 characters.
    std::snprintf(generated, sizeof generated, "%s@%d#%d", replaced->name->text,
                  modded->line != nullptr ? static_cast<int>(modded->line->module) : 0,
                  modded->line != nullptr ? static_cast<int>(modded->line->sourceLine) : 0);
    const CParserToken* const renamed = GenerateToken(generated);
    if (renamed == nullptr) return;

    auto* const base = Make<TypeNode>();
    base->line = modded->line;
    base->name = renamed;
    modded->base = base;

    const char* const oldName = replaced->name->text;
    if (replaced->classBody != nullptr) {
      const std::string destructorName = std::string("~") + generated;
      for (Node* member = replaced->classBody->body; member != nullptr; member = member->next) {
        if (member->kind != kFuncDef) continue;
        auto* const function = static_cast<FuncDefNode*>(member);
        if (function->name == nullptr) continue;
        // Constructors carry the class's name and destructors the same name with "~", so both must
        // follow the renaming or they would no longer match their class.
        if (std::strcmp(function->name->text, oldName) == 0) {
          function->name = renamed;
        } else if (IsDestructorOf(function->name->text, oldName)) {
          const CParserToken* const destructor = GenerateToken(destructorName.c_str());
          if (destructor != nullptr) function->name = destructor;
        }
      }
    }
    replaced->name = renamed;

    // The existing entry now leads to the modded class and the renamed class gets an entry of its
    // own, under the name that the new base node refers to.
    StringHashMapValueAt(classes_, StringHashMapFindEntry(classes_, name)) = modded;
    StringHashMapInsertB(classes_, renamed->text, replaced);
  }
}

}  // namespace zrn
