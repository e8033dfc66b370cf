// The texts shown before any language is chosen (another instance runs, sockets unavailable):
// from the English catalogue beside the program, or the built-in English when even that
// cannot be read. Any thread.
#pragma once

#include <cstdint>

#include <QString>

QString startup_text(std::uint32_t id);
