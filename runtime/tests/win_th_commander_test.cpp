#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/win_sig.h"
#include "runtime/win_th_cmd.h"
#include "runtime/win_th_commander.h"

namespace {

using namespace std::chrono;

// Appends its name to a log when run and leaves its signal as it is, as a command with
// queued work does.
class NamedCmd : public win_th_cmd
{
  public:
    NamedCmd(char name, const win_sig_base& sig, std::string& log, bool result = true)
        : name_(name), sig_(&sig), log_(&log), result_(result)
    {
    }
    bool do_cmd() override
    {
        *log_ += name_;
        return result_;
    }
    win_th_cmd* clone_win_th_cmd() const override { return new NamedCmd(*this); }
    const win_sig_base& get_signal() const override { return *sig_; }

  private:
    char name_;
    const win_sig_base* sig_;
    std::string* log_;
    bool result_;
};

struct RotationCase
{
    std::string name;
    int commands;    // A, B, C ... added in order, so the last added is current
    std::string set; // names whose signals are set for every cycle
    int cycles;
    std::string runs;         // names in the order they ran
    bool shuffle_off = false; // current back to 0 after each cycle, as a processor does
};

// Shown by GoogleTest in place of the bytes of the case.
void PrintTo(const RotationCase& c, std::ostream* os)
{
    *os << c.name;
}

class WinThCommanderRotationTest : public ::testing::TestWithParam<RotationCase>
{
};

} // namespace

// Catches a rotation that lets the command winning ties stay in front (it would run on every
// cycle) and a wrong first pick (the current command must lose ties).
TEST_P(WinThCommanderRotationTest, RunsInRotationOrder)
{
    const RotationCase& c = GetParam();
    std::string log;
    std::vector<std::unique_ptr<win_sig>> sigs;
    win_th_commander commander;
    for (int i = 0; i < c.commands; ++i) {
        sigs.push_back(std::make_unique<win_sig>());
        commander.add(NamedCmd(static_cast<char>('A' + i), *sigs.back(), log));
    }
    for (char n : c.set)
        sigs[n - 'A']->fire();
    for (int i = 0; i < c.cycles; ++i) {
        EXPECT_TRUE(commander.select_cmd(1000));
        if (c.shuffle_off)
            commander.shuffle(false);
    }
    EXPECT_EQ(log, c.runs);
}

INSTANTIATE_TEST_SUITE_P(Cases, WinThCommanderRotationTest,
                         ::testing::ValuesIn(std::vector<RotationCase>{
                             {"TwoSetAlternateFromA", 2, "AB", 2, "AB"},
                             {"TwoSetKeepAlternating", 2, "AB", 6, "ABABAB"},
                             {"ThreeSetRoundRobin", 3, "ABC", 6, "ABCABC"},
                             {"OnlyCurrentSet", 2, "B", 3, "BBB"},
                             {"OnlyFirstSet", 2, "A", 3, "AAA"},
                             {"TwoOfThreeSet", 3, "AC", 4, "ACAC"},
                             {"ShufflingOffStillAlternates", 2, "AB", 6, "ABABAB", true},
                             {"ShufflingOffThreeRoundRobin", 3, "ABC", 6, "ABCABC", true},
                         }),
                         [](const auto& info) { return info.param.name; });

// After a time-out current is 0: the first command of the list waits last, so with both
// signals then set the second command runs.
TEST(WinThCommanderTest, TimeOutPutsCurrentBackToZero)
{
    std::string log;
    win_sig a, b;
    win_th_commander commander;
    commander.add(NamedCmd('A', a, log));
    commander.add(NamedCmd('B', b, log));
    EXPECT_FALSE(commander.select_cmd(10));
    a.fire();
    b.fire();
    EXPECT_TRUE(commander.select_cmd(1000));
    EXPECT_EQ(log, "B");
}

// A command's false result must be the cycle's result.
TEST(WinThCommanderTest, FailingCommandGivesFalse)
{
    std::string log;
    win_sig a;
    win_th_commander commander;
    commander.add(NamedCmd('A', a, log, false));
    a.fire();
    EXPECT_FALSE(commander.select_cmd(1000));
    EXPECT_EQ(log, "A");
}

// An empty commander must sleep its time-out instead of returning at once (a spinning loop).
TEST(WinThCommanderTest, EmptyCommanderSleepsTimeOut)
{
    win_th_commander commander;
    auto start = steady_clock::now();
    EXPECT_FALSE(commander.select_cmd(50));
    EXPECT_GE(steady_clock::now() - start, milliseconds(45));
}

// A wait that fails at once (a signal without a handle) must cost the time-out too.
TEST(WinThCommanderTest, FailedWaitSleepsTimeOut)
{
    std::string log;
    win_sig broken(nullptr);
    win_th_commander commander;
    commander.add(NamedCmd('X', broken, log));
    auto start = steady_clock::now();
    EXPECT_FALSE(commander.select_cmd(50));
    EXPECT_GE(steady_clock::now() - start, milliseconds(45));
    EXPECT_TRUE(log.empty());
}

// Copies hold their own clones: a copy outliving the original must still run its commands,
// and assignment must replace the target's commands.
TEST(WinThCommanderTest, CopyAndAssignmentCloneCommands)
{
    std::string log;
    win_sig a, b;
    win_th_commander assigned;
    assigned.add(NamedCmd('B', b, log));
    {
        auto original = std::make_unique<win_th_commander>();
        original->add(NamedCmd('A', a, log));
        win_th_commander copy(*original);
        assigned = *original;
        original.reset();
        a.fire();
        b.fire();
        EXPECT_TRUE(copy.select_cmd(1000));
    }
    a.clear();
    EXPECT_FALSE(assigned.select_cmd(10));
    a.fire();
    EXPECT_TRUE(assigned.select_cmd(1000));
    EXPECT_EQ(log, "AA");
}
