/**
 * `useDashboard()`: the dashboard's figures and the loads that fill them, in their order.
 *
 * Opening: the figures with the expiring count (the screen shows once they are in, with the stored
 * centre name and no branch count yet), then the cloud's branch summary, then one sync cycle;
 * when that cycle succeeds on a device with a branch, the figures are read again.
 * After each completed sync (a new `lastSyncAt`, and once on opening when one is already known):
 * the branch summary (a failure is ignored) and the figures again. The expiring count is read only
 * on opening.
 *
 * "Today" is this device's local day: the core is given the page's offset from UTC.
 */
import { useEffect, useState } from 'react';

import { coreEvents } from '../../bridge/event-stream';
import type { BranchSummary, DashboardFigures, SyncStatus } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { messageOf } from '../../lib/use-action';

export interface DashboardView {
  figures: DashboardFigures;
  branchCount: number | null;
  branchName: string | null;
  dataWarning: string | null;
}

const readFigures = (withExpiring: boolean) =>
  call('dashboard.figures', { utcOffsetMinutes: -new Date().getTimezoneOffset(), withExpiring });

export function useDashboard(): { view: DashboardView | null; error: string | null } {
  const [view, setView] = useState<DashboardView | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    let branchId: string | null = null;
    let seenSyncAt: string | null = null;
    const update = (change: (shown: DashboardView) => DashboardView) => {
      if (live) setView((shown) => shown && change(shown));
    };

    const rereadFigures = async () => {
      const figures = await readFigures(false);
      update((shown) => ({ ...shown, figures: { ...figures, expiringSoon: shown.figures.expiringSoon } }));
    };
    const afterSync = async () => {
      if (!branchId) return;
      try {
        const summary: BranchSummary = await call('dashboard.branchSummary');
        update((shown) => ({
          ...shown,
          branchCount: summary.branchCount,
          dataWarning: summary.error,
          branchName: summary.branchName ?? shown.branchName,
        }));
      } catch {
        // the figures are still worth refreshing
      }
      await rereadFigures();
    };
    const onSyncStatus = (status: SyncStatus) => {
      if (!status.lastSyncAt || status.lastSyncAt === seenSyncAt) return;
      seenSyncAt = status.lastSyncAt;
      if (branchId) void afterSync().catch(() => undefined);
    };

    const open = async () => {
      const figures = await readFigures(true);
      branchId = figures.branchId;
      if (!live) return;
      setView({ figures, branchCount: null, branchName: figures.centreName, dataWarning: null });
      void call('sync.current').then(onSyncStatus, () => undefined);

      const summary = await call('dashboard.branchSummary');
      update((shown) => ({
        ...shown,
        branchCount: summary.branchCount,
        branchName: summary.branchName,
        dataWarning: summary.error,
      }));
      const cycle = await call('sync.run');
      if (cycle.ok && branchId) await rereadFigures();
    };

    const stop = coreEvents.subscribe('syncStatus', (payload) => onSyncStatus(payload as SyncStatus));
    open().catch((failure: unknown) => {
      if (live) setError(messageOf(failure, 'Reading the dashboard failed.'));
    });
    return () => {
      live = false;
      stop();
    };
  }, []);

  return { view, error };
}
