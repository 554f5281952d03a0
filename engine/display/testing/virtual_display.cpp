#include "engine/display/testing/virtual_display.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

// Mesa, X11 and SDL keep their own allocations until the process ends; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX\nleak:libGL.so\nleak:libX11\nleak:libxcb\nleak:libSDL2\nleak:swrast_dri\nleak:libgallium\n"
           "leak:libLLVM\nleak:libdbus\nleak:libEGL\nleak:libglapi\nleak:dri\n";
}

namespace engine::test {
namespace {

struct Server {
    bool tried = false;
    bool ok = false;
    std::string why;
    pid_t pid = 0;
    pid_t owner = 0;  // the process that started it: a forked child (a death test) leaves it alone
};

Server& server() {
    static Server s;
    return s;
}

void stopServer() {
    Server& s = server();
    if (s.pid > 0 && s.owner == getpid()) {
        kill(s.pid, SIGTERM);
        waitpid(s.pid, nullptr, 0);
        s.pid = 0;
    }
}

bool start(std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = "no pipe for Xvfb";
        return false;
    }
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                                     "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        why = "Xvfb is not installed (Debian package xvfb)";
        return false;
    }
    server().pid = pid;
    server().owner = getpid();
    std::atexit(stopServer);
    // Xvfb writes the display number it took once it is ready.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        if (poll(&p, 1, 15000) <= 0) break;
        char buf[16];
        const ssize_t n = read(fds[0], buf, sizeof(buf));
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        why = "Xvfb did not start within 15 s";
        stopServer();
        return false;
    }
    // The software rasteriser stays loaded, so what it keeps until exit is named in leak reports
    // (and suppressed above) instead of showing as an unknown module.
    // SDL opens libudev for gamepads with each window and closes it after; a library with
    // thread-local data that comes and goes leaves the leak checker stale records to trip on at
    // exit, so it stays loaded too.
    for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libGLX_mesa.so.0", "libLLVM-15.so.1",
                            "libudev.so.1"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // Window tests never touch the machine's sound: SDL's silent device plays in real time.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}

}  // namespace

bool ensureVirtualDisplay(std::string& why) {
    Server& s = server();
    if (!s.tried) {
        s.tried = true;
        s.ok = start(s.why);
    }
    why = s.why;
    return s.ok;
}

}  // namespace engine::test
