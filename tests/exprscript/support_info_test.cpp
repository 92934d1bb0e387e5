/*
 * Queries the interpreter's own command listing with masks and compares the returned lines, whose
 * first letter gives the kind: t for types, b for binary operators, u for unary functions, n for
 * nulars. Most tests run the supportInfo command through the fixture's state; one calls
 * CollectSupportInfo directly on a plain GameState.
 */
#include "exprscript/support_info.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/exprscript/machine_fixture.h"

namespace {

using SupportInfoTest = MachineFixture;
using Lines = std::vector<std::string>;

Lines LinesOf(const GameValue& result) {
  Lines lines;
  for (const GameValue& line : result.GetArray()) lines.emplace_back(line.GetString().CStr());
  return lines;
}

// Every overload line of the interpreter, as an empty mask lists them.
int OverloadCount(const GameState& state) {
  // Operators and functions add one line per overload, so "select" with two overloads counts
  // twice. Types and nulars are left out and added by the caller.
  int count = 0;
  state.Operators().ForEach([&](const GameOperators& entry) { count += entry.overloads.Size(); });
  state.Functions().ForEach([&](const GameFunctions& entry) { count += entry.overloads.Size(); });
  return count;
}

TEST_F(SupportInfoTest, MasksSelectKindsCommandsAndWholeLines) {
  struct MaskCase {
    const char* mask;
    Lines lines;
  };
  const MaskCase cases[] = {
      // A trailing '*' names a command: every overload, the key's case ignored.
      {"b:select*", {"b:ARRAY select SCALAR", "b:ARRAY select BOOL"}},
      {"b:SELECT*", {"b:ARRAY select SCALAR", "b:ARRAY select BOOL"}},
      {"u:toupper*", {"u:toupper STRING"}},
      {"*:count*", {"b:CODE count ARRAY", "u:count ARRAY"}},
      // Otherwise the text is a whole line without its prefix.
      {"u:COUNT array", {"u:count ARRAY"}},
      {"b:array SELECT bool", {"b:ARRAY select BOOL"}},
      {"b:ARRAY select", {}},
      // Nulars are matched by key in both forms.
      {"n:true", {"n:true"}},
      {"n:PI*", {"n:pi"}},
      {"*:true", {"n:true"}},
      // Types are filtered by their localized-name key unless the text
      // starts with '*'.
      {"t:@STR_EVAL_TYPESCALAR", {"t:SCALAR"}},
      {"t:SCALAR", {}},
      // An unknown kind selects nothing and is no error.
      {"q:select*", {}},
  };
  for (const MaskCase& c : cases) {
    const std::string text = std::string("supportInfo '") + c.mask + "'";
    const GameValue result = Run(text.c_str());
    // Checked for the empty results too, since a mask that matches nothing must not raise an
    // error.
    EXPECT_EQ(state_.GetLastErrorCode(), EvalOK) << c.mask;
    EXPECT_EQ(LinesOf(result), c.lines) << c.mask;
  }
}

TEST_F(SupportInfoTest, EmptyMaskListsEverythingAndStarMaskOnlyTypesAndNulars) {
  const Lines everything = LinesOf(Run("supportInfo ''"));
  const int types = state_.TypeTable().Size();
  const int nulars = state_.Nulars().Size();
  EXPECT_EQ(static_cast<int>(everything.size()), types + OverloadCount(state_) + nulars);
  // Kinds come in the order types, binary, unary, nular.
  const std::string order = "tbun";
  size_t kind = 0;
  for (const std::string& line : everything) {
    const size_t at = order.find(line[0]);
    ASSERT_NE(at, std::string::npos) << line;
    // `kind` is the furthest position reached in "tbun"; a line may repeat its kind but never go
    // back to an earlier one.
    EXPECT_GE(at, kind) << line;
    kind = at;
    EXPECT_EQ(line[1], ':') << line;
  }

  const Lines star = LinesOf(Run("supportInfo '*:*'"));
  ASSERT_EQ(static_cast<int>(star.size()), types + nulars);
  EXPECT_EQ(star.front(), "t:INT32");
  // The types fill the first `types` places, so this index is the first nular.
  EXPECT_EQ(star[static_cast<size_t>(types)].substr(0, 2), "n:");
  const Lines allTypes = LinesOf(Run("supportInfo 't:*'"));
  EXPECT_EQ(allTypes, Lines(star.begin(), star.begin() + types));
}

TEST(SupportInfoCoreTest, CoreLanguageListsEveryTypeAndRow) {
  const GameState state;
  GameArrayType lines;
  ASSERT_TRUE(CollectSupportInfo(state, "", lines));
  std::map<char, int> perKind;
  for (const GameValue& line : lines) ++perKind[line.GetString().CStr()[0]];
  // Exact counts for the core language alone: adding or removing a type, an overload or a nular
  // there means changing the number here.
  const std::map<char, int> expected = {{'t', 16}, {'b', 54}, {'u', 59}, {'n', 6}};
  EXPECT_EQ(perKind, expected);
}

TEST_F(SupportInfoTest, MalformedMaskIsForeign) {
  // In order: no colon, nothing after the colon, the colon left out, and another character in its
  // place.
  for (const char* mask : {"x", "b:", "bselect*", "b-select*"}) {
    const std::string text = std::string("supportInfo '") + mask + "'";
    const GameValue result = Run(text.c_str());
    EXPECT_EQ(state_.GetLastErrorCode(), EvalForeign) << mask;
    EXPECT_NE(std::string(state_.GetLastErrorText().CStr()).find("Bad mask format"),
              std::string::npos)
        << mask;
    EXPECT_EQ(result.GetArray().Size(), 0) << mask;
  }
}

TEST_F(SupportInfoTest, LongLinesAreCutToTheLineBuffer) {
  // The row keeps a pointer into the key, and the fixture's state may hold on to the row, so both
  // are static and outlive the test body.
  static const std::string kLongKey(700, 'k');
  static const BinaryOperatorInfo kRow{GameScalar, kLongKey.c_str(), 6,   nullptr,
                                       GameScalar, GameScalar,       "a", "b"};
  state_.NewOperator(kRow);
  const Lines lines = LinesOf(Run(("supportInfo 'b:" + kLongKey + "*'").c_str()));
  ASSERT_EQ(lines.size(), 1u);
  // The full line would be "b:SCALAR " (9) plus 700 plus " SCALAR" (7), 716 characters; the first
  // 511 remain.
  EXPECT_EQ(lines[0].size(), 511u);
  EXPECT_EQ(lines[0].substr(0, 12), "b:SCALAR kkk");
}

}  // namespace
