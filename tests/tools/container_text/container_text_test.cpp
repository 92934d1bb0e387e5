/*
 * Checks the container text writer by round trips: containers are written, parsed back by the
 * engine's reader, compared by content and written again. Generated containers come from a seeded
 * generator working on a class with a property of each kind, in both the property set and the
 * source form. A hand-made pair checks that the comparison notices a difference, since the round
 * trips prove nothing without that. The sample project is then sent through the same path with its
 * real classes.
 */
#include "tools/container_text/container_text_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "src/system/containers/base_source.h"
#include "src/system/containers/container_text.h"
#include "src/system/containers/property_set.h"
#include "src/system/cparser.h"
#include "src/system/game_project.h"
#include "tests/support/source_tree.h"

namespace {

using zrn::BaseContainer;
using zrn::PropertyArray;

// Every kind that has a text form, as a value and as an array, and an
// Object array of the same class.
class EveryKind {
 public:
  // Property names are built from the type code, "v" for the value and "a" for the array, so a
  // reported difference such as "v8" points straight at the kind that failed.
  EveryKind() : reflected_("Every") {
    // Static because the property definitions are handed a pointer to the table, which has to
    // outlive this constructor. The entry with an empty name ends the list.
    static const zrn::PropertyChoice kChoices[] = {
        {"Copy", nullptr, 0}, {"Fastest", nullptr, 1}, {"Medium", nullptr, 2}, {"", nullptr, 0}};
    for (const int32_t code : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 15}) {
      const bool choices = code == zrn::kPropertyInt || code == zrn::kPropertyFloat;
      reflected_.AddVariable(zrn::BaseVariableDef(code, "v" + std::to_string(code), 5, "", "",
                                                  nullptr, nullptr, choices ? kChoices : nullptr,
                                                  0));
      // Resource names get no array property, only a value.
      if (code != zrn::kPropertyResourceName)
        reflected_.AddVariable(zrn::BaseVariableDef(zrn::kPropertyArray + code,
                                                    "a" + std::to_string(code), 5, nullptr, "",
                                                    nullptr, nullptr, nullptr, 0));
    }
    // Fill puts objects of this same class into the array, which is what makes nested containers
    // possible.
    children = reflected_.AddVariable(
        zrn::BaseVariableDef(zrn::kPropertyArray + zrn::kPropertyObject, "children", 0, nullptr,
                             "", nullptr, nullptr, nullptr, 0));
  }
  const zrn::ReflectedClass* Class() const { return &reflected_; }
  int32_t children;

 private:
  zrn::ReflectedClass reflected_;
};

// Values the writer writes exactly: eighths, texts without a trailing
// backslash (inner quotes and backslashes included), names with and without
// a brace group.
class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}

  // Whole numbers from -8000 to 8000 divided by 8 give -1000 to 1000 in steps of 0.125. Eighths
  // are exact in a float and need at most three decimals, for example -7999 / 8 = -999.875, so
  // nothing is lost to rounding in the text.
  float Number() { return static_cast<float>(Pick(-8000, 8000)) / 8.0f; }
  std::string Text() {
    static constexpr char kCharacters[] = "abc XYZ_09.\"\\/{}:$#\n\t";
    std::string text;
    // The array's size counts the closing zero and Pick includes its upper bound, so the last
    // letter is at size minus 2. With a minus 1, zero bytes would slip in and cut the text short.
    for (int i = Pick(0, 12); i > 0; --i) text += kCharacters[Pick(0, sizeof kCharacters - 2)];
    while (!text.empty() && text.back() == '\\') text.pop_back();
    return text;
  }
  // Both ends are included. The standard leaves the distribution's method open, so a seed gives
  // the same values only with the same standard library.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // The block must be storage of the type the code stands for, either a property's own value or a
  // fresh array element. Kinds without a case of their own are filled as a run of floats, as many
  // as their size holds.
  void FillValue(void* block, int32_t code) {
    auto* const floats = static_cast<float*>(block);
    switch (code) {
      case zrn::kPropertyInt:
        *static_cast<int32_t*>(block) = Pick(-100000, 100000);
        break;
      case zrn::kPropertyBool:
        *static_cast<uint8_t*>(block) = static_cast<uint8_t>(Pick(0, 1));
        break;
      case zrn::kPropertyString:
        static_cast<zrn::ShortString*>(block)->Assign(Text().c_str(), -1);
        break;
      case zrn::kPropertyResourceName: {
        // Half of the names carry the brace group in front of the path, so both spellings go
        // through the writer and the reader.
        const std::string name = (Pick(0, 1) == 0 ? "{1F2E}" : "") + std::string("data/n") +
                                 std::to_string(Pick(0, 99)) + ".et";
        *static_cast<const zrn::ResourceNameRef**>(block) = zrn::ResourceNameRef::FromName(name.c_str());
        break;
      }
      default:
        for (uint32_t i = 0; i < zrn::PropertyValueSize(code) / sizeof(float); ++i)
          floats[i] = Number();
        // The text does not carry these four numbers, so random ones would come back changed.
        if (code == zrn::kPropertyMatrix44) {
          floats[12] = floats[13] = floats[14] = 0.0f;
          floats[15] = 1.0f;  // the reader's fourth row
        }
        break;
    }
  }

  // Fills a random part of the properties and calls itself for child objects. The depth starts at
  // 0 for a top-level container and bounds the nesting.
  void Fill(BaseContainer& container, int depth, std::vector<BaseContainer*>& made,
            bool dense) {
    const zrn::ReflectedClass& reflected = *container.Class();
    for (int32_t index = 0; index < static_cast<int32_t>(reflected.PropertyCount()); ++index) {
      // Happens for about one property in four, and before the value is asked for, so the property
      // really stays unset and the writer has to leave it out.
      if (Pick(0, 3) == 0) continue;  // some stay unset
      const int32_t code = reflected.Variable(index)->Type();
      void* const block = container.OwnValueRef(index);
      if (!zrn::IsPropertyArrayCode(code)) {
        FillValue(block, code);
        continue;
      }
      auto& array = *static_cast<PropertyArray*>(block);
      const int32_t element = code - zrn::kPropertyArray;
      // Zero elements is a possible draw, which leaves an array that was touched but is empty;
      // that has to survive the round trip as well.
      for (int n = Pick(0, 3); n > 0; --n) {
        if (element == zrn::kPropertyObject) {
          // Containers at depth 0 and 1 may have children, those at depth 2 may not. Without this
          // limit the recursion would have no fixed end.
          if (depth >= 2) break;
          // The child goes into the parent's array without an extra reference and is not released
          // here, so it belongs to the parent from then on.
          BaseContainer* const child = Make(container.Class(), dense);
          Fill(*child, depth + 1, made, dense);
          *static_cast<const zrn::Item**>(zrn::PropertyArrayAppend(array, code)) = child;
          continue;
        }
        FillValue(zrn::PropertyArrayAppend(array, code), element);
      }
    }
  }

  // The caller owns the result. Half of the containers have no name and the rest draw from n0 to
  // n9, so siblings can share a name.
  BaseContainer* Make(const zrn::ReflectedClass* reflected, bool dense) {
    const std::string name = Pick(0, 1) == 0 ? "" : "n" + std::to_string(Pick(0, 9));
    if (dense) return new zrn::BaseSource(reflected, name);
    return new zrn::PropertySet(reflected, name);
  }

 private:
  std::mt19937 random_;
};

// Gathers parse errors as "file(line): message" lines, so a failed parse can show them along with
// the text that caused it.
class Errors final : public zrn::CParseErrorHandler {
 public:
  void OnError(int, const char* file, int line, const char* message) override {
    text += std::string(file) + "(" + std::to_string(line) + "): " + message + "\n";
  }
  std::string text;
};

// Reads the text back, keeping the top-level containers.
std::vector<BaseContainer*> ReadBack(const std::string& text, const zrn::ReflectedClass* reflected,
                                     bool dense, Errors& errors) {
  std::vector<BaseContainer*> top;
  zrn::ContainerSerializeInputAdapter loader(
      [&](uint32_t depth, const char* name, const char* className,
          const zrn::ResourceName&) -> BaseContainer* {
        // A null result tells the loader that the class is unknown; only the one generated class
        // is expected.
        if (std::string(className) != reflected->Name()) return nullptr;
        // A missing name arrives as a null pointer, from which a string must not be made. The cast
        // is needed because the two branches have different pointer types.
        BaseContainer* const made =
            dense ? static_cast<BaseContainer*>(new zrn::BaseSource(reflected, name ? name : ""))
                  : new zrn::PropertySet(reflected, name ? name : "");
        if (depth == 0) {
          // The loader is not relied on to keep a container alive, so this reference keeps it for
          // the caller, who must release it. Nested containers are held by their parents.
          made->AddRef();
          top.push_back(made);
        }
        return made;
      });
  loader.SetErrorHandler(&errors);
  EXPECT_TRUE(BaseContainer::ParseText(loader, std::string_view(text), "generated"))
      << errors.text << text;
  return top;
}

// The parameter picks the container form: true for BaseSource, false for PropertySet.
class WriteReadEqual : public ::testing::TestWithParam<bool> {};

TEST_P(WriteReadEqual, GeneratedContainersOfEveryKindReadBackEqual) {
  const bool dense = GetParam();
  const EveryKind every;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // One generator per seed, so a failing seed can be run alone and gives the same containers.
    Generator generator(seed);
    std::vector<BaseContainer*> made;
    std::string text;
    for (int n = 0; n < 3; ++n) {
      BaseContainer* const container = generator.Make(every.Class(), dense);
      generator.Fill(*container, 0, made, dense);
      // Three containers go into one text, so the reader also has to find where each one ends.
      container_text::WriteContainer(text, *container);
      made.push_back(container);
    }
    Errors errors;
    const std::vector<BaseContainer*> read = ReadBack(text, every.Class(), dense, errors);
    // Has to stop the test on a mismatch, because the loop below indexes both lists by the size of
    // the first.
    ASSERT_EQ(read.size(), made.size()) << text;
    for (size_t i = 0; i < made.size(); ++i) {
      std::string difference;
      EXPECT_TRUE(container_text::SameContents(*made[i], *read[i], &difference))
          << "seed " << seed << " container " << i << ": " << difference << "\n" << text;
    }
    // Written again, the text is the same.
    std::string again;
    for (BaseContainer* container : read) container_text::WriteContainer(again, *container);
    // Comparing the texts as well catches changes in spelling or order that equal contents would
    // not show.
    EXPECT_EQ(again, text) << "seed " << seed;
    for (BaseContainer* container : made) container->Release();
    for (BaseContainer* container : read) container->Release();
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, WriteReadEqual, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Source" : "PropertySet"; });

// Shows that the comparison can fail and names the property when it does, which the round trips
// depend on.
TEST(ContainerWriter, ComparisonFindsTheDifference) {
  const EveryKind every;
  auto* const a = new zrn::PropertySet(every.Class());
  auto* const b = new zrn::PropertySet(every.Class());
  *a->GetIntRef(a->FindIndex("v8")) = 2;
  *b->GetIntRef(b->FindIndex("v8")) = 2;
  std::string difference;
  EXPECT_TRUE(container_text::SameContents(*a, *b, &difference));
  std::string text;
  // Only v8 was touched, so the other properties must be absent from the text. Its value 2 is
  // Medium in the choice table.
  container_text::WriteContainer(text, *a);
  EXPECT_EQ(text, "Every {\n  v8 Medium\n}\n") << "a choice's value is written as its name";
  *b->GetIntRef(b->FindIndex("v8")) = 3;
  EXPECT_FALSE(container_text::SameContents(*a, *b, &difference));
  EXPECT_EQ(difference, "v8: values differ");
  b->GetFloatRef(b->FindIndex("v1"));
  EXPECT_FALSE(container_text::SameContents(*a, *b, &difference));
  EXPECT_EQ(container_text::QuotedText("say \"hi\""), "\"say \\\"hi\\\"\"");
  a->Release();
  b->Release();
}

TEST(ContainerWriter, TheSampleProjectReadsAndWritesBackWhole) {
  // Read from the source tree, so the test follows the sample as it is edited.
  const std::string text = vorn::test::ReadSourceFile("data/sample/engine/Vorn.gproj");
  ASSERT_FALSE(text.empty());

  const auto read = [](const std::string& source, zrn::GameProjectManager& classes,
                       Errors& errors) {
    BaseContainer* top = nullptr;
    zrn::ContainerSerializeInputAdapter loader(
        [&](uint32_t depth, const char* name, const char* className,
            const zrn::ResourceName&) -> BaseContainer* {
          BaseContainer* const made = classes.CreateObject(name, className);
          // The null check covers classes the manager does not know. Only the first top-level
          // container is kept, with a reference of its own that the test releases at the end.
          if (made != nullptr && depth == 0 && top == nullptr) {
            made->AddRef();
            top = made;
          }
          return made;
        });
    loader.SetErrorHandler(&errors);
    EXPECT_TRUE(BaseContainer::ParseText(loader, std::string_view(source), "Vorn.gproj"))
        << errors.text;
    return top;
  };
  // Both reads use the same manager, so the two projects are built from the same classes, and it
  // outlives both of them.
  zrn::GameProjectManager classes;
  Errors errors;
  BaseContainer* const project = read(text, classes, errors);
  ASSERT_NE(project, nullptr);
  EXPECT_STREQ(project->GetString(zrn::GameProjectPropertyIndexes().id), "Vorn");
  std::string written;
  container_text::WriteContainer(written, *project);
  BaseContainer* const again = read(written, classes, errors);
  ASSERT_NE(again, nullptr);
  std::string difference;
  EXPECT_TRUE(container_text::SameContents(*project, *again, &difference)) << difference;
  // The sample is the writer's text below its comment.
  std::string body;
  std::istringstream lines(text);
  // Lines starting with // are dropped because the writer does not write comments; the line end
  // that getline removes is put back. What is left must equal the written text exactly, so a hand
  // edit with other spacing or property order fails here.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("//", 0) != 0) body += line + "\n";
  EXPECT_EQ(body, written);
  project->Release();
  again->Release();
}

}  // namespace
