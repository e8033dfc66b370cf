// Opens scripted ports by name for tests; a name without a script cannot be opened. Records
// every open in order. One thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial/port_opener.h"
#include "platform/serial/scripted_port.h"

namespace serial {

class scripted_opener : public port_opener
{
  public:
    void script(const std::string& name, port_script script);

    std::unique_ptr<port> open(const std::string& name) override;

    // Every name asked for, opened or not.
    const std::vector<std::string>& opened() const { return opened_; }
    // The ports that were opened, in order.
    const std::vector<std::shared_ptr<port_record>>& ports() const { return ports_; }

  private:
    std::map<std::string, port_script> scripts_;
    std::vector<std::string> opened_;
    std::vector<std::shared_ptr<port_record>> ports_;
};

} // namespace serial
