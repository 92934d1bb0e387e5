#include "navmesh/world_link/world_navigation_impl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "world/world_ai.h"

namespace {

class InstalledNavigation {
 public:
  InstalledNavigation() : previous_(InstallWorldNavigation(&navigation)) {}
  ~InstalledNavigation() { InstallWorldNavigation(previous_); }
  PathGraphWorldNavigation navigation;

 private:
  WorldNavigation* previous_;
};

TEST(PathGraphWorldNavigationTest, TheWorldsFramesStepThePathGraphWorldOnceItExists) {
  InstalledNavigation installed;
  WorldAI& ai = TheWorldAI();
  EXPECT_FALSE(ai.HasPathGraph());
  ai.SimulatePathGraph(0.1f);

  const std::string text =
      "class PathGraphFilters { class Infected { class Flags { include[] = {\"walk\"}; }; };"
      " class Animal {}; };";
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ParamFile file;
  ASSERT_EQ(file.ParseStream(in), LSOK);
  const ParamEntryPtr filters = file.FindEntry("PathGraphFilters");
  ASSERT_TRUE(filters);
  installed.navigation.CreatePathGraphWorld(filters.operator->());

  EXPECT_TRUE(ai.HasPathGraph());
  ai.SimulatePathGraph(0.1f);
  const zrn::PathGraphWorld* const world = installed.navigation.PathGraphWorld();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->Filters().Count(), 2u);
  ASSERT_NE(world->GetFilter("Infected"), nullptr);
  EXPECT_EQ(world->GetFilter("Infected")->includeFlags, 1);
  // No graph until the navigation mesh is set.
  EXPECT_EQ(world->Graph(), nullptr);

  installed.navigation.CreatePathGraphWorld(nullptr);
  EXPECT_EQ(installed.navigation.PathGraphWorld()->Filters().Count(), 0u);
}

}  // namespace
