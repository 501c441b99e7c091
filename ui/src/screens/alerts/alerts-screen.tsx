/**
 * The alerts screen at "/alerts": the pharmacy account's notifications that the signed-in operator
 * may see (the core lists the visible ones of the 50 newest), read once when the screen opens.
 * Clicking an unread row marks it read here at once and through the core, which queues the mark
 * for the cloud.
 */
import { useState } from 'react';

import type { AppNotification } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { useSession } from '../../frame/session';
import { useI18n } from '../../i18n/locale-store';
import { regionalDateTime } from '../../lib/regional-format';
import { useCoreQuery } from '../../lib/use-core-query';
import { Icon } from '../../widgets/icon';
import { alertIcon } from './alert-kind';
import './alerts.css';

async function readNotifications(): Promise<AppNotification[]> {
  try {
    return await call('notifications.list');
  } catch (error) {
    console.error('Reading the notifications failed:', error);
    return [];
  }
}

export function AlertsScreen() {
  const { t } = useI18n();
  const { isAuthenticated } = useSession();
  const { data: notifications = [], loading } = useCoreQuery(readNotifications);
  const [markedRead, setMarkedRead] = useState<ReadonlySet<string>>(new Set());

  if (!isAuthenticated) return null;

  const isRead = (notification: AppNotification) => notification.read === 1 || markedRead.has(notification.id);

  const markRead = (notification: AppNotification) => {
    if (isRead(notification)) return;
    setMarkedRead((marked) => new Set(marked).add(notification.id));
    call('notifications.markRead', { id: notification.id }).catch((error) =>
      console.error('Marking the notification read failed:', error),
    );
  };

  return (
    <section className="alerts-screen">
      <h1 className="alerts-title">{t('nav.alerts')}</h1>
      {!loading && notifications.length > 0 && (
        <div className="alerts-panel">
          <h2>{t('alerts.fromPharmacy')}</h2>
          <ul className="alerts-list">
            {notifications.map((notification) => {
              const read = isRead(notification);
              return (
                <li key={notification.id}>
                  <button
                    type="button"
                    className={read ? 'alert-row alert-read' : 'alert-row alert-unread'}
                    onClick={() => markRead(notification)}
                  >
                    <Icon name={alertIcon(notification.kind)} className="alert-kind" />
                    <span className="alert-text">
                      <strong>{notification.title}</strong>
                      <span>{notification.body}</span>
                      <span className="alert-time">{regionalDateTime(notification.created_at)}</span>
                    </span>
                    {!read && <span className="alert-dot" aria-hidden="true" />}
                  </button>
                </li>
              );
            })}
          </ul>
        </div>
      )}
      {!loading && notifications.length === 0 && (
        <div className="alerts-empty">
          <Icon name="notifications_off" className="alerts-empty-icon" />
          <p className="alerts-empty-title">{t('alerts.noAlerts')}</p>
          <p>{t('alerts.allCaughtUp')}</p>
        </div>
      )}
    </section>
  );
}
