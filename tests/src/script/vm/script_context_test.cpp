/*
 * Drives a ScriptContext and the modules, classes, instances and texts it holds through their
 * lifetimes, and reads the outcome from counts and pointer identity. The context is itself a
 * module, so module counts start at 1. A child module holds its parent, and a live instance holds
 * the module of its class, so destruction runs from the instance up that chain. Further tests
 * check member offsets, lookup along base classes, the parsing of values from text and the limits
 * on recycled blocks and long texts.
 */
#include "src/script/vm/script_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/system/cparser.h"
#include "src/system/parser_scanners.h"
#include "tests/src/script/vm/script_fixture.h"

namespace zrn {
namespace {

TEST_F(ContextFixture, NewContextIsItsOnlyModuleWithEmptyStringRegisters) {
  EXPECT_EQ(context.ModuleCount(), 1u);
  EXPECT_TRUE(context.HasModule(&context));
  EXPECT_EQ(ScriptContext::Current(), &context);
  for (int n = 0; n < ScriptContext::kRegisterCount; ++n) {
    EXPECT_EQ(context.Register('s', n).value.text, context.EmptyString());
    EXPECT_EQ(context.Register('m', n).flags & kVarRegister, kVarRegister);
  }
  EXPECT_STREQ(context.Register('v', 15).name, "@v15");
  EXPECT_EQ(context.FindGlobal("true")->value.i, 1);
  // Type-table order fixes the built-in indexes.
  const char* order[] = {"int",  "float", "vector",   "string", "void", "Class",
                         "func", "bool",  "typename", "array",  "set",  "map"};
  for (size_t n = 0; n < 12; ++n) EXPECT_STREQ(context.Types()[n]->Name(), order[n]);
  EXPECT_TRUE(context.ArrayTemplate()->IsManaged());
  EXPECT_EQ(context.MapTemplate()->NativeSize(), 32u);
}

TEST_F(ContextFixture, ModuleNameInsideItsPoolKeepsPointerAndEmptyNameIsPoolEmptyText) {
  ScriptModule* module = context.CreateModule("Game", nullptr, 4096);
  EXPECT_STREQ(module->Name(), "Game");
  // Interning text that the pool already holds gives back the same pointer, so equality here
  // proves the name itself is a pool text.
  EXPECT_EQ(module->Pool().Intern(module->Name()), module->Name());
  ScriptModule* unnamed = context.CreateModule("", module, 4096);
  EXPECT_EQ(unnamed->Name(), unnamed->Pool().EmptyText());
  // One reference belongs to this test and one to the child; releasing the child gives back the
  // second, so the final release of the parent is the last.
  EXPECT_EQ(module->RefCount(), 2);
  unnamed->ReleaseRef();
  EXPECT_EQ(module->RefCount(), 1);
  module->ReleaseRef();
  EXPECT_EQ(context.ModuleCount(), 1u);
}

TEST_F(ContextFixture, LastInstanceOfUnreferencedModuleDestroysModuleAndParent) {
  ScriptModule* parent = context.CreateModule("Lib", nullptr, 4096);
  ScriptModule* child = context.CreateModule("Game", parent, 4096);
  auto* childClass = new Class(child->Pool().Intern("Thing"), child, child->NextTypeIndex(),
                               context.RootClass(), 16);
  child->AddType(childClass);
  Instance* instance = context.CreateClassInstance(*childClass, false);
  // After both releases only the instance keeps the child, and only the child keeps the parent, so
  // the count is still 3 with the context. Releasing the instance undoes the whole chain.
  parent->ReleaseRef();
  child->ReleaseRef();
  EXPECT_EQ(context.ModuleCount(), 3u);
  EXPECT_TRUE(context.IsLiveInstance(instance));
  instance->Release();
  EXPECT_EQ(context.ModuleCount(), 1u);
  EXPECT_EQ(context.RefCount(), 1);
}

TEST_F(ContextFixture, AModuleReleasedAsACountedObjectLeavesTheContextAndItsParent) {
  ScriptModule* parent = context.CreateModule("Lib", nullptr, 4096);
  ScriptModule* child = context.CreateModule("Game", parent, 4096);
  parent->ReleaseRef();  // the child's reference keeps it
  // The count is changed through the base type, the way a holder that knows nothing of modules
  // would do it. From 1 it goes to 2 and back to 1, which must destroy nothing; the next release
  // reaches 0 and takes child and parent along.
  BaseCountObject& counted = *child;
  counted.AddRef();
  counted.ReleaseRef();
  EXPECT_EQ(context.ModuleCount(), 3u);
  counted.ReleaseRef();
  EXPECT_EQ(context.ModuleCount(), 1u) << "module destruction, not a bare delete";
  EXPECT_EQ(context.RefCount(), 1);
}

// A script that keeps an instance of its own class in its own global holds
// its module until the context goes; its owners may have let go of the
// parent first. The child must go before the parent: its globals of the
// parent's classes are released through the parent's types.
TEST(ContextTeardown, AModuleHeldByItsOwnInstanceGoesBeforeItsParent) {
  auto context = std::make_unique<ScriptContext>(CreateStaticBuffer(1 << 16, false));
  ScriptModule* parent = context->CreateModule("Lib", nullptr, 4096);
  auto* param = new Class(parent->Pool().Intern("Param"), parent, parent->NextTypeIndex(),
                          context->RootClass(), 16);
  parent->AddType(param);
  ScriptModule* child = context->CreateModule("Game", parent, 4096);
  auto* holder = new Class(child->Pool().Intern("Holder"), child, child->NextTypeIndex(),
                           context->RootClass(), 16);
  child->AddType(holder);
  // The autoptr global owns the instance, the instance holds the module and the module holds the
  // global, a ring that no release from outside can open.
  Variable* kept = child->NewVariable(holder, kVarModule | kVarAutoptr, 1, true,
                                      child->Pool().Intern("g_Holder"));
  kept->value.p = context->CreateClassInstance(*holder, false);
  child->Globals().push_back(kept);
  child->Globals().push_back(
      child->NewVariable(param, kVarModule, 1, true, child->Pool().Intern("g_Param")));
  parent->ReleaseRef();
  child->ReleaseRef();
  ASSERT_EQ(context->ModuleCount(), 3u) << "the kept instance holds both";
  context.reset();  // under the address sanitizer a freed parent shows here
}

TEST_F(ContextFixture, UnloadGivesBackOwnedInstancesPooledInstancesAndMethodValues) {
  Class* held = context.RootClass()->CreateDerivedClass(context, "Held", 0);
  Instance* owned = context.CreateClassInstance(*held, false);
  Instance* referenced = context.CreateClassInstance(*held, false);
  ScriptModule* module = context.CreateModule("Owner", nullptr, 4096);
  Variable* owner = module->NewVariable(held, kVarAutoptr, 1, true, "owner");
  Variable* plain = module->NewVariable(held, 0, 1, true, "plain");
  // Both pointers are stored without taking a reference, so each instance has the single one from
  // its creation. The autoptr global gives that one back at unload; the plain global leaves it for
  // the test to release.
  owner->value.p = owned;
  plain->value.p = referenced;
  module->AddModuleGlobal(owner);
  module->AddModuleGlobal(plain);

  // A pooled instance, a member's attribute list and a method whose
  // parameter holds a heap text: the leak checker sees any left behind.
  auto* local = new Class(module->Pool().Intern("Local"), module, module->NextTypeIndex(),
                          context.RootClass(), 16);
  module->AddType(local);
  // With a pool limit the released instance is kept for reuse instead of freed, so the class still
  // has one to give back when the module goes.
  local->SetPoolLimit(2);
  Member(*local, context.StringType(), 0, 1, "name")->attributes.push_back({"tag", nullptr});
  context.CreateClassInstance(*local, false)->Release();
  ASSERT_EQ(local->PooledCount(), 1u);
  auto* method = new FunctionRecord();
  method->name = module->Pool().Intern("Named");
  method->module = module;
  method->paramCount = 1;
  method->locals.push_back(module->NewVariable(context.StringType(), kVarLocal, 1, true, "s"));
  context.SetString("a heap text", nullptr, &method->locals[0]->value.text, true);
  local->AddFunction(method);

  module->ReleaseRef();
  EXPECT_FALSE(context.IsLiveInstance(owned)) << "the owning global released its instance";
  EXPECT_TRUE(context.IsLiveInstance(referenced));
  referenced->Release();
}

TEST_F(ContextFixture, DyingModuleDropsItsWatchesAndDeclarationsAreStorageless) {
  ScriptModule* module = context.CreateModule("Watched", nullptr, 4096);
  Variable* inModule = module->NewVariable(context.IntType(), 0, 1, true, "w");
  inModule->module = module;
  Variable* global = context.AddGlobalVariable("limit", context.IntType(), 0);
  context.AddWatch(*inModule, 1);
  context.AddWatch(*global, 2);
  const Variable* gone = inModule;
  module->ReleaseRef();
  EXPECT_FALSE(context.IsWatched(gone));
  EXPECT_TRUE(context.IsWatched(global));
  EXPECT_EQ(context.FindGlobal("limit"), global);

  Class* cls = context.RootClass()->CreateDerivedClass(context, "Decl", 0);
  // AddClassVariable only declares: with no per-instance storage behind the variable, the class's
  // data size stays 0.
  MemberVariable* shared = context.AddClassVariable(*cls, "shared", context.IntType(), 0);
  EXPECT_FALSE(shared->IsInstanceMember());
  EXPECT_EQ(cls->ScriptDataSize(), 0u);
  EXPECT_EQ(context.DeclareEnum("Colour")->Flags(), 33u);
}

// Offsets count 4-byte units from the start of the instance data, while dataSize is in bytes.
struct LayoutCase {
  const char* label;
  std::vector<std::pair<char, uint32_t>> members;  // type letter, flags
  std::vector<uint16_t> offsets;
  uint32_t dataSize;
};

TEST_F(ContextFixture, MemberLayoutTable) {
  // In the first case the float takes bytes 0 to 3, a gap of 4 puts the vectors at byte 8, which
  // is offset 2, and 3 * 3 floats make 36 bytes with 8 more beside them: 52 in all. Two ints fill
  // bytes 0 to 7, so the string needs no gap, but one int before a class reference does. In the
  // last case the static member gets the offset reached so far, 1, without moving it, so the float
  // lands on 1 too and ends at byte 8.
  const LayoutCase cases[] = {
      {"float then 3 vectors", {{'f', 0}, {'V', 0}}, {0, 2}, 4 + 4 + (4 * 3 * 3 + 8)},
      {"int int string", {{'i', 0}, {'i', 0}, {'s', 0}}, {0, 1, 2}, 16},
      {"int then class ref", {{'i', 0}, {'c', 0}}, {0, 2}, 16},
      {"static and const take no storage",
       {{'i', 0}, {'i', kVarStatic | kVarConst}, {'f', 0}},
       {0, 1, 1},
       8},
  };
  int n = 0;
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.label);
    Class* cls = context.RootClass()->CreateDerivedClass(
        context, context.Pool().Intern(("L" + std::to_string(n++)).c_str()), 0);
    std::vector<MemberVariable*> members;
    for (auto [letter, flags] : c.members) {
      VarType* type = letter == 'f'   ? context.FloatType()
                      : letter == 'V' ? context.VectorType()
                      : letter == 's' ? context.StringType()
                      : letter == 'c' ? static_cast<VarType*>(context.RootClass())
                                      : context.IntType();
      auto* member = static_cast<MemberVariable*>(
          context.NewVariable(type, kVarMember | flags, letter == 'V' ? 3 : 1, false, "m"));
      cls->AddVariable(member);
      members.push_back(member);
    }
    for (size_t k = 0; k < members.size(); ++k) EXPECT_EQ(members[k]->offset, c.offsets[k]);
    EXPECT_EQ(cls->ScriptDataSize(), c.dataSize);
  }
}

// Takes the place of the code that runs script functions: user carries the recorder back in, and
// each call only notes the function's name.
struct Recorder {
  std::vector<std::string> calls;
  static void Run(ScriptContext&, FunctionRecord& function, Instance*, void* user) {
    static_cast<Recorder*>(user)->calls.emplace_back(function.name);
  }
};

// The name is kept as a pointer, so it must outlive the class; the callers pass literals. The code
// field only gets a non-null address, here the record's own, as the recorder never runs it. The
// returned index is what SetConstructor and SetDestructor take.
int32_t AddMethod(Class& cls, const char* name) {
  auto* function = new FunctionRecord();
  function->name = name;
  function->code = function;
  return cls.AddFunction(function);
}

TEST_F(ContextFixture, ConstructorsRunBaseFirstDestructorsDerivedFirst) {
  Recorder recorder;
  context.SetFunctionRunner(&Recorder::Run, &recorder);
  Class* base = context.RootClass()->CreateDerivedClass(context, "Base", 0);
  Class* derived = base->CreateDerivedClass(context, "Derived", 0);
  base->SetConstructor(AddMethod(*base, "Base.ctor"));
  base->SetDestructor(AddMethod(*base, "Base.dtor"));
  derived->SetConstructor(AddMethod(*derived, "Derived.ctor"));
  derived->SetDestructor(AddMethod(*derived, "Derived.dtor"));
  Instance* instance = context.CreateClassInstance(*derived, true);
  instance->Release();
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"Base.ctor", "Derived.ctor", "Derived.dtor", "Base.dtor"}));
  EXPECT_EQ(derived->FindFunctionIndex("Base.dtor"), 1);
  EXPECT_EQ(derived->FindFunctionIndex("missing"), -1);
}

TEST_F(ContextFixture, LookupsWalkTheBaseChainByRecordOrByName) {
  Class* shape = context.RootClass()->CreateDerivedClass(context, "Shape", 0);
  MemberVariable* area = Member(*shape, context.FloatType(), 0, 1, "area");
  Member(*shape, context.IntType(), 0, 1, "colour");
  Member(*shape, context.IntType(), kVarStatic | kVarConst, 1, "sides");
  Class* circle = shape->CreateDerivedClass(context, "Circle", 0);
  // A class of another module with the same name: equal by name only.
  ScriptModule* other = context.CreateModule("Other", nullptr, 4096);
  Class* twin = new Class(other->Pool().Intern("Shape"), other, other->NextTypeIndex(),
                          context.RootClass(), 16);
  other->AddType(twin);

  EXPECT_EQ(circle->FindVariable("area"), area);
  EXPECT_EQ(circle->FindVariable("nothing"), nullptr);
  EXPECT_TRUE(circle->IsInherited(shape));
  EXPECT_TRUE(circle->IsInherited(circle));
  EXPECT_FALSE(shape->IsInherited(circle));
  // A match by record needs the very same class in the base chain, so twin fails here, while the
  // lookup by the name Shape succeeds through Circle's base.
  EXPECT_FALSE(circle->IsInherited(twin));
  EXPECT_TRUE(circle->IsInheritedByName(twin->Name()));
  EXPECT_FALSE(twin->IsInheritedByName("Circle"));

  Instance* instance = context.CreateClassInstance(*circle, false);
  EXPECT_TRUE(instance->IsInstanceOf(shape));
  EXPECT_FALSE(instance->IsInstanceOf(twin));
  EXPECT_EQ(instance->FindVarPtr("area"), ScriptContext::GetVarPtrAtOffset(*instance, 0));
  EXPECT_EQ(instance->FindVarPtr("colour"), ScriptContext::GetVarPtrAtOffset(*instance, 4))
      << "a base's member, found from the derived class";
  EXPECT_EQ(instance->FindVarPtr("sides"), nullptr) << "no per-instance storage";
  EXPECT_EQ(instance->FindVarPtr("nothing"), nullptr);
  instance->Release();
  other->ReleaseRef();
}

TEST_F(ContextFixture, PooledInstanceComesBackClean) {
  Class* cls = context.RootClass()->CreateDerivedClass(context, "Pooled", 0);
  cls->SetPoolLimit(4);
  Member(*cls, context.StringType(), 0, 1, "name");
  Member(*cls, context.IntType(), 0, 4, "values");
  Instance* instance = context.CreateClassInstance(*cls, false);
  auto* text = static_cast<const char**>(instance->FindVarPtr("name"));
  context.SetString("owned text", nullptr, text, true);
  // An array member's slot holds a pointer to its elements, so it is read once more than a plain
  // member.
  int32_t* values = *static_cast<int32_t**>(instance->FindVarPtr("values"));
  values[3] = 7;
  instance->Release();
  EXPECT_EQ(cls->PooledCount(), 1u);
  EXPECT_FALSE(context.IsLiveInstance(instance));
  Instance* reused = context.CreateClassInstance(*cls, false);
  // The clean values below mean something only if the same object came back, so another address
  // ends the test here.
  ASSERT_EQ(reused, instance);
  EXPECT_EQ(reused->GetClass(), cls);
  EXPECT_STREQ(*static_cast<const char**>(reused->FindVarPtr("name")), "");
  EXPECT_EQ((*static_cast<int32_t**>(reused->FindVarPtr("values")))[3], 0);
  EXPECT_TRUE(context.IsLiveInstance(reused));
  reused->Release();
}

TEST_F(ContextFixture, StrongRefIsFalseForRegistersAndOwned) {
  Variable variable;
  variable.type = context.ArrayTemplate()->TypeWord();
  variable.module = &context;
  EXPECT_TRUE(VarType::IsStrongClassRef(variable));
  variable.flags = kVarRegister;
  EXPECT_FALSE(VarType::IsStrongClassRef(variable));
  variable.flags = kVarOwned;
  EXPECT_FALSE(VarType::IsStrongClassRef(variable));
}

TEST_F(ContextFixture, StringAssignmentPatterns) {
  ScriptModule* a = context.CreateModule("A", nullptr, 4096);
  ScriptModule* b = context.CreateModule("B", nullptr, 4096);
  const char* literal = a->Pool().Intern("literal");
  Variable* inA = a->NewVariable(context.StringType(), 0, 1, true, "x");
  inA->module = a;
  Variable* inB = b->NewVariable(context.StringType(), 0, 1, true, "y");
  inB->module = b;
  // A literal of A's pool is shared by pointer with a variable of A, but copied for a variable of
  // B, since A and its pool may go while B still uses the text.
  context.SetString(literal, inA, &inA->value.text, false);
  EXPECT_EQ(inA->value.text, literal);
  context.SetString(literal, inB, &inB->value.text, false);
  EXPECT_NE(inB->value.text, literal);
  EXPECT_STREQ(inB->value.text, "literal");

  // In-place reuse of an owned block.
  const char* block = context.AllocString(40, nullptr);
  // The variable's present copy is freed first, because the next line overwrites the only pointer
  // to it. The 40-byte block then has room for abc, so SetString writes into it.
  context.FreeString(inB->value.text);
  inB->value.text = block;
  context.SetString("abc", inB, &inB->value.text, true);
  EXPECT_EQ(inB->value.text, block);
  EXPECT_STREQ(block, "abc");

  // Self concatenation doubles.
  context.ConcatStrings(inB->value.text, inB->value.text, &inB->value.text);
  EXPECT_STREQ(inB->value.text, "abcabc");
  // Root pool texts are shared into every module's variables.
  const char* rootText = context.Pool().Intern("root text");
  context.SetString(rootText, inB, &inB->value.text, false);
  EXPECT_EQ(inB->value.text, rootText);
  EXPECT_EQ(context.FreeListLength(2), 1u);  // the replaced block of 40 was recycled
  const char* heap = context.AllocString(5, "heap");
  ScriptStringSet(&heap, nullptr);
  EXPECT_EQ(heap, context.EmptyString());
  // Releasing a variable that holds a pool text frees nothing and leaves the pointer as it was, as
  // the pool owns the text.
  VarType::ReleaseValue(*inB, nullptr);
  EXPECT_EQ(inB->value.text, rootText);
  a->ReleaseRef();
  b->ReleaseRef();
}

TEST_F(ContextFixture, FreeListLimits) {
  std::vector<char*> texts;
  for (int n = 0; n < 33; ++n) texts.push_back(context.AllocString(8, nullptr));
  const int64_t before = context.ScriptBytes();
  for (char* text : texts) context.FreeString(text);
  // A free list keeps at most 32 blocks: of 33 released, one goes back to memory. Only that one
  // lowers the byte count, by 16 for an 8-byte text, so recycled blocks still count as used and
  // the count covers more than the bytes asked for.
  EXPECT_EQ(context.FreeListLength(0), 32u);
  EXPECT_EQ(context.ScriptBytes(), before - 16);
  char* large = context.AllocString(230, nullptr);
  context.FreeString(large);
  EXPECT_EQ(context.FreeListLength(14), 0u);
}

// A block size whose header would carry it past 32 bits finds no memory
// instead of a block a few bytes long.
TEST_F(ContextFixture, TextBlocksPastThirtyTwoBitsAreRefused) {
  const int64_t before = context.ScriptBytes();
  // Adding 8 to 0xFFFFFFF8 gives 2^32, which is 0 in 32 bits, so a wrapped sum would ask for next
  // to nothing; the two larger sizes wrap as well.
  for (const uint32_t size : {0xFFFFFFFFu, 0xFFFFFFFFu - 3, 0xFFFFFFF8u}) {
    EXPECT_EQ(context.AllocString(size, nullptr), nullptr) << size;
  }
  EXPECT_EQ(context.ScriptBytes(), before);
}

// A text doubled again and again stops growing at the longest a
// concatenation makes instead of taking all memory.
TEST_F(ContextFixture, ConcatenationStopsAtTheLongestText) {
  Variable* text = context.NewVariable(context.StringType(), 0, 1, true, "t");
  context.SetString("ab", text, &text->value.text, true);
  // Forty doublings of 2 characters would make 2^41, so the limit is reached before the loop ends,
  // and the later rounds test that a full text stays as it is.
  for (int n = 0; n < 40; ++n) {
    context.ConcatStrings(text->value.text, text->value.text, &text->value.text);
  }
  EXPECT_EQ(std::strlen(text->value.text), ScriptContext::kMaxConcatLength);
  const int64_t bytes = context.ScriptBytes();
  context.ConcatStrings(text->value.text, "c", &text->value.text);
  EXPECT_EQ(std::strlen(text->value.text), ScriptContext::kMaxConcatLength);
  EXPECT_EQ(context.ScriptBytes(), bytes);
  // The text repeats ab, so a b in the last place shows that the c was dropped and not written
  // over the end.
  EXPECT_EQ(text->value.text[ScriptContext::kMaxConcatLength - 1], 'b');
  // One byte short of the longest still takes the byte.
  const std::string shorter(ScriptContext::kMaxConcatLength - 1, 'x');
  context.SetString(shorter.c_str(), text, &text->value.text, true);
  context.ConcatStrings(text->value.text, "y", &text->value.text);
  EXPECT_EQ(std::strlen(text->value.text), ScriptContext::kMaxConcatLength);
  EXPECT_EQ(text->value.text[ScriptContext::kMaxConcatLength - 1], 'y');
  VarType::ReleaseValue(*text, nullptr);
}

TEST_F(ContextFixture, ParseValueText) {
  Variable* vec = context.NewVariable(context.VectorType(), 0, 1, true, "v");
  EXPECT_FALSE(VarType::ParseValueText(*vec, "1 2", nullptr, 0));
  EXPECT_TRUE(VarType::ParseValueText(*vec, "1 2 3", nullptr, 0));
  EXPECT_EQ(static_cast<float*>(vec->value.p)[2], 3.0f);
  Variable* number = context.NewVariable(context.IntType(), 0, 1, true, "i");
  // Hexadecimal is accepted: 1 * 16 + 15 = 31. A name after # gives 1 when it is a known type and
  // 0 when it is not, and that second case both fails and overwrites the old value.
  EXPECT_TRUE(VarType::ParseValueText(*number, "0x1F", nullptr, 0));
  EXPECT_EQ(number->value.i, 31);
  EXPECT_TRUE(VarType::ParseValueText(*number, "#int", nullptr, 0));
  EXPECT_EQ(number->value.i, 1);
  EXPECT_FALSE(VarType::ParseValueText(*number, "#nosuchtype", nullptr, 0));
  EXPECT_EQ(number->value.i, 0);
  EXPECT_FALSE(VarType::ParseValueText(*number, "abc", nullptr, 0));
}

TEST_F(ContextFixture, ParseValueTakesOnlyTokensOfTheVariablesKind) {
  Variable* f = context.NewVariable(context.FloatType(), 0, 1, true, "f");
  Variable* i = context.NewVariable(context.IntType(), 0, 1, true, "i");
  Variable* v = context.NewVariable(context.VectorType(), 0, 1, true, "v");
  // The false leaves this vector without storage for its floats, so even a well-formed text is
  // refused.
  Variable* bare = context.NewVariable(context.VectorType(), 0, 1, false, "bare");
  Variable* s = context.NewVariable(context.StringType(), 0, 1, true, "s");
  Variable* fn = context.NewVariable(context.FuncType(), 0, 1, true, "fn");
  struct Case {
    Variable* variable;
    const char* text;
    int16_t type;
    bool parsed;
  };
  // The token type decides and not the text: 12 parses as a number and is refused as a quoted
  // string. The cases share variables and run in order, so the final values also show that a
  // refused token changed nothing: f keeps 2.5 and i keeps the 1 from #float.
  const Case cases[] = {
      {f, "2.5", kTokenNumber, true},
      {f, "2.5", kTokenQuotedString, false},
      {i, "12", kTokenNumber, true},
      {i, "0x10", kTokenHexadecimal, true},
      {i, "#float", kTokenSymbol, true},
      {i, "12", kTokenQuotedString, false},
      {v, "1 2 3", kTokenQuotedString, true},
      {v, "1 2 3", kTokenNumber, false},
      {bare, "1 2 3", kTokenQuotedString, false},  // no storage
      {s, "hello", kTokenQuotedString, true},
      {s, "hello", kTokenString, false},
      {fn, "1", kTokenNumber, false},
  };
  for (const Case& c : cases) {
    const CParserToken token{c.text, c.type, 0};
    EXPECT_EQ(VarType::ParseValue(*c.variable, token, nullptr, 0), c.parsed)
        << c.variable->name << " from " << TokenTypeName(c.type) << " '" << c.text << "'";
  }
  EXPECT_EQ(f->value.f, 2.5f);
  EXPECT_EQ(i->value.i, 1) << "the last int case: a known type name";
  EXPECT_EQ(static_cast<float*>(v->value.p)[1], 2.0f);
  EXPECT_STREQ(s->value.text, "hello");
}

TEST_F(ContextFixture, BreakAddressesStaySortedAndTakeTheLatestMode) {
  const char code[4] = {};
  EXPECT_TRUE(context.DebuggerHost().empty());
  // Added as 2, 0, 3 and then 2 again: the fourth call replaces the mode of an existing entry, so
  // three entries remain, in address order 0, 2, 3.
  context.SetBreakAddress(&code[2], 0x4000);
  context.SetBreakAddress(&code[0], 0x8000);
  context.SetBreakAddress(&code[3], 0x4000);
  context.SetBreakAddress(&code[2], 0x8000);
  std::vector<const void*> order;
  for (const auto& entry : context.BreakAddresses()) order.push_back(entry.first);
  EXPECT_EQ(order, (std::vector<const void*>{&code[0], &code[2], &code[3]}));
  EXPECT_EQ(context.BreakAddressMode(&code[2]), 0x8000u);
  EXPECT_EQ(context.BreakAddressMode(&code[1]), 0u);
  EXPECT_TRUE(context.RemoveBreakAddress(&code[2]));
  EXPECT_FALSE(context.RemoveBreakAddress(&code[2]));
  EXPECT_EQ(context.BreakAddresses().size(), 2u);
}

// Counts the living objects in an int of the test, raised on construction and lowered on
// destruction, so the int must outlive them all.
struct CountedData : TemplateData {
  int* alive;
  explicit CountedData(int* counter) : alive(counter) { ++*alive; }
  ~CountedData() override { --*alive; }
};

TEST_F(ContextFixture, TemplateDataGoesWithItsClassAndMovesOnReplacement) {
  int alive = 0;
  ScriptModule* module = context.CreateModule("Templates", nullptr, 4096);
  auto* script = static_cast<TemplatedClass*>(
      context.RootClass()->CreateDerivedClass(context, "Box", kTypeTemplated));
  script->owned = std::make_unique<CountedData>(&alive);
  auto* native = new TemplatedClass("BoxNative", module, 0, context.RootClass(), 16);
  // The data moves: script ends up empty, native holds it, and the count stays 1, so no second
  // object was left behind and the first was not destroyed.
  native->TakeCompiledTables(*script);
  EXPECT_EQ(script->owned, nullptr);
  ASSERT_NE(native->owned, nullptr);
  EXPECT_EQ(alive, 1);
  // The native class was never added to the module with AddType, so the test deletes it itself,
  // before the module goes.
  delete native;
  EXPECT_EQ(alive, 0) << "released with the class";
  module->ReleaseRef();
}

}  // namespace
}  // namespace zrn
