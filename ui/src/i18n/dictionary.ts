/**
 * The dictionary of user-interface texts in English and Swahili, and the rules that read it.
 *
 * - `translate(locale, key, values?)`: the text of `key` in `locale`, else the English text, else
 *   the key itself; then each `{name}` placeholder of `values` is replaced (first occurrence, no
 *   escaping, numbers in plain decimal form).
 * - `fillPlaceholders(text, values)`: the placeholder step alone.
 * Pure functions over constant tables; safe to call from anywhere.
 */
import en from './en.json';
import sw from './sw.json';

export type Locale = 'en' | 'sw';
export type PlaceholderValues = Record<string, string | number>;

export const kDefaultLocale: Locale = 'en';

export const dictionary: Record<Locale, Readonly<Record<string, string>>> = { en, sw };

export function isLocale(value: unknown): value is Locale {
  return value === 'en' || value === 'sw';
}

export function lookup(locale: Locale, key: string, tables = dictionary): string {
  return tables[locale][key] ?? tables.en[key] ?? key;
}

export function fillPlaceholders(text: string, values: PlaceholderValues): string {
  let filled = text;
  for (const [name, value] of Object.entries(values)) {
    // A function replacement keeps "$" in the value literal.
    filled = filled.replace(`{${name}}`, () => String(value));
  }
  return filled;
}

export function translate(locale: Locale, key: string, values?: PlaceholderValues): string {
  const text = lookup(locale, key);
  return values ? fillPlaceholders(text, values) : text;
}
