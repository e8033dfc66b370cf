// The texts, message sink and configuration file that the camera check tests share.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "station/core/texts/message_sink.h"
#include "station/core/texts/recording_string_source.h"

struct recording_serial_sink : message_sink
{
    void show(kind k, const std::string& text, const std::string& caption) override
    {
        errors += k == kind::error ? 1 : 0;
        texts.push_back(text);
        captions.push_back(caption);
    }
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    int errors = 0;
};

// Installs the texts and the sink for its lifetime and writes a configuration file.
class serial_environment
{
  public:
    explicit serial_environment(const std::string& body)
        : texts_({{122, "COM%d"}, {123, "No answer from the camera on %s."}, {121, "Cameras"}})
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("kelvane-serial-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
        std::filesystem::create_directories(dir_);
        std::ofstream(config()) << "<Kelvane>" << body << "</Kelvane>";
        string_source::install(&texts_);
        message_sink::install(&sink_);
    }
    ~serial_environment()
    {
        message_sink::install(nullptr);
        string_source::install(nullptr);
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path config() const { return dir_ / "Kelvane.xml"; }
    const recording_serial_sink& sink() const { return sink_; }

  private:
    static inline int count_ = 0;
    recording_string_source texts_;
    recording_serial_sink sink_;
    std::filesystem::path dir_;
};
