// Layout files: reading into sources, the listener's errors, the limits on
// outside input, writing a tree back, and creating widgets from sources.

#include "widgets/layout_files.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/widgets/widget_test_support.h"
#include "tools/widget_writer/widget_writer.h"
#include "widgets/widget_class.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_types.h"
#include "widgets/widget_xml.h"

namespace zrn {
namespace {

// Keeps what both callbacks pass as owned strings, so a test can compare them once the read has
// returned and the text behind the pointers may be gone. Nothing is cleared between reads, so a
// test that reads several times with this listener has to empty `errors` itself before counting
// again.
class RecordingListener : public LayoutListener {
 public:
  void OnError(int32_t code, const char* text) override { errors.emplace_back(code, text); }
  void OnImageSet(const char* name) override { imageSets.emplace_back(name); }
  std::vector<std::pair<int32_t, std::string>> errors;
  std::vector<std::string> imageSets;
};

// Wraps widget elements in a complete document. The text goes in unescaped, so it must already be
// well-formed XML. The image set line is part of every layout made here, so a listener hears of
// "icons" as well.
std::string Layout(const std::string& widgets) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<layout>\n<imageset name=\"icons\"/>\n" +
         widgets + "</layout>\n";
}

// Walks one level: the first child, then its chain of siblings. Grandchildren do not appear, so a
// deeper level needs another call on the child that holds it.
std::vector<std::string> ChildNames(const WidgetSource& source) {
  std::vector<std::string> names;
  for (const WidgetSource* at = source.GetChildren(); at != nullptr; at = at->GetSibling()) {
    names.push_back(at->Name());
  }
  return names;
}

class LayoutFilesTest : public ::testing::Test {
 protected:
  IWidgetManager manager_{nullptr, 1280, 720};
  RecordingListener listener_;
  // Declared after the manager, so it is built later and destroyed earlier: it does not exist
  // while the manager is constructed or torn down.
  WidgetLogCapture log_;
};

// Compares trees by way of their text: the tree is written, read and written again, and both texts
// must match.
TEST_F(LayoutFilesTest, AWrittenLayoutReadsBackAsTheSameTree) {
  WidgetClass& frame = *manager_.FindClassByName("FrameWidget");
  WidgetSourcePtr root(new WidgetSource(frame, "menu"));
  root->SetFromText(widget_attributes::kSize, "0.5 0.25");
  root->SetFromText(widget_attributes::kColor, "1 0 0 0.5");
  root->SetFromText(widget_attributes::kHAlign, "center");
  WidgetSourcePtr child(new WidgetSource(frame, "button"));
  child->SetFromText(widget_attributes::kPriority, "3");
  // The pointer is given up here, so the child gets its properties beforehand.
  root->AppendChild(std::move(child));
  std::string written;
  // Image set names are no part of the widget tree. They go in as a separate list and come back
  // through the listener, which is why the second save has to be given the same list.
  ASSERT_TRUE(manager_.SaveLayout(written, *root, {"icons"}));
  const WidgetSourcePtr read = manager_.ReadLayout(written, &listener_);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(listener_.imageSets, (std::vector<std::string>{"icons"}));
  EXPECT_TRUE(listener_.errors.empty());
  EXPECT_EQ(ChildNames(*read), (std::vector<std::string>{"button"}));
  std::string again;
  ASSERT_TRUE(manager_.SaveLayout(again, *read, {"icons"}));
  EXPECT_EQ(again, written);
  // Equal texts alone would also result if both writes left a property out, so this looks for one
  // in the text itself, by its name and its value as a word.
  EXPECT_NE(written.find("<property name=\"halign\" value=\"center\""), std::string::npos);
}

// The layout names userID before visible, against the expected order, so a writer that simply kept
// the order of its input would fail here.
TEST_F(LayoutFilesTest, PropertiesAreWrittenInDefinitionOrder) {
  const WidgetSourcePtr read = manager_.ReadLayout(
      Layout("<widget class=\"FrameWidget\" name=\"a\">"
             "<property name=\"userID\" value=\"4\"/><property name=\"visible\" value=\"0\"/>"
             "</widget>"),
      nullptr);
  ASSERT_NE(read, nullptr);
  std::string written;
  ASSERT_TRUE(manager_.SaveLayout(written, *read, {}));
  EXPECT_LT(written.find("visible"), written.find("userID"));
}

TEST_F(LayoutFilesTest, AnUnknownClassDropsItsSubtreeAndItsSiblingsLoad) {
  const WidgetSourcePtr read = manager_.ReadLayout(
      Layout("<widget class=\"FrameWidget\" name=\"root\">"
             "<widget class=\"NoSuchWidget\" name=\"gone\"><widget class=\"FrameWidget\" "
             "name=\"inner\"/></widget>"
             "<widget class=\"FrameWidget\" name=\"kept\"/></widget>"
             "<widget class=\"FrameWidget\" name=\"second\"/>"),
      &listener_);
  ASSERT_NE(read, nullptr);
  // Two widgets stand at the top level, and the first becomes the tree; "second" yields neither a
  // node in it nor an error.
  EXPECT_EQ(read->Name(), "root");
  EXPECT_EQ(ChildNames(*read), (std::vector<std::string>{"kept"}));
  // One error for the whole dropped subtree: "inner" has a known class but goes with its parent
  // and is not reported.
  EXPECT_EQ(listener_.errors, (std::vector<std::pair<int32_t, std::string>>{{1, "NoSuchWidget"}}));
  // Unlike an unknown property, an unknown class is also logged. The count is asserted first
  // because the lines below index into the list.
  ASSERT_EQ(log_.Lines().size(), 1u);
  EXPECT_EQ(log_.Lines()[0].text, "WidgetManager::LoadLayout cannot create class 'NoSuchWidget'");
  EXPECT_EQ(log_.Lines()[0].level, 4u);
  EXPECT_EQ(log_.Lines()[0].channel, 64u);
}

TEST_F(LayoutFilesTest, AnUnknownRootClassGivesNoTree) {
  // With no parent left to hold anything, the result is null and not an empty tree.
  EXPECT_EQ(manager_.ReadLayout(Layout("<widget class=\"Nope\" name=\"r\"/>"), &listener_),
            nullptr);
  EXPECT_EQ(listener_.errors.size(), 1u);
}

TEST_F(LayoutFilesTest, AnUnknownPropertyIsReportedOnlyToTheListener) {
  const WidgetSourcePtr read = manager_.ReadLayout(
      Layout("<widget class=\"FrameWidget\" name=\"r\"><property name=\"shiny\" value=\"1\"/>"
             "<property name=\"userID\" value=\"9\"/></widget>"),
      &listener_);
  ASSERT_NE(read, nullptr);
  // Code 2 marks a property where code 1 marks a class. The bad property costs just itself:
  // userID, which follows it, is still read as 9.
  EXPECT_EQ(listener_.errors, (std::vector<std::pair<int32_t, std::string>>{{2, "shiny"}}));
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_EQ(read->GetInt(widget_attributes::kUserID), 9);
}

// Opens all elements before closing them, so each one contains the next and the depth equals
// `levels`: Nested(2) gives two opening tags followed by two closing ones.
std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "<widget class=\"FrameWidget\" name=\"n\">";
  for (int i = 0; i < levels; ++i) text += "</widget>";
  return text;
}

// Depth and widget count cost the whole tree when exceeded, while an overlong value costs no more
// than its own property.
TEST_F(LayoutFilesTest, LimitsStopTheReadWithAnErrorAndNoTree) {
  EXPECT_NE(manager_.ReadLayout(Layout(Nested(64)), &listener_), nullptr);
  EXPECT_TRUE(listener_.errors.empty());
  // 64 nested widgets are accepted and 65 are not, so the pair pins the limit from both sides.
  EXPECT_EQ(manager_.ReadLayout(Layout(Nested(65)), &listener_), nullptr);
  ASSERT_EQ(listener_.errors.size(), 1u);
  EXPECT_EQ(listener_.errors[0].first, LayoutListener::kOverLimit);

  std::string wide = "<widget class=\"FrameWidget\" name=\"r\">";
  // The root counts too, so kLayoutMaxWidgets children make one widget more than allowed. They are
  // all siblings, two levels deep, which keeps the depth limit out of this case.
  for (int i = 0; i < kLayoutMaxWidgets; ++i) wide += "<widget class=\"FrameWidget\"/>";
  wide += "</widget>";
  // Drops the error of the previous read, which would otherwise be counted again below.
  listener_.errors.clear();
  EXPECT_EQ(manager_.ReadLayout(Layout(wide), &listener_), nullptr);
  EXPECT_EQ(listener_.errors.size(), 1u);

  // One character over the longest accepted value.
  const std::string longValue(kWidgetMaxAttributeText + 1, 'x');
  listener_.errors.clear();
  const WidgetSourcePtr read = manager_.ReadLayout(
      Layout("<widget class=\"FrameWidget\" name=\"r\"><property name=\"scriptclass\" value=\"" +
             longValue + "\"/></widget>"),
      &listener_);
  ASSERT_NE(read, nullptr);
  // The property is left out entirely, not cut to the permitted length.
  EXPECT_FALSE(read->HasProperty(widget_attributes::kScriptClass));
  EXPECT_EQ(listener_.errors.size(), 1u);
}

TEST_F(LayoutFilesTest, AMissingFileIsReportedOnTheScriptChannel) {
  // There is no listener here, so the log is the one place where the failure can be seen.
  EXPECT_EQ(manager_.LoadLayoutFile("/nonexistent/dir/menu.layout", nullptr), nullptr);
  ASSERT_EQ(log_.Lines().size(), 1u);
  EXPECT_EQ(log_.Lines()[0].text, "Cannot open layout '/nonexistent/dir/menu.layout'");
  EXPECT_EQ(log_.Lines()[0].channel, 256u);
}

TEST_F(LayoutFilesTest, CreatingWidgetsAppliesPropertiesAndTheirFallbacks) {
  const WidgetSourcePtr read =
      manager_.ReadLayout(Layout("<widget class=\"FrameWidget\" name=\"root\">"
                                 "<property name=\"color\" value=\"1 0 0 0.5\"/>"
                                 "<property name=\"visible\" value=\"true\"/>"
                                 "<property name=\"hexactpos\" value=\"1\"/>"
                                 "<property name=\"fixaspect\" value=\"outside\"/>"
                                 "<property name=\"rotation\" value=\"0 0 45\"/>"
                                 "<widget class=\"FrameWidget\" name=\"child\">"
                                 "<property name=\"visible\" value=\"false\"/>"
                                 "<property name=\"size\" value=\"0.5 0.5\"/></widget></widget>"),
                          nullptr);
  ASSERT_NE(read, nullptr);
  Widget* const root = manager_.CreateWidgets(*read, nullptr);
  ASSERT_NE(root, nullptr);
  // The layout gives red, green, blue, alpha as fractions, and the widget packs them with alpha in
  // the top byte: 0.5 * 255 = 127.5 rounds to 0x80, and red 1 becomes 0xFF.
  EXPECT_EQ(root->GetColor(), 0x80FF0000u);
  // The mask leaves other flags out of the comparison. CLIPCHILDREN and TRANSFORMED are not
  // spelled out as properties in the layout, yet the created widget must carry them.
  EXPECT_EQ(root->GetFlags() & (VISIBLE | CLIPCHILDREN | HEXACTPOS | TRANSFORMED),
            VISIBLE | CLIPCHILDREN | HEXACTPOS | TRANSFORMED);
  // The aspect mode is a small number stored inside the flags, so it is masked and shifted down
  // before comparing; "outside" is stored as 3.
  EXPECT_EQ((root->GetFlags() & kAspectMask) >> kAspectShift, 3u);
  // The root has no size property and falls back to 1 by 1, while the child below keeps the 0.5 by
  // 0.5 it was given.
  EXPECT_EQ(root->GetSize(), (std::array<float, 2>{1.0f, 1.0f}));
  Widget* const child = root->FindWidget("child");
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->IsVisible());
  EXPECT_EQ(child->GetSize(), (std::array<float, 2>{0.5f, 0.5f}));
}

TEST_F(LayoutFilesTest, TheWorkspaceAddsALayoutsRootUnderItself) {
  Widget* const workspace = manager_.CreateWorkspace();
  ASSERT_NE(workspace, nullptr);
  EXPECT_EQ(static_cast<WorkspaceWidget*>(workspace)->CreateWidgets("/nonexistent.layout", nullptr),
            nullptr);
  // The failure is logged twice, and the workspace's own message comes second.
  ASSERT_EQ(log_.Lines().size(), 2u);
  EXPECT_EQ(log_.Lines()[1].text, "Cannot load layout '/nonexistent.layout'");
}

TEST_F(LayoutFilesTest, ALayoutOfTheWriterReadsBackAsTheTreeItDescribes) {
  // Two blanks of indentation make one level, so the nesting of the widgets follows from the
  // blanks alone.
  const char* const description =
      "layout\n"
      "  imageset icons\n"
      "  widget FrameWidget menu\n"
      "    property visible 0\n"
      "    property color 1 0.5 0.25 1\n"
      "    property size 0.5 0.25\n"
      "    property halign right\n"
      "    widget FrameWidget title\n"
      "      property userID 12\n"
      "    widget FrameWidget body\n"
      "      widget FrameWidget inner\n";
  std::string written;
  std::string error;
  ASSERT_TRUE(widget_writer::Write(description, written, error)) << error;
  const WidgetSourcePtr read = manager_.ReadLayout(written, &listener_);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(listener_.errors.empty());
  EXPECT_EQ(listener_.imageSets, (std::vector<std::string>{"icons"}));
  EXPECT_EQ(read->Name(), "menu");
  EXPECT_EQ(ChildNames(*read), (std::vector<std::string>{"title", "body"}));
  // The second child is "body"; "inner" sits below it and so is missing from the list of the
  // root's children.
  EXPECT_EQ(ChildNames(*read->GetChildren()->GetSibling()), (std::vector<std::string>{"inner"}));
  EXPECT_EQ(read->GetChildren()->GetInt(widget_attributes::kUserID), 12);
  // The word "right" is held as a number once read.
  EXPECT_EQ(read->GetInt(widget_attributes::kHAlign), 1);
  // The properties were described in definition order, so the manager's own
  // writer gives the same text back.
  std::string saved;
  ASSERT_TRUE(manager_.SaveLayout(saved, *read, {"icons"}));
  EXPECT_EQ(saved, written);
}

}  // namespace
}  // namespace zrn
