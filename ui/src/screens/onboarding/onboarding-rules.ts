/**
 * The field rules of the onboarding screen, as pure functions.
 * - `canContinueRegistration(fields)`: pharmacy name and e-mail not blank, password not empty.
 * - `registrationError(password)`: the message a too short password gets, or none.
 * - `managerName(ownerName)`: the trimmed owner name, or "Manager" when it is blank.
 */
export const kMinPasswordLength = 6;
export const kPasswordTooShort = 'Password must be at least 6 characters.';

export function canContinueRegistration(fields: { pharmacyName: string; email: string; password: string }): boolean {
  return fields.pharmacyName.trim() !== '' && fields.email.trim() !== '' && fields.password !== '';
}

export function registrationError(password: string): string | null {
  return password.length < kMinPasswordLength ? kPasswordTooShort : null;
}

export function managerName(ownerName: string): string {
  return ownerName.trim() || 'Manager';
}
