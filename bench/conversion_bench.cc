// Times the built atkraster, and any other builds named with --compare,
// against the pure-I/O baseline on generated images, interleaved round by
// round, and prints the medians: converting each image, then decoding the
// datastreams of the raw ones with -d, then starting up on a 1 by 1 image
// against an empty program. The baseline and the empty program are linked
// statically, as the limit the program could reach. Every program runs from
// a copy made next to the images.
//
// Then pictures: a 10-megapixel photograph as PNG and JPEG made 1-bit by the
// threshold and by Floyd-Steinberg, against the limit (the format's library
// decoding the rows and nothing else: png_rows, and djpeg where it is
// installed) and against the way there was before (ImageMagick's convert
// into atkraster, where it is installed); PNG out against its compression
// alone. With --large, the peak memory of a 20000 by 20000 PNG.
//   conversion_bench [--rounds N] [--seed S] [--keep] [--large] [--compare NAME=PATH]...
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bench/picture_files.h"
#include "bench/test_images.h"

namespace {

struct bench_input {
  std::string name;
  std::string path;
  unsigned long long input_bytes = 0;
  unsigned long long output_bytes = 0;
};

struct run_facts {
  double seconds = 0;
  long peak_kib = 0;
};

// Runs argv with standard output to `out_path`; returns seconds taken and
// its peak memory.
run_facts run_measured(const std::vector<std::string>& args, const char* out_path) {
  std::vector<char*> argv;
  std::vector<std::string> copies(args);
  for (std::string& arg : copies)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "conversion_bench: %s failed\n", args.back().c_str());
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

double run_timed(const std::vector<std::string>& args, const char* out_path) {
  return run_measured(args, out_path).seconds;
}

unsigned long long file_size(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? static_cast<unsigned long long>(status.st_size) : 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Copies the program at `from` to `to`, runnable; returns `to`. Every program
// is timed from a copy written the same way, just before: how a binary's file
// happens to sit in the page cache moves its start-up by several per cent.
std::string copy_program(const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  std::FILE* out = std::fopen(to.c_str(), "wb");
  bool copied = in != nullptr && out != nullptr;
  char buffer[1 << 16];
  for (std::size_t got; copied && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    std::fwrite(buffer, 1, got, out);
  if (in != nullptr) std::fclose(in);
  if (out != nullptr) copied = std::fclose(out) == 0 && copied;
  if (!copied || chmod(to.c_str(), 0755) != 0) {
    std::fprintf(stderr, "conversion_bench: cannot copy %s to %s\n", from.c_str(), to.c_str());
    std::exit(1);
  }
  return to;
}

std::vector<bench_input> make_inputs(const std::string& dir, std::uint64_t seed) {
  std::vector<bench_input> inputs;
  auto add = [&](const char* name, const char* file,
                 const std::function<void(const std::string&)>& write) {
    const std::string path = dir + "/" + file;
    std::fprintf(stderr, "making %s...\n", path.c_str());
    write(path);
    inputs.push_back({name, path, file_size(path), 0});
  };
  const bitmap page = document_page(seed);
  add("document page P4", "document.pbm", [&](const std::string& p) { write_raw_pbm(page, p); });
  add("dithered photo P4", "dithered.pbm",
      [&](const std::string& p) { write_raw_pbm(dithered_photo(10000, 10000), p); });
  add("noise P4", "noise.pbm",
      [&](const std::string& p) { write_raw_pbm(noise(10000, 10000, seed + 1), p); });
  add("document page P1", "document-plain.pbm",
      [&](const std::string& p) { write_plain_pbm(page, p); });
  add("page P1, spaced", "document-spaced.pbm",
      [&](const std::string& p) { write_spaced_pbm(page, p); });
  return inputs;
}

struct timed_program {
  std::string name;
  std::string path;
};

// The program column is as wide as the longest name, and at least 10.
int name_width(const std::vector<timed_program>& programs) {
  std::size_t width = 10;
  for (const timed_program& program : programs)
    width = std::max(width, program.name.size());
  return static_cast<int>(width);
}

// Each round's time over the same round's time of another program.
std::vector<double> ratios_to(const std::vector<double>& times, const std::vector<double>& others) {
  std::vector<double> ratios;
  for (std::size_t round = 0; round < times.size(); ++round)
    ratios.push_back(times[round] / others[round]);
  return ratios;
}

// Times each program against the baseline (the same input read, as many
// bytes written), all interleaved round by round; one table line each.
void time_against_baseline(const bench_input& input, const std::string& io_baseline,
                           const std::vector<timed_program>& programs,
                           const std::vector<std::string>& options, int rounds) {
  const std::vector<std::string> baseline = {io_baseline, input.path,
                                             std::to_string(input.output_bytes)};
  std::vector<double> baseline_times;
  std::vector<std::vector<double>> times(programs.size()), ratios(programs.size());
  for (int round = 0; round < rounds; ++round) {
    baseline_times.push_back(run_timed(baseline, "/dev/null"));
    for (std::size_t p = 0; p < programs.size(); ++p) {
      std::vector<std::string> command = {programs[p].path};
      command.insert(command.end(), options.begin(), options.end());
      command.push_back(input.path);
      times[p].push_back(run_timed(command, "/dev/null"));
      ratios[p].push_back(times[p].back() / baseline_times.back());
    }
  }
  const double megabytes = input.input_bytes / 1e6;
  for (std::size_t p = 0; p < programs.size(); ++p) {
    std::printf("%-18s %-*s %9.1f %9.2fms %9.2fms %8.0f %7.2f", input.name.c_str(),
                name_width(programs), programs[p].name.c_str(), megabytes, median(times[p]) * 1e3,
                median(baseline_times) * 1e3, megabytes / median(times[p]), median(ratios[p]));
    if (programs.size() > 1) std::printf(" %12.2f", median(ratios_to(times[p], times[0])));
    std::printf("\n");
  }
  std::fflush(stdout);
}

// Start-up: each program on a 1 by 1 image against a program that does
// nothing at all.
void time_start_up(const std::string& dir, const std::string& empty_program,
                   const std::vector<timed_program>& programs, int rounds) {
  const std::string path = dir + "/one-pixel.pbm";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fputs("P1 1 1 1\n", file);
  std::fclose(file);
  std::vector<double> empty_times;
  std::vector<std::vector<double>> times(programs.size()), ratios(programs.size());
  for (int round = 0; round < 5 * rounds; ++round) {
    empty_times.push_back(run_timed({empty_program}, "/dev/null"));
    for (std::size_t p = 0; p < programs.size(); ++p) {
      times[p].push_back(run_timed({programs[p].path, path}, "/dev/null"));
      ratios[p].push_back(times[p].back() / empty_times.back());
    }
  }
  std::printf("\n%-18s %-*s %9s %11s %11s %8s %7s\n", "start-up", name_width(programs), "program",
              "", "time", "empty", "", "ratio");
  for (std::size_t p = 0; p < programs.size(); ++p) {
    std::printf("%-18s %-*s %9s %9.3fms %9.3fms %8s %7.2f\n", "1 by 1 image", name_width(programs),
                programs[p].name.c_str(), "", median(times[p]) * 1e3, median(empty_times) * 1e3, "",
                median(ratios[p]));
  }
  unlink(path.c_str());
}

// The date, the processor and the number of CPUs, for the record.
void describe_machine(long cpus) {
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
  std::string model = "unknown processor";
  std::FILE* cpuinfo = std::fopen("/proc/cpuinfo", "r");
  char line[256];
  while (cpuinfo != nullptr && std::fgets(line, sizeof line, cpuinfo) != nullptr) {
    if (std::strncmp(line, "model name", 10) == 0) {
      model = std::strchr(line, ':') + 2;
      model.erase(model.find_last_not_of("\n") + 1);
      break;
    }
  }
  if (cpuinfo != nullptr) std::fclose(cpuinfo);
  std::printf("%s, %s, %ld CPUs (timed on CPU %ld)\n", date, model.c_str(), cpus, cpus - 1);
}

// Whether a program of that name is on the PATH.
bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

// One picture job: atkraster's time, its median ratio to the limit's, and
// to the way before, each interleaved round by round.
void time_picture(const std::string& name, const std::vector<std::string>& command,
                  const std::vector<std::string>& limit, const std::string& pipeline, int rounds) {
  std::vector<double> times, limits, ratios, pipelines, speedups;
  for (int round = 0; round < rounds; ++round) {
    times.push_back(run_timed(command, "/dev/null"));
    limits.push_back(run_timed(limit, "/dev/null"));
    ratios.push_back(times.back() / limits.back());
    // The way before takes seconds: a few rounds tell it.
    if (!pipeline.empty() && round < 3) {
      pipelines.push_back(run_timed({"/bin/sh", "-c", pipeline}, "/dev/null"));
      speedups.push_back(pipelines.back() / times.back());
    }
  }
  std::printf("%-28s %9.1fms %9.1fms %7.2f", name.c_str(), median(times) * 1e3,
              median(limits) * 1e3, median(ratios));
  if (pipeline.empty()) {
    std::printf(" %10s %8s\n", "-", "-");
  } else {
    std::printf(" %8.0fms %8.1f\n", median(pipelines) * 1e3, median(speedups));
  }
  std::fflush(stdout);
}

void time_pictures(const std::string& dir, const std::string& atkraster,
                   const std::string& png_rows, int rounds) {
  const std::string png = dir + "/photo.png", jpeg = dir + "/photo.jpg";
  std::fprintf(stderr, "making %s and %s...\n", png.c_str(), jpeg.c_str());
  write_photo_png(png, 3872, 2592);
  write_photo_jpeg(jpeg, 3872, 2592);
  const bool convert = installed("convert"), djpeg = installed("djpeg");
  std::printf("\n%-28s %11s %11s %7s %10s %8s\n", "pictures (10 MP)", "time", "limit", "ratio",
              "before", "x faster");
  for (const bool dither : {false, true}) {
    const std::string how = dither ? " -dither FloydSteinberg -monochrome" : " -threshold 50%";
    std::vector<std::string> options = {atkraster};
    if (dither) options.insert(options.end(), {"-m", "floyd-steinberg"});
    const char* method = dither ? ", Floyd-Steinberg" : ", threshold";
    for (const std::string& picture : {png, jpeg}) {
      const bool is_png = picture == png;
      if (!is_png && !djpeg) continue;
      std::vector<std::string> command = options;
      command.push_back(picture);
      const std::vector<std::string> limit =
          is_png ? std::vector<std::string>{png_rows, picture}
                 : std::vector<std::string>{"/usr/bin/djpeg", "-outfile", "/dev/null", picture};
      const std::string before =
          convert ? "convert " + picture + how + " pbm:- | " + atkraster + " > /dev/null" : "";
      time_picture(std::string(is_png ? "PNG" : "JPEG") + method, command, limit, before, rounds);
    }
  }
  unlink(png.c_str());
  unlink(jpeg.c_str());
}

// PNG out: a dithered photograph's datastream decoded to a PNG, against the
// same rows compressed alone, and to a PBM; with the sizes zlib's levels give.
void time_png_out(const std::string& pbm, const std::string& datastream,
                  const std::string& atkraster, const std::string& compression, int rounds) {
  std::vector<double> png_times, alone, pbm_times, ratios;
  for (int round = 0; round < rounds; ++round) {
    png_times.push_back(run_timed({atkraster, "-d", "-f", "png", datastream}, "/dev/null"));
    alone.push_back(run_timed({compression, pbm, "6"}, "/dev/null"));
    pbm_times.push_back(run_timed({atkraster, "-d", datastream}, "/dev/null"));
    ratios.push_back(png_times.back() / alone.back());
  }
  std::printf("\n%-28s %11s %11s %7s\n", "PNG out (dithered, 100 MP)", "time", "zlib alone",
              "ratio");
  std::printf("%-28s %9.1fms %9.1fms %7.2f\n", "-d -f png", median(png_times) * 1e3,
              median(alone) * 1e3, median(ratios));
  std::printf("%-28s %9.1fms\n", "-d (PBM), for comparison", median(pbm_times) * 1e3);
  for (const char* level : {"1", "6", "9"}) {
    const std::string sizes = "/tmp/atkraster-bench-png-size";
    const double seconds = run_timed({compression, pbm, level}, sizes.c_str());
    std::FILE* file = std::fopen(sizes.c_str(), "r");
    unsigned long long bytes = 0;
    if (file != nullptr && std::fscanf(file, "%llu", &bytes) != 1) bytes = 0;
    if (file != nullptr) std::fclose(file);
    unlink(sizes.c_str());
    std::printf("  zlib level %s: %llu bytes in %.0f ms\n", level, bytes, seconds * 1e3);
  }
  std::fflush(stdout);
}

// The peak memory of a 20000 by 20000 PNG's conversion, rows streaming.
void measure_large_png(const std::string& dir, const std::string& atkraster) {
  const std::string png = dir + "/large.png";
  std::fprintf(stderr, "making %s (20000 by 20000)...\n", png.c_str());
  write_photo_png(png, 20000, 20000, false);
  const run_facts facts = run_measured({atkraster, "-m", "floyd-steinberg", png}, "/dev/null");
  std::printf("\n20000 by 20000 PNG, Floyd-Steinberg: %.1f s, peak memory %.1f MiB\n",
              facts.seconds, facts.peak_kib / 1024.0);
  unlink(png.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 11;
  std::uint64_t seed = 1;
  bool keep = false;
  bool large = false;
  std::vector<timed_program> programs = {{"atkraster", ATKRASTER_BINARY}};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--keep") == 0) {
      keep = true;
    } else if (std::strcmp(argv[i], "--large") == 0) {
      large = true;
    } else if (std::strcmp(argv[i], "--compare") == 0 && i + 1 < argc &&
               std::strchr(argv[i + 1], '=') != nullptr) {
      const std::string named = argv[++i];
      programs.push_back({named.substr(0, named.find('=')), named.substr(named.find('=') + 1)});
    } else {
      std::fprintf(stderr,
                   "usage: conversion_bench [--rounds N] [--seed S] [--keep] [--large] "
                   "[--compare NAME=PATH]...\n");
      return 2;
    }
  }

  // Both programs run on one CPU, the last, so that neither moves between
  // CPUs half way; children inherit the affinity.
  cpu_set_t one_cpu;
  CPU_ZERO(&one_cpu);
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  CPU_SET(cpus - 1, &one_cpu);
  sched_setaffinity(0, sizeof one_cpu, &one_cpu);
  describe_machine(cpus);

  char dir_template[] = "/tmp/atkraster-bench-XXXXXX";
  const std::string dir = mkdtemp(dir_template);
  std::vector<bench_input> inputs = make_inputs(dir, seed);
  const std::string io_baseline = copy_program(IO_BASELINE_BINARY, dir + "/io_baseline");
  const std::string empty_program = copy_program(EMPTY_PROGRAM_BINARY, dir + "/empty_program");
  for (std::size_t p = 0; p < programs.size(); ++p)
    programs[p].path = copy_program(programs[p].path, dir + "/program-" + std::to_string(p));
  const std::string& atkraster = programs[0].path;

  // With builds to compare, a last column gives each one's time over the
  // built atkraster's, the median of the rounds' ratios.
  const char* const HEADINGS = "%-18s %-*s %9s %11s %11s %8s %7s%s\n";
  const char* const AGAINST_FIRST = programs.size() > 1 ? "  / atkraster" : "";
  const int width = name_width(programs);
  std::printf(HEADINGS, "input", width, "program", "input MB", "time", "I/O only", "MB/s", "ratio",
              AGAINST_FIRST);
  std::vector<bench_input> datastreams;
  for (bench_input& input : inputs) {
    const std::string converted = input.path + ".atk";
    run_timed({atkraster, input.path}, converted.c_str());  // also warms the cache
    input.output_bytes = file_size(converted);
    time_against_baseline(input, io_baseline, programs, {}, rounds);
    if (input.name.find("P4") != std::string::npos)
      datastreams.push_back({input.name, converted, input.output_bytes, input.input_bytes});
  }
  std::printf("\n");
  std::printf(HEADINGS, "decoding (-d)", width, "program", "input MB", "time", "I/O only", "MB/s",
              "ratio", AGAINST_FIRST);
  for (bench_input& datastream : datastreams) {
    run_timed({atkraster, "-d", datastream.path}, "/dev/null");
    time_against_baseline(datastream, io_baseline, programs, {"-d"}, rounds);
  }
  time_start_up(dir, empty_program, programs, rounds);
  std::printf(
      "(medians of %d interleaved rounds, start-up of %d; output to /dev/null;\n"
      " ratio = program / I/O only, or / empty program%s)\n",
      rounds, 5 * rounds, programs.size() > 1 ? "; / atkraster = program / atkraster" : "");

  const std::string png_rows = copy_program(PNG_ROWS_BINARY, dir + "/png_rows");
  const std::string compression = copy_program(PNG_COMPRESSION_BINARY, dir + "/png_compression");
  time_pictures(dir, atkraster, png_rows, rounds);
  for (const bench_input& input : inputs) {
    if (input.name == "dithered photo P4")
      time_png_out(input.path, input.path + ".atk", atkraster, compression, rounds);
  }
  if (large) measure_large_png(dir, atkraster);
  std::printf(
      "(ratio = atkraster / limit, the median of the rounds' ratios; before = ImageMagick's\n"
      " convert into atkraster, x faster = before / atkraster)\n");
  unlink(png_rows.c_str());
  unlink(compression.c_str());

  if (keep) {
    std::fprintf(stderr, "inputs kept in %s\n", dir.c_str());
  } else {
    for (const bench_input& input : inputs) {
      unlink(input.path.c_str());
      unlink((input.path + ".atk").c_str());
    }
    for (const std::string& path : {io_baseline, empty_program})
      unlink(path.c_str());
    for (const timed_program& program : programs)
      unlink(program.path.c_str());
    rmdir(dir.c_str());
  }
  return 0;
}
