/*
 * Submits path jobs to a PathQueryQueue over the fake graph and checks when each one runs. Up to
 * fourteen run inside Submit in a frame; later ones wait and run in order of submission at a
 * following Process, which opens a new frame and spends that frame's budget on them first. The log
 * counts the searches really made, while each job's callback appends its id to the completion
 * order. Comparing the two tells a searched job from one that merely completed.
 */
#include "navmesh/path_query_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/navmesh/support/fake_path_graph.h"

namespace {

using navmesh_test::FakePathGraph;
using navmesh_test::GraphCallLog;
using zrn::FindPathJob;
using zrn::PathGraphPosition;
using zrn::PathQueryJob;
using zrn::PathQueryQueue;

struct CompletionOrder {
  std::vector<int> ids;
};

// A job with an id that its owner hears about when it completes.
class NumberedJob {
 public:
  // The job keeps this object's address for its callback, so the object must stay in place until
  // the job completes. The tests hold it by unique_ptr, so a growing vector moves only the
  // pointers.
  NumberedJob(int id, CompletionOrder& order)
      : job_(new FindPathJob(PathGraphPosition{Vector3(float(id), 0, 0), 1},
                             PathGraphPosition{Vector3(float(id), 0, 5), 2},
                             zrn::PathGraphFilter::AgentDefault())),
        id_(id),
        order_(order) {
    job_->SetCallback(this, &NumberedJob::Completed);
  }
  PathQueryJob& Job() const { return *job_; }
  // Gives the reference itself so that a test can drop the owner's hold. Job() dereferences it and
  // must not be called afterwards.
  Ref<FindPathJob>& Held() { return job_; }

 private:
  static void Completed(void* user, PathQueryJob&) {
    auto& self = *static_cast<NumberedJob*>(user);
    self.order_.ids.push_back(self.id_);
  }
  Ref<FindPathJob> job_;
  int id_;
  CompletionOrder& order_;
};

class PathQueryQueueTest : public ::testing::Test {
 protected:
  // The order of these members matters: the queue uses the graph and the graph writes to the log,
  // so they are destroyed in reverse, and the queue can still hand its query back.
  GraphCallLog log;
  FakePathGraph graph{log};
  PathQueryQueue queue{graph, 2048};
  CompletionOrder order;
};

TEST_F(PathQueryQueueTest, TheFifteenthSubmissionRunsAtTheNextProcessBeforeThatFramesOwn) {
  std::vector<std::unique_ptr<NumberedJob>> jobs;
  for (int id = 1; id <= 16; ++id) jobs.push_back(std::make_unique<NumberedJob>(id, order));
  for (int id = 1; id <= 15; ++id) {
    // True means the job ran inside the call, so the answer turns false at id 15, when the frame's
    // fourteen are spent.
    EXPECT_EQ(queue.Submit(jobs[id - 1]->Job()), id <= 14) << id;
  }
  EXPECT_EQ(log.searches, 14);
  EXPECT_EQ(jobs[14]->Job().GetState(), PathQueryJob::State::kPending);

  queue.Process(0.1f);
  EXPECT_EQ(log.searches, 15);
  EXPECT_EQ(jobs[14]->Job().GetState(), PathQueryJob::State::kDone);
  ASSERT_NE(jobs[14]->Job().Result(), nullptr);
  EXPECT_TRUE(jobs[14]->Job().Result()->HasPath());
  EXPECT_EQ(queue.ExecutedThisFrame(), 1u);

  // Job 15 took only one of the new frame's fourteen places, so job 16 runs at once and still
  // completes after it.
  EXPECT_TRUE(queue.Submit(jobs[15]->Job()));
  const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(order.ids, expected);
}

TEST_F(PathQueryQueueTest, APendingJobSubmittedAgainIsNotQueuedTwice) {
  std::vector<std::unique_ptr<NumberedJob>> jobs;
  for (int id = 1; id <= 15; ++id) {
    jobs.push_back(std::make_unique<NumberedJob>(id, order));
    queue.Submit(jobs.back()->Job());
  }
  // The job is still waiting, so it keeps its one place: the count stays at 1 and Process brings
  // the searches to 15, not 16.
  EXPECT_FALSE(queue.Submit(jobs[14]->Job()));
  EXPECT_EQ(queue.PendingCount(), 1u);
  queue.Process(0.1f);
  EXPECT_EQ(log.searches, 15);
  EXPECT_EQ(order.ids.size(), 15u);
  EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST_F(PathQueryQueueTest, PendingJobsOfGoneOrCancellingOwnersCompleteWithoutASearch) {
  std::vector<std::unique_ptr<NumberedJob>> jobs;
  for (int id = 1; id <= 17; ++id) {
    jobs.push_back(std::make_unique<NumberedJob>(id, order));
    queue.Submit(jobs.back()->Job());
  }
  // Fourteen of the seventeen ran on submission. The queue holds its own reference to the waiting
  // ones, which is why job 15 can still complete after its owner drops it.
  ASSERT_EQ(queue.PendingCount(), 3u);
  // Job 15's owner lets it go; job 16's cancels first.
  jobs[14]->Held() = nullptr;
  jobs[15]->Job().Cancel();
  queue.Process(0.1f);
  // Only job 17 searched; job 15 still told its owner it completed.
  EXPECT_EQ(log.searches, 15);
  // The ids are 1 to 14, then 15 and 17. The cancelled job 16 makes no callback, yet it ends as
  // done with a null result.
  EXPECT_EQ(order.ids.size(), 16u);
  EXPECT_EQ(order.ids[14], 15);
  EXPECT_EQ(jobs[15]->Job().GetState(), PathQueryJob::State::kDone);
  EXPECT_EQ(jobs[15]->Job().Result(), nullptr);
  EXPECT_EQ(jobs[16]->Job().GetState(), PathQueryJob::State::kDone);
  EXPECT_EQ(queue.PendingCount(), 0u);
}

// Of 34 jobs 14 run at once and 20 wait. The first Process runs 14 more, for 28 searches and 6
// left; the second runs those, for 34. The ids must rise throughout, so the spill may not reorder
// jobs.
TEST_F(PathQueryQueueTest, MoreThanARingOfPendingJobsSpillsIntoTheFrameAfter) {
  std::vector<std::unique_ptr<NumberedJob>> jobs;
  for (int id = 1; id <= 14 + 20; ++id) {
    jobs.push_back(std::make_unique<NumberedJob>(id, order));
    queue.Submit(jobs.back()->Job());
  }
  queue.Process(0.1f);
  EXPECT_EQ(log.searches, 28);
  EXPECT_EQ(queue.PendingCount(), 6u);
  queue.Process(0.1f);
  EXPECT_EQ(log.searches, 34);
  for (size_t i = 1; i < order.ids.size(); ++i) EXPECT_LT(order.ids[i - 1], order.ids[i]);
}

TEST_F(PathQueryQueueTest, JobsProjectStartsAndEndsOffTheGraph) {
  Ref<FindPathJob> job(new FindPathJob(PathGraphPosition{Vector3(1, 2, 3), 0},
                                       PathGraphPosition{Vector3(4, 5, 6), 5},
                                       zrn::PathGraphFilter::AgentDefault()));
  // Polygon 0 marks a start that is not on the graph, so it is projected and gets the fake's 7.
  // The end already names polygon 5 and is left alone.
  EXPECT_TRUE(queue.Submit(*job));
  EXPECT_EQ(job->Start().polygon, 7u);
  EXPECT_EQ(job->End().polygon, 5u);

  navmesh_test::TestPathAgent agent;
  agent.Place(PathGraphPosition{Vector3(1, 0, 1), 3}, zrn::PathGraphAgent::kStateTraversingLink,
              Vector3(9, 0, 9));
  Ref<zrn::AgentFindPathJob> agentJob(
      new zrn::AgentFindPathJob(agent, Vector3(20, 0, 20), zrn::PathGraphFilter::AgentDefault()));
  EXPECT_TRUE(queue.Submit(*agentJob));
  // Crossing a link: the search starts at the link's exit, projected.
  EXPECT_FLOAT_EQ(agentJob->Start().point.x, 9.0f);
  EXPECT_EQ(agentJob->Start().polygon, 7u);
  ASSERT_NE(agentJob->Result(), nullptr);
  // The target was given as a bare point without a polygon, so it is projected as well.
  EXPECT_EQ(agentJob->Result()->Points().back().polygon, 7u);

  // The agent still holds the link but is no longer crossing it, so the search starts from its own
  // position on polygon 3.
  agent.Place(PathGraphPosition{Vector3(1, 0, 1), 3}, 0, Vector3(9, 0, 9));
  Ref<zrn::AgentFindPathJob> walking(
      new zrn::AgentFindPathJob(agent, Vector3(20, 0, 20), zrn::PathGraphFilter::AgentDefault()));
  queue.Submit(*walking);
  EXPECT_EQ(walking->Start().polygon, 3u);
}

TEST_F(PathQueryQueueTest, TheQueryObjectComesFromTheGraphAndGoesBackToIt) {
  EXPECT_EQ(log.queriesMade, 1);
  EXPECT_EQ(log.calls.front(), "CreateQuery 2048");
  {
    PathQueryQueue another(graph, 2048);
    EXPECT_EQ(log.queriesMade, 2);
  }
  // Only the inner queue's query has come back; the fixture's queue still holds the other.
  EXPECT_EQ(log.queriesDeleted, 1);
}

}  // namespace
