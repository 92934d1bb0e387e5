/*
 * Shows status values in two parallel lists, names and values, whose rows match by index, plus a
 * text widget for the modifiers. Init must find the widgets first; Fill then appends the rows
 * once, and UpdateValues and SetPosition overwrite them by fixed row number. The order of Fill's
 * table is thus shared by all three and must change in all of them together. PlayerStatusWindow
 * owns the panel and uses filled_ to choose between appending and overwriting.
 */
#include "ui/menus/ui_player_status.h"

#include <cstdio>

#include "ui/menus/ui_manager.h"
#include "widgets/text_listbox_widget.h"
#include "widgets/text_widget.h"

namespace {

// Two decimals, so 36.567 becomes "36.57". Even the largest float needs only 39 digits before the
// point, which fits the buffer.
std::string StatusNumber(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(value));
  return text;
}

// For 1, 2.5 and 0 this gives "1.00,2.50,0.00". snprintf cuts longer text to the buffer and still
// terminates it.
std::string StatusPosition(float x, float y, float z) {
  char text[128];
  std::snprintf(text, sizeof text, "%0.2f,%0.2f,%0.2f", static_cast<double>(x),
                static_cast<double>(y), static_cast<double>(z));
  return text;
}

zrn::TextListboxWidget* StatusList(const zrn::WidgetRef& ref) {
  zrn::Widget* const widget = ref.Get();
  // The kind is checked before the static_cast, so a missing, destroyed or differently typed
  // widget reads as null.
  return widget != nullptr && widget->IsKindOf(&zrn::TextListboxWidget::kTypeInfo)
             ? static_cast<zrn::TextListboxWidget*>(widget)
             : nullptr;
}

zrn::TextWidget* StatusText(const zrn::WidgetRef& ref) {
  zrn::Widget* const widget = ref.Get();
  return widget != nullptr && widget->IsKindOf(&zrn::TextWidget::kTypeInfo)
             ? static_cast<zrn::TextWidget*>(widget)
             : nullptr;
}

}  // namespace

bool UIPlayerStatus::Init() {
  UIManager* const manager = GetUIManager();
  if (manager == nullptr) return false;
  zrn::Widget* const root = manager->LoadLayout(kLayout, manager->LayoutParent());
  if (root == nullptr) return false;
  // Starts hidden so that the first Show(true) sees a change and saves the widget state.
  root->Show(false);
  root->SetUserData(this);
  SetLayoutRoot(root);
  windowLabel_.Reset(root->FindAnyWidget("WindowLabel"));
  names_.Reset(root->FindAnyWidget("NamesListboxWidget"));
  values_.Reset(root->FindAnyWidget("ValuesListboxWidget"));
  modifiers_.Reset(root->FindAnyWidget("ModifiersMultilineTextWidget"));
  // The root is already recorded when this is false, so Cleanup can still destroy it.
  return windowLabel_.Get() != nullptr && names_.Get() != nullptr && values_.Get() != nullptr &&
         modifiers_.Get() != nullptr;
}

bool UIPlayerStatus::Fill(const PlayerStatusValues& values) {
  zrn::TextListboxWidget* const names = StatusList(names_);
  zrn::TextListboxWidget* const shown = StatusList(values_);
  zrn::TextWidget* const modifiers = StatusText(modifiers_);
  // Checked before the first AddItem, so a failure leaves no half-filled list and Fill can be
  // tried again.
  if (names == nullptr || shown == nullptr || modifiers == nullptr) return false;
  // Position and last damage start as placeholders; SetPosition writes row 3 and UpdateValues row
  // 4, counting from 0.
  const std::pair<const char*, std::string> rows[] = {
      {"HEALTH:", StatusNumber(values.health)},
      {"BLOOD:", StatusNumber(values.blood)},
      {"BODY TEMP:", StatusNumber(values.bodyTemperature)},
      {"POSITION:", StatusPosition(0.0f, 0.0f, 0.0f)},
      {"LAST DAMAGE:", kUnknownDamage},
  };
  for (const auto& [name, value] : rows) {
    names->AddItem(name, nullptr, 0, -1);
    shown->AddItem(value.c_str(), nullptr, 0, -1);
  }
  // This sixth name has no partner among the five value rows, since the modifiers go to their own
  // text widget.
  names->AddItem("MODIFIERS:", nullptr, 0, -1);
  modifiers->SetText(values.modifiers.c_str());
  return true;
}

bool UIPlayerStatus::UpdateValues(const PlayerStatusValues& values) {
  zrn::TextListboxWidget* const shown = StatusList(values_);
  zrn::TextWidget* const modifiers = StatusText(modifiers_);
  if (shown == nullptr || modifiers == nullptr) return false;
  shown->SetItem(0, StatusNumber(values.health).c_str(), nullptr, 0);
  shown->SetItem(1, StatusNumber(values.blood).c_str(), nullptr, 0);
  shown->SetItem(2, StatusNumber(values.bodyTemperature).c_str(), nullptr, 0);
  if (values.lastDamage != kUnknownDamage) {
    shown->SetItem(4, values.lastDamage.c_str(), nullptr, 0);
  }
  modifiers->SetText(values.modifiers.c_str());
  return true;
}

bool UIPlayerStatus::SetPosition(float x, float y, float z) {
  zrn::TextListboxWidget* const shown = StatusList(values_);
  if (shown == nullptr) return false;
  shown->SetItem(3, StatusPosition(x, y, z).c_str(), nullptr, 0);
  return true;
}

PlayerStatusWindow::PlayerStatusWindow(UIMenuPanel* parent) : panel_(new UIPlayerStatus(parent)) {}

PlayerStatusWindow::~PlayerStatusWindow() {
  UIMenuPanel* const panel = panel_.Get();
  // Emptied first, with the panel kept in a local. Cleanup must precede Delete, because it is what
  // destroys the layout root. A panel deleted elsewhere reads as null and needs neither.
  panel_.Reset();
  if (panel == nullptr) return;
  panel->Cleanup();
  panel->Delete();
}

std::unique_ptr<UIPlayerStatusWindow> PlayerStatusWindow::Make(UIMenuPanel* parent) {
  return std::make_unique<PlayerStatusWindow>(parent);
}

UIMenuPanel& PlayerStatusWindow::Panel() {
  // The panel must still be alive here, since the weak reference is dereferenced directly.
  return *panel_.Get();
}

void PlayerStatusWindow::Fill(float health, float temperature, float blood,
                              const std::string& lastDamage, const std::string& modifiers) {
  auto* const panel = static_cast<UIPlayerStatus*>(panel_.Get());
  if (panel == nullptr) return;
  // The arguments follow the field order of PlayerStatusValues, with temperature before blood,
  // while the rows show blood first.
  const PlayerStatusValues values{health, temperature, blood, lastDamage, modifiers};
  if (filled_) {
    panel->UpdateValues(values);
  } else {
    // Stays false when Fill fails, so the next call tries to append the rows again.
    filled_ = panel->Fill(values);
  }
}

bool PlayerStatusWindow::SetPosition(float x, float y, float z) {
  auto* const panel = static_cast<UIPlayerStatus*>(panel_.Get());
  return panel != nullptr && panel->SetPosition(x, y, z);
}
