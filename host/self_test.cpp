/*
 * Supplies the self-test page script as one raw string, run as the body of an async function with
 * `probe` bound, so top-level await and return are legal.
 */
#include "host/self_test.h"

namespace marovi::host {

std::string selfTestScript() {
  // Each fetch's failure is caught into the report rather than thrown, so the function always
  // returns the report; the violation listener is added before the probe fetch so that fetch's
  // violation is recorded.
  return R"JS(
const report = {
  title: document.title,
  documentUrl: performance.getEntriesByType('navigation')[0]?.name ?? null,
  innerWidth: window.innerWidth,
  innerHeight: window.innerHeight,
  violations: [],
};
document.addEventListener('securitypolicyviolation', (event) => {
  report.violations.push({ blockedURI: event.blockedURI, directive: event.violatedDirective });
});
try {
  const response = await fetch('/rpc', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ method: 'host.selfTest', params: {} }),
  });
  report.rpcStatus = response.status;
  report.rpcReply = await response.json();
} catch (error) {
  report.rpcError = String(error);
}
try {
  await fetch(probe, { mode: 'no-cors', cache: 'no-store' });
  report.probe = 'reached';
} catch (error) {
  report.probe = 'refused: ' + String(error);
}
// The violation event is queued as a task; let it arrive.
await new Promise((resolve) => setTimeout(resolve, 300));
return JSON.stringify(report);
)JS";
}

}  // namespace marovi::host
