#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace quillpost {

// A one-shot time limit on the socket service's message loop of the calling thread. Start sets
// the limit; unless Stop or another Start comes first, Expired runs once the time is up, from the
// loop (never inside Start or Stop), under whatever host drives the loop. Cheap to restart often:
// moving the deadline later touches no system timer.
class ReplyTimer {
  public:
    explicit ReplyTimer(std::function<void()> expired);
    ~ReplyTimer();

    ReplyTimer(const ReplyTimer&) = delete;
    ReplyTimer& operator=(const ReplyTimer&) = delete;

    // (Re)starts the limit from now.
    void Start(std::chrono::milliseconds limit);
    void Stop();
    bool Running() const;

  private:
    class Alarm;
    std::unique_ptr<Alarm> alarm_;
};

}  // namespace quillpost
