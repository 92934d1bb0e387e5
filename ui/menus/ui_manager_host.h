#pragma once
// What the UI manager asks of the game around it: the game's script menu
// maker, call queue and workspace, the player's input and mouse, the
// cursor configuration and drawing, engine events and the network
// client's login queue.
//
// The base answers as a process without any of them: no menu, no queue,
// no input, no cursor. The game client installs the real one; tests
// record.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "src/base_world/call_queue.h"

class ActionQueries;
class UIMenuPanel;

namespace zrn {
class Event;
class Widget;
}  // namespace zrn

// The mouse as the engine's input device reads it.
struct UIMouseState {
  int32_t x = 0;
  int32_t y = 0;
  // Negative is pressed, as the widget manager takes it.
  std::array<int32_t, 3> buttons{};
  int32_t wheel = 0;
};

// A cursor texture the drawing layer knows; opaque to the manager.
class UICursorTexture {
 public:
  virtual ~UICursorTexture() = default;
};

// One class of CfgWrapperUI >> "Cursors".
struct UICursorLook {
  std::shared_ptr<UICursorTexture> texture;
  float hotspotX = 0.0f;
  float hotspotY = 0.0f;
  uint32_t color = 0;
  int32_t shadow = 0;
};

class UIManagerHost {
 public:
  virtual ~UIManagerHost() = default;

  // The game script's "CreateScriptedMenu" with the id; null for none.
  virtual UIMenuPanel* CreateScriptedMenu(int32_t id) { return nullptr; }
  // The game's call queue; null without a game.
  virtual zrn::CallQueue* Calls() { return nullptr; }
  // The widget the shown menu roots are placed under; null for none.
  virtual zrn::Widget* Workspace() { return nullptr; }
  // The player's action queries; null without input.
  virtual ActionQueries* Input() { return nullptr; }
  // The mouse position and buttons; none when the device has no position.
  virtual std::optional<UIMouseState> Mouse() { return std::nullopt; }

  // The process runs as a game client (never the dedicated server).
  virtual bool IsGameClient() const { return false; }
  // CfgWrapperUI >> "Cursors" >> name with its texture loaded; none when
  // the class is missing.
  virtual std::optional<UICursorLook> ReadCursor(const std::string& name) { return std::nullopt; }
  // Whether the drawing layer can draw a cursor, and the drawing.
  virtual bool CanDrawCursor() { return false; }
  virtual void DrawCursor(const UICursorLook& cursor, float x, float y) {}

  // Hands the event to every engine event handler; false without an engine.
  virtual bool Broadcast(const zrn::Event& event) { return false; }
  // The network client's login-queue position; -1 without a client.
  virtual int32_t LoginQueuePosition() { return -1; }
};

class ParamFile;

// CfgWrapperUI >> "Cursors" >> name of the configuration: "texture" loaded
// through the texture bank, the hot spot, the colour and the shadow ("width"
// and "height" are read and not used); none when the class is missing, which
// the configuration layer reports.
std::optional<UICursorLook> ReadConfigCursor(const ParamFile& root, const std::string& name);

// The host over the running game: its script game object's menu maker, call
// queue and workspace, the script input, the engine's input device for the
// mouse, the merged configuration's cursors, the drawing engine's cursor,
// the engine's event handlers and the network client's login queue.
class GameUIManagerHost final : public UIManagerHost {
 public:
  // None without the engine's input device.
  std::optional<UIMouseState> Mouse() override;
  // The network manager's client's position; -1 without a client.
  int32_t LoginQueuePosition() override;
  // The script host's answer: never on the dedicated server.
  bool IsGameClient() const override;
  std::optional<UICursorLook> ReadCursor(const std::string& name) override;
  // The process's drawing engine's cursor; none without an engine, and the
  // server's engine draws none.
  bool CanDrawCursor() override;
  void DrawCursor(const UICursorLook& cursor, float x, float y) override;
  UIMenuPanel* CreateScriptedMenu(int32_t id) override;
  zrn::CallQueue* Calls() override;
  zrn::Widget* Workspace() override;
  ActionQueries* Input() override;
  bool Broadcast(const zrn::Event& event) override;
};
