#pragma once
// Calendar dates on the date-time scale whose zero point is 1899-12-30 (a "zero date").
#include <cstdint>
#include <string>

class TDate {
  public:
    // The zero point, 1899-12-30.
    constexpr TDate() = default;
    static TDate FromSerial(std::int32_t serial) {
        TDate d;
        d.serial_ = serial;
        return d;
    }
    // Throws std::out_of_range for an impossible date (month 13, February 30, year 0).
    static TDate FromYmd(int year, int month, int day);
    static bool IsValidYmd(int year, int month, int day);

    // Days since 1899-12-30.
    std::int32_t Serial() const { return serial_; }
    bool IsZero() const { return serial_ == 0; }
    int Year() const;
    int Month() const;
    int Day() const;
    void Decode(int& year, int& month, int& day) const;

    // Same day n months later (or earlier), cut to the month's last day.
    TDate AddMonths(int months) const;
    TDate AddDays(int days) const { return FromSerial(serial_ + days); }
    static int DaysInMonth(int year, int month);
    static bool IsLeapYear(int year);

    // "yyyymmdd", "yyyy/mm/dd" and "yyyy-mm-dd".
    std::string Compact() const;
    std::string Slashed() const;
    std::string Iso() const;

    friend bool operator==(TDate a, TDate b) { return a.serial_ == b.serial_; }
    friend auto operator<=>(TDate a, TDate b) { return a.serial_ <=> b.serial_; }

  private:
    std::int32_t serial_ = 0;
};
