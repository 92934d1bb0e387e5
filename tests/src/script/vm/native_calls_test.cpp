// Natives bound through the generated trampolines and called by scripts.

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "src/script/vm/native_binding.h"
#include "tests/src/script/vm/vm_fixture.h"

namespace zrn {
namespace {

int32_t GarbageBool(int32_t seed) {
  return seed;
}
int32_t Add(int32_t a, int32_t b) {
  return a + b;
}
float Halve(float x) {
  return x / 2;
}

// The handlers below that record arguments replace the whole list, so a test compares it right
// after its call; ints and text lengths are cast to float to share it.
std::vector<float> gFloats;
void FiveFloats(float a, float b, float c, float d, float e) {
  gFloats = {a, b, c, d, e};
}
void TenFloats(float a, float b, float c, float d, float e, float f, float g, float h, float i,
               float j) {
  gFloats = {a, b, c, d, e, f, g, h, i, j};
}
// The vector and the text arrive as pointers between plain values, so reading through them shows
// that each pointer took its own slot and nothing after it moved.
void MixedSlots(int32_t a, float b, const float* v, const char* s, int32_t c, float d) {
  gFloats = {static_cast<float>(a), b, v[0], v[1], v[2], static_cast<float>(std::string(s).size()),
             static_cast<float>(c), d};
}
// The result is written through out, whose xyz points at the storage of the declared result;
// nothing is returned. For (1, 0, 0) and (0, 1, 0) only the last line is nonzero: 1 * 1 - 0 * 0 =
// 1.
void Cross(VectorResult out, const float* a, const float* b) {
  out.xyz[0] = a[1] * b[2] - a[2] * b[1];
  out.xyz[1] = a[2] * b[0] - a[0] * b[2];
  out.xyz[2] = a[0] * b[1] - a[1] * b[0];
}
// Takes three parameters where the script declares four. The declared func parameter in second
// place has no C++ counterpart, so v must follow a directly for the binding to match.
void AfterUnpassed(int32_t a, const float* v, float b) {
  gFloats = {static_cast<float>(a), v[0], v[1], v[2], b};
}
// Counts entries into TouchRef; the test sets it to 0 before its calls, and a count that stays put
// proves a call stopped before the handler.
int32_t gTouched = 0;
void TouchRef(Instance*) {
  ++gTouched;
}
// Writes n characters of a filler, and its NUL only when it fits.
void FillText(TextResult<8> out, int32_t n) {
  // For n of 3 this gives abc and a NUL at index 3. For n of 8 all eight bytes are letters, a to
  // h, so the text has no end of its own and the binding has to supply one.
  for (int32_t k = 0; k < n && k < 8; ++k) out.text[k] = static_cast<char>('a' + k);
  if (n < 8) out.text[n] = '\0';
}
int32_t gInternalSeen = 0;
// An internal handler gets no unpacked parameters: arguments[0] points at the int's storage, which
// is copied out, and the handler stores the result itself. 21 is seen as 21 and answered with 42.
void InternalGlobal(void** arguments, Variable* result) {
  std::memcpy(&gInternalSeen, arguments[0], sizeof gInternalSeen);
  result->value.i = gInternalSeen * 2;
}
void InternalMethod(Instance* instance, void**, Variable* result) {
  result->value.i = instance != nullptr ? 1 : 0;
}
std::vector<std::string> gArgTypes;
// Asks the running context for four argument types, one more than its test declares, so the last
// entry shows the answer past the end. A null answer becomes none; otherwise the entry is the kind
// number and the name, such as 2:count, with an empty name for a null one.
void DescribeArguments(void**, Variable*) {
  ScriptContext& context = *ScriptContext::Current();
  for (uint32_t n = 0; n < 4; ++n) {
    const Variable* declared = context.GetNativeArgType(n);
    gArgTypes.push_back(declared == nullptr
                            ? "none"
                            : std::to_string(declared->Kind()) + ":" +
                                  (declared->name != nullptr ? declared->name : ""));
  }
}
const char* Greeting() {
  return "hello";
}

// The total tells which method ran: from 0, a by of 2 leaves 2 after Bump and 200 after
// DerivedBump.
struct Counter : Instance {
  using Instance::Instance;
  int32_t Bump(int32_t by) { return total += by; }
  int32_t DerivedBump(int32_t by) { return total += 100 * by; }
  int32_t total = 0;
};

// The size given to Class must cover the whole Counter, since ConstructInstance builds one in
// place in the memory it is handed and total lies beyond the Instance part.
class CounterClass : public Class {
 public:
  CounterClass(const char* name, ScriptModule* module, uint16_t index, Class* base)
      : Class(name, module, index, base, sizeof(Counter)) {}
  Instance* ConstructInstance(void* memory) override { return new (memory) Counter(this); }
};

struct NativeCallsTest : VmFixture {
  // Declares a native record that has no handler yet, so a test binds one afterwards or leaves it
  // out to see the refusal. A null result means void, and a result variable is made either way,
  // since tests read the answer from f.result after the run.
  FunctionRecord& Native(const char* name, const std::vector<test::Decl>& params,
                         VarType* result = nullptr, Class* cls = nullptr) {
    FunctionRecord& f = as.Declare(name, params, {}, cls, kFuncNative);
    f.flags |= kFuncReferenced;
    f.result =
        module->NewVariable(result != nullptr ? result : context.VoidType(), 0, 1, true, f.name);
    return f;
  }
  // A null base means the root class. The name is interned in the module's pool and AddType hands
  // the class to that module, so no test deletes it.
  CounterClass& NewCounterClass(const char* name, Class* base) {
    auto* cls = new CounterClass(module->Pool().Intern(name), module, module->NextTypeIndex(),
                                 base != nullptr ? base : context.RootClass());
    module->AddType(cls);
    return *cls;
  }
};

TEST_F(NativeCallsTest, BoolResultKeepsOnlyTheLowByteWhileIntKeepsAll) {
  FunctionRecord& asBool = Native("AsBool", {{"seed", context.IntType()}}, context.BoolType());
  FunctionRecord& asInt = Native("AsInt", {{"seed", context.IntType()}}, context.IntType());
  ASSERT_NE(BindNative<&GarbageBool>(*module, "AsBool"), nullptr);
  ASSERT_NE(BindNative<&GarbageBool>(*module, "AsInt"), nullptr);
  // The low byte is 0x01 and the bytes above it are nonzero, so a bool result that kept the whole
  // word would read 0x12345601 instead of 1.
  as.Int("seed", 0x12345601);
  FunctionRecord& f = as.Function("f", {}, {}, "ncall AsBool seed\n ncall AsInt seed\n rts");
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(asBool.result->value.i, 0x01);
  EXPECT_EQ(asInt.result->value.i, 0x12345601);
}

TEST_F(NativeCallsTest, ArgumentsArriveInOrderForEveryPassedKind) {
  auto floats = [&](int n) {
    std::vector<test::Decl> params;
    static const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    for (int k = 0; k < n; ++k) params.push_back({names[k], context.FloatType()});
    return params;
  };
  Native("Five", floats(5));
  Native("Ten", floats(10));
  Native("Mixed", {{"a", context.IntType()},
                   {"b", context.FloatType()},
                   {"v", context.VectorType()},
                   {"s", context.StringType()},
                   {"c", context.IntType()},
                   {"d", context.FloatType()}});
  ASSERT_NE(BindNative<&FiveFloats>(*module, "Five"), nullptr);
  ASSERT_NE(BindNative<&TenFloats>(*module, "Ten"), nullptr);
  ASSERT_NE(BindNative<&MixedSlots>(*module, "Mixed"), nullptr);
  as.Vector("v", 7, 8, 9);
  as.String("s", "four");

  FunctionRecord& five = as.Function("five", {}, {}, "ncall Five 1.5 2.5 3.5 4.5 5.5\n rts");
  EXPECT_EQ(Run(five), "");
  EXPECT_EQ(gFloats, (std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f, 5.5f}));

  // The common 64-bit calling conventions pass the first four or the first eight floats in
  // registers, so with ten the last two go on the stack under either kind.
  FunctionRecord& ten =
      as.Function("ten", {}, {}, "ncall Ten 1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0 9.0 10.0\n rts");
  EXPECT_EQ(Run(ten), "");
  EXPECT_EQ(gFloats, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  FunctionRecord& mixed = as.Function("mixed", {}, {}, "ncall Mixed 3 2.5 v s -4 0.25\n rts");
  EXPECT_EQ(Run(mixed), "");
  EXPECT_EQ(gFloats, (std::vector<float>{3, 2.5f, 7, 8, 9, 4, -4, 0.25f}));
}

TEST_F(NativeCallsTest, UnpassedKindsMemberVectorsAndNotnullReferences) {
  Class& holder = NewClass("Holder");
  MemberVariable* pos = Member(holder, context.VectorType(), 0, 1, "pos");
  Instance* instance = context.CreateClassInstance(holder, false);
  Ref("obj", holder).value.p = instance;
  // Member offsets count 4-byte units, so the offset is multiplied by 4 to get bytes into the
  // instance data.
  auto* xyz = static_cast<float*>(ScriptContext::GetVarPtrAtOffset(*instance, pos->offset * 4u));
  xyz[0] = 7;
  xyz[1] = 8;
  xyz[2] = 9;
  as.Global("fn", context.FuncType());
  Native("Skip", {{"a", context.IntType()},
                  {"fn", context.FuncType()},
                  {"v", context.VectorType()},
                  {"b", context.FloatType()}});
  ASSERT_NE(BindNative<&AfterUnpassed>(*module, "Skip"), nullptr);
  FunctionRecord& skip = as.Function("skip", {}, {}, "ncall Skip 4 fn obj.pos 0.5\n rts");
  EXPECT_EQ(Run(skip), "");
  EXPECT_EQ(gFloats, (std::vector<float>{4, 7, 8, 9, 0.5f}))
      << "a func parameter passes nothing and the member vector passes its own storage";

  Native("Needs", {{"p", &holder, kVarNotnull}});
  ASSERT_NE(BindNative<&TouchRef>(*module, "Needs"), nullptr);
  Variable& target = Ref("target", holder);
  FunctionRecord& needs = as.Function("needs", {}, {}, "ncall Needs target\n rts");
  gTouched = 0;
  target.value.p = instance;
  EXPECT_EQ(Run(needs), "");
  target.value.p = nullptr;
  EXPECT_EQ(Run(needs), "NULL pointer to instance");
  EXPECT_EQ(gTouched, 1) << "the handler never sees the null";
  context.DeleteInstance(instance, false);
}

TEST_F(NativeCallsTest, VectorResultLandsInTheResultStorage) {
  FunctionRecord& cross = Native(
      "Cross", {{"a", context.VectorType()}, {"b", context.VectorType()}}, context.VectorType());
  ASSERT_NE(BindNative<&Cross>(*module, "Cross"), nullptr);
  as.Vector("x", 1, 0, 0);
  as.Vector("y", 0, 1, 0);
  FunctionRecord& f = as.Function("f", {}, {}, "ncall Cross x y\n rts");
  EXPECT_EQ(Run(f), "");
  // A vector result is held as a pointer to three floats, not in the value itself as a float
  // result is.
  const auto* xyz = static_cast<const float*>(cross.result->value.p);
  EXPECT_EQ((std::array<float, 3>{xyz[0], xyz[1], xyz[2]}), (std::array<float, 3>{0, 0, 1}));
}

TEST_F(NativeCallsTest, FloatAndTextResultsAreStored) {
  FunctionRecord& halve = Native("Halve", {{"x", context.FloatType()}}, context.FloatType());
  FunctionRecord& greet = Native("Greet", {}, context.StringType());
  ASSERT_NE(BindNative<&Halve>(*module, "Halve"), nullptr);
  ASSERT_NE(BindNative<&Greeting>(*module, "Greet"), nullptr);
  FunctionRecord& f = as.Function("f", {}, {}, "ncall Halve 5.0\n ncall Greet\n rts");
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(halve.result->value.f, 2.5f);
  EXPECT_STREQ(greet.result->value.text, "hello");
}

TEST_F(NativeCallsTest, TextResultsGetTheBindingsBufferAndEndWithinIt) {
  FunctionRecord& fill = Native("Fill", {{"n", context.IntType()}}, context.StringType());
  Native("FillInt", {{"n", context.IntType()}}, context.IntType());
  EXPECT_EQ(BindNative<&FillText>(*module, "FillInt"), nullptr) << "an int result takes no text";
  ASSERT_NE(BindNative<&FillText>(*module, "Fill"), nullptr);
  // Binding alone puts a heap text in the result, before any call: empty, with room for at least
  // the 8 bytes the handler's type names. Later runs are compared with this pointer to see that
  // they reuse the buffer.
  const char* preallocated = fill.result->value.text;
  ASSERT_TRUE(context.IsHeapText(preallocated));
  EXPECT_GE(ScriptContext::HeapTextCapacity(preallocated), 8u);
  EXPECT_STREQ(preallocated, "");

  struct Case {
    int32_t n;
    const char* want;
  };
  // With 7 the letters take bytes 0 to 6 and the NUL takes byte 7. With 8 the handler writes
  // abcdefgh without a NUL, and the last byte gives way to the terminator, so both cases read
  // abcdefg.
  const Case cases[] = {{0, ""}, {7, "abcdefg"}, {8, "abcdefg"}};
  for (const Case& c : cases) {
    as.Int("n", c.n);
    FunctionRecord& f =
        as.Function(("f" + std::to_string(c.n)).c_str(), {}, {}, "ncall Fill n\n rts");
    EXPECT_EQ(Run(f), "");
    EXPECT_EQ(fill.result->value.text, preallocated) << c.n;
    EXPECT_STREQ(fill.result->value.text, c.want) << "at most capacity - 1 characters";
  }

  // Something put a pooled text in the result: the next call gets a buffer
  // of its own again, never the literal.
  fill.result->value.text = module->Pool().Intern("xy");
  // The result now points at the pooled text and no longer at the first buffer, so the test has to
  // free that buffer here or it would leak.
  context.FreeString(preallocated);
  FunctionRecord& again = as.Function("again", {}, {}, "ncall Fill 7\n rts");
  EXPECT_EQ(Run(again), "");
  EXPECT_STREQ(fill.result->value.text, "abcdefg");
  EXPECT_TRUE(context.IsHeapText(fill.result->value.text));

  ASSERT_NE(BindNative<&FillText>(*module, "Fill"), nullptr);
  EXPECT_STREQ(fill.result->value.text, "") << "binding again puts a new preallocated text";
}

TEST_F(NativeCallsTest, DerivedDescriptorsNativeRunsThroughABaseTypedReference) {
  CounterClass& base = NewCounterClass("Base", nullptr);
  CounterClass& derived = NewCounterClass("Derived", &base);
  Native("Bump", {{"by", context.IntType()}}, context.IntType(), &base);
  Native("Bump", {{"by", context.IntType()}}, context.IntType(), &derived);
  ASSERT_NE(BindNativeMethod<&Counter::Bump>(*module, base, "Bump"), nullptr);
  ASSERT_NE(BindNativeMethod<&Counter::DerivedBump>(*module, derived, "Bump"), nullptr);

  auto* onBase = static_cast<Counter*>(context.CreateClassInstance(base, false));
  auto* onDerived = static_cast<Counter*>(context.CreateClassInstance(derived, false));
  // The reference is declared as Base, so the script is assembled against Base's Bump; the object
  // in it at run time decides which handler runs.
  Variable& ref = Ref("ref", base);
  FunctionRecord& f = as.Function("f", {}, {}, "ncalli ref:Bump 2\n rts");
  ref.value.p = onBase;
  EXPECT_EQ(Run(f), "");
  ref.value.p = onDerived;
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(onBase->total, 2);
  EXPECT_EQ(onDerived->total, 200);

  ref.value.p = nullptr;
  EXPECT_EQ(Run(f), "NULL pointer to instance");
  // The pointers were stored in ref without taking a reference, so the test's own two are released
  // directly, after ref was set to null.
  onBase->Release();
  onDerived->Release();
}

TEST_F(NativeCallsTest, UnboundAndMismatchedNativesAreNotLinked) {
  Native("Unbound", {{"a", context.IntType()}}, context.IntType());
  Native("Floats", {{"a", context.FloatType()}, {"b", context.FloatType()}}, context.IntType());
  Native("Sum", {{"a", context.IntType()}, {"b", context.IntType()}}, context.FloatType());
  struct Case {
    const char* what;
    FunctionRecord* bound;
  };
  const Case refused[] = {
      {"int parameters for float ones", BindNative<&Add>(*module, "Floats")},
      {"int result for a float one", BindNative<&Add>(*module, "Sum")},
      {"too few parameters", BindNative<&Halve>(*module, "Unbound")},
  };
  for (const Case& c : refused) EXPECT_EQ(c.bound, nullptr) << c.what;
  EXPECT_FALSE(context.ErrorFlag()) << "a mismatch is logged, not a script error";

  FunctionRecord& f = as.Function("f", {}, {}, "ncall Floats 1.0 2.0\n rts");
  EXPECT_EQ(Run(f), "Function not linked");
  FunctionRecord& g = as.Function("g", {}, {}, "ncall Unbound 1\n rts");
  EXPECT_EQ(Run(g), "Function not linked");
}

// Every native call form enters a handler of its own form only: a script
// function's bytecode or a marshalled trampoline under an internal call
// would be run as the wrong code.
TEST_F(NativeCallsTest, NativeCallsNamingOtherFunctionFormsAreNotLinked) {
  CounterClass& cls = NewCounterClass("Mixed", nullptr);
  auto* instance = static_cast<Counter*>(context.CreateClassInstance(cls, false));
  Ref("obj", cls).value.p = instance;
  Variable& reached = as.Int("reached", 0);
  as.Function("Scripted", {{"n", context.IntType()}}, {}, "imove 1 reached\n rts");
  as.Function("Method", {{"n", context.IntType()}}, {}, "imove 1 reached\n rts", &cls);
  Native("Bump", {{"by", context.IntType()}}, context.IntType(), &cls);
  ASSERT_NE(BindNativeMethod<&Counter::Bump>(*module, cls, "Bump"), nullptr);

  // The first four calls name script code, a global function or a method, through the marshalled
  // and the internal form. The last names a bound native through the internal form, whose handler
  // takes raw argument pointers instead of unpacked values.
  const char* const calls[] = {
      "ncall Scripted 1",   "icall Scripted 1", "ncalli obj:Method 1",
      "icall obj:Method 1", "icall obj:Bump 1",
  };
  int n = 0;
  for (const char* call : calls) {
    const std::string name = "f" + std::to_string(n++);
    FunctionRecord& f = as.Function(module->Pool().Intern(name.c_str()), {}, {},
                                    (std::string(call) + "\n rts").c_str());
    EXPECT_EQ(Run(f), "Function not linked") << call;
  }
  EXPECT_EQ(reached.value.i, 0) << "no script code ran";
  EXPECT_EQ(instance->total, 0) << "the marshalled handler was not entered";

  // The same Bump through its own form proves that the refusal came from the call form and not
  // from the record or the instance: 0 + 3 = 3.
  FunctionRecord& bound = as.Function("bound", {}, {}, "ncalli obj:Bump 3\n rts");
  EXPECT_EQ(Run(bound), "");
  EXPECT_EQ(instance->total, 3) << "the form each handler was bound for still runs";
  instance->Release();
}

TEST_F(NativeCallsTest, BindingAnUndeclaredNameReportsTheLinkingMessage) {
  EXPECT_EQ(BindNative<&Add>(*module, "Nowhere"), nullptr);
  EXPECT_STREQ(context.LastError(), "Linking non-existing fuction 'Nowhere'");

  CounterClass& cls = NewCounterClass("Plain", nullptr);
  context.ClearErrorFlag();
  // The last argument says whether a missing record may be created: false reports the name and
  // returns null, true makes a record that is still only a forward method.
  EXPECT_EQ(BindNativeMethod<&Counter::Bump>(*module, cls, "Missing", false), nullptr);
  EXPECT_STREQ(context.LastError(), "Linking non-existing fuction 'Missing'");
  // A created record declares nothing yet: the handler waits for the
  // script declaration that completes the record.
  FunctionRecord* made = BindNativeMethod<&Counter::Bump>(*module, cls, "Made", true);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(IsForwardMethod(*made));
  EXPECT_NE(made->pendingSignature, nullptr);

  as.Declare("Scripted", {{"a", context.IntType()}}, {}, &cls);
  EXPECT_EQ(BindNativeMethod<&Counter::Bump>(*module, cls, "Scripted"), nullptr)
      << "a script method takes no handler";
}

TEST_F(NativeCallsTest, InternalFormHandlersBindToNativeRecordsOnly) {
  FunctionRecord& twice = Native("Twice", {{"n", context.IntType()}}, context.IntType());
  EXPECT_EQ(module->RegisterInternal("Twice", &InternalGlobal), &twice);
  // Registering swaps the form: the native flag is gone and the internal flag is set, so icall is
  // accepted for this record from now on.
  EXPECT_EQ(twice.flags & (kFuncInternal | kFuncNative), kFuncInternal);
  FunctionRecord& f = as.Function("f", {}, {}, "icall Twice 21\n rts");
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(gInternalSeen, 21);
  EXPECT_EQ(twice.result->value.i, 42);

  EXPECT_EQ(module->RegisterInternal("Nowhere", &InternalGlobal), nullptr);
  EXPECT_STREQ(context.LastError(), "Linking non-existing fuction 'Nowhere'");

  CounterClass& cls = NewCounterClass("Probe", nullptr);
  FunctionRecord* made = module->RegisterInternalMethod(cls, "Alive", &InternalMethod);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->flags & (kFuncBindable | kFuncInternal), kFuncBindable | kFuncInternal);
  EXPECT_TRUE(module->Pool().Contains(made->name)) << "created under the pooled name";
  as.Declare("Scripted", {}, {}, &cls, kFuncScript);
  EXPECT_EQ(module->RegisterInternalMethod(cls, "Scripted", &InternalMethod), nullptr)
      << "a script method takes no handler";
  context.ClearErrorFlag();
  EXPECT_EQ(module->RegisterInternalMethod(cls, "Missing", &InternalMethod, false), nullptr);
  EXPECT_STREQ(context.LastError(), "Linking non-existing fuction 'Missing'");
}

TEST_F(NativeCallsTest, ArgumentTypesDescribeWhatTheCallerPassed) {
  Class& holder = NewClass("Holder");
  Member(holder, context.FloatType(), 0, 1, "scale");
  Instance* instance = context.CreateClassInstance(holder, false);
  Ref("obj", holder).value.p = instance;
  as.Int("count", 3);
  as.String("label", "x");
  FunctionRecord& describe = as.Declare(
      "Describe",
      {{"a", context.IntType()}, {"b", context.FloatType()}, {"c", context.StringType()}}, {},
      nullptr, kFuncInternal);
  describe.code = reinterpret_cast<void*>(&DescribeArguments);
  FunctionRecord& f = as.Function("f", {}, {}, "icall Describe count obj.scale label\n rts");
  gArgTypes.clear();
  EXPECT_EQ(Run(f), "");
  // The kind numbers are 2 for int, 3 for float and 5 for string, and the names are those of the
  // operands in the call, count, scale and label, not the declared a, b and c.
  EXPECT_EQ(gArgTypes, (std::vector<std::string>{"2:count", "3:scale", "5:label", "none"}))
      << "a member answers with its declared record; past the parameters nothing";
  EXPECT_EQ(context.GetNativeArgType(0), nullptr) << "no native is running";
  context.DeleteInstance(instance, false);
}

}  // namespace
}  // namespace zrn
