// A value or an error record, for operations that fail without exceptions.
// Each layer names its own error type (the table engine's dbf::Error, the
// index layer's CdxError) and uses these templates for its results.
#pragma once

#include <optional>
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

// Success or an error record, for operations without a value. It has no
// conversion to bool, so that every use says which of the two it asks for:
//     if (Status status = table.write(); status.failed())
//         return status;
template <typename E>
class BasicStatus {
public:
    // Success.
    BasicStatus() = default;
    // Failure.
    BasicStatus(E error) : mError(std::move(error)) {}

    bool ok() const { return !mError.has_value(); }
    bool failed() const { return mError.has_value(); }
    // The error record; only for a status that failed.
    const E &error() const { return *mError; }
    E &error() { return *mError; }

private:
    std::optional<E> mError;
};
