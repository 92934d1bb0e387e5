/*
 * Passes the World's player-status calls on to the UI manager, held by reference and so required
 * to outlive this link. Simulate instead steps the shared frame items.
 */
#include "ui/menus/ui_manager_world.h"

#include "ui/frame/frame_items.h"
#include "ui/menus/ui_manager.h"

void UIManagerWorldLink::Simulate(float deltaT) {
  TheUIFrameItems().Step(deltaT);
}

bool UIManagerWorldLink::HasPlayerStatus() {
  return manager_.HasPlayerStatus();
}

void UIManagerWorldLink::CreatePlayerStatus() {
  // Without the check, a repeated call would send zeros and empty texts to a window that already
  // shows values.
  if (!manager_.HasPlayerStatus()) manager_.ShowPlayerStatus(0.0f, 0.0f, 0.0f, "", "");
}

void UIManagerWorldLink::DeletePlayerStatus() {
  manager_.DestroyPlayerStatus();
}

bool UIManagerWorldLink::ShowPlayerStatusAt(const Vector3& position) {
  return manager_.SetPlayerStatusPosition(position.x, position.y, position.z);
}

bool UIManagerWorldLink::ShowPlayerStatus(float first, float second, float third,
                                          const std::string& firstText,
                                          const std::string& secondText) {
  return manager_.ShowPlayerStatus(first, second, third, firstText, secondText);
}
