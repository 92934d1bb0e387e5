#include "world/world_chat.h"

#include "world/missing_step.h"

namespace {

WorldChat* installedChat = nullptr;

MissingStepNotice selectNotice("Select a usable chat channel");

}  // namespace

void WorldChat::SelectUsableChannel() {
  selectNotice.Report();
}

WorldChat& TheWorldChat() {
  static WorldChat standIn;
  return installedChat != nullptr ? *installedChat : standIn;
}

WorldChat* InstallWorldChat(WorldChat* chat) {
  WorldChat* const previous = installedChat;
  installedChat = chat;
  return previous;
}
