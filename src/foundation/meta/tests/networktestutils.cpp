#include "foundation/meta/tests/networktestutils.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace foundation {
namespace network_test {

LoopbackListener::LoopbackListener()
  : m_socket(socket(AF_INET, SOCK_STREAM, 0))
  , m_port(0)
  , m_stop(false)
  , m_connection_count(0)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname() below then tells which.
    address.sin_port = 0;
    bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    listen(m_socket, 8);

    socklen_t length = sizeof(address);
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);

    m_thread = std::thread([this]() { serve(); });
}

LoopbackListener::~LoopbackListener()
{
    // The thread polls the socket, so it has to end before the socket is closed. The 10 ms poll
    // timeout lets it notice the flag without a connection.
    m_stop = true;
    m_thread.join();
    close(m_socket);
}

std::string LoopbackListener::url(const char* scheme, const char* file) const
{
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + "/" + file;
}

int LoopbackListener::connection_count() const
{
    return m_connection_count;
}

void LoopbackListener::serve()
{
    while (!m_stop)
    {
        pollfd request = { m_socket, POLLIN, 0 };
        if (poll(&request, 1, 10) == 1)
        {
            const int connection = accept(m_socket, nullptr, nullptr);
            if (connection >= 0)
            {
                // Counted before closing, so a client that sees the connection close finds it
                // already counted.
                ++m_connection_count;
                close(connection);
            }
        }
    }
}

}   // namespace network_test
}   // namespace foundation
