/**
 * What a PIN field keeps of the text typed or pasted into it, for every PIN field of the app.
 *
 * `keptPinText(text, rule)` first drops what the field does not take (every non-digit, when the
 * rule takes digits only) and only then cuts to the rule's length, so a pasted "12 34" keeps
 * "1234". Fields apply it on change and never set the input's own `maxLength`: the browser cuts a
 * paste to that length before the page sees it.
 *
 * The rules: the manager PIN of onboarding takes exactly 4 digits; the sign-in PIN any text up to
 * 8 characters (PINs made elsewhere may hold other characters); the staff dialog any text, with
 * no upper bound.
 */
export interface PinRule {
  digitsOnly: boolean;
  maxLength?: number;
}

export const kManagerPinRule: PinRule = { digitsOnly: true, maxLength: 4 };
export const kSignInPinRule: PinRule = { digitsOnly: false, maxLength: 8 };
export const kStaffPinRule: PinRule = { digitsOnly: false };

export function keptPinText(text: string, rule: PinRule): string {
  const taken = rule.digitsOnly ? text.replace(/\D/g, '') : text;
  return rule.maxLength === undefined ? taken : taken.slice(0, rule.maxLength);
}

/** A PIN of exactly 4 digits, as the manager PIN must be. */
export function isFourDigitPin(pin: string): boolean {
  return /^\d{4}$/.test(pin);
}
