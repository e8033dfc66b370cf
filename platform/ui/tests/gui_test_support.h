// Helpers for the GUI tests: pixels of a painted widget, and waiting on the event loop for
// a condition with a generous deadline.
#pragma once

#include <functional>

#include <QColor>
#include <QImage>
#include <QPoint>

class QWidget;

// The widget as it paints itself now, at one device pixel per logical pixel.
QImage grab_image(QWidget* widget);
QColor pixel_at(QWidget* widget, QPoint point);
// Whether any pixel of the image has exactly the colour.
bool has_pixel(const QImage& image, const QColor& color);
// Runs the event loop until the condition holds or 20 s pass; returns the condition.
bool process_until(const std::function<bool()>& condition);
