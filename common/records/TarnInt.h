#pragma once
// An int counter kept masked in memory, so a memory scanner cannot find or
// patch the plain number. A value whose check no longer matches its mask was
// changed behind our back: it reads as 0 and the counter reports IsTampered().
#include <cstdint>
#include <mutex>
#include <string>

namespace quill {

class TarnInt {
  public:
    explicit TarnInt(int initial = 0);
    TarnInt(const TarnInt& other);
    TarnInt& operator=(const TarnInt& other);

    int Number() const;
    void SetNumber(int value);
    bool IsTampered() const;
    // "[CSafeInt: {0} ]".
    std::string ToString() const;

  private:
    void StoreLocked(int value);
    bool CheckLocked() const;

    // Kept first: tests flip these bytes to play the memory cheat.
    std::uint32_t _masked = 0;
    std::uint32_t _check = 0;
    std::uint32_t _mask = 0;
    mutable bool _tampered = false;
    mutable std::mutex _lock;
};

}  // namespace quill
