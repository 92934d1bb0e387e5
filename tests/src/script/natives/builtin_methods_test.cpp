// The methods of the built-in value types, called through their handlers as
// the machine calls them: the receiver's value first, then the arguments.

#include "src/script/natives/builtin_methods.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace zrn::test {
namespace {

// Owns what the handler calls need: a context, one result slot that each Call reuses, and the
// script strings passed as arguments. Because result is shared, a test has to read it before the
// next Call.
struct BuiltinMethods : ::testing::Test {
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};
  Variable result;
  // A deque keeps the addresses of its elements when it grows at the end. Text returns such an
  // address, and one argument list may hold several of them, so a vector could leave the earlier
  // ones dangling.
  std::deque<const char*> texts;

  // Frees whatever each slot holds now, which may differ from what Text stored, since methods such
  // as Replace change the receiver through its slot.
  ~BuiltinMethods() override {
    for (const char* text : texts) context.FreeString(text);
  }

  // A script string of its own holding text.
  const char** Text(const char* text) {
    texts.push_back(context.EmptyString());
    context.AssignString(text, &texts.back(), true);
    return &texts.back();
  }

  // Looks the handler up by type and method name and passes pointers to the values, the receiver
  // first. A failed lookup ends only this helper, not the test that called it.
  void Call(const char* type, const char* name, std::vector<void*> arguments) {
    const builtin_methods::Handler handler = builtin_methods::Find(type, name);
    ASSERT_NE(handler, nullptr) << type << "." << name;
    context.ClearErrorFlag();
    // Wipes the value of the previous call, so a handler that writes nothing cannot appear to
    // return the old one.
    result.value.p = nullptr;
    handler(nullptr, arguments.data(), &result);
  }
  // Takes the text result over.
  std::string TextResult() {
    // "?" marks a result that was never set, which keeps a null text distinct from a valid empty
    // one. The text is copied before the script string is freed.
    const std::string text = result.value.text != nullptr ? result.value.text : "?";
    context.FreeString(result.value.text);
    result.value.p = nullptr;
    return text;
  }
};

TEST_F(BuiltinMethods, NumbersToText) {
  struct Case {
    const char* type;
    const char* name;
    int32_t i;
    float f;
    const char* expected;
  };
  const Case cases[] = {
      {"int", "AsciiToString", 65, 0, "A"},     {"int", "AsciiToString", 0, 0, ""},
      {"int", "ToString", -120, 0, "-120"},     {"float", "ToString", 0, 0.1f, "0.1"},
      {"float", "ToString", 0, 1e20f, "1e+20"},
  };
  for (const Case& c : cases) {
    int32_t i = c.i;
    float f = c.f;
    // The handler expects the address of a value of its own type, so the type name decides whether
    // i or f is passed; the other field of the case is ignored.
    Call(c.type, c.name, {std::string(c.type) == "int" ? static_cast<void*>(&i) : &f});
    EXPECT_EQ(TextResult(), c.expected) << c.type << "." << c.name;
  }
}

TEST_F(BuiltinMethods, TextToNumbersAndVectors) {
  // Parsing takes the leading digits and stops at the first other character, giving 12; text
  // without leading digits gives 0.
  Call("string", "ToInt", {Text("12abc")});
  EXPECT_EQ(result.value.i, 12);
  Call("string", "ToInt", {Text("abc")});
  EXPECT_EQ(result.value.i, 0);
  Call("string", "ToFloat", {Text("")});
  EXPECT_EQ(result.value.f, 0.0f);
  // The escape ends at x, which is no hex digit, so the first byte is 0xC8 = 200, read as 200 -
  // 256 = -56.
  Call("string", "ToAscii", {Text("\xC8x")});
  EXPECT_EQ(result.value.i, -56);  // a signed byte
  Call("string", "Length", {Text("hello")});
  EXPECT_EQ(result.value.i, 5);

  // A vector result is written through the pointer in the result variable, here into xyz. The
  // nines make sure that the zeros expected below were really written.
  float xyz[3] = {9, 9, 9};
  Variable vector;
  vector.value.p = xyz;
  const builtin_methods::Handler toVector = builtin_methods::Find("string", "ToVector");
  ASSERT_NE(toVector, nullptr);
  // Two numbers are too few for a vector, so all three components become 0 and not just the
  // missing one. With four numbers the first three are used and the last is ignored.
  void* twoNumbers[] = {Text("1 2")};
  toVector(nullptr, twoNumbers, &vector);
  EXPECT_EQ(xyz[0] + xyz[1] + xyz[2], 0.0f);
  void* fourNumbers[] = {Text("1 2 3 4")};
  toVector(nullptr, fourNumbers, &vector);
  EXPECT_EQ(xyz[0], 1.0f);
  EXPECT_EQ(xyz[1], 2.0f);
  EXPECT_EQ(xyz[2], 3.0f);
}

TEST_F(BuiltinMethods, SubstringChecksItsRange) {
  struct Case {
    int32_t start;
    int32_t length;
    const char* expected;
    bool error;
  };
  // The range must lie within the five characters of "hello": 2 + 3 = 5 just fits and 3 + 3 = 6
  // does not. Starting at 5 with length 0 is still valid and gives empty text.
  const Case cases[] = {
      {1, 3, "ell", false}, {2, 3, "llo", false}, {5, 0, "", false},
      {3, 3, "", true},     {-1, 2, "", true},    {0, -1, "", true},
  };
  for (const Case& c : cases) {
    int32_t start = c.start;
    int32_t length = c.length;
    Call("string", "Substring", {Text("hello"), &start, &length});
    EXPECT_EQ(TextResult(), c.expected) << c.start << "," << c.length;
    EXPECT_EQ(std::string(context.LastError()).find("Wrong parameter value") != std::string::npos &&
                  c.error,
              c.error)
        << c.start << "," << c.length;
  }
}

TEST_F(BuiltinMethods, ReplaceChangesEveryOccurrenceOfTheReceiver) {
  const char** banana = Text("banana");
  Call("string", "Replace", {banana, Text("a"), Text("bb")});
  // The result is the number of replacements, not a length: the three letters "a" each become
  // "bb", and the receiver itself is changed through its slot.
  EXPECT_EQ(result.value.i, 3);
  EXPECT_STREQ(*banana, "bbbnbbnbb");

  // An empty sample or no occurrence changes nothing.
  Call("string", "Replace", {banana, Text(""), Text("x")});
  EXPECT_EQ(result.value.i, 0);
  Call("string", "Replace", {banana, Text("z"), Text("x")});
  EXPECT_EQ(result.value.i, 0);
  EXPECT_STREQ(*banana, "bbbnbbnbb");

  // Long results are kept whole.
  const char** long_text = Text(std::string(4000, 'a').c_str());
  Call("string", "Replace", {long_text, Text("a"), Text("xy")});
  EXPECT_EQ(result.value.i, 4000);
  std::string expected;
  for (int n = 0; n < 4000; ++n) expected += "xy";
  EXPECT_EQ(std::string(*long_text), expected);
}

TEST_F(BuiltinMethods, SearchesAndTrims) {
  struct Case {
    const char* text;
    int32_t start;  // -1: IndexOf
    const char* sample;
    int32_t expected;
  };
  // An empty sample is found at the start position as long as that does not pass the end: 3 works
  // for "abc", 4 gives -1. In an empty text even the empty sample gives -1.
  const Case cases[] = {
      {"abc", 3, "", 3}, {"abc", 4, "", -1},    {"abc", -1, "", 0},   {"", -1, "", -1},
      {"", 0, "", -1},   {"abcabc", 1, "a", 3}, {"abc", -1, "bc", 1}, {"abc", -1, "x", -1},
  };
  for (const Case& c : cases) {
    int32_t start = c.start;
    if (c.start < 0) {
      Call("string", "IndexOf", {Text(c.text), Text(c.sample)});
    } else {
      Call("string", "IndexOfFrom", {Text(c.text), &start, Text(c.sample)});
    }
    EXPECT_EQ(result.value.i, c.expected) << c.text << " " << c.start << " " << c.sample;
  }
  // A negative start has its own call because the table uses negative values to select IndexOf.
  int32_t negative = -2;
  Call("string", "IndexOfFrom", {Text("abc"), &negative, Text("a")});
  EXPECT_EQ(result.value.i, -1);

  Call("string", "Trim", {Text("  a b  ")});
  EXPECT_EQ(TextResult(), "a b");
  // Only spaces are trimmed: the leading tab stays while the trailing space goes.
  Call("string", "Trim", {Text("\ta ")});
  EXPECT_EQ(TextResult(), "\ta");
  Call("string", "Trim", {Text("   ")});
  EXPECT_EQ(TextResult(), "");
}

TEST_F(BuiltinMethods, InPlaceChangesLeaveThePooledLiteralAlone) {
  const char* literal = context.Pool().Intern("  Mixed Case  ");
  const char* receiver = literal;
  // The receiver slot starts out pointing at the pooled literal, so the method has to store a new
  // string there instead of editing the characters. The result is the new length: 14 characters
  // less two spaces at each end is 10.
  Call("string", "TrimInPlace", {&receiver});
  EXPECT_EQ(result.value.i, 10);
  EXPECT_STREQ(receiver, "Mixed Case");
  EXPECT_STREQ(literal, "  Mixed Case  ");
  // This slot is a local variable, not one made by Text, so the fixture's destructor does not know
  // it and the string has to be freed here.
  context.FreeString(receiver);

  receiver = literal;
  Call("string", "ToLower", {&receiver});
  EXPECT_EQ(result.value.i, 14);
  EXPECT_STREQ(receiver, "  mixed case  ");
  EXPECT_STREQ(literal, "  Mixed Case  ");
  Call("string", "ToUpper", {&receiver});
  EXPECT_STREQ(receiver, "  MIXED CASE  ");
  context.FreeString(receiver);
}

TEST_F(BuiltinMethods, TypenameIsInheritedIsSilentOnNull) {
  Class* root = context.RootClass();
  Class* array = context.ArrayTemplate();
  const VarType* none = nullptr;
  const VarType* derived = array;
  const VarType* base = root;
  // Type values are passed as the address of a pointer, like the other receivers, so a null type
  // is a valid argument slot holding null.
  Call("typename", "IsInherited", {&derived, &base});
  EXPECT_EQ(result.value.i, 1);
  Call("typename", "IsInherited", {&base, &derived});
  EXPECT_EQ(result.value.i, 0);
  Call("typename", "IsInherited", {&none, &base});
  EXPECT_EQ(result.value.i, 0);
  EXPECT_STREQ(context.LastError(), "");
}

TEST_F(BuiltinMethods, ClassMethodsReportANullReceiver) {
  const builtin_methods::Handler className = builtin_methods::Find("Class", "ClassName");
  ASSERT_NE(className, nullptr);
  // Goes round Call because the receiver itself is null here, and Call takes it from the argument
  // list. The text result must still be set: a null one would read as "?" and not as empty.
  className(nullptr, nullptr, &result);
  EXPECT_NE(std::string(context.LastError()).find("NULL pointer to instance"), std::string::npos);
  EXPECT_EQ(TextResult(), "");
}

}  // namespace
}  // namespace zrn::test
