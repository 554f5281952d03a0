/*
 * Starts a sibling executable with fork and exec, sends both output streams to one file, waits,
 * and then reads that file back. The caller gets the exit state and the text, which the line
 * helpers split on newlines.
 */
#include "engine/testing/app_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/testing/temp_folder.h"

namespace engine::test {

// Without a newline, find gives npos and substr returns the whole text.
std::string AppRun::firstLine() const { return out.substr(0, out.find('\n')); }

std::vector<std::string> AppRun::linesWith(const std::string& fragment) const {
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < out.size(); at = end + 1) {
        end = out.find('\n', at);
        // A last line without a newline still counts.
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        if (line.find(fragment) != std::string::npos) lines.push_back(std::move(line));
    }
    return lines;
}

std::string appPath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "app").string();
}

AppRun runApp(const std::vector<std::string>& args, const std::string& outPath) {
    const std::string app = appPath();
    std::vector<std::string> all = {app};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of all, which must stay unchanged until exec.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    AppRun run;
    // Only exec-safe calls between fork and exec.
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execv(app.c_str(), argv.data());
        // Reached only if exec failed; _exit skips the exit handlers and stdio buffers inherited
        // from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exited = WIFEXITED(status);
    // A child killed by signal 9 reports -9.
    run.status = run.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
    run.out = fileText(outPath);
    return run;
}

}  // namespace engine::test
