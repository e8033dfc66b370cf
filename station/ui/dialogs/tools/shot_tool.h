// What the picture tools share: their command line, letting the windows draw, writing a
// picture and finding the texts that do not fit their controls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QThread>
#include <QWidget>

#include "station/ui/dialogs/QuorinSelector.h"

namespace shot_tool {

// <language code> <output folder>, the folder made if missing.
struct arguments
{
    std::uint32_t code = 0;
    QDir out;
    // The language's catalogue file, and its name without the extension for the picture names.
    const char* catalogue = nullptr;
    QString language;
};

// Prints the usage and gives nothing when the command line is not the two arguments.
inline std::optional<arguments> parse_arguments(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <language code> <output folder>\n", argv[0]);
        return std::nullopt;
    }
    arguments a;
    a.code = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    a.out = QDir(QString::fromLocal8Bit(argv[2]));
    a.out.mkpath(QStringLiteral("."));
    a.catalogue = QuorinSelector::catalogue_of(QuorinSelector::row_of(a.code));
    a.language = QString::fromLatin1(a.catalogue).section(QLatin1Char('.'), 0, 0);
    return a;
}

// Runs the event loop for ticks of 10 ms, so that layouts, timers and paints have happened.
inline void settle(int ticks)
{
    for (int i = 0; i < ticks; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// Says so on the error output when the picture cannot be written.
inline bool save(const QPixmap& picture, const QString& file)
{
    if (picture.save(file))
        return true;
    std::fprintf(stderr, "cannot write %s\n", file.toUtf8().constData());
    return false;
}

// A text is clipped when the control is narrower or lower than the text needs. Reports each
// one under the window's name and gives how many there are.
inline int report_clipped(QWidget& window, const QString& name)
{
    int clipped = 0;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap())
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(widget))
            text = box->title();
        if (text.isEmpty())
            continue;
        const QSize needed = widget->minimumSizeHint();
        if (widget->width() < needed.width() || widget->height() < needed.height()) {
            std::fprintf(stderr, "%s: \"%s\" needs %dx%d, has %dx%d\n", name.toUtf8().constData(),
                         text.toUtf8().constData(), needed.width(), needed.height(),
                         widget->width(), widget->height());
            ++clipped;
        }
    }
    return clipped;
}

} // namespace shot_tool
