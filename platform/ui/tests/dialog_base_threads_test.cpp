#include <atomic>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QLineEdit>
#include <QThread>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/ui/dialog_base.h"
#include "platform/ui/tests/gui_test_support.h"

namespace {

class posted_dialog : public dialog_base
{
  public:
    posted_dialog() : dialog_base(78, nullptr) {}

    std::vector<std::uint32_t> messages;

  protected:
    void build_controls() override
    {
        auto* layout = new QVBoxLayout(this);
        auto* edit = new QLineEdit(this);
        layout->addWidget(edit);
        add_control(1011, edit);
    }
    void on_message(std::uint32_t id, std::uint64_t, std::int64_t) override
    {
        messages.push_back(id);
    }
};

// Catches posted messages that do not reach the dialog, and widget changes from a worker that
// run on the worker thread instead of being queued behind the messages posted before them.
TEST(DialogBaseThreadsTest, PostsAndQueuedChangesRunOnGuiThreadInOrder)
{
    posted_dialog dialog;
    dialog.begin();
    std::atomic<bool> ran_on_gui = false;
    std::size_t messages_before_change = 0;
    std::thread worker([&] {
        post_message(dialog.handle(), 0x8001, 0, 0);
        dialog.run_on_gui([&] {
            ran_on_gui = QThread::currentThread() == dialog.thread();
            messages_before_change = dialog.messages.size();
            dialog.set_control_text(1011, QStringLiteral("from worker"));
        });
        post_message(dialog.handle(), 0x8040, 0, 0);
    });
    ASSERT_TRUE(process_until([&] { return dialog.messages.size() == 2; }));
    worker.join();
    EXPECT_TRUE(ran_on_gui);
    EXPECT_EQ(messages_before_change, 1u);
    EXPECT_EQ(dialog.control_text(1011), QStringLiteral("from worker"));
    EXPECT_EQ(dialog.messages, (std::vector<std::uint32_t>{0x8001, 0x8040}));
}

// Catches a queued change that still runs after its dialog is gone.
TEST(DialogBaseThreadsTest, QueuedChangeDiesWithTheDialog)
{
    int runs = 0;
    {
        posted_dialog dialog;
        std::thread worker([&] { dialog.run_on_gui([&] { ++runs; }); });
        worker.join();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

} // namespace
