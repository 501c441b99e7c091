/**
 * The reports screen at "/reports" (administrators): the branch header with its sync button, the
 * period, the CSV export and the five tabs of the report the core computes for the period. Every
 * change of the period, saved or deleted expense and finished sync loads the report again; while
 * a load runs the whole screen shows a progress sign.
 */
import { useEffect, useRef, useState } from 'react';

import { call } from '../../bridge/rpc-client';
import type { LoadedReport } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { downloadTextFile } from '../../lib/download-file';
import { regionalDateTime } from '../../lib/regional-format';
import { messageOf } from '../../lib/use-action';
import { useCoreQuery } from '../../lib/use-core-query';
import { ErrorBox } from '../../widgets/error-box';
import { Icon } from '../../widgets/icon';
import { ProgressIcon } from '../../widgets/progress-icon';
import { useExpenseForm } from './expenses-panel';
import { ExpiryTab } from './expiry-tab';
import { FinanceTab } from './finance-tab';
import { InventoryTab } from './inventory-tab';
import { ProductsTab } from './products-tab';
import { defaultPeriod, deviceNumberForm, todayUtc, type ReportPeriod } from './report-rules';
import { SalesTab } from './sales-tab';
import './reports.css';

const kTabs = ['sales', 'finance', 'inventory', 'products', 'expiry'] as const;
type Tab = (typeof kTabs)[number];

const kSyncMessageMs = 5000;

export function ReportsScreen() {
  const { t } = useI18n();
  const [period, setPeriod] = useState<ReportPeriod>(() => defaultPeriod());
  const [tab, setTab] = useState<Tab>('sales');
  const [search, setSearch] = useState('');
  const expenseForm = useExpenseForm(todayUtc());
  const loaded = useCoreQuery(() => call('reports.load', period));
  const sync = useBranchSync(loaded.reload);

  const firstPeriod = useRef(period);
  useEffect(() => {
    if (period !== firstPeriod.current) void loaded.reload();
  }, [period, loaded.reload]);

  if (loaded.loading || !loaded.data) {
    return (
      <div className="reports-loading" role="status">
        {loaded.error ? <ErrorBox message={loaded.error} /> : <ProgressIcon />}
      </div>
    );
  }

  const { report } = loaded.data;
  const exportCsv = async () => {
    const file = await call('reports.csv', { ...period, ...deviceNumberForm() });
    downloadTextFile(file.fileName, file.text, 'text/csv');
  };

  return (
    <section className="reports-screen">
      <BranchHeader loaded={loaded.data} sync={sync} />
      <div className="reports-title-row">
        <div>
          <h1 className="reports-title">{t('reports.title')}</h1>
          <p className="reports-subtitle">{t('reports.subtitle')}</p>
        </div>
        <div className="reports-period">
          <input
            className="field-input"
            type="date"
            aria-label="From"
            value={period.from}
            onChange={(event) => setPeriod({ ...period, from: event.target.value })}
          />
          <span>to</span>
          <input
            className="field-input"
            type="date"
            aria-label="To"
            value={period.to}
            onChange={(event) => setPeriod({ ...period, to: event.target.value })}
          />
          <button type="button" className="button button-primary" onClick={() => void exportCsv()}>
            <Icon name="download" />
            <span>Export CSV</span>
          </button>
        </div>
      </div>
      <div className="reports-tabs" role="tablist">
        {kTabs.map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            aria-selected={tab === name}
            className={tab === name ? 'reports-tab reports-tab-selected' : 'reports-tab'}
            onClick={() => setTab(name)}
          >
            {name.charAt(0).toUpperCase() + name.slice(1)}
          </button>
        ))}
      </div>
      <div role="tabpanel" className="reports-tab-panel">
        {tab === 'sales' && <SalesTab sales={report.sales} />}
        {tab === 'finance' && <FinanceTab finance={report.finance} form={expenseForm} onExpensesChanged={loaded.reload} />}
        {tab === 'inventory' && <InventoryTab inventory={report.inventory} search={search} onSearch={setSearch} />}
        {tab === 'products' && <ProductsTab products={report.products} />}
        {tab === 'expiry' && <ExpiryTab expiry={report.expiry} />}
      </div>
    </section>
  );
}

interface BranchSync {
  syncing: boolean;
  message: string | null;
  run: () => Promise<void>;
}

/**
 * The sync button's state. It lives with the screen, not the header, so that its message stays
 * for its 5 seconds while the report loads again behind it.
 */
function useBranchSync(onSynced: () => Promise<void>): BranchSync {
  const [syncing, setSyncing] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const clearTimer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(clearTimer.current), []);

  const run = async () => {
    setSyncing(true);
    setMessage(null);
    let outcome: string;
    try {
      const result = await call('sync.run');
      outcome = result.ok
        ? 'Successfully synced branch data to main pharmacy.'
        : `Sync completed with status: ${result.message || 'Updated'}`;
    } catch (failure) {
      outcome = messageOf(failure, 'Sync failed. Terminal is operating offline.');
    }
    setMessage(outcome);
    setSyncing(false);
    window.clearTimeout(clearTimer.current);
    clearTimer.current = window.setTimeout(() => setMessage(null), kSyncMessageMs);
    await onSynced();
  };
  return { syncing, message, run };
}

/** The branch, its pharmacy, the last sync and the button that runs a sync cycle now. */
function BranchHeader({ loaded, sync }: { loaded: LoadedReport; sync: BranchSync }) {
  const lastSynced = regionalDateTime(loaded.lastSyncedAt);
  return (
    <div className="reports-header">
      <div>
        <h2 className="reports-branch">
          {loaded.branchName || 'Current Branch'}
          <span className="reports-badge">Connected</span>
        </h2>
        <p className="reports-centre">
          Main Pharmacy: {loaded.centreName || 'Pharmacy Network'}
          {lastSynced ? ` • Last synced: ${lastSynced}` : ' • Never synced'}
        </p>
      </div>
      <div className="reports-sync">
        {sync.message && (
          <span className="reports-sync-message" role="status">
            {sync.message}
          </span>
        )}
        <button type="button" className="button button-secondary" disabled={sync.syncing} onClick={() => void sync.run()}>
          <Icon name="sync" />
          <span>{sync.syncing ? 'Syncing to Pharmacy...' : 'Sync to Pharmacy'}</span>
        </button>
      </div>
    </div>
  );
}
