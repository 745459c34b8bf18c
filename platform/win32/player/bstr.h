// A BSTR owned for one scope. A null text stays the null BSTR.
#pragma once

#include <oleauto.h>

#include <string>

namespace deskloop::win32 {

class Bstr {
 public:
  explicit Bstr(const char16_t* text)
      : s_(text ? SysAllocString(reinterpret_cast<const OLECHAR*>(text)) : nullptr) {}
  explicit Bstr(const std::u16string& text)
      : s_(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                             static_cast<UINT>(text.size()))) {}
  Bstr() = default;
  ~Bstr() { SysFreeString(s_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR Get() const { return s_; }
  BSTR* Put() {
    SysFreeString(s_);
    s_ = nullptr;
    return &s_;
  }

 private:
  BSTR s_ = nullptr;
};

}  // namespace deskloop::win32
