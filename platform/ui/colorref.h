// Colour values as the station stores them (0x00BBGGRR: red in the low byte) turned into Qt
// colours. Every widget of ours converts through this one function. Any thread.
#pragma once

#include <cstdint>

#include <QColor>

QColor colorref_to_qcolor(std::uint32_t colorref);
