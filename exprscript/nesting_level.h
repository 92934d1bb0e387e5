#pragma once
// Counts one level of nesting (compiling or evaluating a nested expression)
// for its lifetime, so that every way out of the level gives it back.

class NestingLevel {
 public:
  explicit NestingLevel(int& level) : level_(level) { ++level_; }
  ~NestingLevel() { --level_; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

 private:
  int& level_;
};
