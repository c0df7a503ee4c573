/*
 * Times Run, Read and Hold around the wrapped storage and hands the seconds to the observer,
 * whatever status came back. The other calls pass straight through untimed. For Hold the figure
 * covers only the call itself, not how long the transaction then stays open.
 */
#pragma once
// Wraps a Storage and reports how long each transaction took.

#include <chrono>
#include <functional>

#include "server/store/Storage.h"

namespace quill::server {

class MeasuredStorage : public Storage {
  public:
    // Keeps a reference, so the inner storage must outlive this object.
    MeasuredStorage(Storage& inner, std::function<void(double)> observe)
        : _inner(inner), _observe(std::move(observe)) {}

    Status Run(const std::function<Status(StoreTx&)>& body) override {
        auto start = std::chrono::steady_clock::now();
        Status s = _inner.Run(body);
        // Reached only when the inner call returns; an exception skips it. The time includes the
        // body and any wait for a connection.
        _observe(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return s;
    }
    Status Read(const std::function<Status(StoreTx&)>& body) override {
        auto start = std::chrono::steady_clock::now();
        Status s = _inner.Read(body);
        _observe(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return s;
    }
    Status Hold(const std::function<Status(StoreTx&)>& body) override {
        auto start = std::chrono::steady_clock::now();
        Status s = _inner.Hold(body);
        _observe(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return s;
    }
    void Release() override { _inner.Release(); }
    Status Ping() override { return _inner.Ping(); }
    const char* Kind() const override { return _inner.Kind(); }
    int SchemaVersion() override { return _inner.SchemaVersion(); }
    std::optional<StoreCounters> Counters() const override { return _inner.Counters(); }

  private:
    Storage& _inner;
    std::function<void(double)> _observe;
};

}  // namespace quill::server
