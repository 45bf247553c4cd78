#pragma once
// The rows of one schedule section, packed: a 100,000-asset register must fit in a few tens of
// megabytes, so each value is kept as its bytes behind a short length prefix in one buffer instead of
// one std::string (32 bytes and more) per value.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TRowStore {
  public:
    explicit TRowStore(std::size_t width) : width_(width) {}

    std::size_t Width() const { return width_; }
    std::size_t Size() const { return starts_.size(); }
    bool Empty() const { return starts_.empty(); }

    // values.size() must be Width(); throws std::invalid_argument otherwise.
    void Append(const std::vector<std::string>& values);

    // Calls f(column, value) for every value of row i in column order.
    template <class F>
    void ForEachValue(std::size_t i, F&& f) const {
        std::size_t pos = starts_.at(i);
        for (std::size_t j = 0; j < width_; ++j) {
            std::size_t len = ReadLength(pos);
            f(j, std::string_view(data_).substr(pos, len));
            pos += len;
        }
    }
    std::vector<std::string> Row(std::size_t i) const;
    std::string Value(std::size_t i, std::size_t column) const;

    // Bytes held, for the memory benchmark.
    std::size_t CapacityBytes() const { return data_.capacity() + starts_.capacity() * sizeof(std::size_t); }

  private:
    std::size_t ReadLength(std::size_t& pos) const;

    std::size_t width_;
    std::string data_;
    std::vector<std::size_t> starts_;
};
