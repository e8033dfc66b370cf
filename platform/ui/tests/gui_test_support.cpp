/*
 * Renders widgets into images for pixel checks and pumps the GUI thread's events while a test
 * waits.
 */
#include "platform/ui/tests/gui_test_support.h"

#include <chrono>

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

QImage grab_image(QWidget* widget)
{
    return widget->grab().toImage();
}

// Repaints the whole widget on each call; for many pixels, grab once and read the image.
QColor pixel_at(QWidget* widget, QPoint point)
{
    return grab_image(widget).pixelColor(point);
}

bool has_pixel(const QImage& image, const QColor& color)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color)
                return true;
        }
    }
    return false;
}

bool process_until(const std::function<bool()>& condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Tested before any event runs, so a condition that already holds returns at once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns early once nothing is pending; the sleep keeps the wait from
        // spinning.
        QThread::msleep(1);
    }
    return true;
}
