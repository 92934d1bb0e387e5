// ChatList::AddMessage for 100,000 lines, each announced to one handler,
// beside a plain std::deque that keeps the newest 100 of the same records
// and hands the handler the same copy: what the list's stamps, text cap and
// event cost over the bare store. Target: at most three times the plain
// store.

#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "game/events/game_events.h"
#include "ui/chat/chat_list.h"

namespace {

// Two benchmarks push the same number of lines through the same stub world, so their
// items-per-second rates compare directly. Each timed iteration starts with an empty store and
// includes building and destroying it. The world outlives the iterations, and its running total is
// what keeps the handler's work observable to the optimizer.
constexpr int kLines = 100000;

// The World of the chat with one event handler that reads the line.
class OneHandlerWorld final : public ChatPlayerWorld {
 public:
  // Sum of the text lengths heard. It is not reset between iterations, so it grows over the whole
  // run and says nothing about a single pass.
  size_t heard = 0;
  // The queries from here on answer null, false or empty and leave their reference arguments
  // unwritten, so a caller gets no value through those.
  Entity* ControlledEntity() override { return nullptr; }
  bool InVehicle(const Entity&) override { return false; }
  bool IsCustomChannelMember(int32_t, const Entity&) override { return false; }
  Entity* RealPlayerUnit(int32_t&) override { return nullptr; }
  void CollectVoiceDevices(const Entity&, ChatVoiceDevices&) override {}
  bool TransmitterTuning(const Entity&, float&, float&) override { return false; }
  bool PublicAddressOn(const Entity&, int32_t&) override { return false; }
  bool MegaphoneWorking(const Entity&, float&, float&) override { return false; }
  bool CustomChannelColor(int32_t, uint32_t&) override { return false; }
  bool IsChannelDisabled(int32_t) override { return false; }
  void RaiseChatChannelEvent() override {}
  void VehicleCrew(const Entity&, std::vector<Entity*>&) override {}
  void PlayersNear(const Entity&, float, std::vector<Entity*>&) override {}
  void CustomChannelMembers(int32_t, std::vector<Entity*>&) override {}
  ChatSenderFacts SenderFacts(const Entity&) override { return {}; }
  std::string CallSign(int32_t, const Entity&) override { return {}; }
  std::string Localized(const char* key) override { return key; }
  ChatStamp Now() override { return stamp; }
  void Broadcast(const zrn::Event& event) override {
    // The cast is unchecked: broadcasting an event of another type here would be undefined
    // behaviour.
    heard += static_cast<const game::ChatMessageEvent&>(event).text.size();
  }
  bool IsScriptGameClient() override { return false; }
  bool IsUIRunning() override { return false; }
  bool ShowsVoiceSpeakers() override { return false; }
  bool StyleColor(std::string_view, uint32_t&) override { return false; }
  bool VoiceToggled() override { return false; }
  void ClearVoiceToggle() override {}
  void EndVoiceTransmission() override {}
  bool VoiceTransmissionRunning() override { return false; }
  void BeginVoiceTransmission(bool) override {}
  // Nothing in this class changes it, so Now() costs a plain copy and no clock is read.
  ChatStamp stamp;
};

void BM_ChatListAddMessage(benchmark::State& state) {
  OneHandlerWorld world;
  for (auto _ : state) {
    ChatList list(world);
    for (int i = 0; i < kLines; ++i)
      list.AddMessage(i % 18, "(Player)", "a line of chat text", false, true);
    benchmark::DoNotOptimize(world.heard);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ChatListAddMessage);

void BM_PlainDequePush(benchmark::State& state) {
  OneHandlerWorld world;
  for (auto _ : state) {
    std::deque<ChatListLine> lines;
    for (int i = 0; i < kLines; ++i) {
      ChatListLine line;
      line.channel = i % 18;
      line.sender = "(Player)";
      line.text = "a line of chat text";
      line.stamp = world.Now();
      while (lines.size() >= ChatList::kMaxLines) lines.pop_back();
      // Newest at the front, oldest at the back. Trimming comes first, so a full store of 100
      // drops to 99 and returns to 100, never above the cap.
      lines.push_front(std::move(line));
      // Read back from the deque because `line` has been moved from and its strings no longer have
      // a known value.
      const ChatListLine copy = lines.front();
      const game::ChatMessageEvent event(copy.channel, copy.sender, copy.text, copy.style);
      world.Broadcast(event);
    }
    benchmark::DoNotOptimize(world.heard);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PlainDequePush);

}  // namespace
