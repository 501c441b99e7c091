// The interface's own texts, read from the dictionary the app is built with, so the tests find
// elements by the words a user sees in either language.
import fs from 'node:fs';
import path from 'node:path';

import { repoRoot } from './paths';

export type Lang = 'en' | 'sw';

const tables: Record<Lang, Record<string, string>> = {
  en: JSON.parse(fs.readFileSync(path.join(repoRoot, 'ui/src/i18n/en.json'), 'utf8')),
  sw: JSON.parse(fs.readFileSync(path.join(repoRoot, 'ui/src/i18n/sw.json'), 'utf8')),
};

export function text(lang: Lang, key: string): string {
  const value = tables[lang][key] ?? tables.en[key];
  if (value === undefined) throw new Error(`no text for ${key}`);
  return value;
}
