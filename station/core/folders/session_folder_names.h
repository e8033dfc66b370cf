// Chooses the folder of a host session below the base folders so that two different session
// names never share one, while a name sent again (in this run or an earlier one) finds its own
// folder again. Used by the data folders under their lock; not thread-safe by itself.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class session_folder_names
{
  public:
    // Makes the session's folder below each base and returns those folders, one per base in
    // the bases' order, each empty where its base is empty or too long to hold it. The folder's
    // name is the cleaned name (files::clean_folder_name, at most max_units units), or its first
    // numbered form that belongs to no other session name. A folder belongs to the name kept in
    // its marker file, or without one to the name its own name spells; the marker is written
    // wherever the two differ, so that the next run knows whose folder it is.
    std::vector<std::filesystem::path> open(std::u16string_view name,
                                            const std::vector<std::filesystem::path>& bases,
                                            std::size_t max_units);

  private:
    std::string choose(std::u16string_view name, const std::vector<std::filesystem::path>& bases,
                       std::size_t max_units) const;
    bool is_free_for(std::u16string_view name, const std::string& folder,
                     const std::vector<std::filesystem::path>& bases) const;

    // This run's sessions: which name opened which folder, both ways, so that a folder whose
    // marker could not be written is still never given to a second name.
    std::map<std::u16string, std::string, std::less<>> folder_of_;
    std::map<std::string, std::u16string, std::less<>> name_of_;
};
