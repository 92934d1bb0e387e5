#pragma once
// The player-status window: a debug list of the local character's health,
// blood, body temperature, position, last damage and modifiers, filled when
// the server sends them.
//
// Created on the first status call and deleted by the world's teardown;
// every update needs its widgets and does nothing without them.

#include <memory>
#include <string>

#include "ui/menus/ui_manager.h"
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

// The manager's status window: the panel made with the current menu as its
// parent and owned here (it is no submenu). The first fill after a good
// Init appends the rows; every later one updates them.
class PlayerStatusWindow final : public UIPlayerStatusWindow {
 public:
  explicit PlayerStatusWindow(UIMenuPanel* parent);
  ~PlayerStatusWindow() override;
  PlayerStatusWindow(const PlayerStatusWindow&) = delete;
  PlayerStatusWindow& operator=(const PlayerStatusWindow&) = delete;

  // The manager's maker of the window.
  static std::unique_ptr<UIPlayerStatusWindow> Make(UIMenuPanel* parent);

  UIMenuPanel& Panel() override;
  void Fill(float health, float temperature, float blood, const std::string& lastDamage,
            const std::string& modifiers) override;
  bool SetPosition(float x, float y, float z) override;

 private:
  UIMenuPanelRef panel_;
  bool filled_ = false;
};
