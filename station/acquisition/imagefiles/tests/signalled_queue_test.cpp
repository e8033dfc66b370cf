#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/win_dispatcher.h"
#include "station/acquisition/imagefiles/signalled_queue.h"

namespace {

bool is_set(const win_sig& signal)
{
    win_dispatcher wait;
    wait.add(signal);
    return wait.select(0) == 0;
}

class SignalledQueueTest : public testing::Test
{
  protected:
    int items_[5] = {10, 11, 12, 13, 14};
    signalled_queue<int*> queue_;
};

// Catches a signal that is not set by a push or not cleared by the pop that empties the queue,
// which would leave a consumer asleep with work waiting, or spinning on an empty queue.
TEST_F(SignalledQueueTest, SignalFollowsPushAndPop)
{
    EXPECT_FALSE(is_set(queue_.signal()));
    queue_.push(&items_[0]);
    queue_.push(&items_[1]);
    EXPECT_TRUE(is_set(queue_.signal()));
    EXPECT_EQ(queue_.pop(), &items_[0]);
    EXPECT_TRUE(is_set(queue_.signal()));
    EXPECT_EQ(queue_.pop(), &items_[1]);
    EXPECT_FALSE(is_set(queue_.signal()));
    EXPECT_EQ(queue_.size(), 0u);
}

// Catches a pop on an empty queue that returns garbage instead of throwing code 2, or that
// disturbs the signal.
TEST_F(SignalledQueueTest, PopOnEmptyThrowsCodeTwoAndLeavesSignalClear)
{
    try {
        queue_.pop();
        FAIL() << "pop on an empty queue returned";
    } catch (const tholm_cntnr_exception& e) {
        EXPECT_EQ(e.code(), 2u);
    }
    EXPECT_FALSE(is_set(queue_.signal()));
    int* got = nullptr;
    EXPECT_FALSE(queue_.try_pop(got));
    EXPECT_EQ(got, nullptr);
}

// Catches take_all losing order, leaving elements behind or leaving the signal set.
TEST_F(SignalledQueueTest, TakeAllMovesEverythingInOrderAndClearsSignal)
{
    for (int k = 0; k < 3; ++k)
        queue_.push(&items_[k]);
    signalled_queue<int*>::list_type taken{&items_[4]};
    queue_.take_all(taken);
    EXPECT_EQ(taken,
              (signalled_queue<int*>::list_type{&items_[4], &items_[0], &items_[1], &items_[2]}));
    EXPECT_EQ(queue_.size(), 0u);
    EXPECT_FALSE(is_set(queue_.signal()));
}

// Catches append that reorders, puts the elements before those waiting, or fires the signal
// for nothing.
TEST_F(SignalledQueueTest, AppendKeepsOrderAndEmptyAppendLeavesSignal)
{
    queue_.append({});
    EXPECT_FALSE(is_set(queue_.signal()));
    queue_.push(&items_[0]);
    queue_.append({&items_[1], &items_[2]});
    EXPECT_TRUE(is_set(queue_.signal()));
    EXPECT_EQ(queue_.pop(), &items_[0]);
    EXPECT_EQ(queue_.pop(), &items_[1]);
    EXPECT_EQ(queue_.pop(), &items_[2]);
    queue_.append({});
    EXPECT_FALSE(is_set(queue_.signal()));
}

// Catches clear leaving the signal set, and a queue that deletes what it holds (the elements
// here live on the stack, so a delete would crash).
TEST_F(SignalledQueueTest, ClearDropsPointersWithoutDeleting)
{
    queue_.push(&items_[0]);
    queue_.push(&items_[1]);
    queue_.clear();
    EXPECT_EQ(queue_.size(), 0u);
    EXPECT_FALSE(is_set(queue_.signal()));
    EXPECT_EQ(items_[0], 10);
    {
        signalled_queue<int*> dropped;
        dropped.push(&items_[2]);
    }
    EXPECT_EQ(items_[2], 12);
}

// Catches lost or doubled elements and a signal out of step with the list when producers and
// a consumer that waits on the signal work at once.
TEST(SignalledQueueThreadsTest, ConsumerWaitingOnSignalGetsEveryElementOnce)
{
    constexpr int producers = 4;
    constexpr int per_producer = 2000;
    std::vector<int> values(producers * per_producer);
    std::vector<std::atomic<int>> seen(values.size());
    signalled_queue<int*> queue;
    std::thread consumer([&] {
        win_dispatcher wait;
        wait.add(queue.signal());
        int received = 0;
        while (received < producers * per_producer) {
            if (wait.select(10000) != 0)
                return;
            int* element = nullptr;
            while (queue.try_pop(element)) {
                ++seen[element - values.data()];
                ++received;
            }
        }
    });
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            for (int k = 0; k < per_producer; ++k) {
                int* element = &values[p * per_producer + k];
                if (k % 3 == 0)
                    queue.append({element});
                else
                    queue.push(element);
            }
        });
    for (auto& t : threads)
        t.join();
    consumer.join();
    for (std::size_t k = 0; k < seen.size(); ++k)
        ASSERT_EQ(seen[k].load(), 1) << "element " << k;
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_FALSE(is_set(queue.signal()));
}

} // namespace
