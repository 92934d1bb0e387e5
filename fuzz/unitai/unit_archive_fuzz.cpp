// Loads arbitrary bytes as a saved archive holding a unit's knowledge of
// another object, and as the saved state of a unit (brain, team member and
// agent keys, with the unit's saved state machines), in both loading
// passes. Whatever loads holds values of its
// tables, saves again, and loads from that save to the same record. The
// same bytes, read as a saved reference to a target, resolve to nothing
// without a World.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "entities/archive_defaults.h"
#include "fuzz/support/fuzz_entry.h"
#include "unitai/ai_agent.h"
#include "unitai/fsm/brain_fsm.h"
#include "unitai/targets/target_knowledge.h"

namespace unit_archive_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void LoadReference(const char* data, size_t size) {
  QIStrStream in(data, static_cast<int32_t>(size));
  ParamArchiveLoad archive;
  if (!archive.LoadStream(in)) return;
  archive.SetPass(1);
  Check(Target::LoadRef(archive) == nullptr);
}

bool LoadBoth(const char* data, size_t size, TargetKnowledge& target) {
  QIStrStream in(data, static_cast<int32_t>(size));
  ParamArchiveLoad archive;
  if (!archive.LoadStream(in)) return false;
  for (int pass = 1; pass <= 2; ++pass) {
    archive.SetPass(pass);
    if (archive.SerializeObject("target", target, 0) != LSOK) return false;
  }
  return true;
}

std::string Save(TargetKnowledge& target) {
  ParamArchiveSave archive(1);
  Check(archive.SerializeObject("target", target, 0) == LSOK);
  QOStrStream out;
  Check(archive.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

// The agent as the member class "Brain" of an archive.
class AgentRecord final : public SerializeClass {
 public:
  explicit AgentRecord(AIAgent& agent) : agent_(agent) {}
  LSError Serialize(ParamArchive& archive) override { return agent_.Serialize(archive); }

 private:
  AIAgent& agent_;
};

bool LoadAgent(const char* data, size_t size, AIAgent& agent) {
  QIStrStream in(data, static_cast<int32_t>(size));
  ParamArchiveLoad archive;
  if (!archive.LoadStream(in)) return false;
  AgentRecord record(agent);
  for (int pass = 1; pass <= 2; ++pass) {
    archive.SetPass(pass);
    if (archive.SerializeObject("Brain", record, 0) != LSOK) return false;
  }
  return true;
}

std::string SaveAgent(AIAgent& agent) {
  ParamArchiveSave archive(1);
  AgentRecord record(agent);
  Check(archive.SerializeObject("Brain", record, 0) == LSOK);
  QOStrStream out;
  Check(archive.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

void CheckAgent(const char* data, size_t size) {
  AIAgent agent(nullptr);
  if (!LoadAgent(data, size, agent) || agent.RefusedOnLoad()) return;
  const int32_t state = static_cast<int32_t>(agent.GetState());
  Check(state >= 0 && state <= static_cast<int32_t>(UnitState::Planning) && agent.GetState() != UnitState::Planning);
  Check(agent.GetLifeState() >= 0 && agent.GetLifeState() <= 3);
  Check(agent.TargetKB().size() <= static_cast<size_t>(kMaxArchiveRecords));
  // Only a loaded conversation machine counts the unit a listener.
  Check(agent.Conversation().ListenerCount() == (agent.GetConversationFSM() != nullptr ? 1 : 0));
  const std::string saved = SaveAgent(agent);
  AIAgent again(nullptr);
  Check(LoadAgent(saved.data(), saved.size(), again) && !again.RefusedOnLoad());
  Check(again.GetState() == agent.GetState() && again.GetLifeState() == agent.GetLifeState());
  Check(again.TargetKB().size() == agent.TargetKB().size());
  Check((again.GetReactionFSM() != nullptr) == (agent.GetReactionFSM() != nullptr));
  Check((again.GetConversationFSM() != nullptr) == (agent.GetConversationFSM() != nullptr));
  Check(SaveAgent(again) == saved);
}

}  // namespace

}  // namespace unit_archive_fuzz

extern "C" int VORN_FUZZ_ENTRY(unit_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace unit_archive_fuzz;
  InstallUnitFSMs();
  LoadReference(reinterpret_cast<const char*>(data), size);
  CheckAgent(reinterpret_cast<const char*>(data), size);
  TargetKnowledge target;
  if (!LoadBoth(reinterpret_cast<const char*>(data), size, target)) return 0;
  Check(target.GetSide() >= 0 && target.GetSide() <= 9);
  const std::string saved = Save(target);
  TargetKnowledge again;
  Check(LoadBoth(saved.data(), saved.size(), again));
  Check(again.GetSide() == target.GetSide());
  Check(again.IsDestroyed() == target.IsDestroyed() && again.IsVanished() == target.IsVanished());
  Check(Save(again) == saved);
  return 0;
}
