#include "host/page_permission.h"

#include "host/app_scheme.h"

namespace marovi::host {

bool grantsPermission(std::string_view pageUri, RequestedAccess access) {
  // The start URI ends with "/", so "marovi://app.example/" or "marovi://app@x/" never match.
  return access == RequestedAccess::CameraOnly && pageUri.starts_with(AppScheme::kStartUri);
}

}  // namespace marovi::host
