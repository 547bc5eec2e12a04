// Starts the program through the Windows process API: arguments quoted as
// Windows parses them back, standard handles inherited, limits set through a
// job object.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <stdexcept>

#include "tests/run_program.h"
#include "tests/test_files.h"

namespace {

// One argument as the C runtime's parser reads it back: backslashes are
// literal except before a quote, where each is doubled, and the quote then
// escaped.
std::wstring quoted(const std::wstring& argument) {
  // An empty argument has to be quoted, since bare it would vanish from the command line. One
  // without blanks or quotes goes as it is: its backslashes are literal.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return argument;
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // The run of backslashes just before `c` is held back until `c` is known. Before a quote, 2
    // become 5: four that read back as two, and one that escapes the quote. Before any other
    // character 2 stay 2.
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    text += c;
    backslashes = 0;
  }
  // The closing quote comes next, so a trailing run is doubled too. A single backslash left there
  // would escape that quote and draw the next argument into this one.
  text.append(2 * backslashes, L'\\');
  return text + L"\"";
}

// The program's path comes first, quoted like the rest, because `start_program` passes no separate
// application name and CreateProcessW then takes the program from the first word.
std::wstring command_line(const std::vector<std::string>& args) {
  std::wstring line = quoted(utf16_of(ATKRASTER_BINARY));
  for (const std::string& arg : args)
    line += L" " + quoted(utf16_of(arg));
  return line;
}

// A handle the program inherits; closed with this object.
struct inherited_handle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  inherited_handle(const std::string& path, DWORD access, DWORD creation) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    handle = CreateFileW(utf16_of(path).c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, creation,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  }
  // Takes over a handle already open, such as a pipe end; the caller must not close it as well.
  explicit inherited_handle(HANDLE from) : handle(from) {}
  ~inherited_handle() { CloseHandle(handle); }
  // A copy would close the same handle twice. `reading` and `writing` can still return one by
  // value, as the result is built in place.
  inherited_handle(const inherited_handle&) = delete;
  inherited_handle& operator=(const inherited_handle&) = delete;
};

inherited_handle reading(const std::string& path) {
  return inherited_handle(path, GENERIC_READ, OPEN_EXISTING);
}

// CREATE_ALWAYS empties a file that is already there, so a `stdout_path` loses its old contents.
inherited_handle writing(const std::string& path) {
  return inherited_handle(path, GENERIC_WRITE, CREATE_ALWAYS);
}

// A job that ends the program when it passes the limits asked for.
HANDLE job_for(const run_options& options) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  // Closing the last handle to the job ends the program, so the job's handle has to stay open
  // until the program has been waited for.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (options.cpu_seconds > 0) {
    limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
    // Counts time in user mode only; 2 seconds become 20,000,000 units.
    limits.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart =
        options.cpu_seconds * 10'000'000LL;  // in 100 ns
  }
  if (options.address_space_mib > 0) {
    limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    // MiB to bytes: 512 becomes 536,870,912.
    limits.ProcessMemoryLimit = static_cast<SIZE_T>(options.address_space_mib) << 20;
  }
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

// The most memory the ended program had in use, as Linux counts it: pages
// touched, not pages reserved. -1 where the system does not say (wine).
long peak_memory_kib(HANDLE process) {
  PROCESS_MEMORY_COUNTERS told = {};
  if (!K32GetProcessMemoryInfo(process, &told, sizeof told) || told.PeakWorkingSetSize == 0)
    return -1;
  // Bytes to KiB, which also keeps the figure within Windows' 32-bit `long` up to 2 TiB.
  return static_cast<long>(told.PeakWorkingSetSize / 1024);
}

// Plain handles that nothing closes by itself: each started program has to go through `wait_for`
// once, which closes both.
struct started_program {
  HANDLE process;
  HANDLE job;
};

started_program start_program(const std::vector<std::string>& args, HANDLE in, HANDLE out,
                              HANDLE err, const run_options& options) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  std::wstring line = command_line(args);
  // Created suspended, so that the program runs none of its code before it is in the job. TRUE
  // lets it inherit the standard handles, and the line is passed as writable memory because
  // CreateProcessW may change it.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                      nullptr, &startup, &process))
    throw std::runtime_error("cannot start " ATKRASTER_BINARY);
  const HANDLE job = job_for(options);
  AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  return {process.hProcess, job};
}

// Sets no time limit of its own. The exit code and peak memory are read through the process
// handle, so it is closed only after both.
void wait_for(started_program program, program_result& result) {
  WaitForSingleObject(program.process, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(program.process, &status);
  result.status = static_cast<int>(status);
  result.peak_memory_kib = peak_memory_kib(program.process);
  CloseHandle(program.process);
  CloseHandle(program.job);
}

// A pipe whose one end the program inherits; `ours` stays with this process.
enum class pipe_end { reading, writing };
struct pipe_handles {
  HANDLE read_end;
  HANDLE write_end;
};
pipe_handles open_pipe(pipe_end ours) {
  pipe_handles ends = {nullptr, nullptr};
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&ends.read_end, &ends.write_end, &inherit, 0))
    throw std::runtime_error("pipe failed");
  // Both ends were made inheritable; ours is taken back. If the program inherited the writing end
  // of its own input, it would never see that input end.
  SetHandleInformation(ours == pipe_end::reading ? ends.read_end : ends.write_end,
                       HANDLE_FLAG_INHERIT, 0);
  return ends;
}

// The inner block closes the output handles before the files are read and removed; `in` stays the
// caller's to close. With a `stdout_path`, the temporary output file stays empty and so does
// `result.out`.
program_result run_on(HANDLE in, const std::vector<std::string>& args, const run_options& options) {
  const std::string out_path = temporary_file("");
  const std::string err_path = temporary_file("");
  program_result result;
  {
    const inherited_handle out = writing(options.stdout_path ? options.stdout_path : out_path);
    const inherited_handle err = writing(err_path);
    wait_for(start_program(args, in, out.handle, err.handle, options), result);
  }
  result.out = take_file(out_path);
  result.err = take_file(err_path);
  return result;
}

}  // namespace

program_result run_program(const std::vector<std::string>& args, const std::string& input,
                           const run_options& options) {
  const std::string in_path = temporary_file(input);
  program_result result;
  {
    const inherited_handle in = reading(options.stdin_path ? options.stdin_path : in_path);
    result = run_on(in.handle, args, options);
  }
  remove_file(in_path);
  return result;
}

program_result run_program_from_pipe(const std::vector<std::string>& args,
                                     const std::string& input) {
  const std::string out_path = temporary_file("");
  const std::string err_path = temporary_file("");
  program_result result;
  {
    const auto [read_end, write_end] = open_pipe(pipe_end::writing);
    started_program program;
    {
      // This block closes our copies of the program's handles once it has started. With no reader
      // left here, a write fails when the program ends early, instead of waiting for room in the
      // pipe.
      const inherited_handle in(read_end);
      const inherited_handle out = writing(out_path);
      const inherited_handle err = writing(err_path);
      program = start_program(args, in.handle, out.handle, err.handle, {});
    }
    for (std::size_t done = 0; done < input.size();) {
      DWORD wrote = 0;
      // At most 1 MiB a time, which keeps the length within a DWORD whatever the input's size.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(input.size() - done, 1 << 20));
      // A program that stops reading early is no error here: the rest of the input is dropped and
      // its result still collected.
      if (!WriteFile(write_end, input.data() + done, chunk, &wrote, nullptr) || wrote == 0) break;
      done += wrote;
    }
    // Closing the pipe is what ends the program's input. It must come before the wait, or a
    // program that reads to the end would never finish.
    CloseHandle(write_end);
    wait_for(program, result);
  }
  result.out = take_file(out_path);
  result.err = take_file(err_path);
  return result;
}

std::vector<program_result> run_programs_in_turn(
    const std::vector<std::vector<std::string>>& commands, const std::string& input_path) {
  // One handle serves all the commands, so they share its file position: each program starts
  // reading where the one before stopped.
  const inherited_handle in = reading(input_path);
  std::vector<program_result> results;
  for (const std::vector<std::string>& args : commands)
    results.push_back(run_on(in.handle, args, {}));
  return results;
}

program_result run_program_closing_output(const std::vector<std::string>& args,
                                          const std::string& input) {
  const std::string in_path = temporary_file(input);
  const std::string err_path = temporary_file("");
  program_result result;
  {
    const auto [read_end, write_end] = open_pipe(pipe_end::reading);
    started_program program;
    {
      const inherited_handle in = reading(in_path);
      // `out` owns the writing end and closes it with this block. The program then holds the only
      // one, so the read below fails if it ends without writing, rather than waiting for ever.
      const inherited_handle out(write_end);
      const inherited_handle err = writing(err_path);
      program = start_program(args, in.handle, out.handle, err.handle, {});
    }
    char first_bytes[16];
    DWORD got = 0;
    if (!ReadFile(read_end, first_bytes, sizeof first_bytes, &got, nullptr) || got == 0)
      throw std::runtime_error("no output");
    // With the only reading end gone, the program's further writes fail. That has to happen before
    // the wait, as a program blocked on a full pipe would not end.
    CloseHandle(read_end);
    wait_for(program, result);
  }
  result.err = take_file(err_path);
  remove_file(in_path);
  return result;
}

program_result run_program_at_terminal(const std::vector<std::string>&, bool, bool,
                                       const std::string&) {
  throw std::runtime_error("Windows has no pseudo-terminal to run the program at");
}

bool has_pseudo_terminals() {
  return false;
}
