// A value or an error record, for operations that fail without exceptions.
// Each layer names its own error type (the table engine's dbf::Error, the
// index layer's CdxError) and uses this one template for its results.
#pragma once

#include <utility>
#include <variant>

template <typename T, typename E>
class BasicResult {
public:
    BasicResult(T value) : mData(std::move(value)) {}
    BasicResult(E error) : mData(std::move(error)) {}

    bool ok() const { return mData.index() == 0; }
    explicit operator bool() const { return ok(); }
    T &value() { return std::get<0>(mData); }
    const T &value() const { return std::get<0>(mData); }
    T &operator*() { return value(); }
    const T &operator*() const { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    const E &error() const { return std::get<1>(mData); }

private:
    std::variant<T, E> mData;
};
