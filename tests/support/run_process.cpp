/*
 * Starts programs with fork and execv, without a shell, with standard input read from /dev/null.
 * run_process pipes the child's standard output and error back, polls both until each reaches end
 * of file so that neither pipe can fill and stall the child, and then reaps it. BackgroundProcess
 * sends the two streams to files instead and keeps the pid until wait or the destructor reaps it.
 */
#include "run_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace tarnvale::testing {

namespace {

// The pointers borrow the buffers of program and args, so both must outlive the execv; the
// trailing null ends the list as execv requires.
std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Returns -1 when the child ended other than by exiting, for example by a signal.
int exit_status(pid_t pid) {
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv = argv_of(program, args);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // After the write ends are duplicated onto 1 and 2, all four original descriptors are closed,
    // so no stray copy of a write end keeps a pipe open.
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) dup2(null_fd, 0);
    execv(program.c_str(), argv.data());
    // Exit status 127 reports that execv failed.
    _exit(127);
  }
  // The parent must drop its write ends, or its reads would never see end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);

  ProcessResult result;
  std::array<pollfd, 2> fds{{{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&result.out, &result.err};
  int open_count = 2;
  std::array<char, 65536> buffer;
  while (open_count > 0) {
    // A failed poll, such as one interrupted by a signal, is simply retried.
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  // The child is reaped only after both of its streams have closed.
  result.status = exit_status(pid);
  return result;
}

BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                                     const std::filesystem::path& out, const std::filesystem::path& err) {
  std::vector<char*> argv = argv_of(program, args);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The files are opened in the child after fork, so the parent's descriptors are untouched.
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null_fd = open("/dev/null", O_RDONLY);
    if (out_fd < 0 || err_fd < 0 || null_fd < 0) _exit(127);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    dup2(null_fd, 0);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
}

BackgroundProcess::~BackgroundProcess() {
  // pid_ is -1 after wait, so a process already reaped is not killed again.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Reaps the killed child so that it does not linger as a zombie.
  exit_status(pid_);
}

void BackgroundProcess::signal(int signal) const { kill(pid_, signal); }

int BackgroundProcess::wait() {
  const int status = exit_status(pid_);
  // Marking the process as reaped keeps the destructor from killing or waiting on it again.
  pid_ = -1;
  return status;
}

}  // namespace tarnvale::testing
