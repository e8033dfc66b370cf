/*
 * Turns the local 8-bit argv strings into a UTF-16 list, each passing from parse through
 * ParseParam, that has_param later searches from front to back.
 */
#include "station/ui/app/var_szCmdLineInfo.h"

#include <QString>

void var_szCmdLineInfo::parse(int argc, const char* const* argv)
{
    for (int n = 1; n < argc; ++n) {
        std::u16string param = QString::fromLocal8Bit(argv[n]).toStdU16String();
        bool flag = false;
        // The empty test guards front(), which is undefined on an empty string; a lone "/" becomes
        // an empty parameter and is still kept.
        if (!param.empty() && (param.front() == u'/' || param.front() == u'-')) {
            param.erase(0, 1);
            flag = true;
        }
        ParseParam(param, flag, n == argc - 1);
    }
}

void var_szCmdLineInfo::ParseParam(const std::u16string& param, bool, bool)
{
    params_.push_back(param);
}

bool var_szCmdLineInfo::has_param(const std::u16string& word) const
{
    const QString wanted = QString::fromStdU16String(word);
    for (const std::u16string& param : params_) {
        if (QString::fromStdU16String(param).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
