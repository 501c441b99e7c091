/**
 * The field rules of the onboarding screen, as pure functions.
 * - `digitsOnly(text)`: the PIN field's text: every non-digit dropped, cut to 4 characters.
 * - `isFourDigitPin(pin)`: exactly 4 digits.
 * - `canContinueRegistration(fields)`: pharmacy name and e-mail not blank, password not empty.
 * - `registrationError(password)`: the message a too short password gets, or none.
 * - `managerName(ownerName)`: the trimmed owner name, or "Manager" when it is blank.
 */
export const kPinLength = 4;
export const kMinPasswordLength = 6;
export const kPasswordTooShort = 'Password must be at least 6 characters.';

export function digitsOnly(text: string): string {
  return text.replace(/\D/g, '').slice(0, kPinLength);
}

export function isFourDigitPin(pin: string): boolean {
  return /^\d{4}$/.test(pin);
}

export function canContinueRegistration(fields: { pharmacyName: string; email: string; password: string }): boolean {
  return fields.pharmacyName.trim() !== '' && fields.email.trim() !== '' && fields.password !== '';
}

export function registrationError(password: string): string | null {
  return password.length < kMinPasswordLength ? kPasswordTooShort : null;
}

export function managerName(ownerName: string): string {
  return ownerName.trim() || 'Manager';
}
