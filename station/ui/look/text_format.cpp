/*
 * Builds the text in one left-to-right pass: ordinary characters are copied, and a placeholder
 * with a conversion character takes the next argument and passes through apply(). The letter in
 * the placeholder is merely a wish; apply() picks the length modifier and conversion from the type
 * the argument really holds, so that the format given to asprintf agrees with the value behind it.
 */
#include "station/ui/look/text_format.h"

#include <string>

namespace {

// The directive's flags, width and precision, with a conversion of our choice.
QString apply(const std::string& directive, char conversion, const text_arg& arg)
{
    std::string format = "%" + directive;
    // For "%05d" with 42 the directive is "05" and the format becomes "%05lld", which prints
    // 00042.
    if (const auto* i = std::get_if<std::int64_t>(&arg)) {
        if (conversion == 'g' || conversion == 'f' || conversion == 'e')
            return QString::asprintf((format + conversion).c_str(), static_cast<double>(*i));
        if (conversion == 'u' || conversion == 'x' || conversion == 'X')
            return QString::asprintf((format + "ll" + conversion).c_str(),
                                     static_cast<unsigned long long>(*i));
        return QString::asprintf((format + "lld").c_str(), static_cast<long long>(*i));
    }
    if (const auto* u = std::get_if<std::uint64_t>(&arg)) {
        if (conversion == 'g' || conversion == 'f' || conversion == 'e')
            return QString::asprintf((format + conversion).c_str(), static_cast<double>(*u));
        if (conversion == 'd' || conversion == 'i')
            return QString::asprintf((format + "lld").c_str(), static_cast<long long>(*u));
        char c = (conversion == 'x' || conversion == 'X') ? conversion : 'u';
        return QString::asprintf((format + "ll" + c).c_str(), static_cast<unsigned long long>(*u));
    }
    if (const auto* d = std::get_if<double>(&arg)) {
        char c = (conversion == 'f' || conversion == 'e') ? conversion : 'g';
        return QString::asprintf((format + c).c_str(), *d);
    }
    // Characters and text are returned whole: width and precision are not applied to them.
    if (const auto* ch = std::get_if<char16_t>(&arg))
        return QString(QChar(*ch));
    return std::get<QString>(arg);
}

bool is_directive_char(QChar c)
{
    // No '*' here: it would make asprintf read a width from an argument that is not passed.
    return QStringLiteral("-+ #0123456789.").contains(c);
}

} // namespace

QString format_text(const QString& format, const std::vector<text_arg>& args)
{
    QString out;
    std::size_t next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        QChar c = format[i];
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        if (format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        std::string directive;
        qsizetype j = i + 1;
        while (j < format.size() && is_directive_char(format[j]) && directive.size() < 16)
            directive += static_cast<char>(format[j++].unicode());
        // Length modifiers carry no meaning here: every argument has its own type.
        while (j < format.size() && QStringLiteral("hlLqjzt").contains(format[j]))
            ++j;
        // The text ended inside a placeholder, which is dropped: "50% " gives "50".
        if (j >= format.size())
            break;
        char conversion = static_cast<char>(format[j].toLatin1());
        i = j;
        if (next < args.size())
            out += apply(directive, conversion, args[next++]);
    }
    return out;
}
