// A file that another program opened a moment ago: virus scanners, indexers and backup agents open a
// file for a moment right after it was written or closed, and a rename, copy or removal meanwhile
// fails with a sharing violation, a lock violation or access denied (also the answer for a name whose
// deletion is pending until its last holder closes it). The file calls of the runtime and the zip
// library retry those three answers with a short back-off before they report the failure.
// Header only; Windows builds only.
#pragma once
#include <windows.h>

#include <cstdlib>

namespace vk::base::win {

// How long the retries go on, in all, before the failure is reported.
inline constexpr DWORD kHeldRetryMs = 3000;
// For tests: a total in milliseconds (0 to 60000) that replaces kHeldRetryMs, so that a test of a
// failure need not wait for the retries. Other values are ignored.
inline constexpr const char* kHeldRetryVariable = "VAULTKIT_HELD_RETRY_MS";

// The total wait now in force: a test's own (SetHeldRetryMs), else the environment's, else kHeldRetryMs.
inline DWORD& HeldRetryOverride() {
    static DWORD ms = MAXDWORD;
    return ms;
}
inline void SetHeldRetryMs(DWORD ms) {
    HeldRetryOverride() = ms;
}
inline DWORD HeldRetryMs() {
    if (HeldRetryOverride() != MAXDWORD) return HeldRetryOverride();
    static const DWORD fromEnvironment = [] {
        const char* value = std::getenv(kHeldRetryVariable);
        if (!value || !*value) return kHeldRetryMs;
        char* end = nullptr;
        const long ms = std::strtol(value, &end, 10);
        return *end == '\0' && ms >= 0 && ms <= 60000 ? static_cast<DWORD>(ms) : kHeldRetryMs;
    }();
    return fromEnvironment;
}

// The answers of a file that someone else holds for now.
constexpr bool IsHeldAnswer(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// Calls `call` (a file call returning nonzero on success, setting the last error on failure) until it
// succeeds, fails otherwise than as held, or the wait is over: pauses of 15 ms doubling up to 250 ms.
// The last error is the last call's.
template <class Call>
BOOL RetryWhileHeld(Call&& call) {
    const DWORD budget = HeldRetryMs();
    const ULONGLONG began = GetTickCount64();
    DWORD pause = 15;
    for (;;) {
        if (call()) return TRUE;
        const DWORD error = GetLastError();
        const ULONGLONG spent = GetTickCount64() - began;
        if (!IsHeldAnswer(error) || spent >= budget) {
            SetLastError(error);
            return FALSE;
        }
        const ULONGLONG left = budget - spent;
        Sleep(static_cast<DWORD>(pause < left ? pause : left));
        pause = pause * 2 > 250 ? 250 : pause * 2;
        SetLastError(error);
    }
}

}  // namespace vk::base::win
