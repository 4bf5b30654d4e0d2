// Host calls as module code sees them: errors abandon the call, warnings
// let it go on, host memory is reclaimed, arrays hold what the modules
// expect, and mxGetString fills its buffer exactly.
#include "mexhost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// mexErrMsgTxt has to leave the lambda by unwinding, which host_run turns into a result with
// failed set. The flag after it shows that control never comes back to the module code.
TEST(HostCall, error_abandons_the_call_at_once) {
  bool reached = false;
  host_result r = host_run([&] {
    mexPrintf(" Value of DF: %16.6E\n", 0.0);
    mexErrMsgTxt("Problem generating chi-squared deviate");
    reached = true;
  });
  EXPECT_TRUE(r.failed);
  EXPECT_FALSE(reached);
  EXPECT_EQ(r.error, "Problem generating chi-squared deviate");
  // Text printed before the error is kept. The number takes 12 characters in a field of 16, so
  // four padding blanks follow the one in the format, five in all.
  EXPECT_EQ(r.console, " Value of DF:     0.000000E+00\n");
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_TRUE(r.outputs.empty());
  // The mark that a call is running must be cleared on the error path too, not just on a normal
  // return.
  EXPECT_FALSE(host_in_call());
}

TEST(HostCall, error_unwinds_through_nested_module_frames) {
  // Error text is kept byte for byte, trailing blank and new line included.
  auto deep = [](int depth, auto &self) -> void {
    // Reached only if mexErrMsgTxt returned at depth 0. The recursion then ends here and the test
    // fails on r.failed instead of running without end.
    if (depth < 0) return;
    if (depth == 0) mexErrMsgTxt("cholesky error in normal_rnd \n");
    // The lambda receives itself as an argument because it cannot name itself. Starting from 20,
    // the error is raised with 21 frames of it on the stack.
    self(depth - 1, self);
  };
  host_result r = host_run([&] { deep(20, deep); });
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "cholesky error in normal_rnd \n");
}

TEST(HostCall, warnings_are_kept_in_order_and_the_call_goes_on) {
  bool reached = false;
  host_result r = host_run([&] {
    mexWarnMsgTxt("nuvor: Not enough space. seed string truncated.");
    mexPrintf("%s %d\n", "went on", 7);
    mexWarnMsgTxt("second");
    reached = true;
  });
  EXPECT_FALSE(r.failed);
  EXPECT_TRUE(reached);
  // A fatal check, since the two lines below index the vector.
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_EQ(r.warnings[0], "nuvor: Not enough space. seed string truncated.");
  EXPECT_EQ(r.warnings[1], "second");
  EXPECT_EQ(r.console, "went on 7\n");
}

TEST(HostCall, host_memory_and_temporary_arrays_are_reclaimed_when_the_call_ends) {
  size_t arrays_before = host_live_arrays();
  // Both ways of ending a call, by return and by error, must clean up alike.
  for (bool fail : {false, true}) {
    size_t during = 0;
    host_result r = host_run([&] {
      mxCalloc(100, sizeof(double));
      mxMalloc(17);
      void *early = mxMalloc(5);
      mxCreateDoubleMatrix(4, 4, mxREAL);
      // Counts the three blocks from mxCalloc and mxMalloc. The matrix is not among them; it shows
      // up in host_live_arrays instead.
      during = host_live_allocations();
      mxFree(early);
      // An explicit mxFree takes effect at once, and the cleanup at the end of the call then has
      // just the other two blocks to reclaim.
      EXPECT_EQ(host_live_allocations(), during - 1);
      if (fail) mexErrMsgTxt("stop");
    });
    EXPECT_EQ(r.failed, fail);
    EXPECT_EQ(during, 3u);
    EXPECT_EQ(host_live_allocations(), 0u);
    // The matrix was never handed out as an output, so the call has to destroy it.
    EXPECT_EQ(host_live_arrays(), arrays_before);
  }
}

TEST(HostCall, memory_taken_outside_a_call_is_reclaimed_by_the_next_call) {
  void *p = mxMalloc(8);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(host_live_allocations(), 1u);
  // The empty body frees nothing itself, so the drop to zero comes from host_run alone.
  host_run([] {});
  EXPECT_EQ(host_live_allocations(), 0u);
}

TEST(HostCall, exhausted_memory_is_the_host_error_out_of_memory) {
  // Several of these sizes overflow when multiplied. With a 64-bit size_t, (SIZE_MAX / 2 + 1) * 2
  // wraps to 0, so an unchecked product would ask for no bytes and appear to succeed.
  std::vector<std::function<void()>> requests = {
      [] { mxMalloc(SIZE_MAX); },
      [] { mxCalloc(SIZE_MAX / 2 + 1, 2); },
      [] { mxCalloc(2, SIZE_MAX); },
      [] { mxCreateDoubleMatrix(SIZE_MAX / 4, 8, mxREAL); },
      [] { mxCreateDoubleMatrix(SIZE_MAX / 8, 1, mxCOMPLEX); },
  };
#ifndef __SANITIZE_ADDRESS__
  // Sizes the allocator itself refuses (AddressSanitizer stops the process
  // on these instead of returning NULL).
  requests.push_back([] { mxMalloc(PTRDIFF_MAX / 2); });
  // No overflow here: with 64-bit sizes, 2^59 - 2 complex elements of 16 bytes make 2^63 - 32
  // bytes, so the refusal must come from the allocator.
  requests.push_back([] { mxCreateDoubleMatrix(PTRDIFF_MAX / 32, 2, mxCOMPLEX); });
#endif
  for (const auto &request : requests) {
    host_result r = host_run(request);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, "Out of memory");
  }
  EXPECT_EQ(host_live_allocations(), 0u);
}

TEST(HostCall, host_memory_is_zero_filled_and_usable) {
  host_result r = host_run([] {
    const size_t n = 1000;
    unsigned char *p = static_cast<unsigned char *>(mxCalloc(n, 3));
    for (size_t k = 0; k < 3 * n; k++) ASSERT_EQ(p[k], 0) << "byte " << k;
    // Writes all 3000 bytes, so that a block shorter than count times size can be caught by a
    // memory checker.
    std::memset(p, 0xff, 3 * n);
    // Requests for zero bytes must still give a pointer, a choice the C standard leaves open for
    // calloc and malloc.
    EXPECT_NE(mxCalloc(0, 8), nullptr);
    EXPECT_NE(mxMalloc(0), nullptr);
  });
  EXPECT_FALSE(r.failed);
}

TEST(HostCall, nested_calls_keep_their_own_console_and_error) {
  host_result inner;
  host_result outer = host_run([&] {
    mexPrintf("outer ");
    // The inner error stops at the inner host_run, so the outer body carries on and its later text
    // goes to its own console.
    inner = host_run([] {
      mexPrintf("inner");
      mexErrMsgTxt("inner failed");
    });
    mexPrintf("again");
  });
  EXPECT_TRUE(inner.failed);
  EXPECT_EQ(inner.console, "inner");
  EXPECT_FALSE(outer.failed);
  EXPECT_EQ(outer.console, "outer again");
}

TEST(HostCall, other_exceptions_are_reported_as_failed_calls) {
  host_result r = host_run([] { throw std::runtime_error("boom"); });
  EXPECT_TRUE(r.failed);
  // The prefix sets a stray C++ exception apart from mexErrMsgTxt, whose text is reported
  // unchanged.
  EXPECT_EQ(r.error, "unexpected exception: boom");
}

TEST(HostCall, error_outside_a_call_throws_instead_of_returning) {
  // With no host_run around it there is no call to abandon, so the exception reaches the caller.
  EXPECT_THROW(mexErrMsgTxt("nowhere to go"), std::runtime_error);
}

// ---- arrays ----------------------------------------------------------------

TEST(HostArrays, new_double_arrays_are_zero_filled_and_column_major) {
  host_array a(mxCreateDoubleMatrix(3, 4, mxREAL));
  ASSERT_TRUE(a);
  EXPECT_EQ(mxGetM(a.get()), 3u);
  EXPECT_EQ(mxGetN(a.get()), 4u);
  EXPECT_EQ(mxGetNumberOfElements(a.get()), 12u);
  for (size_t k = 0; k < 12; k++) EXPECT_EQ(mxGetPr(a.get())[k], 0.0);
  host_array b(host_create_matrix(2, 3, {1, 2, 3, 4, 5, 6}));
  // element (i, j) at i + m*j: (1, 2) is the sixth value
  EXPECT_EQ(mxGetPr(b.get())[1 + 2 * 2], 6.0);
  EXPECT_EQ(mxGetScalar(b.get()), 1.0);
}

TEST(HostArrays, classes_and_kinds_answer_their_queries) {
  struct row {
    const char *what;
    mxArray *array;
    mxClassID cls;
    bool is_double, is_char, is_numeric, is_complex, is_sparse, is_logical, has_pr;
  };
  // The flags follow the field order of row. Of these classes only the doubles, sparse included,
  // give a pointer from mxGetPr, and logical does not count as numeric.
  const row rows[] = {
      {"real double", mxCreateDoubleMatrix(2, 2, mxREAL), mxDOUBLE_CLASS, 1, 0, 1, 0, 0, 0, 1},
      {"complex double", host_create_complex(2, 2, {1}, {2}), mxDOUBLE_CLASS, 1, 0, 1, 1, 0, 0, 1},
      {"sparse double", host_create_sparse(5, 5, 3), mxDOUBLE_CLASS, 1, 0, 1, 0, 1, 0, 1},
      {"single", host_create_numeric(2, 2, mxSINGLE_CLASS), mxSINGLE_CLASS, 0, 0, 1, 0, 0, 0, 0},
      {"int32", host_create_numeric(2, 2, mxINT32_CLASS), mxINT32_CLASS, 0, 0, 1, 0, 0, 0, 0},
      {"logical", host_create_numeric(2, 2, mxLOGICAL_CLASS), mxLOGICAL_CLASS, 0, 0, 0, 0, 0, 1, 0},
      {"char", mxCreateString("ab"), mxCHAR_CLASS, 0, 1, 0, 0, 0, 0, 0},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_NE(r.array, nullptr);
    EXPECT_EQ(mxGetClassID(r.array), r.cls);
    EXPECT_EQ(mxIsDouble(r.array), r.is_double);
    EXPECT_EQ(mxIsChar(r.array), r.is_char);
    EXPECT_EQ(mxIsNumeric(r.array), r.is_numeric);
    EXPECT_EQ(mxIsComplex(r.array), r.is_complex);
    EXPECT_EQ(mxIsSparse(r.array), r.is_sparse);
    EXPECT_EQ(mxIsLogical(r.array), r.is_logical);
    EXPECT_EQ(mxGetPr(r.array) != nullptr, r.has_pr);
    // The rows hold raw pointers, so each array is destroyed by hand.
    mxDestroyArray(r.array);
  }
  // An absolute zero, so arrays leaked by an earlier test in the same process would fail here too.
  EXPECT_EQ(host_live_arrays(), 0u);
}

TEST(HostArrays, scalar_is_the_first_element_in_any_class) {
  host_array text(mxCreateString("A"));
  host_array complex(host_create_complex(1, 1, {2.5}, {-1}));
  host_array empty(mxCreateDoubleMatrix(0, 0, mxREAL));
  EXPECT_EQ(mxGetScalar(text.get()), 65.0);
  EXPECT_EQ(mxGetScalar(complex.get()), 2.5);
  EXPECT_EQ(mxGetPi(complex.get())[0], -1.0);
  EXPECT_EQ(mxGetScalar(empty.get()), 0.0);
  // An empty array has no data pointer, although mxGetScalar still answers 0.
  EXPECT_EQ(mxGetPr(empty.get()), nullptr);
}

TEST(HostArrays, char_matrices_are_blank_padded_and_empty_ones_are_0_by_0) {
  const char *rows[] = {"ab", "wxyz"};
  host_array two(mxCreateCharMatrixFromStrings(2, rows));
  host_array none(mxCreateCharMatrixFromStrings(0, nullptr));
  host_array empty(mxCreateString(""));
  EXPECT_EQ(mxGetM(two.get()), 2u);
  EXPECT_EQ(mxGetN(two.get()), 4u);
  // Two rows of four characters and the closing zero make 9.
  char buf[9];
  EXPECT_EQ(mxGetString(two.get(), buf, sizeof buf), 0);
  // The rows are "ab  " and "wxyz"; read down each column they give aw, bx, blank y, blank z.
  EXPECT_STREQ(buf, "awbx y z");  // column-major, padded with blanks
  for (const host_array &e : {std::cref(none), std::cref(empty)}) {
    EXPECT_TRUE(mxIsChar(e.get()));
    EXPECT_EQ(mxGetM(e.get()), 0u);
    EXPECT_EQ(mxGetN(e.get()), 0u);
  }
}

TEST(HostArrays, get_string_writes_at_most_length_minus_one_characters_and_a_zero) {
  struct row {
    const char *text;  // NULL: a numeric array
    size_t buflen;
    int status;
    const char *buffer;  // expected bytes of a 6-byte buffer prefilled with '#'
  };
  // Status 1 means cut short or not text. "abc" needs 4 bytes, so length 3 keeps "ab" and its
  // zero. Length 0 leaves the buffer untouched, while a numeric array still gets the zero.
  const row rows[] = {
      {"abc", 6, 0, "abc\0##"},
      {"abc", 4, 0, "abc\0##"},
      {"abc", 3, 1, "ab\0###"},
      {"abc", 2, 1, "a\0####"},
      {"abc", 1, 1, "\0#####"},
      {"abc", 0, 1, "######"},
      {"", 1, 0, "\0#####"},
      {"", 0, 1, "######"},
      {nullptr, 6, 1, "\0#####"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(std::string(r.text ? r.text : "(numeric)") + " in " + std::to_string(r.buflen));
    host_array a(r.text ? mxCreateString(r.text) : mxCreateDoubleScalar(3.0));
    char buf[6];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(mxGetString(a.get(), buf, r.buflen), r.status);
    // Compares all six bytes, past the zero, so that a write beyond the allowed length shows as a
    // lost '#'.
    EXPECT_EQ(std::string(buf, 6), std::string(r.buffer, 6));
  }
}

TEST(HostArrays, duplicate_is_a_deep_copy) {
  host_array a(host_create_complex(2, 1, {1, 2}, {3, 4}));
  host_array b(mxDuplicateArray(a.get()));
  // Changes the original after copying; a copy sharing either the real or the imaginary part would
  // see the 9.
  mxGetPr(a.get())[0] = 9;
  mxGetPi(a.get())[1] = 9;
  EXPECT_EQ(mxGetPr(b.get())[0], 1.0);
  EXPECT_EQ(mxGetPi(b.get())[1], 4.0);
  EXPECT_TRUE(mxIsComplex(b.get()));
}

TEST(HostArrays, results_own_their_outputs_through_copies_and_moves) {
  size_t before = host_live_arrays();
  {
    host_result r;
    r.outputs.push_back(host_create_matrix(1, 2, {5, 6}));
    host_result copy(r);
    ASSERT_EQ(copy.outputs.size(), 1u);
    EXPECT_NE(copy.outputs[0], r.outputs[0]);
    EXPECT_EQ(mxGetPr(copy.outputs[0])[1], 6.0);
    host_result moved(std::move(r));
    EXPECT_TRUE(r.outputs.empty());
    // Copy assignment must release the array the target held. Two arrays are alive before and
    // after it.
    copy = moved;
    // The move frees the old array of moved and empties copy, which leaves the single array
    // counted next.
    moved = std::move(copy);
    EXPECT_EQ(host_live_arrays(), before + 1);
  }
  EXPECT_EQ(host_live_arrays(), before);
}
