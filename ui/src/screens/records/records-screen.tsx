/**
 * The records screen at "/records" (administrators): every sale made on this device with its
 * receipt, and the audit trail. The search text and the date are shared by both tabs. Sales are
 * filtered and paged by the core, so any number of them opens at once; the audit list (the 500
 * newest entries) is filtered here. The receipt dialog shows only over the receipts tab.
 */
import { useMemo, useState } from 'react';

import type { ReceiptRecord } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { useI18n } from '../../i18n/locale-store';
import { useCoreQuery } from '../../lib/use-core-query';
import { ErrorBox } from '../../widgets/error-box';
import { Icon } from '../../widgets/icon';
import { ProgressIcon } from '../../widgets/progress-icon';
import { ReceiptDialog } from '../../widgets/receipt-dialog';
import { AuditList } from './audit-list';
import { ReceiptsTable } from './receipts-table';
import { auditMatches, receiptEntryOf } from './record-texts';
import { useReceiptPages } from './use-receipt-pages';
import './records.css';

type Tab = 'receipts' | 'audit';

const loadAudit = () => call('records.audit');

export function RecordsScreen() {
  const { t } = useI18n();
  const [tab, setTab] = useState<Tab>('receipts');
  const [search, setSearch] = useState('');
  const [date, setDate] = useState('');
  const [viewed, setViewed] = useState<ReceiptRecord | null>(null);
  const receipts = useReceiptPages(search, date);
  const audit = useCoreQuery(loadAudit);
  const auditShown = useMemo(
    () => (audit.data ?? []).filter((entry) => auditMatches(entry, search, date, t)),
    [audit.data, search, date, t],
  );

  const shownCount = tab === 'receipts' ? `${receipts.total ?? 0} receipts` : `${auditShown.length} entries`;
  const error = tab === 'receipts' ? receipts.error : audit.error;
  return (
    <section className="records-screen">
      <header>
        <h1 className="records-title">{t('records.title')}</h1>
        <p className="records-muted">{shownCount}</p>
      </header>
      <div className="records-tabs" role="tablist">
        <TabButton tab="receipts" icon="receipt_long" label={t('records.tabReceipts')} selected={tab} onSelect={setTab} />
        <TabButton tab="audit" icon="history" label={t('records.tabAudit')} selected={tab} onSelect={setTab} />
      </div>
      <div className="records-filters">
        <div className="records-search">
          <Icon name="search" />
          <input
            className="field-input"
            type="search"
            aria-label={t(tab === 'receipts' ? 'records.search' : 'records.auditSearch')}
            placeholder={t(tab === 'receipts' ? 'records.search' : 'records.auditSearch')}
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
        </div>
        <input
          className="field-input records-date"
          type="date"
          aria-label={t('records.dateCol')}
          value={date}
          onChange={(event) => setDate(event.target.value)}
        />
      </div>
      {error && <ErrorBox message={error} />}
      <div className="records-body" role="tabpanel" aria-label={t(tab === 'receipts' ? 'records.tabReceipts' : 'records.tabAudit')}>
        {tab === 'receipts' ? (
          receipts.total === undefined ? (
            <Loading />
          ) : (
            <ReceiptsTable pages={receipts} total={receipts.total} onView={setViewed} />
          )
        ) : audit.data === undefined && audit.loading ? (
          <Loading />
        ) : (
          <AuditList entries={auditShown} />
        )}
      </div>
      {tab === 'receipts' && viewed && <ReceiptDialog entry={receiptEntryOf(viewed)} onClose={() => setViewed(null)} />}
    </section>
  );
}

interface TabButtonProps {
  tab: Tab;
  icon: string;
  label: string;
  selected: Tab;
  onSelect: (tab: Tab) => void;
}

function TabButton({ tab, icon, label, selected, onSelect }: TabButtonProps) {
  return (
    <button
      type="button"
      role="tab"
      aria-selected={tab === selected}
      className={tab === selected ? 'records-tab records-tab-selected' : 'records-tab'}
      onClick={() => onSelect(tab)}
    >
      <Icon name={icon} />
      <span>{label}</span>
    </button>
  );
}

function Loading() {
  return (
    <div className="records-loading" role="status">
      <ProgressIcon />
    </div>
  );
}
