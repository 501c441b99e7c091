/*
 * Builds the page's content security policy text from a set of host names. Each directive is a
 * name followed by its space-separated sources, and the directives are joined with "; " in a fixed
 * order. builtInCspHosts fills the host set from the MAROVI_CSP_* compile-time definitions, in
 * CspHosts field order.
 */
#include "host/content_security_policy.h"

#include <initializer_list>

namespace marovi::host {
namespace {

// Joins the sources in the order given; with no sources the result is the bare name.
std::string directive(const char* name, std::initializer_list<std::string> sources) {
  std::string text = name;
  for (const auto& source : sources) text += " " + source;
  return text;
}

std::string https(const std::string& host) { return "https://" + host; }
std::string httpsSubdomains(const std::string& domain) { return "https://*." + domain; }

}  // namespace

CspHosts builtInCspHosts() {
  // Brace initialisation follows the CspHosts member order, so these macros must stay in the same
  // order as the struct's fields.
  return {MAROVI_CSP_SCRIPT_CDN,   MAROVI_CSP_FONT_STYLE_HOST, MAROVI_CSP_FONT_FILE_HOST,
          MAROVI_CSP_CLOUD_DOMAIN, MAROVI_CSP_VENDOR_API_HOST, MAROVI_CSP_VENDOR_DOMAIN,
          MAROVI_CSP_PORTAL_HOST};
}

std::string contentSecurityPolicy(const CspHosts& hosts) {
  const std::string directives[] = {
      directive("default-src", {"'self'"}),
      directive("script-src", {"'self'", "'unsafe-inline'", "'wasm-unsafe-eval'",
                               https(hosts.scriptCdn), https(hosts.fontStyleHost)}),
      directive("style-src", {"'self'", "'unsafe-inline'", https(hosts.fontStyleHost)}),
      directive("font-src", {"'self'", https(hosts.fontFileHost)}),
      directive("connect-src",
                {"'self'", https(hosts.scriptCdn), httpsSubdomains(hosts.cloudDomain),
                 https(hosts.vendorApiHost), httpsSubdomains(hosts.vendorDomain),
                 https(hosts.portalHost), httpsSubdomains(hosts.portalHost)}),
      directive("img-src", {"'self'", "data:", "blob:"}),
      directive("worker-src", {"'self'", "blob:"}),
  };
  std::string policy;
  // The separator goes only before the second and later directives, so the text neither starts nor
  // ends with "; ".
  for (const auto& text : directives) policy += (policy.empty() ? "" : "; ") + text;
  return policy;
}

}  // namespace marovi::host
