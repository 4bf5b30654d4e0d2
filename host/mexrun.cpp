// mexrun: one call of a built module from the command line.
//
//   mexrun MODULE NLHS [INPUT ...]
//
// Inputs, in the order the module receives them:
//   [1 2; 3 4]   real double matrix, rows split by ';' (or new lines), entries
//                by blanks or commas; [] is 0-by-0
//   3.5  -1e3  Inf  NaN   real double scalar
//   'text'       character row vector ('' inside for a quote; '' alone is 0-by-0)
//   -s TEXT      character row vector holding TEXT as it stands
//   @FILE        real double matrix read from FILE: one row per line, entries
//                split by blanks, tabs or commas; blank lines and lines
//                starting with '#' or '%' are skipped
//   -f FILE      every line of FILE is one more input written as above (a
//                line "-s TEXT" gives TEXT); blank and '#' lines skipped
//
// The module's console text and warnings appear as it runs (warnings on
// standard error).  Then each output is printed as
//   out1: 2x3 double
//   1 3 5
//   2 4 6
// with every value in "%.17g" form (character outputs one quoted row per
// line).  A call ending in an error prints "Error: <text>" on standard error
// and exits with status 1; a usage or loading problem exits with status 2.
#include "mexhost.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct bad_input {
  std::string why;
};

// A whole token as a double.  Inf and NaN written as such are numbers; a
// finite literal too large for a double (1e400) is refused rather than
// taken as Inf.  Values below the normal range keep their subnormal value.
bool parse_number(const std::string &text, double *value) {
  if (text.empty() || text.find('\0') != std::string::npos) return false;
  char *end = nullptr;
  errno = 0;
  *value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') return false;
  if (errno == ERANGE && std::isinf(*value)) return false;
  return true;
}

// The output count: a whole number from 0 to HOST_MAX_OUTPUTS, decided in
// double before any conversion to int.
bool parse_count(const std::string &text, int *count) {
  double v;
  if (!parse_number(text, &v)) return false;
  if (!(v >= 0.0 && v <= HOST_MAX_OUTPUTS) || v != std::floor(v)) return false;
  *count = static_cast<int>(v);
  return true;
}

std::vector<std::string> split_entries(const std::string &row) {
  std::vector<std::string> entries;
  std::string cur;
  for (char c : row) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      if (!cur.empty()) entries.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) entries.push_back(cur);
  return entries;
}

// Rows of entries -> column-major double matrix.
mxArray *matrix_from_rows(const std::vector<std::string> &rows, const std::string &what) {
  std::vector<std::vector<double>> values;
  for (const std::string &row : rows) {
    std::vector<std::string> entries = split_entries(row);
    if (entries.empty()) continue;
    std::vector<double> r;
    for (const std::string &e : entries) {
      double v;
      if (!parse_number(e, &v)) throw bad_input{"not a number: '" + e + "' in " + what};
      r.push_back(v);
    }
    if (!values.empty() && r.size() != values[0].size())
      throw bad_input{"rows of different lengths in " + what};
    values.push_back(r);
  }
  size_t m = values.size(), n = m ? values[0].size() : 0;
  std::vector<double> colmajor(m * n);
  for (size_t i = 0; i < m; i++)
    for (size_t j = 0; j < n; j++) colmajor[i + m * j] = values[i][j];
  return host_create_matrix(m, n, colmajor);
}

mxArray *matrix_literal(const std::string &text) {
  if (text.size() < 2 || text.back() != ']') throw bad_input{"unclosed matrix: " + text};
  std::vector<std::string> rows;
  std::string cur;
  for (char c : text.substr(1, text.size() - 2)) {
    if (c == ';' || c == '\n') {
      rows.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  rows.push_back(cur);
  return matrix_from_rows(rows, text);
}

mxArray *string_literal(const std::string &text) {
  if (text.size() < 2 || text.back() != '\'') throw bad_input{"unclosed string: " + text};
  std::string body;
  for (size_t k = 1; k + 1 < text.size(); k++) {
    if (text[k] == '\'') {
      if (k + 2 < text.size() && text[k + 1] == '\'') {
        body += '\'';
        k++;
      } else {
        throw bad_input{"stray quote in string: " + text};
      }
    } else {
      body += text[k];
    }
  }
  return mxCreateString(body.c_str());
}

std::vector<std::string> read_lines(const std::string &file) {
  std::ifstream in(file);
  if (!in) throw bad_input{"cannot read " + file};
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

mxArray *matrix_file(const std::string &file) {
  std::vector<std::string> rows;
  for (const std::string &line : read_lines(file)) {
    size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && (line[first] == '#' || line[first] == '%')) continue;
    rows.push_back(line);
  }
  return matrix_from_rows(rows, file);
}

mxArray *one_input(const std::string &token) {
  if (!token.empty() && token[0] == '[') return matrix_literal(token);
  if (!token.empty() && token[0] == '\'') return string_literal(token);
  if (!token.empty() && token[0] == '@') return matrix_file(token.substr(1));
  double v;
  if (parse_number(token, &v)) return mxCreateDoubleScalar(v);
  throw bad_input{"cannot read input: " + token};
}

void read_arguments(int argc, char **argv, int first, std::vector<host_array> *inputs) {
  for (int k = first; k < argc; k++) {
    std::string arg = argv[k];
    if (arg == "-s" || arg == "-f") {
      if (k + 1 >= argc) throw bad_input{arg + " needs an argument"};
      std::string next = argv[++k];
      if (arg == "-s") {
        inputs->emplace_back(mxCreateString(next.c_str()));
        continue;
      }
      for (const std::string &line : read_lines(next)) {
        size_t first_char = line.find_first_not_of(" \t");
        if (first_char == std::string::npos || line[first_char] == '#') continue;
        std::string item = line.substr(first_char);
        if (item.compare(0, 3, "-s ") == 0)
          inputs->emplace_back(mxCreateString(item.substr(3).c_str()));
        else
          inputs->emplace_back(one_input(item.substr(0, item.find_last_not_of(" \t") + 1)));
      }
      continue;
    }
    inputs->emplace_back(one_input(arg));
  }
}

const char *class_name(mxClassID cls) {
  switch (cls) {
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxCHAR_CLASS: return "char";
    case mxLOGICAL_CLASS: return "logical";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    default: return "unknown";
  }
}

void print_output(size_t index, const mxArray *a) {
  size_t m = mxGetM(a), n = mxGetN(a);
  std::printf("out%zu: %zux%zu %s%s%s\n", index + 1, m, n, mxIsSparse(a) ? "sparse " : "",
              mxIsComplex(a) ? "complex " : "", class_name(mxGetClassID(a)));
  if (mxIsSparse(a)) return;  // header only
  if (mxIsChar(a)) {
    std::vector<char> text(m * n + 1);
    mxGetString(a, text.data(), text.size());
    for (size_t i = 0; i < m; i++) {
      std::string row;
      for (size_t j = 0; j < n; j++) row += text[i + m * j];
      std::printf("'%s'\n", row.c_str());
    }
    return;
  }
  const double *pr = mxGetPr(a), *pi = mxGetPi(a);
  if (!pr) return;  // the modules hand back doubles and text only
  for (size_t i = 0; i < m; i++) {
    for (size_t j = 0; j < n; j++) {
      size_t k = i + m * j;
      if (j) std::putchar(' ');
      if (pi)
        std::printf("%.17g%+.17gi", pr[k], pi[k]);
      else
        std::printf("%.17g", pr[k]);
    }
    std::putchar('\n');
  }
}

int run(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mexrun MODULE NLHS [INPUT ...]\n");
    return 2;
  }
  int nlhs = 0;
  if (!parse_count(argv[2], &nlhs)) {
    std::fprintf(stderr, "mexrun: NLHS must be a whole number from 0 to %d, not '%s'\n",
                 HOST_MAX_OUTPUTS, argv[2]);
    return 2;
  }
  std::vector<host_array> inputs;
  try {
    read_arguments(argc, argv, 3, &inputs);
  } catch (const bad_input &e) {
    std::fprintf(stderr, "mexrun: %s\n", e.why.c_str());
    return 2;
  }
  for (const host_array &a : inputs)
    if (!a) {
      std::fprintf(stderr, "mexrun: out of memory reading the inputs\n");
      return 2;
    }
  std::string why;
  host_module *module = host_open(argv[1], &why);
  if (!module) {
    std::fprintf(stderr, "mexrun: %s\n", why.c_str());
    return 2;
  }
  std::vector<const mxArray *> prhs;
  for (const host_array &a : inputs) prhs.push_back(a.get());
  int status = 0;
  {
    host_result r = host_call(module, nlhs, prhs);
    std::fflush(stdout);
    if (r.failed) {
      std::string text = r.error;
      if (text.empty() || text.back() != '\n') text += '\n';
      std::fprintf(stderr, "Error: %s", text.c_str());
      status = 1;
    } else {
      for (size_t k = 0; k < r.outputs.size(); k++) print_output(k, r.outputs[k]);
    }
  }
  inputs.clear();
  host_close(module);
  std::fflush(stdout);
  return status;
}

}  // namespace

// No C++ exception leaves mexrun: exhausted memory while reading the inputs
// or printing the outputs is reported like any other usage problem.
int main(int argc, char **argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception &e) {
    std::fflush(stdout);
    std::fprintf(stderr, "mexrun: %s\n", e.what());
  } catch (...) {
    std::fflush(stdout);
    std::fprintf(stderr, "mexrun: unexpected exception\n");
  }
  return 2;
}
