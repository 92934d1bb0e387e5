#pragma once
// The global allocator's one critical section. It is entered recursively
// (a fatal report may allocate while it is held), and each thread counts how
// deep it holds it, so that the out-of-memory handler can run with the
// section fully left and other threads can free memory meanwhile.

class AllocatorSection {
 public:
  AllocatorSection();
  ~AllocatorSection();
  AllocatorSection(const AllocatorSection&) = delete;
  AllocatorSection& operator=(const AllocatorSection&) = delete;
};

// Leaves every level of the section that the calling thread holds and
// enters them again when it dies.
class AllocatorSectionLeft {
 public:
  AllocatorSectionLeft();
  ~AllocatorSectionLeft();
  AllocatorSectionLeft(const AllocatorSectionLeft&) = delete;
  AllocatorSectionLeft& operator=(const AllocatorSectionLeft&) = delete;

 private:
  int depth_;
};
