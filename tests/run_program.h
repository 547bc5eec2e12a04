// Running the built program from the tests, and the files they give it.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
constexpr bool ON_WINDOWS = true;
#else
constexpr bool ON_WINDOWS = false;
#endif

struct program_result {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
  long peak_memory_kib = -1;  // -1 where the system does not tell
};

struct run_options {
  const char* stdout_path = nullptr;  // standard output there instead of captured
  const char* stdin_path = nullptr;   // standard input from there instead of the input given
  bool unprivileged = false;          // run as nobody if we are root, so file modes apply (not
                                      // on Windows)
  int cpu_seconds = 0;                // if set, the CPU time it may use before it is ended
  long address_space_mib = 0;         // if set, the most memory it may map
  long long file_size_limit = 0;      // if set, the largest file it may write, a larger write
                                      // failing with EFBIG (not on Windows)
};

// Runs the built atkraster with `args`, standard input from `input`, standard
// output and error captured.
program_result run_program(const std::vector<std::string>& args, const std::string& input = "",
                           const run_options& options = {});

// Runs it with standard input from a pipe that `input` is written into, as
// `producer | atkraster` gives it.
program_result run_program_from_pipe(const std::vector<std::string>& args,
                                     const std::string& input);

// Runs it with standard output into a pipe whose reading end is closed after
// the first few bytes; standard error captured, out left empty.
program_result run_program_closing_output(const std::vector<std::string>& args,
                                          const std::string& input);

// Runs the program once for each of `commands`, one after the other, all on
// one standard input opened once from the file `input_path`, as a shell's
// `{ atkraster; atkraster; } < file` does.
std::vector<program_result> run_programs_in_turn(
    const std::vector<std::vector<std::string>>& commands, const std::string& input_path);

// Runs it with standard input, standard output or both on one
// pseudo-terminal, and `typed` typed at it, then one end of input (^D), as a
// person at a terminal would. What it writes there is `out`, the other
// stream reads or writes an empty file. POSIX systems only.
program_result run_program_at_terminal(const std::vector<std::string>& args, bool input_there,
                                       bool output_there, const std::string& typed);
// Whether the system gives a pseudo-terminal (a container may not).
bool has_pseudo_terminals();

// Whether the program runs under an emulator (a cross build's tests).
inline bool runs_under_emulator() {
  return std::string(ATKRASTER_EMULATOR) != "";
}

// AddressSanitizer keeps a shadow byte for every 8 bytes allocated, and
// writes those of a large allocation when it is made: the memory in KiB that
// an allocation of `bytes` adds under it, 0 in other builds.
constexpr long sanitizer_shadow_kib(long long bytes) {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long>(bytes / 8 / 1024);
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return static_cast<long>(bytes / 8 / 1024);
#else
  return 0 * bytes;
#endif
#else
  return 0 * bytes;
#endif
}
