#pragma once
// Work for a second core. Where no thread can be had (out of threads, or
// under a limit on the address space, of which a thread's stack alone would
// take megabytes the plans may need) it runs on the caller's own when the
// caller waits for it: slower, never lost.

#include <sys/resource.h>

#include <future>
#include <system_error>
#include <type_traits>

namespace quorvel::plan {

inline bool address_space_limited() {
    rlimit r{};
    return getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY;
}

template <class F, class... Args>
std::future<std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>...>> beside(const F& f, const Args&... args) {
    if (!address_space_limited()) {
        try {
            return std::async(std::launch::async, f, args...);
        } catch (const std::system_error&) {
        }
    }
    return std::async(std::launch::deferred, f, args...);
}

}  // namespace quorvel::plan
