// The application object: runs the whole program once the QApplication exists, from the
// single-instance check through the modal main dialog. One process-wide instance, built at
// load with the other process-wide objects (it holds nothing and touches no window there).
// Start-up thread (the GUI thread) only.
#pragma once

#include <cstdint>
#include <filesystem>

class var_szCmdLineInfo;

class CKelvaneApp
{
  public:
    CKelvaneApp() = default;
    ~CKelvaneApp() = default;
    CKelvaneApp(const CKelvaneApp&) = delete;
    CKelvaneApp& operator=(const CKelvaneApp&) = delete;

    // The start-up, the modal run and the end; always false (nothing more to run). A
    // QApplication must exist. argv: the program's own command line.
    bool InitInstance(int argc, const char* const* argv);
    // The process's exit code once InitInstance has returned: 0 after the dialog closed, 1 when
    // another instance runs, the sockets failed or the selector was cancelled.
    int exit_code() const { return exit_code_; }

    // The words of the command line that start-up reads, in the order it tests them.
    struct words
    {
        bool onboard = false;
        bool clearbuf = false;
        bool remap = false;
        bool fastquit = false;
        bool lerr = false;
    };
    static words read_words(const var_szCmdLineInfo& line);
    // Fills the image geometry from the configuration file's Encoder section (its defaults
    // when the section or the file is missing, or when the geometry is refused: then one
    // error naming the value goes to the session log and to standard error).
    static void read_image_geometry(const std::filesystem::path& config);

  private:
    int exit_code_ = 0;
};
