#include "platform/win32/session/session_window.h"

#include <cstring>

#include "platform/win32/system_library.h"

namespace deskloop::win32 {

namespace {

constexpr DWORD kRecordMagic = 0x444C5331;  // "DLS1"

// Plain data: another process reads it.
struct SessionRecord {
  DWORD magic;
  DWORD pid;
  ULONGLONG window;
};

// The proof: a handle of the sender's process, as a value in the receiver.
constexpr std::size_t kProofBytes = 8;

// advapi32 serves only hand-offs: loaded when one comes, not with every
// start.
struct Tokens {
  decltype(&OpenProcessToken) openProcessToken =
      SystemFunction<decltype(&OpenProcessToken)>(L"advapi32.dll", "OpenProcessToken");
  decltype(&GetTokenInformation) getTokenInformation =
      SystemFunction<decltype(&GetTokenInformation)>(L"advapi32.dll", "GetTokenInformation");
  decltype(&EqualSid) equalSid = SystemFunction<decltype(&EqualSid)>(L"advapi32.dll", "EqualSid");
};

const Tokens& Advapi() {
  static const Tokens tokens;
  return tokens;
}

// The user of a process, as its token says; empty when it cannot be read.
std::vector<BYTE> UserOf(HANDLE process) {
  const Tokens& api = Advapi();
  std::vector<BYTE> user;
  if (!api.openProcessToken || !api.getTokenInformation) return user;
  HANDLE token = nullptr;
  if (!api.openProcessToken(process, TOKEN_QUERY, &token)) return user;
  DWORD size = 0;
  api.getTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size ? size : 1, 0);
  if (size && api.getTokenInformation(token, TokenUser, buffer.data(), size, &size))
    user = std::move(buffer);
  CloseHandle(token);
  return user;
}

bool SameUser(HANDLE process) {
  std::vector<BYTE> them = UserOf(process), me = UserOf(GetCurrentProcess());
  if (them.empty() || me.empty() || !Advapi().equalSid) return false;
  return Advapi().equalSid(reinterpret_cast<TOKEN_USER*>(them.data())->User.Sid,
                           reinterpret_cast<TOKEN_USER*>(me.data())->User.Sid) != FALSE;
}

}  // namespace

SessionRecordOwner::~SessionRecordOwner() {
  if (view_) UnmapViewOfFile(view_);
  if (mapping_) CloseHandle(mapping_);
}

bool SessionRecordOwner::Make(const wchar_t* name) {
  if (mapping_) return true;
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(SessionRecord), name);
  if (!mapping) return false;
  // Held by the session's claim, so one already there was made by another
  // program to stand in for ours: not used.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mapping);
    return false;
  }
  view_ = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(SessionRecord));
  if (!view_) {
    CloseHandle(mapping);
    return false;
  }
  mapping_ = mapping;
  return true;
}

void SessionRecordOwner::Publish(HWND window) {
  if (!view_) return;
  auto* record = static_cast<volatile SessionRecord*>(view_);
  record->pid = GetCurrentProcessId();
  record->window = reinterpret_cast<ULONG_PTR>(window);
  // Last: a reader takes the record only once the rest is there.
  MemoryBarrier();
  record->magic = kRecordMagic;
}

SessionProgram FindSessionProgram(const wchar_t* name) {
  SessionProgram found;
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
  if (!mapping) {
    found.outOfReach = GetLastError() == ERROR_ACCESS_DENIED;
    return found;
  }
  SessionRecord record{};
  if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(SessionRecord))) {
    std::memcpy(&record, view, sizeof record);
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  if (record.magic != kRecordMagic || record.pid == 0) return found;
  const HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(record.window));
  // The window must still be that program's: a handle reused by another
  // program's window since is not it.
  DWORD owner = 0;
  if (!GetWindowThreadProcessId(window, &owner) || owner != record.pid ||
      owner == GetCurrentProcessId())
    return found;
  found.window = window;
  found.pid = record.pid;
  return found;
}

std::vector<std::uint8_t> HandOffPayload(HANDLE proofInReceiver,
                                         std::span<const std::uint8_t> message) {
  std::vector<std::uint8_t> payload(kProofBytes + message.size());
  const auto value = static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(proofInReceiver));
  for (std::size_t i = 0; i < kProofBytes; ++i)
    payload[i] = static_cast<std::uint8_t>(value >> (8 * i));
  if (!message.empty()) std::memcpy(payload.data() + kProofBytes, message.data(), message.size());
  return payload;
}

bool SendHandOff(HWND target, DWORD pid, HWND sender, ULONG_PTR tag,
                 std::span<const std::uint8_t> message, UINT timeoutMs) {
  HANDLE receiver = OpenProcess(PROCESS_DUP_HANDLE, FALSE, pid);
  if (!receiver) return false;
  HANDLE proof = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), receiver, &proof,
                       PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0)) {
    CloseHandle(receiver);
    return false;
  }
  std::vector<std::uint8_t> payload = HandOffPayload(proof, message);
  COPYDATASTRUCT copy{tag, static_cast<DWORD>(payload.size()), payload.data()};
  DWORD_PTR answer = FALSE;
  const bool answered = SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                                            reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG,
                                            timeoutMs, &answer) != 0;
  // Closed in the receiver once it has answered; after a timeout it may
  // still be reading it, and one handle left there is the lesser harm.
  if (answered)
    DuplicateHandle(receiver, proof, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
  CloseHandle(receiver);
  return answered && answer == TRUE;
}

std::optional<std::span<const std::uint8_t>> ProvenHandOff(HWND sender,
                                                           const COPYDATASTRUCT& copy) {
  if (copy.cbData < kProofBytes || !copy.lpData) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(copy.lpData);
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kProofBytes; ++i) value |= std::uint64_t{bytes[i]} << (8 * i);
  if (value > static_cast<std::uint64_t>(~ULONG_PTR{0})) return std::nullopt;
  const HANDLE proof = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value));
  // Whose process the handle is, and whose window the sender named, as the
  // system says; a value that is no process handle of ours answers 0.
  const DWORD pid = GetProcessId(proof);
  DWORD owner = 0;
  if (pid == 0 || pid == GetCurrentProcessId() || !sender ||
      !GetWindowThreadProcessId(sender, &owner) || owner != pid || !SameUser(proof))
    return std::nullopt;
  return std::span<const std::uint8_t>(bytes + kProofBytes, copy.cbData - kProofBytes);
}

}  // namespace deskloop::win32
