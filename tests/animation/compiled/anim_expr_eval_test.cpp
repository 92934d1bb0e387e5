// Expression bytecode: constants, immediates beside nested operands, the
// arithmetic edge cases, random forms, float comparisons with NaN, node
// crossing, the lazy value read (stamps, pins, cacheable or not, cycles
// and deep chains) and the load-time check of a definition's code.

#include "animation/compiled/anim_expr_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <array>
#include <limits>
#include <map>
#include <vector>

namespace zrn {
namespace {

// Bytecode from a list of bytes, int32 and float32 immediates.
struct Code {
  std::vector<uint8_t> bytes;
  // Code is in prefix order: an opcode, then its operands, each an immediate or a whole nested
  // expression. Op(11).Op(2).I(5).I(3) is ten bytes and adds the constant 5 and the immediate 3.
  // Returning the object lets a case be written as one chain.
  Code& Op(uint8_t opcode) {
    bytes.push_back(opcode);
    return *this;
  }
  // The four bytes go in as they lie in memory, in the machine's byte order and without padding,
  // so an immediate may start at an odd offset.
  Code& I(int32_t value) {
    const auto* const raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + 4);
    return *this;
  }
  // Copying the bytes keeps the exact bit pattern, so a NaN reaches the evaluator as a NaN.
  Code& F(float value) {
    const auto* const raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + 4);
    return *this;
  }
};

class TestScope final : public AnimExprScope {
 public:
  // The order of the private members matters: definitions_ is declared first and so is filled
  // before values_ is built from it. The parameter cannot be used for values_, as it has been
  // moved from by then.
  explicit TestScope(std::vector<AnimGraphValueDef> definitions)
      : definitions_(std::move(definitions)), values_(definitions_) {}

  AnimGraphVars& Values() override { return values_; }
  int64_t Stamp() const override { return stamp; }
  // When the key is unknown the three outputs stay untouched, so a caller may use them only after
  // true.
  bool FindNodeTimes(int32_t key, float& previousTime, float& time, float& length) override {
    const auto found = nodes.find(key);
    if (found == nodes.end()) return false;
    previousTime = found->second[0];
    time = found->second[1];
    length = found->second[2];
    return true;
  }
  // Every draw gives the same number until a test changes it, which makes the random forms
  // predictable.
  float Random() override { return random; }

  int64_t stamp = 0;
  float random = 0.5f;
  std::map<int32_t, std::array<float, 3>> nodes;

 private:
  std::vector<AnimGraphValueDef> definitions_;
  AnimGraphVars values_;
};

// Empty code makes a plain variable, whose value is set from outside; any other code makes an
// expression. Cacheable values keep their result for as long as the stamp stands still.
AnimGraphValueDef Expression(AnimValueType type, std::vector<uint8_t> code, bool cacheable = true) {
  AnimGraphValueDef definition;
  definition.type = type;
  definition.code = std::move(code);
  definition.cacheable = cacheable;
  return definition;
}

// Runs the code directly, not through a slot, so no stamp or cached result plays a part. The
// result comes back as raw bytes in a buffer without int alignment, hence memcpy instead of a
// cast.
int32_t EvalInt(TestScope& scope, const Code& code) {
  uint8_t out[4];
  AnimExprEval(scope, Expression(AnimValueType::kInt, code.bytes), out);
  int32_t value;
  std::memcpy(&value, out, 4);
  return value;
}
float EvalFloat(TestScope& scope, const Code& code) {
  uint8_t out[4];
  AnimExprEval(scope, Expression(AnimValueType::kFloat, code.bytes), out);
  float value;
  std::memcpy(&value, out, 4);
  return value;
}
bool EvalBool(TestScope& scope, const Code& code) {
  uint8_t out[4];
  AnimExprEval(scope, Expression(AnimValueType::kBool, code.bytes), out);
  // A bool result is taken from the first byte alone.
  return out[0] != 0;
}

TEST(AnimExprEvalTest, IntegerForms) {
  TestScope scope({});
  struct Case {
    const char* name;
    Code code;
    int32_t value;
  };
  // Binary operations have separate opcodes for two nested operands and for an immediate on either
  // side, so 20 reads the 10 first and 19 reads it last. Overflow wraps. Dividing by zero answers
  // the largest int, and INT32_MIN / -1, undefined in C++, answers INT32_MIN. The last case gives
  // 4, not the 5 of a plain 0.5 * 10.
  const Case cases[] = {
      {"constant", Code().Op(2).I(5), 5},
      {"expression plus immediate", Code().Op(11).Op(2).I(5).I(3), 8},
      {"immediate minus expression", Code().Op(20).I(10).Op(2).I(2), 8},
      {"expression minus immediate", Code().Op(19).Op(2).I(10).I(2), 8},
      {"division truncates", Code().Op(25).Op(2).I(-7).I(2), -3},
      {"division by zero", Code().Op(24).Op(2).I(5).Op(2).I(0), 2147483647},
      {"the one overflowing division", Code().Op(25).Op(2).I(INT32_MIN).I(-1), INT32_MIN},
      {"negation wraps", Code().Op(7).Op(2).I(INT32_MIN), INT32_MIN},
      {"absolute value", Code().Op(54).Op(2).I(-4), 4},
      {"addition wraps", Code().Op(11).Op(2).I(INT32_MAX).I(1), INT32_MIN},
      {"minimum", Code().Op(80).Op(2).I(9).I(4), 4},
      {"maximum", Code().Op(84).Op(2).I(9).I(4), 9},
      {"clamp below", Code().Op(90).Op(2).I(-3).I(0).I(10), 0},
      {"clamp above", Code().Op(90).Op(2).I(30).I(0).I(10), 10},
      {"clamp inside", Code().Op(90).Op(2).I(3).I(0).I(10), 3},
      {"random below 1", Code().Op(60).I(1), 0},
      {"random in [3, 4)", Code().Op(66).I(3).I(4), 3},
      {"random below 10 at 0.5", Code().Op(60).I(10), 4},
  };
  for (const Case& test : cases) EXPECT_EQ(EvalInt(scope, test.code), test.value) << test.name;
  // The two ends of the random range must not leave the interval. A range with a single member can
  // give only that member, and [-5, 5) must never reach 5.
  for (const float r : {0.0f, 0.999999f}) {
    scope.random = r;
    EXPECT_EQ(EvalInt(scope, Code().Op(60).I(1)), 0) << r;
    EXPECT_EQ(EvalInt(scope, Code().Op(66).I(3).I(4)), 3) << r;
    const int32_t drawn = EvalInt(scope, Code().Op(66).I(-5).I(5));
    EXPECT_GE(drawn, -5);
    EXPECT_LE(drawn, 4);
  }
}

TEST(AnimExprEvalTest, FloatAndBoolForms) {
  TestScope scope({});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Opcode 0 turns an int expression into a float; without it the bytes of the int 3 would be read
  // as a float.
  EXPECT_FLOAT_EQ(EvalFloat(scope, Code().Op(0).Op(2).I(3)), 3.0f);
  EXPECT_FLOAT_EQ(EvalFloat(scope, Code().Op(23).F(1.0f).Op(3).F(0.25f)), 0.75f);
  EXPECT_FLOAT_EQ(EvalFloat(scope, Code().Op(82).Op(3).F(2.0f).F(2.0f)), 2.0f);
  // Comparisons with NaN are false, and the results follow from that. The minimum changes to the
  // second operand only if the first is greater, so NaN stays; the maximum keeps the first only if
  // it is greater, so NaN is dropped. Swapping operands or using a library minimum could change
  // these answers.
  EXPECT_TRUE(std::isnan(EvalFloat(scope, Code().Op(82).Op(3).F(nan).F(1.0f)))) << "min keeps a NaN first";
  EXPECT_FLOAT_EQ(EvalFloat(scope, Code().Op(86).Op(3).F(nan).F(1.0f)), 1.0f) << "max gives the second";
  EXPECT_FLOAT_EQ(EvalFloat(scope, Code().Op(94).Op(3).F(nan).F(0.0f).F(1.0f)), 0.0f) << "NaN is not above lo";
  EXPECT_FLOAT_EQ(EvalFloat(scope, Code().Op(70).F(2.0f).F(4.0f)), 3.0f);

  struct Case {
    const char* name;
    Code code;
    bool value;
  };
  // Equality holds here when neither side is known to differ, so NaN equals 1.0, unlike the C++
  // operator. Rewriting it with == would turn the first case around. A bool constant takes a
  // four-byte immediate, of which any nonzero value such as 7 counts as true.
  const Case cases[] = {
      {"NaN equals", Code().Op(48).Op(3).F(nan).F(1.0f), true},
      {"NaN is not unequal", Code().Op(53).Op(3).F(nan).F(1.0f), false},
      {"plain equal", Code().Op(48).Op(3).F(1.0f).F(1.0f), true},
      {"comparison with an inline constant", Code().Op(34).Op(3).F(0.5f).F(1.0f), true},
      {"immediate below expression", Code().Op(32).I(3).Op(2).I(3), false},
      {"at most", Code().Op(37).Op(2).I(3).I(3), true},
      {"and evaluates both", Code().Op(42).Op(1).I(0).Op(1).I(7), false},
      {"or", Code().Op(43).Op(1).I(0).Op(1).I(7), true},
      {"not", Code().Op(9).Op(1).I(0), true},
      {"inside a range", Code().Op(74).Op(2).I(5).I(5).I(6), true},
      {"outside a float range", Code().Op(78).Op(3).F(6.5f).F(5.0f).F(6.0f), false},
  };
  for (const Case& test : cases) EXPECT_EQ(EvalBool(scope, test.code), test.value) << test.name;
}

TEST(AnimExprEvalTest, NodeCrossingTestsTheFractionOfTheNodesLength) {
  TestScope scope({});
  scope.nodes[7] = {0.4f, 1.0f, 2.0f};  // moved from 0.4 s to 1.0 s of a 2 s node
  // The moment is the fraction times the length, 0.5 * 2 = 1.0 s, and counts when it lies after
  // the previous time and no later than the current one. That is the reverse of the event windows,
  // which include their start and leave out their end.
  EXPECT_TRUE(EvalBool(scope, Code().Op(98).I(7).F(0.5f))) << "1.0 s is crossed, at the end";
  EXPECT_FALSE(EvalBool(scope, Code().Op(98).I(7).F(0.2f))) << "0.4 s was the start";
  EXPECT_FALSE(EvalBool(scope, Code().Op(98).I(7).F(0.75f)));
  // Opcode 95 takes key and fraction as nested expressions instead of immediates. Its moment is
  // 0.3 * 2 = 0.6 s, between 0.4 and 1.0.
  EXPECT_TRUE(EvalBool(scope, Code().Op(95).Op(2).I(7).Op(3).F(0.3f)));
  EXPECT_FALSE(EvalBool(scope, Code().Op(98).I(8).F(0.5f))) << "no node has the key";
}

TEST(AnimExprEvalTest, ValuesAreReadLazilyByStamp) {
  // 0: an int variable; 1: variable + 1, cacheable; 2: the same, not
  // cacheable; 3: reads 1 (a chain).
  TestScope scope({Expression(AnimValueType::kInt, {}),
                   Expression(AnimValueType::kInt, Code().Op(11).Op(5).I(0).I(1).bytes),
                   Expression(AnimValueType::kInt, Code().Op(11).Op(5).I(0).I(1).bytes, false),
                   Expression(AnimValueType::kFloat, Code().Op(0).Op(5).I(1).bytes)});
  AnimGraphVars& values = scope.Values();
  values[0].SetRawInt(4);
  EXPECT_EQ(AnimReadInt(scope, 1), 5);
  EXPECT_EQ(AnimReadInt(scope, 2), 5);
  // Setting a raw value does not move the stamp, so results cached under it stay as they are.
  // Whoever changes a variable has to raise the stamp before cacheable expressions see it.
  values[0].SetRawInt(10);
  EXPECT_EQ(AnimReadInt(scope, 1), 5) << "a cacheable value keeps its stamp's result";
  EXPECT_EQ(AnimReadInt(scope, 2), 11) << "a value that is not cacheable runs on every read";
  scope.stamp = 1;
  EXPECT_EQ(AnimReadInt(scope, 1), 11);
  // Value 3 converts what value 1 gives, so the new result passes through two expressions. Read as
  // a bool, a nonzero float is true.
  EXPECT_FLOAT_EQ(AnimReadFloat(scope, 3), 11.0f);
  EXPECT_TRUE(AnimReadBool(scope, 3));

  values[1].pinned = true;
  values[1].SetRawInt(99);
  // The stamp moves on so that the cache cannot explain the 99: unpinned, value 1 would run again
  // and give 11.
  scope.stamp = 2;
  EXPECT_EQ(AnimReadInt(scope, 1), 99) << "a pinned value is read without its code";
  // The table has slots 0 to 3. A slot outside it gives a null pointer from the raw read and zero
  // from the typed one.
  EXPECT_EQ(AnimReadValue(scope, 4), nullptr);
  EXPECT_EQ(AnimReadInt(scope, -1), 0);
}

TEST(AnimExprEvalTest, CyclesAndDeepChainsAnswerZero) {
  // 0 and 1 read each other; 2 reads itself plus one.
  TestScope cycle({Expression(AnimValueType::kInt, Code().Op(11).Op(5).I(1).I(1).bytes),
                   Expression(AnimValueType::kInt, Code().Op(11).Op(5).I(0).I(1).bytes),
                   Expression(AnimValueType::kInt, Code().Op(11).Op(5).I(2).I(1).bytes)});
  EXPECT_EQ(AnimReadInt(cycle, 0), 2) << "0 = (1 = (0 read while running: 0) + 1) + 1";
  // The inner read finds value 2 already running and gets 0, so the result is 0 + 1. The mark for
  // a running value is what ends the recursion.
  EXPECT_EQ(AnimReadInt(cycle, 2), 1);

  std::vector<AnimGraphValueDef> chain;
  chain.push_back(Expression(AnimValueType::kInt, Code().Op(2).I(1).bytes));
  // Each value adds one to the value before it, so value i should come to i + 1.
  for (int32_t i = 1; i < 100; ++i)
    chain.push_back(Expression(AnimValueType::kInt, Code().Op(11).Op(5).I(i - 1).I(1).bytes));
  TestScope deep(std::move(chain));
  // This read must come first. It goes 51 values deep, within the cap of 64, and leaves values 0
  // to 50 cached, so the next read has only 49 values to run before it meets a cached one.
  EXPECT_EQ(AnimReadInt(deep, 50), 51);
  EXPECT_EQ(AnimReadInt(deep, 99), 100) << "the lower half is cached already";
}

TEST(AnimExprEvalTest, AChainDeeperThanTheCapIsCutThere) {
  std::vector<AnimGraphValueDef> chain;
  // The base is 1000 so that a read reaching the bottom would stand out as 1099.
  chain.push_back(Expression(AnimValueType::kInt, Code().Op(2).I(1000).bytes));
  for (int32_t i = 1; i < 100; ++i)
    chain.push_back(Expression(AnimValueType::kInt, Code().Op(11).Op(5).I(i - 1).I(1).bytes));
  TestScope deep(std::move(chain));
  // Nothing is cached here. Values 99 down to 36 add one each, 64 in all, and the read of value 35
  // answers 0 in place of its own result.
  EXPECT_EQ(AnimReadInt(deep, 99), kAnimExprMaxDepth) << "the read 64 deep answers 0";
}

TEST(AnimExprEvalTest, TheLoadCheckRefusesCodeThatDoesNotFit) {
  Code nested;
  // Seventy negations around one constant exceed the nesting cap of 64, though every operand is
  // present.
  for (int i = 0; i < 70; ++i) nested.Op(7);
  nested.Op(2).I(1);
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    bool sound;
  };
  // Sound code is exactly one complete tree that ends on the last byte. The check is told of three
  // values, so 2 is the highest number allowed. Code cut short fails in either way: three of four
  // immediate bytes, or one operand where opcode 10 needs two.
  const Case cases[] = {
      {"a plain variable", {}, true},
      {"a whole tree", Code().Op(11).Op(2).I(5).I(3).bytes, true},
      {"a value below the count", Code().Op(6).I(2).bytes, true},
      {"an opcode above 98", {99}, false},
      {"an immediate cut short", {2, 5, 0, 0}, false},
      {"an operand missing", Code().Op(10).Op(2).I(1).bytes, false},
      {"bytes after the tree", Code().Op(2).I(1).Op(2).bytes, false},
      {"a value number past the table", Code().Op(6).I(3).bytes, false},
      {"a negative value number", Code().Op(4).I(-1).bytes, false},
      {"nesting deeper than 64", nested.bytes, false},
  };
  for (const Case& test : cases)
    EXPECT_EQ(AnimExprCheck(test.code.data(), test.code.size(), 3), test.sound) << test.name;

  // Unchecked code never reads past its end.
  TestScope scope({});
  // The addition has neither the bytes of its constant nor its second operand. EvalInt does not
  // call AnimExprCheck, so the evaluator has to hold these limits itself, and it answers 0.
  EXPECT_EQ(EvalInt(scope, Code().Op(11).Op(2)), 0);
  EXPECT_EQ(EvalInt(scope, nested), 0) << "nesting past the cap stops";
}

}  // namespace
}  // namespace zrn
