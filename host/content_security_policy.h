// The content security policy sent with every page of the user interface: the page's own
// origin, plus the outside hosts the page may use (script CDN, web fonts, the cloud provider,
// the vendor), all over https. The host names are build settings.
// Pure functions; safe from any thread.
#pragma once

#include <string>

namespace marovi::host {

struct CspHosts {
  std::string scriptCdn;      // public CDN for the database engine's auxiliary files
  std::string fontStyleHost;  // web-font style sheets
  std::string fontFileHost;   // web-font files
  std::string cloudDomain;    // every sub-domain of it is a cloud project
  std::string vendorApiHost;
  std::string vendorDomain;  // every sub-domain of it is allowed for connections
  std::string portalHost;    // the vendor's web portal, and its sub-domains
};

// The host names this executable was built with.
CspHosts builtInCspHosts();

// The policy text, directives separated by "; ", e.g. "default-src 'self'; script-src ...".
std::string contentSecurityPolicy(const CspHosts& hosts);

}  // namespace marovi::host
