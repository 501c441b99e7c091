/**
 * The settings screen at "/settings", open to every signed-in operator: store information,
 * language, own PIN, the team (administrators), cloud sync, data management and signing out.
 * Store changes, unlinking and wiping are offered only with `canEditSettings` (the core refuses
 * them otherwise). Values are read once when the screen opens; the sync status again after each
 * manual sync.
 */
import { useNavigate } from 'react-router-dom';

import type { SyncSnapshot } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { useSession } from '../../frame/session';
import { useI18n } from '../../i18n/locale-store';
import { useCoreQuery } from '../../lib/use-core-query';
import { ErrorBox } from '../../widgets/error-box';
import { ProgressIcon } from '../../widgets/progress-icon';
import { CloudSyncSection } from './cloud-sync-section';
import { DataSection } from './data-section';
import { LanguageSection } from './language-section';
import { SecuritySection } from './security-section';
import type { StoreInfo } from './store-info-section';
import { StoreInfoSection } from './store-info-section';
import { TeamSection } from './team-section';
import './settings.css';

const kStoredKeys = [
  'pharmacy_name',
  'branch_id',
  'account_name',
  'centre_name',
  'tax_rate',
  'low_stock_threshold',
  'expiry_days_threshold',
];

interface Opened {
  store: StoreInfo;
  branchId: string | null;
}

const textOf = (value: unknown) => (typeof value === 'string' ? value : null);
const numberText = (value: unknown, initial: number) => String(typeof value === 'number' ? value : initial);

async function readSettings(): Promise<Opened> {
  const stored = await call('settings.getMany', { keys: kStoredKeys });
  return {
    branchId: textOf(stored.branch_id),
    store: {
      accountName: textOf(stored.account_name),
      centreName: textOf(stored.centre_name),
      fields: {
        pharmacyName: textOf(stored.pharmacy_name) ?? '',
        taxRate: numberText(stored.tax_rate, 10),
        lowStock: numberText(stored.low_stock_threshold, 10),
        expiryDays: numberText(stored.expiry_days_threshold, 30),
      },
    },
  };
}

export function SettingsScreen() {
  const { t } = useI18n();
  const { isAdmin, permissions, signOut } = useSession();
  const navigate = useNavigate();
  const opened = useCoreQuery(readSettings);
  const sync = useCoreQuery<SyncSnapshot>(() => call('sync.status'));
  const canEdit = permissions.canEditSettings === true;

  const leave = async () => {
    try {
      await signOut();
    } catch (error) {
      console.error('Signing out failed:', error);
    }
    navigate('/login');
  };

  const failure = opened.error ?? sync.error;
  if (failure && (!opened.data || !sync.data)) {
    return (
      <section className="settings-screen">
        <ErrorBox message={failure} />
      </section>
    );
  }
  if (!opened.data || !sync.data) {
    return (
      <section className="settings-screen settings-loading" role="status">
        <ProgressIcon />
      </section>
    );
  }

  return (
    <section className="settings-screen">
      <h1 className="settings-title">{t('settings.title')}</h1>
      <StoreInfoSection initial={opened.data.store} canEdit={canEdit} />
      <LanguageSection />
      <SecuritySection />
      {isAdmin && <TeamSection branchId={opened.data.branchId} />}
      <CloudSyncSection status={sync.data} canEdit={canEdit} onSynced={sync.reload} />
      <DataSection canEdit={canEdit} />
      <section className="settings-card" aria-labelledby="settings-account">
        <h2 id="settings-account">{t('settings.account')}</h2>
        <button type="button" className="button button-secondary" onClick={() => void leave()}>
          {t('settings.signOut')}
        </button>
      </section>
      <p className="settings-version">Marovi Pharmacy OS v0.2.3</p>
    </section>
  );
}
