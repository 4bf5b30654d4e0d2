// mexrun_args.cpp: mexrun's notation for inputs (see mexrun.cpp), parsed
// into host arrays.  Every number is range-checked before use; nothing here
// converts a double to an integer unchecked.
#include "mexrun_args.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Blanks and commas are equal separators and runs of them collapse, so "1, 2" and "1,,2" both give
// two entries; an empty field is not an error or a zero.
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
    // A row without entries is dropped, not counted as a row of length 0: "[1 2;]" is 1-by-2, and
    // blank lines of a matrix file vanish here.
    if (entries.empty()) continue;
    std::vector<double> r;
    for (const std::string &e : entries) {
      double v;
      if (!parse_number(e, &v)) throw bad_input{"not a number: '" + e + "' in " + what};
      r.push_back(v);
    }
    // The first row kept sets the width that later rows must match, which keeps values[i][j] in
    // range in the copy below.
    if (!values.empty() && r.size() != values[0].size())
      throw bad_input{"rows of different lengths in " + what};
    values.push_back(r);
  }
  // With no rows left, values[0] must not be touched; the result is then 0-by-0.
  size_t m = values.size(), n = m ? values[0].size() : 0;
  std::vector<double> colmajor(m * n);
  // For [1 2; 3 4], m is 2, so 3 (i=1, j=0) goes to index 1 and 2 (i=0, j=1) to index 2: stored as
  // 1 3 2 4.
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
  // The last row has no separator after it, so it is added here.
  rows.push_back(cur);
  return matrix_from_rows(rows, text);
}

mxArray *string_literal(const std::string &text) {
  // The length test matters for a lone quote, which would otherwise count as both the opening and
  // the closing one.
  if (text.size() < 2 || text.back() != '\'') throw bad_input{"unclosed string: " + text};
  std::string body;
  for (size_t k = 1; k + 1 < text.size(); k++) {
    if (text[k] == '\'') {
      // The bound keeps the closing quote from serving as the second half of a pair: 'a'' is
      // refused, while '''' gives one quote.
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
    // getline removes only the line feed, so a file with CRLF line ends leaves a carriage return
    // here.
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

// The first character picks the form and a number is tried last, so unquoted text ends in
// bad_input.
mxArray *one_input(const std::string &token) {
  if (!token.empty() && token[0] == '[') return matrix_literal(token);
  if (!token.empty() && token[0] == '\'') return string_literal(token);
  if (!token.empty() && token[0] == '@') return matrix_file(token.substr(1));
  double v;
  if (parse_number(token, &v)) return mxCreateDoubleScalar(v);
  throw bad_input{"cannot read input: " + token};
}

}  // namespace

// A whole token as a double.  Inf and NaN written as such are numbers; a
// finite literal too large for a double (1e400) is refused rather than
// taken as Inf.  Values below the normal range keep their subnormal value.
bool parse_number(const std::string &text, double *value) {
  // strtod stops at a NUL, so without this test "1", NUL, "x" would pass as 1.
  if (text.empty() || text.find('\0') != std::string::npos) return false;
  char *end = nullptr;
  // strtod sets errno on a range error but does not clear it; a stale ERANGE would make a plain
  // "Inf" fail below.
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
  // Written as a negated range so that NaN, which fails both comparisons, is refused; floor then
  // rejects 2.5.
  if (!(v >= 0.0 && v <= HOST_MAX_OUTPUTS) || v != std::floor(v)) return false;
  *count = static_cast<int>(v);
  return true;
}

void read_arguments(int argc, char **argv, int first, std::vector<host_array> *inputs) {
  for (int k = first; k < argc; k++) {
    std::string arg = argv[k];
    if (arg == "-s" || arg == "-f") {
      if (k + 1 >= argc) throw bad_input{arg + " needs an argument"};
      // The next argument is taken whatever it looks like, so "-s -f" gives the text "-f".
      std::string next = argv[++k];
      if (arg == "-s") {
        inputs->emplace_back(mxCreateString(next.c_str()));
        continue;
      }
      for (const std::string &line : read_lines(next)) {
        size_t first_char = line.find_first_not_of(" \t");
        if (first_char == std::string::npos || line[first_char] == '#') continue;
        std::string item = line.substr(first_char);
        // Text after "-s " keeps its further blanks at both ends; other items lose trailing ones,
        // since parse_number and the closing bracket or quote tests look at the very last
        // character.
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
