// A folder of the running test's own below the system's temporary folder (TMPDIR), made empty
// when the object is built and removed with everything in it when the object goes. Tests only;
// build it on the test's thread while the test runs (it is named after the test).
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include <gtest/gtest.h>

class scoped_test_folder
{
  public:
    // Named prefix_pid_suite_test. The '/' of a parameterised suite or test name becomes '_':
    // left in, it would make a tree whose upper folders nothing removes.
    explicit scoped_test_folder(const std::string& prefix)
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = prefix + "_" + std::to_string(::getpid());
        if (info)
            name += std::string("_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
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
