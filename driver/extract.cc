/*
 * Writes each raster of an input to a file of its own, under a temporary name until it is
 * complete. The decoding loop calls `begin`, which opens a file and lends out the shared stream,
 * then fills that stream, then calls `end`, which keeps or drops the file. All files use the one
 * stream in turn, so one must be gone before the next is opened.
 */
#include "driver/extract.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/message_text.h"
#include "imagelib/pbm.h"

#ifndef O_BINARY
#define O_BINARY 0  // only some systems translate line ends
#endif

namespace {

[[noreturn]] void fail_output(const std::string& name, const std::string& what, int error) {
  throw output_error(shown_name(name) + ": " + what + ": " + std::strerror(error));
}

// One raster's file while it is written: under a name of its own beside the
// final one, which it takes once it is done.
class raster_file {
 public:
  raster_file(const std::string& name, output_stream& out)
      : name_(name), partial_(name + ".part" + std::to_string(getpid())), out_(out) {
    // O_EXCL refuses a partial file that already exists, and the process id keeps runs writing the
    // same name apart.
    out_.fd = open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
    if (out_.fd < 0) fail_output(name_, "cannot create", errno);
    // The stream is reused: bytes or an error left from a dropped raster must not reach this file.
    out_.used = 0;
    out_.error = 0;
  }
  ~raster_file() {
    // A descriptor still open means keep() did not get as far as closing, so the partial file is
    // removed.
    if (out_.fd >= 0) {
      close(out_.fd);
      unlink(partial_.c_str());
    }
    out_.fd = -1;
  }
  raster_file(const raster_file&) = delete;
  raster_file& operator=(const raster_file&) = delete;

  // Writes out what is buffered, gives the header `header` if there is one,
  // and renames the file to its name.
  void keep(const std::string& header = "") {
    // Flushing must precede the seek, or buffered rows would land at the start of the file. The
    // new header overwrites the old one in place, so it must have the same length.
    if (!flush_output(out_)) fail_output(name_, "cannot write", out_.error);
    if (!header.empty() && (lseek(out_.fd, 0, SEEK_SET) != 0 ||
                            write(out_.fd, header.data(), header.size()) !=
                                static_cast<ssize_t>(header.size())))
      fail_output(name_, "cannot write", errno);
    const int fd = out_.fd;
    // Cleared before closing so that the destructor does not close it again; from here on,
    // failures remove the partial file themselves.
    out_.fd = -1;
    if (close(fd) != 0) {
      unlink(partial_.c_str());
      fail_output(name_, "cannot write", errno);
    }
    if (std::rename(partial_.c_str(), name_.c_str()) != 0) {
      const int error = errno;
      unlink(partial_.c_str());
      fail_output(name_, "cannot rename " + shown_name(partial_) + " to it", error);
    }
  }

 private:
  std::string name_;
  std::string partial_;
  output_stream& out_;
};

}  // namespace

std::string raster_file_name(const std::string& root, long long number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return root + "-" + digits + ".pbm";
}

bool extract_rasters(byte_input& input, const std::string& root, const kernel_set& kernels,
                     damage_report report) {
  const auto out = std::make_unique<output_stream>(-1);
  std::unique_ptr<raster_file> file;
  raster_steps steps;
  steps.begin = [&](long long number, const raster_object&) {
    file = std::make_unique<raster_file>(raster_file_name(root, number), *out);
    return out.get();
  };
  steps.end = [&](long long number, const raster_object& raster, std::int32_t rows_done,
                  const raster_error* fault) {
    if (fault == nullptr) {
      file->keep();
    } else if (file == nullptr) {  // a fault in its start
      report(fault->what());
    } else {
      std::string kept = " (kept " + std::to_string(rows_done) + " of " +
                         std::to_string(raster.rows) + " rows";
      if (rows_done > 0) {
        // With 40 of 100 rows done the header must be cut to 40. A fault in the end line comes
        // after all rows, and the header already written is right.
        file->keep(rows_done < raster.rows ? pbm_cut_header(raster.cols, raster.rows, rows_done)
                                           : "");
        kept += " in " + shown_name(raster_file_name(root, number));
      }
      report(fault->what() + kept + ")");
    }
    // Drops a file that was not kept, and makes a null `file` mean a fault in the next raster's
    // start. Were the old file still there when `begin` assigns a new one, its destructor would
    // close the new descriptor.
    file.reset();
  };
  return decode_each_raster(input, kernels, steps);
}

bool extract(const std::string& file, const std::string& root, const kernel_set& kernels,
             damage_report report) {
  byte_input input = open_input(file.c_str());
  const bool all_whole = extract_rasters(input, root, kernels, report);
  close_input(input);
  return all_whole;
}
