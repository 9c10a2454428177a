#pragma once
// Starts the built command-line tool in a child of the test, which may first
// narrow the child's rights or close its descriptors, and catches what the tool
// writes to its standard output and error.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvel::test {

// The child's status when `prepare` could not do its part.
inline constexpr int kCannotPrepare = 77;

struct ToolRun {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Pipes, not files: a file-size limit set for the child does not cut them short.
inline ToolRun run_tool(const std::vector<std::string>& args, const std::function<bool()>& prepare) {
    ToolRun run;
    int out[2];
    int err[2];
    if (::pipe(out) != 0) return run;
    if (::pipe(err) != 0) {
        for (const int fd : out) ::close(fd);
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int none = ::open("/dev/null", O_RDONLY);
        if (none < 0 || ::dup2(none, STDIN_FILENO) < 0 || ::dup2(out[1], STDOUT_FILENO) < 0 ||
            ::dup2(err[1], STDERR_FILENO) < 0)
            ::_exit(kCannotPrepare);
        for (const int fd : {none, out[0], out[1], err[0], err[1]}) ::close(fd);
        std::vector<char*> argv{const_cast<char*>(QUORVEL_CLI)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!prepare()) ::_exit(kCannotPrepare);
        ::execv(QUORVEL_CLI, argv.data());
        ::_exit(kCannotPrepare);
    }
    ::close(out[1]);
    ::close(err[1]);
    pollfd open[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[] = {&run.out, &run.err};
    for (int left = 2; left > 0;) {
        if (::poll(open, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (open[i].fd < 0 || open[i].revents == 0) continue;
            char chunk[4096];
            const ssize_t got = ::read(open[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                into[i]->append(chunk, static_cast<std::size_t>(got));
                continue;
            }
            ::close(open[i].fd);
            open[i].fd = -1;
            --left;
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace quorvel::test
