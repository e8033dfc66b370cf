#include <memory>

#include <gtest/gtest.h>

#include "runtime/asm_th_command.h"
#include "runtime/win_sig.h"

namespace {

class CountingCmd : public clonable_cmd
{
  public:
    bool do_cmd() override
    {
        ++runs;
        return runs % 2 == 1;
    }
    clonable_cmd* clone() const override { return new CountingCmd(*this); }

    int runs = 0;
};

} // namespace

// Clones must share the one signal (a processor selects by it) but must not share the
// command's state; the result of the command must come through.
TEST(AsmThCommandTest, ClonesShareSignalAndRunSeparateCopies)
{
    win_sig sig;
    CountingCmd counting;
    asm_th_command cmd(counting, sig);
    std::unique_ptr<win_th_cmd> copy(cmd.clone_win_th_cmd());
    std::unique_ptr<clonable_cmd> plain(copy->clone());

    EXPECT_EQ(&cmd.get_signal(), &sig);
    EXPECT_EQ(&copy->get_signal(), &sig);
    EXPECT_EQ(&dynamic_cast<win_th_cmd&>(*plain).get_signal(), &sig);

    EXPECT_TRUE(cmd.do_cmd());
    EXPECT_FALSE(cmd.do_cmd());
    EXPECT_TRUE(copy->do_cmd());
    EXPECT_TRUE(plain->do_cmd());
    EXPECT_EQ(counting.runs, 0);
}
