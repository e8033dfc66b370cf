/* TCP channels to the configured peer, as client or server, each run by a thread of its own.
 * service_init, service_close: one thread, while no other thread uses the library; the others
 * from any thread. Received bytes reach the program only through its receive callback, called on
 * the channel's thread under one process-wide lock, with a buffer valid only during the call.
 * A callback must not call channel_close or service_close. No function throws. */
#pragma once

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdbool.h>
#include <stdint.h>
#endif

#define PELTRA64_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* data holds length bytes (0 to 4096); length 0 marks the end of a connection. */
typedef void (*receive_callback)(const char* data, int length, int channel_key);

/* True when this call initialised the library; false when cb is null or it was initialised. */
PELTRA64_API bool service_init(receive_callback cb, bool server_mode);
/* The new channel's key (1, 2, 3 ... for the life of the process), 0 on failure. The channel
 * reads the configuration and connects later, on its own thread. */
PELTRA64_API uint32_t channel_open(void);
/* True when the channel is open and the block was sent or queued; the peer may still never get
 * it (a queued block is freed when the channel closes). */
PELTRA64_API bool channel_send(const void* data, uint32_t length, int key);
PELTRA64_API bool channel_close(int key);
PELTRA64_API bool is_connected(int key);
PELTRA64_API bool is_valid(int key);
/* The number of channels closed. */
PELTRA64_API uint32_t service_close(void);
/* The error code of the latest failed event operation of any channel; 0 while none failed. */
PELTRA64_API uint32_t service_get_last_error(void);

#ifdef __cplusplus
}
#endif
