import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

import { describe, expect, it } from 'vitest';

import { kCoreMethodNames } from '../core-methods';

const kApiFolder = path.resolve(__dirname, '../../../../core/api');

/** The method names the core registers, read from its sources: `api.add("x.y", ...)`. */
function registeredMethods(): string[] {
  const names = new Set<string>();
  for (const file of readdirSync(kApiFolder)) {
    if (!file.endsWith('.cpp') || file.endsWith('_test.cpp')) continue;
    for (const match of readFileSync(path.join(kApiFolder, file), 'utf8').matchAll(/\.add\("([^"]+)"/g)) names.add(match[1]);
  }
  return [...names].sort();
}

describe('the core method map', () => {
  it('names exactly the methods the core registers', () => {
    const registered = registeredMethods();
    expect(registered).toContain('app.readiness');
    expect([...kCoreMethodNames].sort()).toEqual(registered);
  });
});
