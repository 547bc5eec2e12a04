// Times the built atkraster against the pure-I/O baseline on generated
// images, interleaved round by round, and prints the medians: converting
// each image, then decoding the datastreams of the raw ones with -d.
//   conversion_bench [--rounds N] [--seed S] [--keep]
#include <fcntl.h>
#include <sched.h>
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

#include "bench/test_images.h"

namespace {

struct bench_input {
  std::string name;
  std::string path;
  unsigned long long input_bytes = 0;
  unsigned long long output_bytes = 0;
};

// Runs argv with standard output to `out_path`; returns seconds taken.
double run_timed(const std::vector<std::string>& args, const char* out_path) {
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
  waitpid(pid, &status, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "conversion_bench: %s failed\n", args[0].c_str());
    std::exit(1);
  }
  return seconds;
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

std::vector<bench_input> make_inputs(const std::string& dir, std::uint64_t seed) {
  std::vector<bench_input> inputs;
  auto add = [&](const char* name, const char* file,
                 const std::function<void(const std::string&)>& write) {
    const std::string path = dir + "/" + file;
    std::fprintf(stderr, "making %s...\n", path.c_str());
    write(path);
    inputs.push_back({name, path, file_size(path), 0});
  };
  const pixel_image page = document_page(seed);
  add("document page P4", "document.pbm", [&](const std::string& p) { write_raw_pbm(page, p); });
  add("dithered photo P4", "dithered.pbm",
      [&](const std::string& p) { write_raw_pbm(dithered_photo(10000, 10000), p); });
  add("noise P4", "noise.pbm",
      [&](const std::string& p) { write_raw_pbm(noise(10000, 10000, seed + 1), p); });
  add("document page P1", "document-plain.pbm",
      [&](const std::string& p) { write_plain_pbm(page, p); });
  return inputs;
}

// Times `program` against the baseline, which reads the same input and
// writes as many bytes, interleaved round by round; prints one table line.
void time_against_baseline(const bench_input& input, const std::vector<std::string>& program,
                           int rounds) {
  const std::vector<std::string> baseline = {IO_BASELINE_BINARY, input.path,
                                             std::to_string(input.output_bytes)};
  std::vector<double> program_times, baseline_times, ratios;
  for (int round = 0; round < rounds; ++round) {
    baseline_times.push_back(run_timed(baseline, "/dev/null"));
    program_times.push_back(run_timed(program, "/dev/null"));
    ratios.push_back(program_times.back() / baseline_times.back());
  }
  const double megabytes = input.input_bytes / 1e6;
  std::printf("%-18s %9.1f %9.1fms %9.1fms %10.0f %7.2f\n", input.name.c_str(), megabytes,
              median(program_times) * 1e3, median(baseline_times) * 1e3,
              megabytes / median(program_times), median(ratios));
  std::fflush(stdout);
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

}  // namespace

int main(int argc, char** argv) {
  int rounds = 11;
  std::uint64_t seed = 1;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--keep") == 0) {
      keep = true;
    } else {
      std::fprintf(stderr, "usage: conversion_bench [--rounds N] [--seed S] [--keep]\n");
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

  std::printf("%-18s %9s %11s %11s %10s %7s\n", "input", "input MB", "atkraster", "I/O only",
              "MB/s", "ratio");
  std::vector<bench_input> datastreams;
  for (bench_input& input : inputs) {
    const std::string converted = input.path + ".atk";
    run_timed({ATKRASTER_BINARY, input.path}, converted.c_str());  // also warms the cache
    input.output_bytes = file_size(converted);
    time_against_baseline(input, {ATKRASTER_BINARY, input.path}, rounds);
    if (input.name.find("P4") != std::string::npos)
      datastreams.push_back({input.name, converted, input.output_bytes, input.input_bytes});
  }
  std::printf("\n%-18s %9s %11s %11s %10s %7s\n", "decoding (-d)", "input MB", "atkraster",
              "I/O only", "MB/s", "ratio");
  for (bench_input& datastream : datastreams) {
    run_timed({ATKRASTER_BINARY, "-d", datastream.path}, "/dev/null");
    time_against_baseline(datastream, {ATKRASTER_BINARY, "-d", datastream.path}, rounds);
  }
  std::printf("(medians of %d interleaved rounds; output %s; ratio = atkraster / I/O only)\n",
              rounds, "to /dev/null");

  if (keep) {
    std::fprintf(stderr, "inputs kept in %s\n", dir.c_str());
  } else {
    for (const bench_input& input : inputs) {
      unlink(input.path.c_str());
      unlink((input.path + ".atk").c_str());
    }
    rmdir(dir.c_str());
  }
  return 0;
}
