// A folder of the running test's own below the system's temporary folder (TMPDIR), made empty
// when the object is built and removed with everything in it when the object goes. Tests only.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

class scoped_test_folder
{
  public:
    // Named prefix_pid_N, N counting the folders this process made: unique while each is in
    // use, and short, since some tests fill a path up to its length limit below the folder.
    explicit scoped_test_folder(const std::string& prefix)
    {
        static int made = 0;
        const std::string name =
            prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~scoped_test_folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    scoped_test_folder(const scoped_test_folder&) = delete;
    scoped_test_folder& operator=(const scoped_test_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};
