// The project's material file writer: what it writes reads back through the
// material file parser as the description says, and a description the file
// could not say exactly is refused with its reason.

#include "tools/material_writer/material_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "materials/material.h"
#include "materials/material_file_source.h"
#include "materials/material_system.h"
#include "src/system/streams.h"
#include "tests/materials/support/test_classes.h"
#include "tests/src/system/support/engine_log_capture.h"

namespace zrn {
namespace {

// Takes the text through the real parser instead of comparing it with a stored file, so the writer
// may change its layout as long as the meaning stays.
TEST(MaterialWriter, AWrittenFileReadsBackAsDescribed) {
  std::string error;
  const std::string text = material_writer::WriteMaterialFileFromJson(R"({
      "name": "crate", "class": "MatPlain",
      "keys": [["Scale", "2.5"], ["Tint", "1 0.5 0.25 1"], ["Label", "a // b"],
               ["Sort", "mark"], ["SurfParm", "dust"], ["SurfParm", "nonsolid"]],
      "textures": [{"key": "ColorMap", "names": ["t/a.edds", "t/b.edds"],
                    "options": ["clamp"], "rate": 10}],
      "modifiers": [{"function": "TCMod shift", "values": [0.25, -1]},
                    {"function": "VCMod sin", "values": [1, 2, 3, 4]}]})",
                                                                      error);
  // An empty result is how the writer reports failure; the reason is then in error.
  ASSERT_FALSE(text.empty()) << error;

  test::EngineLogCapture log;
  IMaterialSystem system(nullptr, nullptr, false);
  // The description names the class MatPlain, so it has to be registered before the file is
  // parsed.
  system.RegisterClass(std::make_unique<test::PlainClass>(system));
  MaterialSource source;
  CBufferInputStream stream(text.data(), text.size());
  Material* const material = source.Parse(system, ResourceName::FromName("t/crate.emat"), stream);
  ASSERT_NE(material, nullptr) << text;
  // Lines that do not name the file are passed over, since setting up the system may log things of
  // its own.
  for (const std::string& line : log.Texts())
    EXPECT_EQ(line.find("crate.emat"), std::string::npos) << "no report on the file: " << line;
  const auto text_of = [&](const char* key) {
    const int32_t index = source.FindVar(key);
    return index >= 0 ? std::string(source.Vars()[static_cast<size_t>(index)]->text)
                      : std::string("<none>");
  };
  EXPECT_EQ(text_of("Scale"), "2.5");
  EXPECT_EQ(text_of("Tint"), "1 0.5 0.25 1");
  EXPECT_EQ(text_of("Label"), "a // b") << "quoted, so no comment";
  // The two SurfParm keys are gathered into one variable with two words in file order. The cast is
  // unchecked and relies on the parser storing this key as flags.
  const auto& surface = static_cast<const MaterialSource::MatSrcVarFlags&>(
      *source.Vars()[static_cast<size_t>(source.FindVar("SurfParm"))]);
  EXPECT_EQ(std::vector<std::string>(surface.words.begin(), surface.words.end()),
            (std::vector<std::string>{"dust", "nonsolid"}));
  const auto& texture = static_cast<const MaterialSource::MatSrcVarTexture&>(
      *source.Vars()[static_cast<size_t>(source.FindVar("ColorMap"))]);
  ASSERT_EQ(texture.names.size(), 2u);
  EXPECT_STREQ(texture.names[1].Name(), "t/b.edds");
  // The description gave only "clamp". The word "anim" comes from the writer, which adds it for
  // the rate.
  EXPECT_EQ(std::vector<std::string>(texture.words.begin(), texture.words.end()),
            (std::vector<std::string>{"clamp", "anim"}));
  EXPECT_EQ(texture.rate, 10.0f);
  ASSERT_EQ(source.Modifiers().size(), 2u);
  // The function's name is turned into the kind number the material works with, so "TCMod shift"
  // becomes 8, and the modifiers keep the order of the description.
  EXPECT_EQ(source.Modifiers()[0].kind, 8);
  // Values are still text at this stage, so this also checks how the writer prints a number: -1,
  // not -1.0.
  EXPECT_EQ(source.Modifiers()[0].values[1].text, "-1");
  EXPECT_EQ(source.Modifiers()[1].values.size(), 4u);
  // The "Sort" key with the word "mark" has reached the material as its sort group.
  EXPECT_EQ(material->SortGroup(), 2);
  // The parse handed back a reference, which is released while the system still exists.
  material->Release();
}

// A refusal has two parts, an empty result and a reason in error. The cases compare just a piece
// of the reason, so the rest of the message may change.
TEST(MaterialWriter, RefusesWhatTheFileCouldNotSay) {
  // The strings are raw, so \" and \n are JSON escapes: the writer sees a real quote and a real
  // line break. A repeated Scale is refused, while a repeated SurfParm in the test above is
  // allowed. "anim" may not be given as an option because it follows from the rate.
  const struct {
    const char* json;
    const char* reason;
  } cases[] = {
      {R"({"keys": [["Label", "say \"hi\""]]})", "would be read back as"},
      {R"({"keys": [["Label", "two\nlines"]]})", "does not tokenize"},
      {R"({"keys": [["Scale", "1"], ["Scale", "2"]]})", "given twice"},
      {R"({"keys": [["Scale", ""]]})", "has no value"},
      {R"({"keys": [["TCMod", "1"]]})", "is no key"},
      {R"({"class": "Mat Plain"})", "must be a class name"},
      {R"({"textures": [{"key": "ColorMap", "names": ["a"], "rate": 2.5}]})", "whole number"},
      {R"({"textures": [{"key": "ColorMap", "names": []}]})", "1 to 128 names"},
      {R"({"textures": [{"key": "ColorMap", "names": ["a"], "options": ["anim"]}]})",
       "other than anim"},
      {R"({"modifiers": [{"function": "TCMod scale", "values": [1, 2, 3, 4, 5]}]})",
       "at most four values"},
      {R"({"modifiers": [{"function": "XXMod scale"}]})", "no modifier function"},
      {R"({"name": 3})", "no string"},
      {"[1, 2", "no JSON document"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case, so a reason left by the one before can't pass for this one.
    std::string error;
    EXPECT_EQ(material_writer::WriteMaterialFileFromJson(c.json, error), "") << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << ": " << error;
  }
  std::string options;
  // Builds "o0", "o1" and so on up to "o32", 33 quoted words with a comma before each but the
  // first: one more than the limit.
  for (int i = 0; i < 33; ++i) options += (i ? ", \"o" : "\"o") + std::to_string(i) + "\"";
  std::string error;
  EXPECT_EQ(
      material_writer::WriteMaterialFileFromJson(
          R"({"textures": [{"key": "ColorMap", "names": ["a"], "options": [)" + options + "]}]}",
          error),
      "");
  EXPECT_NE(error.find("more than 32 options"), std::string::npos) << error;
}

}  // namespace
}  // namespace zrn
