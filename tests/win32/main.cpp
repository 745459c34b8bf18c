// The Wine test program of the Windows platform: deskloop_win32_tests.exe
// [filter]. Message boxes are caught and closed by a watcher for the whole
// run, so a box can never hang it.
#include <objbase.h>

#include "platform/win32/restore/restore_record.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

int main(int argc, char** argv) {
  // The program under test starts this executable as its restore watch.
  deskloop::win32::RunRestoreWatchIfAsked();
  testing_win32::StartBoxWatcher();
  CoInitialize(nullptr);
  const int rc = harness::RunAll(argc > 1 ? argv[1] : nullptr);
  CoUninitialize();
  return rc;
}
