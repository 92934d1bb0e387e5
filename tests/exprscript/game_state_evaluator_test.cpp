#include "exprscript/game_state_evaluator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/evaluator.h"
#include "config/param_file.h"
#include "core/containers/scoped_object_list.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/source_tree.h"

namespace {

using vorn::test::RecordingFrameFunctions;

// Installs the language's evaluator factory for one test.
class InstalledEvaluators : public ::testing::Test {
 protected:
  InstalledEvaluators() : previous_(InstallEvaluatorFactory(&TheGameStateEvaluatorFunctions())) {}
  ~InstalledEvaluators() override {
    InstallEvaluatorFactory(previous_);
    DefaultNamespace().Reset();
  }

  std::unique_ptr<Evaluator> NewEvaluator() {
    return EvaluatorFactory().CreateEvaluator(nullptr, nullptr, 1);
  }

  RecordingFrameFunctions messages_;

 private:
  EvaluatorFunctions* previous_;
};

std::vector<std::string> CollectedTexts(const ScopedObjectList& list) {
  std::vector<std::string> texts;
  for (const ErrorInfo* info = list.First(); info != nullptr; info = list.After(info)) {
    texts.emplace_back(static_cast<const ErrorInfoText*>(info)->Text().CStr());
  }
  return texts;
}

TEST_F(InstalledEvaluators, NumbersAndTextsComeOutOfTheLanguage) {
  const std::unique_ptr<Evaluator> evaluator = NewEvaluator();
  struct Case {
    const char* text;
    float number;
    int32_t integer;
    const char* string;
  };
  const Case cases[] = {
      {"2+3", 5.0f, 5, "5"},
      {"7.9", 7.9f, 7, "7.9"},
      {"-7.9", -7.9f, -7, "-7.9"},
      {"1+1", 2.0f, 2, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FLOAT_EQ(evaluator->EvaluateFloat(c.text), c.number);
    EXPECT_EQ(evaluator->EvaluateInt(c.text), c.integer);
    EXPECT_STREQ(evaluator->EvaluateString(c.text).CStr(), c.string);
  }
  // A string result comes out without quotes; other values in their text form.
  EXPECT_STREQ(evaluator->EvaluateString("\"ab\" + \"c\"").CStr(), "abc");
  EXPECT_STREQ(evaluator->EvaluateString("[1, \"x\"]").CStr(), "[1,\"x\"]");
  EXPECT_STREQ(evaluator->EvaluateString("true").CStr(), "true");
}

TEST_F(InstalledEvaluators, ExecutedAssignmentsAreSeenByLaterEvaluations) {
  const std::unique_ptr<Evaluator> evaluator = NewEvaluator();
  const int32_t handle = evaluator->BeginContext();
  evaluator->Execute("_base = 40; _step = 2.5");
  EXPECT_FLOAT_EQ(evaluator->EvaluateFloatInContext("_base + _step"), 42.5f);
  evaluator->EndContext(handle);
  // Outside the parse context the evaluator's own variables still serve.
  EXPECT_FLOAT_EQ(evaluator->EvaluateFloat("_base * 2"), 80.0f);
  EXPECT_FLOAT_EQ(evaluator->EvaluateMultipleFloat("_a = 3; _a + _base"), 43.0f);
  evaluator->VarSetFloat("_speed", 4.0f, false, false);
  EXPECT_EQ(evaluator->EvaluateInt("_speed * _step"), 10);
  evaluator->ClearVariables();
  EXPECT_FLOAT_EQ(evaluator->EvaluateFloat("_base"), 0.0f);
}

TEST_F(InstalledEvaluators, AFailedTextDoesNotSilenceTheNextOneInTheSameContext) {
  const std::unique_ptr<Evaluator> evaluator = NewEvaluator();
  const int32_t handle = evaluator->BeginContext();
  EXPECT_STREQ(evaluator->EvaluateString("1 +").CStr(), "<null>");
  EXPECT_STREQ(evaluator->EvaluateString("2 + 2").CStr(), "4");
  evaluator->Execute("_x = ");
  evaluator->Execute("_x = 9");
  EXPECT_FLOAT_EQ(evaluator->EvaluateFloatInContext("_x"), 9.0f);
  evaluator->EndContext(handle);
}

TEST_F(InstalledEvaluators, VariablesAreSavedAsNearestIntegersAndLoadReadOnly) {
  const std::unique_ptr<Evaluator> saved = NewEvaluator();
  saved->VarSetFloat("_speed", 2.6f, false, false);
  saved->VarSetFloat("_Drop", -1.5f, false, false);
  QOStrStream out;
  {
    SerializeBinStream stream(out);
    saved->SaveVariables(stream);
  }
  // The count, then per variable its name and the value as an integer.
  const std::string bytes(out.GetData(), out.Tell());
  ASSERT_EQ(bytes.size(), 4u + (7 + 4) + (6 + 4));
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\x00\x00\x00", 4));
  EXPECT_NE(bytes.find(std::string("_speed\0\x03\x00\x00\x00", 11)), std::string::npos);
  EXPECT_NE(bytes.find(std::string("_drop\0\xfe\xff\xff\xff", 10)), std::string::npos);

  auto loaded = std::make_unique<GameStateEvaluator>(nullptr, nullptr, true);
  loaded->VarSetFloat("_stale", 1.0f, false, false);
  QIStrStream in(out.GetData(), static_cast<int32_t>(out.Tell()));
  SerializeBinStream stream(in);
  loaded->LoadVariables(stream);
  EXPECT_FLOAT_EQ(loaded->EvaluateFloat("_speed"), 3.0f);
  EXPECT_FLOAT_EQ(loaded->EvaluateFloat("_drop"), -2.0f);
  EXPECT_FLOAT_EQ(loaded->EvaluateFloat("_stale"), 0.0f);
  const GameVariable* speed = loaded->Variables().Variables().Find("_speed");
  ASSERT_NE(speed, nullptr);
  EXPECT_TRUE(speed->readOnly);
}

TEST_F(InstalledEvaluators, ALoadStopsAtTheEndOfTheDataWhateverTheCountSays) {
  // A count of 1,000,000 with a single variable behind it.
  const std::string bytes("\x40\x42\x0f\x00_a\0\x05\x00\x00\x00", 11);
  auto loaded = std::make_unique<GameStateEvaluator>(nullptr, nullptr, true);
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream stream(in);
  loaded->LoadVariables(stream);
  EXPECT_EQ(loaded->Variables().Variables().Size(), 1);
  EXPECT_FLOAT_EQ(loaded->EvaluateFloat("_a"), 5.0f);
}

TEST_F(InstalledEvaluators, AValueThatCannotBeEvaluatedIsCollectedInTheOpenList) {
  const std::unique_ptr<Evaluator> evaluator = NewEvaluator();
  ScopedObjectList outer(false);
  {
    ScopedObjectList inner(false);
    EXPECT_EQ(evaluator->EvaluateFloat("nil"), 0.0f);
    EXPECT_EQ(evaluator->EvaluateInt("1 +"), 0);
    EXPECT_FLOAT_EQ(evaluator->EvaluateFloat("4"), 4.0f);
    EXPECT_EQ(CollectedTexts(inner),
              (std::vector<std::string>{"Cannot evaluate value", "Cannot evaluate value"}));
  }
  EXPECT_TRUE(outer.Empty());
}

TEST(NeutralEvaluatorAfterInstall, InstallingNullRestoresTheNeutralOne) {
  EvaluatorFunctions* const previous = InstallEvaluatorFactory(&TheGameStateEvaluatorFunctions());
  EXPECT_STREQ(
      EvaluatorFactory().CreateEvaluator(nullptr, nullptr, 1)->EvaluateString("1+1").CStr(), "2");
  InstallEvaluatorFactory(nullptr);
  EXPECT_STREQ(
      EvaluatorFactory().CreateEvaluator(nullptr, nullptr, 1)->EvaluateString("1+1").CStr(), "1+1");
  InstallEvaluatorFactory(previous);
}

// The sample configuration that computes values while it is parsed.
TEST_F(InstalledEvaluators, TheSampleConfigurationParsesWithEvaluatedValues) {
  const std::string path = (vorn::test::SourceTree() / "data/sample/config_expressions.cpp").string();
  ParamFile file;
  ASSERT_EQ(file.Parse(path.c_str()), LSOK);
  const ParamEntryPtr settings = file.FindEntry("Settings");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->GetEntry("maxPlayers")->GetInt(), 60);
  EXPECT_FLOAT_EQ(settings->GetEntry("tickRate")->GetFloat(), 7.5f);
  EXPECT_STREQ(settings->GetEntry("label")->GetValueRaw().CStr(), "Outpost 40");
  // Expression values are evaluated when read, over the parse's variables.
  EXPECT_FLOAT_EQ(settings->GetEntry("spawnRadius")->GetFloat(), 120.0f);
  EXPECT_TRUE(messages_.Texts(vorn::test::Slot::ErrF).empty());
}

}  // namespace
