import { describe, expect, it } from 'vitest';

import { regionalDate } from '../regional-format';

describe('regionalDate', () => {
  it('writes the date in the default regional form', () => {
    expect(regionalDate('2024-03-12T10:00:00Z')).toBe(new Date('2024-03-12T10:00:00Z').toLocaleDateString(undefined));
  });

  it.each([null, undefined, '', 'not a date'])('gives none for %j', (value) => {
    expect(regionalDate(value)).toBeNull();
  });
});
