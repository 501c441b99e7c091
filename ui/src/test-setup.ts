import '@testing-library/jest-dom/vitest';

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
