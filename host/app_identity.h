// The application's fixed identity, as the window, the start-up log and --version show it.
#pragma once

namespace marovi::host {

inline constexpr const char* kProductName = "Marovi POS";
inline constexpr const char* kVersion = MAROVI_VERSION;
inline constexpr const char* kApplicationId = "com.marovi.pos";
inline constexpr const char* kDescription = "Marovi POS - Offline-first Pharmacy POS";
inline constexpr const char* kLogName = "Marovi Pharmacy OS";

}  // namespace marovi::host
