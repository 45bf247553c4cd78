#pragma once
// Exact amounts with four decimals: a 64-bit count of ten-thousandths of a yen. Never passes
// through floating point.
#include <cstdint>
#include <string>
#include <string_view>

class TCurrency {
  public:
    static constexpr std::int64_t kScale = 10000;

    constexpr TCurrency() = default;
    static constexpr TCurrency FromRaw(std::int64_t raw) {
        TCurrency c;
        c.raw_ = raw;
        return c;
    }
    static constexpr TCurrency FromYen(std::int64_t yen) { return FromRaw(yen * kScale); }
    // Decimal text such as "-1234.5", "12", "0.0001"; more than four decimals round half to even.
    // Throws std::invalid_argument for anything else.
    static TCurrency Parse(std::string_view text);

    constexpr std::int64_t Raw() const { return raw_; }
    constexpr bool IsZero() const { return raw_ == 0; }
    // Whole yen, truncated toward zero.
    constexpr std::int64_t TruncYen() const { return raw_ / kScale; }
    // Plain decimal text without grouping and without trailing zero decimals ("1234.5", "-3").
    std::string ToString() const;

    friend constexpr TCurrency operator+(TCurrency a, TCurrency b) { return FromRaw(a.raw_ + b.raw_); }
    friend constexpr TCurrency operator-(TCurrency a, TCurrency b) { return FromRaw(a.raw_ - b.raw_); }
    friend constexpr TCurrency operator-(TCurrency a) { return FromRaw(-a.raw_); }
    TCurrency& operator+=(TCurrency b) {
        raw_ += b.raw_;
        return *this;
    }
    TCurrency& operator-=(TCurrency b) {
        raw_ -= b.raw_;
        return *this;
    }
    friend constexpr bool operator==(TCurrency a, TCurrency b) = default;
    friend constexpr auto operator<=>(TCurrency a, TCurrency b) = default;

  private:
    std::int64_t raw_ = 0;
};
