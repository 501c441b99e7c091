/**
 * `useReceiptPages(search, date)`: the sales the filter keeps, read from the core a page at a time
 * as the list scrolls to them, so the screen opens at once whatever the number of sales.
 *
 * Gives `total` (undefined until the first page is in), `entryAt(index)` (undefined while its page
 * is being read), `need(first, last)` to ask for the pages of a range of rows, and the last
 * read's `error`. A change of the filter starts again from the first page; answers for an older
 * filter are dropped. The search text is sent once typing pauses.
 */
import { useCallback, useEffect, useRef, useState } from 'react';

import type { ReceiptRecord } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { messageOf } from '../../lib/use-action';

export const kReceiptPageSize = 100;
const kTypingPauseMs = 200;

export interface ReceiptPages {
  total: number | undefined;
  entryAt: (index: number) => ReceiptRecord | undefined;
  need: (first: number, last: number) => void;
  error: string | null;
}

interface Filter {
  search: string;
  date: string;
}

/** What has been read for one filter: the pages in, and the pages asked for. */
interface Reading {
  filter: Filter;
  asked: Set<number>;
}

export function useReceiptPages(search: string, date: string): ReceiptPages {
  const [filter, setFilter] = useState<Filter>({ search, date });
  const [pages, setPages] = useState<{ filter: Filter; held: Map<number, ReceiptRecord[]> }>({ filter, held: new Map() });
  const [total, setTotal] = useState<number>();
  const [error, setError] = useState<string | null>(null);
  // Switched while drawing, so that the list's own requests in this drawing already belong to the
  // new filter.
  const reading = useRef<Reading>({ filter, asked: new Set() });
  if (reading.current.filter !== filter) reading.current = { filter, asked: new Set() };

  // The date applies at once; a search waits until typing pauses.
  useEffect(() => {
    const apply = () => setFilter((shown) => (shown.search === search && shown.date === date ? shown : { search, date }));
    if (search === filter.search) {
      apply();
      return;
    }
    const timer = setTimeout(apply, kTypingPauseMs);
    return () => clearTimeout(timer);
  }, [search, date, filter.search]);

  const load = useCallback((page: number) => {
    const mine = reading.current;
    if (mine.asked.has(page)) return;
    mine.asked.add(page);
    call('records.receipts', { ...mine.filter, offset: page * kReceiptPageSize, limit: kReceiptPageSize }).then(
      (answer) => {
        if (mine !== reading.current) return;
        setTotal(answer.total);
        setPages((shown) => ({
          filter: mine.filter,
          held: new Map(shown.filter === mine.filter ? shown.held : []).set(page, answer.entries),
        }));
        setError(null);
      },
      (failure: unknown) => {
        if (mine !== reading.current) return;
        mine.asked.delete(page);
        setTotal((shown) => shown ?? 0);
        setError(messageOf(failure, 'Reading the receipts failed.'));
      },
    );
  }, []);

  useEffect(() => load(0), [load, filter]);

  const entryAt = useCallback(
    (index: number) =>
      pages.filter === filter ? pages.held.get(Math.floor(index / kReceiptPageSize))?.[index % kReceiptPageSize] : undefined,
    [pages, filter],
  );
  // A new function for each filter, so that the list asks again for the rows in view.
  const need = useCallback(
    (first: number, last: number) => {
      for (let page = Math.floor(first / kReceiptPageSize); page <= Math.floor(last / kReceiptPageSize); page++) {
        load(page);
      }
    },
    [load, filter],
  );

  return { total, entryAt, need, error };
}
