// The texts, message sink and configuration file that the camera check tests share.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/tests/scoped_test_folder.h"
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
        std::ofstream(config()) << "<Kelvane>" << body << "</Kelvane>";
        string_source::install(&texts_);
        message_sink::install(&sink_);
    }
    ~serial_environment()
    {
        message_sink::install(nullptr);
        string_source::install(nullptr);
    }

    std::filesystem::path config() const { return folder_.path() / "Kelvane.xml"; }
    const recording_serial_sink& sink() const { return sink_; }

  private:
    recording_string_source texts_;
    recording_serial_sink sink_;
    scoped_test_folder folder_{"kelvane_serial"};
};
