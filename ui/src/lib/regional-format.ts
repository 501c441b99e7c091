/**
 * Dates as the device's regional settings write them (the default locale of `Intl`), whatever the
 * language of the interface: the language changes words, never the form of dates and numbers.
 *
 * `regionalDate(timestamp)`: the date alone of an ISO timestamp, or null when it is missing or
 * unreadable.
 */
export function regionalDate(timestamp: string | null | undefined): string | null {
  if (!timestamp) return null;
  const date = new Date(timestamp);
  return Number.isNaN(date.getTime()) ? null : date.toLocaleDateString(undefined);
}
