#pragma once
// The player-status window: a debug list of the local character's health,
// blood, body temperature, position, last damage and modifiers, filled when
// the server sends them.
//
// Created on the first status call and deleted by the world's teardown;
// every update needs its widgets and does nothing without them.

#include <string>

#include "ui/menus/ui_menu_panel.h"
#include "widgets/widget_ref.h"

// What one status message carries.
struct PlayerStatusValues {
  float health = 0.0f;
  float bodyTemperature = 0.0f;
  float blood = 0.0f;
  std::string lastDamage;
  std::string modifiers;
};

class UIPlayerStatus final : public UIMenuPanel {
 public:
  static constexpr const char* kLayout = "gui/layouts/vo_rn_status.layout";
  // The last-damage text that means "no news": it never replaces a row.
  static constexpr const char* kUnknownDamage = "Unknown";

  explicit UIPlayerStatus(UIMenuPanel* parent) : UIMenuPanel(parent) {}

  // True only when the layout has all four widgets.
  bool Init() override;
  // The six rows appended; false without the lists and the text widget.
  bool Fill(const PlayerStatusValues& values);
  // Rows 0 to 2 and, unless it is "Unknown", row 4 rewritten.
  bool UpdateValues(const PlayerStatusValues& values);
  bool SetPosition(float x, float y, float z);

 private:
  zrn::WidgetRef windowLabel_;
  zrn::WidgetRef names_;
  zrn::WidgetRef values_;
  zrn::WidgetRef modifiers_;
};

// The manager's status window: made on the first status call with the
// current menu as its parent, kept (even when its layout failed, so that
// later calls update it) until Destroy.
class PlayerStatusWindow {
 public:
  PlayerStatusWindow() = default;
  PlayerStatusWindow(const PlayerStatusWindow&) = delete;
  PlayerStatusWindow& operator=(const PlayerStatusWindow&) = delete;
  ~PlayerStatusWindow() { Destroy(); }

  // Updates the window, or creates, shows and fills it; false when its
  // layout failed.
  bool Show(const PlayerStatusValues& values);
  // False without a window or its values list.
  bool SetPosition(float x, float y, float z);
  void Destroy();
  UIPlayerStatus* Get() const;

 private:
  UIMenuPanelRef window_;
};
