#include "config/param_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "config/evaluator.h"
#include "config/localize_hook.h"
#include "config/param_array.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "tests/config/config_fixture.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using Strings = std::vector<std::string>;

std::unique_ptr<ParamEntry> Text(const char* text) {
  return std::make_unique<ParamValueText>("v", text);
}

// How each kind answers for every other kind.
TEST(ParamValueConversionTest, EveryKindAnswersEveryRequest) {
  struct Case {
    std::string label;
    std::unique_ptr<ParamEntry> value;
    const char* text;
    float asFloat;
    int32_t asInt;
    int64_t asInt64;
    bool asBool;
  };
  std::vector<Case> cases;
  cases.push_back({"hex text", Text("0x1F"), "0x1F", 31.0f, 31, 31, true});
  cases.push_back(
      {"hex text of all ones", Text("0xFFFFFFFF"), "0xFFFFFFFF", 4294967295.0f, -1, -1, true});
  cases.push_back({"upper-case hex prefix", Text("0X10"), "0X10", 16.0f, 16, 16, true});
  cases.push_back({"exponent text", Text("1e3"), "1e3", 1000.0f, 1000, 1000, true});
  cases.push_back({"decibel text", Text("db20"), "db20", 10.0f, 10, 10, true});
  cases.push_back({"decibel text with a tail", Text("db-20dB"), "db-20dB", 0.1f, 0, 0, false});
  cases.push_back({"negative text", Text("-7"), "-7", -7.0f, -7, -7, true});
  cases.push_back({"fraction text rounds half to even", Text("2.5"), "2.5", 2.5f, 2, 2, true});
  cases.push_back({"text beyond 32 bits", Text("3000000000"), "3000000000", 3.0e9f,
                   std::numeric_limits<int32_t>::min(), 3000000000, true});
  cases.push_back({"float", std::make_unique<ParamValueFloat>("v", 2.5f), "2.5", 2.5f, 2, 3, true});
  cases.push_back({"float three and a half", std::make_unique<ParamValueFloat>("v", 3.5f), "3.5",
                   3.5f, 4, 4, true});
  cases.push_back({"negative float half", std::make_unique<ParamValueFloat>("v", -2.5f), "-2.5",
                   -2.5f, -2, -2, true});
  cases.push_back(
      {"small float", std::make_unique<ParamValueFloat>("v", 0.1f), "0.1", 0.1f, 0, 0, false});
  cases.push_back({"integer", std::make_unique<ParamValueInt>("v", -1), "-1", -1.0f, -1, -1, true});
  cases.push_back({"64-bit beyond 32 bits",
                   std::make_unique<ParamValueInt64>("v", int64_t{4294967296}), "4294967296",
                   4294967296.0f, 0, 4294967296, false});
  cases.push_back({"negative 64-bit", std::make_unique<ParamValueInt64>("v", int64_t{-5}), "-5",
                   -5.0f, -5, -5, true});

  for (const Case& c : cases) {
    EXPECT_STREQ(c.value->GetValueText().CStr(), c.text) << c.label;
    EXPECT_FLOAT_EQ(c.value->GetFloat(), c.asFloat) << c.label;
    EXPECT_EQ(c.value->GetInt(), c.asInt) << c.label;
    EXPECT_EQ(c.value->GetInt64(), c.asInt64) << c.label;
    EXPECT_EQ(c.value->GetBool(), c.asBool) << c.label;
  }
}

TEST(ParamValueConversionTest, TextThatIsNoNumberNeedsTheFileEvaluator) {
  RecordingFrameFunctions recorder;
  ReportLinesWhileSilenced lines;
  const auto loose = Text("12abc");
  EXPECT_EQ(loose->GetFloat(), 0.0f);
  EXPECT_EQ(loose->GetInt(), 0);
  EXPECT_EQ(loose->GetInt64(), 0);
  EXPECT_EQ(recorder.Texts(Slot::LstF), Strings(3, "Cannot evaluate '12abc' - no file"));

  recorder.Clear();
  ParamFile file("values.cpp");
  file.Add("x", "12abc");
  file.SetFile(&file);
  EXPECT_EQ(file.FindEntry("x")->GetFloat(), 0.0f);  // the default evaluator knows no language
  EXPECT_TRUE(recorder.Texts(Slot::LstF).empty());
}

TEST(ParamValueConversionTest, RawTextIsNeverLocalisedOrEvaluated) {
  const auto text = Text("$STR_NAME");
  EXPECT_STREQ(text->GetValueRaw().CStr(), "$STR_NAME");
  const ParamValueExpression expression("e", "1 + 2");
  EXPECT_STREQ(expression.GetValueRaw().CStr(), "1 + 2");
  const ParamValueFloat number("f", 0.25f);
  EXPECT_STREQ(number.GetValueRaw().CStr(), "0.25");
}

// Localisation

class PrefixLocalizer final : public LocalizeStringFunctions {
 public:
  RString Localize(const char* name) const override {
    return RString(("localised:" + std::string(name)).c_str());
  }
};

class ParamValueLocalisationTest : public ::testing::Test {
 protected:
  ParamValueLocalisationTest() : previous_(InstallConfigLocalizeFunctions(&localizer_)) {}
  ~ParamValueLocalisationTest() override { InstallConfigLocalizeFunctions(previous_); }

 private:
  PrefixLocalizer localizer_;
  LocalizeStringFunctions* previous_;
};

TEST_F(ParamValueLocalisationTest, OnlyTextsBeginningWithTheExactPrefixAreLocalised) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"$STR_NAME", "localised:STR_NAME"}, {"$STR", "localised:STR"},    {"$str_name", "$str_name"},
      {"$Str_NAME", "$Str_NAME"},          {" $STR_NAME", " $STR_NAME"}, {"STR_NAME", "STR_NAME"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(Text(c.text)->GetValueText().CStr(), c.expected) << c.text;
    EXPECT_STREQ(Text(c.text)->GetValueString().CStr(), c.expected) << c.text;
  }
  ParamArray array("texts");
  array.AddValue("$STR_ITEM");
  EXPECT_STREQ(array.GetItem(0).GetValue().CStr(), "localised:STR_ITEM");
}

TEST(ParamValueLocalisationDefaultTest, WithoutStringTablesTheTextIsEmpty) {
  EXPECT_STREQ(Text("$STR_NAME")->GetValueText().CStr(), "");
}

// Evaluation

// Evaluates every text to the current value of one variable and records the
// calls.
class VariableEvaluator final : public Evaluator {
 public:
  explicit VariableEvaluator(std::vector<std::string>* calls, const float* variable)
      : calls_(calls), variable_(variable) {}
  int32_t BeginContext() override {
    calls_->push_back("begin");
    return 7;
  }
  void EndContext(int32_t handle) override { calls_->push_back("end " + std::to_string(handle)); }
  int32_t EvaluateInt(const char* text) override { return static_cast<int32_t>(*variable_); }
  float EvaluateFloat(const char* text) override {
    calls_->push_back(std::string("float ") + text);
    return *variable_;
  }
  float EvaluateMultipleFloat(const char*) override { return *variable_; }
  RString EvaluateString(const char* text) override {
    calls_->push_back(std::string("string ") + text);
    return RString(std::to_string(*variable_).c_str());
  }
  void Execute(const char*) override {}
  void VarSetFloat(const char*, float, bool, bool) override {}

 private:
  std::vector<std::string>* calls_;
  const float* variable_;
};

class VariableFactory final : public EvaluatorFunctions {
 public:
  std::unique_ptr<Evaluator> CreateEvaluator(GameVarSpace*, GameDataNamespace*,
                                             int flag) const override {
    ++created;
    lastFlag = flag;
    return std::make_unique<VariableEvaluator>(&calls, &variable);
  }
  mutable int created = 0;
  mutable int lastFlag = 0;
  mutable std::vector<std::string> calls;
  float variable = 0.0f;
};

class ParamValueEvaluationTest : public ::testing::Test {
 protected:
  ParamValueEvaluationTest() : previous_(InstallEvaluatorFactory(&factory_)) {}
  ~ParamValueEvaluationTest() override { InstallEvaluatorFactory(previous_); }

  VariableFactory factory_;

 private:
  EvaluatorFunctions* previous_;
};

TEST_F(ParamValueEvaluationTest, ExpressionsAreEvaluatedOnEveryReadThroughTheFileEvaluator) {
  ParamFile file("mission.sqm");
  file.AddEntry(std::make_unique<ParamValueExpression>("speed", "base * 2"));
  file.SetFile(&file);
  const ParamEntryPtr speed = file.FindEntry("speed");
  ASSERT_TRUE(speed->IsExpression());
  ASSERT_TRUE(speed->IsTextValue());

  factory_.variable = 2.5f;
  EXPECT_EQ(speed->GetFloat(), 2.5f);
  EXPECT_EQ(speed->GetInt(), 2);    // nearest, halves to even
  EXPECT_EQ(speed->GetInt64(), 3);  // floor of value + 0.5
  factory_.variable = 8.0f;
  EXPECT_EQ(speed->GetFloat(), 8.0f);
  EXPECT_STREQ(speed->GetValueText().CStr(), "8.000000");
  EXPECT_EQ(factory_.created, 1);  // one evaluator, made on first use
  EXPECT_EQ(factory_.lastFlag, 1);
  EXPECT_EQ(factory_.calls.back(), "end 7");
  EXPECT_EQ(factory_.calls[factory_.calls.size() - 2], "string base * 2");
  EXPECT_EQ(factory_.calls[factory_.calls.size() - 3], "begin");
}

TEST_F(ParamValueEvaluationTest, ExpressionsWithoutAFileReadAsZeroSilently) {
  RecordingFrameFunctions recorder;
  ReportLinesWhileSilenced lines;
  const ParamValueExpression loose("speed", "base * 2");
  factory_.variable = 5.0f;
  EXPECT_EQ(loose.GetFloat(), 0.0f);
  EXPECT_EQ(loose.GetInt(), 0);
  EXPECT_TRUE(loose.GetValueText().IsNull());
  EXPECT_TRUE(recorder.Calls().empty());
  EXPECT_EQ(factory_.created, 0);
}

TEST_F(ParamValueEvaluationTest, TextFallsBackToEvaluationOnlyWhenNoNumberMatches) {
  ParamFile file("values.cpp");
  file.Add("number", "12");
  file.Add("formula", "12abc");
  file.SetFile(&file);
  factory_.variable = 3.5f;
  EXPECT_EQ(file.FindEntry("number")->GetFloat(), 12.0f);
  EXPECT_TRUE(factory_.calls.empty());
  EXPECT_EQ(file.FindEntry("formula")->GetFloat(), 3.5f);
  EXPECT_EQ(file.FindEntry("formula")->GetInt(), 3);
  EXPECT_EQ(file.FindEntry("formula")->GetInt64(), 4);  // evaluated float rounded to nearest
  // A clone keeps name and text but belongs to no file.
  const std::unique_ptr<ParamEntry> clone = file.FindEntry("formula")->Clone();
  EXPECT_STREQ(clone->GetName().CStr(), "formula");
  EXPECT_STREQ(clone->GetValueRaw().CStr(), "12abc");
  RecordingFrameFunctions recorder;
  ReportLinesWhileSilenced lines;
  EXPECT_EQ(clone->GetFloat(), 0.0f);
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "Cannot evaluate '12abc' - no file"));
}

// Setters

TEST(ParamValueSetterTest, EachKindStoresOrRefusesWhatItIsGiven) {
  struct Case {
    std::string label;
    std::unique_ptr<ParamEntry> value;
    std::function<void(ParamEntry&)> set;
    const char* rawAfter;
    const char* errF;  // expected ErrF line, or null
    const char* lstF;  // expected report line, or null
  };
  std::vector<Case> cases;
  cases.push_back({"text takes a float with six decimals", Text("x"),
                   [](ParamEntry& v) { v.SetValue(0.1f); }, "0.100000", nullptr, nullptr});
  cases.push_back({"text takes an int", Text("x"), [](ParamEntry& v) { v.SetValue(-12); }, "-12",
                   nullptr, nullptr});
  cases.push_back({"text takes a 64-bit int", Text("x"),
                   [](ParamEntry& v) { v.SetValue(int64_t{123456789012}); }, "123456789012",
                   nullptr, nullptr});
  cases.push_back({"expression takes a float", std::make_unique<ParamValueExpression>("e", "a"),
                   [](ParamEntry& v) { v.SetValue(1.5f); }, "1.500000", nullptr, nullptr});
  cases.push_back({"float refuses text", std::make_unique<ParamValueFloat>("f", 1.5f),
                   [](ParamEntry& v) { v.SetValue("2"); }, "1.5", "Float value set as string",
                   nullptr});
  cases.push_back({"float takes a 64-bit int", std::make_unique<ParamValueFloat>("f", 1.5f),
                   [](ParamEntry& v) { v.SetValue(int64_t{1} << 24); }, "1.67772e+07", nullptr,
                   nullptr});
  cases.push_back({"int rounds a float to even", std::make_unique<ParamValueInt>("i", 0),
                   [](ParamEntry& v) { v.SetValue(2.5f); }, "2", nullptr, nullptr});
  cases.push_back({"int keeps the low 32 bits", std::make_unique<ParamValueInt>("i", 0),
                   [](ParamEntry& v) { v.SetValue(int64_t{0x100000005}); }, "5", nullptr, nullptr});
  cases.push_back({"int refuses text", std::make_unique<ParamValueInt>("i", 4),
                   [](ParamEntry& v) { v.SetValue("9"); }, "4", "Int set as string",
                   "Int value set as string 9"});
  cases.push_back({"64-bit takes floor of float plus a half",
                   std::make_unique<ParamValueInt64>("l", int64_t{0}),
                   [](ParamEntry& v) { v.SetValue(2.5f); }, "3", nullptr, nullptr});
  cases.push_back({"64-bit sign-extends an int", std::make_unique<ParamValueInt64>("l", int64_t{0}),
                   [](ParamEntry& v) { v.SetValue(-1); }, "-1", nullptr, nullptr});
  cases.push_back({"64-bit refuses text", std::make_unique<ParamValueInt64>("l", int64_t{4}),
                   [](ParamEntry& v) { v.SetValue("9"); }, "4", "Int64 set as string",
                   "Int64 value set as string 9"});

  for (const Case& c : cases) {
    RecordingFrameFunctions recorder;
    ReportLinesWhileSilenced lines;
    c.set(*c.value);
    EXPECT_STREQ(c.value->GetValueRaw().CStr(), c.rawAfter) << c.label;
    EXPECT_EQ(recorder.Texts(Slot::ErrF), c.errF != nullptr ? Strings{c.errF} : Strings{})
        << c.label;
    EXPECT_EQ(recorder.Texts(Slot::LstF), c.lstF != nullptr ? Strings{c.lstF} : Strings{})
        << c.label;
  }
}

TEST(ParamValueSetterTest, UnknownTypeCodesGiveEmptyTextValues) {
  RecordingFrameFunctions recorder;
  const std::unique_ptr<ParamEntry> unknown = CreateParamValue(5, "odd");
  EXPECT_TRUE(unknown->IsTextValue());
  EXPECT_STREQ(unknown->GetName().CStr(), "odd");
  const Ref<IParamArrayValue> item = CreateParamArrayValue(9);
  EXPECT_TRUE(item->IsTextValue());
  EXPECT_EQ(recorder.Texts(Slot::ErrF),
            (Strings{"Unknown value type 5", "Unknown array value type 9"}));

  struct Code {
    int code;
    bool (ParamEntry::*is)() const;
  };
  for (const Code& c : {Code{0, &ParamEntry::IsTextValue}, Code{1, &ParamEntry::IsFloatValue},
                        Code{2, &ParamEntry::IsIntValue}, Code{4, &ParamEntry::IsExpression},
                        Code{6, &ParamEntry::IsInt64Value}}) {
    const std::unique_ptr<ParamEntry> made = CreateParamValue(c.code, "x");
    EXPECT_TRUE(((*made).*c.is)()) << c.code;
  }
  EXPECT_TRUE(CreateParamArrayValue(3)->IsArrayValue());
}

}  // namespace
