// The engine native registration as a whole: the order of its steps, what
// is reported when the scripts lack a native, what is skipped silently, and
// that the sample declarations leave nothing unbound.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/system/log_print.h"
#include "tests/src/script/engine/engine_natives_fixture.h"

namespace zrn {
namespace {

// The names reported missing, in the order of the reports.
std::vector<std::string> MissingNames(const std::vector<std::string>& errors) {
  static const std::string kPrefix = "Linking non-existing fuction '";
  std::vector<std::string> names;
  for (const std::string& line : errors) {
    const size_t at = line.find(kPrefix);
    if (at == std::string::npos) continue;
    const size_t start = at + kPrefix.size();
    names.push_back(line.substr(start, line.find('\'', start) - start));
  }
  return names;
}

struct CapturedLog : test::HostFixture {
  using test::HostFixture::ScriptLines;
};

size_t gReportsBeforePhysics = 0;
void MarkPhysicsStep(QuillonScriptContext&) {
  gReportsBeforePhysics = MissingNames(CapturedLog::ScriptLines(kLogError)).size();
}

class EngineNativesRegistrationTest : public test::EngineNativesFixture {
 protected:
  ~EngineNativesRegistrationTest() override {
    SetNativeRegistration(NativeRegistration::kPhysics, nullptr);
  }
};

TEST_F(EngineNativesRegistrationTest, GlobalsAreReportedInStepOrderAndEmptyGroupsAreSkipped) {
  gReportsBeforePhysics = 0;
  SetNativeRegistration(NativeRegistration::kPhysics, &MarkPhysicsStep);
  // Widget and WorkspaceWidget declared without methods; Math3D declared
  // empty; no other group's class is declared.
  Write("scripts/bare.c",
        "class Widget : Managed\n{\n};\nclass WorkspaceWidget : Widget\n{\n};\n"
        "class Math3D\n{\n};\nint g_Unused;\n");
  ClearLogs();
  ASSERT_TRUE(CompileRoot({"scripts"}));
  const std::vector<std::string> missing = MissingNames(ScriptLines(kLogError));

  const std::vector<std::string> globals = {
      "Print", "Vector", "SetCursorWidget", "LoadWidgetImageSet", "LoadWidgetStyles",
      "SetWidgetWorld", "SetActiveWindow", "SetFocus", "GetFocus", "SetModal",
      "GetWidgetUnderCursor", "GetScreenSize", "GetMousePos",
      // step 4 belongs to the world natives; then debugging and input,
      "DumpStack", "DPrint", "Error2", "vtoa", "TickCount", "KeyState", "ClearKey", "GetMouseState",
      // text parsing and files,
      "BeginParse", "ParseLine", "EndParse", "FileExist", "OpenFile", "ReadFile", "CloseFile",
      "FPrint", "FGets", "FindFile", "MakeDirectory", "DeleteFile", "CopyFile", "FindNextFile",
      "CloseFindFile", "FPrintln",
      // and the cursor globals of step 8.
      "ShowCursorWidget", "ReportMouse"};
  // The engine's own order among what was reported (other layers' globals
  // may come between).
  std::vector<std::string> ours;
  for (const std::string& name : missing)
    if (std::find(globals.begin(), globals.end(), name) != globals.end()) ours.push_back(name);
  EXPECT_EQ(ours, globals);

  // Step 9 runs after every global and before the methods of step 10.
  const auto reportMouse = std::find(missing.begin(), missing.end(), "ReportMouse");
  ASSERT_NE(reportMouse, missing.end());
  EXPECT_GT(gReportsBeforePhysics, static_cast<size_t>(reportMouse - missing.begin()));
  const auto firstMath = std::find(missing.begin(), missing.end(), "IntersectRaySphere");
  ASSERT_NE(firstMath, missing.end()) << "an empty Math3D reports each method";
  EXPECT_GE(static_cast<size_t>(firstMath - missing.begin()), gReportsBeforePhysics);
  EXPECT_NE(std::find(missing.begin(), missing.end(), "QuatToAngles"), missing.end());

  // Widget methods are made when missing; "CreateWidget" never is.
  EXPECT_EQ(std::find(missing.begin(), missing.end(), "GetName"), missing.end());
  EXPECT_NE(std::find(missing.begin(), missing.end(), "CreateWidget"), missing.end());
  EXPECT_EQ(std::find(missing.begin(), missing.end(), "CreateWidgets"), missing.end());
  // Classes the scripts do not declare are skipped silently.
  for (const char* method : {"SetRefresh", "Normalize", "InputText", "GetCurrent", "Play"})
    EXPECT_EQ(std::find(missing.begin(), missing.end(), method), missing.end()) << method;
}

TEST_F(EngineNativesRegistrationTest, TheSampleDeclarationsLeaveNothingUnbound) {
  // Widget, WorkspaceWidget (with "CreateWidget"), the listboxes and the
  // world view come with the sample.
  Write("scripts/widgets.c",
        "class TextWidget : Widget\n{\n};\nclass RichTextWidget : TextWidget\n{\n};\n"
        "class ImageWidget : Widget\n{\n};\nclass UIWidget : Widget\n{\n};\n"
        "class XComboBoxWidget : UIWidget\n"
        "{\n};\nclass SliderWidget : UIWidget\n{\n};\nclass SimpleProgressBarWidget : UIWidget\n"
        "{\n};\nclass EditBoxWidget : UIWidget\n{\n};\nclass MultilineEditBoxWidget : "
        "UIWidget\n{\n};\nclass CheckBoxWidget : UIWidget\n{\n};\nclass ButtonWidget : "
        "UIWidget\n{\n};\nclass VideoWidget : Widget\n{\n};\n");
  ClearLogs();
  ASSERT_TRUE(CompileCorpus("engine_math.c")) << ScriptErrors();
  const std::vector<std::string> missing = MissingNames(ScriptLines(kLogError));
  const std::vector<std::string> engineNames = {
      "Print",        "FPrintln",  "GetMouseState", "ReportMouse", "Normalize", "ToString",
      "QuatToAngles", "InputText", "CreateWidget",  "SetRefresh",  "GetLine"};
  for (const std::string& name : engineNames)
    EXPECT_EQ(std::find(missing.begin(), missing.end(), name), missing.end()) << name;
  EXPECT_EQ(ScriptErrors().find("does not match"), std::string::npos);

  // Every widget class method of the toolkit groups was made and bound.
  const std::pair<const char*, std::vector<const char*>> groups[] = {
      {"Widget", {"GetName", "SetFlags", "SetTransform", "FindAnyWidgetById", "Destroy"}},
      {"TextListboxWidget", {"AddItem", "GetItemData", "SetItemColor", "SelectRow"}},
      {"MultilineEditBoxWidget", {"GetText", "SetLine", "GetCarriagePos"}},
      {"VideoWidget", {"Play", "LoadVideo"}},
      {"ButtonWidget", {"SetState", "SetTextProportion"}},
  };
  for (const auto& [className, methods] : groups) {
    Class* const cls = context_->FindClass(className, false);
    ASSERT_NE(cls, nullptr) << className;
    for (const char* method : methods) {
      const int32_t index = cls->FindFunctionIndex(method);
      ASSERT_GE(index, 0) << className << "." << method;
      EXPECT_NE(cls->Functions()[static_cast<size_t>(index)]->code, nullptr)
          << className << "." << method;
    }
  }
}

}  // namespace
}  // namespace zrn
