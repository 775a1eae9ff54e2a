#include "ReconnectPolicy.h"

#include <algorithm>

namespace ttybridge {

void ReconnectPolicy::connected(Clock::time_point now) {
    m_connected = true;
    m_connectedAt = now;
}

ReconnectPolicy::Duration ReconnectPolicy::pauseAfterFailure(Clock::time_point now) {
    if (m_connected && now - m_connectedAt >= StableConnection)
        m_nextPause = FirstPause;
    m_connected = false;
    const Duration pause = m_nextPause;
    m_nextPause = std::min(m_nextPause * 2, LongestPause);
    return pause;
}

} // namespace ttybridge
