#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "src/system/containers/base_source.h"
#include "src/system/containers/container_text.h"
#include "src/system/containers/property_set.h"
#include "src/system/cparser.h"

namespace zrn {
namespace {

constexpr int32_t kObjects = kPropertyArray + kPropertyObject;

class WidgetClass {
 public:
  WidgetClass() : reflected_("Widget") {
    count = Add(kPropertyInt, "Count", 0);
    scale = Add(kPropertyVector2, "Scale", 0);
    flag = Add(kPropertyBool, "Flag", 0);
    const PropertyChoice quality[] = {{"Copy", nullptr, 0}, {"Fastest", nullptr, 1},
                                      {"Medium", nullptr, 2}, {"Best", nullptr, 3},
                                      {"", nullptr, 0}};
    BaseVariableDef definition("");
    mode = reflected_.AddVariable(std::move(BaseVariableDef::InitWithPairs(
        definition, kPropertyInt, "Mode", 0, "0", "combobox", nullptr, nullptr, quality, 0)));
    label = Add(kPropertyString, "Label", 0);
    items = Add(kPropertyArray + kPropertyInt, "Items", 0);
    children = Add(kObjects, "Children", 0);
    weight = Add(kPropertyFloat, "Weight", 3);
    transform = Add(kPropertyMatrix34, "Transform", 0);
  }
  const ReflectedClass* Class() const { return &reflected_; }

  int32_t count, scale, flag, mode, label, items, children, weight, transform;

 private:
  int32_t Add(int32_t type, const char* name, uint8_t precision) {
    return reflected_.AddVariable(
        BaseVariableDef(type, name, precision, "", "editbox", nullptr, nullptr, nullptr, 0));
  }
  ReflectedClass reflected_;
};

struct Created {
  uint32_t depth;
  std::string name;  // "(null)" for none
  std::string className;
  uint64_t referenceId;
  std::string referenceText;
};

// Makes PropertySets of class Widget (the loader keeps a reference to each)
// and records every creation; errors are recorded too.
class RecordingLoader final : public ContainerSerializeInputAdapter, public CParseErrorHandler {
 public:
  explicit RecordingLoader(const ReflectedClass* widget) : widget_(widget) {
    SetCreateCallback([this](uint32_t depth, const char* name, const char* className,
                             const ResourceName& reference) -> BaseContainer* {
      created.push_back(Created{depth, name != nullptr ? name : "(null)", className, reference.Id(),
                                reference.Name() != nullptr ? reference.Name() : ""});
      if (std::string(className) != "Widget") return nullptr;
      auto* const container = new PropertySet(widget_, name != nullptr ? name : "");
      container->AddRef();
      kept.push_back(container);
      return container;
    });
    SetErrorHandler(this);
  }
  ~RecordingLoader() override {
    for (BaseContainer* container : kept) container->Release();
  }
  void OnError(int kind, const char* file, int line, const char* message) override {
    errors.push_back(std::string(file) + "(" + std::to_string(line) + "): " + message);
  }
  const ReflectedClass* FindClass(const char* className) override {
    return std::string(className) == "Widget" ? widget_ : nullptr;
  }
  BaseContainer* CreateGroupItem(uint32_t depth, const char* name, const ReflectedClass* reflected,
                                 BaseContainer* base) override {
    groupItems.push_back(std::to_string(depth) + ":" + (name != nullptr ? name : "(null)"));
    if (reflected == nullptr) return nullptr;
    auto* const container = new PropertySet(reflected, name != nullptr ? name : "");
    container->AddRef();
    kept.push_back(container);
    return container;
  }

  PropertySet& Kept(size_t i) { return static_cast<PropertySet&>(*kept.at(i)); }

  std::vector<Created> created;
  std::vector<BaseContainer*> kept;
  std::vector<std::string> errors;
  std::vector<std::string> groupItems;

 private:
  const ReflectedClass* widget_;
};

class ContainerText : public ::testing::Test {
 protected:
  bool Parse(const std::string& text) {
    return BaseContainer::ParseText(loader_, std::string_view(text), "test.txt");
  }
  WidgetClass widget_;
  RecordingLoader loader_{widget_.Class()};
};

TEST_F(ContainerText, ADeclarationWithAReferenceFillsItsPropertiesInOrder) {
  ASSERT_TRUE(Parse("Widget w1 : \"{1A2B}ui/a.layout\" {\n  Count 3\n  Scale 0.5 0.25\n}\n"));
  ASSERT_EQ(loader_.created.size(), 1u);
  const Created& c = loader_.created[0];
  EXPECT_EQ(c.depth, 0u);
  EXPECT_EQ(c.name, "w1");
  EXPECT_EQ(c.className, "Widget");
  EXPECT_EQ(c.referenceId, 0x1A2Bu);
  EXPECT_EQ(c.referenceText, "ui/a.layout");
  PropertySet& w1 = loader_.Kept(0);
  EXPECT_EQ(w1.GetInt(widget_.count), 3);
  EXPECT_EQ(w1.GetVector2(widget_.scale), (PropertyVector2{0.5f, 0.25f}));
  ContainerIterator it;
  w1.First(it);
  EXPECT_EQ(it.index, widget_.count);
  EXPECT_TRUE(loader_.errors.empty());
}

TEST_F(ContainerText, ValueTokensFollowTheDeclaredKind) {
  ASSERT_TRUE(Parse("Widget { Count 3}\n Flag true Label \"say \\\"hi\\\" \\\\n\" Mode Medium "
                    "Weight Best Transform 1 2 3 4 5 6 7 8 9 10 11 12 }\nWidget { Mode 2 }"))
      << (loader_.errors.empty() ? "" : loader_.errors[0]);
  PropertySet& first = loader_.Kept(0);
  EXPECT_EQ(first.GetInt(widget_.count), 3) << "\"3}\" is one number token";
  EXPECT_TRUE(first.HasOwnProperty(widget_.flag));
  EXPECT_FALSE(first.GetBool(widget_.flag)) << "the identifier true is no Bool value";
  EXPECT_STREQ(first.GetString(widget_.label), "say \"hi\" \\\\n") << "other backslashes stay";
  EXPECT_EQ(first.GetInt(widget_.mode), 2);
  EXPECT_EQ(first.GetFloat(widget_.weight), 0.0f) << "a name that is no choice leaves it";
  EXPECT_EQ(first.GetMatrix34(widget_.transform),
            (PropertyMatrix34{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(loader_.Kept(1).GetInt(widget_.mode), 2);

  std::string text;
  const BaseVariableDef& mode = *widget_.Class()->Variable(widget_.mode);
  ASSERT_TRUE(PropertyValueToText(loader_.Kept(1).GetValuePtr(widget_.mode), mode, text, false));
  EXPECT_EQ(text, "Medium");
  text.clear();
  PropertyValueToText(loader_.Kept(1).GetValuePtr(widget_.mode), mode, text, true);
  EXPECT_EQ(text, "2");
}

TEST_F(ContainerText, ArraysAccumulateAndObjectArraysTakeTheirObjectsInOrder) {
  ASSERT_TRUE(Parse("Widget top {\n Items { 1 2 }\n Children {\n  Widget a { Count 1 }\n"
                    "  Widget b { Items { 7 } }\n }\n Items { 3 }\n}\n"));
  ASSERT_EQ(loader_.created.size(), 3u);
  EXPECT_EQ(loader_.created[1].depth, 2u) << "the array frame's index";
  EXPECT_EQ(loader_.created[2].depth, 2u);
  PropertySet& top = loader_.Kept(0);
  const PropertyArray* const items = top.GetIntArray(widget_.items);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->count, 3u);
  EXPECT_EQ(static_cast<const int32_t*>(items->elements)[2], 3);
  const PropertyArray* const children = top.GetObjectArray(widget_.children);
  ASSERT_NE(children, nullptr);
  ASSERT_EQ(children->count, 2u);
  const auto* const second =
      *static_cast<const Item* const*>(PropertyArrayElement(*children, kObjects, 1));
  EXPECT_EQ(second, loader_.kept[2]);
  EXPECT_EQ(second->RefCount(), 2) << "the array's and the loader's, not the reader's";
}

TEST_F(ContainerText, GroupsCreateTheirItemsThroughTheLoader) {
  ASSERT_TRUE(Parse("$grp Widget : \"base/ref\" { first { Count 1 } { Count 2 } }"));
  EXPECT_EQ(loader_.groupItems, (std::vector<std::string>{"1:first", "1:(null)"}));
  EXPECT_EQ(loader_.Kept(1).GetInt(widget_.count), 2);
}

TEST_F(ContainerText, UndeclaredAndUncreatedPartsAreSkipped) {
  ASSERT_TRUE(Parse("Widget { Unknown 1 2 3 Nested { a { b } } Count 5 }\n"
                    "Gadget g { Count 9 Deep { { } } }\nWidget { Count 6 }"));
  EXPECT_EQ(loader_.Kept(0).GetInt(widget_.count), 5);
  EXPECT_EQ(loader_.Kept(1).GetInt(widget_.count), 6);
  EXPECT_EQ(loader_.created.size(), 3u);
}

// Each of these stops the reader with one error, on the given line; what
// came before stays.
TEST_F(ContainerText, BadInputStopsWithOneErrorAndNeverStalls) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"Widget { Count 1 }\n$other Widget { }", "test.txt(2): unknown word $other"},
      {"Widget { Count 1 }\n}", "test.txt(2): a declaration expected"},
      {"Widget { Count 1 }\n{", "test.txt(2): a declaration expected"},
      {"Widget { Count 1 { } }", "test.txt(1): '{' where a property name is expected"},
      {"Widget { Count 1 \"x\" }", "test.txt(1): a property name expected"},
      {"Widget { Count 1 Items { 1 x } }", "test.txt(1): an element of another kind in the array Items"},
      {"Widget { Count 1 Items { 1 { } }", "test.txt(1): an element of another kind in the array Items"},
      {"Widget { Count 1 Label \"open", "test.txt(1): a string without its closing quote"},
      {"Widget { Count 1 }\nWidget x y }", "test.txt(2): '}' before the block's '{'"},
      {"Widget { Count 1 }\nWidget x y z", "test.txt(2): '{' expected"},
      {"Widget { Count 1 } \x01", "test.txt(1): a character that starts no token"},
      {"Widget { Count 1 Children { 5 } }", "test.txt(1): a declaration expected"},
      // A text cut inside a block or before one.
      {"Widget { Count 1 }\nWidget { Count 2", "test.txt(2): unexpected end of the text"},
      {"Widget { Count 1 }\nWidget", "test.txt(2): unexpected end of the text"},
  };
  for (const auto& c : cases) {
    RecordingLoader loader(widget_.Class());
    EXPECT_FALSE(BaseContainer::ParseText(loader, std::string_view(c.text), "test.txt")) << c.text;
    ASSERT_EQ(loader.errors.size(), 1u) << c.text;
    EXPECT_EQ(loader.errors[0], c.error) << c.text;
    ASSERT_FALSE(loader.kept.empty()) << c.text;
    EXPECT_EQ(loader.Kept(0).GetInt(widget_.count), 1) << c.text;
  }
}

TEST_F(ContainerText, NestingStopsAtThirtyOneBlocks) {
  std::string deep = "Widget { Unknown ";
  std::string closing = "}";
  for (int i = 0; i < 30; ++i) {
    deep += "{ ";
    closing += " }";
  }
  EXPECT_TRUE(Parse(deep + closing)) << "31 blocks below the root";
  EXPECT_FALSE(Parse(deep + "{ }" + closing));
  ASSERT_EQ(loader_.errors.size(), 1u);
  EXPECT_EQ(loader_.errors[0], "test.txt(1): blocks nested deeper than 31");
}

// Claims more bytes than a definition file may hold; a read would fail the
// test.
class OversizedStream final : public CInputStream {
 public:
  uint64_t Seek(uint64_t position) override { return position; }
  uint64_t Tell() const override { return 0; }
  void Close() override {}
  uint32_t Read(void*, uint64_t) override {
    ADD_FAILURE() << "an oversized file is not read";
    return 0;
  }
  uint64_t Remaining() const override { return kMaxContainerTextBytes + 1; }
  uint64_t Skip(uint64_t) override { return 0; }
};

TEST_F(ContainerText, AFileOverTheCapIsRefusedUnread) {
  OversizedStream stream;
  EXPECT_FALSE(BaseContainer::ParseText(loader_, stream, "huge.gproj"));
  ASSERT_EQ(loader_.errors.size(), 1u);
  EXPECT_EQ(loader_.errors[0], "huge.gproj(0): the file is larger than 64 MiB");
  const std::string text = "Widget { Count 4 }";
  CBufferInputStream small(text.data(), text.size());
  EXPECT_TRUE(BaseContainer::ParseText(loader_, small, "small.gproj"));
  EXPECT_EQ(loader_.Kept(0).GetInt(widget_.count), 4);
}

TEST(ContainerTextLoader, WithoutACallbackTheDefaultLoaderMakesNothingElse) {
  ContainerSerializeInputAdapter loader;
  EXPECT_EQ(loader.FindClass("Widget"), nullptr);
  EXPECT_EQ(loader.ResolveBase(ResourceName::FromName("x")), nullptr);
  EXPECT_EQ(loader.CreateGroupItem(0, "x", nullptr, nullptr), nullptr);
  EXPECT_TRUE(BaseContainer::ParseText(loader, std::string_view("// nothing but a comment\n")));
}

TEST(DecimalWriter, WritesAtMostPrecisionDigitsWithoutTrailingZeros) {
  const struct {
    double value;
    uint32_t precision;
    const char* text;
  } cases[] = {{1.0, 3, "1"},        {-0.5, 1, "-0.5"},    {0.06f, 1, "0.1"},
               {0.04f, 1, "0"},      {2.5, 5, "2.5"},      {3.0, 5, "3"},
               {0.123456f, 5, "0.12346"}, {2.7, 0, "2"},   {0.0, 2, "0"},
               {1e12, 2, "1000000000000"}, {-3e10, 0, "-30000000000"}};
  for (const auto& c : cases) {
    std::string out;
    AppendDecimal(out, c.value, c.precision);
    EXPECT_EQ(out, c.text) << c.value << " at " << c.precision;
  }
}

TEST(ValueTexts, EachKindHasItsFormOrNone) {
  ReflectedClass reflected("Kinds");
  const auto add = [&](int32_t type, const char* defaultText) {
    return reflected.AddVariable(
        BaseVariableDef(type, "", 2, defaultText, "", nullptr, nullptr, nullptr, 0));
  };
  const struct {
    int32_t type;
    const char* value;
    bool hasText;
    const char* text;
  } cases[] = {{kPropertyFloat, "-1.25", true, "-1.25"},
               {kPropertyVector3, "1 0.000001 -2", true, "1 0 -2"},
               {kPropertyColor, "0.5 0.25 0.125 1", true, "0.5 0.25 0.125 1"},
               {kPropertyInt, "-42", true, "-42"},
               {kPropertyBool, "true", true, "1"},
               {kPropertyString, "a b", true, "a b"},
               {kPropertyResourceName, "{00FF}x/y", true, "{FF}x/y"},
               {kPropertyMatrix34, "", false, ""},
               {kPropertyObject, "", false, ""},
               {kPropertyArray + kPropertyInt, "", false, ""}};
  for (const auto& c : cases) {
    const int32_t index = add(c.type, c.value);
    std::string out = c.hasText ? "" : "old";
    EXPECT_EQ(PropertyValueToText(reflected.Variable(index)->DefaultValue(),
                                  *reflected.Variable(index), out, false),
              c.hasText)
        << c.type;
    EXPECT_EQ(out, c.text) << c.type;
  }
  std::string plain;
  const ResourceName hashed = ResourceName::FromName("plain/name");
  const ResourceNameRef* const zero = ResourceNameRef::FromIdAndName(0, "zero/id");
  ResourceNameToText(zero, plain);
  zero->Release();
  EXPECT_EQ(plain, "zero/id");
}

}  // namespace
}  // namespace zrn
