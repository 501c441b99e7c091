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

export function useReceiptPages(search: string, date: string): ReceiptPages {
  const [pages, setPages] = useState<Map<number, ReceiptRecord[]>>(new Map());
  const [total, setTotal] = useState<number>();
  const [error, setError] = useState<string | null>(null);
  const [filter, setFilter] = useState({ search, date });
  const requested = useRef(new Set<number>());
  const generation = useRef(0);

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

  const load = useCallback(
    (page: number) => {
      if (requested.current.has(page)) return;
      requested.current.add(page);
      const mine = generation.current;
      call('records.receipts', { ...filter, offset: page * kReceiptPageSize, limit: kReceiptPageSize }).then(
        (answer) => {
          if (mine !== generation.current) return;
          setTotal(answer.total);
          setPages((held) => new Map(held).set(page, answer.entries));
          setError(null);
        },
        (failure: unknown) => {
          if (mine !== generation.current) return;
          requested.current.delete(page);
          setTotal((held) => held ?? 0);
          setError(messageOf(failure, 'Reading the receipts failed.'));
        },
      );
    },
    [filter],
  );

  useEffect(() => {
    generation.current++;
    requested.current = new Set();
    setPages(new Map());
    load(0);
  }, [load]);

  const entryAt = useCallback(
    (index: number) => pages.get(Math.floor(index / kReceiptPageSize))?.[index % kReceiptPageSize],
    [pages],
  );
  const need = useCallback(
    (first: number, last: number) => {
      for (let page = Math.floor(first / kReceiptPageSize); page <= Math.floor(last / kReceiptPageSize); page++) {
        load(page);
      }
    },
    [load],
  );

  return { total, entryAt, need, error };
}
