// Text written by the writer reads back as the tree it came from, apart from
// what the number texts cannot tell: a number is read as the first kind its
// text fits (a whole float comes back as an integer, a small 64-bit integer
// as a 32-bit one), and floats keep the eight digits they are written with.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "config/param_value.h"
#include "config/value_scan.h"
#include "tests/config/config_text.h"

namespace {

using vorn::test::ParseConfigText;
using vorn::test::ParseMessages;
using vorn::test::SaveConfigText;

// A value as the parser sees its text: kind letter and value text.
struct ReadBack {
  char kind;  // 'i', 'l' (64-bit), 'f', 't', 'e', 'a' (array)
  std::string value;
};

std::string FloatText(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// What a number written as text reads back as; inArray: items know no
// 64-bit integers.
ReadBack NumberReadBack(const std::string& written, bool inArray) {
  int32_t i = 0;
  int64_t l = 0;
  float f = 0.0f;
  if (ScanConfigInt(written.c_str(), i)) return {'i', std::to_string(i)};
  if (!inArray && ScanConfigInt64(written.c_str(), l)) return {'l', std::to_string(l)};
  if (ScanConfigFloat(written.c_str(), f)) return {'f', FloatText(f)};
  return {'t', written};
}

// The writer's number text of a float.
std::string WrittenFloat(float value) {
  char text[256];
  std::snprintf(text, sizeof text, "%.8g", static_cast<double>(value));
  return text;
}

// The value of a scalar in the form it has after writing and reading back
// (expected) or as it is (actual).
ReadBack Expected(const IParamArrayValue& item) {
  if (item.IsArrayValue()) return {'a', ""};
  if (item.IsExpression()) return {'e', item.GetValueRaw().CStr()};
  if (item.IsTextValue()) return {'t', item.GetValueRaw().CStr()};
  if (item.IsFloatValue()) return NumberReadBack(WrittenFloat(item.GetFloat()), true);
  return NumberReadBack(std::to_string(item.GetInt64()), true);
}

ReadBack Actual(const IParamArrayValue& item) {
  if (item.IsArrayValue()) return {'a', ""};
  if (item.IsExpression()) return {'e', item.GetValueRaw().CStr()};
  if (item.IsTextValue()) return {'t', item.GetValueRaw().CStr()};
  if (item.IsFloatValue()) return {'f', FloatText(item.GetFloat())};
  if (item.IsIntValue()) return {'i', std::to_string(item.GetInt())};
  return {'l', std::to_string(item.GetInt64())};
}

ReadBack Expected(const ParamEntry& value) {
  if (value.IsExpression()) return {'e', value.GetValueRaw().CStr()};
  if (value.IsTextValue()) return {'t', value.GetValueRaw().CStr()};
  if (value.IsFloatValue()) return NumberReadBack(WrittenFloat(value.GetFloat()), false);
  return NumberReadBack(std::to_string(value.GetInt64()), false);
}

ReadBack Actual(const ParamEntry& value) {
  if (value.IsExpression()) return {'e', value.GetValueRaw().CStr()};
  if (value.IsTextValue()) return {'t', value.GetValueRaw().CStr()};
  if (value.IsFloatValue()) return {'f', FloatText(value.GetFloat())};
  if (value.IsIntValue()) return {'i', std::to_string(value.GetInt())};
  return {'l', std::to_string(value.GetInt64())};
}

// Texts lose their carriage returns on the way.
ReadBack WithoutCarriageReturns(ReadBack value) {
  if (value.kind == 't' || value.kind == 'e') std::erase(value.value, '\r');
  return value;
}

// The first difference between the tree as written and as read back, with
// its path; empty when they agree.
std::string ItemDiff(const IParamArrayValue& expected, const IParamArrayValue& actual,
                     const std::string& path) {
  const ReadBack want = WithoutCarriageReturns(Expected(expected));
  const ReadBack got = Actual(actual);
  if (want.kind != got.kind || want.value != got.value) {
    return path + ": expected " + want.kind + ":" + want.value + ", got " + got.kind + ":" +
           got.value;
  }
  if (want.kind != 'a') return "";
  if (expected.GetItemCount() != actual.GetItemCount()) return path + ": item count differs";
  for (int i = 0; i < expected.GetItemCount(); ++i) {
    std::string diff =
        ItemDiff(*expected.GetItem(i), *actual.GetItem(i), path + "[" + std::to_string(i) + "]");
    if (!diff.empty()) return diff;
  }
  return "";
}

std::string ClassDiff(const ParamClass& expected, const ParamClass& actual,
                      const std::string& path) {
  if (expected.GetEntryCount() != actual.GetEntryCount()) return path + ": member count differs";
  const ParamClass* const wantBase = expected.GetBaseClass();
  const ParamClass* const gotBase = actual.GetBaseClass();
  if ((wantBase == nullptr) != (gotBase == nullptr) ||
      (wantBase != nullptr && wantBase->GetContext() != gotBase->GetContext())) {
    return path + ": base differs";
  }
  if (expected.GetAccess() != actual.GetAccess()) return path + ": access differs";
  for (int i = 0; i < expected.GetEntryCount(); ++i) {
    const ParamEntryPtr want = expected.GetEntryByIndex(i);
    const ParamEntryPtr got = actual.GetEntryByIndex(i);
    const std::string at = path + "/" + want->GetName().CStr();
    if (want->GetName() != got->GetName()) return at + ": name differs: " + got->GetName().CStr();
    if (want->IsClass() != got->IsClass() || want->IsArray() != got->IsArray() ||
        want->IsDefined() != got->IsDefined() || want->IsDelete() != got->IsDelete()) {
      return at + ": entry kind differs";
    }
    std::string diff;
    if (want->IsClass()) {
      if (want->IsDefined())
        diff = ClassDiff(*want->GetClassInterface(), *got->GetClassInterface(), at);
    } else if (want->IsArray()) {
      if (want->GetSize() != got->GetSize()) return at + ": item count differs";
      for (int j = 0; j < want->GetSize() && diff.empty(); ++j)
        diff = ItemDiff(want->GetItem(j), got->GetItem(j), at + "[" + std::to_string(j) + "]");
    } else {
      const ReadBack wantValue = WithoutCarriageReturns(Expected(*want));
      const ReadBack gotValue = Actual(*got);
      if (wantValue.kind != gotValue.kind || wantValue.value != gotValue.value) {
        diff = at + ": expected " + wantValue.kind + ":" + wantValue.value + ", got " +
               gotValue.kind + ":" + gotValue.value;
      }
    }
    if (!diff.empty()) return diff;
  }
  return "";
}

// Writes the tree, reads the text back and returns the first difference.
std::string RoundTripDiff(const ParamFile& original, std::string* written = nullptr) {
  const std::string text = SaveConfigText(original);
  if (written != nullptr) *written = text;
  ParamFile parsed(original.GetName().CStr());
  ParseMessages messages;
  const LSError result = ParseConfigText(parsed, text);
  if (result != LSOK)
    return "parse failed: " + (messages.Errors().empty() ? std::string("?") : messages.Errors()[0]);
  if (!messages.Lines().empty()) return "warning: " + messages.Lines()[0];
  return ClassDiff(original, parsed, "");
}

TEST(ParamRoundTripTest, AHandWrittenConfigurationReadsBackAsWritten) {
  const char* const text =
      "#line 1 \"sample.cpp\"\n"
      "class CfgPatches { class Sample { units[] = {}; weapons[] = {\"a\", \"b\"}; version = 0.1; "
      "}; };\n"
      "class CfgVehicles\n"
      "{\n"
      "  access = 1;\n"
      "  class Base;\n"
      "  class Car { maxSpeed = 120; mass = 1.5e3; id = 5000000000; hex = 0x10; label = \"Car "
      "\"\"GT\"\"\";\n"
      "    lines = \"one\" \\n \"two\"; eval = @\"speed * 2\"; gears[] = {1, 2.5, {3, \"x\"}, "
      "@\"g\"}; };\n"
      "  class Truck : Car { maxSpeed = 80.0; class Cargo { size[] = {{1, 2}, {3, 4}}; }; };\n"
      "  delete Old;\n"
      "};\n";
  ParamFile file("sample.cpp");
  ASSERT_EQ(ParseConfigText(file, text), LSOK);
  std::string written;
  EXPECT_EQ(RoundTripDiff(file, &written), "");
  // The whole float 80.0 comes back as an integer; everything else keeps its kind.
  ParamFile again("sample.cpp");
  ASSERT_EQ(ParseConfigText(again, written), LSOK);
  EXPECT_TRUE(again.FindClassByPath("CfgVehicles/Truck")->GetEntry("maxSpeed")->IsIntValue());
  EXPECT_TRUE(again.FindClassByPath("CfgVehicles/Car")->GetEntry("mass")->IsIntValue());
  EXPECT_TRUE(again.FindClassByPath("CfgVehicles/Car")->GetEntry("id")->IsInt64Value());
  // Written once more, the text does not change.
  EXPECT_EQ(SaveConfigText(again), written);
}

// Generated trees

class TreeGenerator {
 public:
  explicit TreeGenerator(uint32_t seed) : random_(seed) {}

  void Fill(ParamClass& owner, int depth) {
    const int count = Pick(0, depth == 0 ? 12 : 6);
    for (int i = 0; i < count; ++i) {
      const std::string name = NewName();
      switch (Pick(0, depth < 3 ? 9 : 7)) {
        case 0:
          owner.Add(name.c_str(), RandomText().c_str());
          break;
        case 1:
          owner.AddEntry(
              std::make_unique<ParamValueExpression>(name.c_str(), RandomText().c_str()));
          break;
        case 2:
          owner.AddFloat(name.c_str(), RandomFloat());
          break;
        case 3:
          owner.AddInt(name.c_str(), static_cast<int32_t>(random_()));
          break;
        case 4:
          owner.AddInt64(name.c_str(), RandomInt64());
          break;
        case 5: {
          const ParamEntryPtr array = owner.AddArray(name.c_str());
          FillItems(*array, depth);
          break;
        }
        case 6:
          owner.AddClass(name.c_str(), false, Pick(0, 1) == 0);
          break;
        case 7:
          owner.AddEntry(std::make_unique<ParamClassDelete>(name.c_str()));
          break;
        default: {
          ParamClass* const added = owner.AddClass(name.c_str());
          // A base among the defined classes before it in the same class.
          for (int j = owner.GetEntryCount() - 2; j >= 0; --j) {
            ParamClass* const sibling = owner.GetEntryByIndex(j)->GetClassInterface();
            if (sibling != nullptr && sibling->IsDefined() && Pick(0, 2) == 0) {
              added->SetBase(sibling);
              break;
            }
          }
          Fill(*added, depth + 1);
          break;
        }
      }
    }
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string NewName() { return "m" + std::to_string(next_++) + (Pick(0, 1) == 0 ? "_x" : "Y"); }

  // Any byte but the zero that ends a text: quotes, backslashes, line ends,
  // braces, "#", "@" and bytes above 127 included.
  std::string RandomText() {
    static const char kSpecial[] = "\"\\\n\r{};,=@# \t";
    std::string text;
    const int length = Pick(0, 12);
    for (int i = 0; i < length; ++i) {
      if (Pick(0, 2) == 0) {
        text += kSpecial[Pick(0, sizeof kSpecial - 2)];
      } else {
        text += static_cast<char>(Pick(1, 255));
      }
    }
    return text;
  }

  float RandomFloat() {
    switch (Pick(0, 3)) {
      case 0:
        return static_cast<float>(Pick(-100000, 100000));  // whole
      case 1:
        return static_cast<float>(Pick(-100000, 100000)) / 64.0f;
      case 2:
        return std::uniform_real_distribution<float>(-1e30f, 1e30f)(random_);
      default:
        return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random_);
    }
  }

  int64_t RandomInt64() {
    const int64_t value =
        static_cast<int64_t>((static_cast<uint64_t>(random_()) << 32) | random_());
    return Pick(0, 3) == 0 ? value >> Pick(0, 62) : value;
  }

  void FillItems(ParamEntry& array, int depth) {
    const int count = Pick(0, 5);
    for (int i = 0; i < count; ++i) {
      switch (Pick(0, depth < 3 ? 5 : 4)) {
        case 0:
          array.AddValue(RandomText().c_str());
          break;
        case 1:
          array.AddValue(static_cast<int32_t>(random_()));
          break;
        case 2:
          array.AddValue(RandomFloat());
          break;
        case 3:
          array.AddValue(RandomInt64());
          break;
        case 4:
          static_cast<ParamArray&>(array).AddExpression(RandomText().c_str());
          break;
        default:
          FillNested(*array.AddArrayValue(), depth + 1);
          break;
      }
    }
  }

  void FillNested(IParamArrayValue& list, int depth) {
    const int count = Pick(0, 4);
    for (int i = 0; i < count; ++i) {
      switch (Pick(0, depth < 4 ? 3 : 2)) {
        case 0:
          list.AddValue(RandomText().c_str());
          break;
        case 1:
          list.AddValue(static_cast<int32_t>(Pick(-1000, 1000)));
          break;
        case 2:
          list.AddValue(RandomFloat());
          break;
        default:
          FillNested(*list.AddArrayValue(), depth + 1);
          break;
      }
    }
  }

  std::mt19937 random_;
  int next_ = 0;
};

TEST(ParamRoundTripTest, GeneratedTreesReadBackAsTheyWereWritten) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    ParamFile file("generated.cpp");
    TreeGenerator(seed).Fill(file, 0);
    std::string written;
    const std::string diff = RoundTripDiff(file, &written);
    ASSERT_EQ(diff, "") << "seed " << seed << ", text:\n" << written;
  }
}

}  // namespace
