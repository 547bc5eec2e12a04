#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <termios.h>

#include <cerrno>
#include <csignal>
#include <sstream>
#include <stdexcept>

#include "tests/run_program.h"
#include "tests/test_files.h"

namespace {

// The emulator's words, if the tests run under one, then the program and
// its arguments, as execvp takes them.
struct program_words {
  std::vector<std::string> words;
  std::vector<char*> argv;
};

program_words command_words(const std::string& binary, const std::vector<std::string>& args) {
  program_words command;
  std::istringstream emulator(ATKRASTER_EMULATOR);
  for (std::string word; emulator >> word;)
    command.words.push_back(word);
  command.words.push_back(binary);
  command.words.insert(command.words.end(), args.begin(), args.end());
  for (std::string& word : command.words)
    command.argv.push_back(word.data());
  command.argv.push_back(nullptr);
  return command;
}

// Opened so that no child keeps it open past its own three streams.
int open_stream(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  return fd;
}

// A copy of the program that nobody can run, wherever the build tree is;
// removed when the tests end.
struct world_runnable_copy {
  std::string path = temporary_file(file_contents(ATKRASTER_BINARY));
  world_runnable_copy() { chmod(path.c_str(), 0755); }
  ~world_runnable_copy() { remove_file(path); }
};

// The child of glibc's fork() hangs under qemu-user 7.2 on 32-bit x86 and,
// once the picture libraries are linked in, on aarch64: it spins before it
// reaches exec. The system call itself does not. This process has one
// thread, and the child only sets up its streams and limits and execs, so
// nothing is lost by it.
pid_t fork_child() {
#if defined(__i386__)
  return static_cast<pid_t>(syscall(SYS_fork));
#elif defined(__aarch64__)
  return static_cast<pid_t>(syscall(SYS_clone, SIGCHLD, 0, nullptr, nullptr, 0));
#else
  return fork();
#endif
}

void set_limit(int resource, rlim_t value) {
  const struct rlimit limit = {value, value};
  setrlimit(resource, &limit);
}

// Starts the program on the three streams given, with the limits asked for;
// SIGPIPE as a shell would leave it.
pid_t start_program(const std::vector<std::string>& args, const int (&streams)[3],
                    const run_options& options) {
  static const world_runnable_copy runnable_copy;
  program_words command =
      command_words(options.unprivileged ? runnable_copy.path : ATKRASTER_BINARY, args);
  const pid_t pid = fork_child();
  if (pid != 0) return pid;
  signal(SIGPIPE, SIG_DFL);
  for (int fd = 0; fd < 3; ++fd)
    dup2(streams[fd], fd);
  if (options.cpu_seconds > 0) set_limit(RLIMIT_CPU, static_cast<rlim_t>(options.cpu_seconds));
  if (options.address_space_mib > 0)
    set_limit(RLIMIT_AS, static_cast<rlim_t>(options.address_space_mib) << 20);
  if (options.file_size_limit > 0) {
    signal(SIGXFSZ, SIG_IGN);  // so that the write fails instead
    set_limit(RLIMIT_FSIZE, static_cast<rlim_t>(options.file_size_limit));
  }
  if (options.unprivileged && getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
    _exit(126);
  execvp(command.argv[0], command.argv.data());
  _exit(127);
}

// Waits for the program and records how it ended and its peak memory.
void wait_for(pid_t pid, program_result& result) {
  int wait_status = 0;
  struct rusage usage {};
  wait4(pid, &wait_status, 0, &usage);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.peak_memory_kib = usage.ru_maxrss;
}

// Writes all of `input` to `fd`, as far as the reader takes it, and closes it.
void feed(int fd, const std::string& input) {
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  for (std::size_t done = 0; done < input.size();) {
    const ssize_t wrote = write(fd, input.data() + done, input.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  close(fd);
  sigaction(SIGPIPE, &before, nullptr);
}

// Runs the program with standard input from `in`, output and error
// captured (output into `stdout_path` instead, if given); `input`, if given,
// is written into `feed_fd`, the other end of `in`, while it runs.
program_result run_on(int in, const std::vector<std::string>& args, const run_options& options,
                      int feed_fd = -1, const std::string& input = "") {
  const std::string out_path = temporary_file("");
  const std::string err_path = temporary_file("");
  const int streams[3] = {
      in, open_stream(options.stdout_path ? options.stdout_path : out_path, O_WRONLY),
      open_stream(err_path, O_WRONLY)};
  const pid_t pid = start_program(args, streams, options);
  close(streams[1]);
  close(streams[2]);
  if (feed_fd >= 0) {
    close(in);
    feed(feed_fd, input);
  }
  program_result result;
  wait_for(pid, result);
  result.out = take_file(out_path);
  result.err = take_file(err_path);
  return result;
}

}  // namespace

program_result run_program(const std::vector<std::string>& args, const std::string& input,
                           const run_options& options) {
  const std::string in_path = temporary_file(input);
  const int in = open_stream(options.stdin_path ? options.stdin_path : in_path, O_RDONLY);
  program_result result = run_on(in, args, options);
  close(in);
  remove_file(in_path);
  return result;
}

program_result run_program_from_pipe(const std::vector<std::string>& args,
                                     const std::string& input) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  return run_on(pipe_ends[0], args, {}, pipe_ends[1], input);
}

std::vector<program_result> run_programs_in_turn(
    const std::vector<std::vector<std::string>>& commands, const std::string& input_path) {
  const int in = open_stream(input_path, O_RDONLY);
  std::vector<program_result> results;
  for (const std::vector<std::string>& args : commands)
    results.push_back(run_on(in, args, {}));
  close(in);
  return results;
}

program_result run_program_closing_output(const std::vector<std::string>& args,
                                          const std::string& input) {
  const std::string in_path = temporary_file(input);
  const std::string err_path = temporary_file("");
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const int streams[3] = {open_stream(in_path, O_RDONLY), pipe_ends[1],
                          open_stream(err_path, O_WRONLY)};
  const pid_t pid = start_program(args, streams, {});
  for (const int fd : streams)
    close(fd);
  char first_bytes[16];
  if (read(pipe_ends[0], first_bytes, sizeof first_bytes) <= 0)
    throw std::runtime_error("no output");
  close(pipe_ends[0]);
  program_result result;
  wait_for(pid, result);
  result.err = take_file(err_path);
  remove_file(in_path);
  return result;
}

// The terminal neither echoes what is typed nor turns the program's line
// feeds into CR LF, so that what the program writes is read back as it is.
program_result run_program_at_terminal(const std::vector<std::string>& args, bool input_there,
                                       bool output_there, const std::string& typed) {
  int terminal = -1, program_side = -1;
  struct termios settings {};
  if (openpty(&terminal, &program_side, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("no pseudo-terminal");
  tcgetattr(program_side, &settings);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(program_side, TCSANOW, &settings);
  fcntl(terminal, F_SETFD, FD_CLOEXEC);
  fcntl(program_side, F_SETFD, FD_CLOEXEC);
  const std::string empty_path = temporary_file("");
  const std::string err_path = temporary_file("");
  const int streams[3] = {input_there ? program_side : open_stream(empty_path, O_RDONLY),
                          output_there ? program_side : open_stream(empty_path, O_WRONLY),
                          open_stream(err_path, O_WRONLY)};
  const pid_t pid = start_program(args, streams, {});
  for (const int fd : streams) {
    if (fd != program_side) close(fd);
  }
  const std::string keys = typed + std::string(1, static_cast<char>(settings.c_cc[VEOF]));
  if (write(terminal, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
    throw std::runtime_error("cannot type at the terminal");
  program_result result;
  wait_for(pid, result);
  close(program_side);
  char buffer[4096];
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;)
    result.out.append(buffer, static_cast<std::size_t>(got));
  close(terminal);
  result.err = take_file(err_path);
  remove_file(empty_path);
  return result;
}

bool has_pseudo_terminals() {
  int terminal = -1, program_side = -1;
  if (openpty(&terminal, &program_side, nullptr, nullptr, nullptr) != 0) return false;
  close(terminal);
  close(program_side);
  return true;
}
