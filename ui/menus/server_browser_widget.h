#pragma once
// The server browser's list rows: one row widget per session, built from the
// row layout, with its cells, icons, colours and expansion.
//
// A row keeps the index of its session in the browser's session array, not
// the session itself: the array grows while rows are shown. The cell texts
// are made by small free functions so the screen and its tests share them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/browser/session_entry.h"
#include "widgets/item_listbox_widgets.h"

namespace zrn {
class WidgetSource;
}

// One character of the player's profile: its display name and id.
struct BrowserCharacter {
  std::string name;
  std::string id;
};

// The persona name of a platform friend; empty when unknown.
using PersonaNameLookup = std::function<std::string(uint64_t)>;

// What a row shows beside its session.
struct ServerRowContext {
  const std::vector<BrowserCharacter>* characters = nullptr;
  PersonaNameLookup personaName;
};

namespace server_rows {

inline constexpr uint32_t kGreen = 0xFF00FF00u;
inline constexpr uint32_t kOrange = 0xFFFF7000u;
inline constexpr uint32_t kRed = 0xFFFF0000u;
// How far an icon in front of the name moves it.
inline constexpr float kIconShift = 0.03f;
// Friends named before the rest are counted.
inline constexpr size_t kFriendsNamed = 3;

uint32_t PingColor(int32_t ping);
// Night while the leading hour of the time text is below 7 or above 17.
bool IsNight(const std::string& serverTime);
// 0 day, 1 night, 2 day accelerated, 3 night accelerated.
int32_t DayTimeImage(const std::string& serverTime, float acceleration);
bool IsAccelerated(float acceleration);
std::string TimeAccelerationText(float acceleration);
std::string VersionText(int32_t major, int32_t minor);
std::string FriendsText(const std::vector<uint64_t>& friends, const PersonaNameLookup& names);
bool IsFull(int32_t players, int32_t slots);
std::string PopularityText(int32_t players, int32_t slots);
std::string LoginQueueText(int32_t players, int32_t slots, int32_t queue);
// The name of the profile's character of that id; null for none.
const BrowserCharacter* CharacterOf(const std::vector<BrowserCharacter>* characters,
                                    const std::string& id);

}  // namespace server_rows

class ServerBrowserWidget {
 public:
  static constexpr const char* kRowLayout = "gui/layouts/vo_rn_server_browser_item.layout";
  // The user id of a row's root, pressed to toggle its expansion.
  static constexpr int32_t kRowUserId = 197;

  // A row registers itself as its root's handler, so a press anywhere in
  // the row finds it by walking up the widget's parents. It handles no
  // event itself: every one goes on to the screen.
  class Item : public zrn::ListboxItem, public zrn::WidgetEventHandler {
   public:
    Item(zrn::Widget* root, size_t session);
    bool OnEvent(const zrn::WidgetEvent& /*event*/) override { return false; }
    // Loads the day, night and expansion images the layout does not hold.
    void LoadImages();
    void Fill(const SessionEntry& session, bool expanded, const ServerRowContext& context);
    void SetExpanded(bool expanded);
    bool IsExpanded() const { return expanded_; }
    size_t Session() const { return session_; }
    void SetSession(size_t session) { session_ = session; }
    void ShowLock(bool show);
    void ShowCharacter(bool show);

   private:
    zrn::Widget* Cell(const char* name) const;
    void SetCellText(const char* cell, const std::string& text) const;
    void SetCellColor(const char* cell, uint32_t color) const;

    bool expanded_ = true;
    bool lockShown_ = false;
    bool characterShown_ = false;
    size_t session_;
  };

  // Builds a hidden row for the session from the row layout; null when the
  // layout makes no widgets.
  static std::unique_ptr<Item> CreateRow(zrn::WidgetManager& manager,
                                         const zrn::WidgetSource& rowLayout, size_t session);
  static Item* RowItem(const zrn::UniversalListboxWidget& list, int32_t row);
  // The row whose root is the widget or holds it; null for none.
  static Item* ItemOf(const zrn::Widget* widget);
  // The row index of the item in the list; -1 when it is not the list's.
  static int32_t RowOfItem(const zrn::UniversalListboxWidget& list, const Item& item);
  // Scrolls the list so that its content starts `offset` pixels up.
  static void ScrollTo(zrn::UniversalListboxWidget& list, float offset);
  // After a row of `height` appeared at `row`: keeps what the player looks
  // at in place when the row came above the first visible one, or above a
  // selected row that lies within that height of the view's top.
  static void KeepViewSteady(zrn::UniversalListboxWidget& list, int32_t row, float height,
                             int32_t selectedBefore);
  // Expands or collapses every row, keeping the first visible row in view.
  static void SetAllExpanded(zrn::UniversalListboxWidget& list, bool expanded);
};
