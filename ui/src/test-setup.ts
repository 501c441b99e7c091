import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/react';

// The suite shares two cores with the rest of the test run: a lazily loaded screen can take
// longer than a second to appear without anything being wrong.
configure({ asyncUtilTimeout: 5000 });

// jsdom has no layout: answer width media queries from window.innerWidth, which tests set.
window.matchMedia = (query: string) => {
  const minWidth = /\(min-width:\s*(\d+)px\)/.exec(query);
  const matches = minWidth ? window.innerWidth >= Number(minWidth[1]) : false;
  return {
    matches,
    media: query,
    onchange: null,
    addEventListener: () => {},
    removeEventListener: () => {},
    addListener: () => {},
    removeListener: () => {},
    dispatchEvent: () => false,
  } as MediaQueryList;
};
