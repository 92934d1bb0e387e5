/*
 * Parses short script sources and checks the declarations that come out: types, variables,
 * functions, classes, enums, typedefs and modded classes. A ParsedSource takes a file name and a
 * text; the tests then walk its statements as syntax tree nodes, read its errors as "file(line)"
 * texts and look names up in the parser's class, enum and typedef maps. Many checks compare node
 * or token addresses, since sharing one node or keeping one token matters as much as the text. The
 * last tests leave parsing aside for ModifierFlags, which turns modifier words into bits, and for
 * the back end used when there is none.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/script/compiler/declaration_back_end.h"
#include "src/script/compiler/declaration_modifiers.h"
#include "src/script/compiler/syntax_tree.h"
#include "src/system/cparser.h"
#include "src/system/parser_keywords.h"
#include "tests/src/script/support/parse_source.h"

namespace zrn::test {
namespace {

using namespace SyntaxtTree;

const char* Name(const CParserToken* token) {
  return token != nullptr ? token->text : "<none>";
}

// The ">>" is written without a space, so one piece of text has to end the inner "array<int>" and
// the outer "map<...>" alike. Were just one list closed, "lists" could not be read as the
// variable's name.
TEST(DeclarationParser, ShiftRightClosesTwoArgumentLists) {
  const ParsedSource source("types.c", "map<string, array<int>> lists;\nint after;\n");
  // The text after "<<" is evaluated only when the assertion fails, so front() is not called on an
  // empty list.
  ASSERT_TRUE(source.Errors().empty()) << source.Errors().front();
  const auto* lists = static_cast<const VarNode*>(source.Statement(0));
  const TypeNode* map = lists->type;
  EXPECT_STREQ(Name(map->name), "map");
  ASSERT_NE(map->firstArg, nullptr);
  EXPECT_STREQ(Name(map->firstArg->name), "string");
  // Arguments are siblings linked by next, so the array is reached from "string", while its own
  // "int" hangs one level lower under firstArg.
  const auto* array = static_cast<const TypeNode*>(map->firstArg->next);
  ASSERT_NE(array, nullptr);
  EXPECT_STREQ(Name(array->name), "array");
  ASSERT_NE(array->firstArg, nullptr);
  EXPECT_STREQ(Name(array->firstArg->name), "int");
  EXPECT_EQ(array->next, nullptr);
  EXPECT_STREQ(Name(lists->name), "lists");
  // A second declaration shows that reading carries on at the right token once the double bracket
  // is used up.
  EXPECT_STREQ(Name(static_cast<const VarNode*>(source.Statement(1))->name), "after");
}

// One declaration with three declarators becomes three statements. The later ones point at the
// very type node and modifier run of the first, so a change made through one of them is seen by
// all three.
TEST(DeclarationParser, LaterDeclaratorsShareTypeAndModifiers) {
  const ParsedSource source("vars.c", "[Tag()]\nstatic const int a = 1, b[4], c;\n");
  ASSERT_TRUE(source.Errors().empty()) << source.Errors().front();
  const auto* a = static_cast<const VarNode*>(source.Statement(0));
  const auto* b = static_cast<const VarNode*>(source.Statement(1));
  const auto* c = static_cast<const VarNode*>(source.Statement(2));
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(Name(b->name), "b");
  EXPECT_EQ(b->type, a->type);
  EXPECT_EQ(c->type, a->type);
  EXPECT_EQ(b->firstModifier, a->firstModifier);
  // The count covers "static" and "const"; the bracketed attribute is kept apart from the
  // modifiers.
  EXPECT_EQ(c->modifierCount, 2u);
  // Attributes are the exception to the sharing: the first declarator alone carries them.
  EXPECT_NE(a->attributes, nullptr);
  EXPECT_EQ(b->attributes, nullptr);
  EXPECT_EQ(ExpressionText(b->arraySize), "4");
  EXPECT_EQ(b->isArray, 1);
}

// No "=" is written, yet the arguments after the name give the variable an initializer, the same
// kind of node that "new Shape(...)" stands for. Its type is the variable's own type node, not a
// copy.
TEST(DeclarationParser, ConstructorArgumentsAfterTheNameBecomeANew) {
  const ParsedSource source("vars.c", "void f()\n{\nShape s(1, \"two\");\n}\n");
  ASSERT_TRUE(source.Errors().empty()) << source.Errors().front();
  const auto* function = static_cast<const FuncDefNode*>(source.Statement());
  const auto* shape = static_cast<const VarNode*>(function->funcBody->body);
  // The cast above checks nothing, so the kind has to be confirmed before members of VarNode are
  // relied on.
  ASSERT_EQ(shape->kind, kVar);
  ASSERT_NE(shape->initializer, nullptr);
  ASSERT_EQ(shape->initializer->kind, kNew);
  EXPECT_EQ(static_cast<const NewOp*>(shape->initializer)->type, shape->type);
  EXPECT_EQ(ExpressionText(shape->initializer), "(new Shape 1 two)");
}

// The tilde and the class name end up in a single name token, so later code can compare a
// destructor's name as one text.
TEST(DeclarationParser, DestructorNameReadsTildeAndClassName) {
  const ParsedSource source("dtor.c", "class Lamp\n{\nvoid ~Lamp() {}\n};\n");
  ASSERT_TRUE(source.Errors().empty()) << source.Errors().front();
  const auto* lamp = static_cast<const ClassDefNode*>(source.Statement());
  const auto* destructor = static_cast<const FuncDefNode*>(lamp->classBody->body);
  ASSERT_EQ(destructor->kind, kFuncDef);
  EXPECT_STREQ(Name(destructor->name), "~Lamp");
  EXPECT_STREQ(Name(destructor->returnType->name), "void");
}

TEST(DeclarationParser, ForwardDeclarationIsNoDuplicateButASecondDefinitionIs) {
  const ParsedSource forward("classes.c", "class A;\nclass A\n{\n};\n");
  EXPECT_TRUE(forward.Errors().empty()) << forward.Errors().front();
  SyntaxtTree::ClassDefNode* entered = nullptr;
  // Finding a body on the entry proves that the map holds the definition and not the bodiless
  // forward declaration that came before it.
  ASSERT_TRUE(StringHashMapFind(forward.parser->Classes(), "A", entered));
  EXPECT_NE(entered->classBody, nullptr);
  EXPECT_EQ(forward.Statement(0)->kind, kClassDef);
  // The forward declaration still stands in the tree as a statement of its own, with a null body.
  EXPECT_EQ(static_cast<const ClassDefNode*>(forward.Statement(0))->classBody, nullptr);

  const ParsedSource twice("classes.c", "class A\n{\n};\nint x;\nclass A\n{\nint m;\n};\nint y;\n");
  EXPECT_EQ(twice.Errors(),
            std::vector<std::string>{"classes.c(5): error: Multiple declaration of class 'A'"});
  ASSERT_TRUE(StringHashMapFind(twice.parser->Classes(), "A", entered));
  EXPECT_EQ(entered, twice.Statement(0)) << "the first definition stays";
  EXPECT_STREQ(Name(static_cast<const VarNode*>(twice.Statement(2))->name), "y")
      << "the second is dropped and reading goes on after it";
}

// An enum needs no ";" after its brace. The cases also cover a comma before the brace, items
// parted by a line end alone, and an empty body, which gives no items and no error.
TEST(DeclarationParser, EnumBodiesEndAtTheirBrace) {
  const struct {
    const char* source;
    const char* items;
  } cases[] = {
      {"enum E { A, B };\n", "A B"},
      {"enum E { A, B, };\n", "A B"},
      {"enum E { A = 1, B }\n", "(= A 1) B"},
      {"enum E\n{\n  A\n  B = 2\n}\n", "A (= B 2)"},
      {"enum E {}\n", ""},
  };
  for (const auto& c : cases) {
    const ParsedSource source("enum.c", c.source);
    EXPECT_TRUE(source.Errors().empty()) << c.source << source.Errors().front();
    const auto* definition = static_cast<const EnumDefNode*>(source.Statement());
    ASSERT_NE(definition, nullptr) << c.source;
    std::string items;
    for (const Node* item = definition->firstItem; item != nullptr; item = item->next) {
      // A space goes before each item but the first, so an empty enum compares equal to the empty
      // text.
      items += (items.empty() ? "" : " ") + ExpressionText(item);
    }
    EXPECT_EQ(items, c.items) << c.source;
    EnumDefNode* entered = nullptr;
    EXPECT_TRUE(StringHashMapFind(source.parser->Enums(), "E", entered)) << c.source;
  }
}

// Unlike a second class definition, a repeated typedef raises no error. Both have the name
// "Count", so the node's address is what tells which one the map kept.
TEST(DeclarationParser, TypedefMapKeepsTheFirstOfOneName) {
  const ParsedSource source("typedef.c", "typedef int Count;\ntypedef float Count;\n");
  EXPECT_TRUE(source.Errors().empty());
  TypeDefNode* entered = nullptr;
  ASSERT_TRUE(StringHashMapFind(source.parser->Typedefs(), "Count", entered));
  EXPECT_EQ(entered, source.Statement(0));
}

// Each parameter is a variable node whose type is the word before it, here "Class", and further
// parameters follow through next.
TEST(DeclarationParser, TemplateParametersAreTypedNames) {
  const ParsedSource source("template.c", "class Box<Class T, Class U>\n{\nT m_Item;\n};\n");
  ASSERT_TRUE(source.Errors().empty()) << source.Errors().front();
  const auto* box = static_cast<const ClassDefNode*>(source.Statement());
  ASSERT_NE(box->templateParams, nullptr);
  EXPECT_STREQ(Name(box->templateParams->name), "T");
  EXPECT_STREQ(Name(box->templateParams->type->name), "Class");
  ASSERT_NE(box->templateParams->next, nullptr);
  EXPECT_STREQ(Name(static_cast<const VarNode*>(box->templateParams->next)->name), "U");
}

TEST(ModdedClasses, UnknownReplacedClassIsReported) {
  const ParsedSource source("modded.c", "int a;\n\nmodded class Ghost\n{\n};\n");
  EXPECT_EQ(source.Errors(), std::vector<std::string>{"modded.c(3): error: Unknown type 'Ghost'"});
}

TEST(ModdedClasses, ChainRenamesEachReplacedClassWithItsConstructorsAndDestructors) {
  const ParsedSource source("modded.c",
                            "class Door\n{\nvoid Door() {}\nvoid ~Door() {}\nvoid Open() {}\n};\n"
                            "modded class Door\n{\nvoid Door() {}\nvoid ~Door() {}\n};\n"
                            "modded class Door\n{\nvoid ~Door() {}\n};\n");
  ASSERT_TRUE(source.Errors().empty()) << source.Errors().front();
  const auto* original = static_cast<const ClassDefNode*>(source.Statement(0));
  const auto* first = static_cast<const ClassDefNode*>(source.Statement(1));
  const auto* second = static_cast<const ClassDefNode*>(source.Statement(2));

  EXPECT_STREQ(Name(original->name), "Door@0#7");
  const auto* constructor = static_cast<const FuncDefNode*>(original->classBody->body);
  const auto* destructor = static_cast<const FuncDefNode*>(constructor->next);
  // Constructors and destructors follow their class's new name, since they are known by it; an
  // ordinary method such as Open keeps its own.
  const auto* open = static_cast<const FuncDefNode*>(destructor->next);
  EXPECT_STREQ(Name(constructor->name), "Door@0#7");
  EXPECT_STREQ(Name(destructor->name), "~Door@0#7");
  EXPECT_STREQ(Name(open->name), "Open");

  EXPECT_STREQ(Name(first->name), "Door@0#12");
  ASSERT_NE(first->base, nullptr);
  // Token addresses are compared, so the base name is the renamed token itself and shows the
  // generated name too.
  EXPECT_EQ(first->base->name, original->name) << "derives from the class it replaced";
  const auto* firstConstructor = static_cast<const FuncDefNode*>(first->classBody->body);
  EXPECT_STREQ(Name(firstConstructor->name), "Door@0#12");
  EXPECT_STREQ(Name(static_cast<const FuncDefNode*>(firstConstructor->next)->name), "~Door@0#12");

  EXPECT_STREQ(Name(second->name), "Door") << "the last of the chain keeps the written name";
  ASSERT_NE(second->base, nullptr);
  EXPECT_EQ(second->base->name, first->name);
  EXPECT_STREQ(Name(static_cast<const FuncDefNode*>(second->classBody->body)->name), "~Door");

  // The map has to follow the renaming: the written name leads to the newest class, and each
  // generated name to the class that now bears it.
  ClassDefNode* entered = nullptr;
  ASSERT_TRUE(StringHashMapFind(source.parser->Classes(), "Door", entered));
  EXPECT_EQ(entered, second);
  ASSERT_TRUE(StringHashMapFind(source.parser->Classes(), "Door@0#7", entered));
  EXPECT_EQ(entered, original);
  ASSERT_TRUE(StringHashMapFind(source.parser->Classes(), "Door@0#12", entered));
  EXPECT_EQ(entered, first);
}

TEST(ModdedClasses, GeneratedNamesDoNotMoveTheTokensTheTreePointsAt) {
  // Many modded classes of classes with destructors: the names made after
  // the parse would move the token records were no room kept for them.
  std::string text;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "C" + std::to_string(i);
    text += "class " + name + " { void ~" + name + "() {} };\n";
    text += "modded class " + name + " { void ~" + name + "() {} };\n";
  }
  const ParsedSource source("many.c", text);
  ASSERT_TRUE(source.Errors().empty()) << source.Errors().front();
  const CParserToken* const firstToken = &source.tokenizer.TokenAt(0);
  const auto* last = static_cast<const ClassDefNode*>(source.Statement(79));
  ASSERT_NE(last, nullptr);
  EXPECT_STREQ(Name(last->name), "C39");
  EXPECT_STREQ(Name(static_cast<const ClassDefNode*>(source.Statement(0))->name), "C0@0#2");
  EXPECT_EQ(&source.tokenizer.TokenAt(0), firstToken);
  // Every tree token still lies in the tokenizer's array.
  const CParserToken* const end = firstToken + source.tokenizer.TokenCount();
  // Addresses are checked rather than texts, because a pointer left behind by a moved array might
  // still happen to read correctly.
  for (int i = 0; i < 80; ++i) {
    const auto* definition = static_cast<const ClassDefNode*>(source.Statement(i));
    EXPECT_GE(definition->name, firstToken);
    EXPECT_LT(definition->name, end);
  }
}

// The variable flags are returned and the function flags are ored into the first argument. The two
// sets number their bits separately: 0x80 is "local" for a variable but "volatile" for a function,
// so they must not be mixed. "proto" sets neither.
TEST(ModifierFlags, EveryWordGivesItsVariableAndFunctionFlags) {
  const struct {
    Keyword word;
    uint32_t variableFlags;
    uint32_t functionFlags;
  } cases[] = {
      {Keyword::kVolatile, 0, 0x80},   {Keyword::kPrivate, 0x2, 0x2},
      {Keyword::kEvent, 0, 0x100},     {Keyword::kNative, 0, 0x20},
      {Keyword::kOwned, 0x800, 0},     {Keyword::kOut, 0x1000, 0},
      {Keyword::kInout, 0x2000, 0},    {Keyword::kNotnull, 0x4000, 0},
      {Keyword::kLocal, 0x80, 0},      {Keyword::kAutoptr, 0x200, 0},
      {Keyword::kStatic, 0x4, 0x4},    {Keyword::kConst, 0x10, 0},
      {Keyword::kReference, 0x400, 0}, {Keyword::kProtected, 0x1, 0x1},
      {Keyword::kExternal, 0, 0x4000}, {Keyword::kOverride, 0, 0x1000},
      {Keyword::kProto, 0, 0},
  };
  for (const auto& c : cases) {
    const CParserToken token{KeywordText(c.word), kTokenSymbol, 0};
    // Starts from zero for each word, as bits left from the word before would otherwise stay in.
    uint32_t functionFlags = 0;
    EXPECT_EQ(ModifierFlags(functionFlags, &token, 1), c.variableFlags) << token.text;
    EXPECT_EQ(functionFlags, c.functionFlags) << token.text;
  }
}

TEST(ModifierFlags, WordsCombineAndEqualTextsCount) {
  // A text equal to a keyword but stored elsewhere still counts.
  const std::string staticCopy = "static";
  // Token kinds are mixed on purpose: the text decides, not the kind or the address. "Shape" is no
  // modifier and adds nothing, so the variable flags come to 0x14 and the function flags to
  // 0x8024.
  const CParserToken tokens[] = {
      {staticCopy.c_str(), kTokenString, 0},
      {KeywordText(Keyword::kConst), kTokenSymbol, 0},
      {"Shape", kTokenString, 0},
      {KeywordText(Keyword::kNative), kTokenSymbol, 0},
  };
  uint32_t functionFlags = 0x8000;
  EXPECT_EQ(ModifierFlags(functionFlags, tokens, 4), 0x4u | 0x10u);
  EXPECT_EQ(functionFlags, 0x8000u | 0x4u | 0x20u) << "ored into what was there";
}

TEST(DeclarationBackEnd, WithoutABackEndNothingResolvesAndNothingIsReported) {
  const ParsedSource source("types.c", "static Shape s;\n");
  const auto* variable = static_cast<const VarNode*>(source.Statement());
  AbsentDeclarationBackEnd absent;
  DeclarationBackEnd& backEnd = absent;
  DeclaredType result;
  // Set beforehand so that the zero expected below shows the call clearing the flags, not merely
  // leaving them alone.
  result.flags = 0x40;
  EXPECT_EQ(backEnd.ResolveDeclaredType(nullptr, *variable->type, result, variable->firstModifier,
                                        variable->modifierCount),
            -1);
  EXPECT_EQ(result.type, nullptr);
  EXPECT_EQ(result.flags, 0u);
  EXPECT_EQ(backEnd.CompileTemplateInstance(nullptr, *variable->type), nullptr);
  EXPECT_EQ(source.tokenizer.ErrorCount(), 0);
}

}  // namespace
}  // namespace zrn::test
