/*
 * Checks a PIN change in a fixed order: length, then confirmation, then the current PIN. Only then
 * does it store the new hash through updateOperator, which also queues the change.
 */
#include "core/app/own_pin.h"

#include "core/app/operators.h"
#include "core/base/error.h"

namespace marovi {
namespace {
constexpr std::size_t kMinPinLength = 4;
}  // namespace

void changeOwnPin(LocalDb& db, Clock& clock, const std::string& operatorId,
                  const std::string& currentPin, const std::string& newPin,
                  const std::string& confirmPin) {
  // The length counts characters of the text, so any four characters pass, digits or not.
  if (newPin.size() < kMinPinLength) {
    throw Error("PIN must be at least 4 digits", ErrorKind::InvalidInput);
  }
  if (newPin != confirmPin) throw Error("PINs do not match", ErrorKind::InvalidInput);
  if (!validateOperatorPin(db, operatorId, currentPin)) {
    throw Error("Current PIN is incorrect", ErrorKind::InvalidInput);
  }
  updateOperator(db, clock, operatorId, {.pin = newPin});
}

}  // namespace marovi
