#include "tests/run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::string temporary_file(const std::string& contents) {
  char path[] = "/tmp/atkraster-test-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  if (write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()))
    throw std::runtime_error("write failed");
  close(fd);
  return path;
}

namespace {

std::string read_whole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

}  // namespace

namespace {

// The emulator's words, if the tests run under one, then `binary`, then
// `args`; the program's own path is the word at `binary_at`.
struct program_words {
  std::vector<std::string> words;
  std::size_t binary_at = 0;
};

program_words command_words(const std::string& binary, const std::vector<std::string>& args) {
  program_words command;
  std::istringstream emulator(ATKRASTER_EMULATOR);
  for (std::string word; emulator >> word;)
    command.words.push_back(word);
  command.binary_at = command.words.size();
  command.words.push_back(binary);
  command.words.insert(command.words.end(), args.begin(), args.end());
  return command;
}

std::vector<char*> argv_of(program_words& command) {
  std::vector<char*> argv;
  for (std::string& word : command.words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

// Waits for the child and records how it ended and its peak memory.
void wait_for(pid_t pid, program_result& result) {
  int wait_status = 0;
  struct rusage usage {};
  wait4(pid, &wait_status, 0, &usage);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.peak_memory_kib = usage.ru_maxrss;
}

// A copy of the program that nobody can run, wherever the build tree is;
// removed when the tests end.
struct world_runnable_copy {
  std::string path = temporary_file(read_whole(ATKRASTER_BINARY));
  world_runnable_copy() { chmod(path.c_str(), 0755); }
  ~world_runnable_copy() { unlink(path.c_str()); }
};

// The child of glibc's fork() hangs under qemu-user 7.2 on 32-bit x86; the
// system call itself does not. This process has one thread, and the child
// only sets up its streams and limits and execs, so nothing is lost by it.
pid_t fork_child() {
#if defined(__i386__)
  return static_cast<pid_t>(syscall(SYS_fork));
#else
  return fork();
#endif
}

void drop_root() {
  if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
}

}  // namespace

program_result run_program(const std::vector<std::string>& args, const std::string& input,
                           const run_options& options) {
  const std::string in_path = temporary_file(input);
  const std::string out_path = temporary_file("");
  const std::string err_path = temporary_file("");
  static const world_runnable_copy runnable_copy;
  program_words command =
      command_words(options.unprivileged ? runnable_copy.path : ATKRASTER_BINARY, args);
  std::vector<char*> argv = argv_of(command);

  const pid_t pid = fork_child();
  if (pid == 0) {
    dup2(open(options.stdin_path ? options.stdin_path : in_path.c_str(), O_RDONLY), 0);
    dup2(open(options.stdout_path ? options.stdout_path : out_path.c_str(), O_WRONLY), 1);
    dup2(open(err_path.c_str(), O_WRONLY), 2);
    if (options.cpu_seconds > 0) {
      const struct rlimit limit = {static_cast<rlim_t>(options.cpu_seconds),
                                   static_cast<rlim_t>(options.cpu_seconds)};
      setrlimit(RLIMIT_CPU, &limit);
    }
    if (options.address_space_mib > 0) {
      const auto bytes = static_cast<rlim_t>(options.address_space_mib) << 20;
      const struct rlimit limit = {bytes, bytes};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (options.unprivileged) drop_root();
    execvp(argv[0], argv.data());
    _exit(127);
  }
  program_result result;
  wait_for(pid, result);
  result.out = read_whole(out_path);
  result.err = read_whole(err_path);
  for (const std::string& path : {in_path, out_path, err_path})
    unlink(path.c_str());
  return result;
}

program_result run_program_closing_output(const std::vector<std::string>& args,
                                          const std::string& input) {
  const std::string in_path = temporary_file(input);
  const std::string err_path = temporary_file("");
  program_words command = command_words(ATKRASTER_BINARY, args);
  std::vector<char*> argv = argv_of(command);
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");

  const pid_t pid = fork_child();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);  // as a shell would leave it
    close(pipe_ends[0]);
    dup2(open(in_path.c_str(), O_RDONLY), 0);
    dup2(pipe_ends[1], 1);
    dup2(open(err_path.c_str(), O_WRONLY), 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  char first_bytes[16];
  if (read(pipe_ends[0], first_bytes, sizeof first_bytes) <= 0)
    throw std::runtime_error("no output");
  close(pipe_ends[0]);
  program_result result;
  wait_for(pid, result);
  result.err = read_whole(err_path);
  unlink(in_path.c_str());
  unlink(err_path.c_str());
  return result;
}

std::string program_command_line() {
  std::string line;
  for (const std::string& word : command_words(ATKRASTER_BINARY, {}).words)
    line += (line.empty() ? "" : " ") + word;
  return line;
}

bool runs_under_emulator() {
  return std::string(ATKRASTER_EMULATOR) != "";
}
