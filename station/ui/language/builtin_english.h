// The English operator texts compiled into the program. Any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class builtin_english
{
  public:
    // Numbered strings by id.
    static const std::map<std::uint32_t, std::string>& strings();
    // Menu texts by (menu, command).
    static const std::map<std::pair<std::uint32_t, std::uint32_t>, std::string>& menus();
    // Dialog texts by (dialog, control id or "title").
    static const std::map<std::pair<std::uint32_t, std::string>, std::string>& dialogs();
};
