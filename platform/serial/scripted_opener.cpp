/*
 * Each opened port gets its own copy of the script and a record shared with the opener, which
 * therefore outlives the port.
 */
#include "platform/serial/scripted_opener.h"

namespace serial {

void scripted_opener::script(const std::string& name, port_script script)
{
    scripts_[name] = std::move(script);
}

std::unique_ptr<port> scripted_opener::open(const std::string& name)
{
    // Noted before the lookup, so refused names are listed too.
    opened_.push_back(name);
    auto it = scripts_.find(name);
    if (it == scripts_.end() || !it->second.present)
        return nullptr;
    auto record = std::make_shared<port_record>();
    record->name = name;
    ports_.push_back(record);
    return std::make_unique<scripted_port>(it->second, record);
}

} // namespace serial
