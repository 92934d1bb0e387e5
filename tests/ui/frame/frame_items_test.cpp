// The interface's per-frame items: stepped in the order they were added,
// each once a step, and safe against items that add or remove items while
// the list is stepped.

#include "ui/frame/frame_items.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class LoggedItem final : public UIFrameItem {
 public:
  LoggedItem(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void Update(float deltaT) override {
    log_.push_back(name_ + " " + std::to_string(deltaT).substr(0, 4));
    if (onUpdate) onUpdate();
  }
  std::function<void()> onUpdate;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

TEST(UIFrameItemsTest, ItemsAreSteppedOnceEachInTheOrderAdded) {
  std::vector<std::string> log;
  UIFrameItems items;
  LoggedItem first("first", log);
  LoggedItem second("second", log);
  items.Add(second);
  items.Add(first);
  items.Add(second);
  items.Step(0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"second 0.25", "first 0.25"}));
}

TEST(UIFrameItemsTest, AnItemRemovedDuringAStepIsNotUpdatedAndOneAddedWaitsForTheNext) {
  std::vector<std::string> log;
  UIFrameItems items;
  LoggedItem first("first", log);
  LoggedItem second("second", log);
  LoggedItem late("late", log);
  first.onUpdate = [&] {
    items.Remove(second);
    items.Add(late);
  };
  items.Add(first);
  items.Add(second);
  items.Step(0.5f);
  EXPECT_EQ(log, std::vector<std::string>{"first 0.50"});
  log.clear();
  first.onUpdate = nullptr;
  items.Step(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"first 0.50", "late 0.50"}));
}

}  // namespace
