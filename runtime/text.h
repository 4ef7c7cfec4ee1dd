// Text values of the program: fixed capacity, blank-padded, read without trailing blanks.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vk {

// The value without trailing blanks (the reading rule for every text value).
std::string Clip(std::string_view s);
// The value without leading blanks.
std::string LeftTrim(std::string_view s);
// Cut to at most `capacity` characters (UTF-8: characters, not bytes; a character is never split).
std::string Cut(std::string_view s, std::size_t capacity);
// Cut or blank-pad to exactly `width` characters.
std::string Pad(std::string_view s, std::size_t width);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

// A text value of fixed capacity. Assignment cuts at the capacity; Get() reads it clipped.
// CStr() is the zero-terminated copy handed to Win32 and the zip calls.
template <std::size_t N>
class FixedText {
  public:
    static constexpr std::size_t kCapacity = N;
    FixedText() = default;
    FixedText(std::string_view s) { Set(s); }  // NOLINT(google-explicit-constructor)
    FixedText& operator=(std::string_view s) {
        Set(s);
        return *this;
    }
    void Set(std::string_view s) { value_ = Cut(s, N); }
    std::string Get() const { return Clip(value_); }
    // Blank-padded form, exactly N characters.
    std::string Padded() const { return Pad(value_, N); }
    const char* CStr() {
        clipped_ = Clip(value_);
        return clipped_.c_str();
    }
    bool Blank() const { return Clip(value_).empty(); }
    void Clear() { value_.clear(); }

  private:
    std::string value_;
    std::string clipped_;
};

}  // namespace vk
