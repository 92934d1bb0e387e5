/*
 * Asks the factory for an evaluator from two null pointers and checks that its calls still give
 * fixed, harmless results. One test walks through numbers, texts, variables and contexts; the
 * other pins the bytes of the variable block on save and load.
 */
#include "config/evaluator.h"

#include <gtest/gtest.h>

#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"

namespace {

// Without the language every operation gives its neutral answer.
TEST(NeutralEvaluatorTest, NumbersAreZeroAndTextsComeBackUnchanged) {
  const std::unique_ptr<Evaluator> evaluator =
      EvaluatorFactory().CreateEvaluator(nullptr, nullptr, 1);
  EXPECT_EQ(evaluator->BeginContext(), 0);
  for (const char* text : {"1+1", "7.9", "\"abc\""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(evaluator->EvaluateInt(text), 0);
    EXPECT_EQ(evaluator->EvaluateFloat(text), 0.0f);
    EXPECT_EQ(evaluator->EvaluateFloatInContext(text), 0.0f);
    EXPECT_EQ(evaluator->EvaluateMultipleFloat(text), 0.0f);
    EXPECT_STREQ(evaluator->EvaluateString(text).CStr(), text);
  }
  EXPECT_TRUE(evaluator->EvaluateString(nullptr).IsEmpty());
  evaluator->VarSetFloat("_a", 1.0f, false, false);
  evaluator->ClearVariables();
  evaluator->Execute("_a = 2");
  evaluator->EndContext(0);
}

TEST(NeutralEvaluatorTest, TheVariableBlockIsACountOfZeroAndLoadingReadsOnlyTheCount) {
  const std::unique_ptr<Evaluator> evaluator =
      EvaluatorFactory().CreateEvaluator(nullptr, nullptr, 1);
  QOStrStream out;
  {
    SerializeBinStream stream(out);
    evaluator->SaveVariables(stream);
  }
  EXPECT_EQ(std::string(out.GetData(), out.Tell()), std::string(4, '\0'));

  // Read low byte first, the count is 5, yet the four letters after it must stay unread, so Tell
  // gives 4 and not 8. The length 8 is passed because the zero bytes would end a plain C string
  // after one byte.
  const std::string block("\x05\x00\x00\x00next", 8);
  QIStrStream in(block.data(), static_cast<int32_t>(block.size()));
  SerializeBinStream stream(in);
  evaluator->LoadVariables(stream);
  EXPECT_EQ(in.Tell(), 4u);
}

}  // namespace
