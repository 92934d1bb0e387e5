/*
 * Polls the installed network client on every update for the place in the queue, prints it, and
 * closes the screen once the place is zero. The client sits in one process-wide pointer, and a
 * do-nothing client stands in while that is null. Cleanup says goodbye to the server, and a flag
 * set before closing tells it whether the session must end too.
 */
#include "ui/menus/ui_login_queue.h"

#include <cstdio>

#include "ui/menus/ui_manager.h"
#include "widgets/text_widget.h"

namespace {

LoginQueueClient& NoLoginQueueClient() {
  static LoginQueueClient none;
  return none;
}

LoginQueueClient* installedLoginQueueClient = nullptr;

// A missing widget, or one that is no text widget, is left alone, so a layout may lack either
// text.
void SetQueueScreenText(zrn::Widget* widget, const std::string& text) {
  if (widget != nullptr && widget->IsKindOf(&zrn::TextWidget::kTypeInfo)) {
    static_cast<zrn::TextWidget*>(widget)->SetText(text.c_str());
  }
}

}  // namespace

LoginQueueClient& TheLoginQueueClient() {
  return installedLoginQueueClient != nullptr ? *installedLoginQueueClient : NoLoginQueueClient();
}

// The pointer is not owned: a client must outlive its installation, and the returned one can be
// put back later.
LoginQueueClient* InstallLoginQueueClient(LoginQueueClient* client) {
  LoginQueueClient* const previous = installedLoginQueueClient;
  installedLoginQueueClient = client;
  return previous;
}

UILoginQueue::~UILoginQueue() {
  if (!cleanedUp_) Cleanup();
}

bool UILoginQueue::Init() {
  UIManager* const manager = GetUIManager();
  if (manager == nullptr) return false;
  manager->Host().Broadcast(game::ProgressEvent(kProgressWaitEnds, 0.0f, {}));
  zrn::Widget* const root = manager->LoadLayout(kLayout);
  if (root == nullptr) return false;
  root->Show(false);
  root->SetUserData(this);
  SetLayoutRoot(root);
  windowLabel_.Reset(root->FindAnyWidget("WindowLabel"));
  messageText_.Reset(root->FindAnyWidget("MessageText"));
  SetWindowLabel(kWindowLabel);
  return true;
}

void UILoginQueue::SetWindowLabel(const std::string& text) {
  SetQueueScreenText(windowLabel_.Get(), text);
}

void UILoginQueue::SendNoticeWhenDue() {
  LoginQueueClient& client = TheLoginQueueClient();
  const uint64_t now = client.NowMicroseconds();
  // The first test guards the unsigned subtraction: with now 5 and last 10 it would wrap to a huge
  // gap and send at once.
  if (now >= lastNoticeUs_ && now - lastNoticeUs_ >= kNoticeIntervalUs) {
    client.SendQueueNotice(false);
    lastNoticeUs_ = now;
  }
}

void UILoginQueue::Update(float deltaT) {
  UIMenuPanel::Update(deltaT);
  const int32_t position = TheLoginQueueClient().QueuePosition();
  SendNoticeWhenDue();
  if (position == 0) {
    // Must be set before Close, since Cleanup reads it to decide whether to end the session.
    frontReached_ = true;
    Close();
  } else if (position > 0) {
    // Room for the longest positive value, ten digits and the terminator. A negative position
    // leaves the old text standing.
    char text[16];
    std::snprintf(text, sizeof text, "%d", position);
    SetQueueScreenText(messageText_.Get(), text);
  }
}

bool UILoginQueue::OnClick(const zrn::WidgetEventClick& event) {
  if (event.widget == nullptr || event.widget->GetUserID() != kLeaveButton) return false;
  Close();
  return true;
}

void UILoginQueue::Show(bool show) {
  UIMenuPanel::Show(show);
  if (zrn::Widget* const root = GetLayoutRoot()) root->Show(show);
}

void UILoginQueue::Cleanup() {
  if (cleanedUp_) return;
  cleanedUp_ = true;
  LoginQueueClient& client = TheLoginQueueClient();
  client.SendQueueNotice(true);
  if (UIManager* const manager = GetUIManager()) manager->SetLoginQueueDialog(false);
  client.ResetQueuePosition();
  // Reaching the front hands the session on to the game; leaving earlier
  // gives up the connection.
  if (!frontReached_) client.CloseSession();
  windowLabel_.Reset(nullptr);
  messageText_.Reset(nullptr);
  UIMenuPanel::Cleanup();
}
