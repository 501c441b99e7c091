/**
 * How the inventory's forms read their number fields. The fields' own kinds (whole numbers,
 * prices with at most two decimals, no negatives) are checked by the browser before a submit;
 * these only turn the accepted text into what the core takes.
 *
 * - `enteredNumber(text)`: the number typed, or undefined when the field is empty.
 * - `kPriceStep`, `kWholeStep`: the steps of price and whole-number fields.
 */
export const kPriceStep = '0.01';
export const kWholeStep = '1';

export function enteredNumber(text: string): number | undefined {
  if (text.trim() === '') return undefined;
  const value = Number(text);
  return Number.isFinite(value) ? value : undefined;
}
