#pragma once

#include <sys/types.h>
#include <map>
#include <string>
#include <vector>

namespace quillpost::testing {

// A program started with its standard input, output and error on pipes.
class ChildProcess {
  public:
    // Starts the program with the given arguments (argv[0] is the program's path) and this
    // process's environment with the given variables replaced.
    ChildProcess(const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment);
    // Kills the program if it still runs.
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads standard output up to and without the next line end; empty at its end or when nothing
    // comes within 20 seconds.
    std::string ReadLine();

    // Writes input to standard input and closes it, collects standard output and error to their
    // ends and waits for the program to exit.
    struct Result {
        int ExitCode = -1;  // -1 when the program did not exit normally
        std::string Out;
        std::string Err;
    };
    Result Finish(const std::string& input = "");

    void Terminate();

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outRead_;  // read by ReadLine beyond the line it returned
};

}  // namespace quillpost::testing
