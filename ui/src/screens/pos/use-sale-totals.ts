/**
 * `useSaleTotals(lines, discount, tendered)`: the cart's totals as the core computes them (the same
 * function a completed sale stores), asked again whenever the cart or the amount fields change.
 * Gives `totals` (kept from the last good answer; undefined before the first) and `error` (the
 * core's message while it refuses the amounts, e.g. a discount larger than subtotal and tax). An
 * answer overtaken by a newer question is dropped.
 */
import { useEffect, useState } from 'react';

import { call } from '../../bridge/rpc-client';
import type { SaleLine, SaleTotals } from '../../bridge/core-types';
import { messageOf } from '../../lib/use-action';

export function useSaleTotals(lines: SaleLine[], discount: string, tendered: string) {
  const [totals, setTotals] = useState<SaleTotals>();
  const [error, setError] = useState<string | null>(null);
  // One text for the whole question, so an unchanged cart asks nothing again.
  const question = JSON.stringify({ lines, discount, tendered });

  useEffect(() => {
    let current = true;
    call('sale.totals', JSON.parse(question)).then(
      (answer) => {
        if (!current) return;
        setTotals(answer);
        setError(null);
      },
      (failure) => current && setError(messageOf(failure, 'Totals could not be computed.')),
    );
    return () => {
      current = false;
    };
  }, [question]);

  return { totals, error };
}
