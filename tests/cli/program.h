#pragma once
// Runs the built quorvel-cli as a shell or a script would: its own process,
// standard input from a pipe, standard output and error caught whole.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace quorvel::test {

struct ProgramRun {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

inline std::string read_back(int fd) {
    std::string bytes;
    char chunk[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(got));
    ::close(fd);
    return bytes;
}

// `stdout_to` names a file standard output goes to instead (such as
// /dev/full); "" catches it, "-" leaves it closed.
inline ProgramRun run_program(const std::vector<std::string>& argv, const std::string& input = {},
                              const std::string& stdout_to = {}) {
    std::signal(SIGPIPE, SIG_IGN);
    ProgramRun run;
    const int out = ::memfd_create("out", 0);
    const int err = ::memfd_create("err", 0);
    int in[2];
    if (out < 0 || err < 0 || ::pipe(in) != 0) return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        if (stdout_to == "-") {
            ::close(STDOUT_FILENO);
        } else if (!stdout_to.empty()) {
            const int to = ::open(stdout_to.c_str(), O_WRONLY);
            ::dup2(to, STDOUT_FILENO);
            ::close(to);
        } else {
            ::dup2(out, STDOUT_FILENO);
        }
        ::dup2(err, STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(in[0]);
    for (std::size_t done = 0; done < input.size();) {
        const ssize_t put = ::write(in[1], input.data() + done, input.size() - done);
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    ::close(in[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = read_back(out);
    run.err = read_back(err);
    return run;
}

}  // namespace quorvel::test
