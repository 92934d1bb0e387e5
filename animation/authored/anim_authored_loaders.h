#pragma once
// The resource loaders of the authored animation files and the graph
// control services the game's animation binders use.

#include <cstdint>

#include "resources/counted_ref.h"
#include "resources/resource_object.h"

namespace zrn {

class AnimAllocator;
class AnimBlockReader;
class AnimBlockWriter;
class IAnimGraph;
class IAnimGraphControl;
class IResourceManager;

// A new loader of the kind (1 "aw", 2 "ast", 3 "asi", 4 "agr", 5 "asy",
// 6 "ae"), null for other kinds. Workspaces are the tools' IAnimWorkspace
// when the creation flag is set, else the plain AnimWorkspace.
CountedRef<ResourceLoader> MakeAuthoredAnimLoader(int32_t kind, AnimAllocator& allocator, int32_t creationFlag = 0);
// Registers kinds 1, 2, 3, 4, 6 and 5 in that order.
void RegisterAuthoredAnimLoaders(IResourceManager& manager, AnimAllocator& allocator, int32_t creationFlag = 0);

// A control state for the graph's controls; index and owner are passed on
// and not used. Null without a graph.
IAnimGraphControl* CreateGraphControl(IAnimGraph* graph, int32_t index, void* owner, AnimAllocator& allocator);
void DestroyGraphControl(IAnimGraphControl* control, AnimAllocator& allocator);
bool ReadGraphControlState(IAnimGraphControl* control, AnimBlockReader& reader);
bool WriteGraphControlState(const IAnimGraphControl* control, AnimBlockWriter& writer);

}  // namespace zrn
