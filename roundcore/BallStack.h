#pragma once
// The numbers still to call, in calling order: 1..75 shuffled once when the
// round starts, taken from the front.
#include <deque>
#include <string>

namespace quill {

class BallStack {
  public:
    BallStack();  // shuffles through the records library's source

    bool Empty() const { return _numbers.empty(); }
    std::size_t Size() const { return _numbers.size(); }
    // Only when not Empty().
    int Take();

    // The ball picture of a number's column: "ballB" .. "ballO".
    static const char* BallSprite(int number);
    // Where the i-th newest ball of the rack rests (x; the newest also sits at y 0).
    static float BallX(int i);

    // The rack shows at most this many balls.
    static constexpr int RACK_SIZE = 5;

  private:
    std::deque<int> _numbers;
};

}  // namespace quill
