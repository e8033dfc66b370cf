// A fresh simulated imaging library with the host system and one camera system, the camera
// reached through proxy_ as the station's objects reach it.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/imaging/imaging.h"
#include "platform/imaging/sim_control.h"
#include "station/acquisition/mil/host_milsystem.h"
#include "station/acquisition/mil/mil_system_proxy.h"
#include "station/acquisition/mil/truck_milsystem.h"

class camera_system_fixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        imaging::sim::reset();
        imaging::app_control(imaging::default_value, imaging::control_error_print, 0);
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
    }

    std::unique_ptr<host_milsystem> host_;
    truck_milsystem camera_;
    mil_system_proxy proxy_;
};
