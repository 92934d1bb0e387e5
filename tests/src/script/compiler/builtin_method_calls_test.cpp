// Scripts calling the methods of the built-in value types and of the
// containers: each case is a small "main" whose int result is checked.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "src/script/natives/builtin_methods.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/compile_source.h"

namespace zrn::test {
namespace {

// Runs small scripts through the compiler and the virtual machine and judges them by the int their
// "main" returns. A case hands its text to Run, directly or wrapped by RunBody, which compiles it,
// binds the natives, executes it and leaves the errors, listing, run error and module in the
// fixture for the checks that follow. Tables of these records feed one parameterized test, while
// cases that expect an error, need classes or compare two runs have tests of their own. The
// context lives as long as the fixture, so several runs in one test share its state.
struct MethodCase {
  const char* name;
  const char* body;  // statements of "int main()"
  int32_t expected;
};

// GoogleTest finds this by argument lookup and prints the name for a failing parameter, where it
// would otherwise dump the raw bytes of the struct.
void PrintTo(const MethodCase& c, std::ostream* out) {
  *out << c.name;
}

struct MethodCallFixture : ::testing::Test {
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};

  // Compiles text, binds the value-type natives and runs "main"; its int
  // result, INT_MIN when it did not compile.
  int32_t Run(const std::string& text) {
    // A null module is passed here, so the text is compiled without an earlier module to build on.
    const CompiledModule compiled = CompileSource(context, nullptr, {{"calls.c", text}}, true);
    errors = compiled.errors;
    listing = compiled.listing;
    // Returns before module and runError are set, so after a failed compile both still hold what
    // an earlier run left; only errors and listing belong to the failed one.
    if (!compiled.ok) return INT32_MIN;
    // Must come before the run, as the scripts call natives such as Length that would otherwise
    // have no handler bound.
    RegisterBuiltinTypeMethods(context);
    module = compiled.module;
    runError = RunGlobal(context, *compiled.module, "main");
    Variable* const result = ResultOf(*compiled.module, "main");
    // INT32_MIN also stands for a module without a result for "main", so no case should expect
    // that number from a script.
    return result != nullptr ? result->value.i : INT32_MIN;
  }
  // The body starts on the third line of the text, after the function's header and its brace,
  // which matters when reading the line numbers in errors.
  int32_t RunBody(const std::string& body) { return Run("int main()\n{\n" + body + "\n}\n"); }

  // Joined into one text so that a find covers every error of the last compile, whatever its
  // place.
  std::string Errors() const {
    std::string all;
    for (const std::string& error : errors) all += error + "\n";
    return all;
  }

  // The last module that compiled; tests whose run fails use it to call a second function that
  // frees their globals.
  ScriptModule* module = nullptr;
  std::vector<std::string> errors;
  std::string listing;
  // Empty when the last run ended without an error.
  std::string runError;
};

// Each case's main gives its result and runs without an error.
struct ScriptCases : MethodCallFixture, ::testing::WithParamInterface<MethodCase> {};

// The body shared by all three tables below. The error check matters beside the result, because a
// result can be read even when the run stopped with an error.
TEST_P(ScriptCases, GiveTheirResult) {
  EXPECT_EQ(RunBody(GetParam().body), GetParam().expected) << Errors() << listing;
  EXPECT_EQ(runError, "");
}

// Low return values name the check that failed; the final return folds several answers into
// digits. "12abc" reads as 12 and "abc" as 0, so 12 * 10 + 0 = 120. A vector needs three numbers:
// "1 2" gives zeros, and a fourth number is ignored. Trimming "  Mixed " and lowering it both
// answer the length 5, hence 55. An empty text is found in "abc" as far as index 3, its length,
// but not at 4, and not at all in an empty string.
INSTANTIATE_TEST_SUITE_P(
    ValueTypeMethods, ScriptCases,
    ::testing::Values(
        MethodCase{"AsciiToString",
                   "int a = 65; int z = 0;\n"
                   "if (a.AsciiToString() != \"A\") return 1;\n"
                   "if (z.AsciiToString() != \"\") return 2;\n return 0;",
                   0},
        MethodCase{"FloatToString",
                   "float f = 0.1; float g = 1e20;\n"
                   "if (f.ToString() != \"0.1\") return 1;\n"
                   "if (g.ToString() != \"1e+20\") return 2;\n return 0;",
                   0},
        MethodCase{"IntToStringInConcatenation",
                   "int n = 42; string s = \"n=\" + n;\n"
                   "if (s != \"n=42\") return 1;\n"
                   "return n.ToString().Length();",
                   2},
        MethodCase{"IntToStringSignsAndLimits",
                   "int a = -7; int z = 0; int lo = -2147483647 - 1; int hi = 2147483647;\n"
                   "if (a.ToString() != \"-7\") return 1;\n"
                   "if (z.ToString() != \"0\") return 2;\n"
                   "if (lo.ToString() != \"-2147483648\") return 3;\n"
                   "if (hi.ToString() != \"2147483647\") return 4;\n return 0;",
                   0},
        MethodCase{"ToIntToFloat",
                   "string a = \"12abc\"; string b = \"abc\"; string e = \"\";\n"
                   "float f = e.ToFloat();\n if (f != 0) return 100;\n"
                   "return a.ToInt() * 10 + b.ToInt();",
                   120},
        MethodCase{"ToVector",
                   "string a = \"1 2\"; string b = \"1 2 3 4\";\n"
                   "vector v = a.ToVector(); vector w = b.ToVector();\n"
                   "if (v[0] != 0 || v[1] != 0) return 1;\n"
                   "return w[0] * 100 + w[1] * 10 + w[2];",
                   123},
        MethodCase{"Substring",
                   "string s = \"hello\";\n"
                   "if (s.Substring(1, 3) != \"ell\") return 1;\n"
                   "if (s.Substring(2, 3) != \"llo\") return 2;\n"
                   "if (s.Substring(5, 0) != \"\") return 3;\n return 0;",
                   0},
        MethodCase{"ReplaceEveryOccurrence",
                   "string s = \"banana\";\n"
                   "int n = s.Replace(\"a\", \"bb\");\n"
                   "if (s != \"bbbnbbnbb\") return 100;\n return n;",
                   3},
        MethodCase{"TrimKeepsTab",
                   "string s = \"  a b  \"; string t = \"\\tx \";\n"
                   "if (s.Trim() != \"a b\") return 1;\n"
                   "return t.Trim().Length();",
                   2},
        MethodCase{"IndexOf",
                   "string s = \"abc\"; string e = \"\";\n"
                   "if (s.IndexOfFrom(3, \"\") != 3) return 1;\n"
                   "if (s.IndexOfFrom(4, \"\") != -1) return 2;\n"
                   "if (s.IndexOf(\"\") != 0) return 3;\n"
                   "if (e.IndexOf(\"\") != -1) return 4;\n"
                   "return s.IndexOf(\"c\");",
                   2},
        MethodCase{"InPlaceChangesOnlyThatVariable",
                   "string a = \"  Mixed \"; string b = \"  Mixed \";\n"
                   "int n = a.TrimInPlace(); int m = a.ToLower();\n"
                   "if (a != \"mixed\" || b != \"  Mixed \") return 100;\n return n * 10 + m;",
                   55},
        MethodCase{"ToUpperAndAscii",
                   "string s = \"ab\"; s.ToUpper();\n"
                   "if (s != \"AB\") return 1;\n return s.ToAscii();",
                   65}),
    [](const ::testing::TestParamInfo<MethodCase>& info) { return std::string(info.param.name); });

// The call answers 0 for a null receiver, unlike a method on a null instance, which stops the run;
// the added 5 shows that main went on to its return.
TEST_F(MethodCallFixture, NullTypenameReceiverIsQuietlyNotInherited) {
  EXPECT_EQ(RunBody("typename n;\n return n.IsInherited(n) + 5;"), 5) << Errors();
  EXPECT_EQ(runError, "");
}

// 3 + 3 = 6 exceeds the 5 characters of "hello". A range ending exactly at the end is accepted, as
// the table's Substring(2, 3) and Substring(5, 0) show.
TEST_F(MethodCallFixture, SubstringOutOfTheTextIsARunError) {
  RunBody("string s = \"hello\";\n string t = s.Substring(3, 3);\n return 0;");
  EXPECT_NE(runError.find("Wrong parameter value"), std::string::npos) << runError;
}

// Neither the text nor the count changes: Replace answers 0 although "aaa" holds three matches,
// and the 100 would report a changed constant.
TEST_F(MethodCallFixture, ReplaceLeavesAConstantAlone) {
  EXPECT_EQ(
      Run("const string kText = \"aaa\";\nint main()\n{\n int n = kText.Replace(\"a\", \"b\");\n"
          " if (kText != \"aaa\") return 100;\n return n;\n}\n"),
      0)
      << Errors();
}

// All three are caught by the compiler, so INT32_MIN comes back and no script runs: a call on the
// type instead of a value, one argument too many, and a method that int does not have.
TEST_F(MethodCallFixture, MisusedValueMethodsAreCompileErrors) {
  EXPECT_EQ(RunBody("return string.Length();"), INT32_MIN);
  EXPECT_NE(Errors().find("Trying to call non-static function 'Length' as static"),
            std::string::npos)
      << Errors();
  EXPECT_EQ(RunBody("string s; return s.Length(1);"), INT32_MIN);
  EXPECT_NE(Errors().find("Too much parameters"), std::string::npos) << Errors();
  EXPECT_EQ(RunBody("int n; return n.Length();"), INT32_MIN);
  EXPECT_NE(Errors().find("Undefined function 'Length'"), std::string::npos) << Errors();
}

// Digits again hold the separate answers. Removing index 0 from 3, 1, 2 leaves 2, 1 when the last
// element fills the gap (221) and 1, 2 when the rest shifts down (212). A set answers its count
// less one, also for a duplicate: 0, 1, 1, then index 1 and value 2 make 1112. Init copies, so
// changing four[0] to 1 afterwards reaches only b: 4000 + 400 + 40 + 5 - 5 + 1 = 4441. Map's
// Insert refuses an existing key and keeps 1, while Set replaces it with 3, giving 1013.
INSTANTIATE_TEST_SUITE_P(
    ContainerMethods, ScriptCases,
    ::testing::Values(
        MethodCase{
            "ArrayRemoveFillsTheGapWithTheLast",
            "autoptr array<int> a = new array<int>();\n a.Insert(3); a.Insert(1); a.Insert(2);\n"
            "int n = a.Remove(0);\n return n * 100 + a.Get(0) * 10 + a.Get(1);",
            221},
        MethodCase{
            "ArrayRemoveOrderedShifts",
            "autoptr array<int> a = new array<int>();\n a.Insert(3); a.Insert(1); a.Insert(2);\n"
            "int n = a.RemoveOrdered(0);\n return n * 100 + a.Get(0) * 10 + a.Get(1);",
            212},
        MethodCase{
            "ArrayFindSetInsertAtClear",
            "autoptr array<string> a = new array<string>();\n a.Insert(\"x\"); a.Insert(\"y\");\n"
            "a.Set(0, \"z\"); a.InsertAt(\"w\", 0);\n"
            "if (a.Get(1) != \"z\") return 1;\n int found = a.Find(\"y\");\n"
            "int missing = a.Find(\"x\");\n a.Clear();\n"
            "return found * 100 + (missing + 1) * 10 + a.Count();",
            200},
        MethodCase{
            "SetInsertKeepsOrderAndAnswersCountLessOne",
            "autoptr set<int> s = new set<int>();\n int a = s.Insert(2); int b = s.Insert(1);"
            " int c = s.Insert(2);\n"
            "if (s.Get(0) != 1 || s.Get(1) != 2) return -1;\n int f = s.Find(2);\n"
            "s.Remove(0);\n return a * 10000 + b * 1000 + c * 100 + f * 10 + s.Get(0);",
            1112},
        MethodCase{
            "InitTakesTheDeclaredCount",
            "int four[4] = {5, 6, 7, 8};\n"
            "autoptr array<int> a = new array<int>();\n autoptr array<int> b = new array<int>();\n"
            "int n = a.Init(four);\n four[0] = 1;\n int m = b.Init(four);\n"
            "return n * 1000 + a.Count() * 100 + m * 10 + a.Get(0) - 5 + b.Get(0);",
            4441},
        MethodCase{
            "SwapExchangesContents",
            "autoptr array<int> a = new array<int>(); autoptr array<int> b = new array<int>();\n"
            "a.Insert(1); b.Insert(2); b.Insert(3);\n int n = a.Swap(b);\n"
            "return n * 100 + a.Get(1) * 10 + b.Count();",
            231},
        MethodCase{"CopyFromAnother",
                   "autoptr array<float> a = new array<float>(); autoptr array<float> b = new "
                   "array<float>();\n"
                   "b.Insert(1.5); b.Insert(2.5);\n int n = a.Copy(b);\n int self = a.Copy(a);\n"
                   "return n * 100 + self * 10 + a.Get(1) * 2;",
                   225},
        MethodCase{"MapInsertKeepsOldValueSetReplaces",
                   "autoptr map<string, int> m = new map<string, int>();\n"
                   "bool added = m.Insert(\"k\", 1);\n bool again = m.Insert(\"k\", 2);\n"
                   "int kept = m.Get(\"k\");\n m.Set(\"k\", 3);\n"
                   "return added * 1000 + again * 100 + kept * 10 + m.Get(\"k\");",
                   1013},
        MethodCase{"MapLookupsAndRemovals",
                   "autoptr map<int, string> m = new map<int, string>();\n"
                   "m.Set(1, \"one\"); m.Set(2, \"two\"); m.Set(3, \"three\");\n"
                   "if (m.Get(9) != \"\") return -1;\n if (!m.Contains(2)) return -2;\n"
                   "m.Remove(2);\n m.RemoveElement(0);\n"
                   "if (m.GetElement(0) != \"three\") return -3;\n"
                   "return m.Count() * 10 + m.GetKey(0);",
                   13},
        MethodCase{"GetKeyOutOfRangeLeavesTheReceiver",
                   "autoptr map<int, int> m = new map<int, int>();\n m.Set(4, 40);\n int k = 77;\n"
                   "k = m.GetKey(m.Count());\n int v = 55;\n v = m.GetElement(5);\n"
                   "return m.GetKey(0) * 100 + m.GetElement(0);",
                   440},
        MethodCase{"MapIteratorWalk",
                   "autoptr map<int, int> m = new map<int, int>();\n m.Set(1, 10); m.Set(2, 20);\n"
                   "int sum = 0;\n for (int it = m.Begin(); it != m.End(); it = m.Next(it))\n"
                   " sum += m.GetIteratorKey(it) * m.GetIteratorElement(it);\n return sum;",
                   50}),
    [](const ::testing::TestParamInfo<MethodCase>& info) { return std::string(info.param.name); });

// The map does not keep the array alive: once a is deleted, the entry's value reads as NULL and
// does not dangle. The element is read before the delete, and that 7 is the result.
TEST_F(MethodCallFixture, MapOfArraysHoldsWeakReferences) {
  EXPECT_EQ(RunBody("autoptr map<string, array<int>> m = new map<string, array<int>>();\n"
                    "autoptr array<int> a = new array<int>();\n a.Insert(7);\n m.Set(\"a\", a);\n"
                    "int before = m.Get(\"a\").Get(0);\n delete a;\n"
                    "if (m.Get(\"a\") != NULL) return -1;\n return before;"),
            7)
      << Errors() << listing;
  EXPECT_EQ(runError, "");
}

TEST_F(MethodCallFixture, NextAtTheEndIsARunError) {
  // The map outlives the failed run in a global, freed by a second call.
  Run("map<int, int> g_Map;\nint main()\n{\n g_Map = new map<int, int>();\n"
      " int it = g_Map.Next(g_Map.End());\n return 0;\n}\nvoid Free() { delete g_Map; }\n");
  EXPECT_NE(runError.find("Invalid iterator."), std::string::npos) << runError;
  // Free can only be called through a compiled module, so the test stops here if the text did not
  // compile.
  ASSERT_NE(module, nullptr);
  // Also shows that the context takes another call after a run that ended in an error.
  EXPECT_EQ(RunGlobal(context, *module, "Free"), "");
}

// The parameter takes its type from the array's element type, so a string for array<int> is
// refused when compiling. Arguments are counted from 0 in the message.
TEST_F(MethodCallFixture, ContainerArgumentsAreTyped) {
  EXPECT_EQ(RunBody("autoptr array<int> a = new array<int>();\n a.Insert(\"text\");\n return 0;"),
            INT32_MIN);
  EXPECT_NE(Errors().find("Cannot convert 'string' to 'int' for argument '0' to method 'Insert'"),
            std::string::npos)
      << Errors();
}

// Count and GetElement are called without a receiver inside Total and so act on the object itself.
// GetElement goes by position and not by key; the two values 2 and 5 add up to 7.
TEST_F(MethodCallFixture, ClassDerivedFromAMapCallsItsMethods) {
  EXPECT_EQ(
      Run("class Scores : map<string, int>\n{\n int Total() {\n int t = 0;\n"
          " for (int i = 0; i < Count(); i++) t += GetElement(i);\n return t;\n }\n}\n"
          "int main()\n{\n autoptr Scores s = new Scores();\n if (s.Count() != 0) return -1;\n"
          " s.Set(\"a\", 2); s.Set(\"b\", 5);\n return s.Total();\n}\n"),
      7)
      << Errors() << listing;
  EXPECT_EQ(runError, "");
}

// foreach, indexing and list literals over containers.
INSTANTIATE_TEST_SUITE_P(
    ContainerStatements, ScriptCases,
    ::testing::Values(
        MethodCase{"ForeachOverArrayWithIndex",
                   "autoptr array<int> a = {4, 5, 6};\n int sum = 0;\n"
                   "foreach (int i, int v : a)\n sum += (i + 1) * v;\n return sum;",
                   4 + 10 + 18},
        MethodCase{
            "ForeachOverSetInOrder",
            "autoptr set<string> s = new set<string>();\n s.Insert(\"b\"); s.Insert(\"a\");\n"
            "string all;\n foreach (string v : s)\n all += v;\n"
            "if (all != \"ab\") return 1;\n return 0;",
            0},
        MethodCase{"ForeachOverMapKeysAndValues",
                   "autoptr map<string, int> m = new map<string, int>();\n"
                   "m.Set(\"a\", 1); m.Set(\"bb\", 2); m.Set(\"ccc\", 3);\n int sum = 0;\n"
                   "foreach (string k, int v : m)\n sum += k.Length() * v;\n return sum;",
                   1 + 4 + 9},
        MethodCase{"ForeachOverEmptyMapRunsNoPass",
                   "autoptr map<int, int> m = new map<int, int>();\n int passes = 0;\n"
                   "foreach (int k, int v : m)\n passes++;\n return passes;",
                   0},
        MethodCase{"ForeachKeepsTheCountTakenBefore",
                   "autoptr array<int> a = {1, 2, 3};\n int passes = 0;\n"
                   "foreach (int v : a) {\n passes++;\n a.Insert(v);\n }\n"
                   "return passes * 10 + a.Count();",
                   36},
        MethodCase{"ForeachBreakAndContinue",
                   "autoptr array<int> a = {1, 2, 3, 4, 5};\n int sum = 0;\n"
                   "foreach (int v : a) {\n if (v == 2) continue;\n if (v == 4) break;\n"
                   " sum += v;\n }\n return sum;",
                   4},
        MethodCase{"IndexReadsAndWrites",
                   "autoptr array<int> a = {7, 8};\n a[1] = a[0] + 5;\n"
                   "autoptr map<string, float> m = new map<string, float>();\n"
                   "m[\"x\"] = 2.5;\n float f = m[\"x\"] * 2;\n return a[1] * 10 + f;",
                   125},
        MethodCase{
            "ListLiteralConvertsElements",
            "autoptr array<float> a = {1, 2.5};\n autoptr array<string> s = {\"p\", \"q\"};\n"
            "if (s[1] != \"q\") return -1;\n return a[0] * 10 + a[1] * 2 + a.Count();",
            17}),
    [](const ::testing::TestParamInfo<MethodCase>& info) { return std::string(info.param.name); });

TEST_F(MethodCallFixture, ForeachAndLiteralErrors) {
  EXPECT_EQ(RunBody("int n = 3;\n foreach (int v : n) {}\n return 0;"), INT32_MIN);
  EXPECT_NE(Errors().find("'n' is not array"), std::string::npos) << Errors();
  // List elements are checked as if each were passed to Insert, which is why the message names
  // that method and argument 0 although "two" is the second element.
  EXPECT_EQ(RunBody("autoptr array<int> a = {1, \"two\"};\n return 0;"), INT32_MIN);
  EXPECT_NE(Errors().find("Cannot convert 'string' to 'int' for argument '0' to method 'Insert'"),
            std::string::npos)
      << Errors();
  // The index is checked against the map's key type, so an int cannot stand for a string key.
  EXPECT_EQ(RunBody("autoptr map<string, int> m = new map<string, int>();\n m[1] = 2;\n"
                    " return 0;"),
            INT32_MIN);
}

// Methods a script adds to a value type see their receiver as "value".
TEST_F(MethodCallFixture, PseudoClassAddsMethodsToAValueType) {
  // Twice assigns to value and so changes the caller's s to "abcaabca": four times "a" gives 4000,
  // eight characters give 800, and 7 squared is 49. The script repeats the engine's declaration of
  // Length with the same signature, which is accepted.
  EXPECT_EQ(Run("class string\n{\n int CountOf(string c)\n {\n int n = 0;\n"
                " for (int i = 0; i < Length(); i++)\n  if (value.Substring(i, 1) == c) n++;\n"
                " return n;\n }\n void Twice() { value = value + value; }\n"
                " proto native int Length();\n}\n"
                "class int\n{\n int Squared() { return value * value; }\n}\n"
                "int main()\n{\n string s = \"abca\";\n int n = 7;\n s.Twice();\n"
                " return s.CountOf(\"a\") * 1000 + s.Length() * 100 + n.Squared();\n}\n"),
            4000 + 800 + 49)
      << Errors() << listing << runError;
  EXPECT_EQ(runError, "");
}

TEST_F(MethodCallFixture, PseudoClassErrors) {
  // Two different refusals: this base does not exist, while float in the next text exists but
  // cannot be inherited from.
  Run("class string : Nothing\n{\n}\nint main() { return 0; }\n");
  EXPECT_NE(Errors().find("Unknown type 'Nothing'"), std::string::npos) << Errors();
  Run("class string : float\n{\n}\nint main() { return 0; }\n");
  EXPECT_NE(Errors().find("Can't inherit class 'float'"), std::string::npos) << Errors();
  // A native of another signature under an engine-declared name.
  Run("class string\n{\n proto native float Length();\n}\nint main() { return 0; }\n");
  EXPECT_NE(Errors().find("Multiple declaration of function 'Length'"), std::string::npos)
      << Errors();
}

// The value types are the whole context's: a module adds methods to them,
// which go with it, but never variables, whose records would stay behind in
// the type after the module is released.
TEST_F(MethodCallFixture, PseudoClassRefusesVariablesAndOutlivesItsModule) {
  // Both types go through the same two compiles in one context, so anything the first module left
  // in a type would show in the second.
  for (const char* const typeName : {"string", "void"}) {
    SCOPED_TRACE(typeName);
    const std::string type = typeName;
    const CompiledModule first = CompileSource(
        context, nullptr,
        {{"fields.c", "class " + type + "\n{\n void Noted() {}\n owned string m_Owned;\n" +
                          " static int s_Count;\n}\n"}});
    EXPECT_FALSE(first.ok);
    ASSERT_EQ(first.errors.size(), 1u) << testing::PrintToString(first.errors);
    EXPECT_EQ(first.errors[0], "fields.c(4): error: Can't declare variable 'm_Owned' in built-in "
                               "type '" + type + "'");
    // A failed compile can still hand back a module, and its reference has to be given up here;
    // the second compile then meets the type after that module has gone.
    if (first.module != nullptr) first.module->ReleaseRef();

    // A later module declaring on the same type still works and still errs.
    const CompiledModule second = CompileSource(
        context, nullptr, {{"again.c", "class " + type + "\n{\n int m_Again;\n}\n"}});
    EXPECT_FALSE(second.ok);
    ASSERT_EQ(second.errors.size(), 1u) << testing::PrintToString(second.errors);
    EXPECT_EQ(second.errors[0], "again.c(3): error: Can't declare variable 'm_Again' in built-in "
                                "type '" + type + "'");
    if (second.module != nullptr) second.module->ReleaseRef();
  }
  // After the refusals string still takes methods and runs them: the length 3 doubled is 6.
  EXPECT_EQ(Run("class string\n{\n int Doubled() { return Length() * 2; }\n"
                " proto native int Length();\n}\n"
                "int main()\n{\n string s = \"abc\";\n return s.Doubled();\n}\n"),
            6)
      << Errors();
}

// The commonest container methods run without a frame of their own when
// the call cannot fail; a call that fails takes the handler's frame and
// reports exactly as a profiled run, where every handler keeps its frame.
struct FailingCall {
  const char* name;
  // Statements placed in main after the two globals are filled.
  const char* body;
  // A part of the expected run error; the whole report is compared separately.
  const char* error;
};

void PrintTo(const FailingCall& c, std::ostream* out) {
  *out << c.name;
}

// Keeps the whole report of each error, its stack trace included.
struct ReportKeeper : ScriptErrorHandler {
  // Collects every report in order, so two runs can be compared with one string comparison.
  std::string reports;
  int32_t OnScriptError(const char* text, int32_t) override {
    reports += text;
    reports += "\n";
    return 3;
  }
};

struct FailingCalls : MethodCallFixture, ::testing::WithParamInterface<FailingCall> {};

// The containers live in globals, freed by a second call: a failed run
// leaves its locals behind.
TEST_P(FailingCalls, ReportAsUnderTheHandlersFrame) {
  // The array holds 1 and 2, the map 1 to 10 and 2 to 20, when the case's body runs. Free is a
  // function of its own because main never reaches its end.
  const std::string text =
      "array<int> g_Array;\nmap<int, int> g_Map;\n"
      "int main()\n{\n g_Array = new array<int>();\n g_Array.Insert(1); g_Array.Insert(2);\n"
      " g_Map = new map<int, int>();\n g_Map.Set(1, 10); g_Map.Set(2, 20);\n" +
      std::string(GetParam().body) +
      "\n return 0;\n}\nvoid Free() { delete g_Array; delete g_Map; }\n";
  // The context is given a pointer to this local, so it must be replaced or cleared before the
  // test returns.
  ReportKeeper frameless;
  context.SetErrorHandler(&frameless);
  Run(text);
  EXPECT_NE(runError.find(GetParam().error), std::string::npos) << runError << listing;
  ASSERT_NE(module, nullptr);
  // Done before the next Run, which sets module to a new compile of the same text and so loses the
  // way to the first one's globals.
  EXPECT_EQ(RunGlobal(context, *module, "Free"), "");
  ReportKeeper framed;
  context.SetErrorHandler(&framed);
  // Switched on before the text is compiled again, so that the compile and the run both happen
  // under profiling.
  context.SetProfiling(true);
  Run(text);
  context.SetProfiling(false);
  // Clears the pointer to framed, which ends with this function while the context lives on in the
  // fixture.
  context.SetErrorHandler(nullptr);
  // Compares the full text with its stack trace, so a frame missing from the run without frames
  // would be seen here.
  EXPECT_EQ(frameless.reports, framed.reports);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(RunGlobal(context, *module, "Free"), "");
}

// The rows sit right at the limits: index 2 of an array of two elements, the key at End, and the
// position one past End. Next at End itself fails with another message, which has its own test
// above. The last row declares an array without creating one, so its error is about the instance
// and not about a parameter.
INSTANTIATE_TEST_SUITE_P(
    ContainerMethods, FailingCalls,
    ::testing::Values(
        FailingCall{"ArrayGetBelowZero", "int v = g_Array.Get(-1);", "Wrong parameter value"},
        FailingCall{"ArrayGetAtCount", "int v = g_Array.Get(g_Array.Count());",
                    "Wrong parameter value"},
        FailingCall{"IteratorOfARemovedEntry",
                    "int it = g_Map.Begin();\n g_Map.Remove(g_Map.GetIteratorKey(it));\n"
                    "int v = g_Map.GetIteratorElement(it);",
                    "Wrong parameter value"},
        FailingCall{"IteratorKeyAtTheEnd", "int k = g_Map.GetIteratorKey(g_Map.End());",
                    "Wrong parameter value"},
        FailingCall{"NextPastTheEnd", "int it = g_Map.Next(g_Map.End() + 1);",
                    "Wrong parameter value"},
        FailingCall{"CountOfNoArray", "array<int> a;\n int n = a.Count();",
                    "NULL pointer to instance"}),
    [](const ::testing::TestParamInfo<FailingCall>& info) { return std::string(info.param.name); });

// Elements of class kind arrive as trackers and are read by the handler.
TEST_F(MethodCallFixture, ContainersOfInstances) {
  // Leaves main open, so each text below has to bring the closing brace itself.
  const std::string item = "class Item\n{\n}\nint main()\n{\n";
  // Elements are compared by identity: y is found at index 1 of 2 elements, giving 1 * 10 + 2 =
  // 12.
  EXPECT_EQ(Run(item + "autoptr Item x = new Item();\n autoptr Item y = new Item();\n"
                       "autoptr array<Item> a = new array<Item>();\n a.Insert(x); a.Insert(y);\n"
                       "if (a.Get(1) != y) return -1;\n return a.Find(y) * 10 + a.Count();\n}\n"),
            12)
      << Errors() << listing;
  EXPECT_EQ(runError, "");
  // The loop adds the key 3 once when its value is x; 3 * 10 plus one for Contains and one for the
  // comparison make 32.
  EXPECT_EQ(Run(item + "autoptr Item x = new Item();\n"
                       "autoptr map<int, Item> m = new map<int, Item>();\n m.Insert(3, x);\n"
                       "int found = 0;\n foreach (int k, Item v : m)\n if (v == x) found += k;\n"
                       "return found * 10 + m.Contains(3) + (m.Get(3) == x);\n}\n"),
            32)
      << Errors() << listing;
  EXPECT_EQ(runError, "");
}

// Container calls in loops run without a frame of their own, and the move
// that takes their result runs with the call. A profiled run takes the framed
// handlers and dispatches every move: both must agree on the results, on
// where they land (locals, members, globals) and on the instructions counted.
TEST_F(MethodCallFixture, FramelessCallsAgreeWithFramedOnes) {
  // The three results go to two members and a global, the places named above besides locals:
  // m.Get(4) is 4 * 2 + 1 = 9, key 9 is missing and gives 0, and a.Get(3) is 6. With walked at 90
  // the sum is 90690.
  const std::string source =
      "class Holder\n{\n int m_Got;\n int m_Has;\n}\nint g_Last;\n"
      "int main()\n{\n autoptr Holder h = new Holder();\n"
      " autoptr map<int, int> m = new map<int, int>();\n"
      " autoptr array<int> a = new array<int>();\n"
      " for (int i = 0; i < 5; i++) {\n a.Insert(i * 2);\n m.Insert(i, a.Get(i) + 1);\n }\n"
      " h.m_Got = m.Get(4);\n h.m_Has = m.Contains(9);\n g_Last = a.Get(3);\n int walked = 0;\n"
      " foreach (int k, int v : m)\n walked += k * v;\n foreach (int e : a)\n walked += e;\n"
      " return h.m_Got * 10000 + h.m_Has * 1000 + g_Last * 100 + walked;\n}\n";
  // walked: sum of k * (2k + 1) for k < 5 is 70, the elements add 20.
  const int32_t expected = 9 * 10000 + 0 + 6 * 100 + 90;
  // The counter runs on over the life of the context, so each run is measured as a difference.
  const uint32_t before = context.InstructionCount();
  EXPECT_EQ(Run(source), expected) << Errors() << listing;
  EXPECT_EQ(runError, "");
  const uint32_t frameless = context.InstructionCount() - before;

  // Set before the source is compiled again, and switched off only after the run.
  context.SetProfiling(true);
  const uint32_t framedBefore = context.InstructionCount();
  EXPECT_EQ(Run(source), expected) << Errors() << listing;
  EXPECT_EQ(runError, "");
  context.SetProfiling(false);
  // A call without a frame must still count every instruction it stands for, the moves that ran
  // with it included; otherwise the two differences part here.
  EXPECT_EQ(context.InstructionCount() - framedBefore, frameless);
}
// The methods of the root class are there for every script, which declares
// none of them: on a class of its own, through a base reference, and on
// `Class` itself.
TEST_F(MethodCallFixture, RootClassMethodsAreCallableFromAnyScript) {
  // Put in front of each case; Barrel derives from Crate, so a Crate reference can hold either.
  const std::string classes = "class Crate\n{\n int m_Size;\n}\nclass Barrel : Crate\n{\n}\n";
  // Where a case creates a Barrel behind a Crate reference, the answers must come from the
  // object's own class. In the second case Barrel is a Crate (1) and a Class (2), and Crate is a
  // Crate (8) but not a Barrel (4), so the sum is 11.
  const MethodCase cases[] = {
      {"ClassName", "Crate c = new Barrel(); string n = c.ClassName(); delete c;\n"
                    "if (n != \"Barrel\") return 1;\n return 0;",
       0},
      {"IsInherited", "Barrel b = new Barrel(); Crate c = new Crate(); int r = 0;\n"
                      "if (b.IsInherited(Crate)) r += 1;\n if (b.IsInherited(Class)) r += 2;\n"
                      "if (c.IsInherited(Barrel)) r += 4;\n if (c.IsInherited(Crate)) r += 8;\n"
                      "delete b; delete c;\n return r;",
       11},
      {"Type", "Crate c = new Barrel(); typename t = c.Type(); delete c;\n"
               "if (t != Barrel) return 1;\n if (!t.IsInherited(Crate)) return 2;\n return 0;",
       0},
      {"IsInherited of a typename variable",
       "typename crate = Crate; Barrel b = new Barrel(); bool r = b.IsInherited(crate);\n"
       "delete b;\n if (r) return 7;\n return 3;",
       7},
      {"ToString", "Crate c = new Crate(); string s = c.ToString(); delete c;\n"
                   "if (s.IndexOf(\"Crate\") < 0) return 1;\n return 0;",
       0},
      {"through Class", "Class c = new Crate(); string n = c.ClassName(); delete c;\n"
                        "if (n != \"Crate\") return 1;\n return 0;",
       0},
  };
  for (const MethodCase& each : cases) {
    EXPECT_EQ(Run(classes + "int main()\n{\n" + each.body + "\n}\n"), each.expected)
        << each.name << "\n" << Errors() << listing;
    EXPECT_EQ(runError, "") << each.name;
    // A failed run leaves its locals behind in the shared context, so the remaining cases are not
    // started.
    if (!runError.empty()) return;
  }
  // The declared but never created c makes the call fail; only the error is checked, since the 5
  // is not reached.
  Run(classes + "int main()\n{\n Crate c;\n string n = c.ClassName();\n return 5;\n}\n");
  EXPECT_EQ(runError, "NULL pointer to instance");
  EXPECT_EQ(RunBody("Crate c = new Crate(); int n = c.IsInherited(5); return n;"), INT32_MIN);
  EXPECT_FALSE(errors.empty()) << "the argument is checked against the method's parameter";
}

// A script that defines the root class again is told so once, with the
// file; the definition is skipped with every member it declares, and the
// engine's class and its methods stay. Other classes defined twice across
// modules stay silent.
TEST_F(MethodCallFixture, RedefiningTheRootClassIsWarnedAboutOnce) {
  struct Case {
    const char* name;
    // Pasted into the body of the second "class Class", so every row must be made of complete
    // members.
    const char* members;
  } const cases[] = {
      {"a variable", " int m_Extra;\n"},
      {"the engine's methods declared again",
       " proto native owned string ClassName();\n"
       " proto native bool IsInherited(typename type);\n"},
      {"a member the engine does not have", " proto native int NotAnEngineMethod();\n"},
      {"a scripted method with a body", " int Doubled(int value)\n {\n  return value * 2;\n }\n"},
      {"a member with an initialiser and an owned reference",
       " int m_Count = 3;\n autoptr Class m_Held;\n"},
  };
  for (const Case& each : cases) {
    // Crate comes after the redefinition in the same text, so the compile succeeds only if the
    // parser skips the members completely and goes on at the right place.
    const std::string source = std::string("class Class\n{\n") + each.members +
                               "}\nclass Crate\n{\n}\n"
                               "int main()\n{\n Crate c = new Crate();\n"
                               " string n = c.ClassName();\n bool r = c.IsInherited(Class);\n"
                               " delete c;\n if (n != \"Crate\" || !r) return 0;\n return 1;\n}\n";
    const CompiledModule compiled = CompileSource(context, nullptr, {{"root.c", source}});
    // The first error is read only when there is one, as a failed compile with an empty list would
    // otherwise index past its end.
    ASSERT_TRUE(compiled.ok) << each.name << ": "
                             << (compiled.errors.empty() ? "" : compiled.errors[0]);
    // One warning for the whole definition, however many members it declares.
    ASSERT_EQ(compiled.warnings.size(), 1u) << each.name;
    EXPECT_NE(compiled.warnings[0].find("root.c"), std::string::npos) << compiled.warnings[0];
    EXPECT_NE(compiled.warnings[0].find("'Class'"), std::string::npos) << compiled.warnings[0];
    // All lookups are made for each row, though a row declares at most one of these names. The
    // root class belongs to the context, so a member that slipped in would stay there and also
    // fail the later rows.
    EXPECT_EQ(context.RootClass()->FindVariable("m_Extra"), nullptr) << each.name;
    EXPECT_EQ(context.RootClass()->FindFunctionIndex("Doubled"), -1) << each.name;
    EXPECT_EQ(context.RootClass()->FindFunctionIndex("NotAnEngineMethod"), -1) << each.name;
    // The engine's own method must still be found, in particular after the row that declares it
    // again.
    EXPECT_GE(context.RootClass()->FindFunctionIndex("ClassName"), 0) << each.name;
  }
  // The loop only compiles; this run shows that a class still gets the engine's ClassName from the
  // root after the redefinitions.
  EXPECT_EQ(Run("class Class\n{\n int Doubled(int value)\n {\n  return value * 2;\n }\n}\n"
                "class Crate\n{\n}\nint main()\n{\n Crate c = new Crate();\n"
                " string n = c.ClassName();\n delete c;\n if (n != \"Crate\") return 0;\n"
                " return 1;\n}\n"),
            1)
      << Errors();

  const CompiledModule first =
      CompileSource(context, nullptr, {{"first.c", "class Shared\n{\n}\n"}});
  ASSERT_TRUE(first.ok);
  // The first module is passed along, so its Shared is known when the second module defines the
  // class again.
  const CompiledModule second =
      CompileSource(context, first.module, {{"second.c", "class Shared\n{\n}\n"}});
  EXPECT_TRUE(second.ok);
  // The message is evaluated only when the check fails, that is when there is a first warning to
  // read.
  EXPECT_TRUE(second.warnings.empty()) << second.warnings[0];
}

}  // namespace
}  // namespace zrn::test
