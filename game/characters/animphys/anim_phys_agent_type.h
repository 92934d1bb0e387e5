#pragma once
// What the characters of one configuration type share of their
// animation-physics agents: the graph, its start node, the default
// animation instance and the skeleton-bearing mesh, loaded by name through
// the resource manager from the type's "ZRNAnimSys" class.

#include <cstdint>
#include <string>

#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_set.h"
#include "resources/counted_ref.h"
#include "resources/meshes/mesh_object.h"

namespace gamelib {

// A variable index or command id that is not bound.
inline constexpr uint16_t kAnimPhysNoVariable = 0xFFFF;
inline constexpr int32_t kAnimPhysNoCommand = -1;

class AnimPhysAgentType {
 public:
  AnimPhysAgentType() = default;
  AnimPhysAgentType(const AnimPhysAgentType&) = delete;
  AnimPhysAgentType& operator=(const AnimPhysAgentType&) = delete;

  // A null name clears its string. False at the first resource missing,
  // with one error line; what loaded before stays held.
  bool Load(const char* graphName, const char* startNode, const char* defaultInstance, const char* meshObject);

  // The index of a graph variable of that kind, or kAnimPhysNoVariable
  // with an error line naming the graph and the variable.
  uint16_t FindIntVariable(const char* name) const;
  uint16_t FindFloatVariable(const char* name) const;
  uint16_t FindBoolVariable(const char* name) const;
  // The graph command's id, or kAnimPhysNoCommand with an error line.
  int32_t FindCommand(const char* name) const;

  const std::string& GraphName() const { return graphName_; }
  const std::string& StartNodeName() const { return startNodeName_; }
  const std::string& DefaultInstanceName() const { return defaultInstanceName_; }
  const std::string& MeshObjectName() const { return meshObjectName_; }
  zrn::IAnimGraph* Graph() const { return graph_.Get(); }
  zrn::AnimNode* StartNode() const { return startNode_; }
  zrn::IAnimSetInstance* DefaultInstance() const { return defaultInstance_.Get(); }
  zrn::MeshObject* GetMeshObject() const { return meshObject_.Get(); }
  // Agents are made only from a type whose graph loaded.
  bool CanMakeAgents() const { return graph_.Get() != nullptr; }

 private:
  uint16_t FindVariable(const char* name, zrn::AnimValueKind kind) const;

  std::string graphName_;
  std::string startNodeName_;
  std::string defaultInstanceName_;
  std::string meshObjectName_;
  zrn::CountedRef<zrn::IAnimGraph> graph_;
  zrn::AnimNode* startNode_ = nullptr;
  zrn::CountedRef<zrn::IAnimSetInstance> defaultInstance_;
  zrn::CountedRef<zrn::MeshObject> meshObject_;
};

// The resource of that name and kind with one reference for the caller,
// or null (an object of another kind is released).
template <typename Kind>
zrn::CountedRef<Kind> LoadAnimPhysResource(const std::string& name);

}  // namespace gamelib
