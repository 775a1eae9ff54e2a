// When to try the server again: a pause that starts short and doubles after each failed
// attempt up to a ceiling. A connection that stayed up a while starts the pauses over; one
// that the server closes at once does not, so a server that keeps refusing is not hammered.
#pragma once

#include <chrono>

namespace ttybridge {

class ReconnectPolicy {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::milliseconds;

    static constexpr Duration FirstPause{500};
    static constexpr Duration LongestPause{30000};
    static constexpr Duration StableConnection{10000};

    void connected(Clock::time_point now);
    // The attempt failed, or the connection ended, at now: the pause before the next attempt.
    Duration pauseAfterFailure(Clock::time_point now);

private:
    Duration m_nextPause = FirstPause;
    bool m_connected = false;
    Clock::time_point m_connectedAt;
};

} // namespace ttybridge
