// The probe module through our loader: outputs, console text, warnings,
// errors with no outputs, host memory reclaimed, module state kept between
// calls, and mxGetString as a module sees it.
#include "mexhost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens the probe module before each test and closes it afterwards, so the calls within one test
// go to the same loaded module.
class Probe : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    module = host_open(PROBE_MODULE, &why);
    // A fatal failure here makes googletest skip the test body, so no test calls through a null
    // module; the loader's reason goes into the message.
    ASSERT_NE(module, nullptr) << why;
  }
  // googletest runs this even when SetUp failed, and module is then still null.
  void TearDown() override { host_close(module); }

  // The vector holds bare pointers, so the host_array objects they come from have to stay alive in
  // the test until the call is over.
  host_result call(int nlhs, const std::vector<const mxArray *> &inputs) {
    return host_call(module, nlhs, inputs);
  }

  host_module *module = nullptr;
};

host_array text(const char *s) { return host_array(mxCreateString(s)); }
host_array number(double v) { return host_array(mxCreateDoubleScalar(v)); }

}  // namespace

TEST_F(Probe, module_is_named_by_its_file) { EXPECT_EQ(host_module_name(module), "probe"); }

TEST_F(Probe, outputs_and_console_text_come_back) {
  host_array cmd = text("matrix"), a = number(0.5);
  host_result r = call(1, {cmd.get(), a.get()});
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.console, "probe: making a 2x3 matrix from 0.5\n");
  // Asserted before indexing, since reading outputs[0] of an empty vector is undefined.
  ASSERT_EQ(r.outputs.size(), 1u);
  const mxArray *out = r.outputs[0];
  ASSERT_EQ(mxGetM(out), 2u);
  ASSERT_EQ(mxGetN(out), 3u);
  // Column-major order: element (i,j) is 0.5 + i + 10*j, so column 0 gives 0.5 and 1.5, column 1
  // gives 10.5 and 11.5.
  const std::vector<double> expected = {0.5, 1.5, 10.5, 11.5, 20.5, 21.5};
  for (size_t k = 0; k < expected.size(); k++) EXPECT_EQ(mxGetPr(out)[k], expected[k]);
}

TEST_F(Probe, warnings_let_the_module_finish) {
  host_array cmd = text("warn");
  host_result r = call(1, {cmd.get()});
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(r.warnings, (std::vector<std::string>{"probe: first warning", "probe: second warning"}));
  EXPECT_EQ(r.console, "probe: went on\n");
  ASSERT_EQ(r.outputs.size(), 1u);
  EXPECT_EQ(mxGetScalar(r.outputs[0]), 1.0);
}

TEST_F(Probe, error_returns_no_outputs_and_reclaims_everything_the_call_took) {
  host_array cmd = text("error");
  // Taken after cmd exists, so the baseline includes the input. The probe creates a 3x3 output
  // before it raises its error, and that array must be gone for the counts to agree again.
  size_t arrays_before = host_live_arrays();
  host_result r = call(1, {cmd.get()});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "probe: failure on request");
  // Text printed before the error is kept. The number takes 12 characters and %16.6E pads it to
  // 16, so four spaces follow the one in the format.
  EXPECT_EQ(r.console, " Value of X:     1.500000E+00\n");
  EXPECT_TRUE(r.outputs.empty());
  // The probe takes two blocks, 100 doubles and 50 bytes, and frees neither, so zero means the
  // host released them.
  EXPECT_EQ(host_live_allocations(), 0u);
  EXPECT_EQ(host_live_arrays(), arrays_before);
}

TEST_F(Probe, exhausted_memory_ends_the_module_call) {
  host_array cmd = text("oom");
  host_result r = call(0, {cmd.get()});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "Out of memory");
  // The probe would print straight after its request for SIZE_MAX bytes, so an empty console shows
  // that mxMalloc never returned to it.
  EXPECT_EQ(r.console, "");
}

TEST_F(Probe, unfilled_output_slot_fails_the_call) {
  host_array cmd = text("leave");
  host_result r = call(1, {cmd.get()});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "One or more output arguments not assigned during call to \"probe\".");
  EXPECT_TRUE(r.outputs.empty());
  // With no output asked for, the same empty slot is not an error.
  host_result none = call(0, {cmd.get()});
  EXPECT_FALSE(none.failed);
}

TEST_F(Probe, one_array_in_several_slots_gives_separate_outputs) {
  host_array cmd = text("twice"), a = number(4);
  size_t arrays_before = host_live_arrays();
  {
    // The result lives in an inner block so that its three outputs are released before the arrays
    // are counted again.
    host_result r = call(3, {cmd.get(), a.get()});
    ASSERT_FALSE(r.failed) << r.error;
    ASSERT_EQ(r.outputs.size(), 3u);
    // The probe stores one pointer in all three slots. Handing that pointer back three times would
    // give the outputs a single array to share and to release.
    EXPECT_NE(r.outputs[0], r.outputs[1]);
    EXPECT_NE(r.outputs[1], r.outputs[2]);
    for (const mxArray *out : r.outputs) EXPECT_EQ(mxGetScalar(out), 4.0);
  }
  EXPECT_EQ(host_live_arrays(), arrays_before);
}

TEST_F(Probe, module_state_persists_between_calls) {
  host_array cmd = text("count");
  for (double expected : {1.0, 2.0, 3.0}) {
    host_result r = call(1, {cmd.get()});
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(mxGetScalar(r.outputs[0]), expected);
  }
}

TEST_F(Probe, host_memory_is_zero_filled_for_the_module) {
  host_array cmd = text("calloc"), count = number(5000);
  host_result r = call(1, {cmd.get(), count.get()});
  ASSERT_FALSE(r.failed);
  // The probe returns 1 only if all 5000 doubles read as zero.
  EXPECT_EQ(mxGetScalar(r.outputs[0]), 1.0);
  // The probe frees its 64-byte block but not the zeroed one, so this covers reclaiming after a
  // normal return as well.
  EXPECT_EQ(host_live_allocations(), 0u);
}

TEST_F(Probe, get_string_status_and_buffer_as_the_module_sees_them) {
  struct row {
    const char *text;
    // len is the buffer size given to mxGetString; status is 0 when the text and its terminator
    // fit and 1 when the text was cut.
    double len, status;
    std::vector<double> bytes;  // the buffer and one byte beyond
  };
  // "abc" needs 4 bytes. With 3 it is cut to "ab" and a terminator, with 1 only the terminator
  // fits. The closing '#' is the probe's prefill and shows that nothing was written past the
  // buffer.
  const row rows[] = {
      {"abc", 4, 0, {'a', 'b', 'c', 0, '#'}},
      {"abc", 3, 1, {'a', 'b', 0, '#'}},
      {"abc", 1, 1, {0, '#'}},
  };
  host_array cmd = text("string");
  for (const row &r : rows) {
    SCOPED_TRACE(r.len);
    host_array s = text(r.text), len = number(r.len);
    host_result res = call(2, {cmd.get(), s.get(), len.get()});
    ASSERT_FALSE(res.failed) << res.error;
    EXPECT_EQ(mxGetScalar(res.outputs[0]), r.status);
    const mxArray *buf = res.outputs[1];
    ASSERT_EQ(mxGetNumberOfElements(buf), r.bytes.size());
    for (size_t k = 0; k < r.bytes.size(); k++) EXPECT_EQ(mxGetPr(buf)[k], r.bytes[k]) << k;
  }
}

TEST_F(Probe, bad_command_is_the_module_error) {
  // A number is not a char array, so the probe raises its error before it compares any command
  // name.
  host_array n = number(1);
  host_result r = call(1, {n.get()});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "probe: first input must be a command");
}

TEST(Loader, missing_module_reports_why) {
  std::string why;
  EXPECT_EQ(host_open("/nonexistent/dir/nothing.so", &why), nullptr);
  EXPECT_NE(why.find("nothing.so"), std::string::npos) << why;
}

TEST_F(Probe, output_counts_beyond_the_cap_fail_before_the_module_runs) {
  host_array cmd = text("count");
  // The first count is the smallest one refused; the second is the largest value of a 32-bit int.
  for (int nlhs : {HOST_MAX_OUTPUTS + 1, 2147483647}) {
    host_result r = call(nlhs, {cmd.get()});
    EXPECT_TRUE(r.failed) << nlhs;
    EXPECT_EQ(r.error, "too many outputs asked for: " + std::to_string(nlhs) + " (at most " +
                           std::to_string(HOST_MAX_OUTPUTS) + ")");
  }
  // The module did not run: its call counter starts at one now.
  host_result r = call(1, {cmd.get()});
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(mxGetPr(r.outputs[0])[0], 1.0);
  // At the cap the call runs and the unfilled slots are the usual error.
  r = call(HOST_MAX_OUTPUTS, {cmd.get()});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "One or more output arguments not assigned during call to \"probe\".");
}
