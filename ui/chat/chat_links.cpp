/*
 * Connects the layers below to the one Chat: the small adapters defined here answer their
 * interfaces by forwarding to gChat, which InstallChat sets and UninstallChat clears. They hold no
 * state of their own, so they follow whichever Chat was installed last. Apart from the layout
 * loading, they use gChat without a null test, so calls may reach them only between install and
 * uninstall.
 */
#include "ui/chat/chat_links.h"

#include "app/app_links.h"
#include "bindings/commands/handlers/chat_radio_commands.h"
#include "bindings/scripting/game_mission_session.h"
#include "config/global_config.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "engine/engine.h"
#include "entities/entity_ai.h"
#include "input/input.h"
#include "network/server/chat_list_client_display.h"
#include "ui/chat/chat.h"
#include "world/world_chat.h"

namespace {

Chat* gChat = nullptr;

// A missing entry, or one that is not a class, is reported and leaves the current layout
// untouched.
void LoadLayout(const char* layoutClass) {
  if (gChat == nullptr) return;
  const ParamEntryPtr layout = GlobalConfig().FindEntry(layoutClass);
  if (!layout || !layout->IsClass()) {
    LstF("No entry '%s'.", layoutClass);
    return;
  }
  gChat->List().LoadConfig(*layout, GetDrawingEngine());
}

void LoadDefaultLayout() {
  LoadLayout("RscChatListDefault");
}

class ChannelsOfTheWorld final : public WorldChat {
 public:
  int32_t CurrentChannel() override { return gChat->Channels().Active(); }
  bool IsChannelUsable(int32_t channel) override {
    ChatChannels& channels = gChat->Channels();
    return channel == channels.Active() ? channels.IsChatChannelUsable()
                                        : channels.IsUsable(channel);
  }
  void SelectUsableChannel() override {
    // Sets the active channel to itself; any move to another channel is left to
    // SetActiveChatChannel.
    gChat->Channels().SetActiveChatChannel(gChat->Channels().Active());
  }
  void RebuildPlayerChannels(Entity*) override { gChat->Channels().RefreshVoiceDevices(); }
  void SimulatePlayerKeys(bool playerReady) override {
    // Without an Input the whole step is skipped, including the end of a running transmission when
    // the player is not ready.
    if (Input* const input = TheInput()) gChat->SimulatePlayerKeys(*input, playerReady);
  }
};

class ScriptLines final : public ScriptChat {
 public:
  void AddMessage(int32_t channel, EntityAI* sender, const RString& text) override {
    gChat->ComposeText(channel, sender, text.IsNull() ? std::string() : text.CStr(), false, true);
  }
  void AddStatusMessage(const RString& text, const RString& colorClass) override {
    gChat->List().AddStatusMessage(text.IsNull() ? std::string() : text.CStr(),
                                   colorClass.IsNull() ? "" : colorClass.CStr());
  }
  void Clear() override { gChat->List().Clear(); }
  void SetChannelColor(int32_t channel, int32_t color) override {
    if (channel < 0 || channel >= chat_channel::kCount) return;
    // The signed value keeps its bits: -3355444 becomes 0xffcccccc. A layout loaded later
    // overwrites the custom channels' colours.
    gChat->List().Layout().channelColors[static_cast<size_t>(channel)] =
        static_cast<uint32_t>(color);
  }
};

class GameList final : public game::GameChatList {
 public:
  void Clear() override { gChat->List().Clear(); }
  // The :: reaches the function above; unqualified, the name would find this method and recurse.
  void LoadLayout(const char* layoutClass) override { ::LoadLayout(layoutClass); }
  int32_t ActiveChannel() override { return gChat->Channels().Active(); }
  void SetActiveChannel(int32_t channel) override {
    gChat->Channels().SetActiveChatChannel(channel);
  }
  void SendChatMessage(int32_t channel, const std::string& text) override {
    gChat->SendChatMessage(channel, text);
  }
};

ChannelsOfTheWorld gWorldChat;
ScriptLines gScriptChat;
GameList gGameList;
ChatListClientDisplay gClientDisplay;

}  // namespace

void InstallChat(Chat& chat) {
  // Set first, since the adapters dereference it as soon as they can be called.
  gChat = &chat;
  InstallWorldChat(&gWorldChat);
  InstallScriptChat(&gScriptChat);
  game::InstallGameChatList(&gGameList);
  InstallChatListSink(&chat);
  InstallClientDisplay(&gClientDisplay);
  InstallChatListLayoutLoader(&LoadDefaultLayout);
}

void UninstallChat() {
  InstallChatListLayoutLoader(nullptr);
  InstallClientDisplay(nullptr);
  InstallChatListSink(nullptr);
  game::InstallGameChatList(nullptr);
  InstallScriptChat(nullptr);
  InstallWorldChat(nullptr);
  // The font is released through gChat, so the pointer is cleared last, after the adapters are
  // uninstalled.
  if (gChat != nullptr) gChat->List().ReleaseFont();
  gChat = nullptr;
}
