// Records what the link library's receive callback delivers, per channel key, so tests can
// wait for it. The callback is a plain function, so the recorder is one per process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peltra_test {

class callback_recorder
{
  public:
    static callback_recorder& instance();
    // The receive callback to give the library.
    static void callback(const char* data, int length, int key);

    void clear();
    std::string bytes(int key);
    std::vector<int> chunks(int key);
    // Length-0 calls: one per connection that the peer ended.
    int close_marks(int key);
    std::thread::id last_thread();
    bool wait_for_bytes(int key, size_t n, std::chrono::milliseconds deadline);
    bool wait_for_close_marks(int key, int n, std::chrono::milliseconds deadline);

  private:
    struct record
    {
        std::string bytes;
        std::vector<int> chunks;
        int close_marks = 0;
    };

    void add(const char* data, int length, int key);

    std::mutex lock_;
    std::condition_variable changed_;
    std::map<int, record> records_; // guarded by lock_
    std::thread::id last_thread_;   // guarded by lock_
};

} // namespace peltra_test
