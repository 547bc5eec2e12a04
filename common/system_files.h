// The system's calls for files and the process, in one place: every other
// file names files in UTF-8 and reads and writes descriptors through these.
// On Windows names go to the system as UTF-16, so that any name a user can
// type opens that very file whatever the code page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Each returns a descriptor, or -1 with errno set.
// A directory may open, as on Linux, or fail with EISDIR.
int open_for_reading(const std::string& name);
int create_new_file(const std::string& name);  // fails if `name` exists

// Gives `from` the name `to`, replacing a file of that name. Returns 0, or
// -1 with errno set.
int replace_file(const std::string& from, const std::string& to);
void remove_file(const std::string& name);

struct file_facts {
  bool known = false;  // false where the system could not say
  bool is_directory = false;
  bool is_regular = false;
  std::uint64_t size = 0;  // of a regular file
};
file_facts facts_of(int fd);

// Moves a descriptor's position by `offset` bytes; returns false if it
// cannot seek (a pipe).
bool move_position(int fd, std::int64_t offset);
// Writes `text` over the first bytes of the file; returns false with errno
// set on failure.
bool write_at_start(int fd, const std::string& text);

// Reads from `offset` bytes into the file, wherever the descriptor stands;
// -1 with errno on failure.
std::int64_t read_at(int fd, std::uint64_t offset, unsigned char* to, std::size_t count);

// read() and write() that go on after a signal; -1 with errno on failure.
std::int64_t read_some(int fd, unsigned char* to, std::size_t count);
std::int64_t write_some(int fd, const unsigned char* from, std::size_t count);
int close_file(int fd);

long process_id();

// Whether the descriptor is a terminal (a console on Windows), where a
// person types and reads.
bool is_terminal(int fd);

// Whether `name` names a folder.
bool is_folder(const std::string& name);
// Makes the folder `name`; returns 0, or -1 with errno set.
int make_folder(const std::string& name);

// The program's arguments in UTF-8: argv where the system gives it so, the
// wide command line on Windows.
std::vector<std::string> program_arguments(int argc, char** argv);

// Standard input, output and error pass bytes unchanged, also where the
// system would translate line ends.
void use_binary_streams();

#ifdef _WIN32
// A UTF-8 name or argument as Windows' own calls take it.
std::wstring utf16_of(const std::string& utf8);
#endif
