#pragma once
// The path agent lives with its steering and avoidance in agents/.

#include "navmesh/agents/path_graph_agent.h"
