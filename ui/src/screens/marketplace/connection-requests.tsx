/**
 * The suppliers' connection requests of the linked branch, loaded on each visit of their tab,
 * with approve and reject buttons for pending ones. A refusal of an answer is shown as an alert;
 * an accepted answer reloads the list.
 */
import { useCallback, useState } from 'react';

import type { ConnectionRequest } from '../../bridge/core-types';
import { call } from '../../bridge/rpc-client';
import { useI18n } from '../../i18n/locale-store';
import { regionalDate } from '../../lib/regional-format';
import { messageOf } from '../../lib/use-action';
import { ErrorBox } from '../../widgets/error-box';
import { ProgressIcon } from '../../widgets/progress-icon';

export interface ConnectionRequestsState {
  list: ConnectionRequest[];
  loading: boolean;
  error: string | null;
  reload: () => Promise<void>;
}

export function useConnectionRequests(): ConnectionRequestsState {
  const [list, setList] = useState<ConnectionRequest[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const reload = useCallback(async () => {
    setLoading(true);
    setError(null);
    try {
      setList(await call('marketplace.connections'));
    } catch (failure) {
      setError(messageOf(failure, 'Failed to load connection requests'));
    } finally {
      setLoading(false);
    }
  }, []);
  return { list, loading, error, reload };
}

const kChipClass: Record<string, string> = { approved: 'chip-green', rejected: 'chip-red' };

export function ConnectionRequests({ requests }: { requests: ConnectionRequestsState }) {
  const { t } = useI18n();

  const answer = async (connectionId: string, status: 'approved' | 'rejected') => {
    try {
      await call('marketplace.answerConnection', { connectionId, status });
      await requests.reload();
    } catch (failure) {
      window.alert(messageOf(failure, 'Failed to update connection request'));
    }
  };

  return (
    <div className="marketplace-connections">
      <p className="marketplace-hint">
        Suppliers must be approved here before this branch can place orders with them. Browsing their catalog in the
        Marketplace stays open either way.
      </p>
      {requests.error && (
        <div className="marketplace-error">
          <ErrorBox message={requests.error} />
          <button type="button" className="button button-secondary" onClick={() => void requests.reload()}>
            {t('marketplace.retry')}
          </button>
        </div>
      )}
      {requests.loading ? (
        <div className="marketplace-loading" role="status">
          <ProgressIcon />
        </div>
      ) : requests.list.length === 0 ? (
        !requests.error && <p className="marketplace-empty">{t('marketplace.noRequestsYet')}</p>
      ) : (
        <table className="data-table marketplace-requests">
          <thead>
            <tr>
              <th>{t('marketplace.supplier')}</th>
              <th>{t('marketplace.status')}</th>
              <th>{t('marketplace.requested')}</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {requests.list.map((request) => (
              <tr key={request.id}>
                <td>{request.supplierName}</td>
                <td>
                  <span className={`chip ${kChipClass[request.status] ?? 'chip-amber'}`}>{request.status}</span>
                </td>
                <td>{regionalDate(request.requestedAt)}</td>
                <td className="marketplace-request-actions">
                  {request.status === 'pending' && (
                    <>
                      <button type="button" className="button button-primary" onClick={() => void answer(request.id, 'approved')}>
                        {t('marketplace.approve')}
                      </button>
                      <button type="button" className="button button-secondary" onClick={() => void answer(request.id, 'rejected')}>
                        {t('marketplace.reject')}
                      </button>
                    </>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
