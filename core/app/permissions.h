// Permissions — the nine rights an operator's role grants. A role other than "admin" counts as
// "operator"; nobody signed in holds none. Pure functions, safe from any thread.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace marovi {

enum class Permission {
  canEditInventory,
  canViewReports,
  canViewTelemetry,
  canViewManage,
  canViewReceipts,
  canEditSettings,
  canViewMarket,
  canViewAlerts,
  canViewInventoryDetail,
};

inline constexpr std::array kAllPermissions = {
    Permission::canEditInventory, Permission::canViewReports,  Permission::canViewTelemetry,
    Permission::canViewManage,    Permission::canViewReceipts, Permission::canEditSettings,
    Permission::canViewMarket,    Permission::canViewAlerts,   Permission::canViewInventoryDetail,
};

// The name the session state and the UI use ("canEditInventory", ...).
const char* permissionName(Permission permission);

// Whether the role (none: nobody signed in) holds the permission.
bool roleHas(const std::optional<std::string>& role, Permission permission);

// {name: held} for all nine.
nlohmann::json permissionsFor(const std::optional<std::string>& role);

}  // namespace marovi
