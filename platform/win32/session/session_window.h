// The session's program, found through something only it owns, and the
// proof that a hand-off comes from a process of the receiver's own user.
//
// Implements: a file mapping in the session's namespace (Local\), made by
// the holder of the session's claim, holding its main window and its
// process id; a later start takes the window only when
// the system says that window belongs to that process. The sender proves
// itself by putting a handle of its own process into the receiver
// (DuplicateHandle needs PROCESS_DUP_HANDLE on the receiver, which only the
// receiver's user, at its integrity or above, holds); the receiver asks the
// system whose process that handle is, and whose window the sender named.
// Lacks: a receiver elevated above the sender stays out of its reach by
// design (UIPI, and the proof: the system refuses the sender the receiver's
// process); the later start learns so at once from that refusal.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace deskloop::win32 {

// What a later start finds of the session's program.
struct SessionProgram {
  HWND window = nullptr;  // null: none yet (not listening, or gone)
  DWORD pid = 0;
  bool outOfReach = false;  // elevated above us, or another user's
};

// Made by the holder of the session's claim; published once it listens.
class SessionRecordOwner {
 public:
  SessionRecordOwner() = default;
  ~SessionRecordOwner();
  SessionRecordOwner(const SessionRecordOwner&) = delete;
  SessionRecordOwner& operator=(const SessionRecordOwner&) = delete;

  // False when the name is held by someone else's object.
  bool Make(const wchar_t* name);
  void Publish(HWND window);

 private:
  HANDLE mapping_ = nullptr;
  void* view_ = nullptr;
};

SessionProgram FindSessionProgram(const wchar_t* name);

// WM_COPYDATA's payload: the proof (a handle of the sender's process, as a
// value in the receiver), then the message.
std::vector<std::uint8_t> HandOffPayload(HANDLE proofInReceiver,
                                         std::span<const std::uint8_t> message);

// The payload for target's process, sent with sender as wParam; true once
// the target answers TRUE.
bool SendHandOff(HWND target, DWORD pid, HWND sender, ULONG_PTR tag,
                 std::span<const std::uint8_t> message, UINT timeoutMs);

// The receiving side: the message after the proof, or nothing when the
// proof does not show a process of this user's other than this one that
// owns sender.
std::optional<std::span<const std::uint8_t>> ProvenHandOff(HWND sender,
                                                           const COPYDATASTRUCT& copy);

}  // namespace deskloop::win32
