#pragma once
// The client benchmarks' way in: the core logs in to the local server and
// waits until the limiter behind it answers.

#include <core/ClientCore.h>

namespace lmt::bench {

// Connects `core` to 127.0.0.1 (retrying while the server starts), then waits
// for the limiter and its serial number. False, with the reason printed on
// standard error, when either does not come.
bool LogInAndWaitForLimiter(client::ClientCore& core);

} // namespace lmt::bench
