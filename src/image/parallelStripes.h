#pragma once
// Runs a job over [0, n) in stripes of a fixed size on OpenCV's worker threads:
// the one way the frame passes split their work, so that stripe boundaries
// (and thus per-stripe partial results) do not depend on the thread count.

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstddef>

namespace stripes {

namespace detail {
// The thread starts a pass: from now on it is never kept to a CPU (one
// already kept, as a worker whose stripe starts a pass, stays), and the CPU
// it starts the pass on is the one no worker is kept to, as below.
void passStarted();
// A worker of the pool is kept to one CPU, that of its slot in the pool among
// the CPUs the program's main thread may use (again whenever that changes); a
// CPU of its own while the pool has no more slots than there are CPUs. Woken
// for the next pass, it then runs there at once. Left to the system, a
// virtual machine's guest can queue the woken workers behind busy CPUs for
// milliseconds while others stand idle: it does not count a virtual CPU as
// idle while the host has taken it away. The price: a worker whose CPU is
// busy with other work cannot move, and the other workers take its stripes.
// A thread started from a worker's stripe would inherit its one CPU, so a
// stripe must not start threads. Threads that start passes (the main thread
// among them) are never kept and never moved. The first of the CPUs belongs
// to the slot of the thread that starts a pass, and no worker is kept there;
// when that thread starts a pass on another worker's CPU, that worker takes
// the first CPU instead, so that it does not wait behind the thread: the
// thread moves it there as the pass starts, before it is woken (woken on the
// thread's CPU, it could only move once the thread let it run, milliseconds
// later), and moves back those it had sent there before. (With more workers
// than CPUs, every worker kept to that CPU moves.)
void placeOnItsCpu();
}  // namespace detail

// f(begin, end) for each stripe of about `chunk` items; in parallel when there
// is more than one stripe.
template <typename F>
void forEach(size_t n, size_t chunk, F&& f)
{
    if (n == 0)
        return;
    if (chunk == 0)
        chunk = n;
    const size_t count = (n + chunk - 1) / chunk;
    if (count == 1) {
        f(size_t(0), n);
        return;
    }
    // One thread: the stripes in order on this thread, without the pool's
    // hand-over (which the race checker cannot see through).
    if (cv::getNumThreads() <= 1) {
        for (size_t b = 0; b < n; b += chunk)
            f(b, std::min(n, b + chunk));
        return;
    }
    detail::passStarted();
    cv::parallel_for_(
        cv::Range(0, int(count)),
        [&](const cv::Range& r) {
            detail::placeOnItsCpu();
            for (int s = r.start; s < r.end; ++s) {
                const size_t b = size_t(s) * chunk;
                f(b, std::min(n, b + chunk));
            }
        },
        double(count));
}

}  // namespace stripes
