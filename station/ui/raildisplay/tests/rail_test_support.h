// Test fixture of the rail display: a private registry, the image-buffer registry, the image
// geometry restored after each test, the imaging factory destroyed after each test, and
// tagged images whose pixels tell where they came from.
#pragma once

#include <cstdint>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <gtest/gtest.h>

#include "platform/registry/tests/registry_sandbox.h"
#include "station/acquisition/mil/mil_factory_token.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/images/_matrix_2D.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/mem_buf_proxy.h"
#include "station/ui/raildisplay/RailWin.h"

// The overlapped window with caption, system menu, sizing border, minimise and maximise.
inline constexpr std::uint32_t overlapped_window = 0xCF0000;

class RailFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        saved_ = encoder_settings::global();
        set_lines_per_inch(96);
    }
    void TearDown() override
    {
        RailWin::set_menu_responder({});
        for (QPointer<RailWin>& w : windows_) {
            if (w != nullptr) {
                w->close_and_delete();
            }
        }
        flush_deletions();
        mil_factory_token().destroy();
        encoder_settings::global() = saved_;
    }

    static void set_lines_per_inch(std::uint32_t ppi)
    {
        encoder_settings::global().set_ppi(ppi);
        encoder_settings::global().set_res_reduction_factor(1);
        encoder_settings::global().set_image_inches(24);
    }

    // Runs the deletions a closed window asked for.
    static void flush_deletions()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // A window made as the main dialog makes it, kept for the tear-down.
    RailWin* make_window(size_2D size, bool transposed, window_rect rect)
    {
        auto* w = new RailWin;
        w->set_size(size);
        w->set_transposed(transposed ? 1 : 0);
        EXPECT_TRUE(w->Create(nullptr, QStringLiteral("Rail"), overlapped_window, rect, nullptr, 0,
                              0, nullptr));
        windows_.emplace_back(w);
        return w;
    }
    void keep(RailWin* w) { windows_.emplace_back(w); }

    static std::uint8_t pixel(const _matrix_2D& image, std::uint32_t x, std::uint32_t y)
    {
        return image.data()[y * image.pitch() + x];
    }

    // Every pixel of an image of fewer than 16 rows and columns tells its row and column.
    static std::uint8_t tag(std::uint32_t row, std::uint32_t column)
    {
        return static_cast<std::uint8_t>(row << 4 | column);
    }
    static mem_2D_buf tagged_image(size_2D size)
    {
        mem_2D_buf image;
        image.resize(size);
        for (std::uint32_t y = 0; y < size.height; ++y) {
            for (std::uint32_t x = 0; x < size.width; ++x) {
                image.data()[y * size.width + x] = tag(y, x);
            }
        }
        return image;
    }

    registry_sandbox registry_;
    image_buffer_registry images_;
    encoder_settings saved_;
    std::vector<QPointer<RailWin>> windows_;
};
