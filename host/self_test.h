// The hidden `--self-test PROBE_URL` run of the window, for the smoke test: the window opens a
// deep route of the page, and once it has loaded, a script inside the page reports what it
// sees — the document's title and address, the answer of one /rpc call, and what happened to a
// fetch of PROBE_URL, an origin the security policy does not list (it must be refused without
// a request leaving the page). The host logs the report as one line, "Self-test result: {...}",
// and closes the window.
// Pure functions; safe from any thread.
#pragma once

#include <string>

namespace marovi::host {

inline constexpr const char* kSelfTestStartUri = "marovi://app/inventory";
inline constexpr const char* kSelfTestLogPrefix = "Self-test result: ";

// The body of the async function the page runs; it takes the probe URL as argument `probe`
// and returns the report as JSON text.
std::string selfTestScript();

}  // namespace marovi::host
