#pragma once
// Counts one level of nesting (a nested expression, a macro expanded inside
// another) for its lifetime, so that every way out of the level gives it
// back.

class NestingLevel {
 public:
  explicit NestingLevel(int& level) : level_(level) { ++level_; }
  ~NestingLevel() { --level_; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

 private:
  int& level_;
};
