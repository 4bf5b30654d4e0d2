// libFuzzer harness: mexrun's argument parser.
//
// The data is split at NUL bytes into command-line arguments.  The first is
// parsed as the output count, the rest as inputs.  The last segment also
// becomes the content of a scratch file (any '@' in it made a '#', so that no
// line names another file), and every argument "@..." or the one after "-f"
// names that file instead, so that the file forms
// (matrix files, input-list files) are reached too.  A finding is any crash,
// sanitizer report or exception other than the parser's own bad_input, and
// an output count accepted outside 0..HOST_MAX_OUTPUTS.
#include "mexrun_args.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string scratch_file() {
  static const std::string name =
      (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
      "/fuzz_mexrun_args_" + std::to_string(getpid()) + ".txt";
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  host_set_echo(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; i++) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  // Inside the scratch file a matrix file is named by its path, so an '@'
  // there could name any file on the machine (/dev/zero): none is written.
  std::string content = args.back();
  for (char &c : content)
    if (c == '@') c = '#';
  std::ofstream(scratch_file(), std::ios::binary | std::ios::trunc) << content;

  int count = -1;
  if (parse_count(args[0], &count) && (count < 0 || count > HOST_MAX_OUTPUTS)) std::abort();
  double v;
  parse_number(args[0], &v);

  std::vector<std::string> argv_text;
  for (size_t i = 1; i < args.size(); i++) {
    if (!args[i].empty() && args[i][0] == '@')
      argv_text.push_back("@" + scratch_file());
    else if (i > 1 && args[i - 1] == "-f")
      argv_text.push_back(scratch_file());
    else
      argv_text.push_back(args[i]);
  }
  std::vector<char *> argv;
  for (std::string &s : argv_text) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  std::vector<host_array> inputs;
  try {
    read_arguments(static_cast<int>(argv.size()) - 1, argv.data(), 0, &inputs);
  } catch (const bad_input &) {
  }
  return 0;
}
