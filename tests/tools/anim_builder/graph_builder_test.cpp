// The builder's compiled systems: descriptions of node trees that do not
// fit are refused naming the field at fault.

#include <gtest/gtest.h>

#include <string>

#include "tools/anim_builder/anim_builder.h"

namespace {

// Wraps a node tree in an otherwise valid graph with one variable, speed, and one bone, pelvis, so
// that a refusal comes from the part under test. The extra text is pasted in front of "root" and
// must end with a comma when it is not empty.
std::string Graph(const std::string& root, int version = 43, const std::string& extra = "") {
  return R"({"format": "ag", "version": )" + std::to_string(version) +
         R"(, "variables": [{"name": "speed", "type": "float", "id": 1}], "bones": ["pelvis"], )" + extra +
         R"("root": )" + root + "}";
}

TEST(GraphBuilderTest, NodeTreesThatDoNotFitAreRefusedNamingTheField) {
  struct Case {
    std::string description;
    const char* field;
  };
  // Several rows are wrong only against what Graph declares: "nope" is not a variable and "spine"
  // is not a listed bone. Others are wrong in shape, such as a state without a node or a window of
  // three numbers. The two rows naming "description" have no single field at fault, so the message
  // is about the whole.
  const Case cases[] = {
      {Graph(R"({"kind": "blender"})"), "root.kind"},
      {Graph(R"({"kind": "source", "speed": "nope"})"), "root.speed"},
      {Graph(R"({"kind": "machine", "states": [{"transitions": []}]})"), "root.states[0].node"},
      {Graph(R"({"kind": "machine", "states": [{"node": {"kind": "void"}, "transitions": [0]}],
          "transitions": [{"target": 0, "windows": [[1, 2, 3]]}]})"),
       "root.transitions[0].windows[0]"},
      {Graph(R"({"kind": "layers", "layers": [{"node": {"kind": "void"}, "bones": ["spine"]}]})"),
       "root.layers[0].bones[0]"},
      {Graph(R"({"kind": "ik", "chain": -1})", 41, R"("ikChains": [{"entries": []}], )"), "ikChains"},
      {Graph(R"({"kind": "machine", "states": [{"node": {"kind": "void"}, "transitions": [0]}],
          "transitions": [{"target": 4}]})"),
       "description"},  // a target past the states: the tree would not load
      {Graph(R"({"kind": "void"})", 43, R"("rootless": true, )"), "description"},  // it loads after all
  };
  for (const Case& test : cases) {
    std::string error;
    EXPECT_TRUE(anim_builder::BuildAnimation(test.description, "", error).empty()) << test.field;
    // Matches at the start of the message only, so the path must come first.
    EXPECT_EQ(error.rfind(test.field, 0), 0u) << error;
  }
}

TEST(GraphBuilderTest, ExpressionsMayBeGivenAsText) {
  // The code is pasted in as raw JSON, so a caller can pass a list of instructions or a string
  // that carries its own quotes.
  const auto graph = [](const std::string& code) {
    return Graph(R"({"kind": "void"})", 43,
                 R"("expressions": [{"name": "fast", "type": "bool", "id": 2, "code": )" + code + "}], ");
  };
  std::string error;
  // The listed form is the reference: the text form has to give exactly the same bytes, which
  // holds the text compiler to the same instructions and constants.
  const std::string listed = anim_builder::BuildAnimation(graph(R"([35, {"f": 2.5}, 6, {"v": 0}])"), "", error);
  ASSERT_FALSE(listed.empty()) << error;
  EXPECT_EQ(anim_builder::BuildAnimation(graph(R"("speed > 2.5")"), "", error), listed) << error;
  // The longer delimiter is needed because "IsCommand(3)" contains a closing parenthesis followed
  // by a quote, which would end a plain raw string early.
  const std::pair<const char*, const char*> refused[] = {
      {R"x("speed * 2")x", "not of the value's type"},
      {R"x("IsCommand(3)")x", "IsCommand is not part of compiled graphs"},
      {R"x("sped > 1")x", "Identifier 'sped' not found"},
  };
  for (const auto& [code, message] : refused) {
    EXPECT_TRUE(anim_builder::BuildAnimation(graph(code), "", error).empty()) << code;
    // Searches the whole message and not just its start, since these texts are the reason and not
    // the field path.
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

}  // namespace
