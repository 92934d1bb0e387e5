#pragma once
// A chat list for the game object's tests: installed as the game's chat
// list and as the chat-list sink for its lifetime, it notes what it was
// asked and the lines it was given ("channel label: text").

#include <string>
#include <string_view>
#include <vector>

#include "bindings/scripting/game_mission_session.h"
#include "network/server/chat_list_sink.h"

namespace game::test {

class RecordingChatList final : public GameChatList, public ChatListSink {
 public:
  RecordingChatList()
      : previousList_(InstallGameChatList(this)), previousSink_(InstallChatListSink(this)) {}
  ~RecordingChatList() override {
    InstallChatListSink(previousSink_);
    InstallGameChatList(previousList_);
  }

  void Clear() override {
    calls.push_back("clear");
    lines.clear();
  }
  void LoadLayout(const char* layoutClass) override {
    calls.push_back(std::string("layout ") + layoutClass);
  }
  int32_t ActiveChannel() override { return active; }
  void SetActiveChannel(int32_t channel) override {
    calls.push_back("select " + std::to_string(channel));
    active = channel;
  }

  void AddLine(int32_t channel, std::string_view label, std::string_view text, bool,
               bool) override {
    lines.push_back(std::to_string(channel) + " " + std::string(label) + ": " + std::string(text));
  }
  void AddPlayerLine(int32_t channel, std::string_view playerName, std::string_view text) override {
    AddLine(channel, playerName, text, false, true);
  }
  void AddStatusLine(std::string_view text, std::string_view style) override {
    lines.push_back("16 : " + std::string(text) + " [" + std::string(style) + "]");
  }

  std::vector<std::string> calls;
  std::vector<std::string> lines;
  int32_t active = 0;

 private:
  GameChatList* previousList_;
  ChatListSink* previousSink_;
};

}  // namespace game::test
