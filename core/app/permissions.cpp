/*
 * Maps each permission to its name and to whether a role holds it. Three view rights go to any
 * signed-in role; the other six go only to "admin".
 */
#include "core/app/permissions.h"

namespace marovi {

const char* permissionName(Permission permission) {
  switch (permission) {
    case Permission::canEditInventory: return "canEditInventory";
    case Permission::canViewReports: return "canViewReports";
    case Permission::canViewTelemetry: return "canViewTelemetry";
    case Permission::canViewManage: return "canViewManage";
    case Permission::canViewReceipts: return "canViewReceipts";
    case Permission::canEditSettings: return "canEditSettings";
    case Permission::canViewMarket: return "canViewMarket";
    case Permission::canViewAlerts: return "canViewAlerts";
    case Permission::canViewInventoryDetail: return "canViewInventoryDetail";
  }
  // Reached only for a value outside the enumerators, which gets an empty name.
  return "";
}

bool roleHas(const std::optional<std::string>& role, Permission permission) {
  // With no role, nothing is held, not even the rights open to every role.
  if (!role) return false;
  switch (permission) {
    case Permission::canViewMarket:
    case Permission::canViewAlerts:
    case Permission::canViewInventoryDetail:
      return true;
    default:
      return *role == "admin";
  }
}

nlohmann::json permissionsFor(const std::optional<std::string>& role) {
  nlohmann::json permissions = nlohmann::json::object();
  // E.g. the role "operator" gives canViewMarket, canViewAlerts and canViewInventoryDetail true
  // and the other six false.
  for (Permission p : kAllPermissions) permissions[permissionName(p)] = roleHas(role, p);
  return permissions;
}

}  // namespace marovi
