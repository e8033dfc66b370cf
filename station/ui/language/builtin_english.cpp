/*
 * Holds three constant lookup tables, for plain texts, menu items and dialog controls, each behind
 * its own accessor. A table is a function-local static: the first call builds it, and later calls
 * return a reference to the same map. C++ makes that first construction thread-safe, and since the
 * maps are const, several threads may read them without a lock. Each table has its own key space,
 * so a number such as 138 is a language name in one and the Options dialog in another.
 */
#include "station/ui/language/builtin_english.h"
// The English texts compiled into the program: the last fallback of every catalogue entry and
// the texts of the boxes shown before any catalogue is loaded. Kelvane-en-us.json holds the same.
const std::map<std::uint32_t, std::string>& builtin_english::strings()
{
    // Many entries are printf formats, so an edit must keep the conversions in number, order and
    // type. Entry 102 with '+', 12, 3 and 5 gives "+12 ft 3 in 5/16 in"; in 133 the doubled %%
    // prints one percent sign. The numbering has gaps, such as 129 and 132, so a lookup must allow
    // for a missing key.
    static const std::map<std::uint32_t, std::string> table{
        {101, "&About Kelvane..."},
        {102, "Current offset: %c%d ft %d in %d/16 in"},
        {103, "The network sockets could not be started. The program will close."},
        {104, "Version %u.%u.%u.%u"},
        {105, "Kelvane"},
        {106, "Kelvane - starting"},
        {107, "Kelvane - running"},
        {108, "Kelvane - stopping"},
        {109, "Set-up"},
        {110, "Leave set-up"},
        {111, "Rail image"},
        {112, "The serial check of the cameras failed. Try again?"},
        {113, "Test_%d"},
        {114, "Acquiring"},
        {115, "Waiting"},
        {116, "Simulation on"},
        {117, "Set-up mode"},
        {118, "Paused"},
        {119, "Ready"},
        {120, "Unknown state"},
        {121, "Kelvane error"},
        {122, "COM%d"},
        {123, "The serial port %s could not be opened."},
        {124, "%d"},
        {125, "%.1f in"},
        {126, "Image_%08u"},
        {127, "&Options..."},
        {128, "A recording is in progress: the settings cannot be changed now."},
        {130, "Compression is not available on this camera system."},
        {131, "Kelvane is already running."},
        {133, "Check the data volume: it must be labelled QSTOR and keep free space (%d %% free)."},
        {134, "English"},
        {135, "Deutsch"},
        {136, "Español"},
        {137, "Português"},
        {138, "中文"},
        {139, "The left camera is ahead of the right camera: the cameras are out of step."},
        {140, "The right camera is ahead of the left camera: the cameras are out of step."},
        {142, "The image memory could not be allocated."},
    };
    return table;
}

const std::map<std::pair<std::uint32_t, std::uint32_t>, std::string>& builtin_english::menus()
{
    // The key is the menu number, then the command number. Menu 132 is unrelated to the entries
    // under 132 in the dialog table, which belong to the position offset dialog.
    static const std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> table{
        {{132, 32771}, "Transpose"}, {{132, 32772}, "Zoom in"},     {{132, 32773}, "Zoom out"},
        {{132, 32774}, "Fit / 1:1"}, {{132, 32775}, "Grid on/off"},
    };
    return table;
}

const std::map<std::pair<std::uint32_t, std::string>, std::string>& builtin_english::dialogs()
{
    // The second key is text because "title" stands beside the control numbers, so a numeric id
    // must be turned into plain decimal digits before the lookup. Keys also sort as text, "1004"
    // before "2". In dialog 129 the numbers do not follow severity: NONE is 1004, TRACE 1005 and
    // FATAL 1010. A pair entered twice would compile, but the map would keep only one of its
    // texts.
    static const std::map<std::pair<std::uint32_t, std::string>, std::string> table{
        {{100, "title"}, "About Kelvane"},
        {{100, "1"}, "OK"},
        {{100, "1078"}, "Kelvane rail-inspection station"},
        {{102, "title"}, "Kelvane"},
        {{129, "title"}, "Level log"},
        {{129, "1"}, "OK"},
        {{129, "2"}, "Cancel"},
        {{129, "1004"}, "NONE"},
        {{129, "1010"}, "FATAL"},
        {{129, "1009"}, "ERROR"},
        {{129, "1008"}, "WARN"},
        {{129, "1007"}, "INFO"},
        {{129, "1006"}, "DEBUG"},
        {{129, "1005"}, "TRACE"},
        {{129, "1012"}, "Browse..."},
        {{129, "1013"}, "Log file:"},
        {{132, "title"}, "Position offset"},
        {{132, "1"}, "OK"},
        {{132, "2"}, "Cancel"},
        {{132, "1028"}, "Add (+)"},
        {{132, "1029"}, "Subtract (-)"},
        {{132, "1031"}, "Feet"},
        {{132, "1032"}, "Inches"},
        {{132, "1033"}, "Sixteenths"},
        {{135, "title"}, "Trigger monitor"},
        {{135, "1"}, "OK"},
        {{135, "2"}, "Cancel"},
        {{135, "1026"}, "Offset..."},
        {{135, "1071"}, "Live"},
        {{135, "1081"}, "Counters"},
        {{135, "1082"}, "Frames"},
        {{135, "1083"}, "Encoder A"},
        {{135, "1084"}, "Encoder B"},
        {{135, "1085"}, "Difference"},
        {{135, "1086"}, "Latest record"},
        {{138, "title"}, "Options"},
        {{138, "1"}, "OK"},
        {{138, "2"}, "Cancel"},
        {{138, "1075"}, "Create AVI recordings"},
        {{138, "1076"}, "Compress the recordings"},
        {{140, "title"}, "Kelvane"},
        {{140, "1087"}, "GigE Vision cameras"},
        {{140, "1092"}, "Frame grabber"},
        {{140, "1106"}, "Language"},
        {{140, "1"}, "OK"},
        {{140, "2"}, "Cancel"},
    };
    return table;
}
