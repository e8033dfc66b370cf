#include <atomic>

#include <gtest/gtest.h>

#include "runtime/dynamic_cmd_processor.h"
#include "runtime/win_sig.h"
#include "runtime/win_th_cmd.h"

namespace {

class IdleCmd : public win_th_cmd
{
  public:
    bool do_cmd() override { return true; }
    win_th_cmd* clone_win_th_cmd() const override { return new IdleCmd(*this); }
    const win_sig_base& get_signal() const override { return sig_; }

  private:
    static inline win_sig sig_;
};

} // namespace

// In a fresh process the tag counter starts at 0: the first processor's built-ins take 1 and
// 2, its first own command 3. Kept in its own program so no other test takes tags first.
TEST(DynamicCmdProcessorFreshTest, FirstProcessorTakesTagsOneTwoThree)
{
    dynamic_cmd_processor p;
    unsigned long tag = 0;
    ASSERT_TRUE(p.add_cmd(IdleCmd(), tag));
    EXPECT_EQ(tag, 3u);
}
