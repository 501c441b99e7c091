import { render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { App } from '../app';
import { coreEvents } from '../bridge/event-stream';

afterEach(() => {
  coreEvents.stop();
  vi.unstubAllGlobals();
});

describe('the application root', () => {
  it('shows the access link page in English and Swahili when the host refuses every call', async () => {
    const fetchMock = vi.fn(
      async (_url: string, _init: RequestInit) =>
        new Response('{"error": {"message": "Forbidden: missing or wrong access token"}}', {
          status: 403,
          headers: { 'Content-Type': 'application/json' },
        }),
    );
    vi.stubGlobal('fetch', fetchMock);
    vi.spyOn(console, 'error').mockImplementation(() => {});

    render(<App />);

    expect(await screen.findByRole('heading', { name: 'This address needs its access link' })).toBeVisible();
    expect(screen.getByRole('heading', { name: 'Anwani hii inahitaji kiungo chake cha kuingia' })).toBeVisible();
    expect(screen.getAllByText(/marovi-pos --serve/)).toHaveLength(4);
    expect(screen.queryByText('Loading...')).toBeNull();
    // The refused event poll is not retried.
    const polls = () => fetchMock.mock.calls.filter(([, init]) => String(init.body).includes('events.next'));
    expect(polls()).toHaveLength(1);
  });
});
