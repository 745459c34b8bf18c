// A small assertion harness for the tests that run under Wine: named test
// functions, checks that report file and line, and a last line
// "N passed, N failed" (tests, not checks).
#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace harness {

// A registered test. RunAll matches `name` against its filter, and `run` is a plain function
// pointer, so the body can capture nothing.
struct Case {
  const char* name;
  void (*run)();
};

// The registry sits in a function-local static so that TEST's namespace-scope Register objects in
// any file can add to it before main, whatever order the files initialise in. Cases run in the
// order they were registered.
inline std::vector<Case>& Cases() {
  static std::vector<Case> cases;
  return cases;
}

// Counts failed checks over the whole run. RunAll compares it before and after each case, so a
// case with three failed checks still counts as one failed test.
inline int& Failures() {
  static int n = 0;
  return n;
}

// TEST declares one of these at namespace scope; constructing it is what registers the case.
struct Register {
  Register(const char* name, void (*run)()) { Cases().push_back({name, run}); }
};

template <class T>
std::string Show(const T& v) {
  std::ostringstream o;
  if constexpr (std::is_same_v<T, std::u16string> || std::is_same_v<T, std::wstring>) {
    for (auto c : v) {
      if (c < 0x80) o << static_cast<char>(c);
      else o << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
    }
  } else if constexpr (requires { v.begin(); v.end(); typename T::value_type; } &&
                       !std::is_same_v<T, std::string>) {
    o << "{";
    for (const auto& e : v) o << " " << Show(e);
    o << " }";
  } else if constexpr (requires { o << v; }) {
    o << v;
  } else {
    o << "?";
  }
  return o.str();
}

// The line is flushed at once so that it reaches the output even if the process dies later in the
// same test.
inline void Fail(const char* file, int line, const std::string& what) {
  ++Failures();
  std::printf("  FAIL %s:%d: %s\n", file, line, what.c_str());
  std::fflush(stdout);
}

// Runs the cases whose names contain filter (all when empty).
inline int RunAll(const char* filter) {
  // A null or empty filter runs every case. Otherwise a case runs only if its name contains the
  // filter as a case-sensitive substring, so "WineControl" selects every test whose name holds it.
  int passed = 0, failed = 0;
  for (const Case& c : Cases()) {
    if (filter && *filter && !std::strstr(c.name, filter)) continue;
    std::printf("[ RUN  ] %s\n", c.name);
    std::fflush(stdout);
    const int before = Failures();
    // An exception escaping a case counts as one failure for that case, and the loop goes on to
    // the next case.
    try {
      c.run();
    } catch (const std::exception& e) {
      Fail(__FILE__, __LINE__, std::string("exception: ") + e.what());
    } catch (...) {
      Fail(__FILE__, __LINE__, "unknown exception");
    }
    // A case passes only if its run added no failure.
    if (Failures() == before) {
      ++passed;
      std::printf("[  OK  ] %s\n", c.name);
    } else {
      ++failed;
      std::printf("[ FAIL ] %s\n", c.name);
    }
    std::fflush(stdout);
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  std::fflush(stdout);
  // The exit code is 0 only when nothing failed and at least one case ran. A filter that matches
  // no name therefore returns 1.
  return failed == 0 && passed > 0 ? 0 : 1;
}

}  // namespace harness

// Declares the test function, registers it under its own name as a string, and leaves the
// function's signature open so that the braces after TEST(...) become its body.
#define TEST(name)                                               \
  static void name();                                            \
  static const harness::Register name##_registered(#name, name); \
  static void name()

// The do/while(0) wrapper makes the macro a single statement, so it can follow an unbraced
// if/else.
#define CHECK(cond)                                          \
  do {                                                       \
    if (!(cond)) harness::Fail(__FILE__, __LINE__, #cond);   \
  } while (0)

// Each side is evaluated exactly once and bound to a const reference, which extends a temporary's
// life to the end of the block. A failure message shows both expressions' text and their rendered
// values.
#define CHECK_EQ(a, b)                                                                   \
  do {                                                                                   \
    const auto& va_ = (a);                                                               \
    const auto& vb_ = (b);                                                               \
    if (!(va_ == vb_))                                                                   \
      harness::Fail(__FILE__, __LINE__,                                                  \
                    std::string(#a " == " #b ": ") + harness::Show(va_) + " vs " +       \
                        harness::Show(vb_));                                             \
  } while (0)

// Stops the test here when cond fails: what follows depends on it.
#define REQUIRE(cond)                                        \
  do {                                                       \
    if (!(cond)) {                                           \
      harness::Fail(__FILE__, __LINE__, "required: " #cond); \
      return;                                                \
    }                                                        \
  } while (0)
