#pragma once
// A client-mode UI manager for the menu tests: a real widget manager that
// draws through the recording back end, a host that records what the
// manager asks of the game (menus made, calls queued, cursor reads and
// draws, events broadcast) and plays scripted input, and layouts served
// by path: the sample's own from data/sample, the tests' from text, both
// written by the project's layout writer.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "input/input.h"
#include "tests/support/source_tree.h"
#include "tests/widgets/widget_font_support.h"
#include "tools/widget_writer/widget_writer.h"
#include "ui/menus/ui_manager.h"
#include "widgets/widget_manager.h"

namespace menus_test {

// Action values and the actions that went down this frame, by index.
class ScriptedInput final : public ActionQueries {
 public:
  float GetAction(int32_t action, bool, bool) override {
    const auto found = values.find(action);
    return found != values.end() ? found->second : 0.0f;
  }
  bool GetActionDown(int32_t action, bool, bool) override { return down.count(action) != 0; }
  bool GetActionUp(int32_t, bool, bool) override { return false; }
  float GetAxis(int32_t, int32_t, int32_t, bool, bool) override { return 0.0f; }

  std::map<int32_t, float> values;
  std::set<int32_t> down;
};

class RecordingCursorTexture final : public UICursorTexture {
 public:
  explicit RecordingCursorTexture(std::string file) : path(std::move(file)) {}
  std::string path;
};

class RecordingHost final : public UIManagerHost {
 public:
  UIMenuPanel* CreateScriptedMenu(int32_t id) override {
    menusAsked.push_back(id);
    return makeMenu ? makeMenu(id) : nullptr;
  }
  zrn::CallQueue* Calls() override { return &calls; }
  zrn::Widget* Workspace() override { return workspace; }
  ActionQueries* Input() override { return &input; }
  bool IsGameClient() const override { return gameClient; }
  std::optional<UICursorLook> ReadCursor(const std::string& name) override {
    cursorReads.push_back(name);
    const auto found = cursors.find(name);
    if (found == cursors.end()) return std::nullopt;
    return found->second;
  }
  bool CanDrawCursor() override { return canDrawCursor; }
  void DrawCursor(const UICursorLook& cursor, float, float) override {
    const auto* const texture = dynamic_cast<const RecordingCursorTexture*>(cursor.texture.get());
    cursorDraws.push_back(texture != nullptr ? texture->path : "");
  }
  bool Broadcast(const zrn::Event& event) override {
    broadcasts.emplace_back(event.GetClassName());
    return true;
  }

  std::function<UIMenuPanel*(int32_t)> makeMenu;
  std::vector<int32_t> menusAsked;
  zrn::CallQueue calls;
  zrn::Widget* workspace = nullptr;
  ScriptedInput input;
  bool gameClient = true;
  bool canDrawCursor = true;
  std::map<std::string, UICursorLook> cursors;
  std::vector<std::string> cursorReads;
  std::vector<std::string> cursorDraws;
  std::vector<std::string> broadcasts;
};

// The layouts the loader serves, by path; written once per test.
inline std::map<std::string, std::string>& ServedLayouts() {
  static std::map<std::string, std::string> layouts;
  return layouts;
}
inline zrn::IWidgetManager*& ServingManager() {
  static zrn::IWidgetManager* manager = nullptr;
  return manager;
}
inline zrn::WidgetSourcePtr ServeLayout(const char* file, zrn::LayoutListener* listener) {
  const auto found = ServedLayouts().find(file != nullptr ? file : "");
  if (found == ServedLayouts().end() || ServingManager() == nullptr) return nullptr;
  return ServingManager()->ReadLayout(found->second, listener);
}

class MenuTest : public zrn::FontTestBase {
 protected:
  MenuTest() {
    ServedLayouts().clear();
    ServingManager() = &manager_;
    manager_.SetLayoutLoader(&ServeLayout);
    host_.workspace = manager_.CreateWorkspace();
    ServeSample("gui/layouts/dialog_box.layout");
    ServeSample("gui/layouts/dialog_input_text.layout");
    ui_ = std::make_unique<UIManager>(manager_, host_);
    SetUIManager(ui_.get());
  }
  ~MenuTest() override {
    ui_.reset();
    SetUIManager(nullptr);
    ServingManager() = nullptr;
  }

  // The sample's layout of that path, from its description in data/sample.
  void ServeSample(const std::string& path) {
    const std::string stem = path.substr(0, path.size() - std::string(".layout").size());
    Serve(path, vorn::test::ReadSourceFile("data/sample/" + stem + ".txt"));
  }
  void Serve(const std::string& path, const std::string& description) {
    std::string xml;
    std::string error;
    ASSERT_TRUE(widget_writer::Write(description, xml, error)) << path << ": " << error;
    ServedLayouts()[path] = xml;
  }
  zrn::Widget* Workspace() const { return host_.workspace; }

  RecordingHost host_;
  std::unique_ptr<UIManager> ui_;
};

// A plain panel with a small layout of its own, "panel NAME", holding a
// button; it writes what happens to it into a shared log.
class LoggingPanel : public UIMenuPanel {
 public:
  static constexpr const char* kLayout = "tests/logging_panel.layout";
  static constexpr const char* kDescription =
      "layout\n  widget FrameWidget PanelRoot\n    property size 0.5 0.5\n"
      "    widget ButtonWidget Confirm\n      property userID 1\n"
      "    widget ButtonWidget Back\n      property userID 2\n";

  LoggingPanel(std::string name, std::vector<std::string>& log, UIMenuPanel* parent = nullptr)
      : UIMenuPanel(parent), name_(std::move(name)), log_(log) {}
  ~LoggingPanel() override {
    log_.push_back("delete " + name_);
    Cleanup();
  }
  bool Init() override {
    if (GetLayoutRoot() != nullptr) return true;
    zrn::Widget* const root = GetUIManager()->LoadLayout(kLayout);
    if (root == nullptr) return false;
    SetLayoutRoot(root);
    root->Show(false);
    return true;
  }
  bool CloseNow() override {
    log_.push_back("close " + name_);
    return UIMenuPanel::CloseNow();
  }
  bool CanClose() const override { return canClose; }

  bool canClose = true;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

}  // namespace menus_test
