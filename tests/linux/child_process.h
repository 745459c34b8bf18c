// The test program child_main.cpp run as a process of its own, its output
// read line by line.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace deskloop::linux_tests {

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& arguments);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // True once the child has printed line; false at its end or the timeout.
  bool WaitForLine(const std::string& line, std::chrono::milliseconds timeout);
  void Signal(int signal);
  // To every process in the child's process group (it leads one of its own).
  void SignalGroup(int signal);
  // The wait status, or -1 when it has not ended within the timeout.
  int Wait(std::chrono::milliseconds timeout);
  // True once every holder of the child's output has closed it.
  bool OutputEnds(std::chrono::milliseconds timeout);
  pid_t Pid() const { return pid_; }
  const std::string& Output() const { return output_; }

 private:
  // Reads until line has come (nullptr: until the end), the output ends or
  // the timeout passes.
  bool ReadUntil(const std::string* line, std::chrono::milliseconds timeout);
  pid_t pid_ = -1;
  bool atEnd_ = false;
  int out_ = -1;
  std::string output_;
  bool ended_ = false;
  int status_ = -1;
};

// The test program's path, beside the tests' own.
std::string ChildProgram();

}  // namespace deskloop::linux_tests
