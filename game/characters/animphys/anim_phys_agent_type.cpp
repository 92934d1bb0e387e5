/*
 * Resolves the names in a character type's configuration to shared resources, and later the names
 * of graph variables and commands to the numbers that agents use at run time. Load has to run
 * first: the start node is looked up inside the loaded graph, and the Find methods search that
 * graph's controls. Failures are logged and reported through the return value, with a sentinel
 * standing in for an index or id that was not found.
 */
#include "game/characters/animphys/anim_phys_agent_type.h"

#include <cstring>

#include "animation/animation_log.h"
#include "resources/resource_manager.h"

namespace gamelib {

template <typename Kind>
zrn::CountedRef<Kind> LoadAnimPhysResource(const std::string& name) {
  // An empty name or the absence of a current manager gives a null reference without logging; Load
  // decides whether that is an error.
  zrn::IResourceManager* const manager = zrn::CurrentResourceManager();
  if (manager == nullptr || name.empty()) return {};
  zrn::ResourceObject* const object = manager->GetObject(std::string_view(name), 0);
  if (object == nullptr) return {};
  if (!object->IsKindOf(&Kind::kTypeInfo)) {
    // The pointer from GetObject is treated as carrying one reference, so an object of the wrong
    // kind must give it back here, before the cast below could misread it.
    object->Release();
    return {};
  }
  // Adopt takes over that same reference instead of counting another one, which would keep the
  // resource alive for good.
  return zrn::CountedRef<Kind>::Adopt(static_cast<Kind*>(object));
}

// The template's body is in this source file, so other files can link only against the kinds
// instantiated here; a new kind needs its own line.
template zrn::CountedRef<zrn::IAnimGraph> LoadAnimPhysResource(const std::string&);
template zrn::CountedRef<zrn::IAnimSetInstance> LoadAnimPhysResource(const std::string&);
template zrn::CountedRef<zrn::MeshObject> LoadAnimPhysResource(const std::string&);

namespace {

// Constructing a std::string from a null pointer is undefined, hence the test.
std::string AgentTypeNameOrEmpty(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

bool AnimPhysAgentType::Load(const char* graphName, const char* startNode, const char* defaultInstance,
                             const char* meshObject) {
  // All four names are stored before anything is loaded, so the getters and error lines show what
  // was asked for even when loading stops early.
  graphName_ = AgentTypeNameOrEmpty(graphName);
  startNodeName_ = AgentTypeNameOrEmpty(startNode);
  defaultInstanceName_ = AgentTypeNameOrEmpty(defaultInstance);
  meshObjectName_ = AgentTypeNameOrEmpty(meshObject);
  graph_ = LoadAnimPhysResource<zrn::IAnimGraph>(graphName_);
  if (!graph_) {
    zrn::EngineLog(zrn::kAnimLogError, zrn::kAnimLogChannel, "AnimPhysAgentType: graph %s doesn't exist",
                   graphName_.c_str());
    return false;
  }
  // An empty start node name counts as not found and fails the load.
  startNode_ = startNodeName_.empty() ? nullptr : graph_->FindNode(startNodeName_.c_str());
  if (startNode_ == nullptr) {
    zrn::EngineLog(zrn::kAnimLogError, zrn::kAnimLogChannel,
                   "AnimPhysAgentType: staring node %s in graph %s doesn't exist", startNodeName_.c_str(),
                   graphName_.c_str());
    return false;
  }
  // The instance is optional: an empty name passes. The reset keeps a repeated Load without a name
  // from holding on to the earlier instance.
  defaultInstance_.Reset();
  if (!defaultInstanceName_.empty()) {
    defaultInstance_ = LoadAnimPhysResource<zrn::IAnimSetInstance>(defaultInstanceName_);
    if (!defaultInstance_) {
      zrn::EngineLog(zrn::kAnimLogError, zrn::kAnimLogChannel,
                     "AnimPhysAgentType: default animation instance %s doesn't exist", defaultInstanceName_.c_str());
      return false;
    }
  }
  // Unlike the instance, the mesh is required, so an empty name ends in the error below.
  meshObject_ = LoadAnimPhysResource<zrn::MeshObject>(meshObjectName_);
  if (!meshObject_) {
    zrn::EngineLog(zrn::kAnimLogError, zrn::kAnimLogChannel, "AnimPhysAgentType: mesh object %s doesn't exist",
                   meshObjectName_.c_str());
    return false;
  }
  return true;
}

uint16_t AnimPhysAgentType::FindVariable(const char* name, zrn::AnimValueKind kind) const {
  if (graph_ && name != nullptr) {
    const std::vector<zrn::AnimVarDecl>& variables = graph_->GetControls().variables;
    // The index is the position in the graph's variable list. The upper bound stops before 0xFFFF,
    // so a found index can never equal kAnimPhysNoVariable.
    for (size_t i = 0; i < variables.size() && i < kAnimPhysNoVariable; ++i) {
      const char* const text = zrn::AnimNameText(variables[i].nameId);
      if (text == nullptr || std::strcmp(text, name) != 0) continue;
      if (variables[i].kind == kind) return static_cast<uint16_t>(i);
      // The first variable with the name settles the search. Asking for an int when position 2
      // holds a float of that name ends here and returns 0xFFFF, even if a later entry would fit.
      break;
    }
  }
  zrn::EngineLog(zrn::kAnimLogError, zrn::kAnimLogChannel, "AnimPhysAgentType: variable %s in graph %s doesn't exist",
                 name != nullptr ? name : "", graphName_.c_str());
  return kAnimPhysNoVariable;
}

uint16_t AnimPhysAgentType::FindIntVariable(const char* name) const {
  return FindVariable(name, zrn::AnimValueKind::kInt);
}
uint16_t AnimPhysAgentType::FindFloatVariable(const char* name) const {
  return FindVariable(name, zrn::AnimValueKind::kFloat);
}
uint16_t AnimPhysAgentType::FindBoolVariable(const char* name) const {
  return FindVariable(name, zrn::AnimValueKind::kBool);
}

int32_t AnimPhysAgentType::FindCommand(const char* name) const {
  if (graph_ && name != nullptr) {
    for (const zrn::AnimGraphCommand& command : graph_->GetControls().commands) {
      const char* const text = zrn::AnimNameText(command.nameId);
      // Commands are identified by the id they declare, not by their position in the list as
      // variables are.
      if (text != nullptr && std::strcmp(text, name) == 0) return command.id;
    }
  }
  zrn::EngineLog(zrn::kAnimLogError, zrn::kAnimLogChannel, "AnimPhysAgentType: command %s in graph %s doesn't exist",
                 name != nullptr ? name : "", graphName_.c_str());
  return kAnimPhysNoCommand;
}

}  // namespace gamelib
