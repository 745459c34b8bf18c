// The one RAII holder for COM interfaces: releases what it holds when it
// goes out of scope, also when an error is raised.
#pragma once

#include <unknwn.h>

#include <utility>

namespace deskloop::win32 {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes over a reference the caller already owns.
  static ComPtr Adopt(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters: releases what is held first.
  T** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  // QueryInterface for U; empty when the object does not answer it.
  template <class U>
  ComPtr<U> As(const IID& iid, HRESULT* hr = nullptr) const {
    ComPtr<U> out;
    const HRESULT r = p_ ? p_->QueryInterface(iid, out.PutVoid()) : E_POINTER;
    if (hr) *hr = r;
    if (FAILED(r)) out.Reset();
    return out;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace deskloop::win32
