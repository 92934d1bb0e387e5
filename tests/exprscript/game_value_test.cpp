/*
 * Tests how a GameValue behaves through its handle and through the datum behind it: text,
 * equality, copies, conversions, sharing and the debugger view. Most tests run a table of values
 * through one operation, with a recorder catching the reports when these matter. Walks over nested
 * arrays run on a small stack, at the nesting limit and just beyond it. Data is reference-counted,
 * so a test that links arrays into a cycle has to clear them before it ends.
 */
#include "exprscript/game_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "exprscript/game_data_core.h"
#include "exprscript/number_text.h"
#include "exprscript/remembered_name_answer.h"
#include "exprscript/nested_arrays.h"
#include "tests/exprscript/game_value_literals.h"
#include "tests/exprscript/small_stack.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::ArrayValue;

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

GameValue Nil(const GameType& type) {
  // The handle takes over the new datum, so callers have nothing to free.
  return GameValue(new GameDataNil(type));
}
GameValue Namespace() {
  // Made without a game state. Its text is the fixed word "Namespace", not the name given here.
  return GameValue(new GameDataNamespace(nullptr, "space"));
}

// Text forms.

TEST(GameValueTextTest, TextForms) {
  // A bare pointer until the table row below wraps it in a value, which then owns it.
  GameDataForClass* const loop = new GameDataForClass();
  struct Case {
    GameValue value;
    const char* text;
  };
  // Scalars show six significant digits and an exponent of at least three: 123456789 gives
  // 1.23457e+008. 999999 stays plain, but 999999.5 rounds up to 1e+006. Quotes inside a string are
  // not escaped. A nil lists the members of its type in canonical order, so String|Scalar reads
  // "scalar string", while the full numeric union has a name of its own.
  const Case cases[] = {
      {GameValue(0.1f), "0.1"},
      {GameValue(1e-5f), "1e-005"},
      {GameValue(123456789.0f), "1.23457e+008"},
      {GameValue(1000000.0f), "1e+006"},
      {GameValue(999999.0f), "999999"},
      {GameValue(-999999.0f), "-999999"},
      {GameValue(-1000000.0f), "-1e+006"},
      {GameValue(999999.5f), "1e+006"},
      {GameValue(-0.0f), "-0"},
      {GameValue(0.0f), "0"},
      {GameValue(-3.0f), "-3"},
      {GameValue(65536.0f), "65536"},
      {GameValue(-2.5e-30f), "-2.5e-030"},
      {GameValue(1.5f), "1.5"},
      {GameValue(-7), "-7"},
      {GameValue(new GameDataInt64(int64_t{3} << 32)), "12884901888"},
      {GameValue(true), "true"},
      {GameValue(new GameDataIf(false)), "false"},
      {GameValue("say \"hi\""), "\"say \"hi\"\""},
      {GameValue(static_cast<const char*>(nullptr)), "\"\""},
      {ArrayValue({GameValue(1.0f), GameValue("a"), GameValue()}), "[1,\"a\",<null>]"},
      {ArrayValue({}), "[]"},
      {ArrayValue({ArrayValue({GameValue(2)}), GameValue(false)}), "[[2],false]"},
      {Nil(GameAny), "any"},
      {Nil(GameScalar), "scalar"},
      {Nil(GameString | GameScalar), "scalar string"},
      {Nil(GameNumeric), "numeric"},
      {Nil(GameNothing | GameArray | GameBool), "bool array nothing"},
      {GameValue(new GameDataNothing()), "nothing"},
      {Namespace(), "Namespace"},
      {GameValue(new GameDataWith()), "namespace"},
      {GameValue(new GameDataWhile()), ""},
      {GameValue(new GameDataWhile(new GameDataString("x<3"))), "\"x<3\""},
      {GameValue(loop), "ForType <invisible>"},
      {GameValue(new GameDataException()), "ExceptionType <invisible>"},
      {GameValue(new GameDataSwitch()), "any"},
      {GameValue(), "<null>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(c.value.GetText().CStr()), c.text) << c.text;
  }
}

TEST(GameValueTextTest, NilOfAnotherTypeShowsItsRecordAddress) {
  static const GameTypeInfo kObject("OBJECT", nullptr, "object", "Object", "", "Default");
  const std::string text = Nil(GameType(&kObject) | GameBool).GetText().CStr();
  // Only the start is compared, because the address of the record differs between runs. BOOL comes
  // first although it was given second.
  EXPECT_EQ(text.rfind("bool 0x", 0), 0u) << text;
}

TEST(GameValueTextTest, InfinityAndNanUseTheCLibrarySpelling) {
  EXPECT_EQ(std::string(GameValue(std::numeric_limits<float>::infinity()).GetText().CStr()), "inf");
  EXPECT_EQ(std::string(GameValue(-std::numeric_limits<float>::infinity()).GetText().CStr()),
            "-inf");
  const std::string nan = GameValue(std::numeric_limits<float>::quiet_NaN()).GetText().CStr();
  // Both spellings are accepted, since the sign of a NaN is not fixed across platforms.
  EXPECT_TRUE(nan == "nan" || nan == "-nan") << nan;
}

TEST(GameValueTextTest, ExponentsOfThreeDigitsStayAsTheyAre) {
  char text[48];
  // Takes a double, as 1.5e300 is beyond the range of a float. Its exponent already has three
  // digits and gains nothing, whereas e-07 in the next call is padded to e-007.
  FormatScalar(1.5e300, text, sizeof(text));
  EXPECT_STREQ(text, "1.5e+300");
  FormatScalar(-1e-7, text, sizeof(text));
  EXPECT_STREQ(text, "-1e-007");
}

TEST(GameValueTextTest, DebugTextNamesTheClass) {
  // The class name comes from the datum, so an empty value has none to show, and a nil shows as
  // "void" whatever its type text says.
  EXPECT_EQ(GameValue(1.5f).GetDebugText(), "float 1.5");
  EXPECT_EQ(GameValue().GetDebugText(), "<null>");
  EXPECT_EQ(Nil(GameAny).GetDebugText(), "void any");
}

// Nested arrays: self-reference, cycles and depth.

TEST(GameValueNestingTest, AnArrayHoldingItselfPrintsDots) {
  GameValue array = ArrayValue({GameValue(1)});
  // Handles share their datum, so the element added here is the array itself.
  array.GetArray().Add(array);
  // The text walk notices an array it is already inside and prints dots instead of entering it
  // again.
  EXPECT_EQ(array.GetText(), "[1,...]");
  array.GetArray().Clear();  // break the cycle so the datum is freed
}

TEST(GameValueNestingTest, CyclesThroughTwoArraysStop) {
  RecordingFrameFunctions recorded;
  GameValue a = ArrayValue({GameValue(1)});
  // The arrays end up as a = [1,b,b] and b = [a,a]. They are linked in steps because b needs a to
  // exist first.
  GameValue b = ArrayValue({a, a});
  a.GetArray().Add(b);
  a.GetArray().Add(b);
  // From a, both places holding b are entered in full, and inside them a is already being printed,
  // so it becomes dots. An array met twice is thus shown twice unless the walk is still inside it.
  EXPECT_EQ(a.GetText(), "[1,[...,...],[...,...]]");

  GameValue c = ArrayValue({GameValue(1)});
  GameValue d = ArrayValue({c, c});
  c.GetArray().Add(d);
  c.GetArray().Add(d);
  // c has the same shape as a, but comparing the two leads back to the same pair through b and d,
  // and the answer is then false. The same cyclic array compared with itself is still equal.
  EXPECT_FALSE(a.IsEqualTo(c));
  EXPECT_TRUE(a.IsEqualTo(a));

  const GameValue copy(a.GetData()->Clone());
  const GameArrayType& copied = copy.GetArray();
  ASSERT_EQ(copied.Size(), 3);
  // The copy of b would need a copy of a, which is being made: nil instead.
  EXPECT_EQ(copied[1].GetText(), "[any,any]");
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Data not cloned: array"));
  // Each cycle keeps its own arrays alive, so they are emptied by hand. The copy needs none of
  // this, because its back references became nil.
  a.GetArray().Clear();
  c.GetArray().Clear();
}

// Nested arrays: `depth` arrays, each holding the next, the innermost
// holding the leaf.
GameValue Chain(int depth, const GameValue& leaf = GameValue(1)) {
  // Starts at depth 1, so the loop adds depth - 1 levels: Chain(3) is [[[1]]].
  GameValue chain = ArrayValue({leaf});
  for (int i = 1; i < depth; ++i) chain = ArrayValue({chain});
  return chain;
}

TEST(GameValueNestingTest, WalksHoldAtTheNestingLimitAndStopBeyondIt) {
  // Run on a small stack, so a walk may use little of it per level.
  vorn::test::RunOnSmallStack([] {
    RecordingFrameFunctions recorded;
    const GameValue atLimit = Chain(kMaxValueNesting);
    const GameValue beyond = Chain(kMaxValueNesting + 1);

    EvalError stopped = EvalOK;
    const std::string text = atLimit.GetText(stopped).CStr();
    EXPECT_EQ(stopped, EvalOK);
    EXPECT_EQ(text, std::string(kMaxValueNesting, '[') + "1" + std::string(kMaxValueNesting, ']'));
    // Compared with a second chain built separately, so equality has to be found by walking and
    // not by seeing the same datum.
    EXPECT_TRUE(atLimit.IsEqualTo(Chain(kMaxValueNesting), stopped));
    EXPECT_EQ(stopped, EvalOK);
    const GameValue copy(atLimit.GetData()->Clone());
    EXPECT_NE(copy.GetData(), atLimit.GetData());
    EXPECT_TRUE(copy.IsEqualTo(atLimit));
    // Checked before the deeper chain is touched, as the walks below report into the same
    // recorder.
    EXPECT_TRUE(recorded.Texts(Slot::ErrF).empty());

    // One level too many gives an empty text, not a shortened one. The form without the error
    // argument gives the same text, so it cannot tell the caller why.
    EXPECT_EQ(beyond.GetText(stopped), "");
    EXPECT_EQ(stopped, EvalDim);
    EXPECT_EQ(beyond.GetText(), "");
    // The two chains are alike, so false here means that the comparison was given up. Only the
    // EvalDim in stopped tells this from a real difference.
    EXPECT_FALSE(beyond.IsEqualTo(Chain(kMaxValueNesting + 1), stopped));
    EXPECT_EQ(stopped, EvalDim);
    // A copy that cannot be finished is dropped as a whole, so no partial copy comes back.
    EXPECT_TRUE(beyond.GetData()->Clone().IsNull());
    EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Array nesting too deep or too large, walk stopped"));
  });
}

TEST(GameValueNestingTest, FreeingAnyDepthNeedsNoDeepStack) {
  vorn::test::RunOnSmallStack([] {
    GameValue arrays = Chain(1000000);
    // Drops the last handle to a chain of a million arrays. Freeing one inside the destructor of
    // the other would need stack for each level.
    arrays = GameValue();
    // Switch values test a value, which can be a switch again, or an array
    // holding one.
    GameValue switches;
    for (int i = 0; i < 200000; ++i) {
      Ref<GameDataSwitch> tested = new GameDataSwitch();
      // Even steps test the previous switch directly and odd steps an array holding it, so freeing
      // has to pass from one kind of datum to the other and back.
      tested->tested = i % 2 == 0 ? switches : ArrayValue({switches});
      switches = GameValue(Ref<GameData>(tested.Get()));
    }
    switches = GameValue();
  });
}

TEST(GameValueNestingTest, ASwitchShowsTheValueItTestsAtAnyDepth) {
  vorn::test::RunOnSmallStack([] {
    GameValue switches = GameValue("x");
    for (int i = 0; i < 200000; ++i) {
      Ref<GameDataSwitch> tested = new GameDataSwitch();
      tested->tested = switches;
      switches = GameValue(Ref<GameData>(tested.Get()));
    }
    // A switch shows the text of the value it tests. The 200000 switches add no brackets and do
    // not run into the array nesting limit.
    EXPECT_EQ(switches.GetText(), "\"x\"");
    Ref<GameDataSwitch> inArray = new GameDataSwitch();
    inArray->tested = ArrayValue({GameValue(2)});
    // One pair of brackets is the outer array, the other the array being tested. The switch
    // between them leaves no trace.
    EXPECT_EQ(ArrayValue({GameValue(Ref<GameData>(inArray.Get()))}).GetText(), "[[2]]");
  });
}

TEST(GameValueNestingTest, WideSharingIsBoundedToo) {
  // Each level holds the one below twice: 2^40 paths if walked naively.
  RecordingFrameFunctions recorded;
  GameArrayType leaf;
  for (int i = 0; i < 1000; ++i) leaf.Add(GameValue(1.0f));
  // Both sides get their own datum with the same elements, so the comparison finds no difference
  // that would end it early.
  GameValue left(leaf);
  GameValue right(leaf);
  for (int i = 0; i < 40; ++i) {
    left = ArrayValue({left, left});
    right = ArrayValue({right, right});
  }
  EvalError stopped = EvalOK;
  EXPECT_FALSE(left.IsEqualTo(right, stopped));
  // The arrays are only 41 levels deep, so it is the amount of work and not the nesting that stops
  // this walk. The false must again be read together with EvalDim.
  EXPECT_EQ(stopped, EvalDim);
  EXPECT_FALSE(recorded.Texts(Slot::ErrF).empty());
}

// Equality.

TEST(GameValueEqualityTest, EqualityByType) {
  struct Case {
    const char* name;
    GameValue a;
    GameValue b;
    bool equal;
  };
  // These two are used on both sides of a row, so the very same datum is compared with itself.
  const GameValue space = Namespace();
  const GameValue nil = Nil(GameAny);
  // Nothing is converted for a comparison: scalar 2 and int32 2 differ, as do IF and BOOL, and
  // strings differ by case. Nil, nothing, namespaces and empty values are not equal even to
  // themselves, and an array holding a nil takes this over. A while is compared by its code, and
  // two without code are unequal.
  const Case cases[] = {
      {"same scalars", GameValue(2.0f), GameValue(2.0f), true},
      {"scalar and int32", GameValue(2.0f), GameValue(2), false},
      {"strings by case", GameValue("Abc"), GameValue("abc"), false},
      {"equal strings", GameValue("abc"), GameValue(RString("abc")), true},
      {"bools", GameValue(true), GameValue(true), true},
      {"if and bool", GameValue(new GameDataIf(true)), GameValue(true), false},
      {"int64", GameValue(new GameDataInt64(5)), GameValue(new GameDataInt64(5)), true},
      {"nil and nil", nil, nil, false},
      {"namespace and itself", space, space, false},
      {"nothing", GameValue(new GameDataNothing()), GameValue(new GameDataNothing()), false},
      {"empty values", GameValue(), GameValue(), false},
      {"arrays by element", ArrayValue({GameValue(1), GameValue("x")}),
       ArrayValue({GameValue(1), GameValue("x")}), true},
      {"arrays of other length", ArrayValue({GameValue(1)}), ArrayValue({GameValue(1), GameValue(1)}), false},
      {"arrays with nil", ArrayValue({nil}), ArrayValue({nil}), false},
      {"while on equal code", GameValue(new GameDataWhile(new GameDataString("c"))),
       GameValue(new GameDataWhile(new GameDataString("c"))), true},
      {"while without code", GameValue(new GameDataWhile()), GameValue(new GameDataWhile()), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.IsEqualTo(c.b), c.equal) << c.name;
  }
}

// Copies.

TEST(GameValueCloneTest, ArraysAreCopiedDeeplyAndWritable) {
  GameValue inner = ArrayValue({GameValue(1)});
  GameValue outer = ArrayValue({inner, GameValue()});
  // The flag belongs to the original datum: the copy below must come out writable.
  outer.GetData()->SetReadOnly(true);
  const GameValue copy(outer.GetData()->Clone());
  EXPECT_FALSE(copy.GetData()->IsReadOnly());
  EXPECT_NE(copy.GetArray()[0].GetData(), inner.GetData());
  EXPECT_TRUE(copy.GetArray()[1].IsNull());
  // Writes to the original inner array after the copy was made. The copy still showing [1] proves
  // that the nested array was copied too and is not shared.
  inner.GetArray().Add(GameValue(2));
  EXPECT_EQ(copy.GetText(), "[[1],<null>]");
}

TEST(GameValueCloneTest, NamespaceElementsBecomeNilOfAny) {
  RecordingFrameFunctions recorded;
  const GameValue array = ArrayValue({Namespace(), GameValue("s")});
  const GameValue copy(array.GetData()->Clone());
  const GameArrayType& elements = copy.GetArray();
  ASSERT_EQ(elements.Size(), 2);
  // A namespace cannot be copied, so a nil takes its place. This keeps the size and the index of
  // the elements after it.
  EXPECT_TRUE(elements[0].GetData()->IsNil());
  EXPECT_TRUE(elements[0].GetType().IsAny());
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Data not cloned: namespace Namespace"));
  // Asked directly, a namespace gives no copy at all: the nil above is put in by the array.
  EXPECT_EQ(Namespace().GetData()->Clone(), nullptr);
}

TEST(GameValueCloneTest, StringsShareTheirText) {
  const RString text("shared");
  const GameValue value(text);
  const GameValue copy(value.GetData()->Clone());
  // Compares the storage and not the characters, so a copy that duplicated the text would fail
  // here.
  EXPECT_TRUE(copy.GetString().SharesBlockWith(text));
}

// A name table's answer kept with a string.

TEST(GameValueNameAnswerTest, AStringHoldsTheLastTablesAnswerOnly) {
  // A tag stands for one name table. Tags must differ, or one table would take the answer of
  // another for its own.
  const uint32_t events = RememberedNameAnswer::NewTableTag();
  const uint32_t markers = RememberedNameAnswer::NewTableTag();
  ASSERT_NE(events, markers);
  const GameValue name("Killed");
  // The answer can be changed through a const value: it is a note kept beside the string and not
  // part of what the string means.
  const RememberedNameAnswer* const kept = name.NameAnswer();
  ASSERT_NE(kept, nullptr);
  int32_t answer = 7;
  EXPECT_FALSE(kept->Recall(events, answer));
  // A negative answer is kept like any other number, so the result of Recall and not the number
  // says whether there is an answer.
  kept->Remember(events, -1);
  ASSERT_TRUE(kept->Recall(events, answer));
  EXPECT_EQ(answer, -1);
  EXPECT_FALSE(kept->Recall(markers, answer));
  // There is room for one answer, so remembering one for markers pushes out the one for events.
  kept->Remember(markers, 3);
  EXPECT_FALSE(kept->Recall(events, answer));
  ASSERT_TRUE(kept->Recall(markers, answer));
  EXPECT_EQ(answer, 3);
  kept->Forget();
  EXPECT_FALSE(kept->Recall(markers, answer));
  // Only strings keep answers.
  EXPECT_EQ(GameValue(1.0f).NameAnswer(), nullptr);
  EXPECT_EQ(Nil(GameString).NameAnswer(), nullptr);
  EXPECT_EQ(GameValue().NameAnswer(), nullptr);
}

// Conversions.

TEST(GameValueConversionTest, SupportedConversions) {
  // The fraction is cut off towards zero, so -2.7 gives -2 and not -3.
  EXPECT_EQ(GameValue(-2.7f).GetInt32(), -2);
  EXPECT_EQ(GameValue(3e9f).GetInt64(), int64_t{3000000000});
  // 3e9 is too large for an int32 and is held at 2147483520, which is 2^31 - 128, the largest
  // float below 2^31. A NaN becomes 0.
  EXPECT_EQ(GameValue(3e9f).GetInt32(), 2147483520);
  EXPECT_EQ(GameValue(std::numeric_limits<float>::quiet_NaN()).GetInt32(), 0);
  // Tested against zero directly: going through an integer would turn 0.5 into false.
  EXPECT_TRUE(GameValue(0.5f).GetBool());
  EXPECT_EQ(GameValue(true).GetScalar(), 1.0f);
  // Unlike a scalar, an int64 is not held at the limit but keeps its low 32 bits: 0x100000005
  // gives 5.
  EXPECT_EQ(GameValue(new GameDataInt64(int64_t{0x100000005})).GetInt32(), 5);
  EXPECT_EQ(GameValue(-1).GetInt64(), -1);
  EXPECT_EQ(GameValue(new GameDataWith()).GetString(), "namespace");
  EXPECT_EQ(GameValue().GetArray().Size(), 0);
}

TEST(GameValueConversionTest, UnsupportedConversionsReportAndGiveNeutralValues) {
  struct Case {
    const char* report;
    GameValue value;
    bool (*convertsToNeutral)(const GameValue&);
  };
  // Strings are not parsed, so even "12" is no number. A failed conversion gives false, zero, an
  // empty string or an empty array, and the caller learns of it through the report.
  const Case cases[] = {
      {"Bad conversion: bool", GameValue("text"), [](const GameValue& v) { return !v.GetBool(); }},
      {"Bad conversion: int32", GameValue(new GameDataNothing()),
       [](const GameValue& v) { return v.GetInt32() == 0; }},
      {"Bad conversion: int64", GameValue("1"),
       [](const GameValue& v) { return v.GetInt64() == 0; }},
      {"Bad conversion: scalar", ArrayValue({}),
       [](const GameValue& v) { return v.GetScalar() == 0.0f; }},
      {"Bad conversion: scalar", GameValue("12"),
       [](const GameValue& v) { return v.GetScalar() == 0.0f; }},
      {"Bad conversion: string", GameValue(1.0f),
       [](const GameValue& v) { return v.GetString().IsEmpty(); }},
      {"Bad conversion: array", GameValue(true),
       [](const GameValue& v) { return v.GetArray().Size() == 0; }},
  };
  for (const Case& c : cases) {
    // Made anew in each row, so the list compared below holds the reports of this row alone. It
    // must be exactly one.
    RecordingFrameFunctions recorded;
    EXPECT_TRUE(c.convertsToNeutral(c.value)) << c.report;
    EXPECT_EQ(recorded.Texts(Slot::ErrF), std::vector<std::string>{c.report});
  }
}

TEST(GameValueConversionTest, NilConvertsSilently) {
  // A nil gives the same neutral values as a failed conversion but leaves no report.
  RecordingFrameFunctions recorded;
  GameValue nil = Nil(GameScalar);
  EXPECT_FALSE(nil.GetBool());
  EXPECT_EQ(nil.GetScalar(), 0.0f);
  EXPECT_TRUE(nil.GetString().IsEmpty());
  EXPECT_EQ(nil.GetArray().Size(), 0);
  EXPECT_TRUE(recorded.Texts(Slot::ErrF).empty());
}

TEST(GameValueConversionTest, NilIsNoDatumOrTheNilDatumButNotNothing) {
  EXPECT_TRUE(GameValue().GetNil());
  EXPECT_TRUE(Nil(GameScalar).GetNil());
  // A nothing datum counts as a value here, just as zero and the empty string do.
  EXPECT_FALSE(GameValue(new GameDataNothing()).GetNil());
  EXPECT_FALSE(GameValue(0.0f).GetNil());
  EXPECT_FALSE(GameValue("").GetNil());
}

TEST(GameValueConversionTest, WritingIntoAFailedConversionDoesNotLeak) {
  RecordingFrameFunctions recorded;
  GameValue scalar(1.0f);
  // A failed conversion still returns an array that can be written to. What is added there must be
  // gone at the next call, for this value and for others.
  scalar.GetArray().Add(GameValue(42));
  EXPECT_EQ(scalar.GetArray().Size(), 0);
  GameValue nil = Nil(GameArray);
  nil.GetArray().Add(GameValue(7));
  EXPECT_EQ(nil.GetArray().Size(), 0);
  EXPECT_EQ(GameValue(true).GetArray().Size(), 0);
}

// The handle and the debugger view.

TEST(GameValueHandleTest, CopiesShareTheDatum) {
  const GameValue a("shared");
  GameValue b = a;
  EXPECT_EQ(a.GetData(), b.GetData());
  // One count for each handle: GetData gives a plain pointer and adds none.
  EXPECT_EQ(a.GetData()->RefCounter(), 2);
  // Assigning a handle to itself must not release the datum on the way.
  b = b;
  EXPECT_EQ(a.GetData()->RefCounter(), 2);
  b = GameValue();
  EXPECT_EQ(a.GetData()->RefCounter(), 1);
  EXPECT_TRUE(GameValue().GetType().IsAny());
  EXPECT_TRUE(GameValue(Namespace()).GetNamespace() != nullptr);
  EXPECT_EQ(GameValue(1.0f).GetNamespace(), nullptr);
}

// Numbers and truth values live in the handle; each behaves as its datum
// would, and gets one when asked.
TEST(GameValueHandleTest, NumbersAndTruthValuesActAsTheirDatums) {
  RecordingFrameFunctions recorded;
  struct Case {
    GameValue inHandle;
    GameValue asDatum;
  };
  // Each row pairs a number or truth value kept in the handle with the same one given as a datum.
  // -3e9 lies outside the int32 range, so both sides also have to agree on the limit.
  const Case cases[] = {
      {GameValue(1.5f), GameValue(new GameDataScalar(1.5f))},
      {GameValue(-3e9f), GameValue(new GameDataScalar(-3e9f))},
      {GameValue(0.0f), GameValue(new GameDataScalar(0.0f))},
      {GameValue(true), GameValue(new GameDataBool(true))},
      {GameValue(false), GameValue(new GameDataBool(false))},
  };
  for (const Case& c : cases) {
    const GameValue& v = c.inHandle;
    const GameValue& d = c.asDatum;
    const std::string text = d.GetText().CStr();
    EXPECT_EQ(v.GetType(), d.GetType()) << text;
    EXPECT_EQ(v.GetText(), d.GetText()) << text;
    EXPECT_EQ(v.GetDebugText(), d.GetDebugText()) << text;
    EXPECT_EQ(v.GetBool(), d.GetBool()) << text;
    EXPECT_EQ(v.GetInt32(), d.GetInt32()) << text;
    EXPECT_EQ(v.GetInt64(), d.GetInt64()) << text;
    EXPECT_EQ(v.GetScalar(), d.GetScalar()) << text;
    // Compared in both orders, because either side can be the one without a datum.
    EXPECT_TRUE(v.IsEqualTo(d)) << text;
    EXPECT_TRUE(d.IsEqualTo(v)) << text;
    EXPECT_FALSE(v.IsNull());
    EXPECT_FALSE(v.IsNilOrEmpty());
    // Asked for, the datum is made once and then shared by copies.
    const GameValue copy = v;
    GameData* const made = copy.GetData();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->GetTypeName()), d.GetData()->GetTypeName());
    EXPECT_EQ(made->GetText(), text.c_str());
    // Copied after the datum was made, so it has to point to that one and not make another.
    const GameValue shared = copy;
    EXPECT_EQ(shared.GetData(), made);
  }
  EXPECT_FALSE(GameValue(1.0f).IsEqualTo(GameValue(true)));
  EXPECT_FALSE(GameValue(1.0f).IsEqualTo(GameValue(2.0f)));
  // Has to come before the next conversion, which does report.
  EXPECT_TRUE(recorded.Texts(Slot::ErrF).empty());
  EXPECT_EQ(GameValue(2.0f).GetString(), "");
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Bad conversion: string"));
  GameValue moved(2.0f);
  // Moving must empty the source even though the number sits in the handle and there is no datum
  // to pass on.
  const GameValue target = std::move(moved);
  EXPECT_TRUE(moved.IsNull());  // NOLINT: the moved-from value is empty
  EXPECT_EQ(target.GetScalar(), 2.0f);
}

TEST(GameValueHandleTest, DebuggerViewOfArrays) {
  const GameValue array = ArrayValue({GameValue(1.5f), GameValue()});
  const IDebugValue& view = *array.GetData();
  EXPECT_TRUE(view.IsArray());
  ASSERT_EQ(view.ItemCount(), 2);
  // Element 1 exists but is empty, and index 5 is out of range. Both give null, so null does not
  // tell where the array ends.
  EXPECT_EQ(view.GetItem(1), nullptr);
  EXPECT_EQ(view.GetItem(5), nullptr);
  const IDebugValue* const item = view.GetItem(0);
  ASSERT_NE(item, nullptr);
  // GetItem hands out a counted reference: one count is the array's element and one belongs to
  // item, until DebugRelease gives it back.
  EXPECT_EQ(array.GetArray()[0].GetData()->RefCounter(), 2);
  // Just enough for "1.5" and the closing zero. With a size of 3 the text is cut to "1." and still
  // closed.
  char text[4];
  item->GetValueText(text, sizeof(text));
  EXPECT_STREQ(text, "1.5");
  item->GetValueText(text, 3);
  EXPECT_STREQ(text, "1.");
  item->DebugRelease();
  EXPECT_EQ(array.GetArray()[0].GetData()->RefCounter(), 1);
  EXPECT_FALSE(GameValue(1).GetData()->IsArray());
}

TEST(GameValueHandleTest, DefaultValuesOfTheCoreTypes) {
  struct Case {
    int index;
    const char* text;
  };
  // The index is the position of the type among the core records, and the text is that of the
  // value its creator makes.
  const Case cases[] = {{0, "0"},    {2, "0"},       {3, "false"}, {4, "[]"},
                        {5, "\"\""}, {6, "nothing"}, {9, "false"}, {14, "namespace"}};
  for (const Case& c : cases) {
    const GameTypeInfo& info = CoreTypeInfo(c.index);
    // No game state is passed, so the creators listed here must manage without one.
    const GameValue value(info.create(nullptr));
    EXPECT_EQ(std::string(value.GetText().CStr()), c.text) << info.typeName.CStr();
    // Compares record addresses, so the new value must carry the very record that created it.
    EXPECT_EQ(value.GetType().Single(), &info);
  }
}

}  // namespace
