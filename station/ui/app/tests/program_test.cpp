// The program in processes of its own, on the offscreen platform: a station folder of its own
// (the program, its catalogues, ethernet_link.cfg naming the host simulator on 127.0.0.1), a
// private registry, runtime folder and data volume.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A child process with its standard input and output as pipes and its standard error in a
// file.
class child
{
  public:
    child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const fs::path& err_file)
    {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> env_text;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!env.count(entry.substr(0, entry.find('='))))
                env_text.push_back(entry);
        }
        for (const auto& [name, value] : env)
            env_text.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& e : env_text)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = argv;
        std::vector<char*> argp;
        for (auto& a : args)
            argp.push_back(a.data());
        argp.push_back(nullptr);
        if (posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        to_ = ::fdopen(in[1], "w");
        from_ = ::fdopen(out[0], "r");
    }
    ~child()
    {
        if (to_)
            std::fclose(to_);
        if (from_)
            std::fclose(from_);
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    bool running() const { return pid_ > 0; }
    void signal(int number) { ::kill(pid_, number); }
    // The exit code, or -1 when it has not ended within the time (or ended by a signal).
    int wait(std::chrono::seconds limit = 60s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    bool alive()
    {
        int status = 0;
        return ::waitpid(pid_, &status, WNOHANG) == 0;
    }
    void write_line(const std::string& line)
    {
        std::fputs((line + "\n").c_str(), to_);
        std::fflush(to_);
    }
    std::string read_line()
    {
        char buffer[4096];
        if (!std::fgets(buffer, sizeof buffer, from_))
            return {};
        std::string text = buffer;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }

  private:
    pid_t pid_ = -1;
    bool exited_ = false;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

class ProgramTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder_.emplace("kelvane_program");
        root_ = folder_->path();
        for (const char* sub : {"station", "data", "config", "runtime"})
            fs::create_directories(root_ / sub);
        fs::permissions(root_ / "runtime", fs::perms::owner_all);
        const fs::path program = KELVANE_PROGRAM;
        fs::copy_file(program, station() / "Kelvane");
        for (const auto& entry : fs::directory_iterator(program.parent_path()))
            if (entry.path().extension() == ".json")
                fs::copy_file(entry.path(), station() / entry.path().filename());
    }
    void TearDown() override
    {
        host_.reset();
        folder_.reset();
    }
    fs::path station() const { return root_ / "station"; }
    fs::path data() const { return root_ / "data" / "QuorinData"; }

    // The host simulator, listening on a free port of 127.0.0.1 named in ethernet_link.cfg.
    void start_host()
    {
        host_ =
            std::make_unique<child>(std::vector<std::string>{"/usr/bin/python3", KELVANE_HOST_SIM},
                                    std::map<std::string, std::string>{}, root_ / "host.err");
        const std::string first = host_->read_line();
        ASSERT_EQ(first.rfind("port ", 0), 0u) << first;
        std::ofstream(station() / "ethernet_link.cfg") << "127.0.0.1 " << first.substr(5) << "\n";
    }
    std::string host(const std::string& line)
    {
        host_->write_line(line);
        return host_->read_line();
    }
    // An expect that passes over the station's own keep-alives and link checks.
    std::string expect_skipping(const std::string& line)
    {
        std::string answer;
        for (int n = 0; n < 20; ++n) {
            answer = host(line);
            if (answer.find("got keep_alive") == std::string::npos &&
                answer.find("got link_check") == std::string::npos)
                break;
        }
        return answer;
    }
    void expect_host(const std::string& line)
    {
        const std::string answer = host(line);
        EXPECT_EQ(answer.rfind("ok", 0), 0u) << line << ": " << answer;
    }
    std::unique_ptr<child> start_station(std::vector<std::string> words = {},
                                         const std::string& err = "station.err")
    {
        std::vector<std::string> argv{(station() / "Kelvane").string()};
        argv.insert(argv.end(), words.begin(), words.end());
        return std::make_unique<child>(
            argv,
            std::map<std::string, std::string>{
                {"QT_QPA_PLATFORM", "offscreen"},
                {"XDG_CONFIG_HOME", (root_ / "config").string()},
                {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
                {"KELVANE_VOLUMES", "QSTOR=" + (root_ / "data").string()},
                {"KELVANE_CAMERAS", "gige"},
                {"KELVANE_UNATTENDED", "1"},
                {"KELVANE_VEHICLE_KMH", "20"},
            },
            root_ / err);
    }
    std::string text_of(const std::string& file) const
    {
        std::ifstream in(root_ / file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::size_t files_in(const fs::path& folder, const std::string& extension)
    {
        std::size_t n = 0;
        if (fs::exists(folder))
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                if (entry.path().extension() == extension)
                    ++n;
        return n;
    }
    // Logs in and starts an acquisition, as the host does.
    void start_session(const std::string& name)
    {
        expect_host("accept timeout=60");
        expect_host("send login session=5");
        expect_host("expect login_reply timeout=20");
        expect_host("send ready");
        expect_host("send start_acquisition name=" + name);
        expect_host("expect start_acquisition_ack value=0 timeout=20");
    }

    std::optional<scoped_test_folder> folder_;
    fs::path root_;
    std::unique_ptr<child> host_;
};

struct stop_case
{
    const char* name;
    int signal;
};

class ProgramStopTest : public ProgramTest, public ::testing::WithParamInterface<stop_case>
{
};

// Catches a program that ends on SIGINT or SIGTERM without stopping the system (the host then
// sees no orderly close, the lock stays), with a code other than 0, or not at all; and a stop
// that leaves a lock stopping the next start.
TEST_P(ProgramStopTest, SignalClosesTheDialogAsItsCloseButtonDoes)
{
    start_host();
    auto station_process = start_station();
    ASSERT_TRUE(station_process->running());
    start_session("Signal");
    expect_host("send stop_acquisition");
    expect_host("expect stop_acquisition_ack timeout=20");
    station_process->signal(GetParam().signal);
    EXPECT_EQ(station_process->wait(), 0) << text_of("station.err");
    // The host thread closed the link on its way out.
    std::string gone;
    for (int n = 0; n < 20 && gone.find("closed") == std::string::npos; ++n)
        gone = host("expect login_reply timeout=10");
    EXPECT_NE(gone.find("closed"), std::string::npos) << gone;

    // The next start is not refused.
    expect_host("close");
    auto next = start_station({}, "next.err");
    expect_host("accept timeout=60");
    next->signal(SIGTERM);
    EXPECT_EQ(next->wait(), 0) << text_of("next.err");
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramStopTest,
                         ::testing::Values(stop_case{"Interrupt", SIGINT},
                                           stop_case{"Terminate", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// Catches a second instance that starts a second system beside the first (or disturbs it),
// and one that exits with 0; the first goes on serving its host.
TEST_F(ProgramTest, SecondInstanceEndsWithOneWhileTheFirstRunsOn)
{
    start_host();
    auto first = start_station();
    start_session("First");
    auto second = start_station({}, "second.err");
    EXPECT_EQ(second->wait(), 1) << text_of("second.err");
    EXPECT_TRUE(first->alive());
    // The first still answers.
    expect_host("send status count=0 clock=10");
    const std::string status = expect_skipping("expect status timeout=20");
    EXPECT_EQ(status.rfind("ok", 0), 0u) << status;
    first->signal(SIGTERM);
    EXPECT_EQ(first->wait(), 0);
}

// Catches conversions queued at system stop dropped without fastquit: every image served is
// converted before the program ends.
TEST_F(ProgramTest, ConversionsQueuedAtStopAreFinished)
{
    start_host();
    auto station_process = start_station();
    start_session("Quit");
    constexpr int requests = 40;
    for (int n = 0; n < requests; ++n)
        expect_host("send image_request id=" + std::to_string(100 + n) +
                    " position=" + std::to_string(400 + 10 * n) + " length=384");
    int served = 0;
    for (int n = 0; n < requests; ++n) {
        const std::string answer = host("expect image_served timeout=60");
        if (answer.rfind("ok", 0) == 0)
            ++served;
    }
    station_process->signal(SIGTERM);
    ASSERT_EQ(station_process->wait(), 0) << text_of("station.err");
    const std::size_t raw = files_in(data() / "img", ".img");
    const std::size_t jpeg = files_in(data() / "jpg", ".jpg");
    EXPECT_GT(served, 0);
    EXPECT_EQ(raw, static_cast<std::size_t>(served));
    EXPECT_EQ(jpeg, raw);
}

} // namespace
