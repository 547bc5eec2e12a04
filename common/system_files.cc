/*
 * Puts one set of file calls over Windows and POSIX, so that callers need not tell them apart. On
 * Windows, names arrive as UTF-8 and are converted to UTF-16 for the system. The calls that open,
 * create, replace, read and write return -1 on failure with the reason in errno, which callers
 * turn into messages. Reads and writes are cut to a size the system accepts and repeated when a
 * signal interrupts them, so a caller must expect fewer bytes than it asked for.
 */
#include "common/system_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

std::string utf8(const wchar_t* text) {
  // The length of -1 makes the count include the terminator: "ab" gives 3, and the string gets 2
  // characters. A failure gives 0, which the max turns into an empty string.
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(std::max(length, 1) - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

bool is_directory(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  // The invalid value has all its bits set, the directory bit among them, so it must be ruled out
  // first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows does not refuse to seek a pipe or a console: only a file moves.
bool seek(int fd, std::int64_t offset, int whence) {
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) return false;
  return _lseeki64(fd, offset, whence) >= 0;
}

// Windows reads and writes at most an unsigned int's bytes at once.
unsigned int one_call(std::size_t count) {
  // The limit is INT_MAX because the calls return their count as an int.
  return static_cast<unsigned int>(std::min<std::size_t>(count, INT_MAX));
}

#else

bool seek(int fd, std::int64_t offset, int whence) {
  return lseek(fd, static_cast<off_t>(offset), whence) >= 0;
}

std::size_t one_call(std::size_t count) {
  return std::min<std::size_t>(count, SSIZE_MAX);
}

#endif

}  // namespace

#ifdef _WIN32

std::wstring utf16_of(const std::string& utf8) {
  // The size is passed instead of -1, so no terminator is counted. An empty name gives 0 and an
  // empty result.
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
  return text;
}

int open_for_reading(const std::string& name) {
  const std::wstring wide_name = utf16_of(name);
  const int fd = _wopen(wide_name.c_str(), _O_RDONLY | _O_BINARY);
  // Windows refuses to open a directory as a file, as if it were forbidden.
  if (fd < 0 && errno == EACCES && is_directory(wide_name)) errno = EISDIR;
  return fd;
}

int create_new_file(const std::string& name) {
  // _O_EXCL makes this fail if the name exists, so no other file is overwritten.
  return _wopen(utf16_of(name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                _S_IREAD | _S_IWRITE);
}

int replace_file(const std::string& from, const std::string& to) {
  if (MoveFileExW(utf16_of(from).c_str(), utf16_of(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    return 0;
  // MoveFileExW reports through GetLastError, but callers read errno, so the reason is carried
  // over, with EIO for whatever is not a refusal.
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return -1;
}

void remove_file(const std::string& name) {
  _wunlink(utf16_of(name).c_str());
}

file_facts facts_of(int fd) {
  struct _stat64 status;
  if (_fstat64(fd, &status) != 0) return {};
  return {true, (status.st_mode & _S_IFMT) == _S_IFDIR, (status.st_mode & _S_IFMT) == _S_IFREG,
          static_cast<std::uint64_t>(status.st_size)};
}

long process_id() {
  return _getpid();
}

std::vector<std::string> program_arguments(int argc, char** argv) {
  int count = 0;
  // argv holds the arguments in the system's code page, which may lack some characters of a name.
  // The wide command line has them in full; argv serves only if it cannot be split.
  wchar_t** wide_arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide_arguments == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i)
    arguments.push_back(utf8(wide_arguments[i]));
  // The pointers and the strings are one block, so a single call frees both.
  LocalFree(wide_arguments);
  return arguments;
}

void use_binary_streams() {
  // In text mode Windows would change line ends and take a Ctrl-Z byte for the end of the input,
  // which would spoil binary data.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool is_terminal(int fd) {
  DWORD mode = 0;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  // NUL is a character device too, but it has no console mode, so the second test rules it out.
  return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

bool is_folder(const std::string& name) {
  return is_directory(utf16_of(name));
}

int make_folder(const std::string& name) {
  return _wmkdir(utf16_of(name).c_str());
}

#else

int open_for_reading(const std::string& name) {
  // Opening a directory for reading succeeds here; open_input refuses it afterwards by its
  // facts_of.
  return open(name.c_str(), O_RDONLY);
}

int create_new_file(const std::string& name) {
  return open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
}

int replace_file(const std::string& from, const std::string& to) {
  // rename puts the new file in place of an old one in a single step, so the name does not go
  // missing in between.
  return std::rename(from.c_str(), to.c_str());
}

void remove_file(const std::string& name) {
  unlink(name.c_str());
}

file_facts facts_of(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return {};
  return {true, S_ISDIR(status.st_mode), S_ISREG(status.st_mode),
          static_cast<std::uint64_t>(status.st_size)};
}

long process_id() {
  return static_cast<long>(getpid());
}

std::vector<std::string> program_arguments(int argc, char** argv) {
  return {argv, argv + argc};
}

bool is_terminal(int fd) {
  return isatty(fd) == 1;
}

bool is_folder(const std::string& name) {
  struct stat status;
  return stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int make_folder(const std::string& name) {
  return mkdir(name.c_str(), 0777);
}

void use_binary_streams() {}

#endif

bool move_position(int fd, std::int64_t offset) {
  return seek(fd, offset, SEEK_CUR);
}

bool write_at_start(int fd, const std::string& text) {
  // A write cut short counts as a failure. Afterwards the position is just behind the text, not at
  // the file's end.
  return seek(fd, 0, SEEK_SET) &&
         write_some(fd, reinterpret_cast<const unsigned char*>(text.data()), text.size()) ==
             static_cast<std::int64_t>(text.size());
}

#ifdef _WIN32
std::int64_t read_at(int fd, std::uint64_t offset, unsigned char* to, std::size_t count) {
  // This moves the descriptor's position, which pread in the other version leaves alone, so
  // callers must not count on where it stands afterwards.
  if (_lseeki64(fd, static_cast<std::int64_t>(offset), SEEK_SET) < 0) return -1;
  return read_some(fd, to, count);
}
#else
std::int64_t read_at(int fd, std::uint64_t offset, unsigned char* to, std::size_t count) {
  std::int64_t got;
  do {
    got = pread(fd, to, one_call(count), static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got;
}
#endif

std::int64_t read_some(int fd, unsigned char* to, std::size_t count) {
  std::int64_t got;
  do {
    // Returns 0 at the end of the input, and may return less than `count` before it, as a pipe
    // does.
    got = read(fd, to, one_call(count));
  } while (got < 0 && errno == EINTR);
  return got;
}

std::int64_t write_some(int fd, const unsigned char* from, std::size_t count) {
  std::int64_t written;
  do {
    written = write(fd, from, one_call(count));
  } while (written < 0 && errno == EINTR);
  return written;
}

int close_file(int fd) {
  // Not repeated after EINTR: Linux has released the descriptor by then, and a second close could
  // hit a file opened since under the same number.
  return close(fd);
}
