// mexrun from the outside: its input notation, what it prints and its
// exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// status is the exit status, or -1 when the process did not exit normally.
struct run_result {
  int status;
  std::string out, err;
};

// Each test case runs in its own process, possibly alongside the others.
std::string temp_file(const std::string &name) {
  return testing::TempDir() + "mexrun_" + std::to_string(getpid()) + "_" + name;
}

// The result is empty both for an empty file and for one that cannot be opened.
std::string slurp(const std::string &file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs mexrun on the probe module with the given (shell-quoted) arguments.
run_result mexrun(const std::string &args) {
  std::string err_file = temp_file("stderr.txt");
  // The paths are quoted here but args is not, so the shell splits it into separate arguments and
  // callers quote what must stay together. Standard error goes to a file because popen captures
  // only standard output.
  std::string cmd = std::string("'") + MEXRUN + "' '" + PROBE_MODULE + "' " + args + " 2>'" +
                    err_file + "'";
  run_result r;
  FILE *p = popen(cmd.c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // pclose waits for the command to end, so the exit status is known and the error file is
  // complete only from here on. The pipe is drained first, as a full pipe would block the writer.
  int raw = pclose(p);
  // WEXITSTATUS has a meaning only after a normal exit; -1 cannot match an exit status that a test
  // expects.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = slurp(err_file);
  std::remove(err_file.c_str());
  return r;
}

std::string write_temp(const std::string &name, const std::string &content) {
  std::string file = temp_file(name);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before mexrun reads it.
  std::ofstream(file) << content;
  return file;
}

}  // namespace

TEST(Mexrun, prints_console_text_then_outputs_at_full_precision) {
  // The shell strips the double quotes, so mexrun receives 'matrix' with its single quotes, which
  // mark it as text.
  run_result r = mexrun("1 \"'matrix'\" 0.1");
  EXPECT_EQ(r.status, 0) << r.err;
  // Values are printed to 17 significant digits without trailing zeros: 0.1 shows its rounding,
  // 10.1 does not. Each printed line is a matrix row, although the probe fills the array by
  // columns.
  EXPECT_EQ(r.out,
            "probe: making a 2x3 matrix from 0.1\n"
            "out1: 2x3 double\n"
            "0.10000000000000001 10.1 20.100000000000001\n"
            "1.1000000000000001 11.1 21.100000000000001\n");
}

TEST(Mexrun, warnings_go_to_standard_error_and_the_call_goes_on) {
  run_result r = mexrun("1 -s warn");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Warning: probe: first warning\nWarning: probe: second warning\n");
  EXPECT_EQ(r.out, "probe: went on\nout1: 1x1 double\n1\n");
}

TEST(Mexrun, error_is_reported_with_exit_status_one) {
  run_result r = mexrun("1 -s error");
  EXPECT_EQ(r.status, 1);
  // What the module printed before its error still reaches standard output.
  EXPECT_EQ(r.out, " Value of X:     1.500000E+00\n");
  EXPECT_EQ(r.err, "Error: probe: failure on request\n");
}

TEST(Mexrun, inputs_from_matrix_literals_files_and_input_files) {
  // A matrix argument reaches the module column-major; mxGetScalar takes (0,0).
  run_result literal = mexrun("1 -s matrix '[2 5; 3 4]'");
  EXPECT_EQ(literal.status, 0) << literal.err;
  EXPECT_NE(literal.out.find("from 2\n"), std::string::npos) << literal.out;

  std::string data = write_temp("data.txt", "# a comment\n7 8\n9 10\n");
  run_result file = mexrun("1 -s matrix @'" + data + "'");
  EXPECT_EQ(file.status, 0) << file.err;
  // Seeing 7 here shows that the # line was skipped and that the first data line became row 0.
  EXPECT_NE(file.out.find("from 7\n"), std::string::npos) << file.out;

  // The file supplies three inputs and a blank line that counts as none. The doubled quote stands
  // for one, so the text is it's; a 3-byte buffer holds "it" and a terminator, which gives status
  // 1 and the bytes 105 116 0 35.
  std::string inputs = write_temp("inputs.txt", "-s string\n'it''s'\n\n3\n");
  run_result listed = mexrun("2 -f '" + inputs + "'");
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "out1: 1x1 double\n1\nout2: 1x4 double\n105 116 0 35\n");
  std::remove(data.c_str());
  std::remove(inputs.c_str());
}

TEST(Mexrun, unreadable_input_is_a_usage_error) {
  // In turn: rows of unequal length, a bare word that is no number, an output count that is no
  // number, and -s with no text after it.
  for (const char *args : {"1 '[1 2; 3]'", "1 abc", "x -s count", "1 -s"}) {
    SCOPED_TRACE(args);
    run_result r = mexrun(args);
    // Status 2 tells input that mexrun cannot use from an error raised by the module, which gives
    // 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("mexrun:"), std::string::npos) << r.err;
  }
}

TEST(Mexrun, output_counts_and_numbers_out_of_range_are_usage_errors) {
  // Each once reached an unchecked conversion or a 2^31-slot allocation.
  for (const char *nlhs : {"NaN", "Inf", "-Inf", "1e10", "-1", "1.5", "2147483647", "4097",
                           "1e400", "0x", ""}) {
    SCOPED_TRACE(nlhs);
    // The quotes let the empty string arrive as an argument of its own instead of vanishing.
    run_result r = mexrun(std::string("'") + nlhs + "' -s count");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The 44 characters compared stop just before the upper limit, so the test does not depend on
    // its value.
    EXPECT_EQ(r.err.compare(0, 44, "mexrun: NLHS must be a whole number from 0 t"), 0) << r.err;
  }
  // These are written as finite numbers but lie beyond the range of a double.
  for (const char *input : {"1e400", "-1e400", "'[1 1e999]'"}) {
    SCOPED_TRACE(input);
    run_result r = mexrun(std::string("1 -s matrix ") + input);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("mexrun:"), std::string::npos) << r.err;
  }
  // Subnormal values and a written Inf are numbers.
  run_result r = mexrun("1 -s matrix 4.9406564584124654e-324");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n4.9406564584124654e-324 10 20\n"), std::string::npos) << r.out;
  // An infinity spelled out is accepted, unlike -1e400 above, which would only overflow to one.
  r = mexrun("1 -s matrix -Inf");
  EXPECT_EQ(r.status, 0) << r.err;
}
