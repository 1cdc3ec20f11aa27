#pragma once
// Zones for tests, written as text: TestZone::parse("x>1, x-y<=3", {"x", "y"}). The helper
// builds its matrices with its own textbook closure (naiveClose), not with the library, so
// that tests of the library and of its users do not depend on the code under test. Failing
// cases print in the same text, ready to paste into a table.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbm/raw_bound.h"

inline RawBound weak(int32_t c) { return 2 * c + 1; }
inline RawBound strict(int32_t c) { return 2 * c; }

// Floyd-Warshall over every pivot, every row and every column, skipping infinite entries.
// Returns false and sets D[0][0] to -1 when some diagonal entry ends below (0, <=).
inline bool naiveClose(int32_t* d, uint32_t dim) {
  for (uint32_t k = 0; k < dim; ++k)
    for (uint32_t i = 0; i < dim; ++i)
      for (uint32_t j = 0; j < dim; ++j) {
        const int32_t a = d[i * dim + k], b = d[k * dim + j];
        if (a == DBM_INFINITY || b == DBM_INFINITY) continue;
        const int32_t s = a + b - ((a | b) & 1);
        if (s < d[i * dim + j]) d[i * dim + j] = s;
      }
  for (uint32_t i = 0; i < dim; ++i)
    if (d[i * dim + i] < DBM_LE_ZERO) {
      d[0] = -1;
      return false;
    }
  return true;
}

class TestZone {
public:
  // The unconstrained zone over the named clocks (clock k + 1 is clocks[k]).
  explicit TestZone(std::vector<std::string> clocks) : names(withReference(std::move(clocks))) {
    const uint32_t n = dim();
    m.assign(n * n, DBM_INFINITY);
    for (uint32_t j = 0; j < n; ++j) m[j] = DBM_LE_ZERO;
    for (uint32_t i = 0; i < n; ++i) m[i * n + i] = DBM_LE_ZERO;
  }

  // Default clock names for dim - 1 clocks: x, y, z, w, then c5, c6, ...
  static std::vector<std::string> defaultClocks(uint32_t dim) {
    static const char* const first[] = {"x", "y", "z", "w"};
    std::vector<std::string> out;
    for (uint32_t k = 1; k < dim; ++k) {
      std::string name = k <= 4 ? first[k - 1] : "c";
      if (k > 4) name += std::to_string(k);
      out.push_back(std::move(name));
    }
    return out;
  }

  // A comma-separated list of "x<=3", "x-y<2", "x>=1", "y-x>-4", "x==2" (operators <, <=, >,
  // >=, ==; integer constants); "" or "true" is the unconstrained zone. The result is closed
  // (and marked empty when it is). Throws std::invalid_argument on text it cannot read.
  static TestZone parse(const std::string& text, std::vector<std::string> clocks) {
    TestZone z(std::move(clocks));
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ',')) z.addConstraint(item);
    z.closed = naiveClose(z.data(), z.dim());
    return z;
  }

  // A matrix given entry by entry (row-major, dim^2 raw bounds), not closed.
  static TestZone fromMatrix(std::vector<int32_t> entries, std::vector<std::string> clocks) {
    TestZone z(std::move(clocks));
    if (entries.size() != z.m.size()) throw std::invalid_argument("matrix size");
    z.m = std::move(entries);
    return z;
  }

  // A non-empty canonical zone with dim - 1 clocks around a random point whose coordinates are
  // multiples of 1/2 in [0, maxConstant]: each entry is tightened with probability one half to
  // a bound with a value in [-maxConstant, maxConstant] that the point satisfies, at most 3
  // above the point's difference, of random strictness where the point allows it. Tight
  // bounds on both sides give equalities, half-integer points open intervals such as 1 < x < 2.
  static TestZone random(std::mt19937& rng, uint32_t dim, int32_t maxConstant) {
    TestZone z(defaultClocks(dim));
    std::vector<int32_t> twice(dim, 0);  // twice the point's coordinates
    for (uint32_t k = 1; k < dim; ++k)
      twice[k] = static_cast<int32_t>(rng() % static_cast<uint32_t>(2 * maxConstant + 1));
    for (uint32_t i = 0; i < dim; ++i)
      for (uint32_t j = 0; j < dim; ++j) {
        if (i == j || (rng() & 1) == 0) continue;
        const int32_t diff2 = twice[i] - twice[j];
        // The smallest c with diff <= c, plus some slack.
        const int32_t c =
            (diff2 >= 0 ? (diff2 + 1) / 2 : -((-diff2) / 2)) + static_cast<int32_t>(rng() % 4);
        if (c > maxConstant || c < -maxConstant) continue;
        const bool canBeStrict = 2 * c > diff2;
        const RawBound b = canBeStrict && (rng() & 1) ? strict(c) : weak(c);
        if (b < z.at(i, j)) z.at(i, j) = b;
      }
    z.closed = naiveClose(z.data(), z.dim());
    if (!z.closed) throw std::logic_error("a random zone around a point is never empty");
    return z;
  }

  uint32_t dim() const { return static_cast<uint32_t>(names.size()); }
  int32_t* data() { return m.data(); }
  const int32_t* data() const { return m.data(); }
  int32_t& at(uint32_t i, uint32_t j) { return m[i * dim() + j]; }
  int32_t at(uint32_t i, uint32_t j) const { return m[i * dim() + j]; }
  bool isEmpty() const { return !closed || m[0] < DBM_LE_ZERO; }
  const std::vector<std::string>& clockNames() const { return names; }
  const std::vector<int32_t>& matrix() const { return m; }
  bool operator==(const TestZone& other) const { return m == other.m; }
  friend void PrintTo(const TestZone& z, std::ostream* out) { *out << '"' << z.str() << '"'; }

  // The zone as constraint text in the syntax parse reads (differences as "x-y<=3", bounds as
  // "x<=3", "x>=1"), every finite entry listed, "true" when there is none.
  std::string str() const {
    std::string out;
    const uint32_t n = dim();
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t j = 0; j < n; ++j) {
        const int32_t b = at(i, j);
        if (i == j || b == DBM_INFINITY || (i == 0 && b == DBM_LE_ZERO)) continue;
        if (!out.empty()) out += ", ";
        if (i == 0)
          out += names[j] + ((b & 1) ? ">=" : ">") + std::to_string(-(b >> 1));
        else
          out += names[i] + (j == 0 ? "" : "-" + names[j]) + ((b & 1) ? "<=" : "<") +
                 std::to_string(b >> 1);
      }
    return out.empty() ? "true" : out;
  }

  // The matrix as a brace list of raw bounds (INF for infinity), for pasting into a table.
  std::string matrixText() const {
    std::string out = "{";
    for (size_t k = 0; k < m.size(); ++k) {
      if (k != 0) out += ", ";
      out += m[k] == DBM_INFINITY ? "INF" : std::to_string(m[k]);
    }
    return out + "}";
  }

  // True when the point (p[k] / scale for clock k, p[0] = 0) satisfies every entry.
  bool containsScaled(const int64_t* p, int64_t scale) const {
    const uint32_t n = dim();
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t j = 0; j < n; ++j) {
        const int32_t b = at(i, j);
        if (i == j || b == DBM_INFINITY) continue;
        const int64_t diff = p[i] - p[j], limit = int64_t{b >> 1} * scale;
        if ((b & 1) ? diff > limit : diff >= limit) return false;
      }
    return true;
  }

private:
  static std::vector<std::string> withReference(std::vector<std::string> clocks) {
    clocks.insert(clocks.begin(), "0");
    return clocks;
  }

  uint32_t clockIndex(const std::string& name) const {
    for (uint32_t k = 1; k < dim(); ++k)
      if (names[k] == name) return k;
    throw std::invalid_argument("unknown clock '" + name + "'");
  }

  void tightenEntry(uint32_t i, uint32_t j, RawBound b) {
    if (b < at(i, j)) at(i, j) = b;
  }

  void addConstraint(std::string item) {
    std::string s;
    for (char ch : item)
      if (!std::isspace(static_cast<unsigned char>(ch))) s += ch;
    if (s.empty() || s == "true") return;
    const size_t op = s.find_first_of("<>=");
    if (op == std::string::npos || op == 0) throw std::invalid_argument("bad constraint " + s);
    size_t rest = op + 1;
    if (rest < s.size() && s[rest] == '=') ++rest;
    const std::string oper = s.substr(op, rest - op), lhs = s.substr(0, op);
    char* end = nullptr;
    const long c = std::strtol(s.c_str() + rest, &end, 10);
    if (rest == s.size() || *end != '\0') throw std::invalid_argument("bad constant in " + s);
    const size_t minus = lhs.find('-');
    const uint32_t i = clockIndex(lhs.substr(0, minus));
    const uint32_t j = minus == std::string::npos ? 0 : clockIndex(lhs.substr(minus + 1));
    const int32_t v = static_cast<int32_t>(c);
    // x_i - x_j op v
    if (oper == "<=" || oper == "==") tightenEntry(i, j, weak(v));
    if (oper == "<") tightenEntry(i, j, strict(v));
    if (oper == ">=" || oper == "==") tightenEntry(j, i, weak(-v));
    if (oper == ">") tightenEntry(j, i, strict(-v));
    if (oper == "=") throw std::invalid_argument("use == in " + s);
  }

  std::vector<std::string> names;  // names[0] is the reference clock
  std::vector<int32_t> m;
  bool closed = true;
};
