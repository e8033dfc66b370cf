#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/chain_controller.h"
#include "runtime/clonable_cmd.h"

namespace {

class CountCmd : public clonable_cmd
{
  public:
    explicit CountCmd(std::atomic<int>& runs) : runs_(&runs) {}
    bool do_cmd() override
    {
        ++*runs_;
        return false;
    }
    clonable_cmd* clone() const override { return new CountCmd(*this); }

  private:
    std::atomic<int>* runs_;
};

} // namespace

// Copies must share the id; a new controller must start a new chain with the next id.
TEST(ChainControllerTest, CopiesShareIdNewChainsTakeNext)
{
    chain_controller a;
    chain_controller copy(a);
    chain_controller b;
    EXPECT_EQ(copy.get_tag(), a.get_tag());
    EXPECT_EQ(b.get_tag(), a.get_tag() + 1);
}

// The terminal command must run once, with the last controller, and not before.
TEST(ChainControllerTest, TerminalRunsOnceWhenLastControllerGoes)
{
    std::atomic<int> runs{0};
    auto first = std::make_unique<chain_controller>();
    first->set_terminal_cmd(CountCmd(runs));
    auto second = std::make_unique<chain_controller>(*first);
    auto third = std::make_unique<chain_controller>(*second);
    first.reset();
    second.reset();
    EXPECT_EQ(runs, 0);
    third.reset();
    EXPECT_EQ(runs, 1);
}

// A second terminal command replaces the first, which must never run.
TEST(ChainControllerTest, SecondTerminalReplacesFirst)
{
    std::atomic<int> first_runs{0}, second_runs{0};
    {
        chain_controller c;
        c.set_terminal_cmd(CountCmd(first_runs));
        chain_controller member(c);
        member.set_terminal_cmd(CountCmd(second_runs));
    }
    EXPECT_EQ(first_runs, 0);
    EXPECT_EQ(second_runs, 1);
}

// Assigning within one chain changes nothing; assigning the last member of a chain to
// another chain must end the old chain at once.
TEST(ChainControllerTest, AssignmentLeavesOldChain)
{
    std::atomic<int> old_runs{0}, new_runs{0};
    chain_controller target;
    target.set_terminal_cmd(CountCmd(new_runs));
    {
        chain_controller member;
        member.set_terminal_cmd(CountCmd(old_runs));
        chain_controller same(member);
        member = same;
        member = member;
        EXPECT_EQ(old_runs, 0);
        same = target;
        EXPECT_EQ(old_runs, 0);
        member = target;
        EXPECT_EQ(old_runs, 1);
        EXPECT_EQ(member.get_tag(), target.get_tag());
    }
    EXPECT_EQ(new_runs, 0);
}

// A chain without a terminal command ends silently.
TEST(ChainControllerTest, ChainWithoutTerminalEndsSilently)
{
    auto c = std::make_unique<chain_controller>();
    chain_controller copy(*c);
    c.reset();
    SUCCEED();
}

// Members released on many threads at once: exactly one release may run the terminal
// command (a non-atomic count would run it twice or never).
TEST(ChainControllerTest, ConcurrentReleaseRunsTerminalOnce)
{
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> runs{0};
        std::vector<std::unique_ptr<chain_controller>> members;
        members.push_back(std::make_unique<chain_controller>());
        members.front()->set_terminal_cmd(CountCmd(runs));
        for (int i = 0; i < 7; ++i)
            members.push_back(std::make_unique<chain_controller>(*members.front()));
        std::vector<std::thread> threads;
        for (auto& m : members)
            threads.emplace_back([&m] { m.reset(); });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(runs, 1);
    }
}
