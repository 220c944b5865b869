#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace foundation {
namespace network_test {

// A TCP socket listening on the loopback interface that counts the connections it
// receives, closing each at once, until it is destroyed.
class LoopbackListener
{
  public:
    LoopbackListener();

    ~LoopbackListener();

    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // "scheme://127.0.0.1:port/file".
    std::string url(const char* scheme, const char* file) const;

    int connection_count() const;

  private:
    const int           m_socket;
    unsigned short      m_port;
    std::atomic<bool>   m_stop;
    std::atomic<int>    m_connection_count;
    std::thread         m_thread;

    void serve();
};

}   // namespace network_test
}   // namespace foundation
