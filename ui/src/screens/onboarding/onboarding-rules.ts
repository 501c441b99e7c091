/**
 * The field rules of the onboarding screen, as pure functions.
 * - `canContinueRegistration(fields)`: pharmacy name and e-mail not blank, password not empty.
 * - `canSignIn(fields)`: e-mail not blank, password not empty.
 * - `canNameBranch(name)`: the branch name not blank.
 * - `registrationError(password)`: the message a too short password gets, or none.
 * - `managerName(ownerName)`: the trimmed owner name, or "Manager" when it is blank.
 */
export const kMinPasswordLength = 6;
export const kPasswordTooShort = 'Password must be at least 6 characters.';

export interface Registration {
  pharmacyName: string;
  ownerName: string;
  email: string;
  password: string;
  phone: string;
}

export interface Credentials {
  email: string;
  password: string;
}

export function canContinueRegistration(fields: Pick<Registration, 'pharmacyName' | 'email' | 'password'>): boolean {
  return fields.pharmacyName.trim() !== '' && fields.email.trim() !== '' && fields.password !== '';
}

export function canSignIn(fields: Credentials): boolean {
  return fields.email.trim() !== '' && fields.password !== '';
}

export function canNameBranch(name: string): boolean {
  return name.trim() !== '';
}

export function registrationError(password: string): string | null {
  return password.length < kMinPasswordLength ? kPasswordTooShort : null;
}

export function managerName(ownerName: string): string {
  return ownerName.trim() || 'Manager';
}
