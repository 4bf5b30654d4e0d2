// mexrun_args.h: the parser of mexrun's inputs, apart from mexrun itself so
// that it can be driven by tests and the fuzzing harness.  Host side only.
#ifndef GIBBS_HOST_MEXRUN_ARGS_H
#define GIBBS_HOST_MEXRUN_ARGS_H

#include "mexhost.h"

#include <string>
#include <vector>

// Thrown by read_arguments for input it cannot read; why says what.
struct bad_input {
  std::string why;
};

// A whole token as a double: Inf and NaN as written, subnormals kept, a
// finite literal beyond the double range (1e400) refused.
bool parse_number(const std::string &text, double *value);

// An output count: a whole number from 0 to HOST_MAX_OUTPUTS.
bool parse_count(const std::string &text, int *count);

// argv[first .. argc-1] in mexrun's notation, appended to inputs as host
// arrays.  Throws bad_input for unreadable input; an array the host cannot
// make (memory exhausted) is appended as an empty handle.
void read_arguments(int argc, char **argv, int first, std::vector<host_array> *inputs);

#endif  // GIBBS_HOST_MEXRUN_ARGS_H
