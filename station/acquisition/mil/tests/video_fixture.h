// A station set-up for recording: a temporary registry and data volume, the session folders
// as a process-wide service, and a camera system with one simulated camera.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/imaging/imaging.h"
#include "platform/imaging/sim_control.h"
#include "station/acquisition/mil/host_milsystem.h"
#include "station/acquisition/mil/truck_milsystem.h"
#include "station/acquisition/mil/video_settings.h"
#include "station/core/folders/file_system_imp.h"
#include "station/core/globals/locked_global.h"
#include "station/core/registry/registry.h"

class video_fixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("kelvane_mil_video_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "config");
        std::filesystem::create_directories(dir_ / "qstor");
        std::filesystem::create_directories(dir_ / "prog");
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        registry_ensure_branch();
        folders_ = std::make_unique<locked_global<file_system_imp>>(
            files::volume_list{{"QSTOR", dir_ / "qstor"}}, dir_ / "prog" / "Kelvane");
        imaging::sim::reset();
        imaging::app_control(imaging::default_value, imaging::control_error_print, 0);
        video_settings::set_create(false);
        video_settings::set_compress(true);
        host_ = std::make_unique<host_milsystem>();
        camera_.alloc(false);
        proxy_.set(&camera_);
    }
    void TearDown() override
    {
        proxy_.set(nullptr);
        camera_.free();
        host_.reset();
        imaging::sim::reset();
        video_settings::set_create(false);
        video_settings::set_compress(true);
        folders_.reset();
        ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path avi_dir() const { return dir_ / "qstor" / "QuorinData" / "avi"; }

    std::filesystem::path dir_;
    std::unique_ptr<locked_global<file_system_imp>> folders_;
    std::unique_ptr<host_milsystem> host_;
    truck_milsystem camera_;
    mil_system_proxy proxy_;
};
