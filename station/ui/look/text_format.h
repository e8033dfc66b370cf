// printf-style formatting of the numbered operator texts (%d, %u, %c, %s, %g, %f, %x with
// flags, width and precision), safe against a format whose placeholders do not match the
// arguments: a missing argument prints nothing, a surplus one is ignored, a placeholder of
// another type prints the argument as its own type. Any thread.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include <QString>

using text_arg = std::variant<std::int64_t, std::uint64_t, double, QString, char16_t>;

QString format_text(const QString& format, const std::vector<text_arg>& args);
