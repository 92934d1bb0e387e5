// Widget styles: the styled class's "style" attribute and name lists, and
// reading a styles file with its logged problems.

#include "widgets/widget_styles.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/widgets/widget_test_support.h"
#include "widgets/image_sets.h"
#include "widgets/widget_manager.h"

namespace zrn {
namespace {

// Loads small styles files into a manager that knows one probe class, then checks the resulting
// styles and the exact log texts. SetUp registers the class, loads an image set with the images l
// and m, and empties the log, so later lines come from the test's own calls. LoadStyles then
// matches the file's state, item and image names against what the class declared and the set
// holds. Each kept style also becomes a choice of the class's "style" property.
class ProbeWidgetClass : public WidgetClassT<ProbeWidgetClass, StyledWidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "ProbeWidgetClass";
  ProbeWidgetClass() {
    // The repeated "normal" must not use up or change a number: normal stays 0 and hover is 1. A
    // null ends each list.
    static const char* const kStates[] = {"normal", "hover", "normal", nullptr};
    static const char* const kItems[] = {"left", "middle", nullptr};
    DeclareStates(kStates);
    DeclareItems(kItems);
  }
};
const TypeInfo ProbeWidgetClass::kTypeInfo{"ProbeWidgetClass"};

class WidgetStylesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration has to come before LoadStyles, which finds this class from the file's shorter
    // name "ProbeWidget".
    manager_.RegisterClass(&probe_);
    const std::string set = WriteWidgetTestFile(
        "styles.imageset",
        "<S Name=\"skin\" Imagefile=\"a\"><Image Name=\"l\" XPos=\"0\" YPos=\"0\" Width=\"1\" "
        "Height=\"1\"/><Image Name=\"m\" XPos=\"0\" YPos=\"0\" Width=\"1\" Height=\"1\"/></S>");
    ASSERT_TRUE(manager_.LoadImageSet(set.c_str(), false));
    log_.Lines().clear();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const CapturedLine& line : log_.Lines()) texts.push_back(line.text);
    return texts;
  }

  // Members are destroyed in reverse order, so the class outlives the manager that was given its
  // address.
  ProbeWidgetClass probe_;
  IWidgetManager manager_{nullptr, 1280, 720};
  WidgetLogCapture log_;
};

TEST_F(WidgetStylesTest, StatesKeepTheirFirstNumberAndStyleIsTheAttributeAfterTheCommonOnes) {
  EXPECT_EQ(probe_.FindState("normal"), 0);
  EXPECT_EQ(probe_.FindState("hover"), 1);
  EXPECT_EQ(probe_.FindVariable("style"), widget_attributes::kStyle);
  int32_t value = 0;
  // With no styles loaded, "Default" is a choice and stands for -1; value starts at 0 to show that
  // it is written.
  EXPECT_TRUE(probe_.FindProperty("style")->FindChoice("Default", value));
  EXPECT_EQ(value, -1);
}

// Of the four Style elements two survive. "broken" is dropped whole although its hover state came
// first, and the nameless one is dropped too, so "third" gets index 1.
TEST_F(WidgetStylesTest, ANamelessStateRejectsItsStyleAndOtherProblemsAreSkipped) {
  const std::string path = WriteWidgetTestFile(
      "probe.styles",
      "<Styles><Widget Name=\"ProbeWidget\">"
      "<Style Name=\"first\" ImageSet=\"skin\" Font=\"gui\">"
      "<State Name=\"normal\"><Item Name=\"left\" Image=\"l\"/><Item Name=\"middle\"/>"
      "<Item Name=\"middle\" Image=\"\"/><Item Name=\"nope\" Image=\"l\"/>"
      "<Item Name=\"left\" Image=\"zz\"/></State>"
      "<State Name=\"normal\"><Item Name=\"middle\" Image=\"m\"/></State>"
      "<State Name=\"pressed\"/></Style>"
      "<Style Name=\"broken\"><State Name=\"hover\"/><State/></Style>"
      "<Style/>"
      "<Style Name=\"third\" ImageSet=\"missing\"><State Name=\"hover\">"
      "<Item Name=\"left\" Image=\"l\"/></State></Style>"
      "</Widget><Widget Name=\"NoSuchWidget\"/></Styles>");
  manager_.LoadStyles(path.c_str());
  ASSERT_EQ(probe_.StyleCount(), 2u);
  const WidgetStyle* const first = probe_.GetStyle(0);
  EXPECT_EQ(first->Name(), "first");
  EXPECT_EQ(first->GetFontName(), "gui");
  // Image l is number 1. The later reference to the unknown "zz" is logged and leaves this entry
  // as it was.
  EXPECT_EQ(first->GetItemImage(0, 0), 1);
  EXPECT_EQ(first->GetItemImage(0, 1), 2);  // the duplicate state's item
  EXPECT_EQ(probe_.GetStyle(1)->Name(), "third");
  // A wrong image set costs the style only its images. Its item "l" adds no log line of its own.
  EXPECT_EQ(probe_.GetStyle(1)->GetImageSet(), nullptr);
  EXPECT_EQ(probe_.FindStyle("third"), probe_.GetStyle(1));
  int32_t value = -1;
  EXPECT_TRUE(probe_.FindProperty("style")->FindChoice("third", value));
  EXPECT_EQ(value, 1);
  // Once the class has styles, "Default" is no longer a choice.
  EXPECT_FALSE(probe_.FindProperty("style")->FindChoice("Default", value));
  // Order, count and spelling must match exactly. The items with a missing or empty Image are
  // absent here because they are accepted silently.
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{
                "Widget style 'first' for class 'ProbeWidget' using unknown item 'nope'",
                "Widget style 'first' for class 'ProbeWidget' has Item 'left' referencing unknown "
                "Image 'zz'",
                "Widget style 'first' for class 'ProbeWidget' has duplicite State 'normal'",
                "Widget style 'first' for class 'ProbeWidget' has unknown State 'pressed'",
                "Widget style 'broken' for class 'ProbeWidget' has no State/Name attribute",
                "Widget style for class 'ProbeWidget' has no 'Name' attribute",
                "Widget style 'third' for class 'ProbeWidget' is referencing wrong ImageSet "
                "'missing'",
                "Can't load style for unknown class NoSuchWidget"}));
}

TEST_F(WidgetStylesTest, LoadingAgainReplacesTheStyles) {
  const std::string path = WriteWidgetTestFile(
      "twice.styles",
      "<S><Widget Name=\"ProbeWidget\"><Style Name=\"a\"/><Style Name=\"b\"/></Widget></S>");
  manager_.LoadStyles(path.c_str());
  // The same name gives the same path, and opening the stream for output truncates the first
  // content. Appending styles would give a count of 3 instead of 1.
  WriteWidgetTestFile("twice.styles",
                      "<S><Widget Name=\"ProbeWidget\"><Style Name=\"c\"/></Widget></S>");
  manager_.LoadStyles(path.c_str());
  ASSERT_EQ(probe_.StyleCount(), 1u);
  EXPECT_EQ(probe_.GetStyle(0)->Name(), "c");
}

TEST_F(WidgetStylesTest, AnUnreadableFileIsReported) {
  // The markup breaks off inside a tag, so the file exists but cannot be parsed.
  const std::string path = WriteWidgetTestFile("broken.styles", "<S><Widget");
  manager_.LoadStyles(path.c_str());
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Can't load widget styles " + path}));
}

}  // namespace
}  // namespace zrn
