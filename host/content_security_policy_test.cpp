/*
 * Pins the exact policy text for a known set of hosts, and checks that the built-in hosts come
 * from the MAROVI_CSP_* build definitions.
 */
#include "host/content_security_policy.h"

#include <gtest/gtest.h>

namespace marovi::host {
namespace {

TEST(ContentSecurityPolicy, ListsEveryDirectiveWithItsSources) {
  // Each host is distinct, so the expected text shows which CspHosts field feeds which source.
  const CspHosts hosts{"cdn.example",          "fontcss.example",    "fontfiles.example",
                       "cloud.example",        "api.vendor.example", "vendor.example",
                       "portal.vendor.example"};
  // Any change in directive order, source order or separator spelling fails this comparison.
  EXPECT_EQ(contentSecurityPolicy(hosts),
            "default-src 'self'; "
            "script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval' https://cdn.example "
            "https://fontcss.example; "
            "style-src 'self' 'unsafe-inline' https://fontcss.example; "
            "font-src 'self' https://fontfiles.example; "
            "connect-src 'self' https://cdn.example https://*.cloud.example "
            "https://api.vendor.example https://*.vendor.example https://portal.vendor.example "
            "https://*.portal.vendor.example; "
            "img-src 'self' data: blob:; "
            "worker-src 'self' blob:");
}

TEST(ContentSecurityPolicy, BuiltInHostsComeFromTheBuildSettings) {
  const CspHosts hosts = builtInCspHosts();
  EXPECT_EQ(hosts.scriptCdn, MAROVI_CSP_SCRIPT_CDN);
  EXPECT_EQ(hosts.cloudDomain, MAROVI_CSP_CLOUD_DOMAIN);
  EXPECT_EQ(hosts.portalHost, MAROVI_CSP_PORTAL_HOST);
  const std::string policy = contentSecurityPolicy(hosts);
  // Literal concatenation joins the macro to the prefix at compile time, so these macros must
  // expand to string literals.
  EXPECT_NE(policy.find("https://*." MAROVI_CSP_CLOUD_DOMAIN), std::string::npos);
  // The trailing ";" checks that font-src has exactly this one outside source and is not the last
  // directive.
  EXPECT_NE(policy.find("font-src 'self' https://" MAROVI_CSP_FONT_FILE_HOST ";"),
            std::string::npos);
}

}  // namespace
}  // namespace marovi::host
