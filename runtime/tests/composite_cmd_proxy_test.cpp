#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/composite_cmd_proxy.h"

namespace {

// Appends its name to a shared log when run; returns the result it was given. Counts live
// instances so that leaked or double-freed clones show.
class RecordingCmd : public clonable_cmd
{
  public:
    RecordingCmd(std::string name, std::vector<std::string>& log, bool result = true)
        : name_(std::move(name)), log_(&log), result_(result)
    {
        ++alive;
    }
    RecordingCmd(const RecordingCmd& other)
        : clonable_cmd(other), name_(other.name_), log_(other.log_), result_(other.result_)
    {
        ++alive;
    }
    ~RecordingCmd() override { --alive; }

    bool do_cmd() override
    {
        log_->push_back(name_);
        return result_;
    }
    clonable_cmd* clone() const override { return new RecordingCmd(*this); }

    static inline int alive = 0;

  private:
    std::string name_;
    std::vector<std::string>* log_;
    bool result_;
};

class ThrowingCmd : public clonable_cmd
{
  public:
    bool do_cmd() override { throw std::runtime_error("member failed"); }
    clonable_cmd* clone() const override { return new ThrowingCmd(*this); }
};

class CompositeCmdProxyTest : public ::testing::Test
{
  protected:
    void TearDown() override { EXPECT_EQ(RecordingCmd::alive, 0); }

    std::vector<std::string> log_;
};

} // namespace

// An empty composite that reported failure would fail every report run through it.
TEST_F(CompositeCmdProxyTest, EmptyRunsTrue)
{
    composite_cmd_proxy c;
    EXPECT_TRUE(c.do_cmd());
}

// Members must run in order and the first false must stop the run and be the result.
TEST_F(CompositeCmdProxyTest, RunsInOrderAndStopsAtFirstFalse)
{
    composite_cmd_proxy c;
    c.add(RecordingCmd("a", log_));
    c.add(RecordingCmd("b", log_, false));
    c.add(RecordingCmd("c", log_));
    EXPECT_FALSE(c.do_cmd());
    EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
    log_.clear();
    c.clear();
    c.add(RecordingCmd("x", log_));
    c.add(RecordingCmd("y", log_));
    EXPECT_TRUE(c.do_cmd());
    EXPECT_EQ(log_, (std::vector<std::string>{"x", "y"}));
}

// The composite must keep a clone: the caller may destroy its command right after add.
TEST_F(CompositeCmdProxyTest, KeepsCloneOfCallersCommand)
{
    composite_cmd_proxy c;
    {
        RecordingCmd temporary("t", log_);
        c.add(temporary);
    }
    EXPECT_TRUE(c.do_cmd());
    EXPECT_EQ(log_, (std::vector<std::string>{"t"}));
}

// A shallow copy would share commands: clearing the copy would empty (or free) the original's.
TEST_F(CompositeCmdProxyTest, CopyIsDeep)
{
    composite_cmd_proxy c;
    c.add(RecordingCmd("a", log_));
    {
        composite_cmd_proxy copy(c);
        copy.clear();
        EXPECT_TRUE(copy.do_cmd());
        EXPECT_TRUE(log_.empty());
    }
    EXPECT_TRUE(c.do_cmd());
    EXPECT_EQ(log_, (std::vector<std::string>{"a"}));
}

// clone() must give a composite with copies of the same commands in the same order.
TEST_F(CompositeCmdProxyTest, CloneRunsSameCommands)
{
    composite_cmd_proxy c;
    c.add(RecordingCmd("a", log_));
    c.add(RecordingCmd("b", log_));
    std::unique_ptr<clonable_cmd> clone(c.clone());
    c.clear();
    EXPECT_TRUE(clone->do_cmd());
    EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
}

// Assignment must replace the target's commands; self-assignment must keep them (a clear
// before cloning from itself would lose them).
TEST_F(CompositeCmdProxyTest, AssignmentReplacesAndSelfAssignmentKeeps)
{
    composite_cmd_proxy a, b;
    a.add(RecordingCmd("a", log_));
    b.add(RecordingCmd("b1", log_));
    b.add(RecordingCmd("b2", log_));
    a = b;
    const composite_cmd_proxy& same = a;
    a = same;
    EXPECT_TRUE(a.do_cmd());
    EXPECT_EQ(log_, (std::vector<std::string>{"b1", "b2"}));
}

// The composite records nothing about a throwing member; the exception reaches the caller.
TEST_F(CompositeCmdProxyTest, MemberExceptionPassesThrough)
{
    composite_cmd_proxy c;
    c.add(ThrowingCmd());
    c.add(RecordingCmd("after", log_));
    EXPECT_THROW(c.do_cmd(), std::runtime_error);
    EXPECT_TRUE(log_.empty());
}
