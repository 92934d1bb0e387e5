#include "bindings/commands/handlers/entity_variable_space.h"

#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "bindings/commands/handlers/value_transfer.h"
#include "bindings/commands/values/game_value_links.h"
#include "network/messages/variables_difference.h"
#include "network/messages/variables_record.h"
#include "objects/object_link.h"
#include "objects/object_network.h"

namespace entity_variable_space {
namespace {

class EntityVariables final : public NetworkVariableSpace {
 public:
  void Bind(EntityAI& entity) { entity_ = &entity; }

  std::vector<std::string> SynchronizedNames() const override {
    std::vector<std::string> names;
    for (SynchronizedVariableRecord& record : entity_->GetSynchronizedVariableList())
      names.push_back(std::move(record.name));
    return names;
  }

  bool Get(const std::string& name, ScriptValue& value) const override {
    GameValue held;
    if (!entity_->Variables().VarGet(LowerCased(name).c_str(), held)) return false;
    return GameValueToScriptValue(held, value);
  }

  void Set(const std::string& name, const ScriptValue& value) override {
    // The server takes a client's values as a remote sender's: objects it
    // may not see and archived values read as nothing.
    ScriptValueSender sender;
    sender.remote = CurrentObjectNetwork().IsServer();
    GameValue converted;
    if (!ScriptValueToGameValue(value, converted, &sender)) return;
    entity_->SetVariable(name.c_str(), converted);
  }

 private:
  static std::string LowerCased(const std::string& name) {
    std::string lowered = name;
    for (char& letter : lowered)
      if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    return lowered;
  }

  EntityAI* entity_ = nullptr;
};

// The record operations use the space at once and keep no pointer to it,
// so one bound per thread serves every entity.
NetworkVariableSpace* SpaceOf(NetworkObject& object) {
  auto* const entity = static_cast<EntityAI*>(CastToEntityAI(NetworkObjectToObject(&object)));
  if (entity == nullptr) return nullptr;
  thread_local EntityVariables space;
  space.Bind(*entity);
  return &space;
}

}  // namespace
}  // namespace entity_variable_space

void InstallEntityVariableSpace() { InstallNetworkVariableSpaceFinder(&entity_variable_space::SpaceOf); }
