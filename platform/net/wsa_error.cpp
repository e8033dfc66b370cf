/*
 * Turns an errno value into a Winsock error number through one stateless switch. Several inputs
 * can share a result, so the errno cannot be recovered from it.
 */
#include "platform/net/wsa_error.h"

#include <cerrno>

namespace net {

int wsa_error_from_errno(int err)
{
    switch (err) {
    case 0:
        return 0;
    // EWOULDBLOCK equals EAGAIN on Linux, so a label of its own would be a duplicate case.
    case EAGAIN:
    case EINPROGRESS:
    case EALREADY:
        return wsa_ewouldblock;
    case ECONNREFUSED:
        return wsa_econnrefused;
    case ENETDOWN:
        return wsa_enetdown;
    case ENETUNREACH:
        return wsa_enetunreach;
    case EHOSTUNREACH:
        return wsa_ehostunreach;
    case ECONNRESET:
        return wsa_econnreset;
    case ECONNABORTED:
        return wsa_econnaborted;
    case EPIPE:
        return wsa_eshutdown;
    case ENOTCONN:
        return wsa_enotconn;
    case ETIMEDOUT:
        return wsa_etimedout;
    case EADDRINUSE:
        return wsa_eaddrinuse;
    case EADDRNOTAVAIL:
        return wsa_eaddrnotavail;
    case EMFILE:
    case ENFILE:
        return wsa_emfile;
    case ENOBUFS:
        return wsa_enobufs;
    case ENOMEM:
        return wsa_not_enough_memory;
    case EBADF:
        return wsa_invalid_handle;
    case ENOTSOCK:
        return wsa_enotsock;
    default:
        // An errno without a case, such as EACCES, becomes 10022, the same as EINVAL.
        return wsa_einval;
    }
}

} // namespace net
