/**
 * Cloud sync: whether the device is linked, and when it is the queued changes, the last sync, a
 * manual sync with its result line and unlinking; when it is not, the way to link it again.
 */
import { useState } from 'react';
import { useNavigate } from 'react-router-dom';

import type { SyncSnapshot } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { useSession } from '../../frame/session';
import { useI18n } from '../../i18n/locale-store';
import { regionalDateTime } from '../../lib/regional-format';
import { messageOf } from '../../lib/use-action';
import { Icon } from '../../widgets/icon';
import { syncResultLine, type ResultLine, type SyncOutcome } from './settings-rules';

interface CloudSyncSectionProps {
  status: SyncSnapshot;
  canEdit: boolean;
  onSynced: () => Promise<void>;
}

export function CloudSyncSection({ status, canEdit, onSynced }: CloudSyncSectionProps) {
  const { t } = useI18n();
  const { lock } = useSession();
  const navigate = useNavigate();
  const [syncing, setSyncing] = useState(false);
  const [line, setLine] = useState<ResultLine | null>(null);

  const syncNow = async () => {
    setSyncing(true);
    setLine(null);
    let outcome: SyncOutcome;
    try {
      outcome = { result: await call('sync.run') };
    } catch (failure) {
      outcome = { failure: messageOf(failure, '') };
    }
    setLine(syncResultLine(outcome, t, new Date()));
    await onSynced();
    setSyncing(false);
  };

  const unlink = async () => {
    if (!window.confirm(t('settings.unlinkConfirm'))) return;
    try {
      await call('onboarding.unlink');
      await lock();
    } catch (error) {
      console.error('Unlinking failed:', error);
      return;
    }
    navigate('/onboarding');
  };

  const lastSynced = regionalDateTime(status.lastSyncedAt);
  return (
    <section className="settings-card" aria-labelledby="settings-cloud">
      <h2 id="settings-cloud">{t('settings.cloudSync')}</h2>
      <div className="settings-fact">
        <div>
          <span className="settings-fact-label">{t('settings.connectionStatus')}</span>
          <span>{t(status.linked ? 'settings.connected' : 'settings.notLinked')}</span>
        </div>
        <span className={status.linked ? 'settings-badge settings-badge-on' : 'settings-badge'}>
          {t(status.linked ? 'settings.linked' : 'settings.offline')}
        </span>
      </div>
      {status.linked ? (
        <>
          <div className="settings-fact">
            <div>
              <span className="settings-fact-label">{t('settings.pendingChanges')}</span>
              <span>
                {status.pendingCount} {t('settings.changesWaiting')}
              </span>
            </div>
            <span className="settings-count">{status.pendingCount}</span>
          </div>
          {lastSynced && (
            <div className="settings-fact">
              <div>
                <span className="settings-fact-label">{t('settings.lastSynced')}</span>
                <span>{lastSynced}</span>
              </div>
            </div>
          )}
          <div className="settings-buttons">
            <button type="button" className="button button-primary" disabled={syncing} onClick={() => void syncNow()}>
              <Icon name="sync" className={syncing ? 'spinner' : undefined} />
              <span>{t(syncing ? 'settings.syncing' : 'settings.syncNow')}</span>
            </button>
            {canEdit && (
              <button type="button" className="button button-danger" onClick={() => void unlink()}>
                {t('settings.unlink')}
              </button>
            )}
          </div>
          {line && (
            <p className={`settings-line settings-line-${line.tone}`} role="status">
              {line.text}
            </p>
          )}
        </>
      ) : (
        <button type="button" className="button button-primary" onClick={() => navigate('/onboarding?relink=1')}>
          {t('settings.linkAccount')}
        </button>
      )}
    </section>
  );
}
