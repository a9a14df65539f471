/*
 * Prepares the test executable and gives each test its own surroundings. main selects the
 * offscreen Qt platform unless one is already chosen, gives the run a private runtime folder when
 * none is set, creates the one QApplication every test shares, and removes the folder after the
 * run. A gtest listener creates a fresh temporary home with a config folder before each test,
 * points HOME and XDG_CONFIG_HOME at it, and deletes it afterwards. HomeDir, ConfigDir and
 * MakeTempDir all resolve against that home, so they only give usable paths between a test's start
 * and end.
 */
#include "platform/testing/TestSupport.h"
#include "platform/testing/CurrentDir.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The current test's home. It is empty outside a test, so the paths built from it are then
// relative: ConfigDir gives just "config".
std::string gHome;

// Gives each test its own home and settings directory, so no test sees another's files
// and none touches the real user's settings.
class TempHomeListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        std::string pattern = (fs::temp_directory_path() / "tw-test-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so on success pattern holds the name of the
        // directory it created.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary home");
        gHome = pattern;
        fs::create_directories(fs::path(gHome) / "config");
        setenv("HOME", gHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fs::path(gHome) / "config").c_str(), 1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::error_code ec;
        // The error-code overload keeps a failed removal from throwing out of the listener. The
        // home is cleared even when removal fails.
        fs::remove_all(gHome, ec);
        gHome.clear();
    }
};

} // namespace

namespace testing_support {

std::string HomeDir()
{
    return gHome;
}
std::string ConfigDir()
{
    return (fs::path(gHome) / "config").string();
}

std::string MakeTempDir(const std::string& Name)
{
    fs::path dir = fs::path(gHome) / Name;
    fs::create_directories(dir);
    return dir.string();
}

TCurrentDirScope::TCurrentDirScope(const std::string& Dir) : FOld(fs::current_path().string())
{
    std::error_code Ec;
    fs::current_path(Dir, Ec);
    // FEntered records whether the switch worked. The destructor returns to FOld either way.
    FEntered = !Ec;
}

TCurrentDirScope::~TCurrentDirScope()
{
    std::error_code Ec;
    fs::current_path(FOld, Ec);
    EXPECT_FALSE(Ec) << "could not return to " << FOld;
}

std::string ReadFileBytes(const std::string& Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string& Path, const std::string& Bytes)
{
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

bool WithPermissions(const std::function<bool()>& Body)
{
    if (geteuid() != 0)
        return Body();
    // As root, the body runs in a forked child that first drops to group and then user 65534.
    // Memory changes the body makes stay in the child. Only its exit status comes back, and a
    // failed fork or wait reads as false.
    const pid_t Child = fork();
    if (Child == 0) {
        const bool Ok = setgid(65534) == 0 && setuid(65534) == 0 && Body();
        _exit(Ok ? 0 : 1);
    }
    int Status = 0;
    if (Child < 0 || waitpid(Child, &Status, 0) != Child)
        return false;
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

} // namespace testing_support

int main(int argc, char** argv)
{
    // The final 0 leaves QT_QPA_PLATFORM alone when the environment already names a platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The display's runtime folder is this run's own, and goes with it.
    std::string runtime;
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        runtime = (fs::temp_directory_path() / "tw-runtime-XXXXXX").string();
        if (mkdtemp(runtime.data()))
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        else
            runtime.clear();
    }
    ::testing::InitGoogleTest(&argc, argv);
    // Qt sees only the program name, since gtest has already taken its own flags. The arguments
    // are static because QApplication keeps referring to them while it lives.
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    int result = 0;
    {
        // The inner scope destroys the application before the runtime folder is removed below.
        QApplication app(qtArgc, qtArgv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new TempHomeListener);
        result = RUN_ALL_TESTS();
    }
    if (!runtime.empty()) {
        std::error_code ec;
        fs::remove_all(runtime, ec);
    }
    return result;
}
