// A secret text (a password): header only, portable, shared by the runtime, the program and the zip
// library. Its bytes are wiped when it is destroyed, assigned or cleared, and every copy is a copy of
// its own that is wiped in turn, so no freed memory keeps the secret. Moving leaves nothing behind.
// The wipe cannot be removed by the compiler (SecureZeroMemory, explicit_bzero, or volatile stores
// behind a compiler barrier).
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "base/text.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vk::base {

inline void Wipe(void* data, std::size_t size) {
    if (data == nullptr || size == 0) return;
#if defined(_WIN32)
    SecureZeroMemory(data, size);
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 25))
    explicit_bzero(data, size);
#else
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--) *p++ = 0;
#if defined(__GNUC__) || defined(__clang__)
    __asm__ __volatile__("" : : "r"(data) : "memory");
#endif
#endif
}

// Wipes a string's whole buffer (its capacity, not only its length), then empties it.
inline void Wipe(std::string& text) {
    if (text.capacity() > 0) {
        text.resize(text.capacity());
        Wipe(text.data(), text.size());
    }
    text.clear();
}

class SecretText {
  public:
    SecretText() = default;
    SecretText(std::string_view text) { Assign(text); }  // NOLINT: taken from any text
    SecretText(const char* text) : SecretText(std::string_view(text ? text : "")) {}
    SecretText(const SecretText& other) { Assign(other.View()); }
    SecretText(SecretText&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    SecretText& operator=(const SecretText& other) {
        if (this != &other) Assign(other.View());
        return *this;
    }
    SecretText& operator=(SecretText&& other) noexcept {
        if (this != &other) {
            Release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    SecretText& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    SecretText& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }
    ~SecretText() { Release(); }

    // Takes a string's contents and wipes the string.
    static SecretText Taking(std::string& text) {
        SecretText secret(text);
        Wipe(text);
        return secret;
    }

    std::string_view View() const { return data_ ? std::string_view(data_, size_) : std::string_view(); }
    operator std::string_view() const { return View(); }  // NOLINT: a view copies nothing
    const char* c_str() const { return data_ ? data_ : ""; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { Release(); }

    // Removes trailing blanks and cuts to `max` characters (not bytes: the text is UTF-8), in place.
    void ClipAndCut(std::size_t max) {
        std::size_t n = size_;
        while (n > 0 && data_[n - 1] == ' ') --n;
        n = CharacterPrefixBytes(std::string_view(data_ ? data_ : "", n), max);
        if (n == size_) return;
        Wipe(data_ + n, size_ - n);
        size_ = n;
    }

    friend bool operator==(const SecretText& a, std::string_view b) { return a.View() == b; }
    friend bool operator!=(const SecretText& a, std::string_view b) { return a.View() != b; }

  private:
    void Assign(std::string_view text) {
        char* fresh = nullptr;
        if (!text.empty()) {
            fresh = new char[text.size() + 1];
            std::memcpy(fresh, text.data(), text.size());
            fresh[text.size()] = '\0';
        }
        Release();
        data_ = fresh;
        size_ = text.size();
    }
    void Release() {
        if (data_) {
            Wipe(data_, size_ + 1);
            delete[] data_;
        }
        data_ = nullptr;
        size_ = 0;
    }

    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace vk::base
