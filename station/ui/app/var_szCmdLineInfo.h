// The program's command line: every parameter kept in order, with one leading "/" or "-"
// removed, and nothing else done with it. Words are matched whole, without regard to case.
// Start-up thread only.
#pragma once

#include <string>
#include <vector>

class var_szCmdLineInfo
{
  public:
    // Splits argv[1..] into parameters (argv[0] is the program).
    void parse(int argc, const char* const* argv);
    // One parameter as the parser hands it over: appended whether or not it carried a flag.
    void ParseParam(const std::u16string& param, bool flag, bool last);
    // True when any parameter equals word, compared as whole strings without regard to case.
    bool has_param(const std::u16string& word) const;
    const std::vector<std::u16string>& params() const { return params_; }

  private:
    std::vector<std::u16string> params_;
};
