// Facade of the process-wide directory mapper: no data, no lock. Any thread. Without a
// process-wide mapper (tests) it works the answer out afresh each time.
#pragma once

#include <string>

class directory_mapper
{
  public:
    virtual ~directory_mapper() = default;
    // The program folder, ending with "/".
    std::string get_app_directory() const;
    std::string get_filter_data_path() const;
};
